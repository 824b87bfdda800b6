/*
 * Keeps one index's minute series and shares it between a price panel, a volume panel and the
 * cursor's info box. TakeContract must come first, since OnData drops everything until a contract
 * is set. OnData then sends day replies to the subclass and merges pushes itself, and GiveSeries
 * passes the result to the panels. The panels draw themselves; Draw adds only the cursor line and
 * the time labels.
 */
#include "intraday/DrawIndexChartBase.h"

#include <algorithm>
#include <span>

#include "draw/DrawInfoBox.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteVolume.h"
#include "intraday/MinuteChartCursor.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"

using namespace platform;
using namespace intraday;

CDrawIndexChartBase::CDrawIndexChartBase(const Rect& rect, CBasePageView* page) : CDrawMinuteCursorChart(rect) {
    style |= kSizable;
    titleFont_ = SysFont(3);
    titleColor_ = SysColor(82);
    pricePanel_ = new CDrawMinuteIndexPrice(Rect{}, priceMargins_, true);
    volumePanel_ = new CDrawMinuteVolume(Rect{}, volumeMargins_);
    volumePanel_->divisor = 1;
    volumePanel_->decimals = 0;
    infoBox_ = new CDrawInfoBox(Rect{0, 40, 0, 40});
    infoBox_->Setup(page, CDrawInfoBox::kIndexMinute);
}

// Both extremes start at the reference price, and the cursor and info box are cleared, so nothing
// of the previous contract's cursor stays on screen.
void CDrawIndexChartBase::TakeContract(const CODEINFO& contract, CBasePageView* page) {
    contract_ = contract;
    hasContract_ = true;
    series_.reference = contract_.referencePrice;
    infoBox_->SetCodeRecords(std::span<const CODEINFO>(&contract_, 1), page);
    infoBox_->Show(false, page);
    cursorShown_ = 0;
    cursorIndex_ = -1;
    high_ = low_ = contract_.referencePrice;
}

void CDrawIndexChartBase::MovePanels(CBasePageView* page) {
    CalcPanelRects();
    pricePanel_->MoveTo(priceRect_, page);
    volumePanel_->MoveTo(volumeRect_, page);
    if (lowerPanel_) lowerPanel_->MoveTo(lowerRect_, page);
    bounds = position;
    if (page) page->InvalidateObject(this);
}

bool CDrawIndexChartBase::MoveTo(const Rect& rect, CBasePageView* page) {
    const Point before = position.TopLeft();
    if (!CDrawObj::MoveTo(rect, page)) return false;
    // The info box keeps its offset from the chart's corner: a chart moved from 0,0 to 100,20
    // takes a box at 0,40 to 100,60. The old corner has to be saved before the base call changes
    // position.
    Rect box = infoBox_->position;
    box.Offset(rect.left - before.x, rect.top - before.y);
    infoBox_->MoveTo(Rect{box.left, box.top, box.left + 1, box.top + 1}, page);
    MovePanels(page);
    return true;
}

void CDrawIndexChartBase::GiveEmptySeries(CBasePageView* page) {
    SERIESDATA empty;
    empty.ref = empty.max = empty.min = series_.reference;
    pricePanel_->SetData(&empty, page);
    volumePanel_->SetData(&empty, page);
}

// The pointer arrays live only for this call while the numbers stay in series_, so a panel may
// keep the element pointers but not d.arrays. Volume gets the index values as its second array.
void CDrawIndexChartBase::GiveSeries(int first, CBasePageView* page) {
    const std::int32_t* priceArrays[] = {series_.value.data(), series_.lead.data(), series_.bars.data()};
    const std::int32_t* volumeArrays[] = {series_.volume.data(), series_.value.data()};
    SERIESDATA d;
    d.count = series_.count;
    d.first = first;
    d.ref = series_.reference;
    d.max = high_;
    d.min = low_;
    d.nArrays = series_.HasLead() ? 3 : 1;
    d.arrays = priceArrays;
    pricePanel_->SetData(&d, page);
    d.nArrays = 2;
    d.arrays = volumeArrays;
    volumePanel_->SetData(&d, page);
}

void CDrawIndexChartBase::OnData(ReplyBytes reply, CBasePageView* page) {
    if (!hasContract_ || !page || reply.size() < sizeof(REPLYHEAD)) return;
    if (ReplySequence(reply) != page->LastRequest()) return;
    // The high byte 0x05 marks a push, so 0x0512 would be one; other types go to the subclass as
    // day replies.
    if ((ReplyType(reply) & 0xFF00) != 0x0500) {
        OnDayReply(reply, page);
        return;
    }
    const int before = series_.count;
    const IndexPushEntry* last = nullptr;
    const auto entries = ReadIndexPush(reply);
    for (const IndexPushEntry& entry : entries) {
        if (entry.row != key || !MergeIndexPush(series_, entry)) continue;
        last = &entry;
    }
    if (!last) return;
    high_ = last->high;
    low_ = last->low;
    // Starts at the last point known before the merge, as a push can change that minute as well as
    // add one: with 120 points before, the panels update from 119.
    GiveSeries(std::max(0, before - 1), page);
    if (cursorShown_ && last->minute == cursorIndex_) UpdateInfoBox(nullptr, page);
}

std::array<CDrawMinuteBase*, 3> CDrawIndexChartBase::CursorPanels() const {
    return {pricePanel_, volumePanel_, lowerPanel_};
}

void CDrawIndexChartBase::DrawTimeLabels(Dc* dc) {
    intraday::DrawTimeLabels(dc, position, *volumePanel_, axis_, lowerPanel_ ? LowerTitle() : nullptr, titleFont_,
                             titleColor_, lowerRect_.top);
}

void CDrawIndexChartBase::Draw(Dc* dc, const Rect& clip) {
    if (!dc || position.Intersect(clip).IsEmpty()) return;
    DrawCursorLine(dc);
    DrawTimeLabels(dc);
}

void CDrawIndexChartBase::UpdateInfoBox(Dc* dc, CBasePageView* page) {
    const int c = cursorIndex_;
    if (c < 0 || c >= series_.PointCount()) return;
    // Slots 2 to 5 stay zero; only time, value and volume are filled.
    std::int32_t point[7] = {};
    point[0] = ToMMDDhhmm(axis_.PointTime(c));
    point[1] = series_.value[std::size_t(c)];
    point[6] = series_.volume[std::size_t(c)];
    infoBox_->SetValues(point, page, dc);
}

