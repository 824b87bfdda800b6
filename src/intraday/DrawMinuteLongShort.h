#pragma once
// The long/short indicator panel: a curve about a zero line.

#include "intraday/DrawMinuteADL.h"

class CDrawMinuteLongShort : public CDrawMinuteADL {
public:
    CDrawMinuteLongShort(const platform::Rect& position, const platform::Rect& margins);

    void Draw(platform::Dc* dc, const platform::Rect& clip) override;

    platform::Color zeroColor = 0;
};
