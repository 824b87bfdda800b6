/*
 * Builds and runs a page that shows one contract as a bar chart with name, quote detail and tick
 * tables beside it. The contract is identified by market and code, and LookUp turns that key into
 * an index that is good for the frame's tables only as they stand at that moment. OnInitialUpdate
 * must succeed before the layout methods run, because it creates the objects they move and hide. A
 * nonzero seriesNumber changes the page as a whole: periods are at least daily, the side column
 * has no width, and the number goes out with each request body.
 */
#include "analysis/QhTechAnalisysPageView.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "analysis/BarSeries.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "draw/DrawInfoBox.h"
#include "draw/DrawNameTable.h"
#include "draw/DrawQuoteDetailTable.h"
#include "draw/DrawTickTable.h"
#include "frame/MainFrame.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CQhTechAnalisysPageView, CBasePageView)

CQhTechAnalisysPageView::CQhTechAnalisysPageView() { alternateBackground_ = true; }

// Returns -1 without a frame, for an unknown key, or when the index falls outside either table,
// since callers use the same index for both the records and the contracts. The kind is written
// only on success, so callers preset it to 0.
int CQhTechAnalisysPageView::LookUp(const CONTRACTKEY& key, std::uint8_t* kind) const {
    CMainFrame* frame = Frame();
    if (!frame) return -1;
    const int i = frame->FindCode(std::string_view(key.code, sizeof key.code), key.market, 1, true);
    const auto& records = frame->Tables().ContractRecords();
    if (i < 0 || std::size_t(i) >= records.size() || std::size_t(i) >= frame->Tables().Contracts().size()) return -1;
    if (kind) *kind = records[std::size_t(i)].flags;
    return i;
}

// The pointer leads into the frame's own table, so it should not be kept across a replacement of
// the contract list. Frame() needs no second check, because LookUp returns -1 without one.
const CODEINFO* CQhTechAnalisysPageView::FindContract(const CONTRACTKEY& key) {
    const int i = LookUp(key, nullptr);
    return i < 0 ? nullptr : &Frame()->Tables().Contracts()[std::size_t(i)];
}

// The base limit comes first; a nonzero series then lifts anything below the daily period up to
// it.
int CQhTechAnalisysPageView::LimitPeriod(int period) const {
    period = CKLinePageView::LimitPeriod(period);
    return seriesNumber != 0 && period < bars::kDailyPeriod ? bars::kDailyPeriod : period;
}

void CQhTechAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    CMainFrame* frame = Frame();
    if (!frame) return;
    CONTRACTKEY key;
    key.market = pageParam_.market;
    std::memcpy(key.code, pageParam_.code, sizeof key.code);
    std::uint8_t kind = 0;
    const int index = LookUp(key, &kind);
    if (index < 0 || kind == 0) return;
    // A local copy: the pointers and spans made from it below are valid only until this function
    // returns.
    const CODEINFO contract = frame->Tables().Contracts()[std::size_t(index)];
    contractIndex = index;
    contractKind = kind;
    // The series number is bits 8 to 15 of the parameter: 0x0305 gives 3.
    seriesNumber = std::uint8_t((pageParam_.param >> 8) & 0xFF);

    int period = Period();
    int indicator = IndicatorIndex();
    // The page's own period and indicator count only while screen pages are being built; otherwise
    // the frame's current choice replaces them.
    if (!frame->BuildingScreenPages()) {
        period = frame->AnalysisPeriod();
        indicator = frame->IndicatorNumber();
    }
    // Range check and limit come before StoreParam, so the stored parameter, the request codes and
    // the chart all get the same period.
    if (period < 1 || period > 10) period = bars::kDailyPeriod;
    period = LimitPeriod(period);
    if (indicator == 0) indicator = frame->IndicatorNumber();
    StoreParam(period, indicator, seriesNumber);
    SetRequestCodes(period);

    chart = new CDrawKLineChart(Rect{}, this, &contract, indicator, period, char(contractKind), seriesNumber);
    chart->kind = char(contractKind);
    for (CDrawObj* object : {static_cast<CDrawObj*>(chart->pricePane), static_cast<CDrawObj*>(chart->indicatorPane),
                             static_cast<CDrawObj*>(chart->volumePane), static_cast<CDrawObj*>(chart)})
        AddObject(object);
    const std::span<const CODEINFO> one(&contract, 1);
    nameTable = new CDrawNameTable(Rect{0, 0, kSideColumn, 30});
    detailTable = new CDrawQuoteDetailTable(Rect{0, 0, kSideColumn, 300});
    tickTable = new CDrawTickTable(Rect{0, 0, kSideColumn, 200});
    nameTable->kind = detailTable->kind = tickTable->kind = char(contractKind);
    nameTable->Setup(this);
    nameTable->SetCodeRecords(one, this);
    detailTable->Setup(this);
    detailTable->SetCodeRecords(one, this);
    tickTable->Setup(this);
    tickTable->SetCodeRecords(one, this);
    for (CDrawObj* object : {static_cast<CDrawObj*>(nameTable), static_cast<CDrawObj*>(detailTable),
                             static_cast<CDrawObj*>(tickTable), static_cast<CDrawObj*>(chart->infoBox)})
        AddObject(object);
    for (CDrawObj* object : {static_cast<CDrawObj*>(chart->pricePane), static_cast<CDrawObj*>(chart->volumePane),
                             static_cast<CDrawObj*>(chart->indicatorPane), static_cast<CDrawObj*>(chart->infoBox)})
        object->kind = char(contractKind);

    requestSent = 0;
    requestState = kFirstDue;
    InstallGrid(18, 20);
}

bool CQhTechAnalisysPageView::WriteRequestBody(std::uint8_t* body) {
    // The contract list may have been replaced since the last request: the
    // place is found again by key, so the request names the contract shown.
    CONTRACTKEY key;
    key.market = pageParam_.market;
    std::memcpy(key.code, pageParam_.code, sizeof key.code);
    const int index = LookUp(key, nullptr);
    if (index < 0) return false;
    contractIndex = index;
    body[0] = pageParam_.market;
    // The index sits at the unaligned offset 1 and fills bytes 1 to 4, hence the byte copy.
    std::memcpy(body + 1, &contractIndex, 4);
    body[5] = seriesNumber;
    body[6] = 0;
    return true;
}

// An unknown contract or one of kind 0 leaves the page as it was. Index and kind are updated
// before the base class switches over.
void CQhTechAnalisysPageView::SetStock(const CODEINFO* record) {
    if (!record || !chart) return;
    CONTRACTKEY key;
    key.market = record->market;
    std::memcpy(key.code, record->code, sizeof key.code);
    std::uint8_t kind = 0;
    const int index = LookUp(key, &kind);
    if (index < 0 || kind == 0) return;
    contractIndex = index;
    contractKind = kind;
    CKLinePageView::SetStock(record);
}

int CQhTechAnalisysPageView::SideColumnWidth(int sizeClass, int width) const {
    if (seriesNumber != 0) return 0;
    return CKLinePageView::SideColumnWidth(sizeClass == 20 ? 1 : sizeClass, width);
}

// Stacks the tables from the top down, each MoveTo coming before the next top is read from the
// moved table's position. With heights of 30 and 300 and a column from 0 to 300, the tick table
// starts at 331, and the max gives it zero height instead of a negative one.
void CQhTechAnalisysPageView::PlaceSideObjects(const Rect& column, int) {
    tickTable->widthMode = CDrawTable::kWidthAtLeastColumns;
    nameTable->MoveTo(Rect{column.left, column.top, column.right, column.top + nameTable->position.Height()}, this);
    int top = nameTable->position.bottom;
    detailTable->MoveTo(Rect{column.left, top, column.right, top + detailTable->position.Height()}, this);
    top = detailTable->position.bottom + 1;
    tickTable->MoveTo(Rect{column.left, top, column.right, std::max(top, column.bottom)}, this);
}

void CQhTechAnalisysPageView::HideSideObjects(const Rect& chartRect) {
    HideObject(nameTable, chartRect);
    HideObject(detailTable, chartRect);
    HideObject(tickTable, chartRect);
}

void CQhTechAnalisysPageView::SetSideContracts(const CODEINFO& record) {
    const std::span<const CODEINFO> one(&record, 1);
    nameTable->SetCodeRecords(one, this);
    detailTable->SetCodeRecords(one, this);
    tickTable->SetCodeRecords(one, this);
}
