#pragma once
// The oscillators of the indicator pane: RSI, KDJ, W%R, CCI, ROC, BRAR, CR
// and VR. Their values are scaled by 10000 and show as hundredths with two
// decimals. The computations are the pure functions of IndicatorMath.

#include "analysis/IndicatorMath.h"
#include "analysis/TechAnalysisObj.h"

// Two relative-strength lines on the fixed range 0..10000. The smoothed
// rises and falls are kept per bar, so a pass from any bar goes on exactly.
class CTechAnalysisRSI : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisRSI)
public:
    CTechAnalysisRSI();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;

    indicators::RsiState state;
};

// K, D and J on the fixed range 0..10000 (J beyond it is clipped by the painter).
class CTechAnalysisKDJ : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisKDJ)
public:
    CTechAnalysisKDJ();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

// Up to three %R lines drawn upside down: the lines hold 10000 minus %R,
// the axis labels are mirrored and the legend shows %R itself, so 100% is
// at the bottom. A period of 0 switches its line off.
class CTechAnalysisWR : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisWR)
public:
    CTechAnalysisWR();
    bool EditParams() override;
    void DrawLegend(platform::Dc* dc, const platform::Rect& rect, int bar, int divisor, int decimals) override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

class CTechAnalysisCCI : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisCCI)
public:
    CTechAnalysisCCI();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

class CTechAnalysisROC : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisROC)
public:
    CTechAnalysisROC();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

class CTechAnalysisBRAR : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisBRAR)
public:
    CTechAnalysisBRAR();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

class CTechAnalysisCR : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisCR)
public:
    CTechAnalysisCR();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

class CTechAnalysisVR : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisVR)
public:
    CTechAnalysisVR();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};
