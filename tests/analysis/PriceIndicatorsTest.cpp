// The price and volume pane indicators as pure functions and through their
// classes: averages, exponential averages, bands, stop and reverse, levels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/PriceIndicators.h"

namespace {

using namespace indicators;
// Expected lines carry this value where an indicator has no result yet. The stop and reverse also
// uses it in its up and down lines for bars of the other direction, while the support levels write
// 0 instead.
constexpr std::int32_t M = kMissingBarValue;

// Each bar has the same number in its four prices and its volume, so an average over any of these
// fields gives the same result.
std::vector<BARRECORD> Closes(std::initializer_list<std::int32_t> closes) {
    std::vector<BARRECORD> out;
    for (std::int32_t c : closes) out.push_back({0, c, c, c, c, c, 0});
    return out;
}

// Time and the last field stay 0 and the volume is 1, so tests built on this bar depend on prices
// alone.
BARRECORD Ohlc(std::int32_t o, std::int32_t h, std::int32_t l, std::int32_t c) { return {0, o, h, l, c, 1, 0}; }

TEST(PriceAverages, KLineLinesStartAtTheirPeriod) {
    const auto bars = Closes({10, 20, 30, 40, 50, 60, 70});
    CTechAnalysisKLine kline;
    kline.ResizeLines(7);
    kline.Compute(bars.data(), 0, 7);
    // The first line averages five closes: bar 4 gives (10 + 20 + 30 + 40 + 50) / 5 = 30, and the
    // four bars before it lack a full window.
    EXPECT_EQ(kline.lines[0], (std::vector<std::int32_t>{M, M, M, M, 30, 40, 50}));
    // Seven bars are too few for the periods of the other two lines, so they hold no value at all.
    EXPECT_EQ(kline.lines[1], std::vector<std::int32_t>(7, M));
    EXPECT_EQ(kline.lines[2], std::vector<std::int32_t>(7, M));
    // From a later first bar only the tail is rewritten, with the same values.
    kline.lines[0][6] = 0;
    // The third argument is the end of the bars, not how many to compute. Bar 6 still averages
    // closes 2 to 6, so the pointer must start at bar 0 even when the first bar is later.
    kline.Compute(bars.data(), 6, 7);
    EXPECT_EQ(kline.lines[0][6], 50);
}

TEST(PriceAverages, VolumeSumsDoNotOverflowAndSkipsNonPositivePeriods) {
    // Two of these volumes add up to 4,000,000,000, past the 32-bit limit of 2,147,483,647,
    // although their average fits again.
    std::vector<BARRECORD> bars(3, BARRECORD{0, 1, 1, 1, 1, 2000000000, 0});
    std::vector<std::int32_t> out(3, 42);
    VolumeAverage(bars.data(), 0, 3, 2, out.data());
    EXPECT_EQ(out, (std::vector<std::int32_t>{M, 2000000000, 2000000000}));
    std::vector<std::int32_t> untouched(3, 42);
    // A volume period of 0 writes nothing, so the 42s survive. The close average below differs:
    // with a period of -1 it overwrites its output with the missing value.
    VolumeAverage(bars.data(), 0, 3, 0, untouched.data());
    EXPECT_EQ(untouched, std::vector<std::int32_t>(3, 42));
    std::vector<std::int32_t> missing(3, 42);
    CloseAverage(bars.data(), 0, 3, -1, missing.data());
    EXPECT_EQ(missing, std::vector<std::int32_t>(3, M));
}

TEST(PriceAverages, ExponentialAverageHasNoWarmup) {
    const auto bars = Closes({1000, 1026});
    CTechAnalysisEXPMA expma;
    expma.ResizeLines(2);
    expma.Compute(bars.data(), 0, 2);
    EXPECT_EQ(expma.lines[0], (std::vector<std::int32_t>{1000, 1004}));  // 1000 + 52 / 13
    // The step is twice the difference over the period plus one, in integer division: 2 * 26 / 51
    // is 1, which gives 1001.
    EXPECT_EQ(expma.lines[1][1], 1000 + 52 / 51);
    // A period below 1 computes nothing: the lines stay missing.
    CTechAnalysisEXPMA fresh;
    fresh.params[0] = 0;
    fresh.ResizeLines(2);
    fresh.Compute(bars.data(), 0, 2);
    EXPECT_EQ(fresh.lines[0], std::vector<std::int32_t>(2, M));
}

TEST(PriceBands, BollingerOfEqualClosesIsFlatAndOfLargeClosesExact) {
    std::vector<BARRECORD> bars(20, Ohlc(500, 500, 500, 500));
    CTechAnalysisBOLL boll;
    boll.ResizeLines(20);
    boll.Compute(bars.data(), 0, 20);
    // The window is 20 closes and includes the current bar, so bar 19 is the first with a value.
    EXPECT_EQ(boll.lines[0][18], M);
    EXPECT_EQ(boll.lines[0][19], 500);
    EXPECT_EQ(boll.lines[1][19], 500);
    EXPECT_EQ(boll.lines[2][19], 500);
    // Closes near the top of the range: a 32-bit sum would wrap.
    std::vector<BARRECORD> high = {Ohlc(1, 1, 1, 2000000000), Ohlc(1, 1, 1, 2000000002)};
    std::vector<std::int32_t> mb(2), up(2), down(2);
    Bollinger(high.data(), 0, 2, 2, 2, mb.data(), up.data(), down.data());
    // The sum is 4,000,000,002 and the mean 2,000,000,001. Both closes lie 1 away from it, so the
    // deviation is 1 and the bands stand 2 above and below.
    EXPECT_EQ(mb[1], 2000000001);
    EXPECT_EQ(up[1], 2000000003);
    EXPECT_EQ(down[1], 1999999999);
}

TEST(StopAndReverseTest, RisingSeedThenReversalToTheHighestOfFourBars) {
    const std::vector<BARRECORD> bars = {Ohlc(15, 20, 10, 15), Ohlc(16, 21, 11, 16), Ohlc(17, 22, 12, 17),
                                         Ohlc(18, 23, 13, 18), Ohlc(19, 24, 14, 19), Ohlc(19, 20, 2, 3),
                                         Ohlc(5, 30, 4, 6)};
    CTechAnalysisSAR sar;
    sar.ResizeLines(7);
    sar.Compute(bars.data(), 0, 7);
    // Bar 3 is seeded with the lowest low of bars 0 to 3, which is 10. Bar 5 falls through that
    // stop but keeps it; the reversal writes bar 6 instead, as the highest high of bars 3 to 6:
    // 23, 24, 20 and 30 give 30.
    EXPECT_EQ(sar.lines[0], (std::vector<std::int32_t>{M, M, M, 10, 10, 10, 30}));
    // Direction 1 is rising and 0 falling. It changes on the reversal bar itself, so the old stop
    // of 10 at bar 5 already belongs to the down line.
    EXPECT_EQ(sar.lines[1], (std::vector<std::int32_t>{M, M, M, 1, 1, 0, 0}));
    EXPECT_EQ(sar.lines[2], (std::vector<std::int32_t>{M, M, M, 10, 10, M, M}));
    EXPECT_EQ(sar.lines[3], (std::vector<std::int32_t>{M, M, M, M, M, 10, 30}));
}

TEST(StopAndReverseTest, ShortPeriodsReadOnlyTheBarsHeld) {
    // Period 1 reverses at bar 1: the window i − 2 … i + 1 starts before bar 0.
    const std::vector<BARRECORD> bars = {Ohlc(10, 20, 10, 15), Ohlc(10, 12, 1, 2), Ohlc(3, 5, 2, 4)};
    std::vector<std::int32_t> s(3), d(3), up(3), down(3);
    StopAndReverse(bars.data(), 3, 1, s.data(), d.data(), up.data(), down.data());
    // The reversal at bar 1 sets bar 2 from the highs actually present, 20, 12 and 5, so the stop
    // becomes 20.
    EXPECT_EQ(s, (std::vector<std::int32_t>{10, 10, 20}));
    EXPECT_EQ(d, (std::vector<std::int32_t>{1, 0, 0}));
    // A reversal on the last bar held has no next bar to write.
    std::vector<std::int32_t> s2(2), d2(2), up2(2), down2(2);
    StopAndReverse(bars.data(), 2, 1, s2.data(), d2.data(), up2.data(), down2.data());
    EXPECT_EQ(d2, (std::vector<std::int32_t>{1, 0}));
}

TEST(SupportLevelsTest, LevelsFromThePeriodBeforeEachBar) {
    const std::vector<BARRECORD> bars = {Ohlc(10, 12, 8, 10), Ohlc(11, 14, 10, 12), Ohlc(12, 13, 11, 12)};
    // The fill of -1 differs from both 0 and the missing value, so the zeros checked below must
    // have been written by the call.
    std::vector<std::vector<std::int32_t>> lines(7, std::vector<std::int32_t>(3, -1));
    std::int32_t* out[7];
    for (int k = 0; k < 7; ++k) out[k] = lines[std::size_t(k)].data();
    // Bar 2 looks at bars 0 and 1 only. Their typical prices are (12 + 8 + 10) / 3 = 10 and (14 +
    // 10 + 12) / 3 = 12, so S is 22 and the first level is (2 * 22 - 2 * 8) / 2 = 14.
    SupportLevels(bars.data(), 0, 3, 2, out);
    // HH 14, LL 8, S = 10 + 12.
    const std::int32_t expected[7] = {14, 17, 20, 8, 5, 2, 12};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(lines[std::size_t(k)][0], 0) << k;
        EXPECT_EQ(lines[std::size_t(k)][1], 0) << k;
        EXPECT_EQ(lines[std::size_t(k)][2], expected[k]) << k;
    }
    CTechAnalysisMIKE mike;  // 25 bars: fewer than N + 1, all zeros
    std::vector<BARRECORD> few(25, Ohlc(5, 6, 4, 5));
    mike.ResizeLines(25);
    mike.Compute(few.data(), 0, 25);
    EXPECT_EQ(mike.lines[0], std::vector<std::int32_t>(25, 0));
    EXPECT_EQ(mike.lines[6], std::vector<std::int32_t>(25, 0));
}

}  // namespace

namespace {

// Rising and falling closes with wide ranges, so windows move their extremes.
std::vector<BARRECORD> Zigzag(int n) {
    std::vector<BARRECORD> out;
    std::uint32_t x = 7;
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps by definition, and the fixed seed yields the same bars on
        // every run.
        x = x * 1103515245u + 12345u;
        // The shift leaves at most 16 bits, so the cast cannot turn negative and closes stay
        // within 1000 to 1399.
        const std::int32_t c = 1000 + std::int32_t(x >> 16) % 400;
        out.push_back({0, c - 3, c + std::int32_t(x % 37), c - std::int32_t(x % 29), c, 10, 0});
    }
    return out;
}

// The same windows summed directly, as the definitions read.
TEST(PriceWindows, RunningSumsAndQueuesMatchTheDirectWindows) {
    const auto bars = Zigzag(300);
    const int period = 25;
    std::vector<std::vector<std::int32_t>> lines(7, std::vector<std::int32_t>(300));
    std::int32_t* out[7];
    for (int k = 0; k < 7; ++k) out[k] = lines[std::size_t(k)].data();
    SupportLevels(bars.data(), 0, 300, period, out);
    std::vector<std::int32_t> mb(300), up(300), down(300);
    Bollinger(bars.data(), 0, 300, 20, 2, mb.data(), up.data(), down.data());
    // Bar 30 lies past the warm-up of both indicators, and the step of 17 samples the rest without
    // checking each bar.
    for (int a = 30; a < 300; a += 17) {
        std::int64_t hh = INT32_MIN, ll = INT32_MAX, s = 0;
        // The levels' window ends before bar a, while the Bollinger window further down includes
        // it.
        for (int j = a - period; j < a; ++j) {
            hh = std::max<std::int64_t>(hh, bars[std::size_t(j)].high);
            ll = std::min<std::int64_t>(ll, bars[std::size_t(j)].low);
            // Each bar's typical price is truncated before it is added. Dividing the total once
            // would differ: price sums of 4 and 5 give 1 + 1 = 2, not 9 / 3 = 3.
            s += (std::int64_t(bars[std::size_t(j)].high) + bars[std::size_t(j)].close + bars[std::size_t(j)].low) / 3;
        }
        EXPECT_EQ(lines[0][std::size_t(a)], (2 * s - period * ll) / period) << a;
        EXPECT_EQ(lines[2][std::size_t(a)], 2 * hh - ll) << a;
        EXPECT_EQ(lines[5][std::size_t(a)], 2 * ll - hh) << a;
        std::int64_t sum = 0;
        for (int j = a - 19; j <= a; ++j) sum += bars[std::size_t(j)].close;
        // The mean is truncated first, and the deviations are then taken from this whole number
        // rather than from the exact mean.
        const std::int64_t m = sum / 20;
        double variance = 0;
        for (int j = a - 19; j <= a; ++j) variance += double(bars[std::size_t(j)].close - m) * double(bars[std::size_t(j)].close - m) / 20;
        EXPECT_EQ(mb[std::size_t(a)], m) << a;
        EXPECT_EQ(up[std::size_t(a)], m + std::int64_t(std::trunc(2 * std::sqrt(variance)))) << a;
    }
}

// Prices of every sign and size: the windows' quotients truncate as C++
// divides, and sums of squares past 64 bits stay exact.
TEST(PriceWindows, QuotientsAndSquaresMatchTheDirectWindowsAtEveryScale) {
    struct Case {
        const char* what;
        std::int32_t base, swing;
    };
    const Case cases[] = {{"ordinary", 100000, 400},
                          {"negative", -5000, 300},
                          {"around zero", 0, 50},
                          {"near the top of 32 bits", INT32_MAX - 2000, 900},
                          {"near the bottom", INT32_MIN + 2000, 900}};
    const int n = 200, period = 25, bollPeriod = 20;
    for (const Case& c : cases) {
        std::vector<BARRECORD> bars;
        std::uint32_t x = 7;
        for (int i = 0; i < n; ++i) {
            x = x * 1103515245u + 12345u;
            // The offset runs from minus half the swing to just under plus half, so base 100000
            // with swing 400 gives 99800 to 100199.
            const std::int64_t mid = std::int64_t(c.base) + std::int64_t(x >> 8) % c.swing - c.swing / 2;
            const auto at = [&](std::int64_t d) { return std::int32_t(std::clamp<std::int64_t>(mid + d, INT32_MIN + 1, INT32_MAX)); };
            bars.push_back({0, at(0), at(std::int64_t(x % 37)), at(-std::int64_t(x % 29)), at(std::int64_t(x % 11) - 5), 10, 0});
        }
        std::vector<std::vector<std::int32_t>> lines(7, std::vector<std::int32_t>(n));
        std::int32_t* out[7];
        for (int k = 0; k < 7; ++k) out[k] = lines[std::size_t(k)].data();
        SupportLevels(bars.data(), 0, n, period, out);
        std::vector<std::int32_t> mb(n), up(n), down(n);
        Bollinger(bars.data(), 0, n, bollPeriod, 2, mb.data(), up.data(), down.data());
        // Expected values are worked out in 64 bits and then limited, so 2147483650 would be
        // expected as 2147483646. Neither end of the 32-bit range is ever expected.
        const auto sat = [](std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN + 1, INT32_MAX - 1)); };
        for (int a = period; a < n; ++a) {
            std::int64_t hh = INT32_MIN, ll = INT32_MAX, s = 0;
            for (int j = a - period; j < a; ++j) {
                const BARRECORD& b = bars[std::size_t(j)];
                hh = std::max<std::int64_t>(hh, b.high);
                ll = std::min<std::int64_t>(ll, b.low);
                s += (std::int64_t(b.high) + b.close + b.low) / 3;
            }
            // The products come before the single division, since the order changes the result:
            // with a period of 25, s = 40 and ll = 0, 2 * 40 / 25 is 3, but 2 * (40 / 25) is 2.
            // Negative quotients truncate toward zero.
            const std::int64_t expected[6] = {(2 * s - period * ll) / period, ((hh - ll) * period + s) / period,
                                              2 * hh - ll, (2 * s - period * hh) / period,
                                              ((ll - hh) * period + s) / period, 2 * ll - hh};
            for (int k = 0; k < 6; ++k) ASSERT_EQ(lines[std::size_t(k)][std::size_t(a)], sat(expected[k])) << c.what << " " << a << " " << k;
            std::int64_t sum = 0;
            for (int j = a - bollPeriod + 1; j <= a; ++j) sum += bars[std::size_t(j)].close;
            const std::int64_t m = sum / bollPeriod;
            // The squares are summed as integers and become a double only for the division and
            // root, so no rounding builds up while adding.
            __int128 squares = 0;
            for (int j = a - bollPeriod + 1; j <= a; ++j) squares += __int128(bars[std::size_t(j)].close - m) * (bars[std::size_t(j)].close - m);
            const std::int64_t band = std::int64_t(std::trunc(2 * std::sqrt(double(squares) / bollPeriod)));
            ASSERT_EQ(mb[std::size_t(a)], sat(m)) << c.what << " " << a;
            ASSERT_EQ(up[std::size_t(a)], sat(m + band)) << c.what << " " << a;
            ASSERT_EQ(down[std::size_t(a)], sat(m - band)) << c.what << " " << a;
        }
    }
}

// Computing a tail from a later first bar gives what one pass gives.
TEST(PriceWindows, IncrementalComputationMatchesOnePass) {
    const auto bars = Zigzag(120);
    // The check takes a factory because it needs two separate objects of each class, one filled in
    // a single pass and one in two.
    const auto check = [&](auto make) {
        auto whole = make();
        auto parts = make();
        whole.ResizeLines(120);
        parts.ResizeLines(120);
        whole.Compute(bars.data(), 0, 120);
        parts.Compute(bars.data(), 0, 70);
        // Windows at bar 70 reach back across the split, and running indicators must continue from
        // what came before it. Whole lines are compared, so this call must also leave bars 0 to 69
        // as they were.
        parts.Compute(bars.data(), 70, 120);
        for (std::size_t k = 0; k < whole.lines.size(); ++k) EXPECT_EQ(whole.lines[k], parts.lines[k]) << whole.name << k;
    };
    check([] { return CTechAnalysisKLine(); });
    check([] { return CTechAnalysisVolume(); });
    check([] { return CTechAnalysisEXPMA(); });
    check([] { return CTechAnalysisBOLL(); });
    check([] { return CTechAnalysisSAR(); });
    check([] { return CTechAnalysisMIKE(); });
}

}  // namespace
