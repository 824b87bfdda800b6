/*
 * Shows one contract's minute chart beside its name, quote and deal tables, and keeps the page
 * parameter, the grid rows and the chart panels in agreement. OnInitialUpdate looks up the
 * contract, creates the objects and sends the first request; without a contract chart_ is not
 * created and the later methods return early. The low byte of pageParam_.param holds the lower
 * panel's mode, which decides the row shares, the panel ratios and the type of series requested.
 * Changing the mode may top up the buy and sell volumes, while changing the contract reloads the
 * day.
 */
#include "intraday/StockAnalisysPageView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "draw/DrawInfoBox.h"
#include "draw/DrawNameTable.h"
#include "draw/DrawQuoteDetailTable.h"
#include "draw/DrawTickTable.h"
#include "frame/MainFrame.h"
#include "intraday/DrawMinuteBuySell.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteStockChart.h"
#include "intraday/DrawMinuteVolRatio.h"
#include "intraday/DrawMinuteVolume.h"
#include "session/ByteWriter.h"
#include "session/RequestSequence.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CStockAnalisysPageView, CBasePageView)

namespace {

constexpr std::uint16_t kMinuteSeries = 0x0401;
constexpr std::uint16_t kBuySellSeries = 0x0402;
constexpr std::uint16_t kMinuteBuySellSeries = 0x0403;
constexpr int kRightColumn = 195;
constexpr int kRightColumnMax = 350;
constexpr int kRightColumnAlone = 400;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// The modes are the characters '0', '1' and '2', not numbers. Anything else in the low byte,
// including a plain 0, counts as '0', so callers need no further test.
int ModeOf(std::int32_t param) {
    const int mode = param & 0xFF;
    return mode == '1' || mode == '2' ? mode : '0';
}

// The smallest rectangle covering both. Empty rectangles count with their coordinates too.
Rect Span(const Rect& a, const Rect& b) { return Rect{std::min(a.left, b.left), std::min(a.top, b.top),
                                                      std::max(a.right, b.right), std::max(a.bottom, b.bottom)}; }

}  // namespace

int CStockAnalisysPageView::LowerMode() const { return ModeOf(pageParam_.param); }

void CStockAnalisysPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    CMainFrame* frame = Frame();
    if (!frame) return;
    const CODEINFO* contract =
        frame->FindCodeRecord(std::string_view(pageParam_.code, sizeof pageParam_.code), pageParam_.market, 1);
    if (!contract) return;
    alternateBackground_ = true;
    const Rect client = GetLogicalClientRect();
    chart_ = new CDrawMinuteStockChart(client, this, contract);
    nameTable_ = new CDrawNameTable(Rect{0, 0, kRightColumn, 30});
    detailTable_ = new CDrawQuoteDetailTable(Rect{0, 0, kRightColumn, 300});
    tickTable_ = new CDrawTickTable(Rect{0, 0, kRightColumn, 200});
    for (CDrawObj* object : std::initializer_list<CDrawObj*>{chart_->PricePanel(), chart_->VolumePanel(),
                                                           chart_->BuySellPanel(), chart_->VolumeRatioPanel(), chart_})
        AddObject(object);
    // The three tables take a list of records; here it is a view of the single record found above.
    const std::span<const CODEINFO> one(contract, 1);
    nameTable_->Setup(this);
    nameTable_->SetCodeRecords(one, this);
    AddObject(nameTable_);
    detailTable_->SetCodeRecords(one, this);
    detailTable_->Setup(this);
    AddObject(detailTable_);
    tickTable_->SetCodeRecords(one, this);
    tickTable_->Setup(this);
    AddObject(tickTable_);
    AddObject(chart_->InfoBox());

    const LAYOUTSPEC columns[2] = {{LAYOUTSPEC::kStretch, 0, 0}, {0, 0, 0}};
    const int mode = LowerMode();
    // In mode '0' the third row gets no share, as there is no lower panel. In the other modes the
    // two lower rows take 22 and 24 percent, which leaves 54 for the price.
    const LAYOUTSPEC rows[3] = {{LAYOUTSPEC::kStretch, 0, 0},
                                {LAYOUTSPEC::kPercent | (mode == '0' ? 41 : 22), 0, 0},
                                {LAYOUTSPEC::kPercent | (mode == '0' ? 0 : 24), 0, 0}};
    // The second cell is the right column and spans all three rows; the other three are the rows
    // of the chart.
    const LAYOUTCELL cells[4] = {{3, 1, 0, 0, 1, 1}, {3, 1, 1, 0, 1, 3}, {3, 1, 0, 1, 1, 1}, {3, 1, 0, 2, 1, 1}};
    chart_->SetPanelRatios(mode == '0' ? volumeRatioAlone_ : volumeRatioWithLower_, mode == '0' ? 0 : lowerRatio_,
                           this, mode);
    SetLayout(2, 3, columns, rows, cells);
    RequestData();
}

// false asks for the whole day, even if a series is already held.
void CStockAnalisysPageView::RequestData() { SendSeriesRequest(false); }

void CStockAnalisysPageView::SendSeriesRequest(bool topUpBuySell) {
    CMainFrame* frame = Frame();
    if (!frame || !chart_) return;
    // Buy and sell alone only top up a series held; anything else asks for the whole day.
    std::uint16_t type = kMinuteSeries;
    // The pairs alone are requested only if the caller wants a top-up and a day reply has arrived.
    // With buySellOnly_ set but no day yet, the combined type is sent, since there would be no
    // prices to add the pairs to.
    if (buySellOnly_ && topUpBuySell && chart_->Series().dayReceived) type = kBuySellSeries;
    else if (buySellOnly_ || LowerMode() == '1') type = kMinuteBuySellSeries;
    // Records what was asked for, not what has arrived. CycleLowerMode reads it, so entering mode
    // '1' again while a reply is on its way sends no second request.
    buySellPresent_ = type != kMinuteSeries;
    const std::uint16_t sequence = NextRequestSequence();
    // The sequence is stored before the request is sent, so it is already in place when the reply
    // comes.
    SetLastRequest(sequence);
    REQUESTHEAD head;
    head.type = type;
    head.sequence = sequence;
    head.count = 1;
    ByteWriter out(sizeof(REQUESTHEAD) + sizeof(CONTRACTKEY));
    // After the head comes one contract key, written as the market byte followed by the full code
    // field, in line with a count of 1.
    out.Record(head).U8(pageParam_.market).Bytes(pageParam_.code, sizeof pageParam_.code);
    std::vector<std::uint8_t> request = out.Take();
    frame->SendRequest(request, this);
}

bool CStockAnalisysPageView::LayoutPage() {
    if (!chart_ || grid_.Columns() < 2 || grid_.Rows() < 3) return true;
    const int sizeClass = GetPaneSizeClass();
    int width = grid_.Column(1).size;
    // Class 0 has no right column. Class 1 accepts 195 to 350 and returns to 195 outside that, so
    // 360 becomes 195. Class 20 is widened to at least 400. Other classes keep the width they
    // have.
    if (sizeClass == 0) width = 0;
    else if (sizeClass == 1 && (width < kRightColumn || width > kRightColumnMax)) width = kRightColumn;
    else if (sizeClass == 20) width = std::max(width, kRightColumnAlone);
    tickTable_->widthMode = sizeClass == 20 ? CDrawTable::kWidthKept : CDrawTable::kWidthAtLeastColumns;
    // The grid is recalculated before any cell is read below, otherwise the rectangles would still
    // follow the old width.
    if (grid_.Column(1).size != width) {
        grid_.Column(1).size = width;
        grid_.Recalc(GetLogicalClientRect());
    }
    // The chart covers the three left cells as one area and divides it by its own ratios, which
    // are derived from the rows further down.
    Rect chartRect = Span(Span(GetCellRect(0, 0), GetCellRect(0, 1)), GetCellRect(0, 2));
    const Rect right = GetCellRect(1, 0);
    // With no right column the name table moves above the chart, which gives up that height.
    if (sizeClass == 0) {
        const int nameHeight = nameTable_->position.Height();
        nameTable_->MoveTo(Rect{chartRect.left, chartRect.top, chartRect.right, chartRect.top + nameHeight}, this);
        chartRect.top += nameHeight;
    }
    chart_->MoveTo(chartRect, this);
    // At least 1, so that a chart without height does not cause a division by zero below.
    const float height = float(std::max(1, chartRect.Height()));
    const int mode = LowerMode();
    const float rows1 = float(GetCellRect(0, 1).Height()), rows2 = float(GetCellRect(0, 2).Height());
    if (mode == '0') {
        // The ratios are taken back from the grid, so the chart's panels follow the row heights in
        // force. Rows of 200 and 0 over a chart of 500 give 0.4. Each kind of mode has its own
        // stored ratio.
        volumeRatioAlone_ = (rows1 + rows2) / height;
        chart_->SetPanelRatios(volumeRatioAlone_, 0, this, mode);
    } else {
        volumeRatioWithLower_ = rows1 / height;
        lowerRatio_ = rows2 / height;
        chart_->SetPanelRatios(volumeRatioWithLower_, lowerRatio_, this, mode);
    }
    if (right.IsEmpty()) {
        // A closed right column: the quote and deal lists take no room and paint nothing.
        for (CDrawTable* table : {static_cast<CDrawTable*>(detailTable_), static_cast<CDrawTable*>(tickTable_)})
            table->position = table->bounds = Rect{chartRect.right, chartRect.top, chartRect.right, chartRect.top};
        return true;
    }
    if (sizeClass == 20) {
        // The right 195 pixels go to the name and quote tables, one above the other, and the deals
        // get what is left: 205 of a column of 400.
        const int split = right.right - kRightColumn;
        tickTable_->MoveTo(Rect{right.left, right.top, split, right.bottom}, this);
        nameTable_->MoveTo(Rect{split, right.top, right.right, right.top + nameTable_->position.Height()}, this);
        detailTable_->MoveTo(Rect{split, nameTable_->position.bottom, right.right, right.bottom}, this);
        return true;
    }
    int top = right.top;
    if (sizeClass == 1) {
        nameTable_->MoveTo(Rect{right.left, top, right.right, top + nameTable_->position.Height()}, this);
        top = nameTable_->position.bottom;
    }
    // The quote table keeps its own height and the deal table takes the rest of the column.
    detailTable_->MoveTo(Rect{right.left, top, right.right, top + detailTable_->position.Height()}, this);
    top = detailTable_->position.bottom;
    // If the quote table reaches past the bottom of the column, the deal table gets height 0
    // instead of an inverted rectangle.
    tickTable_->MoveTo(Rect{right.left, top, right.right, std::max(top, right.bottom)}, this);
    return true;
}

// The shares End and Home give the two lower rows, in whole percents.
void CStockAnalisysPageView::SetGridRows(int mode) {
    grid_.Row(1).flags = LAYOUTSPEC::kPercent | (mode == '0' ? 42 : 22);
    grid_.Row(2).flags = LAYOUTSPEC::kPercent | (mode == '0' ? 0 : 24);
}

void CStockAnalisysPageView::CycleLowerMode(bool forward) {
    const int mode = LowerMode();
    int next = '0';
    // Forward runs '0', '1', '2' and back to '0'; backward runs '0', '2', '1' and back to '0'.
    if (forward) next = mode == '0' ? '1' : mode == '1' ? '2' : '0';
    else next = mode == '0' ? '2' : mode == '2' ? '1' : '0';
    if (grid_.Rows() >= 3) SetGridRows(next);
    // Only the low byte is replaced. This comes before the layout is recalculated because
    // LayoutPage reads the mode from here.
    pageParam_.param = (pageParam_.param & ~0xFF) | next;
    chart_->SetPanelRatios(-1.0f, -1.0f, this, next);
    RecalcLayout();
    Invalidate(false);
    // Mode '1' needs buy and sell volumes. If the last request did not include them, they are
    // fetched now; in the other cases no request is sent and the flag is dropped.
    if (next == '1' && !buySellPresent_) {
        buySellOnly_ = true;
        SendSeriesRequest(true);
    } else {
        buySellOnly_ = false;
    }
}

bool CStockAnalisysPageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    // The base class has first claim on the key; what it handles does not reach the chart.
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    if (!chart_) return false;
    CMainFrame* frame = Frame();
    switch (vk) {
        case VK_PRIOR:
        case VK_NEXT: {
            if (!frame) return false;
            const std::string_view code(pageParam_.code, sizeof pageParam_.code);
            const CODEINFO* other = vk == VK_PRIOR ? frame->PrevCodeRecord(code, pageParam_.market, 1)
                                                   : frame->NextCodeRecord(code, pageParam_.market, 1);
            // Futures and spot have no per-market neighbours.
            if (other) SetStock(other);
            return true;
        }
        case VK_END: CycleLowerMode(true); return true;
        case VK_HOME: CycleLowerMode(false); return true;
        default: return false;
    }
}

void CStockAnalisysPageView::SetStock(const CONTRACTKEY& key) {
    CMainFrame* frame = Frame();
    if (!frame) return;
    // A key without a record leaves the current contract on display.
    if (const CODEINFO* c = frame->FindCodeRecord(std::string_view(key.code, sizeof key.code), key.market, 1)) SetStock(c);
}

void CStockAnalisysPageView::SetStock(const CODEINFO* contract) {
    if (!contract || !chart_) return;
    // The fields below are read from this local copy, so they do not depend on the caller's record
    // while the page changes. The copy and the view of it end with this method.
    const CODEINFO copy = *contract;
    pageParam_.market = copy.market;
    std::memcpy(pageParam_.code, copy.code, sizeof pageParam_.code);
    chart_->SetContract(&copy, this);
    const std::span<const CODEINFO> one(&copy, 1);
    nameTable_->SetCodeRecords(one, this);
    detailTable_->SetCodeRecords(one, this);
    tickTable_->SetCodeRecords(one, this);
    // Cleared before the request, so the new contract's series type depends on the mode alone: the
    // combined type in mode '1', otherwise price and volume. The mode itself is kept from the
    // previous contract.
    buySellOnly_ = false;
    RecalcLayout();
    Invalidate(false);
    RequestData();
}
