#pragma once
// The price panel of an index: its value on a scale rounded up to whole
// percents of the reference, with an optional lead line and up/down bars.

#include "intraday/DrawMinuteBase.h"

class CDrawMinuteIndexPrice : public CDrawMinuteBase {
public:
    CDrawMinuteIndexPrice(const platform::Rect& position, const platform::Rect& margins, bool percentLabels);

    void SetData(const SERIESDATA* data, CBasePageView* page);
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    void RecalcLayout() override;

    std::int32_t halfRange = 0;
    double shownHalfRange = 0;
    std::int32_t reference = 0;
    std::int32_t count = 0;
    const std::int32_t* main = nullptr;
    const std::int32_t* lead = nullptr;
    const std::int32_t* bars = nullptr;
    double rowStep = 0;
    std::int32_t curveWidth = 1;
    std::int32_t barWidth = 1;
    std::int32_t percentLabels = 0;
};
