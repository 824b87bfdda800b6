#pragma once
// The computations of the lower-pane indicators and of the tick and
// ratio/spread series, as pure functions over bar arrays. Every function
// fills its lines for bars [first, end) from the bars and, where the
// formula reads earlier results, from the values its lines already hold for
// earlier bars, so a pass that starts at the first changed bar gives what a
// full pass gives. The indicator objects only hold parameters and line
// buffers and call these.
//
// Values are scaled 32-bit integers; kMissing marks a bar without a value.
// Intermediates that can pass 32 bits are taken in 64 bits, and a result
// that does not fit is saturated short of kMissing.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/BarRecord.h"

namespace indicators {

inline constexpr std::int32_t kMissing = 0x7FFFFFFF;
inline constexpr std::int32_t kLargest = 0x7FFFFFFE;  // a saturated result, never the missing value

// One bar as the chart keeps it, so the chart's own array is read in place.
using IndicatorBar = BARRECORD;

using Bars = std::span<const IndicatorBar>;
// The indicator's line buffers in line order; each holds the bar capacity.
using Lines = std::span<const std::span<std::int32_t>>;

// RSI's smoothed rises and falls of each line after every bar, so a pass can
// go on from any bar the previous passes reached.
struct RsiState {
    std::vector<double> rises[2];
    std::vector<double> falls[2];
    void Clear();
};

// What an indicator keeps between passes besides its lines.
struct IndicatorState {
    RsiState rsi;
};

// Each Compute function returns false and changes nothing when the bar range
// is not 0 <= first < end <= the bars and every line's capacity. With a
// parameter it cannot work with (below 1) it marks its lines missing over
// [first, end) and returns false, so a pane never shows values left from
// other parameters or unfilled buffers.

// DIF, DEA, bar. Parameters fast, slow, signal; a fast period above the slow
// one is swapped into place (the swap is kept in `params`).
bool ComputeMACD(Bars bars, int first, int end, std::span<int> params, Lines lines);
// +DI, -DI, ADX, ADXR (x 10000). Parameter N.
bool ComputeDMI(Bars bars, int first, int end, std::span<const int> params, Lines lines);
// DMA, AMA. Parameters short, long; swapped into order (kept).
bool ComputeDMA(Bars bars, int first, int end, std::span<int> params, Lines lines);
// TRIX, TMA. Parameters 12, 9; swapped so the first is the larger (kept).
bool ComputeTRIX(Bars bars, int first, int end, std::span<int> params, Lines lines);

// Two RSI lines (x 10000). Parameters p1, p2. A pass from bar 0 clears the state.
bool ComputeRSI(Bars bars, int first, int end, std::span<const int> params, Lines lines, RsiState& state);
// K, D, J (x 10000). Parameter N.
bool ComputeKDJ(Bars bars, int first, int end, std::span<const int> params, Lines lines);
// Up to three lines of 10000 minus %R; a period of 0 or less switches its line off.
bool ComputeWR(Bars bars, int first, int end, std::span<const int> params, Lines lines);
// CCI (x 10000). Parameter N.
bool ComputeCCI(Bars bars, int first, int end, std::span<const int> params, Lines lines);
// ROC (x 10000). Parameter N.
bool ComputeROC(Bars bars, int first, int end, std::span<const int> params, Lines lines);
// BR, AR (x 10000). Parameter N.
bool ComputeBRAR(Bars bars, int first, int end, std::span<const int> params, Lines lines);
// CR and its averages A, B, C, D (x 10000). Parameters N, c1..c4.
bool ComputeCR(Bars bars, int first, int end, std::span<const int> params, Lines lines);
// VR (x 10000). Parameter N.
bool ComputeVR(Bars bars, int first, int end, std::span<const int> params, Lines lines);

// OBV of the traded amount in millions.
bool ComputeOBV(Bars bars, int first, int end, Lines lines);
// ASI.
bool ComputeASI(Bars bars, int first, int end, Lines lines);
// EMV, EMVA. Parameters N, M.
bool ComputeEMV(Bars bars, int first, int end, std::span<const int> params, Lines lines);
// WVAD. Parameter N.
bool ComputeWVAD(Bars bars, int first, int end, std::span<const int> params, Lines lines);

// The tick chart's price and its second line, from tick records in the bar
// layout (price in `open`, the tick's volume in `volume`). Kinds with bit
// 0x40 show bid and ask; the others the price and the day's running
// volume-weighted average price. Always runs from record 0.
bool ComputeTICK(Bars ticks, int first, int end, std::uint8_t kind, Lines lines);
// The ratio/spread chart's line from its combined records: flags 1 the
// ratio (in `close`), others the spread (in `open`).
bool ComputeCOMP(Bars records, int first, int end, std::uint8_t flags, Lines lines);
// "Ratio" for flags 1, "Spread" otherwise.
const char* CompName(std::uint8_t flags);

// One indicator of this family: its name (the km.cfg section), factory
// index, built-in parameters and line count.
struct IndicatorMathInfo {
    const char* name;
    int index;
    std::vector<int> defaults;
    int lineCount;
};
// MACD, DMI, DMA, TRIX, BRAR, CR, VR, OBV, ASI, EMV, WVAD, RSI, W%R, KDJ,
// CCI, ROC, TICK, COMP ("Ratio"), in factory index order.
const std::vector<IndicatorMathInfo>& IndicatorMathCatalog();
// Null for a name outside the catalogue (exact spelling).
const IndicatorMathInfo* FindIndicatorMath(std::string_view name);

// The leading bars without a value: MACD slow + signal, DMA and EMV first +
// second, every other indicator its largest parameter (0 without any).
int IndicatorWarmup(std::string_view name, std::span<const int> params);

// Runs the computation of a catalogued indicator by name; `flags` are the
// creation flags (TICK's contract kind, COMP's 1 or 2).
bool ComputeIndicator(std::string_view name, Bars bars, int first, int end, std::span<int> params, Lines lines,
                      IndicatorState& state, std::uint8_t flags = 0);

// Rounds half away from zero, saturated short of kMissing.
std::int32_t RoundHalfAway(double x);

}  // namespace indicators
