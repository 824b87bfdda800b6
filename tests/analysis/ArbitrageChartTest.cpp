// The ratio and spread chart on its own: the scales, the pairing of two
// sides bar by bar (days one side lacks, times 0 and out of order, bars on
// two dates, weeks and months), missing and saturated values, the mode
// switch, and the set-up dialog's parsing rules.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "BarPayload.h"
#include "analysis/ArbitrageSetDlg.h"
#include "analysis/DrawArbitrageChart.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/QhTechCompView.h"
#include "draw/DrawInfoBox.h"
#include "draw/TableFixture.h"

using namespace platform;

namespace {

// Hour 1 by default, which lets a test put the other side's bar at hour 3 of the same date and
// still expect a pair.
std::int32_t Day(int y, int m, int d, int h = 1) { return std::int32_t(Local(y, m, d, h)); }

class ArbitrageChartTest : public TableFixture {
protected:
    // Can be called repeatedly within a test: the old chart is released and the set-up reset
    // before a new chart is built on the same page. Period 8 is the daily one.
    void Make(int period = 8, int fieldA = 4, int fieldB = 4) {
        Release();
        page.setup = ARBITRAGEPARAM{};
        page.setup.valid = 1;
        page.setup.period = std::uint8_t(period);
        page.setup.fieldA = std::uint8_t(fieldA);
        page.setup.fieldB = std::uint8_t(fieldB);
        chart = std::make_unique<CDrawArbitrageChart>(Rect{0, 0, 800, 500}, &page);
        // Both sides count in hundredths, so a close of 6000 means 60.00. The ratio then gets
        // divisor 10000 with four decimals, while the spread stays in hundredths.
        chart->divisorA = chart->divisorB = 100;
        CDrawArbitrageChart::RatioScale(100, 100, &chart->priceDivisor, &chart->priceDecimals);
        chart->outputDivisor = 100;
    }
    // The page would own the panes and the box; here the test does.
    void Release() {
        if (!chart) return;
        delete chart->pricePane;
        delete chart->volumePane;
        delete chart->indicatorPane;
        delete chart->infoBox;
        // Comes last because the four pointers deleted above are read through the chart.
        chart.reset();
    }
    void TearDown() override {
        Release();
        TableFixture::TearDown();
    }
    // Makes flat bars: open, high, low and close are equal, so it does not matter which price a
    // test compares. Volume is 10 and open interest 0 unless the test changes them.
    static std::vector<BARRECORD> Bars(std::initializer_list<std::pair<std::int32_t, std::int32_t>> timesAndCloses) {
        std::vector<BARRECORD> out;
        for (const auto& [t, close] : timesAndCloses) out.push_back(BARRECORD{t, close, close, close, close, 10, 0});
        return out;
    }
    std::vector<std::int32_t> Times() const {
        std::vector<std::int32_t> out;
        for (const BARRECORD& b : chart->Bars()) out.push_back(b.time);
        return out;
    }

    // Declared before the chart, which holds its address: members are destroyed in reverse order,
    // so the page outlives the chart.
    CQhTechCompView page;
    std::unique_ptr<CDrawArbitrageChart> chart;
};

// The expected divisors fit 10000 * a / b, raised to a power of ten and capped at 10000. So 100
// and 1000 give 1000; 5 and 100 give 500, raised to 1000; 1000 and 100 would give 100000, which
// does not fit the 16-bit result, and stay at 10000. The decimals count the divisor's zeros.
TEST(ArbitrageScale, RatioScaleOfTwoDivisors) {
    const struct {
        int a, b, divisor, decimals;
    } cases[] = {{100, 100, 10000, 4}, {100, 1000, 1000, 3}, {1000, 100, 10000, 4},
                 {1, 10000, 1, 0},     {10, 100, 1000, 3},   {5, 100, 1000, 3}, {1, 1000, 10, 1}};
    for (const auto& c : cases) {
        std::int16_t divisor = 0, decimals = 0;
        CDrawArbitrageChart::RatioScale(c.a, c.b, &divisor, &decimals);
        EXPECT_EQ(divisor, c.divisor) << c.a << "/" << c.b;
        EXPECT_EQ(decimals, c.decimals) << c.a << "/" << c.b;
    }
}

TEST(ArbitrageScale, ToleranceByPeriod) {
    // Entries 1 to 10 are the real periods, from one minute to a month of 31 days (2678400
    // seconds). Entries 0 and 11 lie just outside and expect the same fallback value.
    const std::int32_t expected[] = {10000000, 60, 180, 300, 900, 1800, 3600, 7200, 86400, 604800, 2678400, 10000000};
    for (int p = 0; p <= 11; ++p) EXPECT_EQ(CDrawArbitrageChart::PeriodSeconds(p), expected[p]) << p;
}

// One combined bar carries both results, whichever formula is shown: the ratio in close, 6000 /
// 3000 * 10000 = 20000, and the spread in open, 6000 - 3000 = 3000.
TEST_F(ArbitrageChartTest, RatioAndSpreadOfADailyPair) {
    Make();
    EXPECT_EQ(chart->priceDivisor, 10000);
    EXPECT_EQ(chart->priceDecimals, 4);
    chart->PrependSideBars(Bars({{Day(2026, 12, 18), 6000}}), CDrawArbitrageChart::kSideA);
    chart->PrependSideBars(Bars({{Day(2026, 12, 18, 3), 3000}}), CDrawArbitrageChart::kSideB);
    chart->Combine(nullptr);
    ASSERT_EQ(chart->BarCount(), 1);
    EXPECT_EQ(chart->Bars()[0].close, 20000);  // 2.0000
    EXPECT_EQ(chart->Bars()[0].open, 3000);    // 30.00
    EXPECT_EQ(chart->pairedA[0].close, 6000);
    EXPECT_EQ(chart->pairedB[0].close, 3000);
}

// In the second case the bars are less than a day apart, yet their dates differ, so A's 18th finds
// no partner. In the fourth, A's 17th stands behind its 18th and is passed over although B has a
// 17th.
TEST_F(ArbitrageChartTest, PairingTable) {
    const std::int32_t d15 = Day(2026, 12, 15), d16 = Day(2026, 12, 16), d17 = Day(2026, 12, 17),
                       d18 = Day(2026, 12, 18);
    const struct Case {
        const char* what;
        std::vector<BARRECORD> a, b;
        std::vector<std::int32_t> times;
        // Bars consumed on each side, skipped ones included. Pairing starts from the newest bars:
        // in the last case the 17th pairs, B is then empty, and A's two older bars stay unused,
        // giving 1 and 1. In the first, A's 16th is skipped but counted, giving 3 and 2.
        int usedA, usedB;
    } cases[] = {
        {"a day B lacks", Bars({{d15, 1}, {d16, 2}, {d17, 3}}), Bars({{d15, 1}, {d17, 3}}), {d15, d17}, 3, 2},
        {"23 hours apart on two dates", Bars({{d17, 1}, {Day(2026, 12, 18, 22), 2}}), Bars({{Day(2026, 12, 17, 23), 1}}),
         {d17}, 2, 1},
        {"time 0", Bars({{d16, 1}, {0, 2}, {d18, 3}}), Bars({{d16, 1}, {d18, 3}}), {d16, d18}, 3, 2},
        {"out of order", Bars({{d16, 1}, {d18, 2}, {d17, 3}}), Bars({{d16, 1}, {d17, 2}, {d18, 3}}), {d16, d18}, 3, 3},
        {"B runs out first", Bars({{d15, 1}, {d16, 2}, {d17, 3}}), Bars({{d17, 3}}), {d17}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh chart for each case, since PrependSideBars adds to the bars a side already has.
        Make();
        chart->PrependSideBars(c.a, CDrawArbitrageChart::kSideA);
        chart->PrependSideBars(c.b, CDrawArbitrageChart::kSideB);
        chart->Combine(nullptr);
        EXPECT_EQ(Times(), c.times);
        EXPECT_EQ(chart->usedA, c.usedA);
        EXPECT_EQ(chart->usedB, c.usedB);
    }
}

TEST_F(ArbitrageChartTest, OlderBarsPairInFrontAndKeepTheirPartners) {
    Make();
    chart->PrependSideBars(Bars({{Day(2026, 12, 17), 60}, {Day(2026, 12, 18), 80}}), CDrawArbitrageChart::kSideA);
    chart->PrependSideBars(Bars({{Day(2026, 12, 18), 40}}), CDrawArbitrageChart::kSideB);
    chart->Combine(nullptr);
    ASSERT_EQ(chart->BarCount(), 1);
    // A's 17th has no partner yet and must be kept, because older bars of B may still arrive, as
    // they do next.
    EXPECT_EQ(chart->Unpaired(CDrawArbitrageChart::kSideA), 1);
    chart->PrependSideBars(Bars({{Day(2026, 12, 16), 10}, {Day(2026, 12, 17), 30}}), CDrawArbitrageChart::kSideB);
    chart->Combine(nullptr);
    // A's waiting 17th now pairs with 30. B's 16th stays out, as A has nothing that old. The pair
    // of the 18th moves from index 0 to index 1, and pairedA and pairedB must move with it.
    ASSERT_EQ(chart->BarCount(), 2);
    EXPECT_EQ(chart->Bars()[0].close, 20000);  // 60 / 30
    EXPECT_EQ(chart->Bars()[1].close, 20000);  // 80 / 40
    EXPECT_EQ(chart->pairedB[0].close, 30);
    EXPECT_EQ(chart->pairedB[1].close, 40);
    EXPECT_EQ(chart->pairedA[1].close, 80);
}

TEST_F(ArbitrageChartTest, AnOlderBarInFrontPairsByItsOwnDate) {
    Make();
    chart->PrependSideBars(Bars({{Day(2026, 12, 17), 1}, {Day(2026, 12, 18), 2}, {Day(2026, 12, 19), 3}}),
                           CDrawArbitrageChart::kSideA);
    chart->PrependSideBars(Bars({{Day(2026, 12, 18, 3), 2}, {Day(2026, 12, 19, 3), 3}}), CDrawArbitrageChart::kSideB);
    chart->Combine(nullptr);
    ASSERT_EQ(chart->BarCount(), 2);
    // B's older bar takes the front place, where the 18th's bar stood at the first pass.
    chart->PrependSideBars(Bars({{Day(2026, 12, 17, 3), 1}}), CDrawArbitrageChart::kSideB);
    chart->Combine(nullptr);
    EXPECT_EQ(Times(), (std::vector<std::int32_t>{Day(2026, 12, 17), Day(2026, 12, 18), Day(2026, 12, 19)}));
    // Hour 3 marks the bar as B's own, since A's bars stand at hour 1.
    EXPECT_EQ(chart->pairedB[0].time, Day(2026, 12, 17, 3));
}

TEST_F(ArbitrageChartTest, AZeroBIsAMissingRatioAndResultsSaturate) {
    Make(8, 4, 5);  // B's volume is compared
    std::vector<BARRECORD> a = Bars({{Day(2026, 12, 17), 2000000000}, {Day(2026, 12, 18), 6000}});
    std::vector<BARRECORD> b = Bars({{Day(2026, 12, 17), 1}, {Day(2026, 12, 18), 3000}});
    // With field 5 on side B these volumes are the divisors: 1 makes the first ratio too large for
    // 32 bits, and 0 makes the second impossible.
    b[0].volume = 1;
    b[1].volume = 0;
    chart->PrependSideBars(a, CDrawArbitrageChart::kSideA);
    chart->PrependSideBars(b, CDrawArbitrageChart::kSideB);
    chart->Combine(nullptr);
    ASSERT_EQ(chart->BarCount(), 2);
    EXPECT_EQ(chart->Bars()[1].close, kMissingBarValue);
    // The oversized ratio stops at this limit instead of wrapping round to a wrong or negative
    // number.
    EXPECT_EQ(chart->Bars()[0].close, 0x7FFFFFFE);
    EXPECT_NE(chart->Bars()[0].open, kMissingBarValue);
}

// The result is 0 for bars of the same period, 1 when the first is later and -1 when it is
// earlier. Distance alone does not decide: Friday and the Monday four days before it match, while
// Monday and the Friday three days before it do not.
TEST_F(ArbitrageChartTest, WeeksAndMonthsWithinTheTolerance) {
    Make(9);
    EXPECT_EQ(chart->CompareBarTimes(Day(2026, 12, 18), Day(2026, 12, 14)), 0);  // Friday and Monday
    EXPECT_EQ(chart->CompareBarTimes(Day(2026, 12, 14), Day(2026, 12, 11)), 1);  // Monday and last Friday
    EXPECT_EQ(chart->CompareBarTimes(Day(2026, 12, 11), Day(2026, 12, 14)), -1);
    EXPECT_EQ(chart->CompareBarTimes(Day(2026, 12, 31), Day(2027, 1, 1)), 0);  // one ISO week over the year's end
    Make(10);
    // Thirty days apart but in one month, so equal; the next check is one day apart across a
    // month's end, so not.
    EXPECT_EQ(chart->CompareBarTimes(Day(2026, 12, 31), Day(2026, 12, 1)), 0);
    EXPECT_EQ(chart->CompareBarTimes(Day(2026, 12, 1), Day(2026, 11, 30)), 1);
    Make(3);
    EXPECT_EQ(chart->CompareBarTimes(1800000000, 1800000000), 0);
    // Period 3 has a tolerance of 300 seconds, yet bars 60 seconds apart still differ: within the
    // day the times must be equal.
    EXPECT_EQ(chart->CompareBarTimes(1800000060, 1800000000), 1);
    EXPECT_EQ(chart->CompareBarTimes(1800000000, 1800000900), -1);
}

TEST_F(ArbitrageChartTest, EightSwitchesTheFormulaAndTheCombinedScale) {
    Make();
    page.setup.formula = arbitrage::kRatio;
    chart->kind = arbitrage::kRatio;
    chart->outputDivisor = 100;
    chart->outputDecimals = 2;
    RecordingDc dc(800, 500);
    chart->DrawTitleStrip(&dc);
    ASSERT_FALSE(dc.Texts().empty());
    EXPECT_NE(dc.Texts().back().find(" 比价图"), std::string::npos);
    // Changes the chart's own kind and rescales the combined pane: the spread uses outputDivisor
    // and outputDecimals, the ratio priceDivisor.
    chart->ToggleMode(nullptr);
    EXPECT_EQ(chart->kind, arbitrage::kSpread);
    EXPECT_EQ(chart->indicatorPane->divisor, 100);
    EXPECT_EQ(chart->indicatorPane->decimals, 2);
    // Drops the first title, so that back() below can only find text drawn after the switch.
    dc.Clear();
    chart->DrawTitleStrip(&dc);
    EXPECT_NE(dc.Texts().back().find(" 差价图"), std::string::npos);
    EXPECT_EQ(page.setup.formula, arbitrage::kRatio) << "the set-up keeps its formula";
    chart->ToggleMode(nullptr);
    EXPECT_EQ(chart->indicatorPane->divisor, chart->priceDivisor);
}

// The labels right of the combined pane's plot, bottom row first.
std::vector<std::string> AxisLabels(CDrawIndicatorPane& pane) {
    RecordingDc dc(800, 500);
    pane.Draw(&dc, pane.position);
    std::vector<std::string> out;
    int lastTop = INT32_MAX;
    for (const DrawRecord& r : dc.RecordsOf(DrawRecord::Text)) {
        // Axis labels start exactly two pixels right of the plot, which tells them from the pane's
        // other text.
        if (r.rect.left != pane.plotRect.right + 2) continue;
        EXPECT_LT(r.rect.top, lastTop) << r.text << ": each label above the one before";
        lastTop = r.rect.top;
        out.push_back(r.text);
    }
    return out;
}

TEST_F(ArbitrageChartTest, TheCombinedPaneLabelsItsAxisInTheScaleOfEitherFormula) {
    Make();
    chart->outputDecimals = 2;
    // Against B's constant 40.00 these closes give spreads of 20.00, 30.00 and 40.00 and ratios of
    // 1.5, 1.75 and 2.0.
    chart->PrependSideBars(Bars({{Day(2026, 12, 16), 6000}, {Day(2026, 12, 17), 7000}, {Day(2026, 12, 18), 8000}}),
                           CDrawArbitrageChart::kSideA);
    chart->PrependSideBars(Bars({{Day(2026, 12, 16), 4000}, {Day(2026, 12, 17), 4000}, {Day(2026, 12, 18), 4000}}),
                           CDrawArbitrageChart::kSideB);
    chart->Combine(nullptr);
    ASSERT_EQ(chart->BarCount(), 3);
    CDrawIndicatorPane& pane = *chart->indicatorPane;
    // The labels below rest on this count: a spread range of 20.00 over five rows steps by 4.00,
    // and a ratio range of 0.5000 steps by 0.1000.
    ASSERT_EQ(pane.rowCount, 5);
    // The spread: 20.00 to 40.00 in five rows, the top row labelled, the bottom one not.
    chart->ToggleMode(nullptr);
    EXPECT_EQ(AxisLabels(pane), (std::vector<std::string>{"+24.00", "+28.00", "+32.00", "+36.00", "+40.00"}));
    // The ratio: 1.5000 to 2.0000 in the ratio scale of divisor 10000.
    chart->ToggleMode(nullptr);
    EXPECT_EQ(AxisLabels(pane), (std::vector<std::string>{"+1.6000", "+1.7000", "+1.8000", "+1.9000", "+2.0000"}));
}

TEST_F(ArbitrageChartTest, AStockSidesDatesBecomeLocalSeconds) {
    Make();
    // Must be set before the bars are added, because PrependSideBars converts the times. Here they
    // come as year, month and day in one number, 20261218, and become local midnight of that date.
    page.setup.keyB.market = 0x10;
    chart->PrependSideBars(Bars({{20261218, 1500}}), CDrawArbitrageChart::kSideB);
    ASSERT_EQ(chart->barsB.size(), 1u);
    EXPECT_EQ(chart->barsB[0].time, std::int32_t(Local(2026, 12, 18)));
    page.setup.keyA.market = 0x15;  // a futures market of the 0x10 group's nibble: seconds as they come
    chart->PrependSideBars(Bars({{Day(2026, 12, 18), 6000}}), CDrawArbitrageChart::kSideA);
    EXPECT_EQ(chart->barsA[0].time, Day(2026, 12, 18));
    chart->Combine(nullptr);
    // B's bar at midnight and A's at hour 1 share a date, so they pair once both are in seconds.
    EXPECT_EQ(chart->BarCount(), 1);
}

// An entry is the year's last digit and a two-digit month. Twelve entries start at the given
// month, so the year digit turns from 6 to 7 after "612" and the list ends in October.
TEST(ArbitrageSetup, MonthListOpenedInNovember) {
    EXPECT_EQ(CArbitrageSetDlg::MonthList(2026, 11),
              (std::vector<std::string>{"611", "612", "701", "702", "703", "704", "705", "706", "707", "708", "709",
                                        "710"}));
}

// A valid value is one or two hex digits in either case, one space, and a code of one to six
// characters without a space. The rejected rows each break one of these rules, and the two
// 200-character values check that long input is refused as well.
TEST(ArbitrageSetup, ListedValuesWithBounds) {
    const struct {
        std::string value;
        bool ok;
        int market;
        const char* code;
    } cases[] = {
        {"1 BR0000", true, 0x01, "BR0000"}, {"0F CL2", true, 0x0F, "CL2"}, {"ff ABC", true, 0xFF, "ABC"},
        {"1BR0000", false, 0, ""},          {"123 AB", false, 0, ""},      {"1 ", false, 0, ""},
        {"1 ABCDEFG", false, 0, ""},        {"G1 AB", false, 0, ""},       {"1 AB CD", false, 0, ""},
        {std::string(200, 'A'), false, 0, ""}, {"1 " + std::string(198, 'B'), false, 0, ""},
    };
    for (const auto& c : cases) {
        std::uint8_t market = 0;
        std::string code;
        EXPECT_EQ(CArbitrageSetDlg::ParseListedValue(c.value, &market, &code), c.ok) << c.value;
        // The outputs are compared only after a success; what a refused value leaves in them is
        // not checked.
        if (c.ok) {
            EXPECT_EQ(market, c.market);
            EXPECT_EQ(code, c.code);
        }
    }
}

// Blanks around the number are accepted, and the point is the decimal sign whatever the locale. A
// comma, an empty string and a number beyond the float range are refused.
TEST(ArbitrageSetup, FloatsInTheCLocale) {
    float v = 0;
    EXPECT_TRUE(CArbitrageSetDlg::ParseFloat(" 1.25 ", &v));
    EXPECT_FLOAT_EQ(v, 1.25f);
    EXPECT_TRUE(CArbitrageSetDlg::ParseFloat("-0.5", &v));
    EXPECT_FLOAT_EQ(v, -0.5f);
    EXPECT_FALSE(CArbitrageSetDlg::ParseFloat("1,25", &v));
    EXPECT_FALSE(CArbitrageSetDlg::ParseFloat("", &v));
    EXPECT_FALSE(CArbitrageSetDlg::ParseFloat("1e400", &v));
}

}  // namespace

namespace {

TEST_F(ArbitrageChartTest, RepliesBySideReadOnlyAsFarAsTheyHold) {
    Make();
    // Replies are matched to a side by sequence number: 10 belongs to A and 11 to B.
    page.SetLastRequest(10);
    page.SetSecondRequest(11);
    // Writes n real bars but states `claimed` in the head, so the two can disagree. Bars start at
    // byte 36 and take 28 bytes each, which puts the second at 64, and their dates run from 10
    // December.
    const auto reply = [](std::uint16_t type, std::uint16_t sequence, int claimed, int n, std::int32_t close) {
        Payload p = BarsReply(type, sequence, n, claimed);
        for (int i = 0; i < n; ++i) p.Bar(36 + 28 * std::size_t(i), Day(2026, 12, 10 + i), close, 5, 10, 0);
        return p;
    };
    chart->OnData(reply(0xC911, 10, 500, 2, 6000).bytes, &page);  // A: a count that lies
    EXPECT_EQ(chart->countA, 2);
    EXPECT_EQ(chart->BarCount(), 0) << "nothing of B yet";
    chart->OnData(reply(0xC911, 12, 3, 3, 3000).bytes, &page);  // another request's
    chart->OnData(reply(0xC500, 11, 3, 3, 3000).bytes, &page);  // not a bar reply
    chart->OnData(reply(0xC911, 11, -7, 0, 0).bytes, &page);    // a negative count
    EXPECT_EQ(chart->countB, 0);
    Payload cut = reply(0xC911, 11, 2, 2, 3000);
    // Leaves 74 of 92 bytes: the head, one whole bar up to byte 64, and 10 bytes of the second,
    // which must not be counted.
    cut.bytes.resize(36 + 28 + 10);
    chart->OnData(cut.bytes, &page);  // B's reply cut inside its second bar: the first pairs at once
    EXPECT_EQ(chart->countB, 1);
    // Both sides have the 10th, so it pairs to 6000 / 3000 = 2.0000, while A's 11th has no
    // partner.
    ASSERT_EQ(chart->BarCount(), 1);
    EXPECT_EQ(chart->Bars()[0].close, 20000);
}

}  // namespace
