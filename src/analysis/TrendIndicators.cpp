/*
 * Sets up four trend indicators, hands their arithmetic to the pure functions and paints the
 * results. The constructors fix the line layout and default parameters but give no buffers, so
 * until ResizeLines runs barCapacity is 0, ValidRange fails and Compute returns at once. Compute
 * fills the lines, and the Draw methods here also need a range with a scale before they paint. DMA
 * and TRIX share one drawing routine, MACD paints its own bars, and DMI leaves drawing to the
 * base.
 */
#include "analysis/TrendIndicators.h"

#include <algorithm>

#include "analysis/DrawIndicatorPane.h"
#include "analysis/IndicatorMath.h"
#include "resource/SysControl.h"

using namespace platform;

void DrawSolidAndDotted(CTechAnalysisObj& obj, Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first,
                        int count) {
    // The exclusive end is first + count: with 100 bars held, first 90 and count 20 give 110, so
    // nothing is drawn and the pointers below never leave the buffers.
    if (!dc || !pane || count <= 0 || !obj.ValidRange(first, first + count) || !obj.HasScale()) return;
    if (obj.lines.size() < 2) return;
    // Both colours are set again at every paint, so other values stored in lineColors for these
    // lines do not last.
    for (std::size_t i = 0; i < 2; ++i) obj.lineColors[i] = CTechAnalysisObj::DefaultLineColor(int(i));
    if (!obj.references.empty())
        pane->DrawRefLines(dc, clip, obj.references.data(), int(obj.references.size()), SysColor(52));
    pane->DrawLine(dc, clip, 1, obj.lineColors[0], obj.lines[0].data() + first, count);
    // A width of -1 asks the curve painter for a dotted pen.
    pane->DrawLine(dc, clip, -1, obj.lineColors[1], obj.lines[1].data() + first, count);
}

// ---- MACD ----

IMPLEMENT_DYNCREATE(CTechAnalysisMACD, CTechAnalysisObj)

CTechAnalysisMACD::CTechAnalysisMACD() {
    paneFlags = 22;
    gridRows = 5;
    Create("MACD", 3, 3, 1);
    // Create zeroes the parameters and references, so the defaults have to be assigned after it.
    params = {12, 26, 9};
    references = {0};
    lineNames = "DIF;MACD";
}

bool CTechAnalysisMACD::EditParams() { return RunParamDialog(); }

// The sum of two parameters: the bars before the second average starts.
int CTechAnalysisMACD::GetWarmup() { return indicators::IndicatorWarmup(name, params); }

void CTechAnalysisMACD::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    // The span starts at bar 0, not at first, so the computation can look back at earlier bars
    // while filling [first, end).
    indicators::ComputeMACD(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisMACD::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    if (!dc || !pane || count <= 0 || !ValidRange(first, first + count) || !HasScale() || lines.size() < 3) return;
    RefreshLineColors();
    pane->DrawRefLines(dc, clip, references.data(), int(references.size()), SysColor(51));
    // The subtraction is done in 64 bits because the extremes can lie further apart than 32 bits
    // hold: 2000000000 minus -2000000000 is 4000000000, which is then capped at 2147483647.
    const std::int64_t span = std::int64_t(pane->maxValue) - pane->minValue;
    if (span > 0) {
        const std::int32_t range = std::int32_t(std::min<std::int64_t>(span, INT32_MAX));
        pane->DrawColorBars(dc, clip, 1, SysColor(50), SysColor(51), lines[2].data() + first, range,
                            pane->ValueToY(0), std::min(count, pane->gridCount));
    }
    // The curves come after the bars, so they stay visible where the two overlap.
    pane->DrawLine(dc, clip, 1, lineColors[0], lines[0].data() + first, count);
    pane->DrawLine(dc, clip, 1, lineColors[1], lines[1].data() + first, count);
}

// ---- DMI ----

IMPLEMENT_DYNCREATE(CTechAnalysisDMI, CTechAnalysisObj)

CTechAnalysisDMI::CTechAnalysisDMI() {
    paneFlags = 22;
    gridRows = 5;
    Create("DMI", 1, 4, 2);
    params = {7};
    references = {2000, 5000};
    lineNames = "+DI;-DI;ADX;ADXR";
    // Set once here and not recomputed from the lines, so the scale stays the same whichever bars
    // are visible.
    rangeMin = 0;
    rangeMax = 10000;
}

bool CTechAnalysisDMI::EditParams() { return RunParamDialog(); }

void CTechAnalysisDMI::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeDMI(BarSpan(bars, end), first, end, params, LineSpans());
}

// Ignores the bar range and changes only the display: the reference 2000 reads as 20.00.
void CTechAnalysisDMI::CalcMinMax(CDrawIndicatorPane* pane, int, int, bool) { UseHundredths(pane); }

// ---- DMA ----

IMPLEMENT_DYNCREATE(CTechAnalysisDMA, CTechAnalysisObj)

CTechAnalysisDMA::CTechAnalysisDMA() {
    paneFlags = 22;
    gridRows = 5;
    Create("DMA", 2, 2, 0);
    params = {10, 50};
    // With these defaults the warm-up is 10 + 50 = 60 bars.
    lineNames = "DMA;AMA";
}

bool CTechAnalysisDMA::EditParams() { return RunParamDialog(); }

// The sum of two parameters: the bars before the second average starts.
int CTechAnalysisDMA::GetWarmup() { return indicators::IndicatorWarmup(name, params); }

void CTechAnalysisDMA::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeDMA(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisDMA::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    DrawSolidAndDotted(*this, dc, clip, pane, first, count);
}

// ---- TRIX ----

IMPLEMENT_DYNCREATE(CTechAnalysisTRIX, CTechAnalysisObj)

CTechAnalysisTRIX::CTechAnalysisTRIX() {
    paneFlags = 22;
    gridRows = 5;
    Create("TRIX", 2, 2, 0);
    params = {12, 9};
    lineNames = "TRIX;TMA";
}

bool CTechAnalysisTRIX::EditParams() { return RunParamDialog(); }

void CTechAnalysisTRIX::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeTRIX(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisTRIX::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    DrawSolidAndDotted(*this, dc, clip, pane, first, count);
}
