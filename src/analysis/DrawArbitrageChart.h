#pragma once
// The ratio or spread of two contracts, bar by bar: the K-line chart with
// A's paired bars in its price pane, B's in its volume pane and the combined
// series (the COMP indicator) in its indicator pane. Each side's replies go
// in front of what the side holds; the pairing walks both sides from their
// newest unvisited bars and only ever adds older records in front.

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/ArbitrageParam.h"
#include "analysis/DrawKLineChart.h"

class CQhTechCompView;

class CDrawArbitrageChart : public CDrawKLineChart {
public:
    enum Side { kSideA = 0, kSideB = 1 };
    static constexpr int kCompIndicator = 22;

    CDrawArbitrageChart(const platform::Rect& rect, CQhTechCompView* page);
    ~CDrawArbitrageChart() override;

    void OnData(ReplyBytes reply, CBasePageView* page) override;
    bool OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags, CBasePageView* page) override;
    // The argument is not used: the page's set-up names the contracts.
    int SetContract(const CODEINFO* info, CBasePageView* page) override;
    void ShowCursorInfo(CBasePageView* page, platform::Dc* dc) override;
    void DrawTitleStrip(platform::Dc* dc) override;

    void SetPeriodSeconds();
    void PrependSideBars(std::span<const BARRECORD> received, int side);
    void Combine(CBasePageView* page);
    int CompareBarTimes(std::int32_t tA, std::int32_t tB) const;
    void ToggleMode(CBasePageView* page);
    // The bars of a side not yet visited by the pairing.
    int Unpaired(int side) const { return side == kSideA ? countA - usedA : countB - usedB; }

    // The pairing tolerance of a period in seconds.
    static std::int32_t PeriodSeconds(int period);
    // The ratio scale of two divisors: its divisor and decimals.
    static void RatioScale(int divisorA, int divisorB, std::int16_t* divisor, std::int16_t* decimals);

    std::vector<BARRECORD> barsA, barsB;      // oldest first
    std::vector<BARRECORD> pairedA, pairedB;  // parallel to the combined records
    std::int16_t divisorA = 1, divisorB = 1;
    std::int16_t decimalsA = 0, decimalsB = 0;
    std::int32_t periodSeconds = 86400;
    CQhTechCompView* owner = nullptr;
    std::int32_t countA = 0, countB = 0;
    std::int32_t usedA = 0, usedB = 0;
    std::int32_t receivedA = 0, receivedB = 0;
    platform::Color pairColour = 0;

private:
    // The local calendar day, ISO week or month of a bar for the calendar
    // periods: what two bars within the tolerance must share to pair.
    static std::int32_t CalendarKey(std::int32_t time, int period);
    // CompareBarTimes over bars i of A and j of B, each bar's calendar key
    // reckoned once: a local-time conversion per comparison would cost more
    // than the rest of the pairing together.
    int CompareBars(int i, int j);
    std::int32_t BarKey(int side, int index);
    // Keeps the key caches parallel to the bars after bars came in front.
    void SyncKeys();

    const ARBITRAGEPARAM* Setup() const;
    std::string SideName(int side) const;
    void HandSides(CBasePageView* page);

    static constexpr std::int32_t kKeyUnknown = INT32_MIN;
    std::vector<std::int32_t> keysA, keysB;  // parallel to barsA, barsB
    int keysPeriod = 0;                      // the period the keys were reckoned for
};
