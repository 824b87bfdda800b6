/*
 * Checks how a LayoutGrid accepts a layout, shares out the client area, moves a boundary and finds
 * its separators. Each test describes columns, rows and cells, hands them to SetLayout, and reads
 * sizes or rectangles back. SetLayout has to succeed first, because the later calls work on the
 * layout it stored. Changes can be taken back or planned ahead: Recalc returns a value that Undo
 * accepts, and PlanMove returns a move that Apply carries out.
 */
#include <gtest/gtest.h>

#include "page/LayoutGrid.h"

using platform::Point;
using platform::Rect;

namespace {

// The parameters are not in the order of the fields: flags lead the struct but come last here, so
// Fixed(100, 0, kShowSeparator) gives {kShowSeparator, 100, 0}.
LAYOUTSPEC Fixed(int size, int minimum = 0, int flags = 0) { return {flags, size, minimum}; }

LAYOUTCELL Cell(int column, int row, int columnSpan = 1, int rowSpan = 1) { return {0, 1, column, row, columnSpan, rowSpan}; }

}  // namespace

// Each case has two rows, so the cell areas must add up to twice the number of columns. Both
// stretch refusals use one cell over the whole grid (3x2 and 2x2), so the area is right and the
// stretch position alone decides: a stretching column is accepted in the last place.
TEST(LayoutGridTest, ValidationTable) {
    const LAYOUTSPEC stretch{LAYOUTSPEC::kStretch, 0, 0};
    const LAYOUTSPEC plain = Fixed(100);
    const LAYOUTSPEC rows[] = {Fixed(100), Fixed(100)};
    struct Case {
        const char* name;
        std::vector<LAYOUTSPEC> columns;
        std::vector<LAYOUTCELL> cells;
        bool accepted;
    };
    // Areas are summed without looking for overlap: two 2x1 cells at the same place give 2 + 2 = 4
    // and pass. Three single cells give 3, and areas of 1 and 4 go from 1 to 5 past the needed 4;
    // both are refused.
    const Case cases[] = {
        {"middle column stretches", {plain, stretch, plain}, {Cell(0, 0, 3, 2)}, false},
        {"first and last stretch", {stretch, stretch}, {Cell(0, 0, 2, 2)}, false},
        {"last stretches", {plain, stretch}, {Cell(0, 0, 2, 2)}, true},
        {"two overlapping 2x1 cells cover the area", {plain, plain}, {Cell(0, 0, 2, 1), Cell(0, 0, 2, 1)}, true},
        {"cells short of the area", {plain, plain}, {Cell(0, 0), Cell(1, 0), Cell(0, 1)}, false},
        {"area never reached exactly", {plain, plain}, {Cell(0, 0), Cell(0, 0, 2, 2)}, false},
        {"column out of range", {plain, plain}, {Cell(2, 0, 1, 1), Cell(0, 0, 1, 1)}, false},
        {"span wider than the grid", {plain, plain}, {Cell(0, 0, 3, 1)}, false},
    };
    for (const Case& c : cases) {
        // A new grid for each case keeps a layout accepted earlier from affecting the next result.
        LayoutGrid grid;
        EXPECT_EQ(grid.SetLayout(int(c.columns.size()), 2, c.columns.data(), rows, c.cells), c.accepted) << c.name;
    }
}

TEST(LayoutGridTest, RefusedLayoutKeepsTheOldGridAndZeroCountsClearIt) {
    LayoutGrid grid;
    const LAYOUTSPEC columns[] = {Fixed(10), Fixed(20)};
    const LAYOUTSPEC rows[] = {Fixed(30)};
    const LAYOUTCELL cells[] = {Cell(0, 0), Cell(1, 0)};
    ASSERT_TRUE(grid.SetLayout(2, 1, columns, rows, cells));
    EXPECT_FALSE(grid.SetLayout(-1, 1, columns, rows, cells));
    // One cell covers 1 of the 2 places, so this is refused, as is the negative count above. The
    // checks after it show the first layout still in force: column 1 begins at 10 and ends at 10 +
    // 20 = 30.
    EXPECT_FALSE(grid.SetLayout(2, 1, columns, rows, std::span<const LAYOUTCELL>(cells, 1)));
    EXPECT_EQ(grid.Columns(), 2);
    EXPECT_EQ(grid.GetCellRect(1, 0), (Rect{10, 0, 30, 30}));
    // A zero count is a valid request to empty the grid, even with cells passed along. Asking for
    // a cell rectangle afterwards gives an empty Rect.
    EXPECT_TRUE(grid.SetLayout(0, 1, columns, rows, cells));
    EXPECT_EQ(grid.Columns(), 0);
    EXPECT_EQ(grid.GetCellRect(0, 0), Rect{});
}

// The percentage sits in the flags beside kPercent: 24 percent of 600 is 144. With a minimum of
// 150 that result is too small, and the column keeps its size of 77 instead of being raised to
// 150. The stretching column takes the rest, 456 or 523.
TEST(LayoutGridTest, PercentColumnsAndStretch) {
    struct Case {
        int minimum;
        int expectedPercentSize;
    };
    for (const Case c : {Case{0, 144}, Case{150, 77}}) {
        LayoutGrid grid;
        const LAYOUTSPEC columns[] = {{LAYOUTSPEC::kPercent | 24, 77, c.minimum}, {LAYOUTSPEC::kStretch, 0, 20}};
        const LAYOUTSPEC rows[] = {{LAYOUTSPEC::kStretch, 0, 0}};
        const LAYOUTCELL cells[] = {Cell(0, 0), Cell(1, 0)};
        ASSERT_TRUE(grid.SetLayout(2, 1, columns, rows, cells));
        const auto undo = grid.Recalc(Rect{0, 0, 600, 400});
        ASSERT_TRUE(undo.has_value());
        EXPECT_EQ(grid.Column(0).size, c.expectedPercentSize);
        EXPECT_EQ(grid.Column(1).size, 600 - c.expectedPercentSize);
        EXPECT_EQ(grid.Row(0).size, 400);
        grid.Undo(*undo);
        EXPECT_EQ(grid.Column(1).size, 0) << "a veto gives the stretching column its old size";
        EXPECT_EQ(grid.Column(0).size, c.expectedPercentSize) << "percentage sizes keep their new values";
    }
}

// An empty client yields no undo value and leaves the size at 40. With a real client, 150 percent
// is treated as 0, so the column shrinks from 40 to 0.
TEST(LayoutGridTest, PercentAbove100CountsAsZeroAndEmptyClientChangesNothing) {
    LayoutGrid grid;
    const LAYOUTSPEC columns[] = {{LAYOUTSPEC::kPercent | 150, 40, 0}};
    const LAYOUTSPEC rows[] = {Fixed(10)};
    const LAYOUTCELL cells[] = {Cell(0, 0)};
    ASSERT_TRUE(grid.SetLayout(1, 1, columns, rows, cells));
    EXPECT_FALSE(grid.Recalc(Rect{}).has_value());
    EXPECT_EQ(grid.Column(0).size, 40);
    grid.Recalc(Rect{0, 0, 500, 100});
    EXPECT_EQ(grid.Column(0).size, 0);
}

// The two sizes always add up to 500. A travel of 250 would give 450 and 50, but the second
// minimum of 100 stops it at 400 and 100. A travel of -180 would leave 20 in the first column, so
// its minimum of 50 gives 50 and 450. A travel of 30 meets no limit.
TEST(LayoutGridTest, DragExampleWithMinimums) {
    const LAYOUTSPEC columns[] = {Fixed(200, 50), Fixed(300, 100)};
    const LAYOUTSPEC rows[] = {Fixed(100)};
    const LAYOUTCELL cells[] = {Cell(0, 0), Cell(1, 0)};
    struct Case {
        int travel;
        int before;
        int after;
    };
    for (const Case c : {Case{250, 400, 100}, Case{-180, 50, 450}, Case{30, 230, 270}}) {
        LayoutGrid grid;
        ASSERT_TRUE(grid.SetLayout(2, 1, columns, rows, cells));
        const auto move = grid.PlanMove(1, c.travel);
        ASSERT_TRUE(move.has_value()) << c.travel;
        grid.Apply(*move);
        EXPECT_EQ(grid.Column(0).size, c.before) << c.travel;
        EXPECT_EQ(grid.Column(1).size, c.after) << c.travel;
    }
    LayoutGrid tight;
    // The columns total 120 while their minimums need 150, so no split can satisfy both.
    const LAYOUTSPEC small[] = {Fixed(60, 50), Fixed(60, 100)};
    ASSERT_TRUE(tight.SetLayout(2, 1, small, rows, cells));
    EXPECT_FALSE(tight.PlanMove(1, 5).has_value()) << "both minimums cannot be met";
    EXPECT_FALSE(tight.PlanMove(2, 5).has_value()) << "no such boundary";
}

TEST(LayoutGridTest, SeparatorsFollowCellsThatBeginAtTheBoundary) {
    // Two columns, two rows; the top row is one cell spanning both columns.
    const LAYOUTSPEC columns[] = {Fixed(100), Fixed(100, 0, LAYOUTSPEC::kShowSeparator)};
    const LAYOUTSPEC rows[] = {Fixed(50), Fixed(70)};
    const LAYOUTCELL cells[] = {Cell(0, 0, 2, 1), Cell(0, 1), Cell(1, 1)};
    LayoutGrid grid;
    ASSERT_TRUE(grid.SetLayout(2, 2, columns, rows, cells));
    // A separator reaches 2 units to each side of its boundary: x = 100 gives 98 to 102. It starts
    // at y = 50, below the spanning cell, and ends at 50 + 70 = 120.
    EXPECT_EQ(grid.ColumnSeparatorRect(1), (Rect{98, 50, 102, 120}));
    EXPECT_EQ(grid.RowSeparatorRect(1), (Rect{0, 48, 200, 52}));
    Rect hit;
    EXPECT_EQ(grid.SeparatorHitTest(Point{99, 60}, &hit), 1);
    EXPECT_EQ(hit, grid.ColumnSeparatorRect(1));
    EXPECT_EQ(grid.SeparatorHitTest(Point{99, 10}), 0) << "the spanning cell hides the boundary above";
    // Row boundaries are reported as kRowCode plus their index, which keeps them apart from column
    // boundaries. This row has no kShowSeparator flag and can still be hit; the flag decides what
    // ShownSeparatorRects lists.
    EXPECT_EQ(grid.SeparatorHitTest(Point{10, 50}), LayoutGrid::kRowCode + 1);
    EXPECT_EQ(grid.ShownSeparatorRects().size(), 1u) << "only the column boundary is dotted";
}

TEST(LayoutGridTest, RowBoundaryHiddenInEveryColumnHasNoSeparator) {
    const LAYOUTSPEC columns[] = {Fixed(100), Fixed(100)};
    const LAYOUTSPEC rows[] = {Fixed(50), Fixed(50)};
    // Both cells span the two rows, so no cell begins at row 1 and the boundary has neither a
    // rectangle nor a hit.
    const LAYOUTCELL cells[] = {Cell(0, 0, 1, 2), Cell(1, 0, 1, 2)};
    LayoutGrid grid;
    ASSERT_TRUE(grid.SetLayout(2, 2, columns, rows, cells));
    EXPECT_TRUE(grid.RowSeparatorRect(1).IsEmpty());
    EXPECT_EQ(grid.SeparatorHitTest(Point{50, 50}), 0);
}
