/*
 * Checks the indicator calculations against results worked out by hand and against each other.
 * Bars from small helpers or a seeded random walk go through RunIndicator into fresh line buffers
 * and a fresh state, and come back with the periods as the calculation left them. Values are
 * scaled integers, so an RSI of 66.67 percent is 6667 and the expected numbers depend on where a
 * fraction is cut. The tests of continued passes keep one Series across calls instead, because
 * such a pass needs the lines and the state of the one before it.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "analysis/IndicatorMath.h"

using namespace indicators;

namespace {

constexpr std::int32_t M = kMissing;

IndicatorBar B(std::int32_t o, std::int32_t h, std::int32_t l, std::int32_t c, std::int32_t v = 0) {
    return IndicatorBar{0, o, h, l, c, v, 0};
}
// A bar whose open, high, low and close are all `c`.
IndicatorBar Flat(std::int32_t c, std::int32_t v = 0) { return B(c, c, c, c, v); }

// Line buffers of one indicator, filled with a pattern no result has, so a
// value that was never written shows.
struct Series {
    // The spans point into these vectors, so values gets its full size before the first span is
    // taken and is not resized later. A copied Series would keep its spans on the buffers of the
    // original.
    std::vector<std::vector<std::int32_t>> values;
    std::vector<std::span<std::int32_t>> spans;
    IndicatorState state;
    Series(int lines, int capacity) : values(std::size_t(lines), std::vector<std::int32_t>(std::size_t(capacity), 0x5A5A5A5A)) {
        for (auto& v : values) spans.emplace_back(v);
    }
    Lines AsLines() { return Lines(spans); }
};

struct Result {
    bool computed;
    std::vector<std::vector<std::int32_t>> lines;
    std::vector<int> params;  // as the indicator left them
};

// One full pass from bar 0 with its own buffers and state, so runs cannot affect one another. The
// periods are a copy the calculation may reorder. Spread borrows its line count from the Ratio
// entry. The lookup is used at once, so the name must be in the catalogue.
Result RunIndicator(const std::string& name, const std::vector<IndicatorBar>& bars, std::vector<int> params, std::uint8_t flags = 0) {
    const IndicatorMathInfo* info = FindIndicatorMath(name == "Spread" ? "Ratio" : name);
    Series s(info->lineCount, int(bars.size()));
    const bool ok = ComputeIndicator(name, bars, 0, int(bars.size()), params, s.AsLines(), s.state, flags);
    return {ok, s.values, params};
}

struct LineCase {
    std::string name;
    std::vector<int> params;
    std::vector<IndicatorBar> bars;
    int line;
    std::vector<std::int32_t> expected;
};

void CheckCases(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name + " line " + std::to_string(c.line));
        const Result r = RunIndicator(c.name, c.bars, c.params);
        ASSERT_TRUE(r.computed);
        EXPECT_EQ(r.lines[std::size_t(c.line)], c.expected);
    }
}

std::vector<IndicatorBar> Closes(std::initializer_list<std::int32_t> closes) {
    std::vector<IndicatorBar> bars;
    for (std::int32_t c : closes) bars.push_back(Flat(c));
    return bars;
}

// A reproducible market: a random walk of bars with real ranges and volumes.
std::vector<IndicatorBar> Walk(int count, unsigned seed = 7) {
    std::vector<IndicatorBar> bars;
    std::uint32_t x = seed;
    // The unsigned product wraps at 32 bits, so a seed gives the same bars on each platform. The
    // low bits repeat after short cycles and are dropped; the remainder gives 0 to span - 1.
    // Adding or moving a call below changes the whole walk.
    auto next = [&x](int span) {
        x = x * 1664525u + 1013904223u;
        return int((x >> 8) % std::uint32_t(span));
    };
    std::int32_t close = 50000;
    for (int i = 0; i < count; ++i) {
        const std::int32_t open = close + next(201) - 100;
        close = std::max(100, open + next(601) - 300);
        const std::int32_t high = std::max(open, close) + next(150);
        const std::int32_t low = std::min(open, close) - next(150);
        bars.push_back(IndicatorBar{1797000000 + i * 60, open, high, low, close, 1000 + next(5000), 0});
    }
    return bars;
}

// DMA cuts fractions off: at bar 2 it is 30 - 23.33 = 6.67, kept as 6. TRIX cuts at each of its
// three smoothings, (2 x new + old) / 3. For 100, 130, 130 the first gives 100, 120, 126, the
// second 100, 113, 121 and the third 100, 108, 116; cutting only at the end would give 117.
TEST(TrendIndicators, PartExamplesAndHandWorkedSeries) {
    // MACD 5/10/3 on ten bars at 100 and then 200: smoothed with 0.1538,
    // 0.0741 and 0.2 after seeding (DIF 7.97, 14.12, 18.78; DEA 7.36, 9.65).
    std::vector<IndicatorBar> step = Closes({100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 200, 200, 200});
    // DMI with N = 1 (one bar per window); the last bar's true range is
    // |L - PC| = 3, where H - L would give 6.
    std::vector<IndicatorBar> dmi = {B(9, 10, 8, 9), B(10, 12, 9, 11), B(11, 13, 10, 12), B(12, 15, 9, 10)};
    // The first DEA is the mean of three DIFs, (0 + 7.97 + 14.12) / 3 = 7.36, and the third line
    // is twice the gap, 2 x (14.12 - 7.36) = 13.5, rounded to 14. At DMI's last bar the high rises
    // by 2 and the low falls by 1 over a range of 3, giving 6666 and 3333. Their difference over
    // their sum is 3333, whose mean with the 10000 before it is 6666.
    CheckCases({
        {"MACD", {5, 10, 3}, step, 0, {M, M, M, M, M, M, M, M, M, 0, 8, 14, 19}},
        {"MACD", {5, 10, 3}, step, 1, {M, M, M, M, M, M, M, M, M, M, M, 7, 10}},
        {"MACD", {5, 10, 3}, step, 2, {M, M, M, M, M, M, M, M, M, M, M, 14, 18}},
        {"DMI", {1}, dmi, 0, {M, M, 5000, 6666}},
        {"DMI", {1}, dmi, 1, {M, M, 0, 3333}},
        {"DMI", {1}, dmi, 2, {M, M, 10000, 3333}},
        {"DMI", {1}, dmi, 3, {M, M, M, 6666}},
        {"DMA", {2, 3}, Closes({10, 20, 40, 40, 70}), 0, {M, M, 6, 6, 5}},
        {"DMA", {2, 3}, Closes({10, 20, 40, 40, 70}), 1, {M, M, M, 6, 5}},
        // TRIX with periods 2, 1 (n = 3): the triple average itself.
        {"TRIX", {2, 1}, Closes({100, 130, 130}), 0, {100, 108, 116}},
        {"TRIX", {2, 1}, Closes({100, 130, 130}), 1, {M, 108, 116}},
        {"TRIX", {12, 9}, Closes({1234}), 0, {1234}},
        {"TRIX", {12, 9}, Closes({1234}), 1, {M}},
    });
}

TEST(TrendIndicators, WarmUpsOfTheDefaults) {
    const std::vector<IndicatorBar> bars = Walk(40);
    // DIF needs the 26 bars of the longer average, so it starts at index 25. DEA needs 9 DIFs and
    // starts at 25 + 8 = 33.
    const Result macd = RunIndicator("MACD", bars, {12, 26, 9});
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(macd.lines[0][i] == M, i < 25) << i;
        EXPECT_EQ(macd.lines[1][i] == M, i < 33) << i;
        EXPECT_EQ(macd.lines[2][i] == M, i < 33) << i;
    }
    const Result thirty = RunIndicator("MACD", std::vector<IndicatorBar>(bars.begin(), bars.begin() + 30), {12, 26, 9});
    for (int i = 0; i < 30; ++i) EXPECT_EQ(thirty.lines[1][i], M);
    const Result dmi = RunIndicator("DMI", bars, {7});
    const int firsts[] = {8, 8, 14, 21};
    for (int line = 0; line < 4; ++line)
        for (int i = 0; i < 40; ++i) EXPECT_EQ(dmi.lines[line][i] == M, i < firsts[line]) << line << " " << i;
    // The warm-up is a number of bars, not an index. MACD, DMA and EMV add two periods, as in 26 +
    // 9 = 35, while CR answers with its longest one.
    EXPECT_EQ(IndicatorWarmup("MACD", std::vector<int>{12, 26, 9}), 35);
    EXPECT_EQ(IndicatorWarmup("DMA", std::vector<int>{10, 50}), 60);
    EXPECT_EQ(IndicatorWarmup("EMV", std::vector<int>{14, 9}), 23);
    EXPECT_EQ(IndicatorWarmup("CR", std::vector<int>{26, 10, 20, 40, 62}), 62);
    EXPECT_EQ(IndicatorWarmup("OBV", std::vector<int>{}), 0);
}

// MACD, DMA and TRIX put their periods in order and keep that order; the
// lines are those of the ordered periods.
TEST(TrendIndicators, PeriodsOutOfOrderAreSwappedAndKept) {
    const std::vector<IndicatorBar> bars = Walk(120);
    struct Case {
        std::string name;
        std::vector<int> given, ordered;
    };
    // MACD orders only its first two periods and leaves the 9 in place. TRIX puts the larger
    // period first, the other two the smaller.
    for (const Case& c : {Case{"MACD", {26, 12, 9}, {12, 26, 9}}, Case{"DMA", {50, 10}, {10, 50}},
                          Case{"TRIX", {9, 12}, {12, 9}}}) {
        SCOPED_TRACE(c.name);
        const Result swapped = RunIndicator(c.name, bars, c.given);
        const Result ordered = RunIndicator(c.name, bars, c.ordered);
        EXPECT_EQ(swapped.params, c.ordered);
        EXPECT_EQ(swapped.lines, ordered.lines);
    }
}

TEST(Oscillators, PartExamplesAndHandWorkedSeries) {
    std::vector<IndicatorBar> rising, flat;
    for (int i = 0; i < 20; ++i) rising.push_back(Flat(1000 + 10 * i)), flat.push_back(Flat(1000));
    std::vector<int32_t> rising6(20, 10000), rising12(20, 10000), zeros6(20, 0), zeros12(20, 0);
    for (int i = 0; i < 6; ++i) rising6[i] = zeros6[i] = M;
    for (int i = 0; i < 12; ++i) rising12[i] = zeros12[i] = M;
    // Closes 100, 110, 105, 115, 110: RSI 2 from plain averages, RSI 3 from
    // its truncated seed (66 and 16, not 66.67 and 16.67).
    const std::vector<IndicatorBar> rsi = Closes({100, 110, 105, 115, 110});
    // The lines start at 5000. Bar 2 closes at the window's high, so RSV is 10000, K = (2 x 5000 +
    // 10000) / 3 = 6666, D = (2 x 5000 + 6666) / 3 = 5555 and J = 3K - 2D = 8888. The cut integers
    // are carried on, and J may pass 10000, as at bar 3. At bar 4 RSV counts as 0 and K falls to 2
    // x 7777 / 3 = 5184.
    const std::vector<IndicatorBar> kdj = {B(9, 10, 8, 9), B(10, 11, 9, 10), B(11, 12, 9, 12), B(12, 12, 12, 12),
                                           B(12, 12, 12, 12)};
    const std::vector<IndicatorBar> kdjFlat = Closes({10, 10, 10});
    const std::vector<IndicatorBar> wr = {B(9, 10, 8, 9), B(10, 12, 9, 11), B(9, 11, 7, 8), B(12, 13, 10, 13),
                                          B(9, 12, 5, 5)};
    // CCI with N = 2: typical prices 10, 12 and 12.25 (sums 40, 48, 49).
    const std::vector<IndicatorBar> cci = {Flat(10), B(10, 14, 10, 14), B(10, 15, 10, 14)};
    const std::vector<IndicatorBar> brar = {B(10, 12, 8, 10), B(10, 13, 9, 12), B(13, 14, 11, 13)};
    const std::vector<IndicatorBar> noRise = {B(10, 11, 9, 10), B(10, 10, 8, 9), B(9, 9, 7, 8)};
    // At bar 1 the middle of the bar before is 8, so 12 - 8 = 4 over 8 - 7 = 1 gives 40000. The
    // other lines smooth the first: with period 2 the start is the mean (40000 + 6666) / 2 =
    // 23333, and the next value goes two thirds of the way to 20000, which is 21111.
    const std::vector<IndicatorBar> cr = {B(8, 10, 6, 8), B(9, 12, 7, 9), B(8, 11, 6, 8), B(8, 10, 7, 8)};
    // Volume of unchanged bars counts half as rising and half as falling: bars 1 and 2 give (200 +
    // 150) / (0 + 150) = 23333.
    const std::vector<IndicatorBar> vr = {Flat(10, 100), Flat(11, 200), Flat(11, 300), Flat(9, 400)};
    // After its first value RSI 2 is smoothed: 5 and 2.5 become (5 + 10) / 2 = 7.5 and 1.25, so
    // 7.5 / 8.75 gives 8571. In RSI 3 the cut seed shows one bar later: (2 x 66 + 0) / 3 = 44 and
    // (2 x 16 + 50) / 3 = 27.33 give 6168, where the exact seed would give 6154. ROC after a close
    // of 0 is missing, as nothing can be divided by it.
    CheckCases({
        {"RSI", {6, 12}, rising, 0, rising6},
        {"RSI", {6, 12}, rising, 1, rising12},
        {"RSI", {6, 12}, flat, 0, zeros6},
        {"RSI", {6, 12}, flat, 1, zeros12},
        {"RSI", {2, 3}, rsi, 0, {M, M, 6667, 8571, 5455}},
        {"RSI", {2, 3}, rsi, 1, {M, M, M, 8000, 6168}},
        {"KDJ", {2}, kdj, 0, {M, 5000, 6666, 7777, 5184}},
        {"KDJ", {2}, kdj, 1, {M, 5000, 5555, 6295, 5924}},
        {"KDJ", {2}, kdj, 2, {M, 5000, 8888, 10741, 3704}},
        {"KDJ", {2}, kdjFlat, 0, {M, 5000, 3333}},  // HH = LL: RSV 0
        {"W%R", {3, 0, 0}, wr, 0, {M, M, 2000, 10000, 0}},
        {"W%R", {3, 0, 0}, wr, 1, {M, M, M, M, M}},
        {"W%R", {3, 0, 0}, wr, 2, {M, M, M, M, M}},
        {"CCI", {2}, cci, 0, {M, 6666, 13333}},
        {"CCI", {3}, Closes({50, 50, 50, 50}), 0, {M, M, 0, 0}},
        {"ROC", {1}, Closes({100, 110, 0, 50}), 0, {M, 1000, -10000, M}},
        {"BRAR", {2}, brar, 0, {M, M, 50000}},
        {"BRAR", {2}, brar, 1, {M, M, 26666}},
        {"BRAR", {2}, noRise, 0, {M, M, 0}},
        {"CR", {1, 2, 3, 1, 1}, cr, 0, {M, 40000, 6666, 20000}},
        {"CR", {1, 2, 3, 1, 1}, cr, 1, {M, M, 23333, 21111}},
        {"CR", {1, 2, 3, 1, 1}, cr, 2, {M, M, M, 22222}},
        {"CR", {1, 2, 3, 1, 1}, cr, 3, {M, 40000, 6666, 20000}},
        {"VR", {2}, vr, 0, {M, M, 23333, 2727}},
        {"VR", {1}, Closes({10, 11, 12}), 0, {M, 0, 0}},
    });
}

// A pass over 99 bars continued for bar 99 from bar 98 equals one pass.
TEST(Oscillators, RsiContinuedFromTheBarBeforeTheLastEqualsOnePass) {
    const std::vector<IndicatorBar> bars = Walk(100);
    const Result full = RunIndicator("RSI", bars, {6, 12});
    Series s(2, 100);
    std::vector<int> params = {6, 12};
    // The first pass leaves its averages in the state. The second starts at bar 98 again, so the
    // state must let that bar be redone without counting its change twice.
    ASSERT_TRUE(ComputeRSI(Bars(bars).first(99), 0, 99, params, s.AsLines(), s.state.rsi));
    ASSERT_TRUE(ComputeRSI(bars, 98, 100, params, s.AsLines(), s.state.rsi));
    EXPECT_EQ(s.values, full.lines);
}

TEST(Oscillators, WrAtTheHighIsTheTopOfThePane) {
    std::vector<IndicatorBar> bars;
    for (int i = 0; i < 10; ++i) bars.push_back(B(100, 100 + i, 90, 95));
    bars.push_back(B(100, 120, 90, 120));  // closes at the window's high
    bars.push_back(B(100, 100, 80, 80));   // and at its low
    const Result r = RunIndicator("W%R", bars, {10, 0, 0});
    EXPECT_EQ(r.lines[0][10], 10000);
    EXPECT_EQ(r.lines[0][11], 0);
}

TEST(VolumeFlowIndicators, PartExamplesAndHandWorkedSeries) {
    const std::vector<IndicatorBar> obv = {Flat(100, 20000), Flat(101, 20000), Flat(101, 20000), Flat(99, 20000)};
    const std::vector<IndicatorBar> asi = {B(10, 12, 9, 11), B(11, 14, 10, 13), B(13, 13, 8, 9)};
    // EMV 2/2: box 1100 and move 10 at bar 1, bar 2 without a range, box
    // 1000 and move 11 (the previous range was 0) at bar 3.
    const std::vector<IndicatorBar> emv = {B(9, 10, 8, 9, 100), B(11, 12, 10, 11, 200), B(12, 12, 12, 12, 300),
                                           B(10, 13, 9, 10, 400)};
    std::vector<IndicatorBar> noRange;
    for (int i = 0; i < 6; ++i) noRange.push_back(Flat(100 + i, 1000));
    const std::vector<IndicatorBar> wvad = {B(10, 12, 8, 11, 100), B(11, 11, 11, 11, 200), B(12, 14, 10, 10, 300)};
    // EMV is the move over the box in millionths: 10 / 1100 gives 9090, and with 0 for the bar
    // without a range the mean is 4545. The second line averages the first, (4545 + 5500) / 2 =
    // 5022.
    CheckCases({
        {"OBV", {}, obv, 0, {0, 2, 2, 1}},
        {"ASI", {}, asi, 0, {M, 3, -2}},
        {"EMV", {2, 2}, emv, 0, {M, M, 4545, 5500}},
        {"EMV", {2, 2}, emv, 1, {M, M, M, 5022}},
        {"EMV", {2, 2}, noRange, 0, {M, M, 0, 0, 0, 0}},
        {"WVAD", {2}, wvad, 0, {M, 1250, -7500}},
    });
}

std::int32_t LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
    tm.tm_hour = hour, tm.tm_min = minute, tm.tm_isdst = -1;
    return std::int32_t(std::mktime(&tm));
}

// Ticks use the bar's fields in their own way: the price is in open and high, the day's running
// volume in close and this tick's own volume in volume.
IndicatorBar Tick(std::int32_t t, std::int32_t price, std::int32_t volume, std::int32_t cumulative) {
    return IndicatorBar{t, price, price, 0, cumulative, volume, 0};
}

// The average is the day's volume-weighted price: 100 x 10, 110 x 30 and
// 120 x 10 average 110 (weighting by the cumulative volume would give 114),
// and the next day starts again.
TEST(VolumeFlowIndicators, TickAverageIsTheDaysVolumeWeightedPrice) {
    const std::vector<IndicatorBar> ticks = {
        Tick(LocalTime(2026, 12, 17, 14, 58), 100, 10, 10),
        Tick(LocalTime(2026, 12, 17, 14, 59), 110, 30, 40),
        Tick(LocalTime(2026, 12, 17, 23, 59), 120, 10, 50),
        Tick(LocalTime(2026, 12, 18, 0, 0), 200, 5, 5),
        Tick(LocalTime(2026, 12, 18, 9, 1), 210, 15, 20),
    };
    // Averages are rounded: (100 x 10 + 110 x 30) / 40 = 107.5 shows as 108. The ticks at 23:59
    // and 0:00 are a minute apart, so the date starts the new sum, not a gap in time.
    const Result r = RunIndicator("TICK", ticks, {}, '1');
    EXPECT_EQ(r.lines[0], (std::vector<std::int32_t>{100, 110, 120, 200, 210}));
    EXPECT_EQ(r.lines[1], (std::vector<std::int32_t>{100, 108, 110, 200, 208}));
}

TEST(VolumeFlowIndicators, TickOfBidAskKindsShowsBidAndAsk) {
    for (std::uint8_t kind : {std::uint8_t('@'), std::uint8_t('A'), std::uint8_t('B')}) {
        const std::vector<IndicatorBar> ticks = {IndicatorBar{0, 100, 0, 0, 0, 102, 0}, IndicatorBar{86400, 101, 0, 0, 0, 104, 0}};
        const Result r = RunIndicator("TICK", ticks, {}, kind);
        EXPECT_EQ(r.lines[0], (std::vector<std::int32_t>{100, 101}));
        EXPECT_EQ(r.lines[1], (std::vector<std::int32_t>{102, 104}));
    }
}

TEST(VolumeFlowIndicators, CompShowsRatioOrSpreadByItsFlags) {
    const std::vector<IndicatorBar> records = {IndicatorBar{0, -50, 0, 0, 9800, 1, 1}, IndicatorBar{60, 30, 0, 0, 10100, 2, 2}};
    EXPECT_EQ(RunIndicator("Ratio", records, {}, 1).lines[0], (std::vector<std::int32_t>{9800, 10100}));
    EXPECT_EQ(RunIndicator("Spread", records, {}, 2).lines[0], (std::vector<std::int32_t>{-50, 30}));
    EXPECT_STREQ(CompName(1), "Ratio");
    EXPECT_STREQ(CompName(2), "Spread");
}

// Products past 32 bits are taken whole; results that do not fit stop short
// of the missing value.
TEST(IndicatorMath, WideProductsAndSaturatedResults) {
    // ROC from big to -big has a change of -4000000000, past 32 bits, yet its result of -20000
    // fits. From 1 to big the result itself does not fit and stops at kLargest, which has to
    // differ from kMissing or a huge value would look like a gap.
    const std::int32_t big = 2000000000;
    std::vector<IndicatorBar> wide;
    for (int i = 0; i < 3; ++i) wide.push_back(B(big / 2, big, 0, big / 2));
    CheckCases({
        {"W%R", {3, 0, 0}, wide, 0, {M, M, 5000}},
        {"KDJ", {2}, {B(0, big, 0, 0), B(0, big, 0, 0), B(0, big, 0, big / 2)}, 0, {M, 5000, 5000}},
        {"ROC", {1}, Closes({1, big}), 0, {M, kLargest}},
        {"ROC", {1}, Closes({big, -big}), 0, {M, -20000}},
        {"OBV", {}, {Flat(1, big), Flat(big, big), Flat(1, big)}, 0, {0, kLargest, kLargest - 2000}},
        {"ASI", {}, {B(0, 0, 0, 0), B(big, big, -big, big)}, 0, {M, 1754385964}},
        {"BRAR", {1}, {Flat(0), B(0, big, -1, 0)}, 0, {M, kLargest}},
    });
}

// km.cfg can hold anything: periods that are not positive leave the lines
// missing, periods longer than the bars leave them missing too.
TEST(IndicatorMath, UnusableParametersDrawNothing) {
    const std::vector<IndicatorBar> bars = Walk(50);
    for (const IndicatorMathInfo& info : IndicatorMathCatalog()) {
        if (info.defaults.empty()) continue;
        for (int bad : {0, -3, 2000000000}) {
            SCOPED_TRACE(std::string(info.name) + " " + std::to_string(bad));
            // Two periods of 2000000000 add up to more than a 32-bit int holds, so a calculation
            // cannot simply sum them before comparing with the number of bars. As the buffers
            // start with a pattern, the lines must be written as missing, not just left alone.
            const Result r = RunIndicator(info.name, bars, std::vector<int>(info.defaults.size(), bad));
            for (std::size_t line = 0; line < r.lines.size(); ++line) {
                // With a positive period this average starts at the first bar and waits for no
                // full window, so it has values however long the period is.
                if (std::string(info.name) == "TRIX" && line == 0 && bad > 0) continue;  // the average itself
                for (std::int32_t v : r.lines[line]) ASSERT_EQ(v, M) << "line " << line;
            }
        }
    }
}

TEST(IndicatorMath, BarRangesOutsideTheLinesComputeNothing) {
    const std::vector<IndicatorBar> bars = Walk(10);
    Series s(1, 10);
    std::vector<int> params = {3};
    for (auto [first, end] : {std::pair{-1, 5}, std::pair{5, 5}, std::pair{0, 11}, std::pair{6, 4}}) {
        EXPECT_FALSE(ComputeROC(bars, first, end, params, s.AsLines()));
        for (std::int32_t v : s.values[0]) EXPECT_EQ(v, 0x5A5A5A5A);
    }
}

// As the chart does on pushes: the last bar changes (a pass from it), or it
// changes and a new bar follows (a pass from the changed bar over both).
// After every step each indicator holds what one full pass gives.
TEST(IndicatorMath, PassesFromTheFirstChangedBarEqualAFullPass) {
    const std::vector<IndicatorBar> final = Walk(160, 11);
    struct Case {
        std::string name;
        std::vector<int> params;
        std::uint8_t flags;
    };
    std::vector<Case> cases;
    for (const IndicatorMathInfo& info : IndicatorMathCatalog()) cases.push_back({info.name, info.defaults, 0});
    cases.push_back({"MACD", {5, 10, 3}, 0});
    cases.push_back({"RSI", {2, 3}, 0});
    cases.push_back({"W%R", {10, 5, 20}, 0});
    cases.push_back({"CR", {3, 2, 4, 6, 8}, 0});
    cases.push_back({"TICK", {}, '1'});
    cases.push_back({"Spread", {}, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IndicatorMathInfo* info = FindIndicatorMath(c.name == "Spread" ? "Ratio" : c.name);
        Series s(info->lineCount, int(final.size()));
        std::vector<int> params = c.params;
        std::vector<IndicatorBar> bars(final.begin(), final.begin() + 100);
        ASSERT_TRUE(ComputeIndicator(c.name, bars, 0, 100, params, s.AsLines(), s.state, c.flags));
        // n counts the bars so far. Steps 0, 3, 6 and so on only finish the last bar, which the
        // next step then forms and finishes again; the other steps add a bar, until there are 160.
        for (std::size_t n = 100, step = 0; n < final.size(); ++step) {
            // The last bar as it was while forming, then as it ends.
            IndicatorBar forming = final[n - 1];
            // Close, high and volume differ from the final bar, so whatever the state took from
            // the forming bar has to be undone when the bar is computed again.
            forming.close = (forming.open + forming.close) / 2;
            forming.high = std::max(forming.open, forming.close);
            forming.volume /= 2;
            bars[n - 1] = forming;
            ComputeIndicator(c.name, bars, int(n - 1), int(n), params, s.AsLines(), s.state, c.flags);
            bars[n - 1] = final[n - 1];
            if (step % 3 == 0) {
                ComputeIndicator(c.name, bars, int(n - 1), int(n), params, s.AsLines(), s.state, c.flags);
            } else {
                bars.push_back(final[n]);
                ComputeIndicator(c.name, bars, int(n - 1), int(n + 1), params, s.AsLines(), s.state, c.flags);
                ++n;
            }
            // The reference run starts from the case's own periods and covers just the bars
            // present, so the comparison stops there; the later entries of s are not computed yet.
            const Result full = RunIndicator(c.name, bars, c.params, c.flags);
            for (std::size_t line = 0; line < full.lines.size(); ++line)
                ASSERT_TRUE(std::equal(full.lines[line].begin(), full.lines[line].end(), s.values[line].begin()))
                    << "line " << line << " after " << n << " bars";
        }
    }
}

}  // namespace
