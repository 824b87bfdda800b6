#pragma once
// The technical-analysis page of a stock-market contract: its K-line chart
// on the left; its name, quote detail and the one-day minute chart beside
// it. It opens daily when the terminal's period is shorter than three
// minutes, with the terminal's current indicator.

#include "analysis/KLinePageView.h"

class CDrawMinuteDayChart;

class CTechAnalisysPageView : public CKLinePageView {
    DECLARE_DYNCREATE(CTechAnalisysPageView)
public:
    static constexpr std::int32_t kPageKind = 99;

    void OnInitialUpdate() override;

    CDrawMinuteDayChart* DayChart() const { return dayChart; }

protected:
    int SideColumnWidth(int sizeClass, int width) const override;
    void PlaceSideObjects(const platform::Rect& column, int sizeClass) override;
    void HideSideObjects(const platform::Rect& chartRect) override;
    void SetSideContracts(const CODEINFO& record) override;
    void OnChartRestart(const CODEINFO& record) override;

    CDrawMinuteDayChart* dayChart = nullptr;
};
