/*
 * Draws one indicator curve with a signed axis and a value label above the plot. SetData borrows
 * the first array, widens the running extremes and derives the axis step from them; Draw then
 * paints frame, axis, curve and label in that order. SetCursor changes only which point the label
 * shows.
 */
#include "intraday/DrawMinuteADL.h"

#include <algorithm>
#include <cstdio>

#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"

using namespace platform;

CDrawMinuteADL::CDrawMinuteADL(const Rect& rect, const Rect& m, int plotOffset) : CDrawMinuteBase(rect, m) {
    // The value label takes a line above the plot, kept through later moves.
    margins.top += plotOffset;
    // The base constructor has already computed the plot from the old margins, so the offset is
    // applied here too before the rows are laid out again.
    plotRect.top += plotOffset;
    textColor = SysColor(82);
    curveColor = SysColor(40);
    font = SysFont(22);
    CDrawMinuteADL::RecalcLayout();
}

void CDrawMinuteADL::RecalcLayout() {
    CDrawMinuteBase::RecalcLayout();
    if (rowCount > 0 && pointCount > 0 && maximum >= minimum) Rescale();
    LayLabel();
}

void CDrawMinuteADL::LayLabel() {
    labelRect = Rect{plotRect.left + 10, position.top, plotRect.right - 30, position.top + 14};
}

// The difference is taken in 64 bits and capped, so extremes of 2000000000 and -2000000000 give
// 2147483647 instead of overflowing.
void CDrawMinuteADL::Rescale() { GetValuePerRow(std::int32_t(std::clamp<std::int64_t>(std::int64_t(maximum) - minimum, 0, INT32_MAX)), &rowStep); }

void CDrawMinuteADL::SetData(const SERIESDATA* data, CBasePageView* page) {
    if (!data || data->count <= 0 || data->nArrays < 1 || !data->arrays) {
        count = 0;
        values = nullptr;
        // Inverted extremes mean no data: they keep RecalcLayout from rescaling, and the first
        // value of the next series replaces both.
        maximum = INT32_MIN;
        minimum = INT32_MAX;
        rowStep = 0;
        labelIndex = -1;
        return;
    }
    count = std::min(data->count, pointCount);
    // The array is not copied, so its owner must keep it alive and in place until the next
    // SetData.
    values = data->arrays[0];
    labelIndex = count - 1;
    const int first = std::clamp(data->first, 0, count);
    const std::int32_t oldMax = maximum, oldMin = minimum;
    maximum = FindMaxMin(values, first, count, maximum, &minimum);
    const bool moved = maximum != oldMax || minimum != oldMin;
    if (moved) Rescale();
    InvalidateSeries(page, moved, first, count);
}

void CDrawMinuteADL::DrawAxisAndCurve(Dc* dc, const Rect& clip) {
    DrawIndicatorFrame(dc);
    const double base = minimum == INT32_MAX ? 0 : minimum;
    DrawValueAxis(dc, clip, base, rowStep, AxisDivisor(), AxisDecimals(), textColor, kSignedLabels);
}

void CDrawMinuteADL::Draw(Dc* dc, const Rect& clip) {
    if (!dc || !CanPaint() || position.Intersect(clip).IsEmpty()) return;
    DrawAxisAndCurve(dc, clip);
    if (count <= 0) return;
    DrawCurve(dc, clip, curveWidth, curveColor, values, maximum, minimum, count);
    DrawLabel(dc);
}

void CDrawMinuteADL::DrawLabel(Dc* dc) {
    if (labelIndex < 0 || labelIndex >= count || !values) return;
    dc->FillSolidRect(labelRect, SysColor(1));
    Font* previous = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(curveColor);
    dc->SetBkMode(TRANSPARENT);
    char text[32];
    // Whole units only: 12345 with a divisor of 100 shows +123.
    std::snprintf(text, sizeof text, "%+ld", long(values[labelIndex] / std::max(1, divisor)));
    dc->TextOut(labelRect.left, labelRect.top, text);
    if (previous) dc->SelectObject(previous);
}

void CDrawMinuteADL::SetCursor(int i, CBasePageView* page, Dc* dc) {
    labelIndex = i;
    if (dc) {
        DrawLabel(dc);
    } else if (page) {
        // Only the label's strip is repainted, which leaves the curve alone.
        bounds = labelRect;
        page->InvalidateObject(this);
    }
}
