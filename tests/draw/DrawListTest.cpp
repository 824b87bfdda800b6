/*
 * Lays out lists of generated items in grids and checks their geometry, key handling, mouse hits,
 * selection and drawing. Each list is built with a rectangle, a fixed number of columns or rows
 * and style bits; SetItems then fills it and works out the cells, so it comes before every other
 * call. A real page window is passed along, because the list reports its scroll size and sends its
 * Enter key there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableFixture.h"
#include "draw/DrawList.h"
#include "page/BasePageView.h"
#include "platform/Messages.h"
#include "platform/Metrics.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

// A page that keeps what a list tells it: key presses that reach its window procedure and the
// sizes passed to OnPageSize.
class ListPage : public CBasePageView {
public:
    std::vector<UINT> keys;
    std::vector<Size> pageSizes;
    void OnPageSize(int width, int height, bool resized) override {
        // Sizes reported with the resized flag set are left out, so the log holds just the others.
        if (!resized) pageSizes.push_back(Size{width, height});
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Keys are noted and swallowed here, so the base page cannot act on an Enter and disturb
        // the test.
        if (msg == WM_KEYDOWN) {
            keys.push_back(UINT(wParam));
            return 0;
        }
        return CBasePageView::WindowProc(msg, wParam, lParam);
    }
};

std::vector<std::string> Names(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back("item" + std::to_string(i));
    return names;
}

class DrawListTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        page = new ListPage;
        // The client area of this window is what the scroll bar test measures its list against.
        ASSERT_TRUE(page->Create(nullptr, Rect{0, 0, 640, 400}, WS_POPUP));
    }
    void TearDown() override {
        page->DestroyWindow();
        TableFixture::TearDown();
    }
    ListPage* page = nullptr;
};

// A 0 for columns or rows means the list derives that number from the item count.
struct KeyCase {
    const char* what;
    int count, columns, rows;
    std::uint16_t style;
    int from;      // current index before the key
    UINT vk;
    int column, row;  // current cell after it
};

// The wrap rules over a partly filled last row or column.
TEST_F(DrawListTest, ArrowKeysWrapAsTheGridIsFilled) {
    // Ten items in 3 columns fill 4 rows, the last holding item 9 alone, so cells (1, 3) and (2,
    // 3) are a gap. Item 8 sits at (2, 2), and down from it wraps to (2, 0). Up from item 2 looks
    // for the lowest filled cell of its column and stops at (2, 2). In the COL cases the 4 rows
    // are fixed and item 9 sits at (2, 1), with the gap below it.
    const KeyCase cases[] = {
        {"right from the last item goes to column 0 of its row", 10, 3, 0, 0, 9, VK_RIGHT, 0, 3},
        {"down below the last row of a column goes to row 0", 10, 3, 0, 0, 8, VK_DOWN, 2, 0},
        {"down in a full column goes to the last row", 10, 3, 0, 0, 6, VK_DOWN, 0, 3},
        {"down from the last row goes to row 0", 10, 3, 0, 0, 9, VK_DOWN, 0, 0},
        {"up from row 0 of a short column stops above the gap", 10, 3, 0, 0, 2, VK_UP, 2, 2},
        {"up from row 0 of a full column goes to the last row", 10, 3, 0, 0, 0, VK_UP, 0, 3},
        {"left from column 0 of the last row stays on the last item", 10, 3, 0, 0, 9, VK_LEFT, 0, 3},
        {"left from column 0 of a full row goes to the last column", 10, 3, 0, 0, 3, VK_LEFT, 2, 1},
        {"right off the last column goes to column 0", 10, 3, 0, 0, 5, VK_RIGHT, 0, 1},
        {"columns of a COL list: down past the last item wraps", 10, 0, 4, CDrawList::kCol, 9, VK_DOWN, 2, 0},
        {"columns of a COL list: right into the gap wraps", 10, 0, 4, CDrawList::kCol, 7, VK_RIGHT, 0, 3},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        CDrawList list(Rect{0, 0, 600, 300}, c.columns, c.rows, SysFont(2), 0, c.style);
        list.SetItems(Names(c.count), page);
        // Select returns the index it made current, so this proves the starting point before the
        // key is sent.
        ASSERT_EQ(list.Select(c.from, page), c.from);
        // The key counts as handled even where the current cell stays put, as with left from item
        // 9.
        EXPECT_TRUE(list.OnKeyDown(c.vk, 1, 0, page));
        EXPECT_EQ(list.currentColumn, c.column);
        EXPECT_EQ(list.currentRow, c.row);
    }
}

TEST_F(DrawListTest, GeometryOfRowAndColumnMajorGrids) {
    // Ten items in 3 columns need 4 rows, and the rectangle is shared out evenly: 600 / 3 = 200
    // and 300 / 4 = 75.
    CDrawList rowMajor(Rect{0, 0, 600, 300}, 3, 0, SysFont(2), 0, 0);
    rowMajor.SetItems(Names(10), page);
    EXPECT_EQ(rowMajor.GridColumns(), 3);
    EXPECT_EQ(rowMajor.GridRows(), 4);
    EXPECT_EQ(rowMajor.CellPosition(5), (CDrawList::Cell{2, 1}));
    // The index just past the last item still has a place: 10 % 3 = 1 and 10 / 3 = 3. The next one
    // has none.
    EXPECT_EQ(rowMajor.CellPosition(10), (CDrawList::Cell{1, 3}));
    EXPECT_FALSE(rowMajor.CellPosition(11).has_value());
    EXPECT_FALSE(rowMajor.CellPosition(-1).has_value());
    // CellIndex undoes CellPosition: 1 * 3 + 2 = 5.
    EXPECT_EQ(rowMajor.CellIndex(2, 1), 5);
    EXPECT_EQ(rowMajor.cellWidth, 200);
    EXPECT_EQ(rowMajor.cellHeight, 75);
    EXPECT_EQ(rowMajor.CellRect(1, 2), (Rect{200, 150, 400, 225}));
    EXPECT_EQ(rowMajor.position, (Rect{0, 0, 600, 300}));

    // With COL the index runs down the columns: 5 / 4 = 1 and 5 % 4 = 1, and back again 2 * 4 + 1
    // = 9.
    CDrawList down(Rect{0, 0, 600, 300}, 0, 4, SysFont(2), 0, CDrawList::kCol);
    down.SetItems(Names(10), page);
    EXPECT_EQ(down.GridColumns(), 3);
    EXPECT_EQ(down.CellPosition(5), (CDrawList::Cell{1, 1}));
    EXPECT_EQ(down.CellIndex(2, 1), 9);
}

// The widest text sets the cell's width floor; CDF makes it exact, CEN
// centres the text, CUR keeps the text clear of the marker icon.
TEST_F(DrawListTest, CellWidthAndTextInsetFollowTheStyle) {
    CDrawList wide(Rect{0, 0, 30, 300}, 2, 0, SysFont(2), 0, CDrawList::kCur);
    wide.SetItems({"a rather long item text", "b"}, page);
    // An even share would be 30 / 2 = 15 pixels, so the text must be wider than that for the floor
    // to matter.
    ASSERT_GT(wide.widestText, 15);
    EXPECT_EQ(wide.cellWidth, wide.widestText);
    EXPECT_EQ(wide.TextRect(1).left, wide.cellWidth + GetSystemMetrics(SM_CXICON));

    CDrawList exact(Rect{0, 0, 600, 300}, 2, 0, SysFont(2), 0, CDrawList::kCdf | CDrawList::kCen);
    exact.SetItems({"wide wide wide", "x"}, page);
    // Without CDF the share would be 300 pixels. The list's own rectangle shrinks with the cells,
    // and CEN finds no spare width to halve.
    EXPECT_EQ(exact.cellWidth, exact.widestText);
    EXPECT_EQ(exact.position.Width(), 2 * exact.widestText);
    EXPECT_EQ(exact.horizontalOffset, 0);

    CDrawList centred(Rect{0, 0, 600, 300}, 2, 0, SysFont(2), 0, CDrawList::kCen | CDrawList::kRhf);
    centred.SetItems({"wide wide wide", "x"}, page);
    // Here the cell keeps its 300 pixels, and the offset is half of what the widest text leaves
    // free. RHF ties the row height to the text instead of dividing the rectangle's height.
    EXPECT_EQ(centred.horizontalOffset, (300 - centred.widestText) / 2);
    EXPECT_EQ(centred.cellHeight, centred.textHeight + 4);
}

// A grid taller than the page is fitted beside the vertical scroll bar and
// tells the page its scroll size.
TEST_F(DrawListTest, AGridTallerThanThePageMakesRoomForTheScrollBar) {
    // 400 items in 4 columns make 100 rows. RHF keeps them at text height, so the grid outgrows
    // the page.
    CDrawList list(page->GetLogicalClientRect(), 4, 0, SysFont(2), 0, CDrawList::kRhf);
    list.SetItems(Names(400), page);
    ASSERT_FALSE(page->pageSizes.empty());
    const int width = page->GetLogicalClientRect().Width() - GetSystemMetrics(SM_CXVSCROLL);
    // The scroll bar's width is taken off before the columns are shared out.
    EXPECT_EQ(list.cellWidth, std::max(width / 4, list.widestText));
    // The last size reported has to match the final grid, or the scroll range would be wrong.
    EXPECT_EQ(page->pageSizes.back(), (Size{list.position.Width(), list.position.Height()}));
    EXPECT_GT(list.position.Height(), page->GetLogicalClientRect().Height());
}

TEST_F(DrawListTest, MultipleSelectionTogglesOnEnterAndAltCClears) {
    CDrawList list(Rect{0, 0, 600, 300}, 3, 0, SysFont(2), 0, CDrawList::kMul);
    list.SetItems(Names(5), page);
    // A multiple-selection list starts with no current item, while the single one below starts at
    // item 0. The first right arrow still lands on item 1, as if it had started from item 0.
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    ASSERT_TRUE(list.OnKeyDown(VK_RIGHT, 1, 0, page));
    EXPECT_TRUE(list.OnKeyDown(VK_RETURN, 1, 0, page));
    EXPECT_EQ(list.selection, (std::vector<unsigned>{1}));
    EXPECT_TRUE(list.OnKeyDown(VK_RETURN, 1, 0, page));
    EXPECT_TRUE(list.selection.empty());
    list.OnKeyDown(VK_RETURN, 1, 0, page);
    // Down from item 1 at (1, 0) leads to (1, 1), which is 1 * 3 + 1 = 4. Moving leaves the
    // selection untouched.
    list.OnKeyDown(VK_DOWN, 1, 0, page);
    list.OnKeyDown(VK_RETURN, 1, 0, page);
    EXPECT_EQ(list.selection, (std::vector<unsigned>{1, 4}));
    EXPECT_FALSE(list.OnKeyDown('C', 1, 0, page));
    // 0x2000 is the Alt bit in the flags word of a key message; without it the letter is not
    // taken.
    EXPECT_TRUE(list.OnKeyDown('c', 1, 0x2000, page));
    EXPECT_TRUE(list.selection.empty());

    CDrawList single(Rect{0, 0, 600, 300}, 3, 0, SysFont(2), 0, 0);
    single.SetItems(Names(5), page);
    // A single-selection list does not take Enter, so the caller can use it.
    EXPECT_FALSE(single.OnKeyDown(VK_RETURN, 1, 0, page));
    EXPECT_EQ(single.GetCurrentIndex(), 0);
    EXPECT_FALSE(single.OnKeyDown('C', 1, 0x2000, page));
}

TEST_F(DrawListTest, ClicksMoveTheCurrentCellAndDoubleClicksPressEnter) {
    CDrawList list(Rect{0, 0, 600, 300}, 3, 0, SysFont(2), 0, 0);
    list.SetItems(Names(6), page);
    const Rect text = list.TextRect(4);
    // A hit is reported as index + 1, which leaves 0 free for a miss. The hit also makes the item
    // current.
    EXPECT_EQ(list.HitTest(text.left + 1, text.top + 1, page, 0), 5);
    EXPECT_EQ(list.GetCurrentIndex(), 4);
    // Hits are measured on the text: five pixels past its right edge is a miss.
    EXPECT_EQ(list.HitTest(text.right + 5, text.top + 1, page, 0), 0);
    // OnDblClk takes the number HitTest returned, so 0 must not send Enter.
    list.OnDblClk(5, page);
    EXPECT_EQ(page->keys, (std::vector<UINT>{VK_RETURN}));
    list.OnDblClk(0, page);
    EXPECT_EQ(page->keys.size(), 1u);
}

TEST_F(DrawListTest, EmptyListTakesNoKeysAndSelectsNothing) {
    CDrawList list(Rect{0, 0, 600, 300}, 3, 0, SysFont(2), 0, CDrawList::kMul);
    list.SetItems({}, page);
    // An empty list declines the key and keeps -1 as its current index, so nothing is drawn for it
    // either.
    EXPECT_FALSE(list.OnKeyDown(VK_DOWN, 1, 0, page));
    EXPECT_EQ(list.Select(0, page), -1);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    RecordingDc dc;
    list.Draw(&dc, Rect{0, 0, 800, 600});
    EXPECT_TRUE(dc.Texts().empty());
}

TEST_F(DrawListTest, DrawsCheckerboardSelectionAndTheCurrentRowFrame) {
    // INV gives the alternate colour to cells whose column and row add up to an even number.
    CDrawList list(Rect{0, 0, 600, 300}, 2, 0, SysFont(2), RGB(1, 2, 3), CDrawList::kInv | CDrawList::kMul);
    list.SetItems(Names(4), page);
    list.Select(3, page);
    RecordingDc dc;
    list.Draw(&dc, Rect{0, 0, 800, 600});
    const Records texts = RecordsOf(dc.Records(), DrawRecord::Text);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].color, list.alternateColor);  // (0, 0)
    EXPECT_EQ(texts[1].color, RGB(1, 2, 3));         // (1, 0)
    EXPECT_EQ(texts[2].color, RGB(1, 2, 3));         // (0, 1)
    // Item 3 at (1, 1) would be due the alternate colour, as 1 + 1 is even, but the selected
    // colour takes precedence.
    EXPECT_EQ(texts[3].color, list.selectedTextColor);
    const Records fills = RecordsOf(dc.Records(), DrawRecord::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, list.selectedBackground);
    const Records frames = RecordsOf(dc.Records(), DrawRecord::Rect);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].color, CDrawList::kCurrentFrameColor);
    // The frame has no fill, so it leaves the text inside it visible.
    EXPECT_EQ(frames[0].fillColor, kNoColor);
    // The frame marks the whole row and runs on past the list, which is 600 pixels wide.
    EXPECT_EQ(frames[0].rect.left, -1);
    EXPECT_EQ(frames[0].rect.right, 799);
    EXPECT_EQ(frames[0].rect.top, list.TextRect(3).top - 2);

    // CUR marks the current item, here item 0 by default, with an icon to the left of its text in
    // place of the frame.
    CDrawList marked(Rect{0, 0, 600, 300}, 2, 0, SysFont(2), 0, CDrawList::kCur);
    marked.SetItems(Names(4), page);
    RecordingDc iconDc;
    marked.Draw(&iconDc, Rect{0, 0, 800, 600});
    EXPECT_TRUE(RecordsOf(iconDc.Records(), DrawRecord::Rect).empty());
    const Records icons = RecordsOf(iconDc.Records(), DrawRecord::Polygon);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_LT(icons[0].points[0].x, marked.TextRect(0).left);
}

}  // namespace
