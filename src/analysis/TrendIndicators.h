#pragma once
// The trend indicators of the indicator pane: MACD, DMI, DMA and TRIX. The
// computations are the pure functions of IndicatorMath; the classes hold
// parameters and lines, set the pane's scale and draw.

#include "analysis/TechAnalysisObj.h"

// DIF, DEA and the bar 2 (DIF - DEA), in price units. The bars stand up
// and down from the zero level in the rising and falling colours.
class CTechAnalysisMACD : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisMACD)
public:
    CTechAnalysisMACD();
    bool EditParams() override;
    int GetWarmup() override;
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;
};

// +DI, -DI, ADX and ADXR (x 10000) on the fixed range 0..10000.
class CTechAnalysisDMI : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisDMI)
public:
    CTechAnalysisDMI();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

// The difference of a short and a long average and its average (dotted).
class CTechAnalysisDMA : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisDMA)
public:
    CTechAnalysisDMA();
    bool EditParams() override;
    int GetWarmup() override;
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;
};

// The triple exponential average and its simple average (dotted).
class CTechAnalysisTRIX : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisTRIX)
public:
    CTechAnalysisTRIX();
    bool EditParams() override;
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;
};

// The first line solid and the second dotted, over the references if any.
void DrawSolidAndDotted(CTechAnalysisObj& indicator, platform::Dc* dc, const platform::Rect& clip,
                        CDrawIndicatorPane* pane, int first, int count);
