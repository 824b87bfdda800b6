/*
 * Scales and draws a stock's price and average about the reference. SetData stores the array
 * pointers, finds the largest deviation and turns it into rowStep, from which Draw takes the grid
 * and both curves. The arrays aren't copied and must outlive their use here.
 */
#include "intraday/DrawMinutePrice.h"

#include <algorithm>
#include <cmath>

#include "resource/SysControl.h"

using namespace platform;

CDrawMinutePrice::CDrawMinutePrice(const Rect& rect, const Rect& m, bool percent)
    : CDrawMinuteBase(rect, m), percentLabels(percent ? 1 : 0) {
    gridMode = 2;
    CDrawMinuteBase::RecalcLayout();
}

void CDrawMinutePrice::RecalcLayout() {
    CDrawMinuteBase::RecalcLayout();
    GetValuePerRow(2 * halfRange, &rowStep);
}

void CDrawMinutePrice::SetData(const SERIESDATA* data, CBasePageView* page) {
    // Both price and average are required; with less the panel empties itself but still takes the
    // reference, so a grid can be drawn around it.
    if (!data || data->count <= 0 || data->nArrays < 2 || !data->arrays) {
        count = 0;
        price = average = nullptr;
        halfRange = 0;
        rowStep = 0;
        if (data) reference = data->ref;
        return;
    }
    const std::int32_t oldHalf = halfRange, oldRef = reference;
    reference = data->ref;
    count = std::min(data->count, pointCount);
    price = data->arrays[0];
    average = data->arrays[1];
    const int first = std::clamp(data->first, 0, count);
    // Each row spans at least one unit of the last shown decimal.
    std::int32_t least = 0;
    if (decimals > 0) {
        // With 4 rows, divisor 1000 and 2 decimals the unit is 2 * 1000 / 100 = 20, so a flat
        // price still gets a half range of 20.
        const double unit = double(rowCount / 2) * divisor / std::pow(10.0, decimals);
        least = std::int32_t(std::trunc(reference + unit + 0.5)) - reference;
    }
    std::int64_t half;
    // Equal extremes carry no range, so both lines are scanned. Otherwise reference 10000 with max
    // 10150 and min 9900 gives 150, or more if the average strays further.
    if (data->max == data->min) {
        half = std::max(FindMaxDeviation(average, first, count, reference, 0),
                        FindMaxDeviation(price, first, count, reference, 0));
    } else {
        half = std::max({std::int64_t(data->max) - reference, std::int64_t(reference) - data->min,
                         std::int64_t(FindMaxDeviation(average, first, count, reference, oldHalf))});
    }
    // Capped at half of INT32_MAX so that doubling it for GetValuePerRow can't overflow.
    halfRange = std::int32_t(std::clamp<std::int64_t>(std::max<std::int64_t>(half, least), 0, INT32_MAX / 2));
    const bool moved = halfRange != oldHalf || reference != oldRef;
    if (moved) GetValuePerRow(2 * halfRange, &rowStep);
    InvalidateSeries(page, moved, first, count);
}

// Built from rowStep rather than halfRange, so the curves share the grid's scale.
std::int32_t CDrawMinutePrice::ScaleMax() const {
    return std::int32_t(std::trunc(reference + (rowCount / 2) * rowStep + 0.5));
}

std::int32_t CDrawMinutePrice::ScaleMin() const {
    return std::int32_t(std::trunc(reference - (rowCount / 2) * rowStep + 0.5));
}

void CDrawMinutePrice::Draw(Dc* dc, const Rect& clip) {
    if (!shown || !CanPaint()) return;
    DrawPriceGrid(dc, clip, reference, rowStep, divisor, decimals, SysColor(5), SysColor(18), SysColor(6), false,
                  percentLabels != 0);
    if (count <= 0) return;
    // The average goes first, leaving the price on top where they cross.
    DrawCurve(dc, clip, curveWidth, SysColor(39), average, ScaleMax(), ScaleMin(), count);
    DrawCurve(dc, clip, curveWidth, SysColor(38), price, ScaleMax(), ScaleMin(), count);
}
