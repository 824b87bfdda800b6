/*
 * Drives the frame's tab bar, code list and dialogs with messages, clicks and keys, and checks
 * what they send, store or display. The control tests create a real owner window that logs
 * selected messages, put the control on it and read the log afterwards. The dialog tests register
 * an Automation handler before calling DoModal; the handler works the dialog from inside that call
 * and ends it with Enter, Escape or a double click. The colour working copy and the select
 * dialog's index outlive a single dialog, so the order in which dialogs are run and values are
 * reset matters.
 */
#include <gtest/gtest.h>

#include "frame/CodeListBox.h"
#include "frame/ColorSetDlg.h"
#include "frame/PageTabCtrl.h"
#include "frame/ScreenSplitDlg.h"
#include "frame/SelectDlg.h"
#include "platform/Automation.h"
#include "platform/Files.h"
#include "resource/DialogTemplates.h"
#include "resource/SysControl.h"
#include "support/Keys.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// An owner that records what its tab bar and code lists send it.
class Owner : public Wnd {
public:
    struct Message {
        UINT msg;
        WPARAM wParam;
    };
    std::vector<Message> messages;
    // Logs four kinds of message and ignores the rest, so a size check on the log counts exactly
    // these. Logged or not, the message still goes on to the base class.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_LAYOUT_TAB_CLICKED || msg == WM_COMMAND || msg == WM_KEYDOWN || msg == WM_CHAR)
            messages.push_back({msg, wParam});
        return Wnd::WindowProc(msg, wParam, lParam);
    }
};

class FrameControlsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so tests may use the owner without
    // checking it again.
    void SetUp() override { ASSERT_TRUE(owner.Create(nullptr, Rect{0, 0, 600, 400}, 0)); }
    Owner owner;
};

TEST_F(FrameControlsTest, TabPressSendsTheSelectedIndexEvenWhenAlreadySelected) {
    CPageTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(&owner, 0));
    for (int i = 0; i < 4; ++i) tabs.InsertItem(i, "版面" + std::to_string(i));
    Rect remaining{0, 0, 600, 400};
    tabs.DockInto(remaining);
    // Docking takes 22 pixels off the bottom (400 to 378) although the bar itself is 24 high, two
    // more than the strip it reserves.
    EXPECT_EQ(remaining, (Rect{0, 0, 600, 378}));
    EXPECT_EQ(tabs.GetClientRect().Height(), 24);
    tabs.PressAt(tabs.GetItemRect(2).Center());
    // The second press hits the item that is already selected; it must send its own message, hence
    // two entries with index 2.
    tabs.PressAt(tabs.GetItemRect(2).Center());
    ASSERT_EQ(owner.messages.size(), 2u);
    for (const auto& m : owner.messages) {
        EXPECT_EQ(m.msg, WM_LAYOUT_TAB_CLICKED);
        EXPECT_EQ(m.wParam, 2u);
    }
}

// Created with 1 the bar docks at the top: the remaining top moves from 10 to 33, a strip of 23
// for a tall bar of 25, the same two pixels of difference as at the bottom.
TEST_F(FrameControlsTest, TallAndTopBarsDockAsTheirFlagsSay) {
    CPageTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(&owner, 1));
    tabs.tall = true;
    Rect remaining{0, 10, 600, 400};
    tabs.DockInto(remaining);
    EXPECT_EQ(remaining.top, 33);
    EXPECT_EQ(tabs.GetClientRect().Height(), 25);
}

class CodeListTest : public FrameControlsTest {
protected:
    void SetUp() override {
        // The owner window must exist before the list is created on it, so the base fixture runs
        // first.
        FrameControlsTest::SetUp();
        ASSERT_TRUE(list.Create(LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS, Rect{0, 0, 140, 200}, &owner, 101));
        // Added out of order on purpose: LBS_SORT has to turn them into BRN, CL, HO, and later
        // checks rely on those positions.
        for (const char* line : {"CL\t原油", "BRN\t布伦特", "HO\t取暖油"}) list.AddString(line);
        list.SetCurSel(0);
    }
    CCodeListBox list;
};

TEST_F(CodeListTest, IsAHiddenPopupSortedByBytes) {
    EXPECT_FALSE(list.IsWindowVisible());
    EXPECT_TRUE(list.GetStyle() & WS_POPUP);
    EXPECT_EQ(list.GetText(0), "BRN\t布伦特");
}

// Enter is turned into the same command a double click gives, control id 101 in the low word and
// the notification in the high word, and the key itself is not passed on.
TEST_F(CodeListTest, EnterSendsOneCommandAndNoKey) {
    list.SendMessage(WM_KEYDOWN, VK_RETURN, MAKELPARAM(1, 0));
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].msg, WM_COMMAND);
    EXPECT_EQ(owner.messages[0].wParam, MAKEWPARAM(101, LBN_DBLCLK));
}

TEST_F(CodeListTest, OtherKeysAndCharactersGoToTheOwner) {
    list.SendMessage(WM_KEYDOWN, VK_ESCAPE, MAKELPARAM(1, 0));
    // Sorted, HO stands at index 2, so a lower-case h moves the selection from 0 to 2 and still
    // reaches the owner.
    list.SendMessage(WM_CHAR, 'h', MAKELPARAM(1, 0));
    ASSERT_EQ(owner.messages.size(), 2u);
    EXPECT_EQ(owner.messages[0].msg, WM_KEYDOWN);
    EXPECT_EQ(owner.messages[0].wParam, WPARAM(VK_ESCAPE));
    EXPECT_EQ(owner.messages[1].msg, WM_CHAR);
    EXPECT_EQ(list.GetCurSel(), 2);  // type-ahead ran first
}

TEST_F(CodeListTest, DoubleClickSendsTheCommandAndLosingFocusHides) {
    list.ShowWindow(SW_SHOW);
    list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages[0].wParam, MAKEWPARAM(101, LBN_DBLCLK));
    list.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(list.IsWindowVisible());
    // WM_CLOSE must not destroy the list: the window still exists afterwards, and neither hiding
    // nor closing has added a message to the log.
    list.SendMessage(WM_CLOSE);
    EXPECT_TRUE(list.IsWindow());
    EXPECT_EQ(owner.messages.size(), 1u);
}

// ---- dialogs ---------------------------------------------------------------

class FrameDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.CopyData("default.clr");
        TheSysControl().ResetSysResources();
        Automation::SetEnabled(true);
        // Message boxes are answered with OK and their text is kept. The handler captures this
        // fixture, so TearDown has to reset Automation before the fixture goes away.
        Automation::OnMessageBox([this](const MessageBoxCall& call) {
            messages.push_back(call.text);
            return IDOK;
        });
    }
    void TearDown() override {
        Automation::Reset();
        Automation::SetEnabled(false);
        TheSysControl().Clear();
    }
    TempFolder folder;
    std::vector<std::string> messages;
};

TEST_F(FrameDialogsTest, ColourDialogListsTheNamesAndKeepsChosenColoursInTheWorkingCopy) {
    // Row 10 of the working copy and system colour 17 are the same colour under two numberings;
    // the test reads both to tell the copy from the applied value.
    const Color original17 = TheSysControl().WorkingColor(10).color;
    CColorSetDlg colors(nullptr);
    Automation::OnColorDialog([](Color) { return std::optional<Color>(RGB(1, 2, 3)); });
    Automation::OnDialog(IDD_COLOR_SET, [&](Dialog& d) {
        auto* list = d.Item<ListBox>(IDC_COLOR_LIST);
        ASSERT_EQ(list->GetCount(), 41);
        EXPECT_EQ(list->GetText(0), "背景");
        EXPECT_EQ(list->GetText(10), "坐标纵轴");
        list->SendMessage(WM_KEYDOWN, VK_HOME);
        // Ten steps down from the first row reach row 10, moving the selection by keys so that the
        // sample follows as it does for a user.
        for (int i = 0; i < 10; ++i) list->SendMessage(WM_KEYDOWN, VK_DOWN);
        EXPECT_EQ(colors.SampleColor(), SysColor(17));
        d.ClickButton(IDC_COLOR_CHOOSE);
        EXPECT_EQ(colors.SampleColor(), RGB(1, 2, 3));
        // Leaving the row and coming back makes the dialog look the colour up again instead of
        // showing what was last painted.
        list->SendMessage(WM_KEYDOWN, VK_DOWN);
        list->SendMessage(WM_KEYDOWN, VK_UP);
        EXPECT_EQ(colors.SampleColor(), RGB(1, 2, 3));  // the colour last chosen for the item
        d.PressEnter();
    });
    EXPECT_EQ(colors.DoModal(), IDOK);
    EXPECT_EQ(TheSysControl().WorkingColor(10).color, RGB(1, 2, 3));
    EXPECT_EQ(SysColor(17), original17);  // the frame applies the working copy
}

TEST_F(FrameDialogsTest, ColourDialogCancelDiscardsTheChosenColours) {
    const Color before = TheSysControl().WorkingColor(0).color;
    CColorSetDlg colors(nullptr);
    Automation::OnColorDialog([](Color) { return std::optional<Color>(RGB(9, 9, 9)); });
    Automation::OnDialog(IDD_COLOR_SET, [](Dialog& d) {
        // No row is picked first, so the choice applies to row 0, the one compared after the
        // dialog ends.
        d.ClickButton(IDC_COLOR_CHOOSE);
        d.PressEscape();
    });
    EXPECT_EQ(colors.DoModal(), IDCANCEL);
    EXPECT_EQ(TheSysControl().WorkingColor(0).color, before);
}

TEST_F(FrameDialogsTest, SelectDialogPreselectsAndStoresTheSharedIndex) {
    // The index is static and shared by all select dialogs, so it is set here whatever an earlier
    // test left in it.
    CSelectDlg::selection = 7;  // outside the list: the first entry
    CSelectDlg first({"甲", "乙", "丙"}, nullptr);
    Automation::OnDialog(IDD_SELECT, [](Dialog& d) {
        EXPECT_EQ(d.Item<ListBox>(IDC_SELECT_LIST)->GetCurSel(), 0);
        d.Item<ListBox>(IDC_SELECT_LIST)->SetCurSel(2);
        d.PressEnter();
    });
    EXPECT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(CSelectDlg::selection, 2);

    CSelectDlg second({"甲", "乙", "丙"}, nullptr);
    Automation::OnDialog(IDD_SELECT, [](Dialog& d) {
        auto* list = d.Item<ListBox>(IDC_SELECT_LIST);
        EXPECT_EQ(list->GetCurSel(), 2);
        list->SetCurSel(1);
        // The click position is 0, yet the result must be 1: the double click confirms the current
        // selection rather than the row under the pointer.
        list->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    });
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_EQ(CSelectDlg::selection, 1);
}

// The lists of these dialogs take the arrows; Enter and Escape, pressed on
// the list, end the dialog as on any other control.
TEST_F(FrameDialogsTest, SelectDialogIsConfirmedAndLeftFromItsList) {
    struct Case {
        int key;
        int result;
        int selection;
    };
    for (const Case& c : {Case{Qt::Key_Return, IDOK, 1}, Case{Qt::Key_Escape, IDCANCEL, 0}}) {
        // Reset for each case because the index is shared. Down moves the list from 0 to 1; Return
        // stores that 1, Escape leaves the 0.
        CSelectDlg::selection = 0;
        CSelectDlg dialog({"甲", "乙", "丙"}, nullptr);
        Automation::OnDialog(IDD_SELECT, [&](Dialog& d) {
            d.SetFocusTo(IDC_SELECT_LIST);
            PressKey(d, Qt::Key_Down);
            EXPECT_EQ(d.Item<ListBox>(IDC_SELECT_LIST)->GetCurSel(), 1);
            PressKey(d, c.key);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(CSelectDlg::selection, c.selection);
    }
}

TEST_F(FrameDialogsTest, ColourDialogIsConfirmedAndLeftFromItsList) {
    Automation::OnColorDialog([](Color) { return std::optional<Color>(RGB(4, 5, 6)); });
    // Escape has to come first: the working copy keeps its value between rounds, so after Return
    // the colour would already be the chosen one and the Escape check would fail.
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        CColorSetDlg colors(nullptr);
        Automation::OnDialog(IDD_COLOR_SET, [&](Dialog& d) {
            d.ClickButton(IDC_COLOR_CHOOSE);
            d.SetFocusTo(IDC_COLOR_LIST);
            PressKey(d, key);
        });
        EXPECT_EQ(colors.DoModal(), key == Qt::Key_Return ? IDOK : IDCANCEL);
        // Compares two truth values: the chosen colour is in the working copy exactly when the key
        // was Return.
        EXPECT_EQ(TheSysControl().WorkingColor(0).color == RGB(4, 5, 6), key == Qt::Key_Return);
    }
}

TEST_F(FrameDialogsTest, ScreenSplitChecksRangesAndCountsLeadingRows) {
    CScreenSplitDlg split(nullptr);
    Automation::OnDialog(IDD_SCREEN_SPLIT, [](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_ROW1), "1");
        EXPECT_EQ(d.GetDlgItemText(IDC_SPLIT_ROW4), "0");
        // Row 1 accepts 1 to 9 and row 3 accepts 0 to 9. The first two Enters are refused with a
        // message and the dialog stays open; the third is accepted, which gives the two messages
        // checked below.
        d.SetDlgItemText(IDC_SPLIT_ROW1, "0");
        d.PressEnter();
        d.SetDlgItemText(IDC_SPLIT_ROW1, "2");
        d.SetDlgItemText(IDC_SPLIT_ROW3, "10");
        d.PressEnter();
        d.SetDlgItemText(IDC_SPLIT_ROW3, "3");
        d.SetDlgItemText(IDC_SPLIT_ROW4, "1");
        d.PressEnter();
    });
    EXPECT_EQ(split.DoModal(), IDOK);
    EXPECT_EQ(messages, (std::vector<std::string>{"请输入一个在 1 和 9 之间的整数。", "请输入一个在 0 和 9 之间的整数。"}));
    EXPECT_EQ(split.columns[0], 2);
    EXPECT_EQ(split.columns[2], 3);
    // Counting stops at the first zero: row 2 is 0, so the 3 and 1 after it are ignored and the
    // result is 1. With 2, 1, 4, 0 it is 3.
    EXPECT_EQ(split.RowCount(), 1);
    split.columns = {2, 1, 4, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(split.RowCount(), 3);
}

}  // namespace
