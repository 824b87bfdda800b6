/*
 * Drives the platform layer through real windows and checks what reaches them: message order,
 * timers, command routing and cursors. The event loop turns only when a test pumps it through
 * Application, so each test decides when posted messages and timer ticks may arrive. The small
 * subclasses override one handler or map a few commands and write what they receive into a vector,
 * which the test then compares. Automation is shared state that replaces modal windows with
 * handlers; tests that switch it on reset it and switch it off at their end. Script parsing is
 * tested without a window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/FrameWnd.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Script.h"
#include "platform/View.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"

// Last: Qt's keyword macros would clash with the headers above.
#include <QCursor>
#include <QPixmap>
#include <QWidget>

using namespace platform;

namespace {

// Values from WM_USER upwards are free for a window class's own use, so these two cannot collide
// with system messages.
constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPong = WM_USER + 2;

// Logs the messages it handles, in order.
class LogWnd : public Wnd {
public:
    std::vector<std::string> log;
    std::vector<UINT> timers;

protected:
    // kPing posts before it sends. The log can therefore tell the two apart: if posting ran the
    // handler at once, "pong 1" would come before "pong 2".
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kPing) {
            log.push_back("ping begin");
            PostMessage(kPong, 1);
            SendMessage(kPong, 2);
            log.push_back("ping end");
            return 0;
        }
        if (msg == kPong) {
            log.push_back("pong " + std::to_string(wParam));
            return 0;
        }
        return Wnd::WindowProc(msg, wParam, lParam);
    }
    void OnTimer(UINT id) override { timers.push_back(id); }
};

}  // namespace

TEST(WndMessages, PostedRunsAfterTheCurrentHandlerSentRunsAtOnce) {
    LogWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, Rect{0, 0, 50, 50}, WS_POPUP));
    wnd.PostMessage(kPing);
    EXPECT_TRUE(wnd.log.empty()) << "a posted message waits for the event loop";
    // One call has to deliver kPing and also the kPong that its handler posts meanwhile; otherwise
    // "pong 1" would be absent from the log.
    Application::ProcessPendingEvents();
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"ping begin", "pong 2", "ping end", "pong 1"}));
}

TEST(WndMessages, RegisteredMessagesAreStablePerName) {
    const UINT a = RegisterWindowMessage("MW Message");
    // Windows hands out registered messages from 0xC000 upwards, clear of the WM_USER range used
    // by kPing.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage("MW Message"), a);
    EXPECT_NE(RegisterWindowMessage("News Display"), a);
}

TEST(WndTimers, SettingARunningTimerRestartsIt) {
    LogWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, Rect{0, 0, 50, 50}, WS_POPUP));
    wnd.SetTimer(7, 800);
    Application::PumpEvents(0.2);
    wnd.SetTimer(7, 800);  // restart: the first tick moves to 1.0 s
    // The pumped time is now about 0.6 s, before the tick due at 1.0 s. The next 0.8 s of pumping
    // lead past it, to about 1.4 s.
    Application::PumpEvents(0.4);
    EXPECT_TRUE(wnd.timers.empty());
    Application::PumpEvents(0.8);
    ASSERT_FALSE(wnd.timers.empty());
    EXPECT_EQ(wnd.timers.front(), 7u);
    wnd.KillTimer(7);
    // Counting after KillTimer and comparing with that count avoids relying on how many ticks fell
    // into the pumped time.
    const size_t ticks = wnd.timers.size();
    Application::PumpEvents(0.4);
    EXPECT_EQ(wnd.timers.size(), ticks) << "a killed timer stays quiet";
}

TEST(Automation, AModalMomentWithoutAHandlerFailsAtOnce) {
    Automation::SetEnabled(true);
    EXPECT_THROW(MessageBox("text", "caption", MB_YESNO), AutomationError);
    Automation::OnMessageBox([](const MessageBoxCall& call) { return call.flags == MB_YESNO ? IDNO : IDOK; });
    EXPECT_EQ(MessageBox(" 退出系统？", "警告", MB_YESNO), IDNO);
    // The call that threw is logged too, so the answered one has index 1.
    ASSERT_EQ(Automation::MessageBoxLog().size(), 2u);
    EXPECT_EQ(Automation::MessageBoxLog()[1].text, " 退出系统？");
    Automation::Reset();
    Automation::SetEnabled(false);
}

namespace {

class TestView : public View {
public:
    int drawn = 0;
    void OnDraw(Dc&) override { ++drawn; }
};

// Maps two commands that the view or the frame also maps. Its entries would reach the log only if
// routing passed over those nearer handlers.
class RoutingApp : public WinApp {
public:
    std::vector<std::string> log;
    RoutingApp() {
        MapCommand(300, [this] { log.push_back("app 300"); });
        MapCommand(301, [this] { log.push_back("app 301"); });
    }
};

// The handlers dereference log, so it must be set before a command is executed. The update handler
// reads enable302 whenever it runs, which lets the test switch the command on later.
class RoutingFrame : public FrameWnd {
public:
    std::vector<std::string>* log = nullptr;
    bool enable302 = false;
    RoutingFrame() {
        MapCommand(301, [this] { log->push_back("frame 301"); });
        MapCommand(302, [this] { log->push_back("frame 302"); });
        MapUpdate(302, [this](CmdUI& ui) { ui.Enable(enable302); });
    }
};

class RoutingView : public TestView {
public:
    std::vector<std::string>* log = nullptr;
    RoutingView() {
        MapCommand(300, [this] { log->push_back("view 300"); });
    }
};

}  // namespace

TEST(FrameCommands, RoutedViewThenFrameThenAppAndUnhandledIsDisabled) {
    RoutingApp app;
    RoutingFrame frame;
    // app is declared before frame and so destroyed after it, which keeps this pointer valid for
    // the frame's whole life.
    frame.log = &app.log;
    ASSERT_TRUE(frame.LoadFrame(9999, "test"));
    auto* view = new RoutingView;
    view->log = &app.log;
    ASSERT_TRUE(view->Create(&frame, Rect{0, 0, 10, 10}));
    frame.SetClientWnd(view);
    frame.SetActiveView(view);

    EXPECT_TRUE(frame.ExecuteCommand(300));
    EXPECT_TRUE(frame.ExecuteCommand(301));
    // A handler for 302 exists, but ExecuteCommand asks the update handler first and refuses a
    // disabled command.
    EXPECT_FALSE(frame.ExecuteCommand(302)) << "its update handler disables it";
    frame.enable302 = true;
    EXPECT_TRUE(frame.ExecuteCommand(302));
    // Nothing maps 303, and a command without a handler must come out disabled even though no
    // update handler says so.
    CmdUI unhandled(303);
    frame.UpdateCmdUI(unhandled);
    EXPECT_FALSE(unhandled.Enabled());
    EXPECT_FALSE(frame.ExecuteCommand(303));
    // Three entries for five calls: the refused 302 and the unmapped 303 left no trace, and
    // neither app handler ran.
    EXPECT_EQ(app.log, (std::vector<std::string>{"view 300", "frame 301", "frame 302"}));
    frame.DestroyWindow();
}

TEST(Script, ParsesCommandsAndNamesTheBadLine) {
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(ParseScript("# demo\nwait 1.5\n\nkey Ctrl+F5\ncommand 32913\ndrag 10 20 30 40\nsnapshot a.png\nquit\n", lines, error));
    // Eight input lines give six commands, since the comment and the blank line are dropped. They
    // still count for numbering: the key command is lines[1] but has number 4.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].verb, "wait");
    EXPECT_EQ(lines[0].argument, "1.5");
    EXPECT_EQ(lines[1].number, 4);
    // The argument is kept as one string, with its inner spaces; splitting it is left to whoever
    // runs the command.
    EXPECT_EQ(lines[3].argument, "10 20 30 40");
    EXPECT_EQ(lines[5].verb, "quit");

    lines.clear();
    EXPECT_FALSE(ParseScript("wait 1\njump 3\n", lines, error));
    EXPECT_EQ(error, "line 2: unknown command jump");
    EXPECT_FALSE(ParseScript("snapshot\n", lines, error));
    EXPECT_EQ(error, "line 1: snapshot needs an argument");
}

namespace {
class CommandWnd : public Wnd {
public:
    std::vector<UINT> commands;

protected:
    // Keeps the high word of wParam too, where Windows puts the notification code. A comparison
    // with 501 thus also requires that word to be zero, as it is for menu commands.
    bool OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(UINT(wParam));
        return true;
    }
};
}  // namespace

TEST(PopupMenu, ChoiceIsReturnedOrSentToTheOwner) {
    CommandWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, Rect{0, 0, 20, 20}, WS_POPUP));
    // The entry made from empty braces takes index 1, so items[2] in the handler below is the
    // command 501.
    MenuDef menu{120, {{500, "放大", {}}, {}, {501, "还原", {}}}};
    Automation::SetEnabled(true);
    EXPECT_THROW(TrackPopupMenu(menu, 0, Point{5, 5}, &owner), AutomationError);
    Automation::OnPopupMenu([](const PopupMenuCall& call) { return call.menu->items[2].id; });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, Point{5, 5}, &owner), 501u);
    EXPECT_TRUE(owner.commands.empty());
    // Without TPM_RETURNCMD the choice is both returned and sent to the owner. No events are
    // pumped before the next check, so the command must arrive during the call.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_LEFTALIGN, Point{5, 5}, &owner), 501u);
    EXPECT_EQ(owner.commands, std::vector<UINT>{501});
    Automation::Reset();
    Automation::SetEnabled(false);
}

// The program's own pointer is a drawn picture, not one of the toolkit's shapes.
TEST(WndCursor, TheProgramsPointerIsItsOwnPicture) {
    LogWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, Rect{0, 0, 50, 50}, WS_POPUP));
    wnd.SetCursor(Cursor::Program);
    // Qt reports BitmapCursor for a cursor built from a picture, and its pixmap is null for the
    // standard shapes.
    EXPECT_EQ(wnd.Widget()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_FALSE(wnd.Widget()->cursor().pixmap().isNull());
    wnd.SetCursor(Cursor::Cross);
    EXPECT_EQ(wnd.Widget()->cursor().shape(), Qt::CrossCursor);
    wnd.DestroyWindow();
}
