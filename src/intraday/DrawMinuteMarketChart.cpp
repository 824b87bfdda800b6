/*
 * Shows an index on a fixed trading day, with the contract supplying just the decimals, divisor
 * and trade date. The constructor sets margins and ratios, sizes series and panels through
 * SetSessions, then lays out the panels and gives them empty data. Day replies of two types fill
 * series_, and GiveSeries passes the result to the panels.
 */
#include "intraday/DrawMinuteMarketChart.h"

#include <algorithm>
#include <cmath>

#include "frame/MainFrame.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteVolume.h"
#include "page/BasePageView.h"
#include "session/ContractTables.h"

using namespace platform;
using namespace intraday;

namespace {

constexpr std::uint16_t kIndexDay = 0x0600;
constexpr std::uint16_t kLeadDay = 0x0700;
constexpr int kMorningOpen = 9 * 60 + 30;
constexpr int kAfternoonFirst = 13 * 60 + 1;
// Both ends count: 09:30 to 11:30 is 121 points, and 120 more from 13:01 make the 241 of kPoints.
constexpr int kMorningPoints = 121;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// Splits a yyyymmdd date, so 20240315 gives 2024, 3 and 15. The clamps keep month and day within
// calendar bounds, and a date of 0 leaves the default day.
SessionAxis FixedAxis(std::int32_t tradeDate) {
    CivilMinute day;
    if (tradeDate > 0) {
        day.year = tradeDate / 10000;
        day.month = std::clamp(tradeDate / 100 % 100, 1, 12);
        day.day = std::clamp(tradeDate % 100, 1, 31);
    }
    SessionAxis axis;
    axis.session1Start = AddMinutes(day, kMorningOpen);
    axis.session2Start = AddMinutes(day, kAfternoonFirst);
    axis.session1Points = kMorningPoints;
    axis.pointCount = CDrawMinuteMarketChart::kPoints;
    return axis;
}

}  // namespace

CDrawMinuteMarketChart::CDrawMinuteMarketChart(const Rect& rect, float volumeRatio, const CODEINFO* contract,
                                               CBasePageView* page)
    : CDrawIndexChartBase(rect, page) {
    volumeRatio_ = volumeRatio;
    lowerRatio_ = 0;
    priceMargins_ = Rect{70, 15, 70, 10};
    // The base class has already created the panel, so the changed margins must be set on it as
    // well.
    pricePanel_->margins = priceMargins_;
    std::int32_t tradeDate = 0;
    CMainFrame* frame = Frame();
    if (contract) {
        TakeContract(*contract, page);
        pricePanel_->decimals = CContractTables::GetStockDecimals(contract_);
        if (frame) {
            pricePanel_->divisor = std::max(1, frame->GetBoardDivisor(contract_.market));
            tradeDate = frame->GetMarketInfo(contract_.market).tradeDate;
        }
    }
    // Runs even without a contract or main frame, so the series and panels have their point count
    // before empty data is given.
    SetSessions(FixedAxis(tradeDate));
    MovePanels(page);
    GiveEmptySeries(page);
    bounds = position;
}

void CDrawMinuteMarketChart::SetSessions(const SessionAxis& axis) {
    const int points = axis.pointCount > 0 ? axis.pointCount : axis_.pointCount;
    axis_ = axis;
    axis_.pointCount = points;
    series_.Allocate(points);
    pricePanel_->SetPointCount(points);
    volumePanel_->SetPointCount(points);
}

// The volume takes its ratio of the height less 35: at top 0, height 435 and ratio 0.25 it spans
// 315 to 415, and the price ends at 324, overlapping it by the margin of 10. The lower rectangle
// stays empty as this chart has no third panel.
void CDrawMinuteMarketChart::CalcPanelRects() {
    const Rect& p = position;
    const int h = p.Height();
    const int bottom = p.bottom - 20;
    volumeRect_ = Rect{p.left, bottom - int(std::trunc((h - 35) * double(volumeRatio_) + 0.5)), p.right, bottom};
    priceRect_ = Rect{p.left, p.top, p.right, std::max(p.top, volumeRect_.top - 1 + priceMargins_.bottom)};
    lowerRect_ = Rect{};
}

void CDrawMinuteMarketChart::SetPanelRatios(float volumeRatio, CBasePageView* page) {
    volumeRatio_ = volumeRatio;
    MovePanels(page);
}

// Each type has its own reader and apply step; another type or an unreadable reply leaves day
// empty and returns false before series, high or low change.
bool CDrawMinuteMarketChart::OnDayReply(ReplyBytes reply, CBasePageView* page) {
    const std::uint16_t type = ReplyType(reply);
    std::optional<IndexDayReply> day;
    if (type == kIndexDay) {
        day = ReadIndexDayReply(reply, IndexLower::None, series_.PointCount());
        if (day) ApplyIndexDay(series_, *day, IndexLower::None);
    } else if (type == kLeadDay) {
        day = ReadLeadReply(reply, series_.PointCount());
        if (day) ApplyLeadDay(series_, *day);
    }
    if (!day) return false;
    high_ = day->high;
    low_ = day->low;
    GiveSeries(0, page);
    return true;
}
