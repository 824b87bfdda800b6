/*
 * Draws the volume-ratio curve with its axis and a label holding the value under the cursor.
 * Drawing and cursor handling build on CDrawMinuteADL; this class supplies the label's place and
 * its format.
 */
#include "intraday/DrawMinuteVolRatio.h"

#include <algorithm>
#include <cstdio>

#include "platform/Dc.h"
#include "resource/SysControl.h"

using namespace platform;

CDrawMinuteVolRatio::CDrawMinuteVolRatio(const Rect& rect, const Rect& m) : CDrawMinuteADL(rect, m, 17) {
    // A base constructor cannot reach this override, so the label is placed here.
    CDrawMinuteVolRatio::LayLabel();
}

void CDrawMinuteVolRatio::LayLabel() {
    labelRect = Rect{plotRect.left + 30, position.top + 1, plotRect.right - 1, position.top + 16};
}

void CDrawMinuteVolRatio::Draw(Dc* dc, const Rect& clip) {
    if (!dc || !CanPaint() || position.Intersect(clip).IsEmpty()) return;
    DrawAxisAndCurve(dc, clip);
    if (count <= 0) return;
    DrawCurve(dc, clip, curveWidth, curveColor, values, maximum, minimum, count);
    DrawLabel(dc);
}

void CDrawMinuteVolRatio::DrawLabel(Dc* dc) {
    if (labelIndex < 0 || labelIndex >= count || !values) return;
    dc->FillSolidRect(labelRect, SysColor(1));
    Font* previous = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(curveColor);
    dc->SetBkMode(TRANSPARENT);
    char text[32];
    // Values are hundredths: 135 prints as "+1.35".
    std::snprintf(text, sizeof text, "%+.2f", values[labelIndex] * 0.01);
    dc->TextOut(labelRect.left, labelRect.top, text);
    if (previous) dc->SelectObject(previous);
}

void CDrawMinuteVolRatio::SetCursor(int i, CBasePageView* page, Dc* dc) {
    // With no points this gives -1, which DrawLabel rejects.
    if (i < 0) i = count - 1;
    // A panel hidden by an empty rectangle only remembers the index.
    if (position.Height() <= 1) {
        labelIndex = i;
        return;
    }
    CDrawMinuteADL::SetCursor(i, page, dc);
}
