/*
 * Checks how a table and its page work together: which rectangles the table asks to have repainted
 * when the row cursor moves or a highlight ends, and when a double click becomes an Enter key. The
 * fixture builds a table of two 50-pixel columns and 20-pixel rows on a real window, with five
 * rows marked as filled. Tests clear the page's log before a step and compare what it holds
 * afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TableFixture.h"
#include "draw/DrawTable.h"
#include "page/BasePageView.h"
#include "platform/Messages.h"
#include "platform/RecordingDc.h"

using namespace platform;

namespace {

// A page that notes what its objects ask it to repaint and which keys reach it.
class RecordingPage : public CBasePageView {
public:
    std::vector<Rect> repainted;
    std::vector<UINT> keys;
    // The request is noted and goes no further, so the window is never asked to paint behind the
    // test's back.
    void InvalidateObject(CDrawObj* object) override { repainted.push_back(object->bounds); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Swallowing the key keeps the base page from acting on it.
        if (msg == WM_KEYDOWN) keys.push_back(UINT(wParam));
        if (msg == WM_KEYDOWN) return 0;
        return CBasePageView::WindowProc(msg, wParam, lParam);
    }
};

class DrawTablePageTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        page = new RecordingPage;
        ASSERT_TRUE(page->Create(nullptr, Rect{0, 0, 640, 400}, WS_POPUP));
        // 200 pixels of height hold ten rows of 20, which with two columns makes 20 cells.
        table = std::make_unique<CDrawTable>(Rect{0, 0, 101, 200});
        CColumnArray columns;
        CTableHeading column;
        column.Set(50, "", CTableHeading::kShown, 0, 0, -1);
        column.minWidth = 50;
        columns.Add(column);
        columns.Add(column);
        CColumnArray rows;
        CTableHeading row;
        row.Set(20, "", 0, 0, 0, -1);
        rows.Add(row);
        TABLESETUP s;
        s.style = CDrawTable::kRowCursor;
        s.columns = 2;
        s.font = SysFont(23);
        s.columnHeadings = &columns;
        s.rowHeadings = &rows;
        s.page = page;
        table->Setup(s);
        // Set by hand in place of real data: rows 0 to 4 count as filled, 5 to 9 are empty.
        table->filledRows = 5;
        // Drops whatever Setup asked to repaint, so each test starts with an empty log.
        page->repainted.clear();
    }
    void TearDown() override {
        page->DestroyWindow();
        TableFixture::TearDown();
    }

    RecordingPage* page = nullptr;
    std::unique_ptr<CDrawTable> table;
};

// The cursor row repaints up to the page's right edge, whatever the width of
// the page, not to a fixed coordinate.
TEST_F(DrawTablePageTest, CursorRepaintsRunToThePagesRightEdge) {
    const int right = page->GetLogicalClientRect().right;
    // Were the page no wider than the table, its edge could not be told from the table's.
    ASSERT_GT(right, table->position.right);
    // Cells are numbered along the rows: 3 * 2 + 0 = 6. The cursor leaves row 0 and enters row 3,
    // at 60 to 80, so both are repainted in that order.
    ASSERT_EQ(table->SelectCell(table->CellIndex(0, 3), page), 6);
    ASSERT_EQ(page->repainted.size(), 2u);
    EXPECT_EQ(page->repainted[0], (Rect{0, 0, right, 20}));
    EXPECT_EQ(page->repainted[1], (Rect{0, 60, right, 80}));
    page->repainted.clear();
    EXPECT_TRUE(table->OnKeyDown(VK_DOWN, 1, 0, page));
    ASSERT_EQ(page->repainted.size(), 2u);
    EXPECT_EQ(page->repainted[1], (Rect{0, 80, right, 100}));
}

TEST_F(DrawTablePageTest, DoubleClickOnARowSendsEnterToThePage) {
    // 0 is what a hit test gives for a miss, so no key is sent.
    table->OnDblClk(0, page);
    EXPECT_TRUE(page->keys.empty());
    // y = 25 falls in row 1, which covers 20 to 40.
    table->OnDblClk(table->HitTest(10, 25, page, 1), page);
    EXPECT_EQ(page->keys, std::vector<UINT>{VK_RETURN});
    EXPECT_EQ(table->cursorRow, 1);
}

// A highlight's end repaints its cell alone (side-by-side cells of a row as
// one rectangle) until a paint has shown it, and never rows beyond the
// filled ones.
TEST_F(DrawTablePageTest, EndedHighlightsRepaintOnlyTheirCells) {
    // The switch comes before ResizeCells, which makes room for one change time per cell; the
    // lines below write to those entries.
    table->keepsChangeTimes = 1;
    table->ResizeCells();
    ASSERT_EQ(table->CellCount(), 20);
    table->changeTimes[std::size_t(table->CellIndex(1, 0))] = 1000;
    table->changeTimes[std::size_t(table->CellIndex(0, 2))] = 1000;
    table->changeTimes[std::size_t(table->CellIndex(1, 2))] = 1000;
    table->changeTimes[std::size_t(table->CellIndex(0, 3))] = 1001;
    table->changeTimes[std::size_t(table->CellIndex(1, 7))] = 1000;  // beyond the filled rows
    struct Tick {
        std::int64_t now;
        bool paintFirst;
        int repaintedCells;
        std::vector<Rect> repainted;
    };
    // A highlight lasts two time units: set at 1000, it is still on at 1001 and over at 1002. The
    // second tick at 1002 asks again because nothing was painted in between; after a paint the
    // same moment asks for nothing. At 1003 the cell changed at 1001 follows. The two cells of row
    // 2 join into one rectangle, and row 7 never appears.
    const Tick ticks[] = {
        {1001, false, 0, {}},
        {1002, false, 3, {Rect{50, 0, 100, 20}, Rect{0, 40, 100, 60}}},
        {1002, false, 3, {Rect{50, 0, 100, 20}, Rect{0, 40, 100, 60}}},
        {1002, true, 0, {}},
        {1003, false, 1, {Rect{0, 60, 50, 80}}},
    };
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(testing::Message() << tick.now << (tick.paintFirst ? " after a paint" : ""));
        // The clock belongs to the class, not to one table, so a test sets it before relying on
        // it.
        CDrawTable::SetNow(tick.now);
        if (tick.paintFirst) {
            RecordingDc dc(200, 200);
            table->Draw(&dc, Rect{0, 0, 200, 200});
        }
        page->repainted.clear();
        // The return value counts cells, not rectangles: three cells at 1002, but two repaints.
        EXPECT_EQ(table->RepaintEndedHighlights(page), tick.repaintedCells);
        EXPECT_EQ(page->repainted, tick.repainted);
    }
}

TEST_F(DrawTablePageTest, TablesWithoutChangeTimesRepaintNothingOnTheTimer) {
    // The fixture leaves keepsChangeTimes alone, so even a late clock finds no highlight to end.
    CDrawTable::SetNow(5000);
    EXPECT_EQ(table->RepaintEndedHighlights(page), 0);
    EXPECT_TRUE(page->repainted.empty());
}

}  // namespace
