/*
 * Checks the main frame's timers, connection watchdog, colour schemes, status bar, bar layout and
 * key forwarding. A subclass replaces login and connection with counters, and the tests call
 * OnTimer directly, so nothing waits for real time or needs a server. The frame's state carries
 * from one step to the next within a test: a login tick starts the screen load timer, and a silent
 * watchdog check starts the reconnect timer. Tests that look at geometry or pixels show the frame
 * and pump events first, so that layout and painting have taken place.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "resource/AppResources.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"

// Last: Qt's keyword macros would clash with the headers above.
#include <QAbstractEventDispatcher>
#include <QImage>
#include <QWidget>

using namespace platform;

namespace {

// Records what the timers call into.
class TestFrame : public CMainFrame {
public:
    int logins = 0;
    int connects = 0;
    int closes = 0;
    // What HasConnection reports. A test sets it to pretend a connection is up, and
    // CloseConnection clears it.
    bool open = false;
    std::vector<std::pair<UINT, LPARAM>> keys;
    std::vector<UINT> chars;

    using CMainFrame::OnTimer;

protected:
    void OnLogin() override { ++logins; }
    bool Connect() override {
        ++connects;
        // Reports failure, so a reconnect attempt is counted but leaves the frame without a
        // connection.
        return false;
    }
    void CloseConnection() override {
        ++closes;
        open = false;
    }
    bool HasConnection() const override { return open; }
    // Stores 0 for the flags, while WindowProc stores the message's lParam, so an entry shows
    // which way the key came.
    void OnKeyDown(UINT vk, UINT, UINT) override { keys.push_back({vk, 0}); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_KEYDOWN) keys.push_back({UINT(wParam), lParam});
        if (msg == WM_CHAR) chars.push_back(UINT(wParam));
        // Both messages end here and do not reach CMainFrame, so a recorded key has no further
        // effect on the frame.
        if (msg == WM_KEYDOWN || msg == WM_CHAR) return 0;
        return CMainFrame::WindowProc(msg, wParam, lParam);
    }
};

// The period of a running window timer, read from the toolkit: the one
// period that goes when the timer is stopped. The timer is stopped.
int StopAndTakePeriod(Wnd& wnd, UINT id) {
    const auto periods = [&] {
        // A multiset, because two timers of the widget may share a period and both have to be
        // counted.
        std::multiset<int> out;
        for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(wnd.Widget())) out.insert(t.interval);
        return out;
    };
    std::multiset<int> running = periods();
    wnd.KillTimer(id);
    // Erasing through the iterator removes one entry; erasing by value would drop all timers of
    // that period. With 500 and 120000 running, killing the first leaves 120000, which is struck
    // out here, and 500 remains. No timer may start between the two readings, or find would have
    // nothing to return.
    for (int left : periods()) running.erase(running.find(left));
    // Gives -1 when the timer was not running, since then nothing is left over.
    return running.size() == 1 ? *running.begin() : -1;
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Scheme 1 needs black.clr. No file is copied for scheme 2, which the scheme test uses as
        // its missing file.
        for (const char* f : {"default.clr", "black.clr", "km.cfg", "mwClient.ini"}) folder.CopyData(f);
        frame = OpenTestFrame<TestFrame>("瀚鸥财讯原油版");
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override { CloseTestFrame(frame); }
    std::string ConnectionText() {
        CInfoStatusBar& bar = frame->StatusBar();
        // The pane is looked up by its command id, so the text is found wherever the pane stands
        // in the bar.
        return bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_CONNECTION));
    }

    TempFolder folder;
    TestFrame* frame = nullptr;
};

}  // namespace

TEST_F(MainFrameTest, AnsweringNoToTheCloseQuestionKeepsRunningButNeedsALogin) {
    // Cleared first, so that the true value found after the refused close must come from the close
    // itself.
    frame->SetNeedsLogin(false);
    Automation::OnMessageBox([](const MessageBoxCall&) { return IDNO; });
    frame->SendMessage(WM_CLOSE);
    ASSERT_EQ(Automation::MessageBoxLog().size(), 1u);
    const MessageBoxCall& asked = Automation::MessageBoxLog()[0];
    EXPECT_EQ(asked.text, " 退出系统？");
    EXPECT_EQ(asked.caption, "警告");
    EXPECT_EQ(asked.flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(frame->IsWindow());
    EXPECT_TRUE(frame->NeedsLogin());

    Automation::OnMessageBox([](const MessageBoxCall&) { return IDYES; });
    frame->SendMessage(WM_CLOSE);
    EXPECT_FALSE(frame->IsWindow());
}

TEST_F(MainFrameTest, CreationStartsTheLoginAndWatchdogTimers) {
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kLoginTimer));
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kWatchdogTimer));
    // The tick is delivered by hand. It logs in once, stops its own timer and starts the one for
    // the screen load.
    frame->OnTimer(CMainFrame::kLoginTimer);
    EXPECT_EQ(frame->logins, 1);
    EXPECT_FALSE(frame->HasTimer(CMainFrame::kLoginTimer)) << "the login timer runs once";
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kScreenLoadTimer));
    frame->OnTimer(CMainFrame::kScreenLoadTimer);
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kScreenLoadTimer)) << "waits while no contract table is loaded";
    // Any nonzero stamp counts as a loaded contract table here; the next tick then ends the wait
    // and stops the timer.
    frame->SetContractTableStamp(1);
    frame->OnTimer(CMainFrame::kScreenLoadTimer);
    EXPECT_FALSE(frame->HasTimer(CMainFrame::kScreenLoadTimer));
}

TEST_F(MainFrameTest, TimersRunAtTheirPeriods) {
    EXPECT_EQ(StopAndTakePeriod(*frame, CMainFrame::kLoginTimer), 500);
    EXPECT_EQ(StopAndTakePeriod(*frame, CMainFrame::kWatchdogTimer), 120000);
    // The helper has already stopped the login timer, but calling OnTimer directly still runs its
    // tick, which starts the screen load timer measured next.
    frame->OnTimer(CMainFrame::kLoginTimer);
    EXPECT_EQ(StopAndTakePeriod(*frame, CMainFrame::kScreenLoadTimer), 1000);
    // Nothing has been received since the frame opened, so a single check is enough to start the
    // reconnect timer.
    frame->CheckReceiveWatchdog();
    EXPECT_EQ(StopAndTakePeriod(*frame, CMainFrame::kReconnectTimer), 10000);
}

TEST_F(MainFrameTest, WatchdogClosesASilentConnectionAndSchedulesAReconnect) {
    // Traffic since the last tick: nothing happens.
    frame->CountReceived();
    frame->SetNeedsLogin(false);
    // A nonzero stamp and a cleared login flag make the resets below visible.
    frame->SetContractTableStamp(5);
    frame->open = true;
    // This check uses up the byte counted above, so the next one finds nothing new and treats the
    // connection as silent.
    frame->CheckReceiveWatchdog();
    EXPECT_EQ(frame->closes, 0);
    EXPECT_FALSE(frame->HasTimer(CMainFrame::kReconnectTimer));

    // A whole period without a reply or keep-alive byte.
    frame->CheckReceiveWatchdog();
    EXPECT_EQ(frame->closes, 1);
    EXPECT_TRUE(frame->NeedsLogin());
    EXPECT_EQ(frame->ContractTableStamp(), 0);
    EXPECT_EQ(ConnectionText(), "断开");
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kReconnectTimer));

    // The reconnect timer runs once and connects while a login is needed.
    frame->OnTimer(CMainFrame::kReconnectTimer);
    EXPECT_EQ(frame->connects, 1);
    // The timer is stopped although Connect returned false, so a failed attempt does not repeat by
    // itself from this timer.
    EXPECT_FALSE(frame->HasTimer(CMainFrame::kReconnectTimer));
    // With no login needed, a further reconnect tick must leave the connect count at 1.
    frame->SetNeedsLogin(false);
    frame->OnTimer(CMainFrame::kReconnectTimer);
    EXPECT_EQ(frame->connects, 1);
}

TEST_F(MainFrameTest, ReceiveCounterShowsInItsPane) {
    frame->CountReceived();
    frame->CountReceived();
    CInfoStatusBar& bar = frame->StatusBar();
    EXPECT_EQ(bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_RECEIVE)), "接收: 2");
    EXPECT_EQ(frame->ReceiveCounter(), 2);
}

TEST_F(MainFrameTest, SchemeCommandsLoadTheirFilesAndSaveWritesTheRegistry) {
    // Kept to prove that the default scheme comes back after scheme 1, and that a missing scheme
    // file leaves it alone.
    const Color defaultBackground = SysColor(1);
    ASSERT_NE(defaultBackground, kNoColor);
    ASSERT_TRUE(frame->ExecuteCommand(ID_SCHEME_1));
    CSysControl other;
    ASSERT_EQ(other.LoadColorFile("black.clr"), 0);  // fills the working copy of an empty registry
    EXPECT_EQ(SysColor(1), other.WorkingColor(0).color);
    ASSERT_TRUE(frame->ExecuteCommand(ID_SCHEME_DEFAULT));
    EXPECT_EQ(SysColor(1), defaultBackground);
    // A scheme file that is not there changes nothing.
    ASSERT_TRUE(frame->ExecuteCommand(ID_SCHEME_2));
    EXPECT_EQ(SysColor(1), defaultBackground);

    // The handler plays a save dialog and answers without an extension; the file must still end up
    // as mine.clr.
    Automation::OnFileDialog([](const FileDialogCall& call) -> std::optional<std::string> {
        EXPECT_FALSE(call.open);
        EXPECT_EQ(call.defaultExt, "clr");
        return std::string("mine");
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_COLOR_SAVE));
    ASSERT_TRUE(FileExists("mine.clr"));
    // The default scheme is active again, so the saved file should be as long as default.clr. The
    // fallbacks 0 and 1 differ, so two unreadable files cannot pass as equal.
    EXPECT_EQ(FileLength("mine.clr").value_or(0), FileLength("default.clr").value_or(1));
}

// The message pane is a quarter of the screen less 200 pixels wide (what it
// keeps when the bar is too narrow to stretch it), the counter 128; every
// pane is filled with the bar's background.
TEST_F(MainFrameTest, StatusPanesHaveTheFramesWidthsAndFill) {
    CInfoStatusBar& bar = frame->StatusBar();
    ASSERT_EQ(bar.GetCount(), 4);
    // The id starts at 1 because 0 is the expected answer; a call that wrote nothing would fail
    // the check.
    UINT id = 1, style = 0;
    int width = 0;
    bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(id, 0u);
    // On a screen 1920 pixels wide this is 480 - 200 = 280.
    EXPECT_EQ(width, Application::ScreenSize().cx / 4 - 200);
    EXPECT_EQ(style, SBPS_NOBORDERS | SBPS_STRETCH | SBPS_FILLBACK);
    bar.GetPaneInfo(1, id, style, width);
    EXPECT_EQ(id, ID_INDICATOR_RECEIVE);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(style, SBPS_FILLBACK);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(bar.GetPaneText(i), " ") << i;
}

// Without a window manager that maximises it the frame keeps the size it
// is given; it still lays its bars out for that size when first shown and
// again on every resize: status bar at the bottom, the tab bar standing on
// it, the pane above reaching 2 pixels under the tabs' upper edge.
TEST_F(MainFrameTest, ShownUnmaximisedTheFrameLaysOutItsBarsForItsSize) {
    QWidget* area = frame->ChildContainer();
    // Gives a window's rectangle in the coordinates of the child container, so bars and pane can
    // be compared with one another. Right and bottom are exclusive.
    const auto inArea = [area](Wnd& w) {
        const QPoint at = area->mapFromGlobal(w.Widget()->mapToGlobal(QPoint(0, 0)));
        return Rect{at.x(), at.y(), at.x() + w.Widget()->width(), at.y() + w.Widget()->height()};
    };
    // The first size is set before the frame is shown, the second while it is visible, which
    // covers both the first layout and a later resize.
    for (const Size size : {Size{1000, 700}, Size{760, 520}}) {
        if (!frame->IsWindowVisible()) {
            frame->MoveWindow(Rect{0, 0, size.cx, size.cy});
            frame->ShowWindow(SW_SHOWNORMAL);
        } else {
            frame->MoveWindow(Rect{0, 0, size.cx, size.cy});
        }
        Application::PumpEvents(0.1);
        ASSERT_FALSE(frame->Widget()->isMaximized());
        ASSERT_EQ(frame->Widget()->width(), size.cx);
        const int width = area->width(), height = area->height();
        const Rect status = inArea(frame->StatusBar());
        const Rect tabs = inArea(frame->TabBar());
        ASSERT_NE(frame->GetClientWnd(), nullptr);
        const Rect pane = inArea(*frame->GetClientWnd());
        EXPECT_TRUE(frame->StatusBar().IsWindowVisible());
        EXPECT_EQ(status, (Rect{0, height - frame->StatusBar().CalcHeight(), width, height})) << size.cx;
        // The tab bar is 24 pixels high. If the status bar starts at 630, the tabs run from 606 to
        // 630 and the pane ends at 608, overlapping them by 2.
        EXPECT_EQ(tabs, (Rect{0, status.top - 24, width, status.top})) << size.cx;
        EXPECT_EQ(pane, (Rect{0, 0, width, tabs.top + 2})) << size.cx;
    }
}

// A scheme chosen from the menu shows on the status bar at once: the bar is
// repainted in the new scheme's background.
TEST_F(MainFrameTest, ASchemeChangeRepaintsTheStatusBarInItsColours) {
    frame->ShowWindow(SW_SHOW);
    Application::PumpEvents(0.1);
    CInfoStatusBar& bar = frame->StatusBar();
    const Rect pane = bar.GetItemRect(1);
    // Grabs the bar anew on every call and reads a pixel 3 in from the corner of pane 1, where the
    // background fill is expected.
    const auto shown = [&] {
        const QImage image = bar.Widget()->grab().toImage();
        const QColor c = image.pixelColor(pane.left + 3, pane.top + 3);
        return RGB(c.red(), c.green(), c.blue());
    };
    EXPECT_EQ(shown(), SysColor(19));
    const Color before = SysColor(19);
    ASSERT_TRUE(frame->ExecuteCommand(ID_SCHEME_1));
    // The two schemes must differ in this colour, or the final comparison would pass without any
    // repaint in new colours.
    ASSERT_NE(SysColor(19), before);
    Application::PumpEvents(0.1);
    EXPECT_EQ(shown(), SysColor(19));
}

TEST_F(MainFrameTest, KeysAndCharactersOfABlankPageReachTheFrame) {
    auto* view = dynamic_cast<CBasePageView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_KEYDOWN, VK_F5, MAKELPARAM(1, 0));
    view->SendMessage(WM_CHAR, '6', MAKELPARAM(1, 0));
    ASSERT_EQ(frame->keys.size(), 1u);
    EXPECT_EQ(frame->keys[0].first, VK_F5);
    // The view sends its own fixed flags with the key; the repeat count given above is not what
    // arrives.
    EXPECT_EQ(frame->keys[0].second, CBasePageView::kForwardedKeyFlags);
    EXPECT_EQ(frame->chars, std::vector<UINT>{'6'});
}

TEST_F(MainFrameTest, MenuHoldsTheFrameCommandsAndUnhandledOnesAreDisabled) {
    EXPECT_TRUE(frame->MenuHasCommand(ID_APP_EXIT));
    EXPECT_TRUE(frame->MenuHasCommand(ID_SCHEME_DEFAULT));
    CmdUI scheme(ID_SCHEME_3);
    frame->UpdateCmdUI(scheme);
    EXPECT_TRUE(scheme.Enabled());
    // A command without a handler: updating it must leave it disabled, in contrast to the scheme
    // command above.
    CmdUI unbuilt(ID_TOOLBAR_SPARE);
    frame->UpdateCmdUI(unbuilt);
    EXPECT_FALSE(unbuilt.Enabled());
}
