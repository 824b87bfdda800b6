#pragma once
// The advance/decline panel, and the base of the other one-line indicator
// panels: one curve between its extremes, an axis right of the plot and a
// value label above it that follows the cursor.

#include "intraday/DrawMinuteBase.h"

namespace platform {
class Font;
}

class CDrawMinuteADL : public CDrawMinuteBase {
public:
    CDrawMinuteADL(const platform::Rect& position, const platform::Rect& margins, int plotOffset = 15);

    void SetData(const SERIESDATA* data, CBasePageView* page);
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    void RecalcLayout() override;
    // Moves the value label to point i: drawn at once into dc, else repainted.
    virtual void SetCursor(int i, CBasePageView* page, platform::Dc* dc);

    std::int32_t maximum = INT32_MIN;
    std::int32_t minimum = INT32_MAX;
    std::int32_t count = 0;
    const std::int32_t* values = nullptr;
    double rowStep = 0;
    std::int32_t curveWidth = 1;
    platform::Color textColor = 0;
    platform::Color curveColor = 0;
    platform::Font* font = nullptr;
    std::int32_t labelIndex = -1;
    platform::Rect labelRect;

protected:
    virtual void LayLabel();
    virtual void DrawLabel(platform::Dc* dc);
    // Axis divisor and decimals of the labels.
    virtual int AxisDivisor() const { return divisor; }
    virtual int AxisDecimals() const { return decimals; }
    void DrawAxisAndCurve(platform::Dc* dc, const platform::Rect& clip);
    void Rescale();
};
