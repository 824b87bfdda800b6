/*
 * Assembles the page once from its descriptor and then keeps the two side tables in place. The
 * initial update settles period and indicator, builds the chart with its name table, adds the
 * index table and marks the first request as due. Later layout calls stack the name table above
 * the index table or hide both.
 */
#include "analysis/BigTechAnalisysPageView.h"

#include <string_view>
#include <vector>

#include "analysis/BarSeries.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "draw/DrawIndexTable.h"
#include "draw/DrawInfoBox.h"
#include "draw/DrawNameTable.h"
#include "frame/MainFrame.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CBigTechAnalisysPageView, CBasePageView)

namespace {

// The indexes the index pages of a group show besides its main index.
constexpr int kGroup10IndexKinds[2] = {19, 20};
constexpr int kOtherIndexKinds[2] = {28, 29};

}  // namespace

void CBigTechAnalisysPageView::OnInitialUpdate() {
    CODEINFO contract;
    // Without a contract the set-up ends here, before the index table exists or a request is
    // marked due.
    if (!StartWithDescribedContract(contract)) return;
    CMainFrame* frame = Frame();
    int period = Period();
    // A descriptor made without a period opens daily.
    if (period < 1 || period > 10) period = bars::kDailyPeriod;
    int indicator = IndicatorIndex();
    if (indicator == 0) indicator = frame->IndicatorNumber();
    StoreParam(period, indicator, 0);
    SetRequestCodes(period);

    AddStockChartAndName(contract, indicator, period);
    indexTable = new CDrawIndexTable(Rect{0, 0, kSideColumn, 300});
    indexTable->Setup(this);
    // Needs the table created above, since the rows are written straight into it.
    SetIndexRows(contract.market);
    AddObject(indexTable);
    AddObject(chart->infoBox);

    requestSent = 0;
    requestState = kFirstDue;
    InstallGrid(24, 28, nameTable->position.Width());
}

void CBigTechAnalisysPageView::SetIndexRows(std::uint8_t market) {
    CMainFrame* frame = Frame();
    if (!frame) return;
    const CODEINFO* main = frame->GetMarketIndexRecord(market);
    if (!main) return;
    std::vector<CODEINFO> rows = {*main};
    // The market's high nibble picks the pair: 0x12 gives kinds 19 and 20, 0x20 gives 28 and 29.
    // An index not found still gets a blank record, so the rows keep their places.
    for (int kind : (market & 0xF0) == 0x10 ? kGroup10IndexKinds : kOtherIndexKinds) {
        const CODEINFO* index = frame->FindIndexRecord(kind);
        rows.push_back(index ? *index : CODEINFO{});
    }
    indexTable->SetCodeRecords(rows, this);
}

void CBigTechAnalisysPageView::PlaceSideObjects(const Rect& column, int) {
    nameTable->MoveTo(Rect{column.left, column.top, column.right, column.top + nameTable->position.Height()}, this);
    // Reads the name table's bottom after its move, so the order of these two calls matters.
    indexTable->MoveTo(Rect{column.left, nameTable->position.bottom, column.right, column.bottom}, this);
}

void CBigTechAnalisysPageView::HideSideObjects(const Rect& chartRect) {
    HideObject(nameTable, chartRect);
    HideObject(indexTable, chartRect);
}

void CBigTechAnalisysPageView::SetSideContracts(const CODEINFO& record) {
    nameTable->SetCodeRecords(std::span<const CODEINFO>(&record, 1), this);
}
