/*
 * Lays out and feeds a contract's minute chart: a price panel, a volume panel and one optional
 * lower panel above a strip of time labels. SetContract takes a contract, picks its divisor,
 * decimals and session axis, and empties the series. OnData then merges day replies, buy/sell
 * replies and quote pushes into series_, and GiveSeries hands the panels pointers into its arrays.
 * The panels keep no copy of the points, so they need a new SetData after the arrays are allocated
 * again. The chart itself draws only the cursor line and the time labels.
 */
#include "intraday/DrawMinuteStockChart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/DrawInfoBox.h"
#include "frame/MainFrame.h"
#include "intraday/DrawMinuteBuySell.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteVolRatio.h"
#include "intraday/DrawMinuteVolume.h"
#include "intraday/MinuteChartCursor.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"
#include "session/ContractTables.h"
#include "session/ByteReader.h"

using namespace platform;
using namespace intraday;

namespace {

constexpr int kTimeStrip = 20;
constexpr std::size_t kKeyBytes = 7;

// Null when there is no main frame or it is of another class, so SetContract tests the result
// before using it.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

bool IsStockGroup(std::uint8_t market) { return (market & 0xF0) == 0x10 || (market & 0xF0) == 0x20; }

// The average daily volume lives in the per-market entry of a stock; the
// contract table's record carries none.
std::int32_t MarketAverageVolume(const CMainFrame& frame, const CODEINFO& c) {
    // Two records count as the same contract when their first seven bytes agree. With no match the
    // average is 0, the same value SetContract starts from.
    for (const CODEINFO& entry : frame.Tables().MarketCodes())
        if (std::memcmp(&entry, &c, kKeyBytes) == 0) return entry.averageVolume;
    return 0;
}

}  // namespace

// The order matters: the panels take their rectangles from CalcPanelRects, and SetContract uses
// all four panels and the info box, so it comes last. With a null contract it returns at once,
// hasContract_ stays false and OnData ignores every reply.
CDrawMinuteStockChart::CDrawMinuteStockChart(const Rect& rect, CBasePageView* page, const CODEINFO* contract)
    : CDrawMinuteCursorChart(rect) {
    style |= kSizable;
    titleFont_ = SysFont(3);
    titleColor_ = SysColor(82);
    CalcPanelRects();
    pricePanel_ = new CDrawMinutePrice(priceRect_, priceMargins_, true);
    volumePanel_ = new CDrawMinuteVolume(volumeRect_, volumeMargins_);
    volumeRatioPanel_ = new CDrawMinuteVolRatio(lowerRect_, lowerMargins_);
    buySellPanel_ = new CDrawMinuteBuySell(lowerRect_, lowerMargins_);
    infoBox_ = new CDrawInfoBox(Rect{0, 40, 0, 40});
    infoBox_->Setup(page, CDrawInfoBox::kContractMinute);
    SetContract(contract, page);
}

// Switches the chart to another contract, or does nothing on null. The sessions are set before the
// empty series is given out, because SetSessions may allocate the arrays anew and the panels must
// not go on holding pointers into the old ones.
void CDrawMinuteStockChart::SetContract(const CODEINFO* contract, CBasePageView* page) {
    if (!contract) return;
    contract_ = *contract;
    hasContract_ = true;
    series_.reference = contract_.referencePrice;
    series_.averageVolume = 0;
    CMainFrame* frame = Frame();
    decimals_ = CContractTables::GetStockDecimals(contract_);
    divisor_ = 1000;
    if (frame) {
        series_.averageVolume = MarketAverageVolume(*frame, contract_);
        if (IsStockGroup(contract_.market)) {
            divisor_ = float(frame->GetBoardDivisor(contract_.market));
        } else {
            // Outside the stock groups the board divisor would be a stock
            // board's: the contract's own decimals decide.
            CONTRACTKEY key;
            key.market = contract_.market;
            std::memcpy(key.code, contract_.code, sizeof key.code);
            int decimals = 0;
            divisor_ = float(frame->GetContractDivisor(key, &decimals, nullptr));
            decimals_ = decimals;
        }
        const MARKETINFO& info = frame->GetMarketInfo(contract_.market);
        // The low four bits of the market byte pick the board: 0x12 asks for board 2. A value at
        // or beyond kBoardCount falls back to board 0 so that the lookup stays in range.
        const std::size_t board = (contract_.market & 0x0F) < kBoardCount ? (contract_.market & 0x0F) : 0;
        SetSessions(MakeSessionAxis(info.tradeDate, GetBoard(info, board)));
    }
    // The span covers the chart's own copy of the record, not the caller's, so it does not depend
    // on how long the caller keeps its record.
    infoBox_->SetCodeRecords(std::span<const CODEINFO>(&contract_, 1), page);
    // The panel's divisor is an integer; the lower bound of 1 keeps a divisor that truncates to 0
    // from reaching the axis.
    pricePanel_->divisor = std::max(1, int(divisor_));
    pricePanel_->decimals = decimals_;
    infoBox_->Show(false, page);
    cursorShown_ = 0;
    cursorIndex_ = -1;
    series_.Clear();
    high_ = low_ = contract_.referencePrice;
    GiveEmptySeries(page);
    RepaintAfterData(page);
}

// Sizes the series and the panels to the axis. An unchanged axis with arrays of the right size
// returns early, which keeps the points already loaded.
void CDrawMinuteStockChart::SetSessions(const SessionAxis& axis) {
    if (axis == axis_ && series_.PointCount() == axis.pointCount) return;
    // An axis without points keeps the previous point count, so the arrays do not shrink to
    // nothing.
    const int points = axis.pointCount > 0 ? axis.pointCount : axis_.pointCount;
    axis_ = axis;
    axis_.pointCount = points;
    series_.Allocate(points);
    for (CDrawMinuteBase* panel : {static_cast<CDrawMinuteBase*>(pricePanel_), static_cast<CDrawMinuteBase*>(volumePanel_),
                                   static_cast<CDrawMinuteBase*>(volumeRatioPanel_),
                                   static_cast<CDrawMinuteBase*>(buySellPanel_)})
        panel->SetPointCount(points);
}

// Stacks the panels from the bottom up, above the time strip. With a height of 430 from top 0, no
// lower panel and a volume ratio of 0.4, the share is 400 * 0.4 = 160, so the volume panel spans
// 250 to 410. The price panel ends at 250 - 1 + 10 = 259: only its bottom margin reaches over the
// volume panel.
void CDrawMinuteStockChart::CalcPanelRects() {
    const Rect& p = position;
    const int h = p.Height();
    const int bottom = p.bottom - kTimeStrip;
    const auto share = [h](float ratio) { return int(std::trunc((h - 30) * double(ratio) + 0.5)); };
    if (lowerMode_ == kModeNone) {
        volumeRect_ = Rect{p.left, bottom - share(volumeRatio_), p.right, bottom};
        lowerRect_ = Rect{};
    } else {
        lowerRect_ = Rect{p.left, bottom - share(lowerRatio_), p.right, bottom};
        volumeRect_ = Rect{p.left, lowerRect_.top - share(volumeRatio_) - 1, p.right, lowerRect_.top - 1};
    }
    priceRect_ = Rect{p.left, p.top, p.right, std::max(p.top, volumeRect_.top - 1 + priceMargins_.bottom)};
}

// A value of -1 leaves that ratio or the mode as it was, so a call with all three at -1 just lays
// the panels out again, as MoveTo does.
void CDrawMinuteStockChart::SetPanelRatios(float volumeRatio, float lowerRatio, CBasePageView* page, int mode) {
    if (mode != -1) lowerMode_ = mode;
    if (volumeRatio != -1.0f) volumeRatio_ = volumeRatio;
    if (lowerRatio != -1.0f) lowerRatio_ = lowerRatio;
    CalcPanelRects();
    pricePanel_->MoveTo(priceRect_, page);
    volumePanel_->MoveTo(volumeRect_, page);
    // Both lower panels share one rectangle, and the one not in use gets an empty one. In
    // kModeNone lowerRect_ is itself empty, so both are hidden.
    buySellPanel_->MoveTo(lowerMode_ == kModeBuySell ? lowerRect_ : Rect{}, page);
    volumeRatioPanel_->MoveTo(lowerMode_ == kModeBuySell ? Rect{} : lowerRect_, page);
    bounds = position;
    if (page) page->InvalidateObject(this);
}

bool CDrawMinuteStockChart::MoveTo(const Rect& rect, CBasePageView* page) {
    // Taken before the base call changes position; the info box is then shifted by the same
    // distance. A chart going from (0, 0) to (50, 20) takes a box at (0, 40) to (50, 60).
    const Point before = position.TopLeft();
    if (!CDrawObj::MoveTo(rect, page)) return false;
    Rect box = infoBox_->position;
    box.Offset(rect.left - before.x, rect.top - before.y);
    infoBox_->MoveTo(Rect{box.left, box.top, box.left + 1, box.top + 1}, page);
    SetPanelRatios(-1.0f, -1.0f, page, -1);
    return true;
}

// Makes the panels let go of the old series: the volume panel, for one, clears its pointers and
// its maximum when it gets no arrays.
void CDrawMinuteStockChart::GiveEmptySeries(CBasePageView* page) {
    SERIESDATA empty;
    empty.ref = empty.max = empty.min = series_.reference;
    pricePanel_->SetData(&empty, page);
    volumePanel_->SetData(&empty, page);
    volumeRatioPanel_->SetData(&empty, page);
    buySellPanel_->SetData(&empty, page);
}

// The order within each pair is fixed by the panel that reads it: the volume panel takes the first
// array as volume and the second as price. The pair itself lives only for this call, so a panel
// must keep the inner pointers, which belong to series_, and not d.arrays.
void CDrawMinuteStockChart::GiveSeries(int first, std::int32_t high, std::int32_t low, bool buySell,
                                       CBasePageView* page) {
    const std::int32_t* priceArrays[] = {series_.price.data(), series_.average.data()};
    const std::int32_t* volumeArrays[] = {series_.volume.data(), series_.price.data()};
    const std::int32_t* ratioArrays[] = {series_.volumeRatio.data(), series_.average.data()};
    const std::int32_t* buySellArrays[] = {series_.buy.data(), series_.sell.data()};
    SERIESDATA d;
    d.count = series_.count;
    d.first = first;
    d.ref = series_.reference;
    d.max = high;
    d.min = low;
    d.nArrays = 2;
    d.arrays = priceArrays;
    pricePanel_->SetData(&d, page);
    d.arrays = volumeArrays;
    volumePanel_->SetData(&d, page);
    d.arrays = ratioArrays;
    volumeRatioPanel_->SetData(&d, page);
    if (buySell) {
        d.arrays = buySellArrays;
        buySellPanel_->SetData(&d, page);
    }
}

void CDrawMinuteStockChart::OnData(ReplyBytes reply, CBasePageView* page) {
    if (!hasContract_ || !page || reply.size() < sizeof(REPLYHEAD)) return;
    // A reply to an earlier request, such as one for the contract shown before, carries another
    // number and is dropped. Pushes pass the same test.
    if (ReplySequence(reply) != page->LastRequest()) return;
    // Masked here: the payload is shared with the page's other objects.
    const std::uint16_t type = ReplyType(reply) & 0x0FFF;
    if (type == 0x0401 || type == 0x0403) {
        const auto day = ReadDayReply(reply, series_.PointCount());
        if (!day) return;
        // A reply without a positive lot keeps the previous one. The divisors are set before
        // GiveSeries so that the new data is scaled in lots: 5000 with a lot of 100 reads 50.
        if (day->lot > 0) {
            lot_ = day->lot;
            for (CDrawMinuteBase* panel : {static_cast<CDrawMinuteBase*>(volumePanel_),
                                           static_cast<CDrawMinuteBase*>(buySellPanel_)}) {
                panel->divisor = lot_;
                panel->decimals = 0;
            }
        }
        ApplyDayReply(series_, *day);
        high_ = day->high;
        low_ = day->low;
        GiveSeries(0, high_, low_, day->buySell, page);
    } else if (type == 0x0402) {
        const auto pairs = ReadBuySellReply(reply, series_.PointCount());
        if (!pairs) return;
        ApplyBuySellReply(series_, *pairs);
        const std::int32_t* arrays[] = {series_.buy.data(), series_.sell.data()};
        SERIESDATA d;
        d.count = series_.count;
        d.nArrays = 2;
        d.arrays = arrays;
        buySellPanel_->SetData(&d, page);
    } else if ((type & 0xFF00) == 0x0500) {
        // The count before merging marks where the redraw starts. Several entries may be merged,
        // but the panels are given the series once, with the high and low of the last entry that
        // was merged.
        const int before = series_.count;
        int lastMinute = -1;
        const QUOTEPUSH* last = nullptr;
        const auto entries = ReadQuotePush(reply);
        for (const QUOTEPUSH& entry : entries) {
            if (entry.row != key) continue;
            if (!MergePush(series_, FromQuotePush(entry))) continue;
            lastMinute = series_.count - 1;
            last = &entry;
        }
        if (!last) return;
        high_ = last->high;
        low_ = last->low;
        // Starts one point early, since the last known minute may have changed and the curve's
        // next segment leaves from it: with 120 points before, the redraw begins at index 119.
        GiveSeries(std::max(0, before - 1), high_, low_, true, page);
        // The box needs new values only when the cursor stands on the minute just merged.
        if (cursorShown_ && lastMinute == cursorIndex_) UpdateInfoBox(nullptr, page);
    }
}

CDrawMinuteBase* CDrawMinuteStockChart::LowerPanel() const {
    if (lowerMode_ == kModeBuySell) return buySellPanel_;
    if (lowerMode_ == kModeVolumeRatio) return volumeRatioPanel_;
    return nullptr;
}

// The third entry is null when no lower panel is chosen, so whoever walks the array must test it.
std::array<CDrawMinuteBase*, 3> CDrawMinuteStockChart::CursorPanels() const {
    return {pricePanel_, volumePanel_, LowerPanel()};
}

void CDrawMinuteStockChart::DrawTimeLabels(Dc* dc) {
    const char* title = lowerMode_ == kModeBuySell ? "买卖力道" : lowerMode_ == kModeVolumeRatio ? "量比指标" : nullptr;
    // The qualification is needed: inside this member the plain name finds the member itself and
    // hides the free function.
    intraday::DrawTimeLabels(dc, position, *volumePanel_, axis_, title, titleFont_, titleColor_, lowerRect_.top);
}

void CDrawMinuteStockChart::Draw(Dc* dc, const Rect& clip) {
    if (!dc || position.Intersect(clip).IsEmpty()) return;
    DrawCursorLine(dc);
    DrawTimeLabels(dc);
}

// Fills the slots by position: 0 time, 1 price, 2 average, 6 volume; 3 to 5 stay zero. The volume
// is in whole lots, so 12345 with a lot of 100 gives 123, and the bound of 1 prevents a division
// by zero.
void CDrawMinuteStockChart::UpdateInfoBox(Dc* dc, CBasePageView* page) {
    const int c = cursorIndex_;
    if (c < 0 || c >= series_.PointCount()) return;
    std::int32_t point[7] = {};
    point[0] = ToMMDDhhmm(axis_.PointTime(c));
    point[1] = series_.price[std::size_t(c)];
    point[2] = series_.average[std::size_t(c)];
    point[6] = series_.volume[std::size_t(c)] / std::max(1, lot_);
    infoBox_->SetValues(point, page, dc);
}

void CDrawMinuteStockChart::SetLowerCursor(int i, CBasePageView* page, Dc* dc) {
    if (lowerMode_ == kModeBuySell) buySellPanel_->SetCursor(i, page, dc);
    else if (lowerMode_ == kModeVolumeRatio) volumeRatioPanel_->SetCursor(i, page, dc);
}
