/*
 * Draws the indicator curve with a line at value zero, placed by the range the panel holds.
 */
#include "intraday/DrawMinuteLongShort.h"

#include <cmath>

#include "platform/Dc.h"
#include "platform/Pen.h"
#include "resource/SysControl.h"

using namespace platform;

CDrawMinuteLongShort::CDrawMinuteLongShort(const Rect& rect, const Rect& m) : CDrawMinuteADL(rect, m) {
    zeroColor = SysColor(52);
}

void CDrawMinuteLongShort::Draw(Dc* dc, const Rect& clip) {
    if (!dc || !CanPaint() || position.Intersect(clip).IsEmpty()) return;
    DrawAxisAndCurve(dc, clip);
    if (count <= 0 || maximum == minimum) return;
    const double span = double(std::int64_t(maximum) - minimum);
    // Zero lies the share -minimum / span above the bottom: with -50 to 150 on a height of 200 it
    // is 50 pixels up. Equal extremes returned earlier, which avoids dividing by zero.
    const int y = plotRect.bottom + int(std::trunc(plotRect.Height() * double(minimum) / span - 0.5));
    Pen pen(PS_SOLID, lineWidth, zeroColor);
    Pen* previous = dc->SelectObject(&pen);
    dc->MoveTo(plotRect.left + lineWidth, y);
    dc->LineTo(plotRect.right - lineWidth + 1, y);
    dc->SelectObject(previous);
    // Drawn after the zero line so that the curve stays on top.
    DrawCurve(dc, clip, curveWidth, curveColor, values, maximum, minimum, count);
    DrawLabel(dc);
}
