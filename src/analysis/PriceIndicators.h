#pragma once
// The indicators that draw the bars themselves with lines over them: KLINE
// (candles and averages of the close), VOL (volume bars and averages of the
// volume), EXPMA, BOLL, SAR and MIKE. The computations are pure functions
// over bar arrays; the classes hold the lines and call the pane's painters.

#include <cstdint>

#include "analysis/TechAnalysisObj.h"

class CDrawSupportTable;

namespace indicators {

// Simple average of the close (KLINE) or the volume (VOL) over `period` bars
// for bars [first, end) into out (indexed by bar). Bars before period - 1
// are missing; period ≤ 0 marks every bar missing. Sums are 64-bit.
void CloseAverage(const BARRECORD* bars, int first, int end, int period, std::int32_t* out);
void VolumeAverage(const BARRECORD* bars, int first, int end, int period, std::int32_t* out);
// Exponential average of the close: bar 0 the close, then
// previous + 2 (C - previous) / (period + 1).
void ExponentialAverage(const BARRECORD* bars, int first, int end, int period, std::int32_t* out);
// Bollinger bands: middle, upper, lower; missing before period - 1.
void Bollinger(const BARRECORD* bars, int first, int end, int period, int width, std::int32_t* middle,
               std::int32_t* upper, std::int32_t* lower);
// Stop and reverse over bars [0, end): SAR, direction (1 rising, 0
// falling), and the SAR split into its rising and falling parts.
void StopAndReverse(const BARRECORD* bars, int end, int period, std::int32_t* sar, std::int32_t* direction,
                    std::int32_t* rising, std::int32_t* falling);
// Six support and resistance levels (WR, MR, SR, WS, MS, SS) and the close
// from the `period` bars before each bar; zeros before bar `period`.
void SupportLevels(const BARRECORD* bars, int first, int end, int period, std::int32_t* const levels[7]);
// Clamps a 64-bit result below the missing marker.
std::int32_t Saturate(std::int64_t v);

}  // namespace indicators

class CTechAnalysisKLine : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisKLine)
public:
    CTechAnalysisKLine();
    bool EditParams() override;
    void LoadParams(const std::string& periodKey) override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;
};

class CTechAnalysisVolume : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisVolume)
public:
    CTechAnalysisVolume();
    bool EditParams() override;
    // Sets the volume pane up for a contract kind; without averages the pane
    // shows bare bars, and kinds with bit 0x40 draw nothing.
    void Init(std::uint8_t flags, bool noAveragesFlag);
    void LoadParams(const std::string& periodKey) override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;

    std::int32_t noAverages = 0;
};

class CTechAnalysisEXPMA : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisEXPMA)
public:
    CTechAnalysisEXPMA();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;
};

class CTechAnalysisBOLL : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisBOLL)
public:
    CTechAnalysisBOLL();
    bool EditParams() override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;
};

class CTechAnalysisSAR : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisSAR)
public:
    CTechAnalysisSAR();
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;
};

class CTechAnalysisMIKE : public CTechAnalysisObj {
    DECLARE_DYNCREATE(CTechAnalysisMIKE)
public:
    CTechAnalysisMIKE();
    ~CTechAnalysisMIKE() override;
    bool EditParams() override;
    void DrawLegend(platform::Dc* dc, const platform::Rect& rect, int bar, int divisor, int decimals) override;
    void CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) override;
    void Compute(const BARRECORD* bars, int first, int end) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip, CDrawIndicatorPane* pane, int first, int count) override;

    CDrawSupportTable* table = nullptr;  // owned; created by the pane that installs the indicator
};
