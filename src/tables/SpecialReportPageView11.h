#pragma once
// The nine-rankings page: the six leaders of nine rankings of one stock
// board at once, in a 3 x 3 grid with a caption strip over each table,
// refreshed every thirty seconds while visible and kept current by pushes.

#include <array>
#include <cstdint>

#include "page/BasePageView.h"

class CRankTable;

class CSpecialReportPageView11 : public CBasePageView {
    DECLARE_DYNCREATE(CSpecialReportPageView11)
public:
    static constexpr platform::UINT kRefreshTimer = 102;
    static constexpr int kRefreshTimerMs = 30000;
    static constexpr int kTables = 9;
    static constexpr std::uint32_t kCategoryMask = 0x1FF;

    CSpecialReportPageView11();
    ~CSpecialReportPageView11() override;

    void OnInitialUpdate() override;
    void DrawContents(platform::Dc* dc) override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    bool LayoutPage() override;
    void RequestData() override;

    // The category bit and caption of grid position k.
    static std::uint32_t CategoryOf(int k);
    static const char* CaptionOf(int k);

    int captionHeight = 20;
    std::array<CRankTable*, kTables> tables{};
    int rowsPerTable = 6;
    std::array<platform::Rect, kTables> captionRects{};
    int activeTable = 0;
    int previousTable = -1;

protected:
    void OnTimer(platform::UINT id) override;

private:
    void Activate(int k);
    void PrepareEntry();
};
