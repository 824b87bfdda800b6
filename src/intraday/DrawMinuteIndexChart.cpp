/*
 * Builds and feeds an index's minute chart whose bottom panel depends on the page kind. The
 * constructor turns the kind into lower_ once, and that value then decides the panel created, how
 * day replies are read, which arrays are handed over and which title is returned. A contract
 * change refits the axis and gives out empty data; a day reply is parsed, applied to series_ and
 * passed on through GiveSeries. The lower panels are given bare pointers into series_, so after
 * its arrays are reallocated they must be given again.
 */
#include "intraday/DrawMinuteIndexChart.h"

#include <algorithm>
#include <cmath>

#include "draw/DrawInfoBox.h"
#include "frame/MainFrame.h"
#include "intraday/DrawMinuteADL.h"
#include "intraday/DrawMinuteBuySell.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteLongShort.h"
#include "intraday/DrawMinuteVolume.h"
#include "page/BasePageView.h"
#include "session/ContractTables.h"

using namespace platform;
using namespace intraday;

namespace {

constexpr int kTimeStrip = 20;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

}  // namespace

IndexLower CDrawMinuteIndexChart::LowerOf(int kind) {
    switch (kind) {
        case 21: case 30: return IndexLower::Adl;
        case 22: case 31: return IndexLower::LongShort;
        case 23: case 32: return IndexLower::BuySell;
        default: return IndexLower::None;
    }
}

// Goes through LowerOf, so request and panel can't disagree: kind 31 is LongShort and asks for
// 0x0601.
std::uint16_t CDrawMinuteIndexChart::RequestTypeOf(int kind) {
    switch (LowerOf(kind)) {
        case IndexLower::Adl: return 0x0602;
        case IndexLower::LongShort: return 0x0601;
        case IndexLower::BuySell: return 0x0603;
        case IndexLower::None: break;
    }
    return 0;
}

CDrawMinuteIndexChart::CDrawMinuteIndexChart(const Rect& rect, CBasePageView* page, const CODEINFO* contract,
                                             int pageKind)
    : CDrawIndexChartBase(rect, page), lower_(LowerOf(pageKind)) {
    switch (lower_) {
        case IndexLower::Adl: lowerPanel_ = adlPanel_ = new CDrawMinuteADL(Rect{}, lowerMargins_); break;
        case IndexLower::LongShort:
            longShortPanel_ = new CDrawMinuteLongShort(Rect{}, lowerMargins_);
            // adlPanel_ also points to the long/short panel, which derives from the ADL one, so
            // data and cursor calls reach either kind through the same pointer.
            lowerPanel_ = adlPanel_ = longShortPanel_;
            break;
        case IndexLower::BuySell: lowerPanel_ = buySellPanel_ = new CDrawMinuteBuySell(Rect{}, lowerMargins_); break;
        case IndexLower::None: break;
    }
    if (lowerPanel_) {
        lowerPanel_->divisor = lower_ == IndexLower::BuySell ? 100 : 1;
        lowerPanel_->decimals = 0;
    }
    MovePanels(nullptr);
    SetContract(contract, page);
}

// A null contract changes nothing. Without a main frame the divisor and axis stay as they were,
// but the series is still cleared and empty data given out.
void CDrawMinuteIndexChart::SetContract(const CODEINFO* contract, CBasePageView* page) {
    if (!contract) return;
    TakeContract(*contract, page);
    pricePanel_->decimals = CContractTables::GetStockDecimals(contract_);
    if (CMainFrame* frame = Frame()) {
        pricePanel_->divisor = std::max(1, frame->GetBoardDivisor(contract_.market));
        const MARKETINFO& info = frame->GetMarketInfo(contract_.market);
        // The low four bits of the market pick the board; an index past the table falls back to
        // board 0.
        const std::size_t board = (contract_.market & 0x0F) < kBoardCount ? (contract_.market & 0x0F) : 0;
        SetSessions(MakeSessionAxis(info.tradeDate, GetBoard(info, board)));
    }
    series_.Clear();
    GiveEmptySeries(page);
    SERIESDATA empty;
    if (adlPanel_) adlPanel_->SetData(&empty, page);
    if (buySellPanel_) buySellPanel_->SetData(&empty, page);
    RepaintAfterData(page);
}

// An axis without points takes over the previous count. Series and panels must get the same
// number, because a panel limits what it shows by its own point count.
void CDrawMinuteIndexChart::SetSessions(const SessionAxis& axis) {
    const int points = axis.pointCount > 0 ? axis.pointCount : axis_.pointCount;
    axis_ = axis;
    axis_.pointCount = points;
    series_.adl.clear();
    series_.longShort.clear();
    series_.buy.clear();
    series_.sell.clear();
    series_.Allocate(points);
    series_.AddLower(lower_);
    for (CDrawMinuteBase* panel : {static_cast<CDrawMinuteBase*>(pricePanel_), static_cast<CDrawMinuteBase*>(volumePanel_),
                                   lowerPanel_})
        if (panel) panel->SetPointCount(points);
}

// Stacks the panels from the bottom up, so the price gets what the ratios leave. With top 0,
// height 430, lower ratio 0.2 and volume ratio 0.3, the shares of 400 are 80 and 120: lower 330 to
// 410, volume 209 to 329. The price rectangle ends at 208 plus its bottom margin, so only that
// margin overlaps the volume; the max keeps it from turning inside out in a low window.
void CDrawMinuteIndexChart::CalcPanelRects() {
    const Rect& p = position;
    const int h = p.Height();
    const int bottom = p.bottom - kTimeStrip;
    const auto share = [h](float ratio) { return int(std::trunc((h - 30) * double(ratio) + 0.5)); };
    lowerRect_ = Rect{p.left, bottom - share(lowerRatio_), p.right, bottom};
    volumeRect_ = Rect{p.left, lowerRect_.top - share(volumeRatio_) - 1, p.right, lowerRect_.top - 1};
    priceRect_ = Rect{p.left, p.top, p.right, std::max(p.top, volumeRect_.top - 1 + priceMargins_.bottom)};
}

void CDrawMinuteIndexChart::SetPanelRatios(float volumeRatio, float lowerRatio, CBasePageView* page) {
    if (volumeRatio != -1.0f) volumeRatio_ = volumeRatio;
    if (lowerRatio != -1.0f) lowerRatio_ = lowerRatio;
    MovePanels(page);
}

const char* CDrawMinuteIndexChart::LowerTitle() const {
    switch (lower_) {
        case IndexLower::Adl: return "ＡＤＬ";
        case IndexLower::LongShort: return "多空指标";
        case IndexLower::BuySell: return "买卖力道";
        case IndexLower::None: break;
    }
    return nullptr;
}

void CDrawMinuteIndexChart::GiveSeries(int first, CBasePageView* page) {
    CDrawIndexChartBase::GiveSeries(first, page);
    SERIESDATA d;
    d.count = series_.count;
    d.first = first;
    d.ref = series_.reference;
    if (adlPanel_) {
        // The ADL and long/short panels share this branch, so lower_ has to pick the array.
        const std::int32_t* arrays[] = {lower_ == IndexLower::Adl ? series_.adl.data() : series_.longShort.data()};
        d.nArrays = 1;
        d.arrays = arrays;
        adlPanel_->SetData(&d, page);
    }
    if (buySellPanel_) {
        const std::int32_t* arrays[] = {series_.buy.data(), series_.sell.data()};
        d.nArrays = 2;
        d.arrays = arrays;
        buySellPanel_->SetData(&d, page);
    }
}

// Takes a reply whose type has the high byte 0x06, such as 0x0602, and only with a lower panel
// present. The reply is parsed completely before series_ is touched, so a false return leaves the
// shown day as it was.
bool CDrawMinuteIndexChart::OnDayReply(ReplyBytes reply, CBasePageView* page) {
    if ((ReplyType(reply) & 0xFF00) != 0x0600 || lower_ == IndexLower::None) return false;
    const auto day = ReadIndexDayReply(reply, lower_, series_.PointCount());
    if (!day) return false;
    ApplyIndexDay(series_, *day, lower_);
    high_ = day->high;
    low_ = day->low;
    GiveSeries(0, page);
    return true;
}

void CDrawMinuteIndexChart::SetLowerCursor(int i, CBasePageView* page, Dc* dc) {
    if (adlPanel_) adlPanel_->SetCursor(i, page, dc);
    if (buySellPanel_) buySellPanel_->SetCursor(i, page, dc);
}
