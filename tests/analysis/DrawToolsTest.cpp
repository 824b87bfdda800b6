// The line-drawing tools on a K-line chart's price pane: the edge cuts of
// ExtendLine, the rubber band in XOR, figures anchored to bars that follow
// zoom and scroll, golden-section labels, and figures dropped with the
// contract or period they were drawn on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "draw/DrawInfoBox.h"
#include "draw/TableFixture.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"

using namespace platform;

namespace {

// The colours tell the tools' lines from the others recorded on the same surface: magenta for
// figures and bands, yellow for the inner golden-section lines.
constexpr Color kMagenta = RGB(255, 0, 255);
constexpr Color kYellow = RGB(255, 255, 0);

CODEINFO Contract(const char* code) {
    CODEINFO c;
    c.market = 0x41;
    // Exactly six bytes are copied, without a terminator, so a code passed in must have at least
    // six characters.
    std::memcpy(c.code, code, 6);
    std::strncpy(c.name, "原油", sizeof c.name);
    c.referencePrice = 500;
    return c;
}

// Each test gets a fresh chart whose price pane takes the mouse calls directly, without a window.
// What is drawn goes to recording surfaces, so lines and texts can be read back as data.
class DrawToolsTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        const CODEINFO info = Contract("CL2702");
        chart = std::make_unique<CDrawKLineChart>(Rect{0, 0, 800, 500}, &page, &info, 20, 8, '1', 0);
        // This is only a shortcut to the chart's own pane; it must not be used after TearDown.
        pane = chart->pricePane;
    }
    // The panes and the info box are reached through the chart's pointers, so they have to be
    // freed before the chart itself is reset.
    void TearDown() override {
        delete chart->pricePane;
        delete chart->volumePane;
        delete chart->indicatorPane;
        delete chart->infoBox;
        chart.reset();
        TableFixture::TearDown();
    }
    // n daily bars one day apart, every bar alike, so the scale never moves.
    void Bars(int n) {
        std::vector<BARRECORD> bars(static_cast<std::size_t>(n));
        // The times are one day apart and so distinct, which matters because a figure's anchors
        // name their bars by time.
        for (int i = 0; i < n; ++i)
            bars[std::size_t(i)] = BARRECORD{1'700'000'000 + 86'400 * i, 500, 520, 480, 510, 10, 100};
        chart->PrependBars(bars, nullptr);
    }
    int MidY() const { return (pane->plotRect.top + pane->plotRect.bottom) / 2; }
    // A press, a drag and a release with the chosen tool, drawn into dc.
    void Draw2(int tool, Point from, Point to) {
        // Choosing a tool and setting the state back to 0 makes the press start a new figure. The
        // release comes at the same point as the drag, so the figure ends where the band was last
        // drawn.
        page.SetDrawingTool(tool);
        page.SetToolState(0);
        EXPECT_TRUE(pane->ToolMouse(&dc, from.x, from.y, &page, CDrawObj::kToolPressed));
        EXPECT_TRUE(pane->ToolMouse(&dc, to.x, to.y, &page, CDrawObj::kToolDragged));
        EXPECT_TRUE(pane->ToolMouse(&dc, to.x, to.y, &page, CDrawObj::kToolReleased));
    }
    Records Lines(const RecordingDc& d, Color color) const {
        // The records keep the order of drawing, which the tests use to tell a band's first
        // drawing from its erasure.
        Records out;
        for (const DrawRecord& r : d.RecordsOf(DrawRecord::Line))
            if (r.color == color) out.push_back(r);
        return out;
    }

    // The chart is given this page's address, so the page has to outlive it.
    CBasePageView page;
    std::unique_ptr<CDrawKLineChart> chart;
    CDrawIndicatorPane* pane = nullptr;
    // The mouse calls draw their bands here. Tests that check a repaint use a surface of their
    // own, so old band lines are not counted with it.
    RecordingDc dc{800, 500};
};

TEST(ExtendLine, CutsAtTheEdgesOfTheRectangle) {
    const Rect r{0, 0, 100, 100};
    // The points f and d give the direction, and t is the point the line passes through. The count
    // is the number of ends wanted: 2 for a line cut on both sides, 1 for a ray running on from f
    // towards d. The number found is the return value.
    struct Case {
        Point f, d, t;
        int count, found;
        Point a, b;
    } cases[] = {
        {{10, 10}, {20, 20}, {10, 10}, 2, 2, {1, 1}, {99, 99}},      // left and right edges
        {{10, 10}, {10, 50}, {30, 5}, 2, 2, {30, 0}, {30, 100}},     // one vertical
        {{10, 10}, {50, 10}, {5, 40}, 2, 2, {0, 40}, {100, 40}},     // one horizontal
        {{10, 50}, {20, 40}, {20, 40}, 1, 1, {59, 1}, {0, 0}},       // ray: right misses, top ahead
        {{50, 50}, {51, 10}, {60, 50}, 2, 2, {61, 1}, {59, 99}},     // steep: top and bottom, truncated
        {{-5, 10}, {20, 20}, {10, 10}, 2, 0, {0, 0}, {0, 0}},        // a point outside
    };
    // In the steep case x changes by 49 / 40 = 1.225 on the way from y = 50 to either edge. The
    // offset is truncated, not the result, so the ends are 60 + 1 = 61 and 60 − 1 = 59. Slanted
    // lines stop one pixel inside the rectangle, at 1 and 99, while upright and level ones reach 0
    // and 100.
    for (const Case& c : cases) {
        Point a, b;
        EXPECT_EQ(CDrawIndicatorPane::ExtendLine(c.f, c.d, c.t, &a, &b, r, c.count), c.found);
        if (c.found >= 1) {
            EXPECT_EQ((std::pair{a.x, a.y}), (std::pair{c.a.x, c.a.y}));
        }
        // The second end is compared only when two were found; in the ray's row its zeros are just
        // filler.
        if (c.found >= 2) {
            EXPECT_EQ((std::pair{b.x, b.y}), (std::pair{c.b.x, c.b.y}));
        }
    }
}

TEST(ToolPointCount, TwoOrThreePointsOrNone) {
    // The position in the list is the tool's number. Only tool 5 needs three points, and a count
    // of 0 marks a number that draws no figure of this kind.
    const int counts[] = {0, 2, 2, 0, 0, 3, 2, 2, 2, 0};
    for (int tool = 0; tool < 10; ++tool) EXPECT_EQ(CDrawIndicatorPane::GetToolPointCount(tool), counts[tool]);
}

TEST_F(DrawToolsTest, APointTwoPixelsRightAtSpacingEightIsOnePixelRightAtFour) {
    Bars(60);
    ASSERT_EQ(pane->barSpacing, 8);
    // The press lies two pixels right of bar 10 and the release exactly on bar 40, so one end has
    // an offset to scale and the other has none.
    Draw2(drawtool::kLine, {pane->GetBarX(10) + 2, MidY()}, {pane->GetBarX(40), MidY() - 30});
    ASSERT_EQ(pane->toolFigures.size(), 1u);
    // The offset is stored together with the spacing it was measured at. After the zoom it becomes
    // 2 × 4 / 8 = 1 pixel; kept at 2, the point would drift away from its bar.
    EXPECT_EQ(pane->toolFigures[0].xOffsets[0], 2);
    EXPECT_EQ(pane->toolFigures[0].spacing, 8);
    EXPECT_EQ(page.DrawingTool(), 0);  // one command, one figure
    chart->Zoom(-3, nullptr);
    ASSERT_EQ(pane->barSpacing, 4);
    RecordingDc paint(800, 500);
    pane->DrawToolLines(&paint);
    const Records lines = Lines(paint, kMagenta);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points.front().x, pane->GetBarX(10) + 1);
    EXPECT_EQ(lines[0].points.back().x, pane->GetBarX(40));
}

TEST_F(DrawToolsTest, AFigureHidesWhileAnAnchorBarIsScrolledOut) {
    Bars(200);
    // The view starts at the newest bars, so both anchor bars, 150 and 190, are in sight while the
    // rectangle is drawn.
    ASSERT_EQ(pane->firstVisible, 200 - pane->gridCount);
    Draw2(drawtool::kRectangle, {pane->GetBarX(150), MidY()}, {pane->GetBarX(190), MidY() + 20});
    ASSERT_EQ(pane->toolFigures.size(), 1u);
    const int shown = pane->firstVisible;
    // A new surface for each call keeps the counts from adding up. A visible rectangle gives four
    // lines.
    const auto paintedLines = [&] {
        RecordingDc paint(800, 500);
        pane->DrawToolLines(&paint);
        return Lines(paint, kMagenta).size();
    };
    EXPECT_EQ(paintedLines(), 4u);
    pane->SetFirstVisible(nullptr, 100);  // bar 190 is beyond the last slot
    EXPECT_EQ(paintedLines(), 0u);
    // Scrolling back brings the figure out again, so hiding must leave it in the list and only
    // skip its painting.
    pane->SetFirstVisible(nullptr, shown);
    EXPECT_EQ(paintedLines(), 4u);
}

TEST_F(DrawToolsTest, ALineIntoTheEmptySlotsIsBandedButNotStored) {
    Bars(30);
    const Point from{pane->GetBarX(10), MidY()};
    // Fifty slots right of bar 10 is slot 60, far behind the last of the 30 bars. There is no bar
    // there whose time could serve as an anchor.
    const Point to{pane->GetBarX(10) + 50 * pane->barSpacing, MidY()};
    // The point must still lie inside the plot; otherwise the test would show the refusal of
    // outside points, not of empty slots.
    ASSERT_TRUE(pane->plotRect.Contains(to));
    Draw2(drawtool::kLine, from, to);
    const Records band = Lines(dc, kMagenta);
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].rop2, R2_XORPEN);
    EXPECT_TRUE(pane->toolFigures.empty());
    // The command is used up although nothing was stored, so the user has to choose the tool
    // again.
    EXPECT_EQ(page.DrawingTool(), 0);
}

// In XOR a line drawn twice restores the pixels beneath it. That works only if the second drawing
// has exactly the same points as the first, so the pane must remember the last band.
TEST_F(DrawToolsTest, TheBandIsErasedInXorAndTheFigureInConstructionIsPaintedInXor) {
    Bars(60);
    page.SetDrawingTool(drawtool::kLine);
    // Draw is not handed the page, so the pane needs this pointer to find the figure still under
    // construction.
    pane->toolView = &page;
    pane->ToolMouse(&dc, pane->GetBarX(5), MidY(), &page, CDrawObj::kToolPressed);
    pane->ToolMouse(&dc, pane->GetBarX(20), MidY() - 10, &page, CDrawObj::kToolDragged);
    pane->ToolMouse(&dc, pane->GetBarX(30), MidY() - 20, &page, CDrawObj::kToolDragged);
    Records band = Lines(dc, kMagenta);
    ASSERT_EQ(band.size(), 3u);  // drawn, erased (the same line again), drawn anew
    EXPECT_EQ(band[1].points, band[0].points);
    EXPECT_EQ(page.ToolState(), 2);
    RecordingDc paint(800, 500);
    pane->Draw(&paint, pane->position);
    band = Lines(paint, kMagenta);
    ASSERT_EQ(band.size(), 1u);
    // The repaint has to use XOR too: the next drag erases the band by drawing it again, and over
    // a plainly painted line that would leave traces.
    EXPECT_EQ(band[0].rop2, R2_XORPEN);
    EXPECT_EQ(band[0].points.back().x, pane->GetBarX(30));
}

TEST_F(DrawToolsTest, OutsideThePlotNothingIsTaken) {
    Bars(10);
    page.SetDrawingTool(drawtool::kLine);
    EXPECT_FALSE(pane->ToolMouse(&dc, pane->plotRect.right + 3, MidY(), &page, CDrawObj::kToolPressed));
    // The point lies well inside the volume pane's plot and is refused all the same, because the
    // tools belong to the price pane. A refused press must leave the state at 0.
    EXPECT_FALSE(chart->volumePane->ToolMouse(&dc, chart->volumePane->plotRect.left + 5,
                                              chart->volumePane->plotRect.top + 5, &page, CDrawObj::kToolPressed));
    EXPECT_EQ(page.ToolState(), 0);
}

TEST_F(DrawToolsTest, ParallelLinesTakeAThirdPressAcrossThePlot) {
    Bars(60);
    page.SetDrawingTool(drawtool::kParallel);
    const Point p1{pane->GetBarX(5), MidY()}, p2{pane->GetBarX(25), MidY() - 40};
    pane->ToolMouse(&dc, p1.x, p1.y, &page, CDrawObj::kToolPressed);
    pane->ToolMouse(&dc, p2.x, p2.y, &page, CDrawObj::kToolDragged);
    pane->ToolMouse(&dc, p2.x, p2.y, &page, CDrawObj::kToolReleased);
    // The release fixes only the base line. State 3 means that the figure waits for one more
    // press, and until then nothing is stored.
    EXPECT_EQ(page.ToolState(), 3);
    EXPECT_TRUE(pane->toolFigures.empty());
    pane->ToolMouse(&dc, pane->GetBarX(40), MidY() + 20, &page, CDrawObj::kToolPressed);
    ASSERT_EQ(pane->toolFigures.size(), 1u);
    EXPECT_EQ(pane->toolFigures[0].tool, drawtool::kParallel);
    // The third anchor is tied to a bar by its time like the first two, so the parallel follows
    // zoom and scroll as well.
    EXPECT_EQ(pane->toolFigures[0].anchors[2].time, chart->Bars()[40].time);
    RecordingDc paint(800, 500);
    pane->DrawToolLines(&paint);
    const Records lines = Lines(paint, kMagenta);
    ASSERT_EQ(lines.size(), 2u);
    // The parallel runs from edge to edge of the plot.
    const auto& across = lines[1].points;
    ASSERT_EQ(across.size(), 2u);
    const Rect& plot = pane->plotRect;
    for (const Point& q : across)
        EXPECT_TRUE(q.x == plot.left + 1 || q.x == plot.right - 1 || q.y == plot.top + 1 || q.y == plot.bottom - 1)
            << q.x << "," << q.y;
}

TEST_F(DrawToolsTest, GoldenSectionInnerLinesAreYellowAndLabelled) {
    Bars(60);
    pane->divisor = 100;
    pane->decimals = 2;
    page.SetDrawingTool(drawtool::kGolden);
    pane->ToolMouse(&dc, pane->GetBarX(5), MidY() + 40, &page, CDrawObj::kToolPressed);
    pane->ToolMouse(&dc, pane->GetBarX(9), MidY() - 60, &page, CDrawObj::kToolDragged);
    // There was one drag only, so no band has been erased yet and each of the four lines is
    // recorded once: two outer and two inner.
    EXPECT_EQ(Lines(dc, kMagenta).size(), 2u);
    EXPECT_EQ(Lines(dc, kYellow).size(), 2u);
    DRAWTOOLRECORD record;
    record.tool = drawtool::kGolden;
    // The texts come from the anchor values and the heights from the points passed in. With
    // divisor 100 the outer labels are 100.00 and 110.00; the inner ones are 10000 + 0.382 × 1000
    // = 10382 and 10000 + 0.618 × 1000 = 10618.
    record.anchors[0].value = 10000;
    record.anchors[1].value = 11000;
    const Point points[2] = {{100, 300}, {120, 100}};
    RecordingDc labels(800, 500);
    pane->DrawToolLabels(&labels, record, points);
    std::vector<std::string> texts = labels.Texts();
    // The labels are padded with blanks on the left, which are removed so that only the numbers
    // are compared.
    for (std::string& t : texts) t.erase(0, t.find_first_not_of(' '));
    EXPECT_EQ(texts, (std::vector<std::string>{"100.00", "110.00", "103.82", "106.18"}));
    const Records drawn = labels.RecordsOf(DrawRecord::Text);
    ASSERT_EQ(drawn.size(), 4u);
    // The line lies at 300 + int(−76.4) = 224, and the label's box starts six pixels above it, at
    // 218.
    EXPECT_EQ(drawn[2].rect.top, 300 + int(0.382 * -200) - 6);
    EXPECT_EQ(drawn[0].color, SysColor(82));
}

TEST_F(DrawToolsTest, FiguresGoWithTheContractAndThePeriod) {
    Bars(60);
    Draw2(drawtool::kLine, {pane->GetBarX(10), MidY()}, {pane->GetBarX(40), MidY() - 30});
    ASSERT_EQ(pane->toolFigures.size(), 1u);
    chart->SetPeriod(9, nullptr, nullptr);
    EXPECT_TRUE(pane->toolFigures.empty());
    // The second half starts again with a stored figure, so that the change of contract has
    // something to drop.
    Bars(60);
    Draw2(drawtool::kLine, {pane->GetBarX(10), MidY()}, {pane->GetBarX(40), MidY() - 30});
    ASSERT_EQ(pane->toolFigures.size(), 1u);
    // This code differs from the first only in its last digit, so the whole code has to count as
    // the contract, not just its leading letters.
    const CODEINFO other = Contract("CL2703");
    chart->SetContract(&other, nullptr);
    EXPECT_TRUE(pane->toolFigures.empty());
}

TEST_F(DrawToolsTest, ValuesFromHeightsWithTheTopMeaningNone) {
    Bars(60);
    const int bottom = pane->plotRect.bottom, h = pane->plotRect.Height();
    EXPECT_EQ(pane->YToValue(bottom), pane->minValue);  // trunc(min + 0.4)
    // One pixel above the plot there is no value. The smallest 32-bit integer says so, and callers
    // must test for it before using the result as a price.
    EXPECT_EQ(pane->YToValue(bottom - h - 1), std::int32_t(0x80000000));
    // The height is scaled linearly between minimum and maximum, and 0.4 is added before
    // truncation, so a positive value is rounded up from a fraction of .6. The integer h / 2
    // matches the whole pixel passed in.
    const double expected = double(pane->maxValue - pane->minValue) * (h / 2) / h + pane->minValue + 0.4;
    EXPECT_EQ(pane->YToValue(bottom - h / 2), std::int32_t(expected));
}

}  // namespace
