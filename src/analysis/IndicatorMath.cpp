#include "analysis/IndicatorMath.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace indicators {

namespace {

using i64 = std::int64_t;
using i128 = __int128;

std::int32_t Saturate(i64 v) { return std::int32_t(std::clamp<i64>(v, -kLargest, kLargest)); }
std::int32_t Saturate(i128 v) {
    if (v > kLargest) return kLargest;
    if (v < -kLargest) return -kLargest;
    return std::int32_t(v);
}
// trunc(x) of the formulas, saturated.
std::int32_t Trunc(double x) {
    if (std::isnan(x)) return 0;
    if (x >= double(kLargest)) return kLargest;
    if (x <= -double(kLargest)) return -kLargest;
    return std::int32_t(x);
}
// Integer division truncating toward zero; in 32 bits when both fit, which
// is most of the time and several times quicker.
i64 Div(i64 num, i64 den) {
    if (num == std::int32_t(num) && den == std::int32_t(den) && den != -1) return std::int32_t(num) / std::int32_t(den);
    return num / den;
}
// Integer division truncating toward zero through the floating-point
// divider, which takes a new division every few cycles where the integer
// one takes one at a time. Exact while |num| and |den| stay below 2^52:
// the rounded quotient then lies closer to num / den than 1 / |den|, the
// least distance from a non-integer quotient to the next integer, so
// truncating it gives the integer quotient.
i64 QuickDiv(i64 num, i64 den) {
    constexpr i64 kExact = i64(1) << 52;
    if (num < kExact && num > -kExact && den < kExact && den > -kExact) return i64(double(num) / double(den));
    return num / den;
}
// Division by a divisor fixed for a whole pass, as a multiply and a shift,
// for the recurrences whose every step waits for the division before it.
// With l = ceil(log2 d) and m = floor(2^(63 + l) / d) + 1, x m / 2^(63 + l)
// exceeds x / d by less than 1 / d for every |x| < 2^63, too little to reach
// the next integer, so the result is the truncated quotient exactly.
class Reciprocal {
public:
    explicit Reciprocal(i64 d) : divisor_(d) {
        int l = 0;
        while (l < 62 && (i64(1) << l) < d) ++l;
        // Beyond 2^32 the multiplier would not fit, and 1 needs none: both divide.
        if (d < 2 || d > (i64(1) << 32)) return;
        multiplier_ = std::uint64_t(((unsigned __int128)1 << (63 + l)) / (unsigned __int128)d) + 1;
        shift_ = l - 1;  // after taking the high 64 bits of the product
    }
    // For a numerator known to be at least 0 and below 2^63.
    i64 DivideUnsigned(std::uint64_t x) const {
        if (multiplier_ == 0) return i64(x) / divisor_;
        return i64(std::uint64_t(((unsigned __int128)x * multiplier_) >> 64) >> shift_);
    }
    i64 Divide(i64 x) const {
        if (multiplier_ == 0) return x / divisor_;
        const std::uint64_t magnitude = x < 0 ? std::uint64_t(0) - std::uint64_t(x) : std::uint64_t(x);
        const i64 q = i64(std::uint64_t(((unsigned __int128)magnitude * multiplier_) >> 64) >> shift_);
        return x < 0 ? -q : q;
    }

private:
    std::uint64_t multiplier_ = 0;
    int shift_ = 0;
    i64 divisor_ = 1;
};
// num * factor / den truncated toward zero, in 128 bits only when the
// product passes 64.
// trunc(x) kept as a floating-point value, without a library call.
double TruncExact(double x) { return std::fabs(x) < 4503599627370496.0 ? double(i64(x)) : x; }
std::int32_t ScaledDiv(i64 num, i64 factor, i64 den) {
    constexpr i64 kLimit = INT64_MAX / 100000;
    if (factor <= 100000 && num <= kLimit && num >= -kLimit) return Saturate(QuickDiv(num * factor, den));
    return Saturate(i128(num) * factor / den);
}
// The same on the integer divider, for a pass that already keeps the
// floating-point one busy: the two work side by side.
std::int32_t ScaledDivInteger(i64 num, i64 factor, i64 den) {
    constexpr i64 kLimit = INT64_MAX / 100000;
    if (factor <= 100000 && num <= kLimit && num >= -kLimit) return Saturate(Div(num * factor, den));
    return Saturate(i128(num) * factor / den);
}

int Capacity(Lines lines) {
    std::size_t c = SIZE_MAX;
    for (const auto& line : lines) c = std::min(c, line.size());
    return lines.empty() ? 0 : int(std::min<std::size_t>(c, INT32_MAX));
}
bool RangeOk(Bars bars, int first, int end, Lines lines, std::size_t lineCount) {
    if (lines.size() < lineCount) return false;
    return first >= 0 && first < end && std::size_t(end) <= bars.size() && end <= Capacity(lines.first(lineCount));
}
void MarkMissing(int first, int end, Lines lines) {
    for (const auto& line : lines) std::fill(line.begin() + first, line.begin() + end, kMissing);
}
bool AllPositive(std::span<const int> params, std::size_t count) {
    if (params.size() < count) return false;
    return std::all_of(params.begin(), params.begin() + count, [](int p) { return p >= 1; });
}
// Checks the range and the parameters; with bad parameters the lines are
// marked missing over the range.
bool Begin(Bars bars, int first, int end, std::span<const int> params, std::size_t paramCount, Lines lines,
           std::size_t lineCount) {
    if (!RangeOk(bars, first, end, lines, lineCount)) return false;
    if (!AllPositive(params, paramCount)) {
        MarkMissing(first, end, lines.first(lineCount));
        return false;
    }
    return true;
}

// Buffers reused from pass to pass (the GUI thread computes), so a pass
// does not fault in fresh pages for its intermediates.
template <class T>
std::vector<T>& Scratch(int slot) {
    static thread_local std::vector<T> buffers[4];
    return buffers[slot];
}

// sums[a - first] = terms[a - n + 1] + ... + terms[a] added in that order for
// every bar a of [first, end), where terms[k] belongs to bar k + offset. The
// loops are turned inside out over blocks of bars so each sum still takes
// its terms oldest first (the same rounding as one sum per bar) while the
// additions of neighbouring bars run side by side.
void WindowSums(const double* terms, int termBase, int first, int end, int n, std::vector<double>& sums) {
    sums.resize(std::size_t(end - first));
    constexpr int kLanes = 8;
    int a = first;
    for (; a + kLanes <= end; a += kLanes) {
        const double* t = terms + (a - n + 1 - termBase);
        double acc[kLanes] = {};
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < kLanes; ++k) acc[k] += t[j + k];
        for (int k = 0; k < kLanes; ++k) sums[std::size_t(a - first + k)] = acc[k];
    }
    for (; a < end; ++a) {
        const double* t = terms + (a - n + 1 - termBase);
        double acc = 0;
        for (int j = 0; j < n; ++j) acc += t[j];
        sums[std::size_t(a - first)] = acc;
    }
}

// Highest highs and lowest lows of the n-bar windows ending at bars
// [base + n - 1, end), from bars [base, end): running extremes forward and
// backward inside blocks of n bars, so each window is the extreme of one
// suffix and one prefix whatever n is.
void WindowExtremesOf(Bars bars, int base, int end, int n, std::vector<std::int32_t>& highs,
                      std::vector<std::int32_t>& lows) {
    const std::size_t size = std::size_t(end - base), block = std::size_t(n);
    std::vector<std::int32_t>& sufHigh = Scratch<std::int32_t>(0);
    std::vector<std::int32_t>& sufLow = Scratch<std::int32_t>(1);
    sufHigh.resize(size), sufLow.resize(size);
    highs.resize(size), lows.resize(size);
    // Forward: running extremes from each block's start, kept in the outputs.
    for (std::size_t i = 0, inBlock = 0; i < size; ++i, inBlock = inBlock + 1 == block ? 0 : inBlock + 1) {
        const IndicatorBar& x = bars[base + i];
        highs[i] = inBlock == 0 ? x.high : std::max(highs[i - 1], x.high);
        lows[i] = inBlock == 0 ? x.low : std::min(lows[i - 1], x.low);
    }
    // Backward: running extremes to each block's end.
    for (std::size_t start = 0; start < size; start += block) {
        const std::size_t stop = std::min(size, start + block);
        sufHigh[stop - 1] = bars[base + stop - 1].high, sufLow[stop - 1] = bars[base + stop - 1].low;
        for (std::size_t i = stop - 1; i > start; --i) {
            sufHigh[i - 1] = std::max(sufHigh[i], bars[base + i - 1].high);
            sufLow[i - 1] = std::min(sufLow[i], bars[base + i - 1].low);
        }
    }
    // A window ends in one block and starts in the same or the one before.
    for (std::size_t i = block - 1; i < size; ++i) {
        const std::size_t from = i + 1 - block;
        highs[i] = std::max(sufHigh[from], highs[i]);
        lows[i] = std::min(sufLow[from], lows[i]);
    }
}

}  // namespace

std::int32_t RoundHalfAway(double x) { return Trunc(x > 0 ? x + 0.5 : x - 0.5); }

void RsiState::Clear() {
    for (auto& v : rises) v.clear();
    for (auto& v : falls) v.clear();
}

bool ComputeMACD(Bars bars, int first, int end, std::span<int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 3, lines, 3)) return false;
    if (params[0] > params[1]) std::swap(params[0], params[1]);
    const int nFast = params[0], nSlow = params[1], nSig = params[2];
    const i64 t = i64(nSlow) + nSig - 2;
    std::span<std::int32_t> dif = lines[0], dea = lines[1], bar = lines[2];
    double a = 0, b = 0, s = 0, signal = 0;
    // The pass runs from bar 0: the smoothing state lives only here.
    for (int i = 0; i < end; ++i) {
        const IndicatorBar& x = bars[i];
        const double p = double(2 * i64(x.close) + x.high + x.low) * 0.25;
        if (i < nFast - 1) a += p;
        else if (i == nFast - 1) a = (a + p) / nFast;
        else a = a + 0.1538 * (p - a);
        if (i < nSlow - 1) {
            b += p;
            dif[i] = dea[i] = bar[i] = kMissing;
            continue;
        }
        double d;
        if (i == nSlow - 1) {
            b = (b + p) / nSlow;
            d = a - b;
            s = d;
            if (i == t) signal = d;  // a one-bar signal is the difference itself
        } else {
            b = b + 0.0741 * (p - b);
            d = a - b;
            if (i < t) s += d;
            else if (i == t) signal = (s + d) / nSig;
            else signal = signal + 0.2 * (d - signal);
        }
        dif[i] = RoundHalfAway(d);
        if (i >= t) {
            dea[i] = RoundHalfAway(signal);
            bar[i] = RoundHalfAway(2 * (d - signal));
        } else {
            dea[i] = bar[i] = kMissing;
        }
    }
    return true;
}

namespace {
struct Movement {
    i64 tr, plus, minus;
};
Movement MovementAt(Bars bars, int j) {
    const IndicatorBar& x = bars[j];
    const IndicatorBar& p = bars[j - 1];
    const i64 tr = std::max({std::abs(i64(x.high) - p.close), std::abs(i64(x.close) - x.low), std::abs(i64(x.low) - p.close)});
    const i64 up = i64(x.high) - p.high;
    const i64 down = i64(p.low) - x.low;
    return {tr, up > 0 ? up : 0, down > 0 ? down : 0};
}
std::int32_t DirectionalIndex(std::int32_t plus, std::int32_t minus) {
    const i64 sum = std::abs(i64(plus) + minus);
    if (sum == 0) return 0;
    return Saturate(Div(std::abs(i64(plus) - minus) * 10000, sum));
}
}  // namespace

// trunc(part x 10000 / whole) as the floating-point formula takes it; while
// the product is exact in a double the same division needs no range checks.
std::int32_t Percent(i64 part, i64 whole) {
    constexpr i64 kExact = i64(1) << 52;
    if (part >= 0 && part < kExact / 10000 && whole > 0 && whole < kExact)
        return Saturate(i64(double(part * 10000) / double(whole)));
    return Trunc(double(part) * 10000 / double(whole));
}

// Percent of two parts of one whole, both divisions in one instruction
// where the processor divides two doubles at once: each lane is divided
// exactly as a lone division would be.
void PercentPair(i64 part1, i64 part2, i64 whole, std::int32_t* out1, std::int32_t* out2) {
#if defined(__SSE2__)
    constexpr i64 kExact = i64(1) << 52;
    const bool exact = part1 >= 0 && part1 < kExact / 10000 && part2 >= 0 && part2 < kExact / 10000 && whole > 0 &&
                       whole < kExact;
    if (exact) {
        const __m128d parts = _mm_set_pd(double(part2 * 10000), double(part1 * 10000));
        const __m128d q = _mm_div_pd(parts, _mm_set1_pd(double(whole)));
        *out1 = Saturate(i64(_mm_cvtsd_f64(q)));
        *out2 = Saturate(i64(_mm_cvtsd_f64(_mm_unpackhi_pd(q, q))));
        return;
    }
#endif
    *out1 = Percent(part1, whole);
    *out2 = Percent(part2, whole);
}

bool ComputeDMI(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 1, lines, 4)) return false;
    const int n = params[0];
    std::span<std::int32_t> plusDi = lines[0], minusDi = lines[1], adx = lines[2], adxr = lines[3];
    const i64 valuedFrom = std::max<i64>(first, i64(n) + 1);
    for (int a = first; a < std::min<i64>(valuedFrom, end); ++a) plusDi[a] = minusDi[a] = adx[a] = adxr[a] = kMissing;
    if (valuedFrom >= end) return true;
    const int from = int(valuedFrom);
    // Each bar's movement once: the window sums take it in and, n bars later, out.
    const int base = from - n + 1;
    std::vector<Movement>& moves = Scratch<Movement>(0);
    moves.resize(std::size_t(end - base));
    for (int j = base; j < end; ++j) moves[std::size_t(j - base)] = MovementAt(bars, j);
    i64 sumTr = 0, sumPlus = 0, sumMinus = 0;
    for (int j = base; j < from; ++j) {
        const Movement& m = moves[std::size_t(j - base)];
        sumTr += m.tr, sumPlus += m.plus, sumMinus += m.minus;
    }
    const Reciprocal byN(n);
    // The recursion's previous ADX, held here rather than read back from the line.
    std::int32_t previousAdx = adx[from - 1];
    for (int a = from; a < end; ++a) {
        const Movement& in = moves[std::size_t(a - base)];
        sumTr += in.tr, sumPlus += in.plus, sumMinus += in.minus;
        if (a > from) {
            const Movement& out = moves[std::size_t(a - n - base)];
            sumTr -= out.tr, sumPlus -= out.plus, sumMinus -= out.minus;
        }
        if (sumTr == 0) {
            plusDi[a] = minusDi[a] = 0;
        } else {
            PercentPair(sumPlus, sumMinus, sumTr, &plusDi[a], &minusDi[a]);
        }
        const std::int32_t dx = DirectionalIndex(plusDi[a], minusDi[a]);
        if (a < i64(2) * n) {
            adx[a] = kMissing;
        } else if (a == i64(2) * n) {
            i64 sum = 0;
            for (int j = a - n + 1; j <= a; ++j) sum += DirectionalIndex(plusDi[j], minusDi[j]);
            adx[a] = Saturate(sum / n);
        } else {
            // Both terms are never negative, so neither is the quotient.
            adx[a] = Saturate(byN.DivideUnsigned(std::uint64_t(previousAdx) * std::uint64_t(n - 1) + std::uint64_t(dx)));
        }
        previousAdx = adx[a];
        // Half the sum of two whole numbers, truncated: exactly what the
        // floating-point half of their sum truncates to.
        adxr[a] = a < i64(3) * n ? kMissing : std::int32_t((i64(adx[a]) + adx[a - n]) / 2);
    }
    return true;
}

bool ComputeDMA(Bars bars, int first, int end, std::span<int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 2, lines, 2)) return false;
    if (params[0] > params[1]) std::swap(params[0], params[1]);
    const int p0 = params[0], p1 = params[1];
    std::span<std::int32_t> dma = lines[0], ama = lines[1];
    i64 sum0 = 0, sum1 = 0;
    bool primed = false;
    for (int a = first; a < end; ++a) {
        if (a < p1 - 1) {
            dma[a] = kMissing;
            continue;
        }
        if (!primed) {
            for (int j = a - p1 + 1; j <= a; ++j) sum1 += bars[j].close;
            for (int j = a - p0 + 1; j <= a; ++j) sum0 += bars[j].close;
            primed = true;
        } else {
            sum0 += i64(bars[a].close) - bars[a - p0].close;
            sum1 += i64(bars[a].close) - bars[a - p1].close;
        }
        dma[a] = Trunc(double(sum0) / p0 - double(sum1) / p1);
    }
    // The average of DMA reads the line, this pass's bars and earlier ones.
    i64 sum = 0;
    primed = false;
    for (int a = first; a < end; ++a) {
        if (a < i64(p0) + p1 - 2) {
            ama[a] = kMissing;
            continue;
        }
        if (!primed) {
            for (int j = a - p0 + 1; j <= a; ++j) sum += dma[j];
            primed = true;
        } else {
            sum += i64(dma[a]) - dma[a - p0];
        }
        ama[a] = Trunc(double(sum) / p0);
    }
    return true;
}

bool ComputeTRIX(Bars bars, int first, int end, std::span<int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 2, lines, 2)) return false;
    if (params[0] < params[1]) std::swap(params[0], params[1]);
    const int p0 = params[0], p1 = params[1];
    const i64 n = i64(p0) + 1;
    std::span<std::int32_t> trix = lines[0], tma = lines[1];
    i64 e1 = 0, e2 = 0, sum = 0;
    for (int a = 0; a < end; ++a) {
        const i64 c = bars[a].close;
        if (a == 0) {
            e1 = e2 = c;
            trix[a] = Saturate(c);
        } else {
            e1 = e1 + (2 * (c - e1)) / n;
            e2 = e2 + (2 * (e1 - e2)) / n;
            trix[a] = Saturate(trix[a - 1] + (2 * (e2 - trix[a - 1])) / n);
        }
        sum += trix[a];
        if (a >= p1) sum -= trix[a - p1];
        tma[a] = (a == 0 || a < p0 - 1) ? kMissing : Saturate(sum / p1);
    }
    return true;
}

namespace {
// One RSI line's pass: its period, where it starts and its running sums and
// averages. The two lines step through the bars together, so the divisions
// of one overlap those of the other.
struct RsiLine {
    int period = 1;
    int start = 0;
    bool truncatedSeed = false;  // the second line seeds with whole numbers
    double u = 0, d = 0, au = 0, ad = 0;
    double* rises = nullptr;
    double* falls = nullptr;
    std::int32_t* out = nullptr;

    void Step(int a, double rise, double fall) {
        const int p = period;
        if (a < p) {
            u += rise, d += fall;
            out[a] = kMissing;
            return;
        }
        if (a == p) {
            u += rise, d += fall;
            au = 10 * u / p, ad = 10 * d / p;
            if (truncatedSeed) au = std::trunc(au), ad = std::trunc(ad);
            out[a] = au + ad == 0 ? 0 : Trunc((100000 * u / (u + d) + 5) * 0.1);
        } else {
            au = ((p - 1) * au + 10 * rise) / p;
            ad = ((p - 1) * ad + 10 * fall) / p;
            out[a] = au + ad == 0 ? 0 : Trunc((100000 * au / (au + ad) + 5) * 0.1);
        }
        rises[a] = au, falls[a] = ad;
    }
};
}  // namespace

namespace {
// Bars [from, end) of two seeded RSI lines. Where the processor divides two
// doubles in one instruction both lines take each step together; every lane
// is the same operations in the same order as a line's own step, so the
// values are those of two separate passes.
void SmoothRsiPair(Bars bars, int from, int end, RsiLine& l0, RsiLine& l1) {
    int a = from;
#if defined(__SSE2__)
    const __m128d periods = _mm_set_pd(double(l1.period), double(l0.period));
    const __m128d kept = _mm_set_pd(double(l1.period - 1), double(l0.period - 1));
    const __m128d ten = _mm_set1_pd(10.0), scale = _mm_set1_pd(100000.0);
    const __m128d five = _mm_set1_pd(5.0), tenth = _mm_set1_pd(0.1), zero = _mm_setzero_pd();
    __m128d au = _mm_set_pd(l1.au, l0.au), ad = _mm_set_pd(l1.ad, l0.ad);
    for (; a < end; ++a) {
        const i64 diff = i64(bars[a].close) - bars[a - 1].close;
        const __m128d rise = _mm_set1_pd(diff > 0 ? double(diff) : 0);
        const __m128d fall = _mm_set1_pd(diff < 0 ? double(-diff) : 0);
        au = _mm_div_pd(_mm_add_pd(_mm_mul_pd(kept, au), _mm_mul_pd(ten, rise)), periods);
        ad = _mm_div_pd(_mm_add_pd(_mm_mul_pd(kept, ad), _mm_mul_pd(ten, fall)), periods);
        const __m128d sum = _mm_add_pd(au, ad);
        const __m128d ratio = _mm_mul_pd(_mm_add_pd(_mm_div_pd(_mm_mul_pd(scale, au), sum), five), tenth);
        const int none = _mm_movemask_pd(_mm_cmpeq_pd(sum, zero));
        double r[2], u[2], d[2];
        _mm_storeu_pd(r, ratio);
        _mm_storeu_pd(u, au);
        _mm_storeu_pd(d, ad);
        l0.out[a] = (none & 1) ? 0 : Trunc(r[0]);
        l1.out[a] = (none & 2) ? 0 : Trunc(r[1]);
        l0.rises[a] = u[0], l0.falls[a] = d[0];
        l1.rises[a] = u[1], l1.falls[a] = d[1];
    }
#endif
    for (; a < end; ++a) {
        const i64 diff = i64(bars[a].close) - bars[a - 1].close;
        const double rise = diff > 0 ? double(diff) : 0, fall = diff < 0 ? double(-diff) : 0;
        l0.Step(a, rise, fall);
        l1.Step(a, rise, fall);
    }
}
}  // namespace

bool ComputeRSI(Bars bars, int first, int end, std::span<const int> params, Lines lines, RsiState& state) {
    if (!Begin(bars, first, end, params, 2, lines, 2)) return false;
    if (first == 0) state.Clear();
    RsiLine line[2];
    for (int k = 0; k < 2; ++k) {
        RsiLine& l = line[k];
        l.period = params[k];
        l.truncatedSeed = k == 1;
        // Before the averages are seeded, and whenever the kept averages do
        // not reach the bar before `first`, the line starts again at bar 0.
        l.start = (first <= l.period || state.rises[k].size() < std::size_t(first)) ? 0 : first;
        state.rises[k].resize(std::size_t(end), 0.0);
        state.falls[k].resize(std::size_t(end), 0.0);
        l.rises = state.rises[k].data(), l.falls = state.falls[k].data();
        l.out = lines[k].data();
        if (l.start > 0) l.au = l.rises[l.start - 1], l.ad = l.falls[l.start - 1];
    }
    const int from = std::min(line[0].start, line[1].start);
    // Once both lines are seeded they smooth in step, two lanes of one pass.
    const int steady = int(std::clamp<i64>(
        std::max({i64(line[0].period) + 1, i64(line[1].period) + 1, i64(line[0].start), i64(line[1].start)}), from,
        end));
    for (int a = from; a < steady; ++a) {
        if (a == 0) {
            line[0].out[0] = line[1].out[0] = kMissing;
            continue;
        }
        const i64 diff = i64(bars[a].close) - bars[a - 1].close;
        const double rise = diff > 0 ? double(diff) : 0, fall = diff < 0 ? double(-diff) : 0;
        if (a >= line[0].start) line[0].Step(a, rise, fall);
        if (a >= line[1].start) line[1].Step(a, rise, fall);
    }
    SmoothRsiPair(bars, steady, end, line[0], line[1]);
    return true;
}

bool ComputeKDJ(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 1, lines, 3)) return false;
    const int n = params[0];
    std::span<std::int32_t> k = lines[0], d = lines[1], j = lines[2];
    std::vector<std::int32_t>& highs = Scratch<std::int32_t>(2);
    std::vector<std::int32_t>& lows = Scratch<std::int32_t>(3);
    const int base = std::max(first, n) - n + 1;
    if (i64(base) + n - 1 < end) WindowExtremesOf(bars, base, end, n, highs, lows);
    // The smoothing's previous values, held here rather than read back from the lines.
    std::int32_t previousK = first > 0 ? k[first - 1] : kMissing, previousD = first > 0 ? d[first - 1] : kMissing;
    for (int a = first; a < end; ++a) {
        if (a < n - 1) {
            k[a] = d[a] = j[a] = kMissing;
            continue;
        }
        if (a == n - 1) {
            k[a] = d[a] = 5000;
        } else {
            const i64 hh = highs[std::size_t(a - base)], ll = lows[std::size_t(a - base)];
            const i64 rsv = hh == ll ? 0 : ScaledDivInteger(i64(bars[a].close) - ll, 10000, hh - ll);
            // A division by the constant 3 is a multiply; kept in line so the compiler sees the 3.
            k[a] = Saturate((rsv + 2 * i64(previousK)) / 3);
            d[a] = Saturate((i64(k[a]) + 2 * i64(previousD)) / 3);
        }
        previousK = k[a], previousD = d[a];
        j[a] = Saturate(3 * i64(k[a]) - 2 * i64(d[a]));
    }
    return true;
}

bool ComputeWR(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    const std::size_t count = std::min<std::size_t>(params.size(), lines.size());
    if (count == 0 || !RangeOk(bars, first, end, lines, count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const int p = params[i];
        std::span<std::int32_t> line = lines[i];
        if (p <= 0) {
            std::fill(line.begin() + first, line.begin() + end, kMissing);
            continue;
        }
        std::vector<std::int32_t>& highs = Scratch<std::int32_t>(2);
        std::vector<std::int32_t>& lows = Scratch<std::int32_t>(3);
        const int base = std::max(first, p - 1) - p + 1;
        if (i64(base) + p - 1 < end) WindowExtremesOf(bars, base, end, p, highs, lows);
        for (int a = first; a < end; ++a) {
            if (a < p - 1) {
                line[a] = kMissing;
                continue;
            }
            const i64 hh = highs[std::size_t(a - base)], ll = lows[std::size_t(a - base)];
            const i64 r = hh == ll ? 0 : ScaledDiv(hh - bars[a].close, 10000, hh - ll);
            line[a] = Saturate(10000 - r);
        }
    }
    return true;
}

bool ComputeCCI(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 1, lines, 1)) return false;
    const int n = params[0];
    std::span<std::int32_t> cci = lines[0];
    const int from = std::max(first, n - 1);
    for (int a = first; a < std::min(from, end); ++a) cci[a] = kMissing;
    if (from >= end) return true;
    // Typical prices of every bar a window of the pass reaches.
    const int base = from - n + 1;
    std::vector<double>& typical = Scratch<double>(0);
    typical.resize(std::size_t(end - base));
    std::vector<double>& mean = Scratch<double>(1);
    mean.resize(std::size_t(end - from));
    i64 sum = 0;
    for (int j = base; j < end; ++j) {
        const IndicatorBar& x = bars[j];
        const i64 total = i64(x.open) + x.high + x.low + x.close;
        typical[j - base] = double(total) * 0.25;
        sum += total / 4;
        if (j >= from) {
            mean[j - from] = double(sum) / n;
            sum -= (i64(bars[j - n + 1].open) + bars[j - n + 1].high + bars[j - n + 1].low + bars[j - n + 1].close) / 4;
        }
    }
    // Mean deviations, summed oldest first per bar over blocks of bars.
    std::vector<double>& deviation = Scratch<double>(2);
    deviation.assign(std::size_t(end - from), 0.0);
    constexpr int kBlock = 512;
    for (int b = from; b < end; b += kBlock) {
        const int count = std::min(kBlock, end - b);
        double* __restrict s = deviation.data() + (b - from);
        const double* __restrict m = mean.data() + (b - from);
        for (int j = 0; j < n; ++j) {
            const double* __restrict t = typical.data() + (b - n + 1 + j - base);
            for (int i = 0; i < count; ++i) s[i] += std::fabs(t[i] - m[i]);
        }
    }
    for (int a = from; a < end; ++a) {
        const double md = deviation[a - from] / n;
        cci[a] = md <= 0 ? 0 : Trunc((typical[a - base] - mean[a - from]) * 100000 / (md * 15));
    }
    return true;
}

bool ComputeROC(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 1, lines, 1)) return false;
    const int n = params[0];
    std::span<std::int32_t> roc = lines[0];
    for (int a = first; a < end; ++a) {
        if (a < n || bars[a - n].close == 0) {
            roc[a] = kMissing;
            continue;
        }
        const i64 back = bars[a - n].close;
        roc[a] = Saturate((i64(bars[a].close) - back) * 10000 / back);
    }
    return true;
}

namespace {
i64 Positive(i64 v) { return v > 0 ? v : 0; }
struct Sentiment {
    i64 brUp, brDown, arUp, arDown;
};
Sentiment SentimentAt(Bars bars, int j) {
    const IndicatorBar& x = bars[j];
    const i64 pc = bars[j - 1].close;
    return {Positive(x.high - pc), Positive(pc - x.low), Positive(i64(x.high) - x.open), Positive(i64(x.open) - x.low)};
}
std::int32_t Ratio20000(i64 up, i64 down) { return up != 0 && down != 0 ? ScaledDiv(up, 20000, down) : 0; }
std::int32_t Ratio20000Integer(i64 up, i64 down) {
    return up != 0 && down != 0 ? ScaledDivInteger(up, 20000, down) : 0;
}
}  // namespace

bool ComputeBRAR(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 1, lines, 2)) return false;
    const int n = params[0];
    std::span<std::int32_t> br = lines[0], ar = lines[1];
    Sentiment s{};
    bool primed = false;
    for (int a = first; a < end; ++a) {
        if (a < n) {
            br[a] = ar[a] = kMissing;
            continue;
        }
        if (!primed) {
            for (int j = a - n + 1; j <= a; ++j) {
                const Sentiment t = SentimentAt(bars, j);
                s.brUp += t.brUp, s.brDown += t.brDown, s.arUp += t.arUp, s.arDown += t.arDown;
            }
            primed = true;
        } else {
            const Sentiment in = SentimentAt(bars, a), out = SentimentAt(bars, a - n);
            s.brUp += in.brUp - out.brUp, s.brDown += in.brDown - out.brDown;
            s.arUp += in.arUp - out.arUp, s.arDown += in.arDown - out.arDown;
        }
        br[a] = Ratio20000(s.brUp, s.brDown);
        ar[a] = Ratio20000Integer(s.arUp, s.arDown);
    }
    return true;
}

namespace {
std::pair<i64, i64> EnergyAt(Bars bars, int j) {
    const i64 middle = (i64(bars[j - 1].high) + bars[j - 1].low) / 2;
    return {Positive(bars[j].high - middle), Positive(middle - bars[j].low)};
}
}  // namespace

bool ComputeCR(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 5, lines, 5)) return false;
    const int n = params[0];
    std::span<std::int32_t> cr = lines[0];
    i64 up = 0, down = 0;
    bool primed = false;
    for (int a = first; a < end; ++a) {
        if (a < n) {
            for (int k = 0; k < 5; ++k) lines[k][a] = kMissing;
            continue;
        }
        if (!primed) {
            for (int j = a - n + 1; j <= a; ++j) {
                const auto [u, d] = EnergyAt(bars, j);
                up += u, down += d;
            }
            primed = true;
        } else {
            const auto [u, d] = EnergyAt(bars, a);
            const auto [ou, od] = EnergyAt(bars, a - n);
            up += u - ou, down += d - od;
        }
        cr[a] = down != 0 ? ScaledDiv(up, 10000, down) : 0;
    }
    // The averages read the CR line and their own earlier values. Each is a
    // recurrence whose every step waits for the one before, so its division
    // by c + 1 is a multiply and a shift, its previous value stays at hand,
    // and the four step side by side so their waits overlap.
    struct Average {
        i64 c = 1, seedBar = 0;
        Reciprocal byNext{2};
        std::int32_t previous = kMissing;
        std::int32_t* line = nullptr;
    };
    Average averages[4];
    for (int k = 0; k < 4; ++k) {
        Average& avg = averages[k];
        avg.c = params[std::size_t(k) + 1];
        avg.seedBar = avg.c + n - 1;
        avg.byNext = Reciprocal(avg.c + 1);
        avg.line = lines[std::size_t(k) + 1].data();
        // A value left from another pass is brought into the range the step keeps.
        avg.previous = first > 0 ? std::clamp(avg.line[first - 1], 0, kLargest) : 0;
    }
    for (int a = first; a < end; ++a) {
        for (Average& avg : averages) {
            if (a > avg.seedBar) {
                // CR lies in [0, kLargest] and so does a weighted average of
                // such values: an unsigned step that needs no saturation.
                const std::uint64_t x = std::uint64_t(avg.c - 1) * std::uint32_t(avg.previous) +
                                        2 * std::uint64_t(std::uint32_t(cr[a]));
                avg.previous = std::int32_t(avg.byNext.DivideUnsigned(x));
            } else if (a == avg.seedBar) {
                i64 sum = 0;
                for (int j = n; j <= a; ++j) sum += cr[j];
                avg.previous = Saturate(Div(sum, avg.c));
            } else {
                avg.previous = kMissing;
            }
            avg.line[a] = avg.previous;
        }
    }
    return true;
}

bool ComputeVR(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 1, lines, 1)) return false;
    const int n = params[0];
    std::span<std::int32_t> vr = lines[0];
    // Up, down and flat volume as three running sums, each bar's volume
    // going to its side by masks rather than by a branch on the close.
    i64 up = 0, down = 0, flat = 0;
    const auto add = [&](int j, i64 sign) {
        const std::int32_t c = bars[j].close, pc = bars[j - 1].close;
        const i64 v = sign * bars[j].volume;
        up += c > pc ? v : 0;
        down += c < pc ? v : 0;
        flat += c == pc ? v : 0;
    };
    bool primed = false;
    for (int a = first; a < end; ++a) {
        if (a < n) {
            vr[a] = kMissing;
            continue;
        }
        if (!primed) {
            for (int j = a - n + 1; j <= a; ++j) add(j, 1);
            primed = true;
        } else {
            add(a, 1);
            add(a - n, -1);
        }
        const double den = double(down) + double(flat) / 2;
        vr[a] = den == 0 ? 0 : Trunc((double(up) + double(flat) / 2) * 10000 / den);
    }
    return true;
}

bool ComputeOBV(Bars bars, int first, int end, Lines lines) {
    if (!RangeOk(bars, first, end, lines, 1)) return false;
    std::span<std::int32_t> obv = lines[0];
    for (int a = first; a < end; ++a) {
        if (a == 0) {
            obv[a] = 0;
            continue;
        }
        const IndicatorBar& x = bars[a];
        const i64 previous = obv[a - 1];
        const i64 amount = Trunc(double(x.volume) * double(x.close) * 0.000001);
        const std::int32_t pc = bars[a - 1].close;
        obv[a] = Saturate(x.close > pc ? previous + amount : x.close < pc ? previous - amount : previous);
    }
    return true;
}

bool ComputeASI(Bars bars, int first, int end, Lines lines) {
    if (!RangeOk(bars, first, end, lines, 1)) return false;
    std::span<std::int32_t> asi = lines[0];
    // The sum so far, held here rather than read back from the line.
    std::int32_t running = first >= 2 ? asi[first - 1] : 0;
    for (int a = first; a < end; ++a) {
        if (a == 0) {
            asi[a] = kMissing;
            continue;
        }
        const IndicatorBar& x = bars[a];
        const IndicatorBar& p = bars[a - 1];
        const i64 h = x.high, l = x.low, c = x.close, o = x.open;
        const i64 pc = p.close, pl = p.low, po = p.open;
        const i64 ra = std::abs(h - pc), rb = std::abs(l - pc), rc = std::abs(h - pl), rd = std::abs(pc - po);
        const i64 move = c - po + (c - o) / 2;
        const i64 k = std::max(ra, rb);
        // The three candidates chosen without branches: which one applies
        // changes from bar to bar as the market does.
        const i64 byA = ra + rb / 2 + rd / 4, byB = rb + ra / 2 + rd / 4, byC = rc + rd / 4;
        const bool aLargest = (ra >= rb) & (ra >= rc), bLargest = (rb > ra) & (rb >= rc);
        const i64 r = aLargest ? byA : bLargest ? byB : byC;
        const i64 previous = a == 1 ? 0 : running;
        // Prices of a few million keep the product in 64 bits.
        constexpr i64 kNarrow = i64(1) << 24;
        if (r == 0) {
            running = Saturate(previous);
        } else if (k < kNarrow && move < kNarrow && move > -kNarrow) {
            running = Saturate(previous + QuickDiv(k * move * 50, 38 * r));
        } else {
            running = Saturate(i128(previous) + i128(k) * move * 50 / (i128(38) * r));
        }
        asi[a] = running;
    }
    return true;
}

bool ComputeEMV(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 2, lines, 2)) return false;
    const int n = params[0], m = params[1];
    std::span<std::int32_t> emv = lines[0], emva = lines[1];
    const int from = std::max(first, n);
    for (int a = first; a < std::min(from, end); ++a) emv[a] = kMissing;
    if (from < end) {
        const int base = from - n + 1;  // at least bar 1: every term has a previous bar
        std::vector<double>& terms = Scratch<double>(0);
        terms.assign(std::size_t(end - base), 0.0);
        for (int j = base; j < end; ++j) {
            const IndicatorBar& x = bars[j];
            const IndicatorBar& p = bars[j - 1];
            if (x.high == x.low) continue;
            const double box = TruncExact(double(x.volume) * double(x.close) / (double(x.high) - x.low));
            if (box == 0) continue;
            const i64 move = (i64(x.high) + x.low) / 2 - (i64(p.high) - p.low) / 2;
            terms[j - base] = double(move) * 1000000 / box;
        }
        std::vector<double>& sums = Scratch<double>(1);
        WindowSums(terms.data(), base, from, end, n, sums);
        for (int a = from; a < end; ++a) emv[a] = Trunc(sums[a - from] / n);
    }
    i64 sum = 0;
    bool primed = false;
    for (int a = first; a < end; ++a) {
        if (a < i64(m) + n - 1) {
            emva[a] = kMissing;
            continue;
        }
        if (!primed) {
            for (int j = a - m + 1; j <= a; ++j) sum += emv[j];
            primed = true;
        } else {
            sum += i64(emv[a]) - emv[a - m];
        }
        emva[a] = Trunc(double(sum) / m);
    }
    return true;
}

bool ComputeWVAD(Bars bars, int first, int end, std::span<const int> params, Lines lines) {
    if (!Begin(bars, first, end, params, 1, lines, 1)) return false;
    const int n = params[0];
    std::span<std::int32_t> wvad = lines[0];
    const int from = std::max(first, n - 1);
    for (int a = first; a < std::min(from, end); ++a) wvad[a] = kMissing;
    if (from >= end) return true;
    const int base = from - n + 1;
    std::vector<double>& terms = Scratch<double>(0);
    terms.assign(std::size_t(end - base), 0.0);
    for (int j = base; j < end; ++j) {
        const IndicatorBar& x = bars[j];
        if (x.high != x.low)
            terms[j - base] = (double(x.close) - x.open) * double(x.volume) / (double(x.high) - x.low);
    }
    std::vector<double>& sums = Scratch<double>(1);
    WindowSums(terms.data(), base, from, end, n, sums);
    for (int a = from; a < end; ++a) wvad[a] = Trunc(sums[a - from] * 100 / n);
    return true;
}

namespace {
// The local calendar day of a time, as month and day; consecutive ticks
// mostly share a day, so the day's bounds are kept and the zone consulted
// only when a tick leaves them.
class LocalDays {
public:
    int DayOf(std::int32_t t) {
        if (!(t >= start_ && t < end_)) Locate(t);
        return day_;
    }

private:
    void Locate(std::int32_t t) {
        std::time_t when = t;
        std::tm tm{};
        localtime_r(&when, &tm);
        day_ = (tm.tm_mon + 1) * 100 + tm.tm_mday;
        std::tm midnight = tm;
        midnight.tm_hour = midnight.tm_min = midnight.tm_sec = 0;
        midnight.tm_isdst = -1;
        std::tm next = midnight;
        next.tm_mday += 1;
        start_ = i64(std::mktime(&midnight));
        end_ = i64(std::mktime(&next));
        if (!(t >= start_ && t < end_)) start_ = end_ = t;  // an odd zone: look up every time
    }
    i64 start_ = 1, end_ = 0;
    int day_ = 0;
};
}  // namespace

bool ComputeTICK(Bars ticks, int first, int end, std::uint8_t kind, Lines lines) {
    if (!RangeOk(ticks, first, end, lines, 2)) return false;
    std::span<std::int32_t> price = lines[0], second = lines[1];
    if (kind & 0x40) {
        // Bid and ask, every record alike.
        for (int a = 0; a < end; ++a) price[a] = ticks[a].open, second[a] = ticks[a].volume;
        return true;
    }
    // The day's average price, each tick's price weighted by that tick's own
    // volume (the cumulative volume would weigh every later tick more).
    LocalDays days;
    double weight = 0, product = 0;
    int previousDay = 0;
    for (int a = 0; a < end; ++a) {
        const IndicatorBar& x = ticks[a];
        price[a] = x.open;
        const int day = days.DayOf(x.time);
        if (a == 0 || day != previousDay) {
            weight = x.volume;
            product = double(x.volume) * x.open;
            second[a] = x.open;
        } else {
            weight += x.volume;
            product += double(x.volume) * x.open;
            second[a] = weight > 0 ? RoundHalfAway(product / weight) : x.open;
        }
        previousDay = day;
    }
    return true;
}

bool ComputeCOMP(Bars records, int first, int end, std::uint8_t flags, Lines lines) {
    if (!RangeOk(records, first, end, lines, 1)) return false;
    for (int a = first; a < end; ++a) lines[0][a] = flags == 1 ? records[a].close : records[a].open;
    return true;
}

const char* CompName(std::uint8_t flags) { return flags == 1 ? "Ratio" : "Spread"; }

const std::vector<IndicatorMathInfo>& IndicatorMathCatalog() {
    static const std::vector<IndicatorMathInfo> catalog = {
        {"MACD", 1, {12, 26, 9}, 3},        {"DMI", 2, {7}, 4},  {"DMA", 3, {10, 50}, 2},
        {"TRIX", 5, {12, 9}, 2},            {"BRAR", 6, {26}, 2}, {"CR", 7, {26, 10, 20, 40, 62}, 5},
        {"VR", 8, {24}, 1},                 {"OBV", 9, {}, 1},   {"ASI", 10, {}, 1},
        {"EMV", 11, {14, 9}, 2},            {"WVAD", 12, {24}, 1}, {"RSI", 13, {6, 12}, 2},
        {"W%R", 14, {10, 0, 0}, 3},         {"KDJ", 16, {9}, 3}, {"CCI", 17, {14}, 1},
        {"ROC", 18, {12}, 1},               {"TICK", 21, {}, 2}, {"Ratio", 22, {}, 1},
    };
    return catalog;
}

const IndicatorMathInfo* FindIndicatorMath(std::string_view name) {
    for (const IndicatorMathInfo& info : IndicatorMathCatalog())
        if (name == info.name) return &info;
    return nullptr;
}

int IndicatorWarmup(std::string_view name, std::span<const int> params) {
    i64 warmup = 0;
    if (name == "MACD" && params.size() >= 3) warmup = i64(params[1]) + params[2];
    else if ((name == "DMA" || name == "EMV") && params.size() >= 2) warmup = i64(params[0]) + params[1];
    else
        for (int p : params) warmup = std::max<i64>(warmup, p);
    return int(std::clamp<i64>(warmup, 0, kLargest));
}

bool ComputeIndicator(std::string_view name, Bars bars, int first, int end, std::span<int> params, Lines lines,
                      IndicatorState& state, std::uint8_t flags) {
    if (name == "MACD") return ComputeMACD(bars, first, end, params, lines);
    if (name == "DMI") return ComputeDMI(bars, first, end, params, lines);
    if (name == "DMA") return ComputeDMA(bars, first, end, params, lines);
    if (name == "TRIX") return ComputeTRIX(bars, first, end, params, lines);
    if (name == "BRAR") return ComputeBRAR(bars, first, end, params, lines);
    if (name == "CR") return ComputeCR(bars, first, end, params, lines);
    if (name == "VR") return ComputeVR(bars, first, end, params, lines);
    if (name == "OBV") return ComputeOBV(bars, first, end, lines);
    if (name == "ASI") return ComputeASI(bars, first, end, lines);
    if (name == "EMV") return ComputeEMV(bars, first, end, params, lines);
    if (name == "WVAD") return ComputeWVAD(bars, first, end, params, lines);
    if (name == "RSI") return ComputeRSI(bars, first, end, params, lines, state.rsi);
    if (name == "W%R") return ComputeWR(bars, first, end, params, lines);
    if (name == "KDJ") return ComputeKDJ(bars, first, end, params, lines);
    if (name == "CCI") return ComputeCCI(bars, first, end, params, lines);
    if (name == "ROC") return ComputeROC(bars, first, end, params, lines);
    if (name == "TICK") return ComputeTICK(bars, first, end, flags, lines);
    if (name == "Ratio" || name == "Spread") return ComputeCOMP(bars, first, end, flags, lines);
    return false;
}

}  // namespace indicators
