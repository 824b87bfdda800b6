/*
 * Checks how the frame splits into panes, fills them with pages, keeps a history per pane, zooms,
 * and saves and loads screen files. Loading a screen builds the splitters at once but leaves the
 * panes blank; ticks of the pane creation timer then put in one page at a time, and only while the
 * contract table stamp is nonzero. ShowPage works on the active pane, so tests choose it with
 * SetActiveView first. The grid and the linkage switch are global state shared with the frame, and
 * the fixture resets the switch after each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>

#include "app/MWClientApp.h"
#include "frame/MainFrame.h"
#include "frame/PaneTable.h"
#include "page/BasePageView.h"
#include "platform/Automation.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resource/AppResources.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

class PaneFrame : public CMainFrame {
public:
    using CMainFrame::OnTimer;
};

// Counts the replies that reach it for its last request.
class CountingObj : public CDrawObj {
public:
    explicit CountingObj(int* taken) : CDrawObj(Rect{0, 0, 10, 10}), taken_(taken) {}
    void OnData(ReplyBytes reply, CBasePageView* page) override {
        // The test's type 0x0301 matches because the mask 0xFF00 leaves 0x0300. AcceptsReply also
        // has to agree on the page and the sequence number before the count goes up.
        if (AcceptsReply(reply, page, 0x0300, 0xFF00)) ++*taken_;
    }

private:
    // Points at a counter in the test body, which must live as long as replies can still arrive.
    int* taken_;
};

PAGEPARAM Param(int kind, int param = 0) {
    PAGEPARAM p;
    p.kind = kind;
    p.param = param;
    return p;
}

// Descriptor fields are packed; gtest must compare copies, not references.
int Field(int value) { return value; }

// The temporary stream closes at the end of the statement, so the file is complete when a test
// goes on to load it.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Two panes in the first row, one in the second. The v entries are hexadecimal: kinds 72, 63 and
// 90 are 114, 99 and 144. The last two numbers of v01 hold the code with its low byte first, so
// 34333231 and 3635 give "123456".
const char* const kTwoRowScreen =
    "[Pane]\nrow=2\ncol= 2 1\ncy= 200 150\ncx0= 300 200\nv00=72 0 0 0 0\nv01=63 4 1 34333231 3635\nv10=90 0 0 0 0\n";

class PaneGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"default.clr", "km.cfg", "mwClient.ini"}) folder.CopyData(f);
        frame = OpenTestFrame<PaneFrame>("瀚鸥财讯原油版");
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(Rect{0, 0, 900, 700});
    }
    void TearDown() override {
        // This is a global, so a test that turns linkage on would otherwise change where later
        // tests' charts open.
        g_windowLinkage = 0;
        CloseTestFrame(frame);
    }
    CBasePageView* Active() { return dynamic_cast<CBasePageView*>(frame->GetActiveView()); }
    bool LoadTwoRows() {
        WriteFile(folder.Path() + "/two.scr", kTwoRowScreen);
        return frame->LoadScreenFile(".\\two.scr");
    }

    TempFolder folder;
    PaneFrame* frame = nullptr;
};

}  // namespace

TEST_F(PaneGridTest, HistoryKeepsTheFirstRowAndGoingBackDoesNotPush) {
    PAGEPARAM table = Param(114);
    ASSERT_TRUE(frame->ShowPage(&table));
    // Gives the table page a position to remember; showing the next page must store it in the
    // history entry.
    Active()->RestoreFirstListedRow(37);
    PAGEPARAM news = Param(144);
    ASSERT_TRUE(frame->ShowPage(&news));
    PANESLOT& slot = ThePaneGrid().Slot(0, 0);
    ASSERT_EQ(slot.history.size(), 1u);
    EXPECT_EQ(Field(slot.history[0].firstRow), 37);
    // Going back takes the entry off the history and shows its page at row 37 again.
    frame->GoBack();
    EXPECT_EQ(Field(Active()->PageParam().kind), 114);
    EXPECT_EQ(Active()->FirstListedRow(), 37);
    EXPECT_TRUE(slot.history.empty()) << "the news page left without being pushed";
}

TEST_F(PaneGridTest, OnlyTablePagesAreRecordedAndTheEleventhPushReplacesTheTenth) {
    PAGEPARAM chart = Param(99);
    // Showing a chart twice replaces a chart with a chart, and neither leaves an entry.
    ASSERT_TRUE(frame->ShowPage(&chart));
    ASSERT_TRUE(frame->ShowPage(&chart));
    EXPECT_TRUE(ThePaneGrid().Slot(0, 0).history.empty());
    // Showing page i records page i - 1, so the twelve pages make eleven pushes, with params 0 to
    // 10. The first nine stay at indexes 0 to 8; param 9 lands in the tenth slot and is replaced
    // by 10. Param 11 is still in the pane.
    for (int i = 0; i < 12; ++i) {
        PAGEPARAM p = Param(144, i);
        ASSERT_TRUE(frame->ShowPage(&p));
    }
    const auto& history = ThePaneGrid().Slot(0, 0).history;
    ASSERT_EQ(history.size(), 10u);
    EXPECT_EQ(Field(history[8].param), 8);
    EXPECT_EQ(Field(history[9].param), 10) << "pushes 10 and 11 overwrote the tenth slot";
}

TEST_F(PaneGridTest, KindWithoutPageChangesNothing) {
    CBasePageView* before = Active();
    PAGEPARAM none = Param(1);
    // ShowPage refuses the kind, and the same view object must stay active, not merely an equal
    // one.
    EXPECT_FALSE(frame->ShowPage(&none));
    EXPECT_EQ(Active(), before);
    // Every page kind the frame knows has its page linked in: none falls
    // back to the blank page.
    for (std::int32_t kind : {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38,
                              80, 96, 97, 98, 99, 114, 118, 130, 144, 256, 288, 32864, 32866, 32867, 32882, 32883,
                              32884})
        EXPECT_NE(frame->GetPageClass(Param(kind))->className, std::string("CBlankView")) << kind;
    // The ranking kind picks its page by the parameter: 330 is the nine rankings.
    EXPECT_EQ(frame->GetPageClass(Param(272, 330))->className, std::string("CSpecialReportPageView11"));
    // 0x140 is 320, so it is a different parameter from the decimal 330 above and leads to another
    // page class.
    EXPECT_EQ(frame->GetPageClass(Param(272, 0x140))->className, std::string("CSpecialReportPageView"));
}

TEST_F(PaneGridTest, LinkageSendsChartsFromTheTopLeftPaneToRowOne) {
    ASSERT_TRUE(LoadTwoRows());
    g_windowLinkage = 1;
    // Linkage depends on which pane is active: a chart opened from the top left must appear in
    // pane (1, 0) instead.
    frame->SetActiveView(frame->PaneView(0, 0));
    PAGEPARAM chart = Param(99);
    ASSERT_TRUE(frame->ShowPage(&chart));
    EXPECT_EQ(Field(frame->PaneView(1, 0)->PageParam().kind), 99);
    // Made active again, since the chart may have moved the focus. A table is not redirected and
    // stays in the top left pane.
    frame->SetActiveView(frame->PaneView(0, 0));
    PAGEPARAM table = Param(114);
    ASSERT_TRUE(frame->ShowPage(&table));
    EXPECT_EQ(Field(frame->PaneView(0, 0)->PageParam().kind), 114);
}

TEST_F(PaneGridTest, ZoomAndRestoreSizes) {
    ASSERT_TRUE(LoadTwoRows());
    CMwSplitWnd* outer = frame->OuterSplitter();
    CMwSplitWnd* row0 = frame->RowSplitter(0);
    ASSERT_TRUE(outer && row0);
    // The sizes before zooming are kept for the comparison at the end; minimum is there because
    // the calls need somewhere to write it.
    int h0 = 0, h1 = 0, w0 = 0, w1 = 0, minimum = 0;
    outer->GetRowInfo(0, h0, minimum);
    outer->GetRowInfo(1, h1, minimum);
    row0->GetColumnInfo(0, w0, minimum);
    row0->GetColumnInfo(1, w1, minimum);
    EXPECT_EQ(h0, 200);
    EXPECT_EQ(w0, 300);
    frame->SetActiveView(frame->PaneView(0, 1));
    ASSERT_TRUE(frame->ExecuteCommand(ID_ZOOM_PANE));
    EXPECT_TRUE(frame->IsPaneZoomed());
    int current = 0;
    // Zooming pane (0, 1) squeezes its neighbour in the row and the other row to 0, so the pane
    // gets the whole area.
    row0->GetColumnInfo(0, current, minimum);
    EXPECT_EQ(current, 0);
    outer->GetRowInfo(1, current, minimum);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(frame->PaneView(0, 1)->GetPaneSizeClass(), 1);
    CmdUI ui(ID_ZOOM_PANE);
    frame->UpdateCmdUI(ui);
    EXPECT_TRUE(ui.Checked());
    ASSERT_TRUE(frame->ExecuteCommand(ID_ZOOM_PANE));
    EXPECT_FALSE(frame->IsPaneZoomed());
    int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
    outer->GetRowInfo(0, r0, minimum);
    outer->GetRowInfo(1, r1, minimum);
    row0->GetColumnInfo(0, c0, minimum);
    row0->GetColumnInfo(1, c1, minimum);
    // Restoring must give back the exact sizes from before, not an even split.
    EXPECT_EQ(std::vector<int>({r0, r1, c0, c1}), std::vector<int>({h0, h1, w0, w1}));
}

TEST_F(PaneGridTest, ScreenSaveLoadRoundTrip) {
    ASSERT_TRUE(LoadTwoRows());
    frame->SetContractTableStamp(1);
    // One tick for each of the three panes; after the last one the timer must have stopped itself.
    for (int i = 0; i < 3; ++i) frame->OnTimer(CMainFrame::kPaneCreationTimer);
    EXPECT_FALSE(frame->HasTimer(CMainFrame::kPaneCreationTimer));
    EXPECT_EQ(Field(frame->PaneView(0, 1)->PageParam().kind), 0x63);
    EXPECT_EQ(std::string(frame->PaneView(0, 1)->PageParam().code, 6), "123456");
    ASSERT_TRUE(frame->SaveScreenFile(".\\saved.scr"));
    const std::string saved = folder.Path() + "/saved.scr";
    std::ifstream in(saved);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("col= 2 1"), std::string::npos) << "a blank before every number";
    // Checks that the list starts with the first column's width; the second width is left open.
    EXPECT_EQ(GetPrivateProfileString("Pane", "cx0", "", saved).rfind("300 ", 0), 0u);
    EXPECT_EQ(GetPrivateProfileString("Pane", "v01", "", saved), "63 4 1 34333231 3635");

    // Clears the stored cells and then changes the split, so that what is found after loading can
    // only come from the saved file.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) CMainFrame::ScreenCell(r, c) = PAGEPARAM{};
    // The array's other eight entries are zero, which ends the rows after the first. The temporary
    // lasts until the call returns.
    ASSERT_TRUE(frame->ApplyScreenSplit(std::array<int, 9>{3}.data()));
    EXPECT_EQ(ThePaneGrid().rows, 1);
    ASSERT_TRUE(frame->LoadScreenFile(".\\saved.scr"));
    EXPECT_EQ(ThePaneGrid().rows, 2);
    EXPECT_EQ(ThePaneGrid().columns[0], 2);
    int current = 0, minimum = 0;
    frame->RowSplitter(0)->GetColumnInfo(0, current, minimum);
    EXPECT_EQ(current, 300);
    frame->OuterSplitter()->GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 200);
    // No creation tick has run since the load, so the page is checked in the stored cell and not
    // in the pane's view.
    EXPECT_EQ(Field(CMainFrame::ScreenCell(0, 1).kind), 0x63);
    EXPECT_EQ(Field(CMainFrame::ScreenCell(0, 1).market), 1);
}

TEST_F(PaneGridTest, MalformedScreensLeaveTheLayoutUntouched) {
    ASSERT_TRUE(LoadTwoRows());
    CBasePageView* before = frame->PaneView(1, 0);
    // One fault in each text: no rows, a row without columns, eleven column counts, twelve
    // columns, a negative height, too few heights, too few widths, no row entry, and ten rows.
    const char* const bad[] = {
        "[Pane]\nrow=0\ncol= 1\ncy= 100\n",
        "[Pane]\nrow=2\ncol= 1 0\ncy= 100 100\n",
        "[Pane]\nrow=1\ncol= 1 1 1 1 1 1 1 1 1 1 1\ncy= 100\n",
        "[Pane]\nrow=1\ncol= 12\ncy= 100\n",
        "[Pane]\nrow=2\ncol= 1 1\ncy= 100 -5\n",
        "[Pane]\nrow=2\ncol= 1 1\ncy= 100\n",
        "[Pane]\nrow=1\ncol= 3\ncy= 100\ncx0= 100 100\n",
        "[Pane]\ncol= 1\n",
        "[Pane]\nrow=10\ncol= 1\n",
    };
    for (const char* text : bad) {
        WriteFile(folder.Path() + "/bad.scr", text);
        EXPECT_FALSE(frame->LoadScreenFile(".\\bad.scr")) << text;
        EXPECT_EQ(ThePaneGrid().rows, 2) << text;
        // The same view pointer proves that the panes were not torn down and rebuilt, which an
        // unchanged row count alone would not show.
        EXPECT_EQ(frame->PaneView(1, 0), before) << text;
    }
    EXPECT_FALSE(frame->LoadScreenFile(".\\missing.scr"));
}

TEST_F(PaneGridTest, PaneCreationWaitsForTheContractTable) {
    ASSERT_TRUE(LoadTwoRows());
    ASSERT_TRUE(frame->HasTimer(CMainFrame::kPaneCreationTimer));
    // With a zero stamp the tick must leave the first pane blank and build nothing.
    frame->SetContractTableStamp(0);
    frame->OnTimer(CMainFrame::kPaneCreationTimer);
    EXPECT_EQ(Field(frame->PaneView(0, 0)->PageParam().kind), PageKind::kNone);
    frame->SetContractTableStamp(5);
    frame->OnTimer(CMainFrame::kPaneCreationTimer);
    EXPECT_EQ(Field(frame->PaneView(0, 0)->PageParam().kind), 0x72);
    // One tick builds one pane, so the second is still blank.
    EXPECT_EQ(Field(frame->PaneView(0, 1)->PageParam().kind), PageKind::kNone);
}

TEST_F(PaneGridTest, ScreenSplitCountStopsAtTheFirstEmptyRow) {
    // The 0 for the second row ends the count, so the 3 and 1 after it are ignored and a single
    // row of two blank panes remains.
    const int counts[9] = {2, 0, 3, 1};
    ASSERT_TRUE(frame->ApplyScreenSplit(counts));
    EXPECT_EQ(ThePaneGrid().rows, 1);
    EXPECT_EQ(ThePaneGrid().columns[0], 2);
    ASSERT_NE(frame->PaneView(0, 1), nullptr);
    EXPECT_EQ(Field(frame->PaneView(0, 1)->PageParam().kind), PageKind::kNone);
}

TEST_F(PaneGridTest, RepliesReachOnlyThePageThatHoldsThePane) {
    PAGEPARAM table = Param(114);
    ASSERT_TRUE(frame->ShowPage(&table));
    CBasePageView* page = Active();
    int taken = 0;
    page->AddObject(new CountingObj(&taken));
    page->SetLastRequest(5);
    REPLYHEAD head;
    head.type = 0x0301;
    head.sequence = 5;
    head.pageId = page->PageId();
    std::vector<std::uint8_t> bytes(sizeof head + 8);
    std::memcpy(bytes.data(), &head, sizeof head);
    frame->DispatchPayload(bytes);
    EXPECT_EQ(taken, 1);
    head.sequence = 4;
    // bytes holds a copy of the header, so it has to be written again after every change to head.
    std::memcpy(bytes.data(), &head, sizeof head);
    frame->DispatchPayload(bytes);
    EXPECT_EQ(taken, 1) << "a stale sequence number";

    PAGEPARAM chart = Param(99);
    ASSERT_TRUE(frame->ShowPage(&chart));
    int takenByNew = 0;
    Active()->AddObject(new CountingObj(&takenByNew));
    // The new page expects the same sequence number 5, so only the old page id in the header can
    // keep the reply away from it.
    Active()->SetLastRequest(5);
    head.sequence = 5;
    std::memcpy(bytes.data(), &head, sizeof head);
    frame->DispatchPayload(bytes);
    EXPECT_EQ(takenByNew, 0) << "the reply was for the page that left the pane";
}
