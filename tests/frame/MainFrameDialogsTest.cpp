/*
 * Runs the main frame's dialogs, layout tabs and code list popups in a test frame with a temporary
 * folder as its data. The fixture writes a small km.cfg before opening the frame, so the three
 * layouts in it fix the tab count and the layout numbers the tests expect. Handlers given to
 * Automation stand in for the user and have to be registered before the command that opens the
 * dialog. Results are read back from the frame: its tab selection, page parameter, recorded clicks
 * or system colours.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "frame/MainFrame.h"
#include "frame/PageTabCtrl.h"
#include "platform/Automation.h"
#include "platform/Dialog.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "resource/AppResources.h"
#include "resource/DialogTemplates.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "support/FrameTestSupport.h"
#include "support/Keys.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

class TabClicks : public CMainFrame {
public:
    std::vector<WPARAM> clicks;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Recorded first, then passed on to CMainFrame, so a click on a tab still opens its
        // layout; the marking test depends on that.
        if (msg == WM_LAYOUT_TAB_CLICKED) clicks.push_back(wParam);
        return CMainFrame::WindowProc(msg, wParam, lParam);
    }

protected:
    // Does nothing, so a login tick during a test has no effect.
    void OnLogin() override {}
};

class MainFrameDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"default.clr", "mwClient.ini"}) folder.CopyData(f);
        // Written before the frame opens, because the tabs are expected to be there straight
        // afterwards. Binary mode keeps the \r\n line ends as they stand.
        std::ofstream(NativePath(".\\km.cfg"), std::ios::binary)
            << "[Servers]\r\nNUM=1\r\nAddr00=站 1.1.1.1\r\nCurServer=0\r\n"
               "[自定版面]\r\n自选版面=ZX\r\n伦敦原油=LD\r\n纽约原油=NY\r\n";
        frame = OpenTestFrame<TabClicks>("t");
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override { CloseTestFrame(frame); }
    TempFolder folder;
    TabClicks* frame = nullptr;
};

TEST_F(MainFrameDialogsTest, TabBarListsTheCustomLayoutsInFileOrder) {
    CPageTabCtrl& tabs = frame->TabBar();
    ASSERT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetItemText(0), "自选版面");
    EXPECT_EQ(tabs.GetItemText(2), "纽约原油");
    tabs.PressAt(tabs.GetItemRect(2).Center());
    EXPECT_EQ(frame->clicks, std::vector<WPARAM>{2});
    // The new key changes the file alone; the tab bar goes from three to four when
    // ReloadLayoutTabs is called.
    WritePrivateProfileString("自定版面", "燃料油", "RY", ".\\km.cfg");
    frame->ReloadLayoutTabs();
    EXPECT_EQ(tabs.GetItemCount(), 4);
}

// The tab bar marks the layout the active pane shows, whichever way it was
// opened, and no tab when the pane shows something else.
TEST_F(MainFrameDialogsTest, TabBarMarksTheLayoutOfTheActivePane) {
    CPageTabCtrl& tabs = frame->TabBar();
    struct Step {
        std::function<void()> act;
        int marked;
    };
    // The steps build on one another. The last one reloads the tabs while layout 0 is showing, so
    // the mark has to survive the rebuild. An ASSERT inside a lambda leaves that lambda, not the
    // test.
    const Step steps[] = {
        {[&] { ASSERT_TRUE(frame->ExecuteCommand(ID_LAYOUT_LONDON_CRUDE)); }, 1},
        {[&] { ASSERT_TRUE(frame->ExecuteCommand(ID_FUTURES_FIXED_LIST)); }, -1},
        {[&] { tabs.PressAt(tabs.GetItemRect(2).Center()); }, 2},
        {[&] { ASSERT_TRUE(frame->ShowCustomLayout(9)); }, -1},  // beyond the tabs
        {[&] { ASSERT_TRUE(frame->ExecuteCommand(ID_LAYOUT_OWN)); }, 0},
        {[&] { frame->ReloadLayoutTabs(); }, 0},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act();
        EXPECT_EQ(tabs.GetCurSel(), steps[i].marked) << "step " << i;
    }
}

TEST_F(MainFrameDialogsTest, CodeListsAreHiddenPopupsShownOnTheStatusBar) {
    CCodeListBox& list = frame->CodeList(2);
    EXPECT_NE(&list, &frame->CodeList(1));
    EXPECT_FALSE(list.IsWindowVisible());
    EXPECT_EQ(list.GetDlgCtrlID(), 101u);
    frame->ShowWindow(SW_SHOW);
    frame->ShowCodeList(2, true);
    const Rect bar = frame->StatusBar().GetWindowRect();
    // The list sits on the status bar, flush right: for a bar with right edge 900 and top 680 it
    // covers 760 to 900 across and 480 to 680 down.
    const Rect shown = list.GetWindowRect();
    EXPECT_EQ(shown.right, bar.right);
    EXPECT_EQ(shown.bottom, bar.top);
    EXPECT_EQ(shown.Width(), 140);
    EXPECT_EQ(shown.Height(), 200);
    frame->ShowCodeList(2, false);
    EXPECT_FALSE(list.IsWindowVisible());
}

TEST_F(MainFrameDialogsTest, CommandsOpenTheirDialogs) {
    std::vector<UINT> opened;
    // The handler copies id, since the loop variable changes, but refers to opened, which collects
    // the ids in the order the dialogs appear.
    for (UINT id : {IDD_ABOUT, IDD_PROXY, IDD_SERVER_ADDRESS, IDD_COLOR_SET})
        Automation::OnDialog(id, [&opened, id](Dialog& d) {
            opened.push_back(id);
            d.PressEnter();
        });
    for (UINT command : {ID_ABOUT_SYSTEM, ID_PROXY_SETTINGS, ID_SERVER_ADDRESS, ID_COLOR_SETTINGS})
        EXPECT_TRUE(frame->ExecuteCommand(command));
    EXPECT_EQ(opened, (std::vector<UINT>{IDD_ABOUT, IDD_PROXY, IDD_SERVER_ADDRESS, IDD_COLOR_SET}));
}

TEST_F(MainFrameDialogsTest, LayoutPickerIsChosenWithTheKeyboard) {
    Automation::OnDialog(IDD_SELECT, [](Dialog& d) {
        d.SetFocusTo(IDC_SELECT_LIST);
        PressKey(d, Qt::Key_End);
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_TRUE(frame->ExecuteCommand(ID_PICK_LAYOUT));
    std::int32_t layout = -1;
    // The layout number is stored as raw bytes in the code field, so it is copied out instead of
    // being parsed as text.
    std::memcpy(&layout, frame->CurrentPageParam().code, sizeof layout);
    EXPECT_EQ(layout, 2);  // 纽约原油, the last of the file's layouts
}

TEST_F(MainFrameDialogsTest, ColourSettingsApplyTheWorkingCopyOnOk) {
    Automation::OnColorDialog([](Color) { return std::optional<Color>(RGB(7, 8, 9)); });
    Automation::OnDialog(IDD_COLOR_SET, [](Dialog& d) {
        // The button asks the colour handler above and gets RGB(7, 8, 9); Enter then confirms the
        // dialog, and the new colour has to show in SysColor.
        d.ClickButton(IDC_COLOR_CHOOSE);
        d.PressEnter();
    });
    EXPECT_TRUE(frame->ExecuteCommand(ID_COLOR_SETTINGS));
    EXPECT_EQ(SysColor(1), RGB(7, 8, 9));
}

}  // namespace
