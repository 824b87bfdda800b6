// The minute-chart panel base and panels: layout tables, hit test, the
// search helpers, the price scales and what the painters draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw/TableFixture.h"
#include "intraday/DrawMinuteBase.h"
#include "intraday/DrawMinuteBuySell.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteVolRatio.h"
#include "intraday/DrawMinuteVolume.h"

using namespace platform;

namespace {

// With no margins the plot fills the whole rectangle, so the expected pixels follow directly from
// its edges.
constexpr Rect kNoMargins{0, 0, 0, 0};

// The arrays' pointers live in the test (a SERIESDATA only points at them).
struct Arrays {
    // The Arrays object must outlive every SERIESDATA made from it, so the tests keep it in a
    // named local. A temporary would leave the pointer dangling after the statement.
    Arrays(std::initializer_list<const std::int32_t*> list) : pointers(list) {}
    std::vector<const std::int32_t*> pointers;
};

// `first` is the index from which the values are new: 0 for a whole series, later for a push that
// changes only the tail.
SERIESDATA Series(int count, int first, std::int32_t ref, std::int32_t max, std::int32_t min, const Arrays& arrays) {
    SERIESDATA d;
    d.count = count;
    d.first = first;
    d.ref = ref;
    d.max = max;
    d.min = min;
    d.nArrays = int(arrays.pointers.size());
    d.arrays = arrays.pointers.data();
    return d;
}

class MinutePanelsTest : public TableFixture {};

}  // namespace

TEST(MinuteBase, TwoHundredFortyOnePointsOnFourHundredEightyTwoPixels) {
    // The 482 pixels give each of the 241 points two, and a point sits on the second of its pair:
    // point i is at left + 2i + 1, so point 120 is at 10 + 241 = 251.
    CDrawMinuteBase panel(Rect{10, 0, 492, 200}, kNoMargins);
    ASSERT_EQ(panel.pointCount, 241);
    EXPECT_EQ(panel.GetPointPos(0), 11);
    EXPECT_EQ(panel.GetPointPos(240), 491) << "left + 481 clamped to right - 1";
    EXPECT_EQ(panel.GetPointPos(120), 251);
    // An index outside the points gives -1 rather than the nearest edge.
    EXPECT_EQ(panel.GetPointPos(-1), -1);
    EXPECT_EQ(panel.GetPointPos(241), -1);
    ASSERT_EQ(panel.gridCount, 8);
    EXPECT_EQ(panel.GetGridPos(0), 10);
    // A grid line stands at every thirtieth point. Only the outer two differ, lying on the panel's
    // edges instead of on points 0 and 240.
    for (int j = 1; j < 8; ++j) EXPECT_EQ(panel.GetGridPos(j), panel.GetPointPos(30 * j)) << j;
    EXPECT_EQ(panel.GetGridPos(8), 492);
    EXPECT_EQ(panel.GetGridPos(9), -1);
}

TEST(MinuteBase, FewerThanThirtyPointsGiveOneGridLineAtTheRightEdge) {
    CDrawMinuteBase panel(Rect{0, 0, 300, 200}, kNoMargins);
    panel.SetPointCount(20);
    // No whole grid step fits, yet the position list still holds one entry, so code that reads the
    // last grid position finds the right edge.
    EXPECT_EQ(panel.gridCount, 0);
    ASSERT_EQ(panel.gridPos.size(), 1u);
    EXPECT_EQ(panel.gridPos[0], 300);
}

TEST(MinuteBase, GridModeTwoKeepsTheRowCountEvenAndRecomputesAFixedRowHeight) {
    CDrawMinuteBase panel(Rect{0, 0, 300, 180}, kNoMargins);
    // The mode has to be set before SetRowCount, which applies the even-count rule and turns 9
    // rows into 8.
    panel.gridMode = 2;
    panel.SetRowCount(9, 1);
    EXPECT_EQ(panel.rowCount, 8);
    EXPECT_EQ(panel.rowHeight, 180 / 8);
    ASSERT_EQ(panel.rowPos.size(), 9u);
    EXPECT_EQ(panel.rowPos.front(), 180);
    EXPECT_EQ(panel.rowPos.back(), 0);
    // The row height is cut to 22 pixels, but the positions do not add up that cut value: four
    // rows of 22 would put the middle at 92, not at 90.
    EXPECT_EQ(panel.rowPos[4], 90);
}

TEST(MinuteBase, EmptyOrDegenerateGeometryGivesEmptyPanelsWithoutDividingByZero) {
    RecordingDc dc;
    const std::int32_t values[] = {1, 2, 3};
    const std::int32_t* arrays[] = {values, values};
    struct Case {
        const char* name;
        Rect rect;
        Rect margins;
        int points;
    };
    // Each case makes a different divisor or extent useless: a single point leaves no interval, a
    // zero height no pixels, and margins of 10 + 10 exceed a height of 15.
    const Case cases[] = {{"one point", {0, 0, 300, 200}, kNoMargins, 1},
                          {"no height", {0, 0, 300, 0}, kNoMargins, 241},
                          {"shorter than its margins", {0, 0, 300, 15}, {70, 10, 70, 10}, 241}};
    for (const Case& c : cases) {
        CDrawMinutePrice panel(c.rect, c.margins, true);
        panel.SetPointCount(c.points);
        // Asking for zero rows adds one more possible zero divisor to every case.
        panel.SetRowCount(0, 1);
        const Arrays both{arrays[0], arrays[1]};
        SERIESDATA d = Series(3, 0, 2, 3, 1, both);
        // Setting data must also survive the bad geometry, since the scale work happens before
        // anything is drawn.
        panel.SetData(&d, nullptr);
        dc.Clear();
        panel.Draw(&dc, Rect{0, 0, 800, 600});
        EXPECT_TRUE(dc.Records().empty()) << c.name;
        EXPECT_FALSE(panel.CanPaint()) << c.name;
    }
}

TEST(MinuteBase, HitTestGivesTheColumnOnlyWhenSelected) {
    CDrawMinuteBase panel(Rect{0, 0, 482, 200}, kNoMargins);
    // The result is the column plus one, which leaves 0 free to mean no hit. The last argument
    // says whether the panel is selected.
    EXPECT_EQ(panel.HitTest(100, 50, nullptr, 0), 0);
    EXPECT_EQ(panel.HitTest(0, 50, nullptr, 1), 1) << "column 0 starts at the plot's left";
    // Point 10 is at pixel 21, the second pixel of column 10, so it gives 11. Pixel 22 already
    // belongs to column 11 and gives 12.
    EXPECT_EQ(panel.HitTest(panel.GetPointPos(10), 50, nullptr, 1), 11);
    EXPECT_EQ(panel.HitTest(panel.GetPointPos(10) + 1, 50, nullptr, 1), 12);
    EXPECT_EQ(panel.HitTest(100, 200, nullptr, 1), 0) << "the bottom edge is outside";
}

TEST(MinuteBase, FindMaxMinSkipsMissingValuesAndFindMaxDeviationDoesNot) {
    const std::int32_t values[] = {5, 0x7FFFFFFF, -3, 9};
    std::int32_t min = 100;
    // The range runs from the second argument up to but not including the third. The fourth
    // argument and min are starting values that the array can only widen, and 0x7FFFFFFF is passed
    // over.
    EXPECT_EQ(CDrawMinuteBase::FindMaxMin(values, 0, 4, 0, &min), 9);
    EXPECT_EQ(min, -3);
    // An empty range returns the starting maximum unchanged.
    EXPECT_EQ(CDrawMinuteBase::FindMaxMin(values, 2, 2, 7, &min), 7);
    // Here the missing value counts like any other, so a caller has to keep it out of the range.
    EXPECT_EQ(CDrawMinuteBase::FindMaxDeviation(values, 0, 4, 0, 0), 0x7FFFFFFF);
    // Indexes 2 and 3 against a reference of 4: |-3 - 4| = 7 beats |9 - 4| = 5 and the starting
    // value 1.
    EXPECT_EQ(CDrawMinuteBase::FindMaxDeviation(values, 2, 4, 4, 1), 7);
}

TEST_F(MinutePanelsTest, APriceScaleWithoutMovementIsTheMinimumHalfRange) {
    CDrawMinutePrice panel(Rect{0, 0, 482, 16 * 18}, kNoMargins, true);
    panel.SetRowCount(16, 1);
    // SetRowCount can settle on another number than the one asked for, and the minimum half range
    // below depends on the eight rows on each side of the reference.
    ASSERT_EQ(panel.rowCount, 16);
    std::vector<std::int32_t> flat(5, 50000);
    const Arrays both{flat.data(), flat.data()};
    // All values equal the reference, so without a minimum the scale would have no height.
    SERIESDATA d = Series(5, 0, 50000, 50000, 50000, both);
    panel.SetData(&d, nullptr);
    EXPECT_EQ(panel.halfRange, 80) << "8 rows x 1000 / 100";
    EXPECT_EQ(panel.ScaleMax(), 50080);
    EXPECT_EQ(panel.ScaleMin(), 49920);
}

TEST_F(MinutePanelsTest, AnIndexScaleRoundsUpToWholePercentsOfTheReference) {
    struct Case {
        std::int32_t deviation;
        std::int32_t half;
    };
    // One percent of the reference is 10000. A deviation of 12345 needs two whole percents, while
    // exactly 10000 must not be rounded up to the next.
    for (const Case c : {Case{12345, 20000}, Case{10000, 10000}}) {
        CDrawMinuteIndexPrice panel(Rect{0, 0, 482, 200}, kNoMargins, false);
        std::vector<std::int32_t> v = {1000000, 1000000 + c.deviation};
        const Arrays one{v.data()};
        // The maximum and minimum are passed as 0, so the half range can only come from the values
        // themselves.
        SERIESDATA d = Series(2, 0, 1000000, 0, 0, one);
        panel.SetData(&d, nullptr);
        EXPECT_EQ(panel.halfRange, c.half) << c.deviation;
    }
}

TEST_F(MinutePanelsTest, AValueAxisWithAStepBelowOneUnitPrintsTwoDecimals) {
    CDrawMinuteBase panel(Rect{0, 0, 300, 100}, kNoMargins);
    panel.SetRowCount(2, 1);
    RecordingDc dc;
    // Two rows of 0.5 from 0 give lines at 0, 0.5 and 1. Printed as whole numbers, the middle line
    // could not show its value. The flags ask for labels on the two outer lines as well.
    panel.DrawValueAxis(&dc, Rect{0, 0, 800, 600}, 0, 0.5, 1, 0, 0, CDrawMinuteBase::kBottomLabel |
                                                                       CDrawMinuteBase::kTopLabel);
    const auto texts = dc.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("0.50")), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("1.00")), texts.end());
}

// A low panel with many rows: the labels stay inside it and never cover
// one another, and the top one stays.
TEST_F(MinutePanelsTest, CrowdedValueLabelsStayInsideThePanelAndApart) {
    // 40 pixels over eight rows leave 5 for each, less than a line of text needs, so some labels
    // have to be left out.
    CDrawMinuteBase panel(Rect{0, 100, 300, 140}, kNoMargins);
    panel.SetRowCount(8, 1);
    RecordingDc dc;
    panel.DrawValueAxis(&dc, Rect{0, 0, 800, 600}, 0, 100, 1, 0, 0,
                        CDrawMinuteBase::kBottomLabel | CDrawMinuteBase::kTopLabel);
    const auto labels = dc.RecordsOf(DrawRecord::Text);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_LT(labels.size(), 9u) << "nine rows five pixels apart cannot all be labelled";
    // Labels are recorded from the bottom upwards, so the last one belongs to the top line, 8 x
    // 100.
    EXPECT_EQ(labels.back().text, "800") << "the top label stays";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_GE(labels[i].rect.top, 100) << labels[i].text;
        EXPECT_LE(labels[i].rect.bottom, 140) << labels[i].text;
        if (i > 0) {
            // Neighbouring text boxes may share up to two pixels. More than that counts as
            // covering.
            EXPECT_LE(labels[i].rect.bottom, labels[i - 1].rect.top + 2) << labels[i].text << " covers " << labels[i - 1].text;
        }
    }
}

TEST_F(MinutePanelsTest, EqualBuyAndSellDrawOnlyFrameAndAxis) {
    CDrawMinuteBuySell panel(Rect{0, 0, 482, 120}, Rect{70, 0, 70, 0});
    // The difference is 0 at each of the 30 points, which leaves no curve to draw and no side to
    // name.
    std::vector<std::int32_t> same(30, 40);
    const Arrays both{same.data(), same.data()};
    SERIESDATA d = Series(30, 0, 0, 0, 0, both);
    panel.SetData(&d, nullptr);
    RecordingDc dc;
    panel.Draw(&dc, Rect{0, 0, 800, 600});
    EXPECT_TRUE(dc.RecordsOf(DrawRecord::Polyline).empty());
    EXPECT_FALSE(dc.RecordsOf(DrawRecord::Line).empty());
    const auto texts = dc.Texts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), std::string("Buy")), texts.end());
}

TEST_F(MinutePanelsTest, APushThatKeepsTheScaleRepaintsOnlyTheLastColumns) {
    CDrawMinuteVolume panel(Rect{0, 0, 482, 100}, kNoMargins);
    std::vector<std::int32_t> volume(241, 0), price(241, 10);
    // This peak sets the scale. The later change from 10 to 12 stays below it, so the old columns
    // remain right on screen.
    volume[0] = 50;
    for (int i = 1; i < 100; ++i) volume[i] = 10;
    const Arrays both{volume.data(), price.data()};
    SERIESDATA d = Series(100, 0, 0, 0, 0, both);
    panel.SetData(&d, nullptr);
    // New data from index 0 marks the whole panel for repainting.
    EXPECT_EQ(panel.bounds, panel.position);
    volume[99] = 12;
    // The values are changed in place and the same pointers are passed again. Starting at 98 tells
    // the panel that only points 98 and 99 need work.
    d = Series(100, 98, 0, 0, 0, both);
    panel.SetData(&d, nullptr);
    // Points 98 and 99 are at pixels 197 and 199, so the repaint area runs from 196 to 200.
    EXPECT_EQ(panel.bounds.left, panel.GetPointPos(98) - 1);
    EXPECT_EQ(panel.bounds.right, panel.GetPointPos(99) + 1);
}

TEST_F(MinutePanelsTest, AVolumeRatioCursorOfMinusOneShowsTheLastPoint) {
    CDrawMinuteVolRatio panel(Rect{0, 0, 482, 100}, Rect{70, 0, 70, 0});
    std::vector<std::int32_t> ratio = {100, 150, 125};
    const Arrays one{ratio.data()};
    SERIESDATA d = Series(3, 0, 0, 0, 0, one);
    panel.SetData(&d, nullptr);
    // The cursor is set after the data, because -1 is turned into the last filled index, 3 - 1 =
    // 2.
    panel.SetCursor(-1, nullptr, nullptr);
    EXPECT_EQ(panel.labelIndex, 2);
    RecordingDc dc;
    panel.Draw(&dc, Rect{0, 0, 800, 600});
    const auto texts = dc.Texts();
    // Ratios are held in hundredths, so 125 is printed as 1.25 with its sign.
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("+1.25")), texts.end());
}
