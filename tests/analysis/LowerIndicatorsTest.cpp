// The indicator classes as the chart panes use them: what each is made of,
// the chart's incremental passes against one full pass, the ranges and
// display scales, the legends and drawings, garbage stored parameters, and
// the parameter dialog opened from a pane.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/DrawIndicatorPane.h"
#include "analysis/IndicatorMath.h"
#include "analysis/Oscillators.h"
#include "analysis/PriceIndicators.h"
#include "analysis/TechAnalysisObj.h"
#include "analysis/TrendIndicators.h"
#include "analysis/VolumeFlowIndicators.h"
#include "draw/TableFixture.h"
#include "platform/Automation.h"
#include "platform/DataExchange.h"
#include "platform/Files.h"
#include "resource/IndicatorDialogTemplates.h"
#include "resource/ProfileHelpers.h"
#include "support/Keys.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// Marks a bar for which a line has no value. Searches for extremes and counts must skip it, as it
// is not a price.
constexpr std::int32_t M = kMissingBarValue;
using Obj = std::unique_ptr<CTechAnalysisObj>;

const Rect kPosition{0, 0, 604, 200};
const Rect kMargins{2, 2, 40, 10};

// A reproducible market of futures bars a minute apart, with real ranges,
// volumes and open interest; tick charts read the price from `open`.
std::vector<BARRECORD> Walk(int count, unsigned seed = 11) {
    std::vector<BARRECORD> bars;
    std::uint32_t x = seed;
    // A linear congruential generator whose unsigned arithmetic wraps harmlessly at 32 bits. The
    // lowest eight bits are dropped because they repeat with short periods. The result runs from 0
    // to span - 1.
    auto next = [&x](int span) {
        x = x * 1664525u + 1013904223u;
        return int((x >> 8) % std::uint32_t(span));
    };
    std::int32_t close = 50000;
    for (int i = 0; i < count; ++i) {
        // The open lies within 100 of the previous close, and the close within 300 of the open but
        // not below 100. High and low are then set outside both, so each bar is consistent.
        const std::int32_t open = close + next(201) - 100;
        close = std::max(100, open + next(601) - 300);
        const std::int32_t high = std::max(open, close) + next(150);
        const std::int32_t low = std::min(open, close) - next(150);
        // Nine hours apart, so tick days change every few records.
        bars.push_back(BARRECORD{1797000000 + i * 32400, open, high, low, close, 1000 + next(5000), 7000 + next(50)});
    }
    return bars;
}

// Takes the factory's index, despite its name, and puts the returned raw pointer under ownership
// at once.
Obj MakeByLabel(int index, std::uint8_t flags) { return Obj(CreateIndicator(index, flags)); }

// Every class the panes install: factory indexes 1..22 with their flags, and the price and volume panes' own.
std::vector<std::pair<std::string, std::function<Obj()>>> Factories() {
    std::vector<std::pair<std::string, std::function<Obj()>>> out;
    for (int index = 1; index <= 20; ++index)
        out.push_back({std::string(IndicatorName(index)), [index] { return MakeByLabel(index, 0); }});
    out.push_back({"TICK '1'", [] { return MakeByLabel(21, '1'); }});
    out.push_back({"TICK 0x41", [] { return MakeByLabel(21, 0x41); }});
    out.push_back({"Ratio", [] { return MakeByLabel(22, 1); }});
    out.push_back({"Spread", [] { return MakeByLabel(22, 2); }});
    out.push_back({"KLINE", [] { return Obj(CreateIndicatorByName("KLINE", 0)); }});
    out.push_back({"VOL", [] { return Obj(CreateIndicatorByName("VOL", '1')); }});
    return out;
}

// The lines must have the bars' length before Compute writes into them. Compute takes a half-open
// range, here from bar 0 up to but not including the size. The lines are returned as a copy.
std::vector<std::vector<std::int32_t>> FullPass(CTechAnalysisObj& obj, const std::vector<BARRECORD>& bars) {
    obj.ResizeLines(int(bars.size()));
    obj.Compute(bars.data(), 0, int(bars.size()));
    return obj.lines;
}

// What the chart does on pushes: the last bar merged twice, each time
// recomputed from it, then a new bar appended and recomputed from it alone.
TEST(IndicatorClasses, MergingTheLastBarAndAppendingOneEqualsAFullPass) {
    const std::vector<BARRECORD> final = Walk(400);
    for (const auto& [label, make] : Factories()) {
        SCOPED_TRACE(label);
        const int n = int(final.size());
        // Leaves out the last of the 400 bars, so the bar being merged is index 398, which is n -
        // 2.
        std::vector<BARRECORD> bars(final.begin(), final.end() - 1);
        // The bar being merged starts as its open only.
        BARRECORD& merging = bars.back();
        const BARRECORD target = final[std::size_t(n - 2)];
        merging = BARRECORD{target.time, target.open, target.open, target.open, target.open, 1, target.extra};
        Obj chart = make();
        ASSERT_NE(chart, nullptr);
        chart->ResizeLines(n - 1);
        chart->Compute(bars.data(), 0, n - 1);
        // A halfway state: the high is reached, the low is still the open and half of the volume
        // is in. An indicator that keeps running sums must start again from bar n - 3 on each
        // pass, otherwise it would count this volume as well as the final one.
        merging.high = target.high;
        merging.close = (target.open + target.high) / 2;
        merging.volume = target.volume / 2;
        // Recomputes index 398 alone; results for earlier bars have to be left as they are.
        chart->Compute(bars.data(), n - 2, n - 1);
        merging = target;
        chart->Compute(bars.data(), n - 2, n - 1);
        bars.push_back(final.back());
        // Growing the lines must keep what they hold, because the next call fills in nothing but
        // the new bar while the comparison covers all 400.
        chart->ResizeLines(n);
        chart->Compute(bars.data(), n - 1, n);

        Obj fresh = make();
        EXPECT_EQ(chart->lines, FullPass(*fresh, final));
        // Something was computed: a class that writes nothing would pass the comparison.
        bool anyValue = false;
        for (const auto& line : chart->lines) anyValue |= std::any_of(line.begin(), line.end(), [](std::int32_t v) { return v != M; });
        // A class without lines is let through here, since it has nothing to compute.
        EXPECT_TRUE(anyValue || chart->lines.empty());
    }
}

TEST(IndicatorClasses, DefaultsNamesReferencesRangesAndFlags) {
    struct Case {
        int index;
        std::uint8_t flags;
        std::string name, lineNames;
        std::vector<std::int32_t> params, references;
        std::int32_t paneFlags;
        std::size_t lines;
        bool fixed;
        int warmup;
    };
    // There can be more lines than names: MACD has three lines and two names. Warm-ups differ in
    // kind: MACD's 35 is 26 + 9 and DMA's 60 is 50 + 10, while CR takes its longest period, 62,
    // and TRIX its 12. References share the scale of the values, so 2000 within a range of 0 to
    // 10000 stands for 20.00.
    const std::vector<Case> cases = {
        {1, 0, "MACD", "DIF;MACD", {12, 26, 9}, {0}, 22, 3, false, 35},
        {2, 0, "DMI", "+DI;-DI;ADX;ADXR", {7}, {2000, 5000}, 22, 4, true, 7},
        {3, 0, "DMA", "DMA;AMA", {10, 50}, {}, 22, 2, false, 60},
        {5, 0, "TRIX", "TRIX;TMA", {12, 9}, {}, 22, 2, false, 12},
        {6, 0, "BRAR", "BR;AR", {26}, {}, 22, 2, false, 26},
        {7, 0, "CR", "CR;A;B;C;D", {26, 10, 20, 40, 62}, {}, 22, 5, false, 62},
        {8, 0, "VR", "VR", {24}, {}, 22, 1, false, 24},
        {9, 0, "OBV", "OBV", {}, {}, 22, 1, false, 0},
        {10, 0, "ASI", "ASI", {}, {}, 22, 1, false, 0},
        {11, 0, "EMV", "EMV;EMVA", {14, 9}, {}, 22, 2, false, 23},
        {12, 0, "WVAD", "WVAD", {24}, {0}, 22, 1, false, 24},
        {13, 0, "RSI", "6RSI;12RSI", {6, 12}, {2000, 5000, 8000}, 22, 2, true, 12},
        {14, 0, "W%R", "10WR;0WR;0WR", {10, 0, 0}, {2000, 5000, 8000}, 86, 3, true, 10},
        {16, 0, "KDJ", "K;D;J", {9}, {2000, 5000, 8000}, 22, 3, true, 9},
        {17, 0, "CCI", "CCI", {14}, {10000, -10000}, 22, 1, false, 14},
        {18, 0, "ROC", "ROC", {12}, {0}, 22, 1, false, 12},
        {21, '1', "TICK", "Price(Bid);Average(Ask)", {}, {}, 27, 2, false, 0},
        {22, 1, "Ratio", "Ratio", {}, {}, 22, 1, false, 0},
        {22, 2, "Spread", "", {}, {}, 22, 1, false, 0},  // the line's name follows at the first pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obj obj(CreateIndicator(c.index, c.flags));
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->name, c.name);
        // An empty entry in the table means the names are not compared.
        if (!c.lineNames.empty()) {
            EXPECT_EQ(obj->lineNames, c.lineNames);
        }
        EXPECT_EQ(obj->params, c.params);
        EXPECT_EQ(obj->references, c.references);
        EXPECT_EQ(obj->paneFlags, c.paneFlags);
        EXPECT_EQ(obj->gridRows, 5);
        EXPECT_EQ(obj->lines.size(), c.lines);
        EXPECT_EQ(obj->creationFlags, c.flags);
        EXPECT_EQ(obj->GetWarmup(), c.warmup);
        if (c.fixed) {
            EXPECT_EQ(obj->rangeMin, 0);
            EXPECT_EQ(obj->rangeMax, 10000);
        } else {
            // Without a fixed range there is no scale until the indicator has seen bars.
            EXPECT_FALSE(obj->HasScale());
        }
        // The lookup by name knows the twenty indicators of the cycle; the tick, ratio and spread
        // classes give -1.
        EXPECT_EQ(GetIndicatorIndex(c.name), c.index <= 20 ? c.index : -1);
    }
}

class IndicatorPaneClasses : public TableFixture {
protected:
    // A pane of the given indicator over bars, its scale as a price chart of divisor 1000 sets it.
    std::unique_ptr<CDrawIndicatorPane> Pane(CTechAnalysisObj* indicator, const std::vector<BARRECORD>& bars) {
        auto pane = std::make_unique<CDrawIndicatorPane>(kPosition, kMargins, 1, 0);
        // The pane's own MACD goes, so any indicator, another MACD too, is installed.
        delete pane->indicator;
        pane->indicator = nullptr;
        pane->SetIndicator(indicator, nullptr, 1000, 3);
        // The middle field is 0 for a fresh set of bars; the W%R test passes 9 there when bar 9
        // alone has changed.
        BARSET set{int(bars.size()), 0, bars.data()};
        pane->SetBars(&set, nullptr);
        return pane;
    }
    static Color Id(int id) { return SysColor(id); }
};

TEST_F(IndicatorPaneClasses, DisplayScaleIsHundredthsWhereTheValuesAreScaled) {
    const std::vector<BARRECORD> bars = Walk(120);
    struct Case {
        int index;
        std::uint8_t flags;
        bool hundredths;
        bool fixed;
    };
    for (const Case& c : {Case{2, 0, true, true}, Case{13, 0, true, true}, Case{14, 0, true, true},
                          Case{16, 0, true, true}, Case{6, 0, true, false}, Case{7, 0, true, false},
                          Case{8, 0, true, false}, Case{9, 0, true, false}, Case{10, 0, true, false},
                          Case{11, 0, true, false}, Case{17, 0, true, false}, Case{18, 0, true, false},
                          Case{3, 0, false, false}, Case{5, 0, false, false}, Case{12, 0, false, false},
                          Case{21, '1', false, false}, Case{22, 1, false, false}}) {
        SCOPED_TRACE(c.index);
        auto pane = Pane(CreateIndicator(c.index, c.flags), bars);
        // The pane was given divisor 1000 with 3 decimals, and an indicator whose values are in
        // hundredths overrides both. A stored 10000 thus reads 100.00, whereas price-like values
        // keep the chart's own scale.
        EXPECT_EQ(pane->divisor, c.hundredths ? 100 : 1000);
        EXPECT_EQ(pane->decimals, c.hundredths ? 2 : 3);
        if (c.fixed) {
            EXPECT_EQ(pane->minValue, 0);
            EXPECT_EQ(pane->maxValue, 10000);
        } else {
            // The base rule over the visible bars: the lines' own extremes.
            std::int32_t lo = INT32_MAX, hi = INT32_MIN;
            for (const auto& line : pane->indicator->lines)
                for (int i = pane->firstVisible; i < pane->pointCount; ++i) {
                    const std::int32_t v = line[std::size_t(i)];
                    // Counting the missing marker as a value would stretch the expected range.
                    if (v == M) continue;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
            EXPECT_EQ(pane->maxValue, hi);
            // If all visible values are equal, the lower bound becomes half of the upper, so 500
            // gives 250 to 500 and the pane has a height to scale by.
            EXPECT_EQ(pane->minValue, hi == lo ? hi / 2 : lo);
        }
    }
}

TEST_F(IndicatorPaneClasses, WrLegendShowsPercentRAndLeavesLinesThatAreOffBlank) {
    // Ten bars between 100 and 200; the last closes at the high, then one at the low.
    std::vector<BARRECORD> bars;
    for (int i = 0; i < 10; ++i) bars.push_back({i, 150, 200, 100, 150, 10, 0});
    // The default period is 10, so the tenth bar, index 9, is the first with a value.
    bars.back().close = 200;
    auto pane = Pane(new CTechAnalysisWR, bars);
    // The line stores where the close lies between low and high: (200 - 100) / (200 - 100) is
    // 10000 in hundredths. The legend shows %R, the distance from the high, and so turns it round
    // to 0.00.
    EXPECT_EQ(pane->indicator->lines[0][9], 10000);
    RecordingDc dc(700, 300);
    pane->SetCursorBar(9, nullptr, &dc);
    std::vector<std::string> texts = dc.Texts();
    // Four texts and not six: the two lines with period 0 contribute their names but no values.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "10WR");
    EXPECT_EQ(texts[1], "0.00");
    EXPECT_EQ(texts[2], "0WR");
    EXPECT_EQ(texts[3], "0WR");

    bars.back().close = 100;
    // The close now equals the low, so the stored value falls to 0 and the legend shows 100.00.
    BARSET set{10, 9, bars.data()};
    pane->SetBars(&set, nullptr);
    EXPECT_EQ(pane->indicator->lines[0][9], 0);
    dc.Clear();
    // The cursor set earlier still stands at bar 9, so the legend can be drawn without setting it
    // again.
    pane->DrawLegendLine(&dc);
    EXPECT_EQ(dc.Texts()[1], "100.00");
    EXPECT_NE(pane->indicator->paneFlags & CTechAnalysisObj::kMirroredAxis, 0);
}

TEST_F(IndicatorPaneClasses, SpreadLegendAndValuesFollowTheFlags) {
    // One set of records serves both kinds: the spread reads the open field, 5 and -7, and the
    // ratio reads the close field, 120 and 130.
    std::vector<BARRECORD> records = {{0, 5, 0, 0, 120, 0, 0}, {1, -7, 0, 0, 130, 0, 0}};
    auto pane = Pane(CreateIndicator(22, 2), records);
    EXPECT_EQ(pane->indicator->name, "Spread");
    EXPECT_EQ(pane->indicator->lines[0], (std::vector<std::int32_t>{5, -7}));
    RecordingDc dc(700, 300);
    pane->SetCursorBar(1, nullptr, &dc);
    // With divisor 1000 and 3 decimals, -7 is shown as -0.007; a value smaller than one unit must
    // keep its sign.
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"Spread", "-0.007"}));

    auto ratio = Pane(CreateIndicator(22, 1), records);
    EXPECT_EQ(ratio->indicator->lines[0], (std::vector<std::int32_t>{120, 130}));
    dc.Clear();
    ratio->SetCursorBar(0, nullptr, &dc);
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"Ratio", "0.120"}));
}

// The tick chart's kind decides the lines: the price and the day's
// volume-weighted average, restarting on a new day, or bid and ask.
TEST_F(IndicatorPaneClasses, TickLinesFollowTheCreationFlags) {
    // The day change depends on local time, so the zone is fixed. POSIX counts offsets westwards,
    // which makes CST-8 eight hours ahead of UTC.
    setenv("TZ", "CST-8", 1);
    tzset();
    // 2026-12-18 13:59 and 14:00 Beijing time, then 08:00 the next day.
    const std::int32_t day = 1797573540;
    // The first two ticks straddle 14:00 on one day and must share an average; the third belongs
    // to the next day.
    const std::vector<BARRECORD> ticks = {{day, 100, 90, 0, 0, 2, 0},
                                          {day + 60, 110, 95, 0, 0, 1, 0},
                                          {day + 18 * 3600 + 60, 200, 190, 0, 0, 5, 0}};
    auto price = Pane(CreateIndicator(21, '1'), ticks);
    EXPECT_EQ(price->indicator->lines[0], (std::vector<std::int32_t>{100, 110, 200}));
    // The second average is 310 / 3, cut to 103. The third starts over at 200; carried on from the
    // day before it would be (310 + 1000) / 8 = 163.
    EXPECT_EQ(price->indicator->lines[1], (std::vector<std::int32_t>{100, 103, 200}));  // (200 + 110) / 3
    auto bidAsk = Pane(CreateIndicator(21, 0x40), ticks);
    EXPECT_EQ(bidAsk->indicator->lines[0], (std::vector<std::int32_t>{100, 110, 200}));
    // In this kind the second line shows the record's volume field, 2, 1 and 5, unaveraged.
    EXPECT_EQ(bidAsk->indicator->lines[1], (std::vector<std::int32_t>{2, 1, 5}));
}

// Lines drawn across the whole plot at one height, other than the grid rows: the reference lines.
std::vector<Color> FullWidthLineColours(const std::vector<DrawRecord>& records, const CDrawIndicatorPane& pane) {
    std::vector<Color> out;
    for (const DrawRecord& r : records)
        if (r.kind == DrawRecord::Line && r.points.size() == 2 && r.points[0].y == r.points[1].y &&
            r.color != SysColor(16) &&
            r.points[0].x == pane.plotRect.left && r.points[1].x == pane.plotRect.right)
            out.push_back(r.color);
    return out;
}

TEST_F(IndicatorPaneClasses, MacdBarsStandOnTheZeroLevelInTheirColours) {
    // A quickening rise and then a fall: bars above zero first, below it later.
    std::vector<BARRECORD> bars;
    for (int i = 0; i < 80; ++i) {
        // The price climbs from 1000 to 3401 at ever larger steps, is 3500 at bar 50 and then
        // loses 40 a bar, which carries the histogram from one side of zero to the other.
        const std::int32_t c = i < 50 ? 1000 + i * i : 3500 - 40 * (i - 50);
        bars.push_back({i, c, c, c, c, 1, 0});
    }
    auto pane = Pane(new CTechAnalysisMACD, bars);
    RecordingDc dc(700, 300);
    pane->Draw(&dc, kPosition);
    const int zeroY = pane->ValueToY(0);
    // The one reference line is the zero level, drawn in the same colour as the bars below it.
    EXPECT_EQ(FullWidthLineColours(dc.Records(), *pane), std::vector<Color>{Id(51)});
    int up = 0, down = 0;
    for (const DrawRecord& r : dc.RecordsOf(DrawRecord::Line)) {
        // A histogram bar is recognised as a vertical line whose first point lies on the zero
        // level; the curves and the horizontal lines are passed over.
        if (r.points.size() != 2 || r.points[0].x != r.points[1].x || r.points[0].y != zeroY) continue;
        if (r.points[1].y < zeroY) {
            EXPECT_EQ(r.color, Id(50));
            ++up;
        } else {
            EXPECT_EQ(r.color, Id(51));
            ++down;
        }
    }
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);
    // Only bars with a value: the first 33 have none.
    const std::vector<std::int32_t>& bar = pane->indicator->lines[2];
    // Zero values are left out of the count because they draw no bar, as are bars scrolled off to
    // the left of the first visible one.
    const int valued = int(std::count_if(bar.begin() + pane->firstVisible, bar.end(),
                                         [](std::int32_t v) { return v != M && v != 0; }));
    EXPECT_EQ(up + down, valued);
}

TEST_F(IndicatorPaneClasses, TickHasNoReferencesAndDmiDrawsItsOwn) {
    const std::vector<BARRECORD> bars = Walk(60);
    auto tick = Pane(CreateIndicator(21, '1'), bars);
    RecordingDc dc(700, 300);
    tick->Draw(&dc, kPosition);
    EXPECT_TRUE(FullWidthLineColours(dc.Records(), *tick).empty());
    EXPECT_FALSE(dc.RecordsOf(DrawRecord::Polyline).empty());

    auto dmi = Pane(new CTechAnalysisDMI, bars);
    dc.Clear();
    dmi->Draw(&dc, kPosition);
    // The two entries are DMI's reference levels, 2000 and 5000, both in one colour.
    EXPECT_EQ(FullWidthLineColours(dc.Records(), *dmi), (std::vector<Color>{Id(52), Id(52)}));
}

// Garbage under every indicator's section: letters, negatives, zeros and
// huge or overlong lists. Nothing crashes, nothing is drawn outside the
// pane, and an indicator whose periods are unusable draws no curve at all.
TEST_F(IndicatorPaneClasses, GarbageStoredListsDrawNothingWrong) {
    const std::vector<std::string> garbage = {
        "abc;x;", "-5;-1;-30;-2;-9;", "0;0;0;0;0;", "2147483647;2147483647;2147483647;2147483647;2147483647;",
        "99999999999999;1;1;", "3;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;", ";;;",
    };
    const std::vector<BARRECORD> bars = Walk(90);
    for (const std::string& value : garbage) {
        // The profile is emptied for each round, so that no list from the round before remains.
        TempFolder::Put("km.cfg", "");
        for (int index = 1; index <= 20; ++index) WriteProfileString(std::string(IndicatorName(index)), "日线", value);
        WriteProfileString("KLINE", "日线", value);
        WriteProfileString("VOL", "日线", value);
        std::vector<CTechAnalysisObj*> made;
        for (int index = 1; index <= 20; ++index) made.push_back(CreateIndicator(index, 0));
        made.push_back(CreateIndicatorByName("KLINE", 0));
        made.push_back(CreateIndicatorByName("VOL", 0));
        for (CTechAnalysisObj* indicator : made) {
            SCOPED_TRACE(indicator->name + " with " + value);
            // Parameters have to be loaded before the pane gets its bars, because the lines are
            // computed then.
            indicator->LoadParams("日线");
            // In these three each period belongs to a line of its own, so an unusable one switches
            // off just that line and the others may still draw. In the rest, one unusable period
            // spoils the whole result.
            const bool perLine = indicator->name == "W%R" || indicator->name == "KLINE" || indicator->name == "VOL";
            // Huge periods do not count as unusable here; for them the test asks only that nothing
            // crashes or leaves the pane.
            const bool unusable = std::any_of(indicator->params.begin(), indicator->params.end(),
                                              [](std::int32_t p) { return p < 1; });
            auto pane = Pane(indicator, bars);
            RecordingDc dc(800, 400);
            // Index 89 is the last of the 90 bars. No device is passed, so the drawing is left to
            // the next call.
            pane->SetCursorBar(89, nullptr, nullptr);
            pane->Draw(&dc, kPosition);
            // The recorder's 800 by 400 surface is larger than the 604 by 200 pane, leaving room
            // for a stray point to show up. Points on the right and bottom edges are accepted.
            for (const DrawRecord& r : dc.Records())
                for (const Point& p : r.points) {
                    EXPECT_GE(p.x, kPosition.left);
                    EXPECT_LE(p.x, kPosition.right);
                    EXPECT_GE(p.y, kPosition.top);
                    EXPECT_LE(p.y, kPosition.bottom);
                }
            if (unusable && !perLine) {
                for (const auto& line : pane->indicator->lines)
                    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](std::int32_t v) { return v == M; }));
                EXPECT_TRUE(dc.RecordsOf(DrawRecord::Polyline).empty());
            }
        }
    }
}

// Adds an empty profile and dialog automation to the pane fixture. A test registers a handler for
// a dialog, opens it through a pane or an indicator, and then compares the stored text with the
// parameters and lines.
class IndicatorEditParams : public IndicatorPaneClasses {
protected:
    void SetUp() override {
        IndicatorPaneClasses::SetUp();
        TempFolder::Put("km.cfg", "");
        Automation::SetEnabled(true);
    }
    void TearDown() override {
        Automation::Reset();
        Automation::SetEnabled(false);
        IndicatorPaneClasses::TearDown();
    }
    // A missing entry comes back as an empty string, and the test of all the dialogs relies on
    // that to show that a period was not written.
    static std::string Stored(const std::string& section, const std::string& key) {
        std::string value;
        ReadProfileString(section, key, value);
        return value;
    }
    // Goes through focus, selection and key presses as a user would, with the old text selected so
    // that typing replaces it.
    static void Retype(Dialog& d, UINT id, const std::string& text) {
        d.SetFocusTo(id);
        d.Item<Edit>(id)->SetSel(0, -1);
        TypeText(d, text);
    }
};

TEST_F(IndicatorEditParams, DoubleClickOpensTheDialogAndOkRecomputesForThatPeriodOnly) {
    // Stores two of the three periods on purpose: the third keeps its default, and the dialog
    // therefore shows 12, 26 and 9.
    WriteProfileString("MACD", "日线", "12;26;");
    WriteProfileString("MACD", "周线", "8;17;5;");
    const std::vector<BARRECORD> bars = Walk(60);
    auto* macd = new CTechAnalysisMACD;
    macd->LoadParams("日线");
    auto pane = Pane(macd, bars);
    ASSERT_EQ(pane->indicator->lines[1][20], M);  // DEA from bar 26 + 9 - 2 = 33 on
    std::vector<std::string> shown;
    Automation::OnDialog(IDD_MACD_PARAM, [&](Dialog& d) {
        // The field texts are collected before anything is typed, so they show what the dialog was
        // opened with.
        for (UINT id = IDC_PARAM_FIRST; id < IDC_PARAM_FIRST + 3; ++id) shown.push_back(d.GetDlgItemText(id));
        Retype(d, IDC_PARAM_FIRST + 1, "10");
        Retype(d, IDC_PARAM_FIRST + 2, "3");
        PressKey(d, Qt::Key_Return);
    });
    pane->OnDblClk(0, nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"12", "26", "9"}));
    // The profile keeps the order in which the values stood in the dialog, even though the second
    // is now smaller than the first.
    EXPECT_EQ(Stored("MACD", "日线"), "12;10;3;");
    EXPECT_EQ(Stored("MACD", "周线"), "8;17;5;");
    // Stored 12 and 10 are swapped into order when computed.
    EXPECT_EQ(pane->indicator->params, (std::vector<std::int32_t>{10, 12, 3}));
    CTechAnalysisMACD expected;
    expected.params = {10, 12, 3};
    // Comparing with a full pass of a fresh MACD shows that every bar was recomputed, with no
    // values of the old periods left behind.
    EXPECT_EQ(pane->indicator->lines, FullPass(expected, bars));
    EXPECT_NE(pane->indicator->lines[1][20], M);  // from bar 12 + 3 - 2 = 13 on
}

TEST_F(IndicatorEditParams, CancelWritesNothingAndKeepsTheLines) {
    const std::vector<BARRECORD> bars = Walk(60);
    auto pane = Pane(new CTechAnalysisRSI, bars);
    const auto before = pane->indicator->lines;
    // The edit is made before Escape, so there is a change to discard.
    Automation::OnDialog(IDD_RSI_PARAM, [&](Dialog& d) {
        Retype(d, IDC_PARAM_FIRST, "9");
        PressKey(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(pane->indicator->EditParams());
    // Cancel does not even write the defaults: the profile is as empty as SetUp left it.
    EXPECT_EQ(TempFolder::Contents("km.cfg"), "");
    EXPECT_EQ(pane->indicator->params, (std::vector<std::int32_t>{6, 12}));
    EXPECT_EQ(pane->indicator->lines, before);
}

TEST_F(IndicatorEditParams, BollStoresOnlyItsPeriodAndKeepsTheWidth) {
    const std::vector<BARRECORD> bars = Walk(60);
    auto* boll = new CTechAnalysisBOLL;
    // The second parameter is the band width, which the dialog does not offer. A value other than
    // the default shows that OK leaves it alone.
    boll->params[1] = 3;
    auto pane = Pane(boll, bars);
    Automation::OnDialog(IDD_BOLL_PARAM, [&](Dialog& d) {
        Retype(d, IDC_PARAM_FIRST, "15");
        PressKey(d, Qt::Key_Return);
    });
    pane->OnDblClk(0, nullptr);
    // No parameters were loaded, so the indicator stores under the daily period, its default key.
    EXPECT_EQ(Stored("BOLL", "日线"), "15;");
    EXPECT_EQ(pane->indicator->params, (std::vector<std::int32_t>{15, 3}));
}

TEST_F(IndicatorEditParams, EveryIndicatorWithADialogOpensItsOwn) {
    struct Case {
        std::string name;
        UINT id;
    };
    const std::vector<Case> cases = {
        {"MACD", IDD_MACD_PARAM}, {"DMI", IDD_DMI_PARAM},   {"DMA", IDD_DMA_PARAM},   {"EXPMA", IDD_EXPMA_PARAM},
        {"TRIX", IDD_TRIX_PARAM}, {"BRAR", IDD_BRAR_PARAM}, {"CR", IDD_CR_PARAM},     {"VR", IDD_VR_PARAM},
        {"EMV", IDD_EMV_PARAM},   {"WVAD", IDD_WVAD_PARAM}, {"RSI", IDD_RSI_PARAM},   {"W%R", IDD_WR_PARAM},
        {"KDJ", IDD_KDJ_PARAM},   {"CCI", IDD_CCI_PARAM},   {"ROC", IDD_ROC_PARAM},   {"MIKE", IDD_MIKE_PARAM},
        {"BOLL", IDD_BOLL_PARAM}, {"KLINE", IDD_KLINE_MA_PARAM}, {"VOL", IDD_VOLUME_MA_PARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Obj obj(CreateIndicatorByName(c.name, 0));
        ASSERT_NE(obj, nullptr);
        // A key other than the daily default, so that the last check can tell whether the value
        // went to the period that was set.
        obj->periodKey = "5分钟";
        bool opened = false;
        // The handler is tied to this case's dialog, so it does not run if the indicator opens a
        // different one. Accepting unchanged values still writes them to the profile.
        Automation::OnDialog(c.id, [&](Dialog& d) {
            opened = true;
            PressKey(d, Qt::Key_Return);
        });
        EXPECT_TRUE(obj->EditParams());
        EXPECT_TRUE(opened);
        EXPECT_FALSE(Stored(c.name, "5分钟").empty());
        EXPECT_TRUE(Stored(c.name, "日线").empty());
    }
    // OBV, ASI and SAR offer no dialog, so the call returns false with no handler registered.
    for (int index : {9, 10, 15}) {
        Obj none(CreateIndicator(index, 0));
        EXPECT_FALSE(none->EditParams()) << index;
    }
    for (int flags : {int('1'), 1, 2}) {
        // The flag picks the class: '1' belongs to the tick indicator at index 21, 1 and 2 to the
        // ratio and the spread at index 22.
        Obj series(CreateIndicator(flags == '1' ? 21 : 22, std::uint8_t(flags)));
        EXPECT_FALSE(series->EditParams());
    }
}

}  // namespace
