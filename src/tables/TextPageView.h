#pragma once
// The text page: the bulletin of "ring.txt" on screen, scrolled by keys,
// wheel and bar, and printed over as many pages as it needs. It asks the
// server once for the fixed metals board; each answer lays the text out.

#include <vector>

#include "page/BasePageView.h"
#include "session/WireRecords.h"

class CDrawText;

class CTextPageView : public CBasePageView {
    DECLARE_DYNCREATE(CTextPageView)
public:
    static constexpr std::int32_t kBulletinParam = 101;
    static constexpr std::uint16_t kQuoteRequest = 0x0300;
    static constexpr std::uint16_t kFuturesQuoteRequest = 0x8300;
    static constexpr int kFixedRowCount = 21;

    CTextPageView();

    void OnInitialUpdate() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool OnScrollCommand(platform::UINT code, platform::UINT pos, platform::Wnd* bar) override;
    void OnPageSize(int width, int height, bool resized) override;
    void RequestData() override;
    using platform::View::OnPrepareDC;
    void OnPrepareDC(platform::Dc& dc, platform::PrintInfo* info) override;
    using platform::View::OnPrint;
    void OnPrint(platform::Dc& dc, platform::PrintInfo* info) override;

    // The request of the fixed board: a head and 21 keys in index form.
    std::vector<std::uint8_t> BuildRequest(std::uint16_t sequence) const;

    CDrawText* Text() const { return text_; }

    std::vector<CODEINFO> rows;  // the fixed board, contract indexes in bytes 1 to 4

private:
    void BuildRows();

    CDrawText* text_ = nullptr;
};
