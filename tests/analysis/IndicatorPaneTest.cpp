// The chart pane: bar slots, scrolling, strip or whole repaints after new
// bars, the indicator swap, the hit test and what the painters draw.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analysis/DrawIndicatorPane.h"
#include "analysis/PriceIndicators.h"
#include "draw/TableFixture.h"

using namespace platform;

namespace {

// Position 0..604 wide with margins 2 and 2: a plot 600 pixels wide.
const Rect kPosition{0, 0, 604, 200};
// Left, top, right and bottom: 604 - 2 - 2 leaves the plot 600 wide.
const Rect kMargins{2, 2, 2, 10};

std::vector<BARRECORD> Rising(int n, std::int32_t base = 1000) {
    std::vector<BARRECORD> out;
    for (int i = 0; i < n; ++i) {
        const std::int32_t c = base + 10 * i;
        out.push_back({i + 1, c - 5, c + 10, c - 10, c, 100 + i, 0});
    }
    return out;
}

class IndicatorPaneTest : public TableFixture {};

TEST_F(IndicatorPaneTest, SlotsAndBodiesFollowTheSpacing) {
    CDrawIndicatorPane pane(kPosition, kMargins, "KLINE", 0);
    ASSERT_EQ(pane.plotRect.Width(), 600);
    // The pane keeps five slots free at the right. pointPos has one entry more than there are
    // slots, and the last one is the plot's right edge, not a bar.
    EXPECT_EQ(pane.gridCount, 69);  // 598 / 8 − 5
    EXPECT_EQ(pane.pointPos.size(), 70u);
    EXPECT_EQ(pane.pointPos[0], pane.plotRect.left + 2 + 3);
    EXPECT_EQ(pane.pointPos[69], pane.plotRect.right);
    EXPECT_EQ(pane.acceptsTools, 1);
    EXPECT_EQ(pane.rowCount, 3);
    EXPECT_EQ(pane.plotRect.top, kPosition.top + 2 + 12);
    struct Case {
        int spacing, body;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{5, 3}, Case{6, 5}, Case{7, 5},
                          Case{8, 7}, Case{10, 7}})
        EXPECT_EQ(BodyWidthForSpacing(c.spacing), c.body) << c.spacing;
    EXPECT_EQ(pane.SetBarSpacing(0, nullptr), 0);
    EXPECT_EQ(pane.barSpacing, 8);
    // With no bars the pane asks for every slot plus the averages' warm-up.
    EXPECT_EQ(pane.GetBarsNeeded(), 69 + 20);
    // The plot is 46 wide, so 44 / 8 = 5 slots less the five kept free leave none. GetBarX then
    // answers -1, as it does for a bar out of view.
    CDrawIndicatorPane narrow(Rect{0, 0, 50, 100}, kMargins, "KLINE", 0);
    EXPECT_EQ(narrow.gridCount, 0);
    EXPECT_EQ(narrow.GetBarX(0), -1);
}

TEST_F(IndicatorPaneTest, MoreBarsThanSlotsShowTheNewestAndRepaintWhole) {
    CDrawIndicatorPane pane(kPosition, kMargins, "KLINE", 0);
    auto bars = Rising(100);
    BARSET set{100, 0, bars.data()};
    pane.SetBars(&set, nullptr);
    // 100 bars in 69 slots put bar 31 first. The value range comes from the visible bars alone,
    // which is why the minimum is the low of bar 31 and not of bar 0.
    EXPECT_EQ(pane.firstVisible, 31);
    EXPECT_EQ(pane.GetBarX(31), pane.pointPos[0]);
    EXPECT_EQ(pane.GetBarX(30), -1);
    EXPECT_EQ(pane.maxValue, bars[99].high);
    EXPECT_EQ(pane.minValue, bars[31].low);
    // Emptied so that the next call has to set it. Only bar 99 is marked as changed, yet with more
    // bars than slots the whole pane is repainted.
    pane.bounds = Rect{};
    set.firstChanged = 99;
    pane.SetBars(&set, nullptr);
    EXPECT_EQ(pane.firstVisible, 31);
    EXPECT_EQ(pane.bounds, pane.position);
}

TEST_F(IndicatorPaneTest, ATailChangeInsideTheRangeRepaintsOnlyItsStrip) {
    CDrawIndicatorPane pane(kPosition, kMargins, "KLINE", 0);
    auto bars = Rising(30);
    BARSET set{30, 0, bars.data()};
    pane.SetBars(&set, nullptr);
    EXPECT_EQ(pane.firstVisible, 0);
    const std::int32_t max = pane.maxValue, min = pane.minValue;
    bars[29].close -= 3;  // inside the range
    set.firstChanged = 29;
    pane.SetBars(&set, nullptr);
    EXPECT_EQ(pane.maxValue, max);
    EXPECT_EQ(pane.minValue, min);
    const int x = pane.pointPos[29];
    // The body is 7 wide and starts 3 left of the slot's centre; the strip adds another 7 on each
    // side, 21 in all. This holds only while the scale stays, since a new maximum or minimum moves
    // each bar.
    EXPECT_EQ(pane.bounds.left, x - 3 - 7);
    EXPECT_EQ(pane.bounds.right, x - 3 + 7 + 7);
    // A new high moves the scale: the whole pane.
    bars[29].high = max + 100;
    pane.SetBars(&set, nullptr);
    EXPECT_EQ(pane.maxValue, max + 100);
    EXPECT_EQ(pane.bounds, pane.position);
}

TEST_F(IndicatorPaneTest, CursorScrollsTheBarIntoView) {
    CDrawIndicatorPane pane(kPosition, kMargins, "KLINE", 0);
    auto bars = Rising(200);
    BARSET set{200, 0, bars.data()};
    pane.SetBars(&set, nullptr);
    ASSERT_EQ(pane.firstVisible, 131);
    pane.SetCursorBar(100, nullptr, nullptr);
    // Bar 100 lies left of the view, so it becomes the first visible one. Going to bar 199 scrolls
    // only until it fills the last slot, 199 - 69 + 1 = 131.
    EXPECT_EQ(pane.firstVisible, 100);
    EXPECT_EQ(pane.bounds, pane.legendRect);
    pane.SetCursorBar(199, nullptr, nullptr);
    EXPECT_EQ(pane.firstVisible, 131);
    // A bar hit answers the bar's index plus one, which keeps 0 free for a miss: slot 2 is bar 133
    // and gives 134. The space right of the last slot hits no bar, but the tool hit test accepts
    // it.
    EXPECT_EQ(pane.HitTest(pane.pointPos[2], pane.plotRect.top + 5, nullptr, 1), 131 + 2 + 1);
    EXPECT_EQ(pane.HitTest(pane.pointPos[2], pane.plotRect.top + 5, nullptr, 0), 0);
    EXPECT_EQ(pane.HitTest(pane.plotRect.right - 1, pane.plotRect.top + 1, nullptr, CDrawObj::kToolHitTest), 1);
    EXPECT_EQ(pane.HitTest(pane.plotRect.right - 1, pane.plotRect.top + 1, nullptr, 1), 0);
}

TEST_F(IndicatorPaneTest, AnIndicatorOfTheSameNameIsRefused) {
    CDrawIndicatorPane pane(kPosition, kMargins, 4, 0);  // EXPMA
    auto bars = Rising(40);
    BARSET set{40, 0, bars.data()};
    pane.SetBars(&set, nullptr);
    // A refused indicator stays with the caller, so the test holds it in a unique_ptr. The
    // accepted one below is a plain pointer that the pane keeps.
    auto same = std::make_unique<CTechAnalysisEXPMA>();
    EXPECT_FALSE(pane.SetIndicator(same.get(), nullptr, 100, 2));
    auto* boll = new CTechAnalysisBOLL;
    ASSERT_TRUE(pane.SetIndicator(boll, nullptr, 100, 2));
    EXPECT_EQ(pane.indicator, boll);
    EXPECT_EQ(pane.divisor, 100);
    // The swap computes the new lines from the bars the pane already has. The closes rise evenly,
    // so the mean of bars 20 to 39 equals the mean of the first and last. Index 19 is the first
    // full window of 20, and 18 is still missing.
    EXPECT_EQ(boll->lines[0][39], (bars[20].close + bars[39].close) / 2);
    EXPECT_NE(boll->lines[0][18], boll->lines[0][19]);
    EXPECT_TRUE(pane.HasScale());
}

TEST_F(IndicatorPaneTest, EmptyRangesDrawNoScaleAndHiddenVolumeNothing) {
    CDrawIndicatorPane pane(kPosition, kMargins, "KLINE", 0);
    RecordingDc dc(700, 300);
    pane.Draw(&dc, pane.position);
    // The frame only: no labels, no candles from an empty range.
    EXPECT_TRUE(dc.RecordsOf(DrawRecord::Text).empty());
    EXPECT_TRUE(dc.RecordsOf(DrawRecord::Rect).empty());

    CDrawIndicatorPane hidden(kPosition, kMargins, "VOL", 0x41);
    auto bars = Rising(10);
    BARSET set{10, 0, bars.data()};
    hidden.SetBars(&set, nullptr);
    RecordingDc dc2(700, 300);
    hidden.Draw(&dc2, hidden.position);
    EXPECT_TRUE(dc2.RecordsOf(DrawRecord::Rect).empty());
    EXPECT_TRUE(dc2.RecordsOf(DrawRecord::Text).empty());
}

TEST_F(IndicatorPaneTest, CandlesAndVolumeBarsPaintTheVisibleBarsOnly) {
    CDrawIndicatorPane price(kPosition, kMargins, "KLINE", 0);
    CDrawIndicatorPane volume(kPosition, kMargins, "VOL", 0);
    auto bars = Rising(100);
    bars[99].close = bars[99].open - 1;  // one falling bar
    BARSET set{100, 0, bars.data()};
    price.SetBars(&set, nullptr);
    volume.SetBars(&set, nullptr);
    RecordingDc dc(700, 300);
    price.Draw(&dc, price.position);
    const auto bodies = dc.RecordsOf(DrawRecord::Rect);
    ASSERT_EQ(bodies.size(), 69u);
    EXPECT_EQ(bodies.back().fillColor, SysColor(9));
    EXPECT_EQ(bodies.front().fillColor, SysColor(55));
    // Only bodies meeting the clip are painted.
    RecordingDc strip(700, 300);
    // Exactly the 7 pixels of one body. The slots are 8 apart, so the bodies next to it stay
    // outside the clip.
    const Rect clip{price.pointPos[10] - 3, 0, price.pointPos[10] + 4, 200};
    price.Draw(&strip, clip);
    EXPECT_EQ(strip.RecordsOf(DrawRecord::Rect).size(), 1u);
    RecordingDc vdc(700, 300);
    volume.Draw(&vdc, volume.position);
    EXPECT_EQ(vdc.RecordsOf(DrawRecord::Rect).size(), 69u);
    // Volume bars stand on zero, so the scale starts there and not at the smallest visible volume.
    EXPECT_EQ(volume.minValue, 0);
    EXPECT_EQ(volume.maxValue, bars[99].volume);
}

TEST_F(IndicatorPaneTest, LegendShowsNamesAndLeavesMissingValuesBlank) {
    CDrawIndicatorPane pane(kPosition, kMargins, "KLINE", 0);
    pane.divisor = 100;
    pane.decimals = 2;
    auto bars = Rising(7);
    BARSET set{7, 0, bars.data()};
    pane.SetBars(&set, nullptr);
    RecordingDc dc(700, 300);
    pane.SetCursorBar(6, nullptr, &dc);
    const auto texts = dc.Texts();
    // Seven bars fill the average of 5 only. The other two show their name without a value, which
    // makes three names and one number.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "5PMA");
    EXPECT_EQ(texts[1], "10.40");  // (1020 + … + 1060) / 5 / 100
    EXPECT_EQ(texts[2], "10PMA");
    EXPECT_EQ(texts[3], "20PMA");
}

}  // namespace
