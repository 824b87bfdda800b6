// The K-line pages against the in-process server on the test clock: the
// first request of each page byte by byte, the period keys, PgDn, paging
// back one request at a time without gaps, series pages, a re-login that
// starts the charts again, the one-day chart and its day request, and the
// side column by the pane's size class.
#include "SessionFixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "BarHistory.h"
#include "analysis/BigTechAnalisysPageView.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "analysis/QhTechAnalisysPageView.h"
#include "analysis/TechAnalisysPageView.h"
#include "draw/DrawIndexTable.h"
#include "draw/DrawNameTable.h"
#include "draw/DrawQuoteDetailTable.h"
#include "draw/DrawTickTable.h"
#include "intraday/DrawMinuteDayChart.h"
#include "intraday/DrawMinutePrice.h"
#include "session/ByteWriter.h"

// Last: Qt's keyword macros would clash with the headers above.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The server's index for BR2701. 3107 is 0x0C23, so the request bodies below carry it low byte
// first as 0x23, 0x0C.
constexpr std::uint32_t kBrent = 3107;
// An indicator index. Shifted left by 16 it is ORed into a page's param: 8 | 20 << 16 is 0x140008,
// the same number the screen file below writes as 140008.
constexpr std::int32_t kBoll = 20;

// One recorded request. The accessors put 16-bit fields together from two bytes, low byte first,
// and check no length, so only requests that passed the size test in Bars() belong here.
struct Sent {
    Bytes bytes;
    std::uint16_t Word() const { return std::uint16_t(bytes[0] | bytes[1] << 8); }
    std::uint16_t Sequence() const { return std::uint16_t(bytes[2] | bytes[3] << 8); }
    // Signed on purpose: the bytes 0x38, 0xFF give 0xFF38, which reads as -200. The tests take a
    // negative count as a request for that many bars and negate it to get the batch size.
    std::int16_t Count() const { return std::int16_t(bytes[4] | bytes[5] << 8); }
};

// Each test starts the server, then calls RecordBars, then logs in and opens a page. Recording has
// to be in place before the page opens, or its first request would be missing and each index into
// Bars() would be off.
class KLinePagesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
    }

    // Every bar request the server gets is recorded, then answered as before.
    void RecordBars() {
        server->Call([this](qs::Server& s) {
            // The three parts are ORed into one word. With base 0x980, low digit 1 and the futures
            // bit 0x8000 the word is 0x8981, the weekly request of a futures page.
            for (std::uint16_t base : {0x900, 0x930, 0x940, 0x950, 0x960, 0x970, 0x980, 0x990, 0x9B0, 0x9C0, 0x910})
                for (std::uint16_t low : {1, 2, 3})
                    for (std::uint16_t futures : {0, 0x8000}) {
                        const std::uint16_t word = std::uint16_t(base | low | futures);
                        Wrap(s, word);
                    }
            // The full first requests of a stock page and a futures page. They have no low digit 1
            // to 3, so the loops above do not reach them.
            Wrap(s, 0x0920);
            Wrap(s, 0x8920);
        });
    }
    void Wrap(qs::Server& s, std::uint16_t word) {
        // The handler is copied before Register puts the wrapper in its place, and the wrapper
        // keeps that copy. Looked up later, the word would give the wrapper itself. Calling
        // RecordBars twice on one server would record each request twice.
        const qs::Server::Handler original = s.HandlerFor(word);
        s.Register(word, [this, original](qs::Server& s, qs::Connection& c, const REQUESTHEAD& head,
                                         const ByteReader& p) {
            {
                // The lock covers the append only and is gone before the original handler runs, so
                // a test can read the list while an answer is being made.
                std::lock_guard lock(recordedMutex);
                recorded.emplace_back(p.Span().begin(), p.Span().end());
            }
            // A word without a handler is still recorded; it just gets no answer.
            if (original) original(s, c, head, p);
        });
    }
    // Returns a fresh copy on each call, in order of arrival. The list only grows until Relogin
    // clears it, so an index stays valid from one call to the next, but a reference into the
    // result must not outlive the statement.
    std::vector<Sent> Bars() {
        std::lock_guard lock(recordedMutex);
        std::vector<Sent> out;
        // Nineteen bytes are the 12-byte head plus the 7-byte body, so anything shorter is left
        // out and the tests may read up to byte 18 unchecked.
        for (const Bytes& b : recorded)
            if (b.size() >= 19) out.push_back({b});
        return out;
    }
    // The number is a total since recording began or since the last Relogin, not a number of new
    // requests: after two requests the next one is awaited with 3.
    bool WaitForBars(std::size_t n) { return PumpUntil([&] { return Bars().size() >= n; }); }

    // The page class cannot be deduced and must fit the kind. If the active view is of another
    // class the cast gives null, which the callers assert against before they use the page.
    template <class Page>
    Page* Open(std::int32_t kind, std::uint8_t market, const char* code, std::int32_t param) {
        PAGEPARAM p;
        p.market = market;
        // Copies exactly six characters and no terminator, so the code passed in must have at
        // least six.
        std::memcpy(p.code, code, 6);
        p.kind = kind;
        p.param = param;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(frame->ShowPage(&p));
        return dynamic_cast<Page*>(frame->GetActiveView());
    }
    // sendEvent delivers at once, so the page has handled the press and the release when this
    // returns. Replies still need the event loop to be pumped.
    static void Key(CBasePageView* page, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(page->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(page->Widget(), &release);
    }
    // Sends key code 0 with the character as the event's text, so the page can tell the characters
    // apart only by that text. The entry is not finished here; the caller sends Return.
    static void Type(CBasePageView* page, const char* text) {
        for (const char* c = text; *c; ++c) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
            QApplication::sendEvent(page->Widget(), &press);
        }
    }
    // Callers have to name T, since it cannot be deduced from a lambda. The result is written
    // through a reference to a local, so this counts on Call coming back only after the work has
    // run.
    template <class T>
    T OnServer(const std::function<T(qs::Server&)>& work) {
        T out{};
        server->Call([&](qs::Server& s) { out = work(s); });
        return out;
    }
    // The server's daily bars of a contract, as a stock request reads them.
    std::vector<BARRECORD> ServerDays(std::size_t contract) {
        return OnServer<std::vector<BARRECORD>>([&](qs::Server& s) {
            return qs::DailyBars(s.GetUniverse(), contract, s.Prices().At(contract), s.GetOptions().seed);
        });
    }
    std::size_t ContractIndex(std::uint8_t market, const char* code) {
        return std::size_t(frame->FindCode(std::string_view(code, 6), market, 1, true));
    }
    // Lets a reply that may come arrive.
    void Settle() {
        server->GetClock().Advance(0);
        // The condition is never true, so the loop is pumped for the whole time limit and the
        // result is ignored. Tests call this before they check that no further request went out.
        PumpUntil([] { return false; }, 0.3);
    }
    // Puts the cursor on the first bar, as Left presses there would.
    static void CursorToFirstBar(CKLinePageView* page) { page->Chart()->SetCursor(0, page); }

    void Relogin() {
        // Dropping the server cuts the connection. The client has to notice that first, or the
        // later wait for a loaded session could be met by the old one.
        server.reset();
        ASSERT_TRUE(PumpUntil([&] { return !frame->HasConnection(); }));
        {
            std::lock_guard lock(recordedMutex);
            // Cleared while no server is running, so Bars()[0] is then the first bar request of
            // the new session.
            recorded.clear();
        }
        StartServer();
        // The new server has its own handlers, so they must be wrapped again before the client
        // reconnects.
        RecordBars();
        // Fires the reconnect timer by hand instead of waiting for it.
        frame->OnTimer(CMainFrame::kReconnectTimer);
        ASSERT_TRUE(PumpUntil([&] { return SessionLoaded(); }));
    }
};

// The request as the Part lays it out: word, sequence, count, pane row and
// column, page, then the 7-byte body.
Bytes Expected(std::uint16_t word, std::uint16_t sequence, std::int16_t count, std::uint32_t pageId,
               std::initializer_list<std::uint8_t> body, std::uint8_t row = 0, std::uint8_t column = 0) {
    Bytes out;
    out.reserve(12 + body.size());
    // All numbers go low byte first. The count is made unsigned before the shift, so -200 becomes
    // 0xFF38 and gives the bytes 0x38, 0xFF. Sent reads the same layout back.
    for (std::uint8_t b : {std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(sequence), std::uint8_t(sequence >> 8),
                           std::uint8_t(count), std::uint8_t(std::uint16_t(count) >> 8), row, column, std::uint8_t(pageId),
                           std::uint8_t(pageId >> 8), std::uint8_t(pageId >> 16), std::uint8_t(pageId >> 24)})
        out.push_back(b);
    out.insert(out.end(), body);
    return out;
}

}  // namespace

TEST_F(KLinePagesTest, TheFuturesPageAsksByContractIndexWithEvenNumbersAndF8AsksForBarsOnly) {
    StartServer();
    RecordBars();
    ASSERT_TRUE(LogIn());
    NextRequestSequence();  // an odd number next: the page takes the even one after it
    // The param holds the period in its low byte, the series number in the next one and the
    // indicator from bit 16 up. A page opened this way still takes the terminal's indicator, so 13
    // is expected below and not 20.
    auto* page = Open<CQhTechAnalisysPageView>(CQhTechAnalisysPageView::kPageKind, 0x01, "BR2701", 8 | kBoll << 16);
    ASSERT_TRUE(page && page->Chart());
    ASSERT_TRUE(WaitForBars(1));
    ASSERT_TRUE(PumpUntil([&] { return page->Chart()->BarCount() > 0; }));
    const Sent first = Bars()[0];
    EXPECT_EQ(first.Sequence() % 2, 0);
    EXPECT_LT(first.Count(), 0);
    // The count is taken from the request itself, as it depends on the room the chart has; its
    // sign is checked above and its size by the bars that arrive. Using LastRequest for the
    // sequence also checks that the page remembers the number it sent.
    EXPECT_EQ(first.bytes, Expected(0x8920, page->LastRequest(), first.Count(), page->PageId(),
                                    {0x01, 0x23, 0x0C, 0x00, 0x00, 0x00, 0x00}));  // 3107
    EXPECT_EQ(page->Chart()->BarCount(), -first.Count()) << "as many bars as the chart needs";
    EXPECT_LE(page->Chart()->GetBarsNeeded(), 0);
    EXPECT_EQ(page->Period(), 8) << "the terminal's period 0 opens daily";
    EXPECT_EQ(page->IndicatorIndex(), 13) << "the terminal's current indicator";
    EXPECT_EQ(page->ContractIndex(), int(kBrent));

    // A single pane shows the side column: name, detail and deals.
    EXPECT_EQ(page->Grid().Column(1).size, CKLinePageView::kSideColumn);
    EXPECT_FALSE(page->TickTable()->position.IsEmpty());
    std::string name;
    page->NameTable()->GetCellText(0, 0, name);
    EXPECT_EQ(name, "BR2701");

    // The deal list starts with the last deals the first reply carries, as the server has them.
    const auto deals = OnServer<std::vector<qs::MarketHistory::Deal>>(
        [](qs::Server& s) { return s.History().LastDeals(kBrent, 11); });
    ASSERT_EQ(deals.size(), 11u);
    CDrawTickTable& list = *page->TickTable();
    ASSERT_GE(list.filledRows, 5);
    std::string volume;
    list.GetCellText(2, list.filledRows - 1, volume);
    ASSERT_GT(volume.size(), 1u);
    // The first character of the cell is not part of the number and is skipped. With running
    // volumes 5000 and 5200 and a lot of 10 the cell must show 20; a lot of 0 counts as 1.
    EXPECT_EQ(std::stoi(volume.substr(1)), (deals[10].volume - deals[9].volume) / std::max<int>(1, list.lot)) << volume;

    Key(page, Qt::Key_F8);
    ASSERT_TRUE(WaitForBars(2));
    const Sent weekly = Bars()[1];
    // Daily is period 8 and F8 steps to 9. The low digit 1 marks a request for bars only, unlike
    // the opening 0x8920.
    EXPECT_EQ(weekly.Word(), 0x8981);
    EXPECT_EQ(weekly.Sequence() % 2, 0);
    EXPECT_EQ(weekly.Sequence(), page->LastRequest());
    EXPECT_EQ(page->Period(), 9);
    ASSERT_TRUE(PumpUntil([&] { return page->Chart()->BarCount() > 0; }));
    EXPECT_EQ(page->Chart()->periodTitle, "周线");
}

TEST_F(KLinePagesTest, TheStockPageOpensDailyStepsPeriodsAndPgDnAsksForTheNextContract) {
    StartServer();
    RecordBars();
    ASSERT_TRUE(LogIn());
    // Set before the page opens, because the page looks at the terminal's period when it chooses
    // its own.
    frame->SetAnalysisPeriod(1);
    auto* page = Open<CTechAnalisysPageView>(CTechAnalisysPageView::kPageKind, 0x11, "600000", 0);
    ASSERT_TRUE(page && page->Chart());
    ASSERT_TRUE(WaitForBars(1));
    const Sent first = Bars()[0];
    // A stock is named by its market and the six characters of its code, where a futures body
    // carries the contract index.
    EXPECT_EQ(first.bytes, Expected(0x0920, page->LastRequest(), first.Count(), page->PageId(),
                                    {0x11, '6', '0', '0', '0', '0', '0'}));
    EXPECT_EQ(page->Period(), 8) << "a one-minute terminal period opens daily";
    ASSERT_TRUE(PumpUntil([&] { return page->Chart()->BarCount() == -first.Count(); }));

    Key(page, Qt::Key_PageDown);
    ASSERT_TRUE(WaitForBars(2));
    const Sent next = Bars()[1];
    // Another contract needs everything anew, so the word is the full first request again and not
    // the one for bars only.
    EXPECT_EQ(next.bytes, Expected(0x0920, page->LastRequest(), next.Count(), page->PageId(),
                                   {0x11, '6', '0', '0', '0', '0', '1'}));
    EXPECT_LT(next.Count(), 0);
    std::string code;
    page->NameTable()->GetCellText(0, 0, code);
    EXPECT_EQ(code, "600001");

    // F8 and the entry "08" step the period: 8, 9, 10, 1, 2, each asking for bars only.
    const std::uint16_t words[] = {0x0981, 0x0991, 0x09B1, 0x09C1};
    // The second step goes through the typed entry, the others through F8, to show that both move
    // the period by one. Two requests are already recorded, so step i waits for 3 + i and reads
    // index 2 + i.
    for (std::size_t i = 0; i < std::size(words); ++i) {
        if (i == 1) {
            Type(page, "08");
            Key(page, Qt::Key_Return);
        } else {
            Key(page, Qt::Key_F8);
        }
        ASSERT_TRUE(WaitForBars(3 + i));
        EXPECT_EQ(Bars()[2 + i].Word(), words[i]) << i;
    }
    EXPECT_EQ(page->Period(), 2);
    // Return has used up the typed "08"; nothing may be left in the entry.
    EXPECT_TRUE(frame->EntryText().empty());
}

TEST_F(KLinePagesTest, LeftAtTheFirstBarPagesBackOneRequestAtATimeWithoutGapsToTheEnd) {
    StartServer();
    RecordBars();
    ASSERT_TRUE(LogIn());
    auto* page = Open<CTechAnalisysPageView>(CTechAnalisysPageView::kPageKind, 0x11, "600000", 0);
    ASSERT_TRUE(page && page->Chart());
    CDrawKLineChart& chart = *page->Chart();
    ASSERT_TRUE(WaitForBars(1));
    const int batch = -Bars()[0].Count();
    ASSERT_TRUE(PumpUntil([&] { return chart.BarCount() == batch; }));

    // Left twice and a zoom out before any reply: each waits for the one before.
    CursorToFirstBar(page);
    Key(page, Qt::Key_Left);
    Key(page, Qt::Key_Left);
    Key(page, Qt::Key_Down);
    // Three batches are the first one plus one for each Left. The zoom may need more, so the test
    // also waits until no reply is outstanding.
    ASSERT_TRUE(PumpUntil([&] { return chart.BarCount() >= 3 * batch && !page->AwaitsBars(); }));
    Settle();
    const auto sent = Bars();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[1].Word(), 0x0912);
    EXPECT_EQ(sent[1].Count(), -batch) << "a full batch asks for as many older bars";
    EXPECT_EQ(sent[2].Word(), 0x0912);
    for (std::size_t i = 3; i < sent.size(); ++i) EXPECT_EQ(sent[i].Word(), 0x0912) << "the zoom's bars";

    const std::vector<BARRECORD> days = ServerDays(ContractIndex(0x11, "600000"));
    const auto& bars = chart.Bars();
    // Checked before the subtraction, which is unsigned and would wrap if the chart held more bars
    // than the server.
    ASSERT_LE(bars.size(), days.size());
    // The chart holds the newest end of the history. With 1000 days and 600 bars the offset is
    // 400, and bar 0 must be day 400. A gap or a doubled bar would shift the times and fail the
    // comparison.
    const std::size_t offset = days.size() - bars.size();
    for (std::size_t i = 0; i < bars.size(); ++i) ASSERT_EQ(bars[i].time, days[offset + i].time) << i;

    // On to the end of the history; after a short batch Left asks for nothing.
    for (int guard = 0; guard < 40 && chart.BarCount() < int(days.size()); ++guard) {
        const std::size_t before = Bars().size();
        // The cursor is put back each round, since Left pages back from the first bar only.
        // Waiting for the request and then for its reply keeps the rounds from overlapping.
        CursorToFirstBar(page);
        Key(page, Qt::Key_Left);
        ASSERT_TRUE(WaitForBars(before + 1));
        ASSERT_TRUE(PumpUntil([&] { return !page->AwaitsBars(); }));
    }
    ASSERT_EQ(chart.BarCount(), int(days.size()));
    Settle();
    const std::size_t before = Bars().size();
    CursorToFirstBar(page);
    Key(page, Qt::Key_Left);
    Settle();
    EXPECT_EQ(Bars().size(), before);
    for (std::size_t i = 0; i < chart.Bars().size(); ++i) ASSERT_EQ(chart.Bars()[i].time, days[i].time) << i;
}

TEST_F(KLinePagesTest, ASeriesPageAsksForBarsOnlyFirstThenOlderAndNeverGoesBelowDaily) {
    StartServer();
    RecordBars();
    ASSERT_TRUE(LogIn());
    frame->SetAnalysisPeriod(3);
    auto* page = Open<CQhTechAnalisysPageView>(CQhTechAnalisysPageView::kPageKind, 0x01, "BR2701",
                                               8 | 1 << 8 | kBoll << 16);
    ASSERT_TRUE(page && page->Chart());
    EXPECT_EQ(page->SeriesNumber(), 1);
    EXPECT_EQ(page->Period(), 8) << "three minutes on a series page";
    ASSERT_TRUE(WaitForBars(1));
    const Sent first = Bars()[0];
    // The opening word is 0x8911 and not 0x8920, and the sixth body byte carries the series number
    // 1, which is 0 on a plain contract page.
    EXPECT_EQ(first.bytes, Expected(0x8911, page->LastRequest(), first.Count(), page->PageId(),
                                    {0x01, 0x23, 0x0C, 0x00, 0x00, 0x01, 0x00}));
    EXPECT_EQ(page->Grid().Column(1).size, 0) << "a series page hides its tables";

    // The page turns three minutes into daily but still asks again, with the same word as at
    // first.
    page->SetPeriod(3);
    EXPECT_EQ(page->Period(), 8);
    ASSERT_TRUE(WaitForBars(2));
    EXPECT_EQ(Bars()[1].Word(), 0x8911);
    // A request still waiting for its answer would hold back the one the zoom is to cause.
    ASSERT_TRUE(PumpUntil([&] { return !page->AwaitsBars(); }));
    Key(page, Qt::Key_Down);
    ASSERT_TRUE(WaitForBars(3));
    EXPECT_EQ(Bars()[2].Word(), 0x8912) << "after the first, the older word";
}

TEST_F(KLinePagesTest, AReloginStartsTheChartAgainWithAFirstRequestAndPushesResume) {
    StartServer();
    RecordBars();
    ASSERT_TRUE(LogIn());
    auto* page = Open<CQhTechAnalisysPageView>(CQhTechAnalisysPageView::kPageKind, 0x01, "BR2701", 8 | kBoll << 16);
    ASSERT_TRUE(page && page->Chart());
    CDrawKLineChart& chart = *page->Chart();
    ASSERT_TRUE(PumpUntil([&] { return chart.BarCount() > 0; }));
    const int count = chart.BarCount();

    Relogin();
    ASSERT_TRUE(PumpUntil([&] { return !Bars().empty(); }));
    EXPECT_EQ(Bars()[0].Word(), 0x8920) << "a first request, as for a new page";
    // The chart has kept its size, so it asks for as many bars as it held before the connection
    // was lost.
    EXPECT_EQ(Bars()[0].Count(), -count);
    EXPECT_EQ(Bars()[0].Sequence(), page->LastRequest());
    ASSERT_TRUE(PumpUntil([&] { return chart.BarCount() == count && !page->AwaitsBars(); }));
    const std::int32_t volume = chart.Bars().back().volume;
    server->GetClock().Advance(120);
    // The bars may be empty while the loop is pumped, so that is tested before back() is read.
    ASSERT_TRUE(PumpUntil([&] { return !chart.Bars().empty() && chart.Bars().back().volume > volume; }))
        << "pushes reach the chart again";
    // The pushes change the last bar and add none, and they cause no further bar request.
    EXPECT_EQ(chart.BarCount(), count);
    ASSERT_EQ(Bars().size(), 1u);
}

TEST_F(KLinePagesTest, TheOneDayChartIgnoresTheLoginsServerBlockAndTakesItsOwnDayReply) {
    StartServer();
    RecordBars();
    ASSERT_TRUE(LogIn());
    auto* page = Open<CTechAnalisysPageView>(CTechAnalisysPageView::kPageKind, 0x11, "600000", 0);
    ASSERT_TRUE(page && page->DayChart());
    // This reference is used again after the re-login, so the test relies on the page and its
    // charts living through it.
    CDrawMinuteDayChart& day = *page->DayChart();
    ASSERT_TRUE(PumpUntil([&] { return day.count > 0; }));
    const std::int32_t today = day.date;
    ASSERT_NE(today, 0);
    EXPECT_FALSE(day.PricePanel()->position.IsEmpty()) << "a single pane shows the one-day chart";

    // Whatever the login's 0x0F00 answer carries, the chart shows today
    // until the panes are asked again.
    Relogin();
    EXPECT_EQ(day.date, today);
    // The timer is still pending here, so the check above sees the chart after the login's answers
    // but before the panes ask again.
    EXPECT_TRUE(frame->HasTimer(CMainFrame::kRerequestTimer));
    ASSERT_TRUE(PumpUntil([&] { return !Bars().empty() && day.count > 0 && !page->AwaitsBars(); }));
    EXPECT_EQ(day.date, today);

    // Enter on a bar asks for its day; only that answer is a past day.
    CDrawKLineChart& chart = *page->Chart();
    // The bar before the last one, so its date is a past day and differs from the one shown now.
    chart.SetCursor(chart.BarCount() - 2, page);
    const std::int32_t barDate = chart.Bars()[std::size_t(chart.BarCount() - 2)].time;
    Key(page, Qt::Key_Return);
    ASSERT_TRUE(PumpUntil([&] { return day.date == barDate; }));
    EXPECT_GT(day.count, 0);
    EXPECT_NE(day.PricePanel()->reference, 0) << "that day's reference";
    // Pushes of today leave that day as it is.
    const int shown = day.count;
    const std::int32_t last = day.price[std::size_t(shown - 1)];
    server->GetClock().Advance(120);
    // Pumps for the whole time limit, so that pushes caused by the clock have a chance to arrive
    // before the chart is found unchanged.
    PumpUntil([] { return false; }, 1);
    EXPECT_EQ(day.date, barDate);
    EXPECT_EQ(day.count, shown);
    EXPECT_EQ(day.price[std::size_t(shown - 1)], last);
}

TEST_F(KLinePagesTest, TheSideColumnFollowsThePanesSizeClass) {
    StartServer();
    RecordBars();
    ASSERT_TRUE(LogIn());
    const std::string path = folder.Path() + "/three.scr";
    {
        // Binary mode keeps the \r\n as written, and the inner block closes the file before the
        // frame loads it.
        std::ofstream out(path, std::ios::binary);
        // The digits after v are the pane's row and column. The second field is the page's param
        // in hex: 140008 is indicator 20 with period 8, and 40008 is indicator 4 with period 8, as
        // checked below.
        out << "[Pane]\r\nrow=3\r\ncol= 2 1 1\r\ncy= 180 230 230\r\ncx0= 500 500\r\n"
               "v00=8063 140008 1 37325242 3130\r\nv01=8063 140008 1 37325242 3130\r\n"
               "v10=63 140008 11 30303036 3030\r\nv20=24 40008 10 30303030 3130\r\n";
    }
    ASSERT_TRUE(frame->LoadScreenFile(path));
    ASSERT_TRUE(PumpUntil([&] {
        return dynamic_cast<CBigTechAnalisysPageView*>(ThePaneGrid().Slot(2, 0).view) != nullptr;
    }));

    // One of several panes in a row: no side column, the tables take no room.
    auto* futures = dynamic_cast<CQhTechAnalisysPageView*>(ThePaneGrid().Slot(0, 1).view);
    ASSERT_TRUE(futures && futures->Chart());
    EXPECT_EQ(futures->Grid().Column(1).size, 0);
    EXPECT_TRUE(futures->DetailTable()->position.IsEmpty());
    EXPECT_TRUE(futures->TickTable()->position.IsEmpty());
    EXPECT_EQ(futures->Chart()->position.right, futures->GetLogicalClientRect().right);
    EXPECT_EQ(futures->Period(), 8) << "a screen's descriptor keeps its period";
    EXPECT_EQ(futures->IndicatorIndex(), kBoll) << "and its indicator";

    // Alone in its row: the stock page widens its column to 400 pixels, the
    // one-day chart on the left of it, name and detail in the right 195.
    auto* stock = dynamic_cast<CTechAnalisysPageView*>(ThePaneGrid().Slot(1, 0).view);
    ASSERT_TRUE(stock && stock->Chart());
    EXPECT_GE(stock->Grid().Column(1).size, CKLinePageView::kSideColumnAlone);
    const platform::Rect column = stock->GetCellRect(1, 0);
    EXPECT_EQ(stock->DayChart()->position.left, column.left);
    // With a column of 400 and tables of 195, the one-day chart gets the remaining 205 on the
    // left.
    EXPECT_EQ(stock->DayChart()->position.right, column.right - CKLinePageView::kSideColumn);
    EXPECT_EQ(stock->NameTable()->position.left, column.right - CKLinePageView::kSideColumn);
    EXPECT_EQ(stock->DetailTable()->position.top, stock->NameTable()->position.bottom);
    EXPECT_EQ(stock->Chart()->position.right, column.left);

    // The large page keeps its column as wide as the name table.
    auto* large = dynamic_cast<CBigTechAnalisysPageView*>(ThePaneGrid().Slot(2, 0).view);
    ASSERT_TRUE(large->IndexTable());
    EXPECT_EQ(large->IndicatorIndex(), 4);
    EXPECT_EQ(large->Grid().Column(1).size, large->NameTable()->position.Width());
    EXPECT_EQ(large->IndexTable()->position.top, large->NameTable()->position.bottom);
    EXPECT_FALSE(large->IndexTable()->position.IsEmpty());
    ASSERT_EQ(large->IndexTable()->rowContracts.size(), 3u);
    EXPECT_EQ(large->IndexTable()->rowContracts[0].market, 0x10) << "the group's main index first";
    ASSERT_TRUE(PumpUntil([&] { return large->Chart()->BarCount() > 0 && stock->Chart()->BarCount() > 0; }));

    // The large page's first request names the index by its key.
    const auto sent = Bars();
    // Byte 12 is the first after the head, the market. Four panes ask in no order the test relies
    // on, so the request is found by its market: the other panes use 0x01 and 0x11. The named copy
    // keeps both iterators in one vector.
    const auto first = std::find_if(sent.begin(), sent.end(), [](const Sent& b) { return b.bytes[12] == 0x10; });
    ASSERT_NE(first, sent.end());
    // Sequence and count come from the request itself, so this checks the word, the page, the body
    // and the pane, here row 2 and column 0.
    EXPECT_EQ(first->bytes, Expected(0x0920, first->Sequence(), first->Count(), large->PageId(),
                                     {0x10, '0', '0', '0', '0', '0', '1'}, 2, 0));
    EXPECT_EQ(large->Chart()->BarCount(), -first->Count());

    // Its index table shows the group's second and third index as the server has them.
    // (value, divisor) of each
    const auto indexes = OnServer<std::array<std::pair<double, double>, 2>>([](qs::Server& s) {
        const qs::StockBoard& board = s.GetUniverse().Boards(0x10)[0];
        std::array<std::pair<double, double>, 2> values{};
        for (std::size_t i = 0; i < 2; ++i) {
            // The board's first entry is the main index, so adding 1 + i picks the second and the
            // third.
            const auto& q = s.Prices().At(board.first + 1 + i);
            // An index without a last price is compared by its previous close.
            values[i] = {double(q.last != 0 ? q.last : q.prevClose), double(board.divisor)};
        }
        return values;
    });
    for (int i = 0; i < 2; ++i) {
        std::string text;
        // The two indexes are read at 2 and 4.
        large->IndexTable()->GetCellText(0, 2 + 2 * i, text);
        ASSERT_GT(text.size(), 1u);
        // The sign in front says whether the index is above or below its reference.
        const auto [value, divisor] = indexes[std::size_t(i)];
        // The raw value is scaled by the board's divisor: 312345 with divisor 100 is 3123.45.
        // Rounding to two decimals moves a number by at most 0.005, which the tolerance allows.
        EXPECT_NEAR(std::stod(text.substr(1)), value / divisor, 0.006) << "index " << i + 2 << ": " << text;
    }
}
