#pragma once
// The ratio and spread page (kind 32883): the chart of two contracts from
// the set-up confirmed last, asking for the bars of both sides, A's with
// even request numbers and B's with the number after. Tab shows or hides
// the panes of A and B; F8 switches between the ratio and the spread. A
// page without a confirmed set-up stays empty and asks for nothing.

#include <array>
#include <cstdint>

#include "analysis/ArbitrageParam.h"
#include "page/BasePageView.h"

class CDrawArbitrageChart;

class CQhTechCompView : public CBasePageView {
    DECLARE_DYNCREATE(CQhTechCompView)
public:
    static constexpr std::int32_t kPageKind = 32883;
    static constexpr std::size_t kRequestSize = 19;

    void OnInitialUpdate() override;
    // After a re-login: both sides again from scratch.
    void RequestData() override;
    bool LayoutPage() override;
    bool OnKeyCommand(platform::UINT vk, platform::UINT repeat, platform::UINT flags) override;
    void SetRequestCodes(int period, std::uint16_t flag, int side);

    CDrawArbitrageChart* Chart() const { return chart; }
    const std::array<std::uint8_t, kRequestSize>& Request(int side) const { return side == 0 ? requestA : requestB; }
    // The count the side's last request carried (0: not sent).
    std::int16_t SideCount(int side) const { return sideCount[side]; }
    const ARBITRAGEPARAM& Setup() const { return setup; }

    CDrawArbitrageChart* chart = nullptr;
    std::uint8_t requestSent[2] = {0, 0};
    std::int32_t requestState[2] = {4, 4};
    std::int16_t requestCount = 0;
    std::uint16_t wordBarsOnly[2] = {0, 0};
    std::uint16_t wordOlder[2] = {0, 0};
    std::array<std::uint8_t, kRequestSize> requestA{}, requestB{};
    ARBITRAGEPARAM setup;

private:
    std::int16_t sideCount[2] = {0, 0};

    // Sends each side's request that is due (the page's RequestData of the set-up).
    void SendSideRequests();
    // Asks both sides for what n more combined records need; pairs at once
    // when neither side has to be asked.
    void AskFor(int n);
    void ToggleKLinePanes();
};
