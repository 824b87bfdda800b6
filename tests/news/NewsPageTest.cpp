// The news menu in the frame and the news page without a server: title
// replies inserted in serial order, the category filter, selection, keys,
// and the news windows letting go of a page that goes.
#include <gtest/gtest.h>

#include <cstring>

#include "news/NewsPageView.h"
#include "news/NewsState.h"
#include "news/NewsText.h"
#include "news/NewsWindows.h"
#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Automation.h"
#include "platform/HtmlView.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "session/ByteWriter.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"

// Qt last: its keyword macros would rename members of the frame headers.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "support/Keys.h"

using namespace platform;

namespace {

// The serial is part of the text, so a row reads like "12-18 09:30 title 30" and shows which
// record it came from. The date is the same in all titles, so the order in the list can come only
// from the serial.
NEWSTITLE Title(std::int32_t serial, std::uint16_t category, const char* text = "title") {
    NEWSTITLE t;
    std::snprintf(t.title, sizeof t.title, "%s %d", text, serial);
    std::memcpy(t.dateTime, "2612180930", 10);
    t.serial = serial;
    t.category = category;
    return t;
}

// Builds the title reply as the frame receives it: type 0x0A01, 32 zero bytes, the number of
// titles in four bytes, then the raw records.
std::vector<std::uint8_t> Reply(const std::vector<NEWSTITLE>& titles) {
    ByteWriter w;
    w.U16(0x0A01).Zeros(32).U32(std::uint32_t(titles.size()));
    for (const NEWSTITLE& t : titles) w.Record(t);
    return w.Take();
}

// Several rounds, because handling one queued event can queue another that a single round might
// leave behind.
void Pump() {
    for (int i = 0; i < 5; ++i) Application::PumpEvents(0.01);
}

// The frame is closed in TearDown, before the folder member is destroyed, so the files it uses are
// still there while it shuts down.
class NewsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files must be in place before the frame opens, since it reads the news menu while it
        // is created.
        for (const char* f : {"default.clr", "km.cfg", "mwClient.ini", "KmNews.cfg"}) folder.CopyData(f);
        frame = OpenTestFrame<CMainFrame>();
        ASSERT_NE(frame, nullptr);
        // No server here: the login the frame would offer half a second
        // after it stands is not part of these tests.
        frame->KillTimer(CMainFrame::kLoginTimer);
    }
    void TearDown() override { CloseTestFrame(frame); }

    // Runs the menu command and returns the active view, or null if that is no news page. An id
    // the frame ignores leaves the view alone, so a news page that was already active comes back.
    CNewsPageView* Show(UINT id) {
        frame->OnNewsList(id);
        return dynamic_cast<CNewsPageView*>(frame->GetActiveView());
    }
    // Each row carries its serial as item data, so the order can be checked without reading the
    // row texts.
    static std::vector<std::int32_t> Serials(CNewsPageView* page) {
        std::vector<std::int32_t> out;
        for (int i = 0; i < page->List().GetCount(); ++i) out.push_back(std::int32_t(page->List().GetItemData(i)));
        return out;
    }

    TempFolder folder;
    CMainFrame* frame = nullptr;
};

}  // namespace

TEST_F(NewsPageTest, TheMenuFileAddsItsCommandsBehindTheFixedOnes) {
    const auto& news = frame->MenuModel().items.at(1).items;
    // The three fixed entries come first, and the configured ones follow from index 3. The popups
    // count as one entry each here; their commands lie one level deeper.
    ASSERT_EQ(news.size(), 3u + 5u);  // 原油要闻, a separator, -欧佩克动态, two popups
    EXPECT_EQ(news[3].id, 700u);
    EXPECT_TRUE(news[4].IsSeparator());
    EXPECT_EQ(news[5].text, "-欧佩克动态");
    EXPECT_TRUE(news[6].IsPopup());
    // The file gives six commands, 700 to 705. The two outside the popups take 700 and 701, and
    // the popups hold the rest.
    EXPECT_TRUE(frame->MenuHasCommand(705));
    EXPECT_FALSE(frame->MenuHasCommand(706));
    ASSERT_NE(Show(705), nullptr);
    // The page's parameter is the id minus 699, so 705 gives 6 and 699 gives 0, the page without a
    // category filter. The 0 in the expression only stands in for a missing view.
    EXPECT_EQ(std::int32_t(frame->GetActiveView() ? dynamic_cast<CNewsPageView*>(frame->GetActiveView())->PageParam().param : 0), 6);
    CBasePageView* before = dynamic_cast<CBasePageView*>(frame->GetActiveView());
    frame->OnNewsList(706);  // beyond the configured commands
    EXPECT_EQ(frame->GetActiveView(), before);
}

TEST(NewsMenuFile, MissingFileIsToldAndOnlyTheFixedEntriesStay) {
    // The fixture is not used here because it copies KmNews.cfg, the file that has to be absent.
    TempFolder folder;
    for (const char* f : {"default.clr", "km.cfg", "mwClient.ini"}) folder.CopyData(f);
    ResetPaneGrid();
    RegisterAppResources();
    Automation::SetEnabled(true);
    std::vector<std::string> told;
    // Must be set before Create, which shows the message while it builds the menu. Comparing the
    // whole list afterwards also proves that the message came just once.
    Automation::OnMessageBox([&](const MessageBoxCall& call) {
        told.push_back(call.text);
        return IDOK;
    });
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->Create("test"));
    EXPECT_EQ(told, std::vector<std::string>{"KmNews.cfg is not found !"});
    EXPECT_EQ(frame->MenuModel().items.at(1).items.size(), 3u);
    // The title store is made even without a menu file, and closing the frame deletes it again, as
    // the last check shows.
    EXPECT_TRUE(FileExists("kmnews.dat"));
    CBasePageView* before = dynamic_cast<CBasePageView*>(frame->GetActiveView());
    // With no configured commands even 700 is out of range and changes nothing; the fixed 699
    // still opens its page.
    frame->OnNewsList(700);
    EXPECT_EQ(frame->GetActiveView(), before);
    frame->OnNewsList(699);
    EXPECT_NE(dynamic_cast<CNewsPageView*>(frame->GetActiveView()), nullptr);
    CloseTestFrame(frame);
    EXPECT_FALSE(FileExists("kmnews.dat"));
}

TEST_F(NewsPageTest, RepliesAreInsertedInSerialOrderAndTheSelectionStays) {
    CNewsPageView* page = Show(700);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->List().GetCount(), 0);
    // The reply lists the titles oldest first, while the page shows the highest serial on top.
    // Filling an empty list selects its first row.
    frame->DispatchPayload(Reply({Title(10, 1), Title(20, 2), Title(30, 3)}));
    EXPECT_EQ(Serials(page), (std::vector<std::int32_t>{30, 20, 10}));
    EXPECT_EQ(page->List().GetCurSel(), 0);
    EXPECT_EQ(page->List().GetText(0), "12-18 09:30 title 30");
    page->List().SetCurSel(1);
    frame->DispatchPayload(Reply({Title(5, 1)}));  // older than everything: below
    EXPECT_EQ(Serials(page), (std::vector<std::int32_t>{30, 20, 10, 5}));
    // One reply whose titles go to three different places: 35 on top, 25 between 30 and 20, 15
    // between 20 and 10.
    frame->DispatchPayload(Reply({Title(15, 1), Title(25, 1), Title(35, 1)}));
    EXPECT_EQ(Serials(page), (std::vector<std::int32_t>{35, 30, 25, 20, 15, 10, 5}));
    // The selection keeps its row number, not its title: row 1 was serial 20 when it was selected
    // and is serial 30 now.
    EXPECT_EQ(page->List().GetCurSel(), 1);
    // A serial that is already listed gets its new text in place and no second row.
    frame->DispatchPayload(Reply({Title(20, 2, "revised")}));
    EXPECT_EQ(Serials(page), (std::vector<std::int32_t>{35, 30, 25, 20, 15, 10, 5}));
    EXPECT_EQ(page->List().GetText(3), "12-18 09:30 revised 20");
    // A new page loads the store: the same titles, newest first.
    CNewsPageView* again = Show(699);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Serials(again), (std::vector<std::int32_t>{35, 30, 25, 20, 15, 10, 5}));
}

TEST_F(NewsPageTest, ACategoryPageListsOnlyItsCodes) {
    // No news page is open yet, so these titles reach the page below only through the store.
    frame->DispatchPayload(Reply({Title(10, 1), Title(20, 2), Title(30, 1)}));
    CNewsPageView* opec = Show(701);  // k = 2: code 1
    ASSERT_NE(opec, nullptr);
    EXPECT_EQ(Serials(opec), (std::vector<std::int32_t>{30, 10}));
    // The filter applies to live replies as well: 40 has code 2 and is left out, 50 has code 1 and
    // goes on top.
    frame->DispatchPayload(Reply({Title(40, 2), Title(50, 1)}));
    EXPECT_EQ(Serials(opec), (std::vector<std::int32_t>{50, 30, 10}));
}

TEST_F(NewsPageTest, KeysGoToThePageAndEnterWithoutSelectionIsTold) {
    CNewsPageView* page = Show(700);
    ASSERT_NE(page, nullptr);
    frame->DispatchPayload(Reply({Title(10, 1), Title(20, 1), Title(30, 1)}));
    page->List().SetCurSel(0);
    // Selected rows in turn: 0, then 1 by the key sent to the list, 2 by the key sent to the page,
    // and back to 1 by the page's up key.
    page->List().SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(page->List().GetCurSel(), 1);
    // A navigation key that reaches the page itself is the list's.
    page->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(page->List().GetCurSel(), 2);
    page->SendMessage(WM_KEYDOWN, VK_UP, 0);
    // Empties the entry field first, so the text checked below can come only from the digit typed
    // here.
    frame->ClearEntry();
    // A real key press brings both messages, so both are sent. The list must neither jump to a row
    // nor swallow the digit, which belongs in the frame's entry field.
    page->List().SendMessage(WM_KEYDOWN, '1', 0);
    page->List().SendMessage(WM_CHAR, '1', 0);
    Pump();
    EXPECT_EQ(page->List().GetCurSel(), 1) << "a digit is no type-ahead";
    EXPECT_EQ(frame->EntryText(), "1");
    std::vector<std::string> told;
    Automation::OnMessageBox([&](const MessageBoxCall& call) {
        told.push_back(call.text);
        return IDOK;
    });
    // -1 removes the selection. Enter then has no title to open and must show the message instead.
    page->List().SetCurSel(-1);
    page->List().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(told, std::vector<std::string>{"Error: LB_ERR!"});
}

TEST_F(NewsPageTest, APageThatGoesIsNoOwnerOfTheNewsWindows) {
    CNewsPageView* page = Show(700);
    ASSERT_NE(page, nullptr);
    CNewsHtmlDlg* window = frame->NewsState()->HtmlWindow();
    ASSERT_NE(window, nullptr);
    // The story window shows the contents of test.htm, so the file has to be written before
    // ShowNews.
    ASSERT_TRUE(WriteFileAtomic("test.htm", NewsStoryFile("127.0.0.1:1", "<p>x</p>")));
    window->ShowNews("2612180930 t", page);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(window->Owner(), page);
    EXPECT_NE(window->Browser().PlainTextForTests().find("x"), std::string::npos);
    // The window holds a plain pointer to its page. It has to be cleared when the page is
    // destroyed, or a later use would reach freed memory. The window is hidden along with it.
    Show(699);  // the page is replaced
    EXPECT_EQ(window->Owner(), nullptr);
    EXPECT_FALSE(window->IsWindowVisible());

    // Links: web links go to the browser, others are ignored, "app:ok" hides.
    ClearOpenedUrlsForTests();
    // Null is a valid owner: the window shows without a page behind it.
    window->ShowNews("c", nullptr);
    // Kept to show that a click never loads the link's target into the window itself.
    const std::string before = window->Browser().PlainTextForTests();
    for (const char* url : {"https://news.example/a", "file:///etc/passwd", "javascript:alert(1)", "app:other",
                            "HTTP://x/b"})
        window->Browser().ClickLinkForTests(url);
    EXPECT_EQ(OpenedUrlsForTests(), (std::vector<std::string>{"https://news.example/a", "HTTP://x/b"}));
    EXPECT_EQ(window->Browser().PlainTextForTests(), before);
    EXPECT_TRUE(window->IsWindowVisible());
    window->Browser().ClickLinkForTests("APP:OK");
    EXPECT_FALSE(window->IsWindowVisible());
}

TEST_F(NewsPageTest, EnterAndEscapeCloseTheStoryWindow) {
    CNewsPageView* page = Show(700);
    ASSERT_NE(page, nullptr);
    CNewsHtmlDlg* window = frame->NewsState()->HtmlWindow();
    ASSERT_TRUE(WriteFileAtomic("test.htm", NewsStoryFile("127.0.0.1:1", "<p>story</p>")));
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        // The window is hidden by the first key, so it is shown anew for the second.
        window->ShowNews("c", page);
        ASSERT_TRUE(window->IsWindowVisible());
        // The browser part has the focus, as it would for a reader scrolling the story, and must
        // not keep Enter or Escape from closing the window.
        window->Browser().SetFocus();
        Pump();
        PressKey(*window, key);
        Pump();
        EXPECT_FALSE(window->IsWindowVisible()) << "key " << key;
    }
}

TEST_F(NewsPageTest, ThePlainTextWindowKeepsItsTextAndColours) {
    CNewsTextDlg* window = frame->NewsState()->TextWindow();
    ASSERT_NE(window, nullptr);
    Control* edit = window->GetDlgItem(IDC_NEWS_EDIT);
    ASSERT_NE(edit, nullptr);
    // The control returns nothing when asked for its text, so the test looks into the Qt widget to
    // see what is displayed.
    auto* widget = qobject_cast<QPlainTextEdit*>(edit->Widget());
    ASSERT_NE(widget, nullptr);
    edit->SetText("secret story");
    EXPECT_EQ(widget->toPlainText(), QStringLiteral("secret story"));
    EXPECT_EQ(edit->GetWindowText(), "") << "the text is not handed out";
    EXPECT_EQ(edit->GetText(), "");

    const Color back = SysColor(22), text = SysColor(23);
    // A Color holds red in its lowest byte, then green, then blue, while QColor takes them as
    // separate arguments: 0x0000FF is pure red, QColor(255, 0, 0).
    EXPECT_EQ(widget->palette().color(QPalette::Base), QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
    EXPECT_EQ(widget->palette().color(QPalette::Text), QColor(text & 0xFF, (text >> 8) & 0xFF, (text >> 16) & 0xFF));

    // The right button opens no menu: a menu that did open runs its own
    // loop, where the timer closes it, so a fault shows as a failure, not a hang.
    window->ShowWindow(SW_SHOW);
    bool menuShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    // Mouse events of a scrolling Qt widget arrive at its viewport, so they are sent there and not
    // to the edit itself.
    QWidget* viewport = widget->viewport();
    const QPoint at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    // A press sent directly to a widget does not bring a context-menu event along, so that is sent
    // separately.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menu);
    // If no menu opened, the timer fires here at the latest. It writes to the local menuShown by
    // reference, so it must have run before the test ends.
    Pump();
    EXPECT_FALSE(menuShown);
    window->ShowWindow(SW_HIDE);
}

TEST_F(NewsPageTest, ASupplementTimeOutsideTheWindowIsTold) {
    // Fixes the clock at 00:20 on 1 January 2026, the hour in which the defaults go back to the
    // day before and so into the old year.
    frame->NewsState()->SetClock([] {
        std::tm tm{};
        tm.tm_year = 126;
        tm.tm_mon = 0;
        tm.tm_mday = 1;
        tm.tm_hour = 0;
        tm.tm_min = 20;
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    });
    // A null leaves the offered value in its field. Each wrong case spoils one field and puts a
    // valid time in the other, so either field alone must bring up the message.
    struct Case {
        const char* start;
        const char* end;
        bool told;
    } cases[] = {{nullptr, nullptr, false},        // the defaults on 1 January: the last day of December
                 {"25123100", "26010103", true},   // three hours ahead
                 {"abc", "25123123", true},
                 {"25123100", "25133100", true}};  // month 13
    for (const Case& c : cases) {
        std::string offered;
        // Runs while the dialog is open. The offered times are read before they are overwritten,
        // and a category is selected so that only the times can be at fault.
        Automation::OnDialog(IDD_NEWS_SUPPLEMENT, [&](Dialog& d) {
            offered = d.GetDlgItemText(IDC_NEWS_START) + " " + d.GetDlgItemText(IDC_NEWS_END);
            if (c.start) d.SetDlgItemText(IDC_NEWS_START, c.start);
            if (c.end) d.SetDlgItemText(IDC_NEWS_END, c.end);
            d.Item<ListBox>(IDC_NEWS_CATEGORY)->SetCurSel(0);
            d.ClickButton(IDOK);
        });
        std::vector<std::string> told;
        Automation::OnMessageBox([&](const MessageBoxCall& call) {
            told.push_back(call.text);
            return IDOK;
        });
        // The dialog and its message are handled inside this call, so both handlers have to be set
        // before it.
        ASSERT_TRUE(frame->ExecuteCommand(ID_NEWS_SUPPLEMENT));
        // The same defaults are offered in each round; a wrong time entered in the round before is
        // not carried over.
        EXPECT_EQ(offered, "25123100 25123123");
        EXPECT_EQ(told, c.told ? std::vector<std::string>{"时间输入有误!"} : std::vector<std::string>{}) << c.start;
    }
}
