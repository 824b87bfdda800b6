/*
 * Turns bar arrays into one or two lines per indicator through the pure computations and chooses
 * how the values are shown. Line buffers must be sized with ResizeLines before Compute, which
 * otherwise returns without touching them. OBV, ASI and EMV take the base's range and switch the
 * pane to hundredths, while the others keep the base rule unchanged. TICK and COMP also depend on
 * creationFlags, which must be set before Compute. Only TICK draws for itself.
 */
#include "analysis/VolumeFlowIndicators.h"

#include "analysis/DrawIndicatorPane.h"
#include "analysis/IndicatorMath.h"

using namespace platform;

// ---- OBV ----

IMPLEMENT_DYNCREATE(CTechAnalysisOBV, CTechAnalysisObj)

CTechAnalysisOBV::CTechAnalysisOBV() {
    paneFlags = 22;
    gridRows = 5;
    Create("OBV", 0, 1, 0);
    lineNames = "OBV";
}

void CTechAnalysisOBV::Compute(const BARRECORD* bars, int first, int end) {
    // An empty range, first equal to end, is rejected as well, so the values already in the line
    // stay as they were.
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeOBV(BarSpan(bars, end), first, end, LineSpans());
}

void CTechAnalysisOBV::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    CTechAnalysisObj::CalcMinMax(pane, first, last, reset);
    // Only the display changes, not the stored values: 12345 shows as 123.45.
    UseHundredths(pane);
}

// ---- ASI ----

IMPLEMENT_DYNCREATE(CTechAnalysisASI, CTechAnalysisObj)

CTechAnalysisASI::CTechAnalysisASI() {
    paneFlags = 22;
    gridRows = 5;
    Create("ASI", 0, 1, 0);
    lineNames = "ASI";
}

void CTechAnalysisASI::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeASI(BarSpan(bars, end), first, end, LineSpans());
}

void CTechAnalysisASI::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    CTechAnalysisObj::CalcMinMax(pane, first, last, reset);
    UseHundredths(pane);
}

// ---- EMV ----

IMPLEMENT_DYNCREATE(CTechAnalysisEMV, CTechAnalysisObj)

CTechAnalysisEMV::CTechAnalysisEMV() {
    paneFlags = 22;
    gridRows = 5;
    Create("EMV", 2, 2, 0);
    // The defaults give a warm-up of 14 + 9 = 23 bars; other stored parameters change it.
    params = {14, 9};
    lineNames = "EMV;EMVA";
}

// After OK the new parameters are already loaded, but the lines keep the old results until the
// pane answers true by calling Compute.
bool CTechAnalysisEMV::EditParams() { return RunParamDialog(); }

// The sum of two parameters: the bars before the second average starts.
int CTechAnalysisEMV::GetWarmup() { return indicators::IndicatorWarmup(name, params); }

void CTechAnalysisEMV::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeEMV(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisEMV::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    CTechAnalysisObj::CalcMinMax(pane, first, last, reset);
    UseHundredths(pane);
}

// ---- WVAD ----

IMPLEMENT_DYNCREATE(CTechAnalysisWVAD, CTechAnalysisObj)

CTechAnalysisWVAD::CTechAnalysisWVAD() {
    paneFlags = 22;
    gridRows = 5;
    Create("WVAD", 1, 1, 1);
    params = {24};
    // The zero level separates positive from negative values; its single entry matches the
    // reference count given to Create.
    references = {0};
    lineNames = "WVAD";
}

bool CTechAnalysisWVAD::EditParams() { return RunParamDialog(); }

void CTechAnalysisWVAD::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeWVAD(BarSpan(bars, end), first, end, params, LineSpans());
}

// ---- TICK ----

IMPLEMENT_DYNCREATE(CTechAnalysisTICK, CTechAnalysisObj)

CTechAnalysisTICK::CTechAnalysisTICK() {
    paneFlags = 27;
    gridRows = 5;
    Create("TICK", 0, 2, 0);
    lineNames = "Price(Bid);Average(Ask)";
}

void CTechAnalysisTICK::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    // The flags select which pair of series fills the two lines, so changing them later has no
    // effect on the lines until the next Compute.
    indicators::ComputeTICK(BarSpan(bars, end), first, end, creationFlags, LineSpans());
}

void CTechAnalysisTICK::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    // The tick chart has no reference levels: only the two curves.
    if (!dc || !pane || count <= 0 || !ValidRange(first, first + count) || !HasScale()) return;
    RefreshLineColors();
    // Both sizes bound the loop, so a line without a colour is skipped instead of reading past the
    // end of lineColors.
    for (std::size_t i = 0; i < lines.size() && i < lineColors.size(); ++i)
        pane->DrawLine(dc, clip, 1, lineColors[i], lines[i].data() + first, count);
}

// ---- COMP ----

IMPLEMENT_DYNCREATE(CTechAnalysisCOMP, CTechAnalysisObj)

CTechAnalysisCOMP::CTechAnalysisCOMP() {
    paneFlags = 22;
    gridRows = 5;
    Create("Ratio", 0, 1, 0);
    // A starting title only: creationFlags is still 0 while the constructor runs, so the kind of
    // series is not known yet.
    lineNames = "Ratio";
}

void CTechAnalysisCOMP::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    // The title follows the flags at each accepted computation. It is set after the range check,
    // so a rejected call leaves the title and the values as they were.
    lineNames = indicators::CompName(creationFlags);
    indicators::ComputeCOMP(BarSpan(bars, end), first, end, creationFlags, LineSpans());
}
