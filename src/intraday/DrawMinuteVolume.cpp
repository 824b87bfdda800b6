/*
 * Scales and draws the volume bars. SetData stores pointers to the caller's arrays, which must
 * outlive their use, and finds the maximum that Draw and the axis scale by.
 */
#include "intraday/DrawMinuteVolume.h"

#include <algorithm>

#include "resource/SysControl.h"

using namespace platform;

CDrawMinuteVolume::CDrawMinuteVolume(const Rect& rect, const Rect& m) : CDrawMinuteBase(rect, m) {
    CDrawMinuteVolume::RecalcLayout();
}

void CDrawMinuteVolume::RecalcLayout() {
    CDrawMinuteBase::RecalcLayout();
    GetValuePerRow(maximum, &rowStep);
    barWidth = BarWidth();
}

void CDrawMinuteVolume::SetData(const SERIESDATA* data, CBasePageView* page) {
    if (!data || data->count <= 0 || data->nArrays < 2 || !data->arrays) {
        count = 0;
        volume = price = nullptr;
        maximum = 0;
        rowStep = 0;
        return;
    }
    count = std::min(data->count, pointCount);
    volume = data->arrays[0];
    price = data->arrays[1];
    const int first = std::clamp(data->first, 0, count);
    const std::int32_t old = maximum;
    std::int32_t unused = 0;
    // A full series starts from 0, so the maximum can fall. A partial one starts from the old
    // maximum, because points before first are not scanned again: 900 stays when the new minutes
    // reach 400.
    maximum = FindMaxMin(volume, first, count, first == 0 ? 0 : old, &unused);
    const bool moved = maximum != old;
    if (moved) GetValuePerRow(maximum, &rowStep);
    InvalidateSeries(page, moved, first, count);
}

void CDrawMinuteVolume::Draw(Dc* dc, const Rect& clip) {
    if (!shown || !CanPaint()) return;
    DrawLeftAxis(dc, clip, 0, rowStep, divisor, decimals, SysColor(83), false);
    if (count > 0) DrawVolumeByPrice(dc, clip, barWidth, 0, volume, price, maximum, 0, count);
}
