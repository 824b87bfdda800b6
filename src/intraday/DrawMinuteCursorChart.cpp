/*
 * Moves one cursor over the chart's panels and keeps the line, the lower panel and the info box on
 * the same point. Keys, presses and drags all end in SetCursor, which does nothing when the point
 * is unchanged. The info box is used without a null check, so the derived chart must set it before
 * the cursor first moves.
 */
#include "intraday/DrawMinuteCursorChart.h"

#include <algorithm>
#include <memory>

#include "draw/DrawInfoBox.h"
#include "intraday/DrawMinuteBase.h"
#include "intraday/MinuteChartCursor.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"

using namespace platform;

void CDrawMinuteCursorChart::DrawCursorLine(Dc* dc) const {
    const auto [price, volume, lower] = CursorPanels();
    intraday::DrawCursorLine(dc, *price, *volume, lower ? *lower : *volume, cursorShown_ ? cursorIndex_ : -1);
}

void CDrawMinuteCursorChart::SetCursor(int i, CBasePageView* page) {
    if (i == cursorIndex_) return;
    std::unique_ptr<Dc> own = page ? page->GetDC() : nullptr;
    if (own) page->OnPrepareDC(*own);
    Dc* dc = own.get();
    // The old line is drawn before cursorIndex_ changes, because DrawCursorLine reads its position
    // from there.
    if (dc && cursorShown_ && cursorIndex_ >= 0) DrawCursorLine(dc);
    if (i < 0) {
        cursorShown_ = 0;
        cursorIndex_ = -1;
        infoBox_->Show(false, page);
        return;
    }
    if (!cursorShown_) {
        cursorShown_ = 1;
        infoBox_->Show(true, page);
    }
    cursorIndex_ = i;
    SetLowerCursor(i, page, dc);
    if (dc) DrawCursorLine(dc);
    UpdateInfoBox(nullptr, page);
}

bool CDrawMinuteCursorChart::OnKeyDown(UINT vk, UINT repeat, UINT flags, CBasePageView* page) {
    if (intraday::CursorKeyDown(vk, CursorPoints(), cursorShown_ != 0, cursorIndex_, [&](int i) { SetCursor(i, page); }))
        return true;
    return CDrawObj::OnKeyDown(vk, repeat, flags, page);
}

CDrawMinuteBase* CDrawMinuteCursorChart::PanelAt(int x, int y) const {
    const Point p{x, y};
    for (CDrawMinuteBase* panel : CursorPanels())
        if (panel && panel->position.Contains(p)) return panel;
    return nullptr;
}

void CDrawMinuteCursorChart::MoveCursorToHit(CDrawMinuteBase* panel, int x, int y, CBasePageView* page) {
    if (!panel) return;
    // Panel hits count from 1 and points from 0, so a hit of 5 moves the cursor to point 4. A hit
    // on the current point is dropped.
    const int n = panel->HitTest(x, y, page, 1);
    if (n >= 1 && n <= CursorPoints() && n != cursorIndex_ + 1) SetCursor(n - 1, page);
}

int CDrawMinuteCursorChart::HitTest(int x, int y, CBasePageView* page, int selected) {
    // Unselected, the chart is picked like any object, so a press reaches it.
    if (selected == 0) return CDrawObj::HitTest(x, y, page, 0);
    // Kept for MoveHandleTo, so a drag stays with the panel it began on.
    dragPanel_ = PanelAt(x, y);
    if (!dragPanel_) return 0;
    const int n = dragPanel_->HitTest(x, y, page, 1);
    MoveCursorToHit(dragPanel_, x, y, page);
    return n;
}

bool CDrawMinuteCursorChart::MoveHandleTo(int, int x, int y, CBasePageView* page) {
    // The right and bottom edges lie outside the plot, so a pointer dragged past them is held one
    // pixel inside.
    if (dragPanel_) MoveCursorToHit(dragPanel_, std::clamp(x, dragPanel_->plotRect.left, dragPanel_->plotRect.right - 1),
                                    std::clamp(y, dragPanel_->plotRect.top, dragPanel_->plotRect.bottom - 1), page);
    return true;
}

Cursor CDrawMinuteCursorChart::GetHandleCursor(int) { return Cursor::Program; }
