/*
 * Fills the K-line page of a stock contract with its side objects and arranges them by size class.
 * OnInitialUpdate settles the period and indicator, creates the tables and the day chart, and
 * leaves the first request due. The overrides then place, hide or re-target those objects as the
 * page changes. The day chart follows the contract both on a contract change and on a chart
 * restart, and it learns from the K-line chart's callback which reply to expect.
 */
#include "analysis/TechAnalisysPageView.h"

#include <algorithm>
#include <string_view>

#include "analysis/BarSeries.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "draw/DrawInfoBox.h"
#include "draw/DrawNameTable.h"
#include "draw/DrawQuoteDetailTable.h"
#include "frame/MainFrame.h"
#include "intraday/DrawMinuteDayChart.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteVolume.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CTechAnalisysPageView, CBasePageView)

namespace {

constexpr int kShortestPeriod = 3;

}  // namespace

void CTechAnalisysPageView::OnInitialUpdate() {
    CODEINFO contract;
    if (!StartWithDescribedContract(contract)) return;
    CMainFrame* frame = Frame();
    int period = frame->AnalysisPeriod();
    // Periods 3 to 10 are kept; 2 or 11 becomes daily. This comes before StoreParam and
    // SetRequestCodes, so the stored parameter, the request words and the chart agree.
    if (period < kShortestPeriod || period > 10) period = bars::kDailyPeriod;
    const int indicator = frame->IndicatorNumber();
    StoreParam(period, indicator, 0);
    SetRequestCodes(period);

    AddStockChartAndName(contract, indicator, period);
    const std::span<const CODEINFO> one(&contract, 1);
    detailTable = new CDrawQuoteDetailTable(Rect{0, 0, kSideColumn, 300});
    detailTable->SetCodeRecords(one, this);
    detailTable->Setup(this);
    AddObject(detailTable);
    dayChart = new CDrawMinuteDayChart(Rect{}, this, &contract);
    AddObject(dayChart->PricePanel());
    AddObject(dayChart->VolumePanel());
    AddObject(dayChart);
    AddObject(chart->infoBox);
    // Hands over the request's sequence number, by which the day chart can tell its own reply. The
    // callback uses dayChart, so it is set after that exists.
    chart->onDayRequest = [this](std::uint16_t sequence) { dayChart->ExpectDayReply(sequence); };

    requestSent = 0;
    requestState = kFirstDue;
    InstallGrid(24, 28);
}

int CTechAnalisysPageView::SideColumnWidth(int sizeClass, int width) const {
    if (sizeClass == 20) return std::max(width, kSideColumnAlone);
    return CKLinePageView::SideColumnWidth(sizeClass, width);
}

void CTechAnalisysPageView::PlaceSideObjects(const Rect& column, int sizeClass) {
    if (sizeClass == 20) {
        // In this size class the day chart stands left of the tables instead of below them. A
        // column narrower than kSideColumn puts the split at its left edge, leaving the day chart
        // no width.
        const int split = std::max(column.left, column.right - kSideColumn);
        dayChart->MoveTo(Rect{column.left, column.top, split, column.bottom}, this);
        nameTable->MoveTo(Rect{split, column.top, column.right, column.top + nameTable->position.Height()}, this);
        const int top = nameTable->position.bottom;
        detailTable->MoveTo(Rect{split, top, column.right, top + detailTable->position.Height()}, this);
        return;
    }
    nameTable->MoveTo(Rect{column.left, column.top, column.right, column.top + nameTable->position.Height()}, this);
    int top = nameTable->position.bottom;
    detailTable->MoveTo(Rect{column.left, top, column.right, top + detailTable->position.Height()}, this);
    top = detailTable->position.bottom + 1;
    // The day chart takes what the tables leave, one pixel below them; in a column that is too
    // short its height is zero, not negative.
    dayChart->MoveTo(Rect{column.left, top, column.right, std::max(top, column.bottom)}, this);
}

// The day chart's two panels are page objects of their own, so they are hidden one by one along
// with it.
void CTechAnalisysPageView::HideSideObjects(const Rect& chartRect) {
    for (CDrawObj* object : {static_cast<CDrawObj*>(nameTable), static_cast<CDrawObj*>(detailTable),
                             static_cast<CDrawObj*>(dayChart), static_cast<CDrawObj*>(dayChart->PricePanel()),
                             static_cast<CDrawObj*>(dayChart->VolumePanel())})
        HideObject(object, chartRect);
}

void CTechAnalisysPageView::SetSideContracts(const CODEINFO& record) {
    const std::span<const CODEINFO> one(&record, 1);
    nameTable->SetCodeRecords(one, this);
    detailTable->SetCodeRecords(one, this);
    dayChart->SetContract(&record, this);
}

// Only the day chart is started again; the name and detail tables keep their records.
void CTechAnalisysPageView::OnChartRestart(const CODEINFO& record) { dayChart->SetContract(&record, this); }
