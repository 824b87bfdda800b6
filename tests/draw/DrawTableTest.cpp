/*
 * Builds small tables, fills their cells and compares fields or drawing records with values worked
 * out by hand. MakeTable runs Setup, which fixes the layout; the tests then write text with
 * SetCellText and set filledRows themselves before drawing or hit testing. Drawn paints into a
 * RecordingDc, whose records are searched by text or kind. A cell's text carries its sign as the
 * first character, which can pick the colour and is dropped from the drawing unless the column
 * keeps it. The closing tests exercise the column array, the heading and the content rectangle
 * without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "TableFixture.h"
#include "app/MWClientApp.h"
#include "draw/DrawTable.h"
#include "platform/Messages.h"

using namespace platform;

namespace {

// The defaults describe a shown column 50 units wide. A colour index of -1 leaves the colour to
// the sign of the text; an index such as 33 fixes it.
struct ColumnDef {
    int minWidth = 50;
    std::uint16_t flags = CTableHeading::kShown;
    std::uint16_t alignment = 0;
    int colorIndex = -1;
};

class DrawTableTest : public TableFixture {
protected:
    // A table of 20-unit rows at `position` without borders.
    std::unique_ptr<CDrawTable> MakeTable(const Rect& position, const std::vector<ColumnDef>& defs, int groups = 1,
                                          std::uint16_t style = 0, std::uint8_t widthMode = CDrawTable::kWidthKept,
                                          bool keepTimes = false) {
        auto table = std::make_unique<CDrawTable>(position);
        // The width mode has to be in place before Setup, which computes the column widths and may
        // resize the position; nothing after it in this function would apply the mode.
        table->widthMode = widthMode;
        table->keepsChangeTimes = keepTimes ? 1 : 0;
        CColumnArray columns;
        for (const ColumnDef& def : defs) {
            CTableHeading heading;
            heading.Set(def.minWidth, "", def.flags, def.alignment, 0, def.colorIndex);
            heading.minWidth = def.minWidth;
            columns.Add(heading);
        }
        CColumnArray rows;
        // A single row heading sets the height for all rows: at 20 units, a table 200 high holds
        // 10 of them.
        CTableHeading row;
        row.Set(20, "", 0, 0, 0, -1);
        rows.Add(row);
        TABLESETUP s;
        s.style = style;
        s.columns = int(defs.size());
        s.groups = groups;
        s.font = SysFont(23);
        s.gridPen = TablePen{PS_SOLID, 1, 1, 0};
        // Setup receives pointers to two arrays that end with this function. The tests read the
        // table's headings afterwards, so the table must hold its own copies.
        s.columnHeadings = &columns;
        s.rowHeadings = &rows;
        // EXPECT is needed here: ASSERT returns without a value, which does not compile in a
        // function that returns the table.
        EXPECT_TRUE(table->Setup(s));
        EXPECT_EQ(table->rowHeadings.GetAt(0)->width, 20);
        return table;
    }

    static Records Drawn(CDrawTable& table) {
        RecordingDc dc(800, 600);
        // The clip covers the whole surface, so a text within it that is missing from the records
        // was left out by the table and not by clipping.
        table.Draw(&dc, Rect{0, 0, 800, 600});
        return dc.Records();
    }
};

TEST_F(DrawTableTest, WidthModeKeptDropsColumnsThatDoNotFit) {
    // The separator takes one of the 121 units, which leaves 120. Two columns use 100 and a third
    // would reach 150, so its width becomes 0 while the table keeps its own width.
    auto table = MakeTable(Rect{0, 0, 121, 200}, {{}, {}, {}});
    EXPECT_EQ(table->columnHeadings.GetAt(0)->width, 50);
    EXPECT_EQ(table->columnHeadings.GetAt(1)->width, 50);
    EXPECT_EQ(table->columnHeadings.GetAt(2)->width, 0);
    EXPECT_EQ(table->position.Width(), 121);
    table->SetCellText(0, 0, "+1", nullptr);
    table->SetCellText(1, 0, "+2", nullptr);
    table->SetCellText(2, 0, "+3", nullptr);
    table->filledRows = 1;
    const Records dc = Drawn(*table);
    EXPECT_TRUE(FindText(dc, "1"));
    EXPECT_TRUE(FindText(dc, "2"));
    EXPECT_FALSE(FindText(dc, "3"));
}

TEST_F(DrawTableTest, WidthModesFollowOrKeepTheColumns) {
    struct Case {
        std::uint8_t mode;
        int givenWidth;
        int expectedWidth;
    };
    // The inner width is one unit less than the position (the grid pen's
    // separator after the group).
    for (const Case& c : {Case{CDrawTable::kWidthFollowsColumns, 500, 151}, Case{CDrawTable::kWidthFollowsColumns, 60, 151},
                          Case{CDrawTable::kWidthAtLeastColumns, 500, 500}, Case{CDrawTable::kWidthAtLeastColumns, 60, 151}}) {
        // Three columns of 50 and the separator make 151. Following the columns ignores the given
        // width, so 500 shrinks and 60 grows to 151; the at-least mode keeps 500 and only raises
        // 60.
        auto table = MakeTable(Rect{10, 10, 10 + c.givenWidth, 210}, {{}, {}, {}}, 1, 0, c.mode);
        EXPECT_EQ(table->position.Width(), c.expectedWidth) << int(c.mode) << " " << c.givenWidth;
    }
}

TEST_F(DrawTableTest, EqualShareFillAndPercentWidths) {
    // Of 301 units 300 can be shared out: the equal share is 300 / 3 = 100, 20 percent is 60, and
    // the fill column gets the rest, 300 - 100 - 60 = 140. The percentage is stored in the flags
    // word itself, next to its marker bit.
    auto table = MakeTable(Rect{0, 0, 301, 200},
                           {{10, CTableHeading::kShown | CTableHeading::kEqualShare},
                            {10, CTableHeading::kShown | CTableHeading::kPercent | 20},
                            {10, CTableHeading::kShown | CTableHeading::kFill}});
    EXPECT_EQ(table->columnHeadings.GetAt(0)->width, 100);
    EXPECT_EQ(table->columnHeadings.GetAt(1)->width, 60);
    EXPECT_EQ(table->columnHeadings.GetAt(2)->width, 140);
}

TEST_F(DrawTableTest, GroupsRepeatTheColumnsSideBySide) {
    // Each group holds 200 / 20 = 10 rows, so two columns, ten rows and two groups make 40 cells.
    auto table = MakeTable(Rect{0, 0, 400, 200}, {{}, {}}, 2, 0, CDrawTable::kWidthAtLeastColumns);
    EXPECT_EQ(table->rowsPerPage, 10);
    EXPECT_EQ(table->CellCount(), 2 * 10 * 2);
    Rect cell;
    // Row numbers run on from group to group. Row 12 is the third line of the second group, so its
    // top is 2 * 20 = 40, and column 1 starts 50 units right of the group's edge at 200.
    ASSERT_TRUE(table->GetCellRect(1, 12, cell));
    EXPECT_EQ(cell, (Rect{200 + 50, 40, 200 + 100, 60}));
    // The last row is 2 * 10 - 1 = 19. A refused call also empties the rectangle, so the previous
    // cell's position does not linger in it.
    EXPECT_FALSE(table->GetCellRect(0, 20, cell));
    EXPECT_TRUE(cell.IsEmpty());
    EXPECT_FALSE(table->GetCellRect(2, 0, cell));
}

TEST_F(DrawTableTest, CursorKeysMoveAcrossGroups) {
    auto table = MakeTable(Rect{0, 0, 400, 200}, {{}, {}}, 2, CDrawTable::kRowCursor, CDrawTable::kWidthAtLeastColumns);
    table->filledRows = 15;
    struct Case {
        int from;
        UINT key;
        int to;
    };
    // Of 15 filled rows, 0 to 9 stand in the left group and 10 to 14 in the right. Up and down
    // wrap at the ends of the filled rows; left and right jump by 10. A jump without a filled
    // target leaves the cursor alone: 3 - 10 is negative, and 7 + 10 = 17 lies past row 14.
    for (const Case& c : {Case{14, VK_DOWN, 0}, Case{3, VK_DOWN, 4}, Case{0, VK_UP, 14}, Case{12, VK_LEFT, 2},
                          Case{3, VK_LEFT, 3}, Case{3, VK_RIGHT, 13}, Case{7, VK_RIGHT, 7}}) {
        ASSERT_EQ(table->SelectCell(table->CellIndex(0, c.from), nullptr), table->CellIndex(0, c.from));
        // The key counts as handled even where the cursor stays, as with left from row 3.
        EXPECT_TRUE(table->OnKeyDown(c.key, 1, 0, nullptr));
        EXPECT_EQ(table->cursorRow, c.to) << "from " << c.from << " key " << c.key;
    }
    EXPECT_FALSE(table->OnKeyDown(VK_RETURN, 1, 0, nullptr));

    auto single = MakeTable(Rect{0, 0, 400, 200}, {{}}, 1, CDrawTable::kRowCursor);
    single->filledRows = 5;
    // A single group has no neighbour to jump to, so the left key is reported as not handled.
    EXPECT_FALSE(single->OnKeyDown(VK_LEFT, 1, 0, nullptr));
    EXPECT_EQ(single->cursorRow, 0);
}

TEST_F(DrawTableTest, HitTestAnswersFilledRowsOnlyAndSelects) {
    auto table = MakeTable(Rect{0, 0, 151, 200}, {{}, {}, {}}, 1, CDrawTable::kRowCursor);
    table->filledRows = 5;
    // y = 65 falls in the row from 60 to 80 and x = 60 in the column from 50 to 100: row 3, column
    // 1, index 10. With 0 as the last argument the call only asks, and the cursor stays on row 0.
    EXPECT_EQ(table->HitTest(60, 3 * 20 + 5, nullptr, 0), 3 * 3 + 1);
    EXPECT_EQ(table->cursorRow, 0);
    EXPECT_EQ(table->HitTest(60, 3 * 20 + 5, nullptr, 1), 3 * 3 + 1);
    EXPECT_EQ(table->cursorRow, 3);
    // Column 1 was hit, but with a row cursor the cursor column stays 0.
    EXPECT_EQ(table->cursorColumn, 0);
    // Row 7 fits on the page but lies past the five filled rows, so the answer is 0.
    EXPECT_EQ(table->HitTest(60, 7 * 20 + 5, nullptr, 1), 0);

    auto plain = MakeTable(Rect{0, 0, 151, 200}, {{}, {}, {}});
    plain->filledRows = 5;
    // Row 1 is filled here; the answer is 0 because the style has no row cursor. SelectCell
    // refuses with -1 for the same reason.
    EXPECT_EQ(plain->HitTest(60, 25, nullptr, 1), 0);
    EXPECT_EQ(plain->SelectCell(0, nullptr), -1);
}

TEST_F(DrawTableTest, ChangedCellIsHighlightedForTwoSeconds) {
    // Keeping the sign lets the name be drawn from its first character on. Both texts are set at
    // time 1000, yet only the number is highlighted, while the name stays in its fixed colour 2.
    ColumnDef name{50, CTableHeading::kShown | CTableHeading::kKeepSign, 0, 2};
    auto table = MakeTable(Rect{0, 0, 151, 200}, {name, {}}, 1, 0, CDrawTable::kWidthKept, true);
    CDrawTable::SetNow(1000);
    table->SetCellText(0, 0, "原油", nullptr);
    table->SetCellText(1, 0, "+12.34", nullptr);
    table->filledRows = 1;
    for (std::int64_t now : {1000, 1001}) {
        CDrawTable::SetNow(now);
        const Records dc = Drawn(*table);
        ASSERT_TRUE(FindText(dc, "12.34"));
        EXPECT_EQ(FindText(dc, "12.34")->color, SysColor(7)) << now;
        EXPECT_EQ(FindText(dc, "原油")->color, SysColor(2)) << now;
    }
    CDrawTable::SetNow(1002);
    // At 1002 the highlight has run out and the number is back in the colour of its plus sign. The
    // cleared change time is read only after this draw.
    const Records dc = Drawn(*table);
    EXPECT_EQ(FindText(dc, "12.34")->color, SysColor(5));
    EXPECT_EQ(table->changeTimes[std::size_t(table->CellIndex(1, 0))], 0);
    EXPECT_EQ(table->SetChangeTimes(0), table->CellCount());
}

TEST_F(DrawTableTest, CellsAreColouredBySignOrByTheirColourIndex) {
    ColumnDef fixed{50, CTableHeading::kShown, 0, 33};
    ColumnDef keep{50, CTableHeading::kShown | CTableHeading::kKeepSign, 0, -1};
    // A leading plus, minus or blank gives colour 5, 6 or 18. The fixed index 33 overrides the
    // colour but the plus is still dropped; the last column draws its plus and is coloured by it
    // all the same.
    auto table = MakeTable(Rect{0, 0, 301, 200}, {{}, {}, {}, fixed, keep});
    table->SetCellText(0, 0, "+12.34", nullptr);
    table->SetCellText(1, 0, "-3.00", nullptr);
    table->SetCellText(2, 0, " 7.00", nullptr);
    table->SetCellText(3, 0, "+5", nullptr);
    table->SetCellText(4, 0, "+9", nullptr);
    table->filledRows = 1;
    const Records dc = Drawn(*table);
    struct Case {
        const char* text;
        int colorId;
    };
    for (const Case& c : {Case{"12.34", 5}, Case{"3.00", 6}, Case{"7.00", 18}, Case{"5", 33}, Case{"+9", 5}}) {
        const DrawRecord* r = FindText(dc, c.text);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->color, SysColor(c.colorId)) << c.text;
    }
    EXPECT_FALSE(FindText(dc, "+12.34"));
}

TEST_F(DrawTableTest, SmallDecimalsFollowTheSwitch) {
    // The switch is a global that outlives this test, so its value is put back at the end.
    const unsigned char saved = g_decimalUnderline;
    auto table = MakeTable(Rect{0, 0, 151, 200}, {{80, CTableHeading::kShown | CTableHeading::kSmallDecimals, 2, -1}});
    table->SetCellText(0, 0, "+12.34", nullptr);
    table->filledRows = 1;
    // The switch takes effect at drawing time: the same table, without another Setup, first draws
    // "12" and "34" as two texts and later "12.34" as one.
    g_decimalUnderline = 1;
    const Records small = Drawn(*table);
    EXPECT_TRUE(FindText(small, "12"));
    ASSERT_TRUE(FindText(small, "34"));
    EXPECT_FALSE(FindText(small, "12.34"));
    // Font heights can be negative in GDI, so the sizes are compared by absolute value.
    EXPECT_LT(std::abs(FindText(small, "34")->fontHeight), std::abs(FindText(small, "12")->fontHeight));
    g_decimalUnderline = 0;
    const Records plain = Drawn(*table);
    EXPECT_TRUE(FindText(plain, "12.34"));
    g_decimalUnderline = saved;
}

TEST_F(DrawTableTest, EmptyCellsShowAMinusAndHiddenColumnsNothing) {
    ColumnDef hidden{50, 0, 0, -1};
    auto table = MakeTable(Rect{0, 0, 151, 200}, {{}, hidden});
    table->SetCellText(1, 0, "+8", nullptr);
    table->filledRows = 1;
    const Records dc = Drawn(*table);
    EXPECT_TRUE(FindText(dc, "－"));
    EXPECT_FALSE(FindText(dc, "8"));
    std::string text;
    table->GetCellText(0, 0, text);
    EXPECT_EQ(text, CDrawTable::kEmptyCell);
    // A column that does not exist leaves the caller's string untouched, unlike an empty cell,
    // which overwrites it with the placeholder.
    text = "kept";
    table->GetCellText(5, 0, text);
    EXPECT_EQ(text, "kept");
}

TEST_F(DrawTableTest, TrianglesAndArrowsTakeTheSignColour) {
    ColumnDef triangle{60, CTableHeading::kShown | CTableHeading::kTriangle, 2, -1};
    ColumnDef arrow{60, CTableHeading::kShown | CTableHeading::kMark, 2, -1};
    auto table = MakeTable(Rect{0, 0, 151, 200}, {triangle, arrow});
    table->SetCellText(0, 0, "-1.00", nullptr);
    table->SetCellText(1, 0, "+5", nullptr);
    table->filledRows = 1;
    const Records dc = Drawn(*table);
    const auto polygons = RecordsOf(dc, DrawRecord::Polygon);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].fillColor, SysColor(6));
    EXPECT_EQ(polygons[1].fillColor, SysColor(5));
    // The triangle of a falling value points down: its apex lies below the base.
    const auto& down = polygons[0].points;
    // Point 0 is the apex, and y grows downwards.
    EXPECT_GT(down[0].y, down[1].y);
    bool stem = false;
    // Colour 5 belongs to the rising value alone, so a fill in it is the stem of the arrow whose
    // head is the second polygon.
    for (const DrawRecord& r : RecordsOf(dc, DrawRecord::Fill)) stem = stem || r.color == SysColor(5);
    EXPECT_TRUE(stem);
}

TEST_F(DrawTableTest, RowsGrowWithTheHeight) {
    // 205 / 20 gives 10 rows, and the 5 units left over hold none. After the move 305 / 20 gives
    // 15, and the cell count follows.
    auto table = MakeTable(Rect{0, 0, 151, 205}, {{}, {}});
    EXPECT_EQ(table->rowsPerPage, 10);
    EXPECT_EQ(table->CellCount(), 20);
    table->MoveTo(Rect{0, 0, 151, 305}, nullptr);
    EXPECT_EQ(table->rowsPerPage, 15);
    EXPECT_EQ(table->CellCount(), 30);
}

TEST_F(DrawTableTest, CellAddressingRefusesWhatIsNotThere) {
    auto table = MakeTable(Rect{0, 0, 151, 200}, {{}, {}});
    int c = 0, r = 0;
    // Index 7 splits into 3 * 2 + 1. One past the last index sets both outputs to -1 instead of
    // leaving the old values.
    table->CellPosition(7, c, r);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 3);
    table->CellPosition(table->CellCount(), c, r);
    EXPECT_EQ(c, -1);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(table->CellIndex(2, 0), -1);
    EXPECT_EQ(table->CellIndex(0, -1), -1);
    EXPECT_EQ(table->CellIndex(0, 10), -1);
    EXPECT_FALSE(table->SetCellText(0, 10, "+1", nullptr));
}

TEST(ColumnArrayTest, ReadsOutsideTheArrayAnswerNull) {
    CColumnArray array;
    EXPECT_EQ(array.GetAt(0), nullptr);
    CTableHeading heading;
    heading.Set(5, "a", 0, 0, 0, -1);
    array.Add(heading);
    EXPECT_NE(array.GetAt(0), nullptr);
    EXPECT_EQ(array.GetAt(1), nullptr);
    EXPECT_EQ(array.GetAt(-1), nullptr);
    const CColumnArray copy = array;
    // Different addresses show that a copy owns its elements.
    EXPECT_NE(copy.GetAt(0), array.GetAt(0));
    EXPECT_EQ(copy.GetAt(0)->title, "a");
}

TEST(TableHeadingTest, DefaultsAndSetters) {
    CTableHeading heading;
    EXPECT_EQ(heading.flags, CTableHeading::kPercent);
    EXPECT_EQ(heading.colorIndex, 67);
    EXPECT_EQ(heading.pen.style, PS_NULL);
    heading.SetField(3, 6, 0, " 涨跌", 0x6a80, 2, 0, -1);
    EXPECT_EQ(heading.fieldId, 3);
    EXPECT_EQ(heading.charWidth, 6);
    EXPECT_EQ(heading.minWidth, 0);
    // A percentage above 100 counts as 0.
    heading.flags = CTableHeading::kPercent | 150;
    EXPECT_EQ(heading.Percentage(), 0);
}

}  // namespace

TEST(DrawTableContentRect, AZeroGroupCountLaysOutAsOneGroup) {
    CDrawTable one(Rect{0, 0, 300, 200});
    one.style = CDrawTable::kHeadingRow;
    // The copy differs from the first table only in its group count, so a different rectangle
    // could come from nothing else.
    CDrawTable none = one;
    none.groups = 0;
    const Rect expected = one.GetContentRect(Rect{0, 0, 300, 200});
    EXPECT_EQ(none.GetContentRect(Rect{0, 0, 300, 200}), expected);
    // Rules out that the two rectangles agree merely because both collapsed.
    EXPECT_GT(expected.Width(), 200);
}
