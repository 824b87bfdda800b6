#pragma once
// The indicators that weigh price moves by volume or accumulate them (OBV,
// ASI, EMV, WVAD) and the series of the tick chart (TICK) and of the ratio
// and spread chart (COMP). The computations are the pure functions of
// IndicatorMath; the classes hold parameters and lines and draw.

#include "analysis/TechAnalysisObj.h"

// On-balance volume of the traded amount in millions; no parameters.
class CTechAnalysisOBV : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisOBV)
public:
    CTechAnalysisOBV();
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

// Accumulation swing index; no parameters.
class CTechAnalysisASI : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisASI)
public:
    CTechAnalysisASI();
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

// Ease of movement and its average.
class CTechAnalysisEMV : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisEMV)
public:
    CTechAnalysisEMV();
    bool EditParams() override;
    int GetWarmup() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

// Volume-weighted price drive, in the chart's price scale.
class CTechAnalysisWVAD : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisWVAD)
public:
    CTechAnalysisWVAD();
    bool EditParams() override;
    void Compute(const BARRECORD* bars, int first, int end) override;
};

// The tick chart's two lines: for the bid/ask kinds (bit 0x40 of the
// creation flags) bid and ask, for the others the price and the day's
// volume-weighted average. Kind 'A' puts the middle of bid and ask in the
// price position, so its first line shows that middle.
class CTechAnalysisTICK : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisTICK)
public:
    CTechAnalysisTICK();
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;
};

// The ratio (creation flags 1, from the combined record's close position)
// or the spread (other flags, from its open position) of the ratio chart.
class CTechAnalysisCOMP : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisCOMP)
public:
    CTechAnalysisCOMP();
    void Compute(const BARRECORD* bars, int first, int end) override;
};
