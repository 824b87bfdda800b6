// News against the in-process quote server: category pages, pushed and
// supplemented titles, stories, the find, lying replies and the store's end.
#include "SessionFixture.h"

#include <atomic>
#include <fstream>
#include <thread>

#include "HttpResponder.h"
#include "news/NewsPageView.h"
#include "news/NewsState.h"
#include "news/NewsText.h"
#include "news/NewsWindows.h"
#include "platform/HtmlView.h"
#include "session/ByteWriter.h"

using namespace platform;

namespace {

// KmNews.cfg of data/: 700 all, 701 OPEC+ (1), 702 EIA stocks (2), 703
// refineries (3), 704 the spread (4), 705 freight (5).
constexpr UINT kAllNews = 700, kOpecNews = 701, kEiaNews = 702;

class NewsEndToEnd : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        StartServer();
        ASSERT_TRUE(LogIn());
    }

    CNewsPageView* ShowNews(UINT command) {
        EXPECT_TRUE(frame->ExecuteCommand(command));
        return dynamic_cast<CNewsPageView*>(frame->GetActiveView());
    }

    // The serials listed, top first.
    static std::vector<std::int32_t> Serials(CNewsPageView* page) {
        std::vector<std::int32_t> serials;
        for (int i = 0; i < page->List().GetCount(); ++i) serials.push_back(std::int32_t(page->List().GetItemData(i)));
        return serials;
    }

    NEWSTITLE Stored(std::int32_t serial) {
        NEWSTITLE t;
        std::int32_t found = 0, next = 0;
        frame->FindNewsRecord(serial, found, next, &t);
        EXPECT_EQ(found, serial);
        return t;
    }

    // Every listed title is of `category` (0: any), and they go newest first.
    void ExpectListing(CNewsPageView* page, int category) {
        const auto serials = Serials(page);
        for (std::size_t i = 0; i < serials.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(serials[i - 1], serials[i]) << i;
            }
            const NEWSTITLE t = Stored(serials[i]);
            if (category) {
                EXPECT_EQ(int(t.category), category);
            }
            EXPECT_EQ(page->List().GetText(int(i)), NewsListText(t));
        }
    }

    static std::string Contents(const char* name) {
        std::ifstream in(NativePath(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

}  // namespace

TEST_F(NewsEndToEnd, CategoryPagesListTheirTitlesPushedOnesOnTopAndStoriesGoToTheAsker) {
    ASSERT_TRUE(frame->MenuHasCommand(kEiaNews));
    ASSERT_TRUE(frame->ApplyScreenSplit(std::array<int, 9>{2}.data()));
    frame->SetActiveView(frame->PaneView(0, 0));
    CNewsPageView* eia = ShowNews(kEiaNews);
    ASSERT_NE(eia, nullptr);
    frame->SetActiveView(frame->PaneView(0, 1));
    CNewsPageView* opec = ShowNews(kOpecNews);
    ASSERT_NE(opec, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return eia->List().GetCount() > 0 && opec->List().GetCount() > 0; }));
    ExpectListing(eia, 2);
    ExpectListing(opec, 1);
    const std::int32_t newestOpec = Serials(opec).front();

    // Half a day on: the desk's new titles arrive unasked and go on top.
    server->Call([](qs::Server& s) { s.GetClock().Advance(12 * 3600); });
    ASSERT_TRUE(PumpUntil([&] { return Serials(opec).front() > newestOpec; }));
    ExpectListing(opec, 1);
    ExpectListing(eia, 2);

    // Enter on the OPEC page: its story, in the HTML window it now owns.
    opec->List().SetCurSel(0);
    opec->List().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    CNewsHtmlDlg* window = frame->NewsState()->HtmlWindow();
    ASSERT_TRUE(PumpUntil([&] { return window->IsWindowVisible() && window->Owner() == opec; }));
    const NEWSTITLE shown = Stored(Serials(opec).front());
    const std::string story = Contents("test.htm");
    EXPECT_EQ(story.size(), NewsStoryFile(kDefaultNewsImageHost, "").size() + NewsContentLength(shown) - 1);
    EXPECT_EQ(window->GetWindowText(), NewsCaption(shown));
    EXPECT_NE(window->Browser().PlainTextForTests().find("布伦特"), std::string::npos);
    const std::uint16_t eiaSerial = eia->ContentSerial();
    // Page Down in the window: the next older OPEC story, still for the OPEC page.
    window->SendMessage(WM_COMMAND, ID_NEWS_HTML_NEXT, 0);
    ASSERT_TRUE(PumpUntil([&] { return opec->List().GetCurSel() == 1 && Contents("test.htm") != story; }));
    EXPECT_EQ(eia->ContentSerial(), eiaSerial);
    EXPECT_EQ(window->Owner(), opec);
    // "app:ok" hides the window; a web link goes to the browser, nothing else does.
    ClearOpenedUrlsForTests();
    window->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(window->IsWindowVisible());

    // The store goes with the terminal.
    EXPECT_TRUE(FileExists("kmnews.dat"));
    CloseTestFrame(frame);
    frame = nullptr;
    EXPECT_FALSE(FileExists("kmnews.dat"));
}

TEST_F(NewsEndToEnd, SupplementFillsYesterdayInPlaceAndTheFindListsHits) {
    frame->NewsState()->SetClock([] { return *qs::ParseClock("2026-12-18T10:30:00"); });
    CNewsPageView* all = ShowNews(kAllNews);
    ASSERT_NE(all, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return all->List().GetCount() >= 100; }));
    const std::int32_t oldest = Serials(all).back();
    bool offered = false;
    Automation::OnDialog(IDD_NEWS_SUPPLEMENT, [&](Dialog& d) {
        offered = d.GetDlgItemText(IDC_NEWS_START) == "26121700" && d.GetDlgItemText(IDC_NEWS_END) == "26121723";
        // Yesterday came with the newest titles already; four days back did not.
        d.SetDlgItemText(IDC_NEWS_START, "26121400");
        d.SetDlgItemText(IDC_NEWS_END, "26121423");
        d.Item<ListBox>(IDC_NEWS_CATEGORY)->SetCurSel(0);
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_NEWS_SUPPLEMENT));
    EXPECT_TRUE(offered);
    ASSERT_TRUE(PumpUntil([&] { return Serials(all).back() < oldest; }));
    ExpectListing(all, 0);
    EXPECT_EQ(std::string(Stored(Serials(all).back()).dateTime, 6), "261214");

    // The find: every stored title with "EIA", newest first, in a page of its own.
    Automation::OnDialog(IDD_NEWS_FIND, [](Dialog& d) {
        d.SetDlgItemText(IDC_NEWS_FIND_KEYWORD, "EIA");
        d.ClickButton(IDOK);
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_NEWS_FIND));
    auto* hits = dynamic_cast<CNewsPageView*>(frame->GetActiveView());
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(std::int32_t(hits->PageParam().param), -1);
    ASSERT_GT(hits->List().GetCount(), 0);
    ExpectListing(hits, 2);
    int expected = 0;
    frame->NewsState()->Store().ScanBackward([&](const NEWSTITLE& t, std::int64_t) {
        expected += NewsListText(t).find("EIA") != std::string::npos;
        return CNewsStore::Scan::More;
    });
    EXPECT_EQ(hits->List().GetCount(), expected);
}

TEST_F(NewsEndToEnd, LyingCountsAndLengthsChangeNothing) {
    CNewsPageView* all = ShowNews(kAllNews);
    ASSERT_TRUE(PumpUntil([&] { return all->List().GetCount() > 0; }));
    const auto before = Serials(all);
    const auto storeLength = frame->NewsState()->Store().RoundedLength();
    // A title reply announcing 1000 records and holding one, then one holding none.
    NEWSTITLE extra = Stored(before.front());
    extra.serial += 1000000;
    ByteWriter lying;
    lying.U16(0x0A01).Zeros(32).U32(1000).Record(extra);
    frame->DispatchPayload(lying.Data());
    ByteWriter empty;
    empty.U16(0x0A01).Zeros(32).U32(3);
    frame->DispatchPayload(empty.Data());
    EXPECT_EQ(frame->NewsState()->Store().RoundedLength(), storeLength + 108);
    EXPECT_EQ(Serials(all).front(), std::int32_t(extra.serial));
    EXPECT_EQ(all->List().GetCount(), int(before.size()) + 1);

    // A story whose length runs past its payload is no story.
    all->List().SetCurSel(1);
    all->List().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    CNewsHtmlDlg* window = frame->NewsState()->HtmlWindow();
    ASSERT_TRUE(PumpUntil([&] { return window->IsWindowVisible(); }));
    ByteWriter longStory;
    longStory.U16(0x0A04).U16(all->ContentSerial()).Zeros(30).U16(5000).Bytes("abc", 3);
    ASSERT_TRUE(frame->PaneView(0, 0) == all);
    longStory.Patch(28, std::uint8_t(0));
    longStory.Patch(30, all->PageId());
    frame->DispatchPayload(longStory.Data());
    EXPECT_EQ(Contents("test.htm"), NewsStoryFile(kDefaultNewsImageHost, ""));
}

TEST_F(NewsEndToEnd, TheStoryFetchesItsImageFromTheImageHost) {
    qs::HttpResponder http;
    http.Serve("/images/index_03.gif", "image/gif", qs::NewsBannerGif());
    std::string error;
    ASSERT_TRUE(http.Start(host, 8080, &error)) << error;
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        while (!stop) http.Poll(10);
    });
    frame->NewsState()->SetImageHost(host + ":8080");
    CNewsPageView* all = ShowNews(kAllNews);
    ASSERT_TRUE(PumpUntil([&] { return all->List().GetCount() > 0; }));
    all->List().SetCurSel(0);
    all->List().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    CNewsHtmlDlg* window = frame->NewsState()->HtmlWindow();
    const bool shown = PumpUntil([&] { return window->Browser().LoadedImagesForTests() == 1; });
    stop = true;
    loop.join();
    EXPECT_TRUE(shown);
    EXPECT_NE(Contents("test.htm").find("http://" + host + ":8080/images/index_03.gif"), std::string::npos);
}
