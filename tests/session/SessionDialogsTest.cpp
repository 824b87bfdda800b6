/*
 * Runs the session dialogs without a user. A test registers a script for a dialog's resource
 * number and calls DoModal, which hands the open dialog to the script. The script fills fields and
 * presses keys or buttons, and it has to end the dialog for DoModal to return. The test then
 * checks the return value, the dialog's public fields and the settings or text files. Message
 * boxes are answered with OK and their texts collected. Modeless windows have no script and are
 * driven directly.
 */
#include <gtest/gtest.h>

#include "support/Keys.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/Files.h"
#include "platform/FrameWnd.h"
#include "platform/Profile.h"
#include "resource/DialogTemplates.h"
#include "session/AboutSysDlg.h"
#include "session/DisclaimerDlg.h"
#include "session/LoginDlg.h"
#include "session/MasterMsgDlg.h"
#include "session/NoticeInputDlg.h"
#include "session/OnlineStatusDlg.h"
#include "session/ProxyDlg.h"
#include "session/ServerAddrDlg.h"

// Last: the toolkit's keyword macros would clash with the headers above.
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace platform;

namespace {

// Counts the connect requests that reach the main window.
class ConnectCounter : public FrameWnd {
public:
    int connects = 0;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The message is only counted on its way and still reaches the base class.
        if (msg == WM_CONNECT_SERVER) ++connects;
        return FrameWnd::WindowProc(msg, wParam, lParam);
    }
};

// A fresh working folder and settings folder per test; automation on.
class SessionDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty old value is kept like a missing one, so TearDown removes the variable in both
        // cases.
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
        // Moves the application's settings into the test's folder, so that a test neither reads
        // nor changes those of the user.
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        Automation::SetEnabled(true);
        // The handler writes into this fixture, so TearDown resets the automation while the
        // fixture still exists.
        Automation::OnMessageBox([this](const MessageBoxCall& call) {
            messages.push_back(call.text);
            return IDOK;
        });
    }
    void TearDown() override {
        Automation::Reset();
        Automation::SetEnabled(false);
        if (oldConfig_.empty()) unsetenv("XDG_CONFIG_HOME");
        else setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    }
    static void Put(const std::string& name, const std::string& bytes) { TempFolder::Put(name, bytes); }
    static std::string Contents(const std::string& name) { return TempFolder::Contents(name); }
    // The default text tells a key that is gone from one with an empty value.
    std::string Servers(const std::string& key) { return GetPrivateProfileString("Servers", key, "<none>", ".\\km.cfg"); }

    std::vector<std::string> messages;
    TempFolder temp_;
    // Has to stand behind temp_: members are initialised in the order of their declaration, and
    // this one asks temp_ for its path.
    const std::string folder_ = temp_.Path();
    std::string oldConfig_;
};

// ---- login -----------------------------------------------------------------

TEST_F(SessionDialogsTest, LoginShowsTheFieldsWithTheFocusOnThePassword) {
    CLoginDlg login("demo", "pw", nullptr);
    Automation::OnDialog(IDD_LOGIN, [](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_LOGIN_USER), "demo");
        EXPECT_EQ(d.GetDlgItemText(IDC_LOGIN_PASSWORD), "pw");
        EXPECT_EQ(d.GetDlgItemText(IDC_LOGIN_MODE), "正式用户");
        auto* mode = d.Item<ComboBox>(IDC_LOGIN_MODE);
        ASSERT_EQ(mode->GetCount(), 2);
        EXPECT_EQ(mode->GetLBText(1), "试用用户");
        EXPECT_EQ(d.FocusedItem(), IDC_LOGIN_PASSWORD);
        // There is no OK button, yet Enter still ends the dialog with IDOK, as the tests below
        // rely on.
        EXPECT_EQ(d.GetDlgItem(IDOK), nullptr);
        d.PressEscape();
    });
    EXPECT_EQ(login.DoModal(), IDCANCEL);
}

TEST_F(SessionDialogsTest, LoginButtonPostsConnectOnceAndEndsWithOk) {
    ConnectCounter frame;
    // The frame must be loaded first: that makes it the main frame, which is where the connect
    // request goes.
    ASSERT_TRUE(frame.LoadFrame(0, "t"));
    ASSERT_EQ(FrameWnd::MainFrame(), &frame);
    CLoginDlg login("demo", "", &frame);
    Automation::OnDialog(IDD_LOGIN, [](Dialog& d) {
        d.SetDlgItemText(IDC_LOGIN_USER, "张三");
        d.SetDlgItemText(IDC_LOGIN_PASSWORD, "secret");
        d.ClickButton(IDC_LOGIN_CONNECT);
    });
    EXPECT_EQ(login.DoModal(), IDOK);
    EXPECT_EQ(frame.connects, 0);  // posted: it runs after the dialog is gone
    // Handles the waiting messages, among them the posted request.
    Application::PumpEvents(0.05);
    EXPECT_EQ(frame.connects, 1);
    EXPECT_EQ(login.userName, "张三");
    EXPECT_EQ(login.password, "secret");
    EXPECT_EQ(login.serverListChanged, 0);
}

// Enter and the connect button both end with IDOK and store the fields. Only the button posts the
// request, so the return value alone does not tell a caller that a connection was asked for.
TEST_F(SessionDialogsTest, EnterStoresTheFieldsWithoutConnecting) {
    ConnectCounter frame;
    ASSERT_TRUE(frame.LoadFrame(0, "t"));
    CLoginDlg login("demo", "", &frame);
    Automation::OnDialog(IDD_LOGIN, [](Dialog& d) {
        d.SetDlgItemText(IDC_LOGIN_PASSWORD, "typed");
        d.PressEnter();
    });
    EXPECT_EQ(login.DoModal(), IDOK);
    // Gives a posted request the chance to arrive, without which the zero below would prove
    // nothing.
    Application::PumpEvents(0.05);
    EXPECT_EQ(frame.connects, 0);
    EXPECT_EQ(login.password, "typed");
}

TEST_F(SessionDialogsTest, ServerListFromLoginSetsTheChangedFlagAndKeepsTheTyping) {
    Put("km.cfg", "[Servers]\r\nNUM=1\r\nAddr00=站 1.1.1.1\r\nCurServer=0\r\n");
    CLoginDlg login("demo", "", nullptr);
    // This script runs while the login dialog is still open, from inside the click on the servers
    // button, so it is registered before the login starts.
    Automation::OnDialog(IDD_SERVER_ADDRESS, [](Dialog& d) { d.PressEnter(); });
    Automation::OnDialog(IDD_LOGIN, [](Dialog& d) {
        d.SetDlgItemText(IDC_LOGIN_PASSWORD, "typed");
        d.ClickButton(IDC_LOGIN_SERVERS);
        EXPECT_EQ(d.GetDlgItemText(IDC_LOGIN_PASSWORD), "typed");
        d.PressEnter();
    });
    EXPECT_EQ(login.DoModal(), IDOK);
    // The list was confirmed without an edit. The flag follows the OK of the server dialog, not a
    // difference in the entries.
    EXPECT_EQ(login.serverListChanged, 1);
}

// The limit is checked when the dialog is confirmed, not when the text is set. 120 bytes bring one
// message and leave the dialog open; 99 bytes then pass.
TEST_F(SessionDialogsTest, LoginFieldsHoldAtMost99Bytes) {
    CLoginDlg login(std::string(120, 'u'), "", nullptr);
    Automation::OnDialog(IDD_LOGIN, [](Dialog& d) {
        d.PressEnter();
        EXPECT_FALSE(d.Ended());
        d.SetDlgItemText(IDC_LOGIN_USER, std::string(99, 'u'));
        d.PressEnter();
    });
    EXPECT_EQ(login.DoModal(), IDOK);
    EXPECT_EQ(messages, std::vector<std::string>{"请输入不超过 99 个字符。"});
    EXPECT_EQ(login.userName.size(), 99u);
}

TEST_F(SessionDialogsTest, DisclaimerShowsItsFourteenLines) {
    const std::string text = CDisclaimerDlg::DisclaimerText();
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const auto end = text.find("\r\n", start);
        // Behind the last line break end is npos, and the count npos - start is large enough for
        // substr to take the whole rest. This last piece is stored before the loop ends.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "  １．上海瀚鸥、内容提供者和第三方提供");
    EXPECT_EQ(lines[12], "永久有效。\t");
    EXPECT_EQ(lines[13], std::string(16, ' ') + "上海瀚鸥");
    CLoginDlg login("", "", nullptr);
    Automation::OnDialog(IDD_DISCLAIMER, [&](Dialog& d) {
        // The edit must give back the text unchanged, with its leading blanks and the tab at the
        // end of a line.
        EXPECT_EQ(d.GetDlgItemText(IDC_DISCLAIMER_TEXT), text);
        d.PressEnter();
    });
    Automation::OnDialog(IDD_LOGIN, [](Dialog& d) {
        d.ClickButton(IDC_LOGIN_DISCLAIMER);
        d.PressEscape();
    });
    EXPECT_EQ(login.DoModal(), IDCANCEL);
}

// The long lines are not wrapped or cut: the edit scrolls sideways with its
// horizontal bar, which shows once the dialog is on the screen.
TEST_F(SessionDialogsTest, DisclaimerScrollsItsLongLinesSideways) {
    CDisclaimerDlg disclaimer(nullptr);
    Automation::OnDialog(IDD_DISCLAIMER, [](Dialog& d) {
        d.ShowWindow(SW_SHOW);
        Application::PumpEvents(0.1);
        // The scroll bar belongs to the Qt widget inside the control, so the test reaches through
        // the wrapper for it.
        auto* edit = qobject_cast<QPlainTextEdit*>(d.GetDlgItem(IDC_DISCLAIMER_TEXT)->Widget());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
        QScrollBar* bar = edit->horizontalScrollBar();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GT(bar->maximum(), 0) << "the longest line is wider than the edit";
        d.PressEnter();
    });
    EXPECT_EQ(disclaimer.DoModal(), IDOK);
}

// ---- server list -----------------------------------------------------------

struct SplitCase {
    const char* entry;
    const char* name;
    const char* address;
};

class ServerSplitTest : public ::testing::TestWithParam<SplitCase> {};

// An entry without a blank is an address with no name, and so is one that starts with a blank.
// Further blanks around the address are dropped, those inside it stay: "a  b c " gives "a" and "b
// c".
TEST_P(ServerSplitTest, EntrySplitsAtItsFirstBlank) {
    const auto [name, address] = CServerAddrDlg::SplitEntry(GetParam().entry);
    EXPECT_EQ(name, GetParam().name);
    EXPECT_EQ(address, GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Entries, ServerSplitTest, ::testing::Values(
    SplitCase{"主站 10.0.0.1", "主站", "10.0.0.1"},
    SplitCase{"10.0.0.1", "", "10.0.0.1"},
    SplitCase{" 10.0.0.1", "", "10.0.0.1"},
    SplitCase{"a  b c ", "a", "b c"},
    SplitCase{"", "", ""}));

TEST_F(SessionDialogsTest, ServerListAddsAndRewritesTheSectionInListOrder) {
    // The file holds the entries in another order than the list shows them, spells the count "Num"
    // and has an extra key. This lets the test see the sorting, the reading without regard to case
    // and the removal of old keys.
    Put("km.cfg", "[Users]\r\nUID=demo\r\n[Servers]\r\nNum=2\r\nAddr00=乙站 2.2.2.2\r\nAddr01=甲站 1.1.1.1\r\n"
                  "CurServer=1\r\nOld=x\r\n[Setup]\r\nk=1\r\n");
    CServerAddrDlg servers(nullptr);
    Automation::OnDialog(IDD_SERVER_ADDRESS, [](Dialog& d) {
        auto* list = d.Item<ListBox>(IDC_SERVER_LIST);
        ASSERT_EQ(list->GetCount(), 2);
        EXPECT_EQ(list->GetText(0), "甲站 1.1.1.1");  // GBK order: 甲 before 乙
        // CurServer=1 counts in the sorted list, not in the AddrNN numbers. It therefore selects
        // the second line shown, although that entry is Addr00 in the file.
        EXPECT_EQ(d.GetDlgItemText(IDC_SERVER_NAME), "乙站");
        EXPECT_EQ(d.GetDlgItemText(IDC_SERVER_ADDRESS), "2.2.2.2");
        d.SetDlgItemText(IDC_SERVER_NAME, "");
        d.SetDlgItemText(IDC_SERVER_ADDRESS, "3.3.3.3");
        d.ClickButton(IDC_SERVER_ADD);
        // Without a name the entry starts with the separating blank, which sorts in front of the
        // other two.
        EXPECT_EQ(list->GetText(0), " 3.3.3.3");
        list->SendMessage(WM_KEYDOWN, VK_HOME);  // the user selects it
        EXPECT_EQ(d.GetDlgItemText(IDC_SERVER_NAME), "");
        EXPECT_EQ(d.GetDlgItemText(IDC_SERVER_ADDRESS), "3.3.3.3");
        d.PressEnter();
    });
    EXPECT_EQ(servers.DoModal(), IDOK);
    EXPECT_EQ(Servers("NUM"), "3");
    // Read back from the file the entry has no leading blank. It still splits into an empty name
    // and the same address.
    EXPECT_EQ(Servers("Addr00"), "3.3.3.3");
    EXPECT_EQ(Servers("Addr01"), "甲站 1.1.1.1");
    EXPECT_EQ(Servers("Addr02"), "乙站 2.2.2.2");
    // The position of the selected line in the new order, the one the Home key moved to.
    EXPECT_EQ(Servers("CurServer"), "0");
    // The section is written anew and loses keys the dialog does not know, while the other
    // sections stay.
    EXPECT_EQ(Servers("Old"), "<none>");
    EXPECT_EQ(GetPrivateProfileString("Users", "UID", "", ".\\km.cfg"), "demo");
    EXPECT_EQ(GetPrivateProfileKeys("Servers", ".\\km.cfg"),
              (std::vector<std::string>{"NUM", "Addr00", "Addr01", "Addr02", "CurServer"}));
}

// The list keeps the arrow keys for itself but has to leave Tab and Enter to the dialog. If it
// took Enter, the dialog could not be confirmed while the list has the focus.
TEST_F(SessionDialogsTest, ServerListIsConfirmedFromItsListWithEnter) {
    Put("km.cfg", "[Servers]\r\nNUM=2\r\nAddr00=a 1.1.1.1\r\nAddr01=b 2.2.2.2\r\nCurServer=0\r\n");
    CServerAddrDlg servers(nullptr);
    Automation::OnDialog(IDD_SERVER_ADDRESS, [](Dialog& d) {
        d.SetFocusTo(IDC_SERVER_LIST);
        PressKey(d, Qt::Key_Down);
        EXPECT_EQ(d.GetDlgItemText(IDC_SERVER_ADDRESS), "2.2.2.2");
        PressKey(d, Qt::Key_Tab);  // on to the next control and back: the list gives Tab up
        EXPECT_NE(d.FocusedItem(), IDC_SERVER_LIST);
        d.SetFocusTo(IDC_SERVER_LIST);
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(servers.DoModal(), IDOK);
    EXPECT_EQ(Servers("CurServer"), "1");
}

TEST_F(SessionDialogsTest, BothEditsEmptyAddsNothing) {
    Put("km.cfg", "[Servers]\r\nNUM=1\r\nAddr00=站 1.1.1.1\r\nCurServer=0\r\n");
    CServerAddrDlg servers(nullptr);
    Automation::OnDialog(IDD_SERVER_ADDRESS, [](Dialog& d) {
        d.SetDlgItemText(IDC_SERVER_NAME, "");
        d.SetDlgItemText(IDC_SERVER_ADDRESS, "");
        d.ClickButton(IDC_SERVER_ADD);
        EXPECT_EQ(d.Item<ListBox>(IDC_SERVER_LIST)->GetCount(), 1);
        d.PressEscape();
    });
    EXPECT_EQ(servers.DoModal(), IDCANCEL);
}

TEST_F(SessionDialogsTest, DeleteSelectsThePreviousEntryAndNothingSelectedWritesTheFirst) {
    Put("km.cfg", "[Servers]\r\nNUM=3\r\nAddr00=a 1\r\nAddr01=b 2\r\nAddr02=c 3\r\nCurServer=2\r\n");
    CServerAddrDlg servers(nullptr);
    Automation::OnDialog(IDD_SERVER_ADDRESS, [](Dialog& d) {
        auto* list = d.Item<ListBox>(IDC_SERVER_LIST);
        d.ClickButton(IDC_SERVER_DELETE);
        EXPECT_EQ(list->GetCurSel(), 1);
        EXPECT_EQ(d.GetDlgItemText(IDC_SERVER_NAME), "b");
        // Clears the selection. On OK the dialog then writes 0 as the current server and not -1.
        list->SetCurSel(-1);
        d.PressEnter();
    });
    EXPECT_EQ(servers.DoModal(), IDOK);
    EXPECT_EQ(Servers("NUM"), "2");
    EXPECT_EQ(Servers("Addr01"), "b 2");
    EXPECT_EQ(Servers("CurServer"), "0");
}

// An empty list is confirmed like any other, but no settings file comes into being for it.
TEST_F(SessionDialogsTest, WithoutSettingsFileTheListIsEmptyAndOkWritesNothing) {
    CServerAddrDlg servers(nullptr);
    Automation::OnDialog(IDD_SERVER_ADDRESS, [](Dialog& d) {
        EXPECT_EQ(d.Item<ListBox>(IDC_SERVER_LIST)->GetCount(), 0);
        d.PressEnter();
    });
    EXPECT_EQ(servers.DoModal(), IDOK);
    EXPECT_FALSE(FileExists(".\\km.cfg"));
}

// ---- proxy -----------------------------------------------------------------

TEST_F(SessionDialogsTest, ProxyWritesOnlyTheChangedValues) {
    // Only the address is stored beforehand, so a key that turns up later was written by the
    // dialog.
    WriteProfileString("ProxySet", std::string_view("Address"), std::string_view("proxy.local"));
    CProxyDlg proxy(nullptr);
    Automation::OnDialog(IDD_PROXY, [](Dialog& d) {
        EXPECT_EQ(d.Item<Button>(IDC_PROXY_USED)->GetCheck(), 0);
        EXPECT_EQ(d.GetDlgItemText(IDC_PROXY_ADDRESS), "proxy.local");
        EXPECT_EQ(d.GetDlgItemText(IDC_PROXY_PORT), "0");
        d.SetDlgItemText(IDC_PROXY_PORT, "8080");
        d.PressEnter();
    });
    EXPECT_EQ(proxy.DoModal(), IDOK);
    // The check box was left at its default of 0, and no key appears for it. The port was changed
    // from 0 to 8080 and is added behind the address.
    EXPECT_EQ(GetPrivateProfileKeys("ProxySet", ApplicationProfilePath()),
              (std::vector<std::string>{"Address", "port"}));
    EXPECT_EQ(GetProfileInt("ProxySet", "port", 0), 8080);
}

TEST_F(SessionDialogsTest, ProxyRefusesAPortThatIsNoUnsignedNumber) {
    CProxyDlg proxy(nullptr);
    Automation::OnDialog(IDD_PROXY, [](Dialog& d) {
        d.SetDlgItemText(IDC_PROXY_PORT, "-3");
        // Changes a second value, which must not be stored either: the refused port stops the
        // whole confirmation, and Escape then discards everything.
        d.Item<Button>(IDC_PROXY_USED)->Click();
        d.PressEnter();
        EXPECT_FALSE(d.Ended());
        d.PressEscape();
    });
    EXPECT_EQ(proxy.DoModal(), IDCANCEL);
    EXPECT_EQ(messages, std::vector<std::string>{"请输入一个正整数。"});
    EXPECT_TRUE(GetPrivateProfileKeys("ProxySet", ApplicationProfilePath()).empty());
}

// ---- notice input ----------------------------------------------------------

// Both file dialogs of the notice are text-file dialogs without a read-only
// choice, and ask before replacing a file.
TEST_F(SessionDialogsTest, NoticeFileDialogsHideReadOnlyAndPromptToOverwrite) {
    std::vector<FileDialogCall> calls;
    Automation::OnFileDialog([&](const FileDialogCall& call) {
        calls.push_back(call);
        // An empty optional stands for a dialog the user cancelled. Neither button may complain
        // about that, as the check for no messages shows.
        return std::optional<std::string>();
    });
    CNoticeInputDlg notice(nullptr);
    Automation::OnDialog(IDD_NOTICE_INPUT, [](Dialog& d) {
        d.ClickButton(IDC_NOTICE_LOAD);
        d.ClickButton(IDC_NOTICE_SAVE);
        d.PressEscape();
    });
    EXPECT_EQ(notice.DoModal(), IDCANCEL);
    ASSERT_EQ(calls.size(), 2u);
    for (const FileDialogCall& call : calls) {
        EXPECT_EQ(call.filter, "Text file(*.txt)|*.txt||");
        EXPECT_TRUE(call.hideReadOnly);
        EXPECT_TRUE(call.overwritePrompt);
    }
    // The calls arrive in the order of the clicks: the load dialog opens a file, the save dialog
    // does not.
    EXPECT_TRUE(calls[0].open);
    EXPECT_FALSE(calls[1].open);
    EXPECT_TRUE(messages.empty());
}

struct NoticeFile {
    std::size_t bytes;
    const char* message;  // empty: loaded
};

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class NoticeLoadTest : public SessionDialogsTest, public ::testing::WithParamInterface<NoticeFile> {};

// 5000 bytes are the last size that loads and 5001 the first that is refused. An empty file is no
// error. In no case does the load end the dialog.
TEST_P(NoticeLoadTest, LoadsFilesUpTo5000Bytes) {
    const std::string path = folder_ + "/notice.txt";
    Put(path, std::string(GetParam().bytes, 'n'));
    Automation::OnFileDialog([&](const FileDialogCall& call) {
        EXPECT_TRUE(call.open);
        EXPECT_EQ(call.filter, "Text file(*.txt)|*.txt||");
        return std::optional<std::string>(path);
    });
    CNoticeInputDlg notice(nullptr);
    Automation::OnDialog(IDD_NOTICE_INPUT, [](Dialog& d) {
        d.SetDlgItemText(IDC_NOTICE_TEXT, "before");
        d.ClickButton(IDC_NOTICE_LOAD);
        EXPECT_FALSE(d.Ended());
        d.PressEscape();
    });
    notice.DoModal();
    // An empty text begins with its terminating zero, so this is true only for the cases that
    // expect a message.
    if (*GetParam().message) {
        EXPECT_EQ(messages, std::vector<std::string>{GetParam().message});
    } else {
        EXPECT_TRUE(messages.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoticeLoadTest, ::testing::Values(
    NoticeFile{5000, ""}, NoticeFile{5001, " 文 件 太 长 !"}, NoticeFile{0, ""}));

TEST_F(SessionDialogsTest, NoticeLoadSaveAndSend) {
    const std::string in = folder_ + "/in.txt";
    const std::string out = folder_ + "/out.txt";
    Put(in, std::string(5000, 'x'));
    // Answers for the file dialogs in the order of the clicks below: load, load, save, save. The
    // second and the fourth path cannot be opened and give the two messages at the end. A fifth
    // dialog would make at() throw.
    std::vector<std::optional<std::string>> answers = {in, folder_ + "/missing.txt", out, folder_ + "/no/such/dir.txt"};
    std::size_t next = 0;
    Automation::OnFileDialog([&](const FileDialogCall&) { return answers.at(next++); });
    CNoticeInputDlg notice(nullptr);
    Automation::OnDialog(IDD_NOTICE_INPUT, [](Dialog& d) {
        d.ClickButton(IDC_NOTICE_LOAD);
        EXPECT_EQ(d.GetDlgItemText(IDC_NOTICE_TEXT), std::string(5000, 'x'));
        d.ClickButton(IDC_NOTICE_LOAD);  // a missing file
        d.SetDlgItemText(IDC_NOTICE_TEXT, "通知\r\n二行");
        d.ClickButton(IDC_NOTICE_SAVE);
        d.ClickButton(IDC_NOTICE_SAVE);  // a folder that is not there
        d.PressEnter();
    });
    EXPECT_EQ(notice.DoModal(), IDOK);
    // Line breaks stay as CR LF in the stored text and in the saved file.
    EXPECT_EQ(notice.text, "通知\r\n二行");
    EXPECT_EQ(Contents(out), "通知\r\n二行");
    EXPECT_EQ(messages, (std::vector<std::string>{" 文 件 不 能 打 开 !", " 文 件 不 能 打 开 !"}));
}

// ---- modeless windows ------------------------------------------------------

TEST_F(SessionDialogsTest, OnlineStatusCancelRenamesFirstAndClosesSecond) {
    COnlineStatusDlg* slot = nullptr;
    // The dialog gets the address of the pointer and sets it to null when it goes away. The
    // variable must therefore live as long as the window, and callers have to test it before use.
    slot = new COnlineStatusDlg(COnlineStatusDlg::kConnecting, &slot, nullptr);
    ASSERT_TRUE(slot->IsWindow());
    EXPECT_TRUE(slot->IsWindowVisible());
    slot->SetText("在线状况");
    EXPECT_EQ(slot->GetDlgItemText(IDC_STATUS_TEXT), "在线状况");
    slot->SetMode(COnlineStatusDlg::kLoading);
    slot->SetProgress(0.5f);
    slot->RepaintProgress();
    EXPECT_EQ(slot->GetDlgItemText(IDCANCEL), "取消");
    ASSERT_TRUE(slot->ClickButton(IDCANCEL));
    // Stops the test here if the first click had already closed the window, before the null
    // pointer is used.
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->CancelRequested());
    // The first click only records the request and changes the button from cancel to close. The
    // window stays until the second click.
    EXPECT_EQ(slot->CancelState(), 2);
    EXPECT_EQ(slot->GetDlgItemText(IDCANCEL), "关闭");
    slot->ClickButton(IDCANCEL);
    EXPECT_EQ(slot, nullptr);
}

// Destroying the window from outside, without any cancel, must clear the pointer too. Otherwise
// the owner would keep one to a window that is gone.
TEST_F(SessionDialogsTest, OnlineStatusDestroyedByTheFrameClearsTheSlot) {
    COnlineStatusDlg* slot = nullptr;
    slot = new COnlineStatusDlg(COnlineStatusDlg::kConnecting, &slot, nullptr);
    slot->DestroyWindow();
    EXPECT_EQ(slot, nullptr);
}

// This object lives on the stack, and OK merely hides its window. The window still exists
// afterwards, unlike the status window, which is gone after its second click.
TEST_F(SessionDialogsTest, ServerNoticeShowsReadOnlyTextAndHidesOnOk) {
    CMasterMsgDlg notice("系统通知\r\n第二行", nullptr);
    ASSERT_TRUE(notice.IsWindowVisible());
    EXPECT_EQ(notice.GetDlgItemText(IDC_MESSAGE_TEXT), "系统通知\r\n第二行");
    EXPECT_TRUE(notice.Item<Edit>(IDC_MESSAGE_TEXT)->GetStyle() & ES_READONLY);
    notice.ClickButton(IDOK);
    EXPECT_TRUE(notice.IsWindow());
    EXPECT_FALSE(notice.IsWindowVisible());
}

TEST_F(SessionDialogsTest, AboutBoxEndsWithEnter) {
    CAboutSysDlg about(nullptr);
    // Enter has to be enough to leave the box, with IDOK as the result.
    Automation::OnDialog(IDD_ABOUT, [](Dialog& d) { d.PressEnter(); });
    EXPECT_EQ(about.DoModal(), IDOK);
}

}  // namespace
