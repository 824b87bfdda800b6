#pragma once
// The minute volume panel: bars coloured by the price move, an axis in lots.

#include "intraday/DrawMinuteBase.h"

class CDrawMinuteVolume : public CDrawMinuteBase {
public:
    CDrawMinuteVolume(const platform::Rect& position, const platform::Rect& margins);

    void SetData(const SERIESDATA* data, CBasePageView* page);
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    void RecalcLayout() override;

    std::int32_t shown = 1;
    std::int32_t maximum = 0;
    std::int32_t count = 0;
    const std::int32_t* volume = nullptr;
    const std::int32_t* price = nullptr;
    double rowStep = 0;
    std::int32_t barWidth = 1;
};
