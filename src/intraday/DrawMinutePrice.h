#pragma once
// The price panel of a contract's minute chart: price and running average
// on a scale symmetric about the reference price, whose middle row line is
// the reference.

#include "intraday/DrawMinuteBase.h"

class CDrawMinutePrice : public CDrawMinuteBase {
public:
    CDrawMinutePrice(const platform::Rect& position, const platform::Rect& margins, bool percentLabels);

    void SetData(const SERIESDATA* data, CBasePageView* page);
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    void RecalcLayout() override;

    // The curves' scale: reference ± half the rows' span.
    std::int32_t ScaleMax() const;
    std::int32_t ScaleMin() const;

    std::int32_t shown = 1;
    std::int32_t halfRange = 0;
    std::int32_t reference = 0;
    std::int32_t count = 0;
    const std::int32_t* price = nullptr;
    const std::int32_t* average = nullptr;
    double rowStep = 0;
    std::int32_t curveWidth = 1;
    std::int32_t percentLabels = 0;
};
