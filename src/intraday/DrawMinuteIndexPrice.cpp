/*
 * Scales and draws an index's value curve about its reference. SetData keeps the caller's array
 * pointers without copying, widens the half range to whole percents and derives rowStep; Draw then
 * uses rowStep for both the grid and the curves, so the two agree. The arrays must therefore stay
 * alive until the next SetData.
 */
#include "intraday/DrawMinuteIndexPrice.h"

#include <algorithm>
#include <cmath>

#include "resource/SysControl.h"

using namespace platform;

CDrawMinuteIndexPrice::CDrawMinuteIndexPrice(const Rect& rect, const Rect& m, bool percent)
    : CDrawMinuteBase(rect, m), percentLabels(percent ? 1 : 0) {
    gridMode = 2;
    CDrawMinuteIndexPrice::RecalcLayout();
}

void CDrawMinuteIndexPrice::RecalcLayout() {
    CDrawMinuteBase::RecalcLayout();
    // A new layout can change the number of rows, so the same range is divided again.
    if (rowCount > 0) rowStep = 2 * shownHalfRange / rowCount;
    barWidth = BarWidth();
}

void CDrawMinuteIndexPrice::SetData(const SERIESDATA* data, CBasePageView* page) {
    if (!data || data->count <= 0 || data->nArrays < 1 || !data->arrays) {
        count = 0;
        main = lead = bars = nullptr;
        // A zero range lets the next series start its scale afresh, since the old half range is
        // passed into the next search.
        halfRange = 0;
        shownHalfRange = 0;
        rowStep = 0;
        if (data) reference = data->ref;
        return;
    }
    const std::int32_t oldHalf = halfRange, oldRef = reference;
    reference = data->ref;
    count = std::min(data->count, pointCount);
    main = data->arrays[0];
    lead = data->nArrays >= 2 ? data->arrays[1] : nullptr;
    bars = data->nArrays >= 3 ? data->arrays[2] : nullptr;
    const int first = std::clamp(data->first, 0, count);
    std::int32_t half = FindMaxDeviation(main, first, count, reference, oldHalf);
    if (lead) half = FindMaxDeviation(lead, first, count, reference, half);
    halfRange = half;
    const bool moved = halfRange != oldHalf || reference != oldRef;
    if (moved) {
        // Whole percents of the reference; without a reference the range stays as found.
        shownHalfRange = halfRange;
        // With reference 3000 and a deviation of 37, the quotient is 123, not a multiple of 100,
        // so 1.23 percent goes up to 2 percent and the half range becomes 60. The product needs 64
        // bits. shownHalfRange keeps the fraction that halfRange loses, for an exact rowStep.
        if (reference > 0 && (std::int64_t(halfRange) * 10000 / reference) % 100 != 0) {
            shownHalfRange = double(reference) * (1 + std::floor(100.0 * halfRange / reference)) * 0.01;
            halfRange = std::int32_t(std::min(std::trunc(shownHalfRange), double(INT32_MAX)));
        }
        if (rowCount > 0) rowStep = 2 * shownHalfRange / rowCount;
    }
    InvalidateSeries(page, moved, first, count);
}

void CDrawMinuteIndexPrice::Draw(Dc* dc, const Rect& clip) {
    if (!CanPaint()) return;
    DrawPriceGrid(dc, clip, reference, rowStep, divisor, decimals, SysColor(5), SysColor(18), SysColor(6), false,
                  percentLabels != 0);
    if (count <= 0) return;
    // With 4 rows, rowStep 30 and reference 3000 the scale runs from 2940 to 3060.
    const std::int32_t max = std::int32_t(std::trunc(reference + (rowCount / 2) * rowStep + 0.5));
    const std::int32_t min = std::int32_t(std::trunc(reference - (rowCount / 2) * rowStep + 0.5));
    DrawCurve(dc, clip, curveWidth, SysColor(38), main, max, min, count);
    if (bars) DrawColorBars(dc, clip, barWidth, SysColor(5), SysColor(6), bars, 200, rowPos[std::size_t(rowCount / 2)], count);
    if (lead) DrawCurve(dc, clip, curveWidth, SysColor(39), lead, max, min, count);
}
