// The quote pages as a user drives them, against the in-process server: the
// Right key scrolls columns out from under the page's scroll bar, and a
// click on the metals board and "添加到自选" add that row to the own list.
#include "SessionFixture.h"

#include "platform/Messages.h"
#include "resource/ProfileHelpers.h"
#include "support/Keys.h"
#include "tables/HeadingFields.h"
#include "tables/QhReportPageView.h"
#include "tables/ReportTable.h"

namespace {

class QuotePageKeysTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        ReloadHeadingSets();
        CDrawTable::SetNow(1000);
        StartServer();
        ASSERT_TRUE(LogIn());
    }

    CReportPageView* ActivePage() { return dynamic_cast<CReportPageView*>(frame->GetActiveView()); }

    CReportPageView* WaitForFill() {
        CReportPageView* page = ActivePage();
        if (!page || !page->table) return nullptr;
        const bool filled = PumpUntil([&] {
            std::string text;
            page->table->GetCellText(1, 0, text);
            return page->table->filledRows > 0 && !text.empty();
        });
        return filled ? page : nullptr;
    }

    // A left click at a point of the page, as the mouse gives it.
    static void Click(CReportPageView& page, platform::Point p) {
        page.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MAKELPARAM(p.x, p.y));
        page.SendMessage(platform::WM_LBUTTONUP, 0, platform::MAKELPARAM(p.x, p.y));
    }
};

}  // namespace

// The bar covers the client area's right 12 pixels; Right goes on until the
// last column ends left of it, whatever the page's width.
TEST_F(QuotePageKeysTest, RightScrollsTheLastColumnOutFromUnderTheScrollBar) {
    ASSERT_TRUE(frame->ShowCustomLayout(3));  // 24 crude assessments
    CReportPageView* page = WaitForFill();
    ASSERT_TRUE(page);
    CReportTable& table = *page->table;
    for (int width = 360; width <= 760; width += 6) {
        page->MoveWindow(platform::Rect{0, 0, width, 200});
        page->LayoutPage();  // as the pane grid does on a resize
        ASSERT_TRUE(page->scrollBar.shown) << "the list must be longer than the page";
        for (int i = 0; i < table.columns; ++i) PressKey(page->Widget(), Qt::Key_Left);
        ASSERT_EQ(table.columnOffset, 0);
        for (int i = 0; i < table.columns; ++i) PressKey(page->Widget(), Qt::Key_Right);
        platform::Rect last;
        ASSERT_TRUE(table.GetCellRect(table.columns - 1, table.firstRow, last));
        const int barLeft = page->GetLogicalClientRect().right - CReportPageView::kScrollBarWidth;
        EXPECT_LE(last.right, barLeft) << "page width " << width << ", offset " << table.columnOffset;
    }
}

TEST_F(QuotePageKeysTest, TheMetalsBoardAddsTheClickedRowToTheOwnList) {
    ASSERT_TRUE(frame->ExecuteCommand(ID_FUTURES_FIXED_LIST));
    CReportPageView* page = WaitForFill();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->rowCount, 21);
    CReportTable& table = *page->table;
    platform::Rect cell;
    ASSERT_TRUE(table.GetCellRect(1, 2, cell));  // the third metal's off-floor line
    page->LPtoDPRect(cell);
    Click(*page, cell.Center());
    ASSERT_EQ(table.cursorRow, 2);
    WriteProfileString("选", "0", "5");
    ASSERT_TRUE(frame->ExecuteCommand(ID_ADD_TO_OWN_LIST));
    std::string value;
    ASSERT_EQ(ReadProfileString("选", "1", value), 1);
    EXPECT_EQ(value, "226") << "the board's rows are contracts 224 to 230 first";
}
