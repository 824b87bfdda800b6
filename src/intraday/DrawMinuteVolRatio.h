#pragma once
// The volume-ratio panel: the day's pace against the usual, in hundredths.

#include "intraday/DrawMinuteADL.h"

class CDrawMinuteVolRatio : public CDrawMinuteADL {
public:
    CDrawMinuteVolRatio(const platform::Rect& position, const platform::Rect& margins);

    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    // A negative index shows the last point; a hidden panel does nothing more.
    void SetCursor(int i, CBasePageView* page, platform::Dc* dc) override;

protected:
    void LayLabel() override;
    void DrawLabel(platform::Dc* dc) override;
    int AxisDivisor() const override { return 100; }
    int AxisDecimals() const override { return 2; }
};
