#include "analysis/PriceIndicators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawSupportTable.h"
#include "resource/SysControl.h"

using namespace platform;

namespace indicators {

namespace {

// Saturate, inlined into the long loops.
inline std::int32_t Clamp32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN + 1, kMissingBarValue - 1));
}

}  // namespace

std::int32_t Saturate(std::int64_t v) { return Clamp32(v); }

namespace {

// sum / n as C++ truncates it. A non-negative sum below 2^52 goes by the
// reciprocal: its product is within one of the quotient, which the
// remainder then sets right.
std::int64_t Mean(std::int64_t sum, std::int64_t n, double reciprocal) {
    constexpr std::int64_t kExact = std::int64_t(1) << 52;
    if (sum < 0 || sum >= kExact) return sum / n;
    std::int64_t q = std::int64_t(double(sum) * reciprocal);
    const std::int64_t r = sum - q * n;
    q -= r < 0;
    q += r >= n;
    return q;
}

template <typename Field>
void Average(const BARRECORD* bars, int first, int end, int period, std::int32_t* out, Field field) {
    if (!bars || !out || first < 0 || end <= first) return;
    if (period <= 0) {
        std::fill(out + first, out + end, kMissingBarValue);
        return;
    }
    // A running sum from the first bar of the first window, so a long range
    // costs one pass.
    std::int64_t sum = 0;
    const int start = std::max(0, first - period + 1);
    for (int a = start; a < first; ++a) sum += field(bars[a]);
    for (int a = first; a < end; ++a) {
        sum += field(bars[a]);
        if (a - period >= start) sum -= field(bars[a - period]);
        out[a] = a < period - 1 ? kMissingBarValue : Saturate(sum / period);
    }
}

}  // namespace

void CloseAverage(const BARRECORD* bars, int first, int end, int period, std::int32_t* out) {
    Average(bars, first, end, period, out, [](const BARRECORD& b) { return std::int64_t(b.close); });
}

void VolumeAverage(const BARRECORD* bars, int first, int end, int period, std::int32_t* out) {
    if (period <= 0) return;
    Average(bars, first, end, period, out, [](const BARRECORD& b) { return std::int64_t(b.volume); });
}

void ExponentialAverage(const BARRECORD* bars, int first, int end, int period, std::int32_t* out) {
    if (!bars || !out || first < 0 || end <= first || period < 1) return;
    for (int a = first; a < end; ++a) {
        if (a == 0) {
            out[0] = bars[0].close;
            continue;
        }
        const std::int64_t previous = out[a - 1];
        out[a] = Saturate(previous + (2 * (std::int64_t(bars[a].close) - previous)) / (std::int64_t(period) + 1));
    }
}

void Bollinger(const BARRECORD* bars, int first, int end, int period, int width, std::int32_t* middle,
               std::int32_t* upper, std::int32_t* lower) {
    if (!bars || !middle || !upper || !lower || first < 0 || end <= first || period < 1 || width < 1) return;
    // Running sums of the closes (exact in 64 bits: period x 2^31 < 2^62) and
    // of their squares (in 128), so a long range costs one pass:
    // sum (C - MB)^2 = sum C^2 - 2 MB sum C + N MB^2.
    std::int64_t sum = 0;
    __int128 squares = 0;
    const double reciprocal = 1.0 / period;
    constexpr __int128 kSmallSquares = __int128(1) << 62;
    const int start = std::max(0, first - period + 1);
    const auto add = [&](int j) {
        const std::int64_t c = bars[j].close;
        sum += c;
        squares += __int128(c) * c;
    };
    const auto remove = [&](int j) {
        const std::int64_t c = bars[j].close;
        sum -= c;
        squares -= __int128(c) * c;
    };
    for (int j = start; j < first; ++j) add(j);
    for (int a = first; a < end; ++a) {
        add(a);
        if (a - period >= start) remove(a - period);
        if (a < period - 1) {
            middle[a] = upper[a] = lower[a] = kMissingBarValue;
            continue;
        }
        const std::int64_t mb = Mean(sum, period, reciprocal);
        // A sum of squares, never negative. Prices below 2^31 in sum keep it
        // in 64 bits as squares - MB (sum + r), r = sum - N MB: |MB (sum + r)| < 2^62.
        double total = 0;
        if (squares < kSmallSquares && sum < INT32_MAX && sum > -INT32_MAX) {
            total = double(std::int64_t(squares) - mb * (sum + (sum - period * mb)));
        } else {
            const __int128 deviations = squares - 2 * __int128(mb) * sum + __int128(period) * mb * mb;
            total = double(deviations);
        }
        const double variance = total / period;
        // Non-negative and below 2^62: the conversion truncates as trunc does.
        const std::int64_t band = std::int64_t(width * std::sqrt(std::max(0.0, variance)));
        middle[a] = Clamp32(mb);
        upper[a] = Clamp32(mb + band);
        lower[a] = Clamp32(mb - band);
    }
}

void StopAndReverse(const BARRECORD* bars, int end, int period, std::int32_t* sar, std::int32_t* direction,
                    std::int32_t* rising, std::int32_t* falling) {
    if (!bars || !sar || !direction || !rising || !falling || end <= 0 || period < 1) return;
    const auto highest = [&](int from, int to) {  // bars [from, to] clipped to those held
        std::int32_t v = INT32_MIN;
        for (int j = std::max(0, from); j <= std::min(to, end - 1); ++j) v = std::max(v, bars[j].high);
        return v;
    };
    const auto lowest = [&](int from, int to) {
        std::int32_t v = INT32_MAX;
        for (int j = std::max(0, from); j <= std::min(to, end - 1); ++j) v = std::min(v, bars[j].low);
        return v;
    };
    std::int64_t hh = bars[0].high, ll = bars[0].low, reference = 0;
    int af = 0;
    bool up = true;
    for (int i = 0; i < end; ++i) {
        const BARRECORD& bar = bars[i];
        if (i < period - 1) {
            sar[i] = direction[i] = kMissingBarValue;
            hh = std::max<std::int64_t>(hh, bar.high);
            ll = std::min<std::int64_t>(ll, bar.low);
            continue;
        }
        if (i == period - 1) {
            if (bar.low - ll >= hh - bar.high) {
                up = true;
                ll = lowest(0, period - 1);
                sar[i] = std::int32_t(ll);
                direction[i] = 1;
                reference = ll;
            } else {
                up = false;
                sar[i] = highest(0, period - 1);
                direction[i] = 0;
            }
            af = 0;
            continue;
        }
        if (af == 0) {
            af = 2;
        } else if (af < 20) {
            if (up) {
                if (i != end - 1 && reference > bars[i + 1].low && bars[i + 1].open > bars[i + 1].close) {
                    reference = bars[i + 1].low;
                    af += 2;
                }
            } else if (ll > bar.low) {
                af += 2;
                ll = bar.low;
            }
        }
        if (up) {
            hh = highest(i - period + 1, i);
            ll = lowest(i - period + 1, i);
            sar[i] = Saturate(std::int64_t(sar[i - 1]) + ((hh - ll) * af + 50) / 100);
            if (sar[i] > bar.close) {
                direction[i] = 0;
                if (i + 1 < end) {
                    sar[i + 1] = highest(i - 2, i + 1);
                    direction[i + 1] = 0;
                    ++i;
                }
                af = 0;
                up = false;
            } else {
                direction[i] = 1;
            }
        } else {
            sar[i] = Saturate(std::int64_t(sar[i - 1]) - (std::int64_t(bar.high - bar.low) * af) / 100);
            if (sar[i] < bar.close) {
                direction[i] = 1;
                if (i + 1 < end) {
                    sar[i + 1] = lowest(i - 2, i + 1);
                    direction[i + 1] = 1;
                    ++i;
                }
                af = 0;
                up = true;
            } else {
                direction[i] = 0;
            }
        }
    }
    for (int i = 0; i < end; ++i) {
        const bool missing = sar[i] == kMissingBarValue || direction[i] == kMissingBarValue || sar[i] <= 0;
        rising[i] = !missing && direction[i] != 0 ? sar[i] : kMissingBarValue;
        falling[i] = !missing && direction[i] == 0 ? sar[i] : kMissingBarValue;
    }
}

void SupportLevels(const BARRECORD* bars, int first, int end, int period, std::int32_t* const levels[7]) {
    if (!bars || !levels || first < 0 || end <= first || period < 1) return;
    for (int k = 0; k < 7; ++k)
        if (!levels[k]) return;
    // Bars before the period have no window.
    const int from = std::max(first, period);
    for (int a = first; a < std::min(from, end); ++a)
        for (int k = 0; k < 7; ++k) levels[k][a] = 0;
    if (from >= end) return;
    const std::int64_t n = period;
    const double reciprocal = 1.0 / period;
    // The window of bar a is bars a - N .. a - 1. Its highest high and lowest
    // low come from blocks of N bars counted from the first window's start
    // (van Herk / Gil-Werman): a window is the suffix of one block and the
    // prefix of the next, so two maxima answer it without a data-dependent
    // branch. The suffixes are kept, the prefixes run along. Its sum of
    // typical prices is a running sum.
    const int lo = from - period, m = end - 1 - lo;
    // Reused between passes: a fresh buffer's first touches would cost as much as the pass.
    thread_local std::vector<std::int32_t> suffixes;
    suffixes.resize(3 * std::size_t(m));
    std::int32_t* const suffixHigh = suffixes.data();
    std::int32_t* const suffixLow = suffixHigh + m;
    std::int32_t* const typical = suffixLow + m;  // (H + C + L) / 3, within 32 bits
    // One backward sweep (a stream the prefetcher follows), restarting at each block's start.
    std::int32_t h = INT32_MIN, l = INT32_MAX;
    for (int i = m - 1, blockStart = (m - 1) / period * period; i >= 0; --i) {
        const BARRECORD& bar = bars[lo + i];
        h = std::max(h, bar.high);
        l = std::min(l, bar.low);
        suffixHigh[i] = h;
        suffixLow[i] = l;
        typical[i] = std::int32_t((std::int64_t(bar.high) + bar.close + bar.low) / 3);
        if (i == blockStart) {
            h = INT32_MIN;
            l = INT32_MAX;
            blockStart -= period;
        }
    }
    std::int64_t s = 0;
    for (int i = 0; i < period; ++i) s += typical[i];
    std::int32_t prefixHigh = INT32_MIN, prefixLow = INT32_MAX;
    int blockEnd = period;  // where the running prefix's block ends, from lo
    for (int a = from; a < end; ++a) {
        const int w = a - period - lo, last = w + period - 1;  // the window, from lo
        if (a > from) s += std::int64_t(typical[last]) - typical[w - 1];
        if (last == blockEnd) {
            blockEnd += period;
            prefixHigh = INT32_MIN;
            prefixLow = INT32_MAX;
        }
        // The first window is one whole block: its suffix alone.
        if (a == from) {
            prefixHigh = std::max(prefixHigh, suffixHigh[0]);
            prefixLow = std::min(prefixLow, suffixLow[0]);
        } else {
            prefixHigh = std::max(prefixHigh, bars[lo + last].high);
            prefixLow = std::min(prefixLow, bars[lo + last].low);
        }
        const std::int64_t hh = std::max(suffixHigh[w], prefixHigh), ll = std::min(suffixLow[w], prefixLow);
        // The four quotients share one division. With s = N F1 + r1 and
        // 2s = N F2 + r2 (floored, 0 <= r < N), (2s - N LL) / N floors to
        // F2 - LL and ((HH - LL) N + s) / N to F1 + HH - LL; a negative
        // quotient with a remainder truncates one higher. Branch-free where
        // the remainders' tests are coin flips.
        std::int64_t f1 = Mean(s, n, reciprocal), r1 = s - f1 * n;
        const std::int64_t below = r1 < 0;  // a negative sum truncated one above its floor
        f1 -= below;
        r1 += n * below;
        const std::int64_t carry = 2 * r1 >= n;
        const std::int64_t f2 = 2 * f1 + carry, r2 = 2 * r1 - n * carry;
        // f < 0 and r > 0: both f and -r carry the sign bit.
        const auto truncated = [](std::int64_t f, std::int64_t r) {
            return f + std::int64_t(std::uint64_t(f & -r) >> 63);
        };
        levels[0][a] = Clamp32(truncated(f2 - ll, r2));
        levels[1][a] = Clamp32(truncated(f1 + (hh - ll), r1));
        levels[2][a] = Clamp32(2 * hh - ll);  // (2 HH - LL) N / N, exact in 64 bits
        levels[3][a] = Clamp32(truncated(f2 - hh, r2));
        levels[4][a] = Clamp32(truncated(f1 - (hh - ll), r1));
        levels[5][a] = Clamp32(2 * ll - hh);
        levels[6][a] = bars[a].close;
    }
}

}  // namespace indicators

namespace {

// The price rule shared by the candle and bar indicators: highs and lows of [first, last).
bool PriceRange(CTechAnalysisObj& obj, CDrawIndicatorPane* pane, int first, int last, bool reset) {
    if (obj.barCapacity == 0 || reset) {
        obj.rangeMax = CTechAnalysisObj::kEmptyMax;
        obj.rangeMin = CTechAnalysisObj::kEmptyMin;
    }
    if (!pane || !obj.ValidRange(first, last)) return false;
    obj.rangeMax = pane->GetPriceRange(first, last, obj.rangeMax, &obj.rangeMin);
    return true;
}

void WidenByLine(CTechAnalysisObj& obj, std::size_t line, int first, int last) {
    if (line < obj.lines.size() && int(obj.lines[line].size()) >= last)
        obj.rangeMax = CDrawMinuteBase::FindMaxMin(obj.lines[line].data(), first, last, obj.rangeMax, &obj.rangeMin);
}

}  // namespace

// ---- KLINE ----

IMPLEMENT_DYNCREATE(CTechAnalysisKLine, CTechAnalysisObj)

CTechAnalysisKLine::CTechAnalysisKLine() {
    paneFlags = 27;
    gridRows = 3;
    Create("KLINE", 3, 3, 0);
    params = {5, 10, 20};
    lineNames = "5PMA;10PMA;20PMA";
}

bool CTechAnalysisKLine::EditParams() { return RunParamDialog(); }

void CTechAnalysisKLine::LoadParams(const std::string& key) { LoadAverageParams(key); }

void CTechAnalysisKLine::Compute(const BARRECORD* bars, int first, int end) {
    if (!ValidRange(first, end)) return;
    for (std::size_t i = 0; i < lines.size() && i < params.size(); ++i)
        indicators::CloseAverage(bars, first, end, params[i], lines[i].data());
}

void CTechAnalysisKLine::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    PriceRange(*this, pane, first, last, reset);
}

void CTechAnalysisKLine::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    if (!pane || count <= 0 || !ValidRange(first, first + count)) return;
    pane->DrawCandles(dc, clip, first, count);
    CTechAnalysisObj::Draw(dc, clip, pane, first, count);
}

// ---- VOL ----

IMPLEMENT_DYNCREATE(CTechAnalysisVolume, CTechAnalysisObj)

CTechAnalysisVolume::CTechAnalysisVolume() { Init(0, false); }

void CTechAnalysisVolume::Init(std::uint8_t flags, bool noAveragesFlag) {
    creationFlags = flags;
    noAverages = noAveragesFlag ? 1 : 0;
    paneFlags = 18;
    gridRows = 3;
    if (noAverages) {
        Create("VOL", 0, 0, 0);
        lineNames.clear();
        return;
    }
    if (flags & 0x40) paneFlags = kDrawsNothing;
    Create("VOL", 2, 2, 0);
    params = {5, 10};
    lineNames = "5PMA;10PMA";
}

bool CTechAnalysisVolume::EditParams() { return RunParamDialog(); }

void CTechAnalysisVolume::LoadParams(const std::string& key) { LoadAverageParams(key); }

void CTechAnalysisVolume::Compute(const BARRECORD* bars, int first, int end) {
    if (!ValidRange(first, end)) return;
    for (std::size_t i = 0; i < lines.size() && i < params.size(); ++i)
        indicators::VolumeAverage(bars, first, end, params[i], lines[i].data());
}

void CTechAnalysisVolume::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    if (barCapacity == 0 || reset) {
        rangeMax = kEmptyMax;
        rangeMin = 0;
    }
    if (!pane || !ValidRange(first, last)) return;
    rangeMax = pane->GetVolumeRange(first, last, rangeMax, &rangeMin);
}

void CTechAnalysisVolume::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    if (!pane || paneFlags == kDrawsNothing || count <= 0 || !ValidRange(first, first + count)) return;
    pane->DrawVolumeBars(dc, clip, first, count);
    CTechAnalysisObj::Draw(dc, clip, pane, first, count);
}

// ---- EXPMA ----

IMPLEMENT_DYNCREATE(CTechAnalysisEXPMA, CTechAnalysisObj)

CTechAnalysisEXPMA::CTechAnalysisEXPMA() {
    paneFlags = 22;
    gridRows = 5;
    Create("EXPMA", 2, 2, 0);
    params = {12, 50};
    lineNames = "EXPMA;EXPMA";
}

bool CTechAnalysisEXPMA::EditParams() { return RunParamDialog(); }

void CTechAnalysisEXPMA::Compute(const BARRECORD* bars, int first, int end) {
    if (!ValidRange(first, end) || lines.size() < 2 || params[0] < 1 || params[1] < 1) return;
    for (std::size_t k = 0; k < 2; ++k) indicators::ExponentialAverage(bars, first, end, params[k], lines[k].data());
}

void CTechAnalysisEXPMA::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    PriceRange(*this, pane, first, last, reset);
}

void CTechAnalysisEXPMA::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    if (!pane || count <= 0 || !ValidRange(first, first + count)) return;
    pane->DrawCandles(dc, clip, first, count);
    CTechAnalysisObj::Draw(dc, clip, pane, first, count);
}

// ---- BOLL ----

IMPLEMENT_DYNCREATE(CTechAnalysisBOLL, CTechAnalysisObj)

CTechAnalysisBOLL::CTechAnalysisBOLL() {
    paneFlags = 22;
    gridRows = 5;
    Create("BOLL", 2, 3, 0);
    params = {20, 2};
    lineNames = "MB;UP;DOWN";
}

bool CTechAnalysisBOLL::EditParams() { return RunParamDialog(); }

void CTechAnalysisBOLL::Compute(const BARRECORD* bars, int first, int end) {
    if (!ValidRange(first, end) || lines.size() < 3) return;
    indicators::Bollinger(bars, first, end, params[0], params[1], lines[0].data(), lines[1].data(), lines[2].data());
}

void CTechAnalysisBOLL::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    if (!PriceRange(*this, pane, first, last, reset)) return;
    for (std::size_t k = 0; k < 3; ++k) WidenByLine(*this, k, first, last);
}

void CTechAnalysisBOLL::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    if (!pane || count <= 0 || !ValidRange(first, first + count)) return;
    pane->DrawOHLCBars(dc, clip, first, count);
    CTechAnalysisObj::Draw(dc, clip, pane, first, count);
}

// ---- SAR ----

IMPLEMENT_DYNCREATE(CTechAnalysisSAR, CTechAnalysisObj)

CTechAnalysisSAR::CTechAnalysisSAR() {
    paneFlags = 22;
    gridRows = 5;
    Create("SAR", 1, 4, 0);
    params = {4};
    lineNames = "SAR";
}

void CTechAnalysisSAR::Compute(const BARRECORD* bars, int first, int end) {
    // The trend is rebuilt from the first bar on every pass.
    if (!ValidRange(first, end) || lines.size() < 4) return;
    indicators::StopAndReverse(bars, end, params[0], lines[0].data(), lines[1].data(), lines[2].data(),
                               lines[3].data());
}

void CTechAnalysisSAR::CalcMinMax(CDrawIndicatorPane* pane, int first, int last, bool reset) {
    if (!PriceRange(*this, pane, first, last, reset)) return;
    WidenByLine(*this, 0, first, last);
}

void CTechAnalysisSAR::Draw(Dc* dc, const Rect& clip, CDrawIndicatorPane* pane, int first, int count) {
    if (!pane || count <= 0 || !ValidRange(first, first + count)) return;
    pane->DrawOHLCBars(dc, clip, first, count);
    if (!HasScale() || lines.size() < 4) return;
    pane->DrawDots(dc, clip, SysColor(50), lines[2].data() + first, count);
    pane->DrawDots(dc, clip, SysColor(51), lines[3].data() + first, count);
}

// ---- MIKE ----

IMPLEMENT_DYNCREATE(CTechAnalysisMIKE, CTechAnalysisObj)

CTechAnalysisMIKE::CTechAnalysisMIKE() {
    paneFlags = 32;
    gridRows = 5;
    Create("MIKE", 1, 7, 0);
    params = {25};
    lineNames = "MIKE";
}

CTechAnalysisMIKE::~CTechAnalysisMIKE() { delete table; }

bool CTechAnalysisMIKE::EditParams() { return RunParamDialog(); }

void CTechAnalysisMIKE::Compute(const BARRECORD* bars, int first, int end) {
    if (!ValidRange(first, end) || lines.size() < 7) return;
    std::int32_t* out[7];
    for (std::size_t k = 0; k < 7; ++k) out[k] = lines[k].data();
    indicators::SupportLevels(bars, first, end, params[0], out);
}

void CTechAnalysisMIKE::CalcMinMax(CDrawIndicatorPane*, int, int, bool) {}

void CTechAnalysisMIKE::Draw(Dc* dc, const Rect&, CDrawIndicatorPane*, int first, int count) {
    if (!dc || !table || count <= 0 || !ValidRange(first, first + count)) return;
    table->Draw(dc, table->position);
}

void CTechAnalysisMIKE::DrawLegend(Dc* dc, const Rect&, int bar, int divisor, int decimals) {
    if (!dc || !table || bar < 0 || bar >= barCapacity || lines.size() < 7) return;
    std::int32_t levels[6];
    for (std::size_t k = 0; k < 6; ++k) levels[k] = lines[k][std::size_t(bar)];
    table->SetValues(levels, lines[6][std::size_t(bar)], 1, divisor, decimals, dc);
    table->Draw(dc, table->position);
}
