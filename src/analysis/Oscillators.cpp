/*
 * Sets up eight line indicators and leaves their arithmetic to the functions in namespace
 * indicators. Each constructor gives Create the counts and then fills matching lists of
 * parameters, reference levels and line names; Compute checks the bar range and has the lines
 * written; CalcMinMax prepares the pane's scale. RSI, KDJ and W%R keep the range their
 * constructors set, while the other five call the base class's range rule before switching the
 * pane to hundredths.
 */
#include "analysis/Oscillators.h"

#include "analysis/DrawIndicatorPane.h"

using namespace platform;

namespace {

// Reads as 100.00 with two decimals, so a reference of 2000 is the 20.00 line.
constexpr std::int32_t kFullScale = 10000;

// The oscillators of a fixed range set it once; the pane only learns their scale.
void SetFixedRange(CTechAnalysisObj& obj) {
    // Setting this in the constructor is enough because CalcMinMax of these three classes does not
    // call the base version.
    obj.rangeMin = 0;
    obj.rangeMax = kFullScale;
}

}  // namespace

// ---- RSI ----

IMPLEMENT_DYNCREATE(CTechAnalysisRSI, CTechAnalysisObj)

CTechAnalysisRSI::CTechAnalysisRSI() {
    paneFlags = 22;
    gridRows = 5;
    // The three counts are parameters, lines and reference levels, and must agree with the lists
    // below: two periods, two names, three levels.
    Create("RSI", 2, 2, 3);
    params = {6, 12};
    references = {2000, 5000, 8000};
    lineNames = "6RSI;12RSI";
    SetFixedRange(*this);
}

bool CTechAnalysisRSI::EditParams() { return RunParamDialog(); }

void CTechAnalysisRSI::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    // BarSpan gets end but not first, so earlier bars stay within reach of the look-back. The
    // state outlives the call, letting a pass that starts at a later bar continue the smoothing
    // instead of restarting it.
    indicators::ComputeRSI(BarSpan(bars, end), first, end, params, LineSpans(), state);
}

void CTechAnalysisRSI::CalcMinMax(CDrawIndicatorPane* pane, int, int, bool) { UseHundredths(pane); }

// ---- KDJ ----

IMPLEMENT_DYNCREATE(CTechAnalysisKDJ, CTechAnalysisObj)

CTechAnalysisKDJ::CTechAnalysisKDJ() {
    paneFlags = 22;
    gridRows = 5;
    // One period drives three lines, so the first two counts differ.
    Create("KDJ", 1, 3, 3);
    params = {9};
    references = {2000, 5000, 8000};
    lineNames = "K;D;J";
    SetFixedRange(*this);
}

bool CTechAnalysisKDJ::EditParams() { return RunParamDialog(); }

void CTechAnalysisKDJ::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeKDJ(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisKDJ::CalcMinMax(CDrawIndicatorPane* pane, int, int, bool) { UseHundredths(pane); }

// ---- W%R ----

IMPLEMENT_DYNCREATE(CTechAnalysisWR, CTechAnalysisObj)

CTechAnalysisWR::CTechAnalysisWR() {
    paneFlags = 86;
    gridRows = 5;
    Create("W%R", 3, 3, 3);
    // One line is on at first; the zero periods hold the places of two more, for which Create
    // already makes room.
    params = {10, 0, 0};
    references = {2000, 5000, 8000};
    lineNames = "10WR;0WR;0WR";
    SetFixedRange(*this);
}

bool CTechAnalysisWR::EditParams() { return RunParamDialog(); }

void CTechAnalysisWR::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeWR(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisWR::CalcMinMax(CDrawIndicatorPane* pane, int, int, bool) { UseHundredths(pane); }

// A stored 8000 reads as 2000, shown as 20.00. Only the legend turns the values back; the lines
// keep theirs.
void CTechAnalysisWR::DrawLegend(Dc* dc, const Rect& rect, int bar, int divisor, int decimals) {
    // The lines are stored upside down; the legend tells %R as it is.
    DrawLegendWith(dc, rect, bar, divisor, decimals, [](std::int32_t v) { return kFullScale - v; });
}

// ---- CCI ----

IMPLEMENT_DYNCREATE(CTechAnalysisCCI, CTechAnalysisObj)

CTechAnalysisCCI::CTechAnalysisCCI() {
    paneFlags = 22;
    gridRows = 5;
    Create("CCI", 1, 1, 2);
    params = {14};
    // Plus and minus 100.00 on the shared scale. CCI can go beyond both, so no fixed range is set.
    references = {10000, -10000};
    lineNames = "CCI";
}

bool CTechAnalysisCCI::EditParams() { return RunParamDialog(); }

void CTechAnalysisCCI::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeCCI(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisCCI::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    CTechAnalysisObj::CalcMinMax(pane, first, last, reset);
    UseHundredths(pane);
}

// ---- ROC ----

IMPLEMENT_DYNCREATE(CTechAnalysisROC, CTechAnalysisObj)

CTechAnalysisROC::CTechAnalysisROC() {
    paneFlags = 22;
    gridRows = 5;
    Create("ROC", 1, 1, 1);
    params = {12};
    // Zero marks an unchanged price, with gains above it and losses below.
    references = {0};
    lineNames = "ROC";
}

bool CTechAnalysisROC::EditParams() { return RunParamDialog(); }

void CTechAnalysisROC::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeROC(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisROC::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    CTechAnalysisObj::CalcMinMax(pane, first, last, reset);
    UseHundredths(pane);
}

// ---- BRAR ----

IMPLEMENT_DYNCREATE(CTechAnalysisBRAR, CTechAnalysisObj)

CTechAnalysisBRAR::CTechAnalysisBRAR() {
    paneFlags = 22;
    gridRows = 5;
    // The last count is 0 because this indicator has no reference levels.
    Create("BRAR", 1, 2, 0);
    params = {26};
    lineNames = "BR;AR";
}

bool CTechAnalysisBRAR::EditParams() { return RunParamDialog(); }

void CTechAnalysisBRAR::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeBRAR(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisBRAR::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    CTechAnalysisObj::CalcMinMax(pane, first, last, reset);
    UseHundredths(pane);
}

// ---- CR ----

IMPLEMENT_DYNCREATE(CTechAnalysisCR, CTechAnalysisObj)

CTechAnalysisCR::CTechAnalysisCR() {
    paneFlags = 22;
    gridRows = 5;
    // Five parameters against five lines; changing the length of either list means changing its
    // count here as well.
    Create("CR", 5, 5, 0);
    params = {26, 10, 20, 40, 62};
    lineNames = "CR;A;B;C;D";
}

bool CTechAnalysisCR::EditParams() { return RunParamDialog(); }

void CTechAnalysisCR::Compute(const BARRECORD* bars, int first, int end) {
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeCR(BarSpan(bars, end), first, end, params, LineSpans());
}

void CTechAnalysisCR::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    CTechAnalysisObj::CalcMinMax(pane, first, last, reset);
    UseHundredths(pane);
}

// ---- VR ----

IMPLEMENT_DYNCREATE(CTechAnalysisVR, CTechAnalysisObj)

CTechAnalysisVR::CTechAnalysisVR() {
    paneFlags = 22;
    gridRows = 5;
    Create("VR", 1, 1, 0);
    params = {24};
    lineNames = "VR";
}

bool CTechAnalysisVR::EditParams() { return RunParamDialog(); }

void CTechAnalysisVR::Compute(const BARRECORD* bars, int first, int end) {
    // Null bars or a refused range leave the lines as they were.
    if (!bars || !ValidRange(first, end)) return;
    indicators::ComputeVR(BarSpan(bars, end), first, end, params, LineSpans());
}

// VR is a ratio without an upper limit, so its range cannot be fixed in the constructor as RSI's
// is.
void CTechAnalysisVR::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    CTechAnalysisObj::CalcMinMax(pane, first, last, reset);
    UseHundredths(pane);
}
