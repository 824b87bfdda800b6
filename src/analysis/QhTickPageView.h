#pragma once
// The tick page of a futures contract: its tick chart on the left and its
// name, quote detail and latest deals on the right. The page asks for the
// ticks the chart can show, older ones as the user scrolls or zooms out;
// pushed quotes become new ticks.

#include <array>
#include <cstdint>

#include "page/BasePageView.h"

class CDrawTickChart;
class CDrawNameTable;
class CDrawQuoteDetailTable;
class CDrawTickTable;

class CQhTickPageView : public CBasePageView {
    DECLARE_DYNCREATE(CQhTickPageView)
public:
    static constexpr std::int32_t kPageKind = 32864;
    static constexpr std::size_t kRequestSize = 19;

    CQhTickPageView();

    void OnInitialUpdate() override;
    // After a re-login: everything held may be stale, so the ticks are asked for again from scratch.
    void RequestData() override;
    bool LayoutPage() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void SetStock(const CONTRACTKEY& key) override;
    void SetStock(const CODEINFO* contract);
    void SetRequestCodes();

    CDrawTickChart* Chart() const { return chart; }
    // The request last built, as sent.
    const std::array<std::uint8_t, kRequestSize>& Request() const { return request; }

    CDrawTickChart* chart = nullptr;
    CDrawNameTable* nameTable = nullptr;
    CDrawQuoteDetailTable* detailTable = nullptr;
    CDrawTickTable* dealList = nullptr;
    int requestSent = 0;
    int requestState = 1;
    std::int16_t requestCount = 0;
    std::uint16_t wordFirst = 0x89A3;
    std::uint16_t wordOlder = 0x89A2;
    std::uint16_t wordBarsOnly = 0x89A1;
    std::int32_t contractIndex = -1;
    char contractKind = 0;

private:
    std::array<std::uint8_t, kRequestSize> request{};

    // Sends the request due, once (the page clears requestSent when it wants more).
    void SendTickRequest();
    void AskFor(int needed, int state);
    // The contract of the page's key in the futures table, with its position.
    const CODEINFO* LookUpContract(int* index) const;
};
