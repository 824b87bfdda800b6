/*
 * Paints two caller-owned series as curves over bars of their difference, with a strip of three
 * figures above the plot. SetData stores the array pointers without copying, so the arrays must
 * stay alive until the next SetData replaces them. It also updates the extremes and the row step
 * that Draw scales by. The difference is worked out anew at each paint, and SetCursor picks the
 * point shown in the strip.
 */
#include "intraday/DrawMinuteBuySell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "draw/PriceFormat.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {


}  // namespace

// The plot gives up 15 pixels at the top for the label strip, in margins as well as plotRect so
// that the two agree. The difference array is sized here because virtual calls made while the base
// is constructed do not reach this class.
CDrawMinuteBuySell::CDrawMinuteBuySell(const Rect& rect, const Rect& m) : CDrawMinuteBase(rect, m) {
    margins.top += 15;
    plotRect.top += 15;
    textColor = SysColor(82);
    differenceColor = SysColor(40);
    font = SysFont(22);
    difference.assign(std::size_t(std::max(0, pointCount)), 0);
    CDrawMinuteBuySell::RecalcLayout();
}

void CDrawMinuteBuySell::SetPointCount(int n) {
    const int old = pointCount;
    CDrawMinuteBase::SetPointCount(n);
    if (n != old || difference.empty()) difference.assign(std::size_t(std::max(0, n)), 0);
}

void CDrawMinuteBuySell::Rescale() {
    GetValuePerRow(ClampShortOfMissing(std::int64_t(maximum) - minimum), &rowStep);
}

void CDrawMinuteBuySell::RecalcLayout() {
    CDrawMinuteBase::RecalcLayout();
    if (rowCount > 0 && pointCount > 0 && maximum >= minimum) Rescale();
    barWidth = BarWidth();
    labelRect = Rect{plotRect.left + 10, position.top, plotRect.right - 30, position.top + 14};
}

void CDrawMinuteBuySell::SetData(const SERIESDATA* data, CBasePageView* page) {
    if (!data || data->count <= 0 || data->nArrays < 2 || !data->arrays) {
        count = 0;
        buy = sell = nullptr;
        maximum = INT32_MIN;
        minimum = INT32_MAX;
        rowStep = 0;
        labelIndex = -1;
        return;
    }
    count = std::min(data->count, pointCount);
    buy = data->arrays[0];
    sell = data->arrays[1];
    labelIndex = count - 1;
    const int first = std::clamp(data->first, 0, count);
    const std::int32_t oldMax = maximum, oldMin = minimum;
    // The old extremes are passed in as the starting point, so an update scans only the points
    // from first on.
    maximum = FindMaxMin(buy, first, count, maximum, &minimum);
    maximum = FindMaxMin(sell, first, count, maximum, &minimum);
    const bool moved = maximum != oldMax || minimum != oldMin;
    if (moved) Rescale();
    InvalidateSeries(page, moved, first, count);
}

void CDrawMinuteBuySell::Draw(Dc* dc, const Rect& clip) {
    if (!dc || !CanPaint() || position.Intersect(clip).IsEmpty()) return;
    DrawIndicatorFrame(dc);
    DrawValueAxis(dc, clip, minimum == INT32_MAX ? 0 : minimum, rowStep, divisor, decimals, textColor, kSignedLabels);
    // SetPointCount can shrink difference without touching count, so the size is checked before
    // the loop writes to it.
    if (count <= 0 || int(difference.size()) < count) return;
    std::int32_t h = 0, g = 0;
    for (int i = 0; i < count; ++i) {
        difference[std::size_t(i)] = ClampShortOfMissing(std::int64_t(buy[i]) - sell[i]);
        h = std::max(h, difference[std::size_t(i)]);
        g = std::min(g, difference[std::size_t(i)]);
    }
    // Both start at 0, so they are equal only when no difference is above or below zero, and
    // spread would then be a zero divisor.
    if (h == g) return;
    const double H = plotRect.Height();
    // With a height of 200, h = 300 and g = -100, spread is 400 and the zero line lies 50 + 25 =
    // 75 pixels above the bottom.
    const double spread = double(std::int64_t(h) - g);
    // The histogram takes the middle half of the plot.
    const int baseY = plotRect.bottom - int(std::trunc(H / 4 - H * g / spread / 2 + 0.5));
    DrawColorBars(dc, clip, barWidth, SysColor(5), SysColor(6), difference.data(),
                  ClampShortOfMissing(2 * (std::int64_t(h) - g)), baseY, count);
    DrawCurve(dc, clip, curveWidth, SysColor(38), buy, maximum, minimum, count);
    DrawCurve(dc, clip, curveWidth, SysColor(39), sell, maximum, minimum, count);
    DrawLabel(dc);
}

// A width of 400 puts the three columns at 0-100, 150-250 and 300-400, each with its name at the
// left and its number at the right.
void CDrawMinuteBuySell::DrawLabel(Dc* dc) {
    if (labelIndex < 0 || labelIndex >= count || !buy || !sell) return;
    dc->FillSolidRect(labelRect, SysColor(1));
    Font* previous = font ? dc->SelectObject(font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    const int w = labelRect.Width();
    const int div = std::max(1, divisor);
    const int top = labelRect.top;
    const auto rightAligned = [&](int right, const char* text) {
        const Size s = dc->GetTextExtent(text);
        dc->TextOut(right - s.cx, top, text);
    };
    char text[32];
    const std::int64_t b = buy[labelIndex], s = sell[labelIndex];
    int x = labelRect.left;
    dc->SetTextColor(SysColor(38));
    dc->TextOut(x, top, "Buy");
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(b / div));
    rightAligned(x + w / 4, text);
    x = labelRect.left + w / 4 + w / 8;
    dc->SetTextColor(SysColor(39));
    dc->TextOut(x, top, "Sell");
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(s / div));
    rightAligned(x + w / 4, text);
    x = labelRect.left + w / 2 + w / 4;
    dc->SetTextColor(differenceColor);
    dc->TextOut(x, top, "Diff");
    // Subtracted before dividing, so it can differ from the figures beside it: 2100 and 1900 with
    // a divisor of 1000 read 2, 1 and +0.
    std::snprintf(text, sizeof text, "%+lld", static_cast<long long>((b - s) / div));
    rightAligned(x + w / 4, text);
    if (previous) dc->SelectObject(previous);
}

void CDrawMinuteBuySell::SetCursor(int i, CBasePageView* page, Dc* dc) {
    // A negative index stands for the last point; with no points it stays -1 and DrawLabel draws
    // nothing.
    if (i < 0) i = count - 1;
    labelIndex = i;
    if (position.Height() <= 0) return;
    if (dc) {
        DrawLabel(dc);
    } else if (page) {
        bounds = labelRect;
        page->InvalidateObject(this);
    }
}
