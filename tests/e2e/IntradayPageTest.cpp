// The intraday page against the in-process server: the requests' bytes, the
// series against the server's minute store, pushes moving the chart, the
// futures detail rows and the deal list, the lower-panel keys and the
// requests they send, and payloads that lie.
#include "SessionFixture.h"

#include <cstring>

#include "IntradayReplies.h"
#include "QuoteReplies.h"
#include "draw/DrawQuoteDetailTable.h"
#include "draw/PriceFormat.h"
#include "draw/DrawTickTable.h"
#include "intraday/DrawMinuteStockChart.h"
#include "intraday/StockAnalisysPageView.h"
#include "session/ByteWriter.h"

// Last: Qt's keyword macros would clash with the headers above.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Index of the contract in the server's own price and history stores; the tests that use it open
// the same contract on the terminal as BR2701 of market 0x01, so both sides can be compared.
constexpr std::size_t kBrent = 3107;

class IntradayPageTest : public SessionTest {
protected:
    // Data file and login settings have to be in the folder before a test body calls LogIn, so
    // they are written here and not in the tests.
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
    }

    // Records the intraday requests; answers them as the server does unless told not to.
    void RecordIntraday(bool answer = true) {
        server->Call([this, answer](qs::Server& s) {
            // The handlers outlive this call, so each holds a shared pointer to the one key table
            // instead of a reference to a local.
            auto keys = std::make_shared<qs::ContractKeys>(s.GetUniverse());
            for (std::uint16_t type : {qs::kMinuteSeries, qs::kBuySellSeries, qs::kMinuteBuySellSeries}) {
                s.Register(type, [this, keys, answer](qs::Server& s, qs::Connection& c, const REQUESTHEAD& head,
                                                      const ByteReader& p) {
                    {
                        // The handlers append while the test reads through Recorded(), hence the
                        // lock. Its block ends before the answer is made, so the mutex is not held
                        // while the server builds and sends a reply.
                        std::lock_guard lock(recordedMutex);
                        recorded.emplace_back(p.Span().begin(), p.Span().end());
                    }
                    if (answer) qs::AnswerIntradayRequest(s, c, head, p, *keys);
                });
            }
        });
    }
    std::vector<Bytes> Recorded() {
        // Hands out a copy made under the lock, so a caller can index it while further requests
        // arrive.
        std::lock_guard lock(recordedMutex);
        return recorded;
    }
    bool WaitForRequests(std::size_t n) {
        // Satisfied by n or more requests; a test that must exclude extra ones compares the exact
        // size afterwards.
        return PumpUntil([&] { return Recorded().size() >= n; });
    }

    // Copies exactly six bytes of code, so the string must have at least that many and its
    // terminator is not carried over. The result is null when the active view is of another class,
    // which is why callers assert it before use.
    CStockAnalisysPageView* Open(std::uint8_t market, const char* code, std::int32_t kind, char mode) {
        PAGEPARAM p;
        p.market = market;
        std::memcpy(p.code, code, 6);
        p.kind = kind;
        p.param = mode;
        EXPECT_TRUE(frame->ShowPage(&p));
        return dynamic_cast<CStockAnalisysPageView*>(frame->GetActiveView());
    }
    void Key(CStockAnalisysPageView* page, int key) {
        // sendEvent delivers before it returns, so a test can check the page's mode right after
        // Key, while the request it causes still has to be waited for.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(page->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(page->Widget(), &release);
    }
    template <class T>
    T OnServer(const std::function<T(qs::Server&)>& work) {
        // The result comes back through a captured reference, so T needs a default constructor. T
        // cannot be deduced from a lambda, so callers name it.
        T out{};
        server->Call([&](qs::Server& s) { out = work(s); });
        return out;
    }
    static std::string Cell(const CDrawTable& table, int column, int row) {
        std::string text;
        table.GetCellText(column, row, text);
        return text;
    }
};

// Hand-written request bytes: type, sequence, count 1, pane row and column,
// the page's identity, then the contract key.
Bytes ExpectedRequest(std::uint16_t type, std::uint16_t sequence, std::uint32_t pageId, std::uint8_t market,
                      const char* code) {
    // Numbers go low byte first: type 0x0401 becomes 01 04. The count takes two bytes, pane row
    // and column one each, the page identity four, then market and six code bytes follow, 19 in
    // all.
    Bytes out = {std::uint8_t(type & 0xFF), std::uint8_t(type >> 8), std::uint8_t(sequence & 0xFF),
                 std::uint8_t(sequence >> 8), 1, 0, 0, 0,
                 std::uint8_t(pageId & 0xFF), std::uint8_t(pageId >> 8 & 0xFF), std::uint8_t(pageId >> 16 & 0xFF),
                 std::uint8_t(pageId >> 24), market};
    for (int i = 0; i < 6; ++i) out.push_back(std::uint8_t(code[i]));
    return out;
}

}  // namespace

TEST_F(IntradayPageTest, AFuturesPageAsksForTheDayAndItsSeriesIsTheServersMinuteStore) {
    StartServer();
    RecordIntraday();
    ASSERT_TRUE(LogIn());
    CStockAnalisysPageView* page = Open(0x01, "BR2701", CStockAnalisysPageView::kFuturesKind, '0');
    ASSERT_TRUE(page && page->Chart());
    const CDrawMinuteStockChart& chart = *page->Chart();
    // A non-empty series shows that the day reply has been taken in; comparing earlier would look
    // at an empty chart.
    ASSERT_TRUE(PumpUntil([&] { return chart.Series().count > 0; }));
    const auto requests = Recorded();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], ExpectedRequest(0x0401, page->LastRequest(), page->PageId(), 0x01, "BR2701"));

    // The time is fetched first because the number of points depends on it, and that number in
    // turn says how many minutes to read from the store.
    const auto now = OnServer<std::time_t>([](qs::Server& s) { return s.GetClock().Now(); });
    const auto q = OnServer<qs::PriceModel::Quote>([](qs::Server& s) { return s.Prices().At(kBrent); });
    const int points = OnServer<int>([&](qs::Server& s) { return qs::IntradayPoints(s.History(), 0x01, now); });
    const int dayPoints = OnServer<int>([](qs::Server& s) { return s.History().AxisPoints(0x01); });
    const auto minutes = OnServer<std::vector<qs::MarketHistory::Minute>>(
        [&](qs::Server& s) { return s.History().Minutes(kBrent, points); });
    // Fatal on a mismatch, because the loop below uses the chart's count to index the server's
    // minutes.
    ASSERT_EQ(chart.Series().count, points);
    EXPECT_EQ(chart.Series().PointCount(), dayPoints) << "the terminal's axis is the server's";
    // Minutes the store holds with price 0 are skipped, so what the chart shows for them is not
    // checked here.
    for (int i = 0; i < chart.Series().count; ++i)
        if (minutes[std::size_t(i)].price != 0) {
            EXPECT_EQ(chart.Series().price[std::size_t(i)], minutes[std::size_t(i)].price) << i;
        }
    EXPECT_EQ(chart.Series().price[std::size_t(chart.Series().count - 1)], q.last);
    EXPECT_EQ(chart.Series().lastCumulative, q.volume);

    // The day reply fills no stock values into the futures rows; the first push does.
    CDrawQuoteDetailTable& detail = *page->DetailTable();
    ASSERT_TRUE(detail.IsFutures());
    ASSERT_TRUE(PumpUntil([&] { return !Cell(detail, 0, 2).empty(); }));
    EXPECT_EQ(Cell(detail, 0, 2), FormatPrice(q.last, q.prevSettle, 100, 2)) << "成交 against the previous settlement";
    EXPECT_EQ(Cell(detail, 0, 8), FormatPrice(q.openInt, 0, 1, 0));
}

TEST_F(IntradayPageTest, PushesPastMinutesFillTheGapAndMoveDetailAndDeals) {
    StartServer();
    RecordIntraday();
    ASSERT_TRUE(LogIn());
    CStockAnalisysPageView* page = Open(0x01, "BR2701", CStockAnalisysPageView::kFuturesKind, '0');
    ASSERT_TRUE(page && page->Chart());
    const CDrawMinuteStockChart& chart = *page->Chart();
    ASSERT_TRUE(PumpUntil([&] { return chart.Series().count > 0; }));
    // Both baselines are read before the clock moves; read later, they could already include the
    // pushes whose effect is measured.
    const int before = chart.Series().count;
    const int deals = page->TickTable()->filledRows;
    // The clock moves three minutes, and the wait that follows is content with two new points.
    server->GetClock().Advance(180);
    ASSERT_TRUE(PumpUntil([&] { return chart.Series().count >= before + 2; }));
    const auto q = OnServer<qs::PriceModel::Quote>([](qs::Server& s) { return s.Prices().At(kBrent); });
    // The quote was read after the points appeared, so the chart may still lack the latest push.
    // Waiting until the cumulative volumes agree keeps the price and detail checks from comparing
    // different moments.
    ASSERT_TRUE(PumpUntil([&] { return chart.Series().lastCumulative == q.volume; }));
    EXPECT_EQ(chart.Series().price[std::size_t(chart.Series().count - 1)], q.last);
    EXPECT_EQ(Cell(*page->DetailTable(), 0, 5), FormatPrice(q.volume, 0, 1, 0)) << "总量 from the 0x8500 push";
    CDrawTickTable& ticks = *page->TickTable();
    EXPECT_GT(ticks.filledRows, deals);
    // Takes the last filled row; any of the eight labels passes, as the kind of deal depends on
    // the simulated trades.
    const std::string nature = Cell(ticks, 4, ticks.filledRows - 1);
    const char* natures[] = {"双开", "双平", "换手", "空开", "多平", "空平", "多开", "--"};
    EXPECT_NE(std::find(std::begin(natures), std::end(natures), nature), std::end(natures)) << nature;
}

TEST_F(IntradayPageTest, EndBeforeTheReplyAsksForTheWholeDayWithBuyAndSell) {
    StartServer();
    // Requests are recorded but left unanswered, so the page holds no series when End is pressed.
    RecordIntraday(false);
    ASSERT_TRUE(LogIn());
    CStockAnalisysPageView* page = Open(0x01, "BR2701", CStockAnalisysPageView::kFuturesKind, '0');
    ASSERT_TRUE(page);
    ASSERT_TRUE(WaitForRequests(1));
    Key(page, Qt::Key_End);
    ASSERT_TRUE(WaitForRequests(2));
    EXPECT_EQ(page->LowerMode(), '1');
    // With no day held there is nothing to top up, so the request is 0x0403 and not the 0x0402 of
    // the next test.
    EXPECT_EQ(Recorded()[1], ExpectedRequest(0x0403, page->LastRequest(), page->PageId(), 0x01, "BR2701"));
}

TEST_F(IntradayPageTest, EndAfterADayTopsUpBuySellAndAReRequestAsksForTheWholeDay) {
    StartServer();
    RecordIntraday();
    ASSERT_TRUE(LogIn());
    CStockAnalisysPageView* page = Open(0x01, "BR2701", CStockAnalisysPageView::kFuturesKind, '0');
    ASSERT_TRUE(page && page->Chart());
    ASSERT_TRUE(PumpUntil([&] { return page->Chart()->Series().count > 0; }));
    Key(page, Qt::Key_End);
    ASSERT_TRUE(WaitForRequests(2));
    EXPECT_EQ(Recorded()[1][0], 0x02) << "0x0402 tops up the series held";
    // A buy value in the first minute shows that the top-up reached the series already held.
    ASSERT_TRUE(PumpUntil([&] { return page->Chart()->Series().buy[0] != 0; }));
    Key(page, Qt::Key_End);
    EXPECT_EQ(page->LowerMode(), '2');
    Key(page, Qt::Key_Home);
    EXPECT_EQ(page->LowerMode(), '1');
    // What the frame does after a re-login: the whole day again.
    page->RequestData();
    ASSERT_TRUE(WaitForRequests(3));
    // The lower panel is back in mode '1', so the repeated request is 0x0403, where the first
    // opening in mode '0' sent 0x0401.
    EXPECT_EQ(Recorded().back(), ExpectedRequest(0x0403, page->LastRequest(), page->PageId(), 0x01, "BR2701"));
    const int count = page->Chart()->Series().count;
    ASSERT_TRUE(PumpUntil([&] { return page->Chart()->Series().count >= count; }));
}

TEST_F(IntradayPageTest, LyingCountsTruncatedPushesAndNegativeMinutesChangeNothing) {
    StartServer();
    RecordIntraday();
    ASSERT_TRUE(LogIn());
    CStockAnalisysPageView* page = Open(0x01, "BR2701", CStockAnalisysPageView::kFuturesKind, '0');
    ASSERT_TRUE(page && page->Chart());
    const CDrawMinuteStockChart& chart = *page->Chart();
    ASSERT_TRUE(PumpUntil([&] { return chart.Series().count > 0; }));
    // A copy, unlike the reference chart, so it keeps the values from before the bad payloads.
    const auto series = chart.Series();
    // The forged payloads carry the page's current request number, so that a stale number is not
    // what turns them away.
    const std::uint16_t seq = page->LastRequest();
    // Builds 34 bytes, zero but for type and sequence, then the count low byte first: 36 bytes
    // before any entries.
    const auto head = [seq](std::uint16_t type, std::int16_t count) {
        Bytes b(34, 0);
        b[0] = std::uint8_t(type & 0xFF), b[1] = std::uint8_t(type >> 8);
        b[2] = std::uint8_t(seq & 0xFF), b[3] = std::uint8_t(seq >> 8);
        b.push_back(std::uint8_t(count & 0xFF));
        b.push_back(std::uint8_t(std::uint16_t(count) >> 8));
        return b;
    };
    // A futures push claiming 5 entries holding half of one.
    Bytes truncated = head(0x8500, 5);
    // Makes 36 + 45 = 81 bytes, so not even the first of the five claimed entries is complete.
    truncated.resize(truncated.size() + 45, 0x11);
    page->DeliverReply(truncated);
    // One whole entry for minute -1.
    Bytes negative = head(0x0500, 1);
    QUOTEPUSH entry{};
    // Price and volume differ from what the chart holds, so the comparisons below would show it if
    // the entry were applied to any point.
    entry.minute = -1;
    entry.last = 1;
    entry.volume = series.lastCumulative + 1000;
    ByteWriter w;
    w.Bytes(negative).Record(entry);
    page->DeliverReply(w.Take());
    EXPECT_EQ(chart.Series().count, series.count);
    EXPECT_EQ(chart.Series().price, series.price);
    EXPECT_EQ(chart.Series().volume, series.volume);
    // A day reply too short for its lot, then one claiming 30000 records and holding none.
    page->DeliverReply(head(0x0401, 30000));
    EXPECT_EQ(chart.Series().count, series.count);
    Bytes lying = head(0x0401, 30000);
    lying.resize(322, 0);
    // Unlike the payloads before it, this one is long enough to count as a day reply and replaces
    // the series. The claimed 30000 is not believed: with no records behind it the day is received
    // but empty.
    page->DeliverReply(lying);
    EXPECT_EQ(chart.Series().count, 0) << "a day of no records";
    EXPECT_TRUE(chart.Series().dayReceived);
}

TEST_F(IntradayPageTest, PageDownStepsToTheNextStockAndAFuturesPageStays) {
    StartServer();
    RecordIntraday();
    ASSERT_TRUE(LogIn());
    std::string first;
    // Takes the first code listed for market 0x21, by length because six characters are copied
    // without relying on a terminator.
    for (const CODEINFO& c : frame->Tables().MarketCodes())
        if (c.market == 0x21 && first.empty()) first.assign(c.code, 6);
    ASSERT_EQ(first.size(), 6u);
    CStockAnalisysPageView* page = Open(0x21, first.c_str(), CStockAnalisysPageView::kStockKind, '2');
    ASSERT_TRUE(page && page->Chart());
    // The opening request has to be recorded first, so that index 1 below is the one Page Down
    // caused.
    ASSERT_TRUE(WaitForRequests(1));
    // The expected neighbour comes from the frame's own table, one step on from the first code;
    // the market needs a second stock for this test.
    const CODEINFO* next = frame->NextCodeRecord(first, 0x21, 1);
    ASSERT_NE(next, nullptr);
    const std::string nextCode(next->code, 6);
    Key(page, Qt::Key_PageDown);
    ASSERT_TRUE(WaitForRequests(2));
    EXPECT_EQ(std::string(page->PageParam().code, 6), nextCode);
    EXPECT_EQ(Recorded()[1], ExpectedRequest(0x0401, page->LastRequest(), page->PageId(), 0x21, nextCode.c_str()));
    EXPECT_EQ(page->Chart()->Series().averageVolume, next->averageVolume) << "from the per-market entry";

    CStockAnalisysPageView* futures = Open(0x01, "BR2701", CStockAnalisysPageView::kFuturesKind, '0');
    ASSERT_TRUE(futures && futures->Chart());
    ASSERT_TRUE(WaitForRequests(3));
    Key(futures, Qt::Key_PageDown);
    // A request that should not come cannot be waited for, so events are pumped for twenty short
    // rounds to let a stray one arrive before the count is checked.
    for (int i = 0; i < 20; ++i) platform::Application::PumpEvents(0.01);
    EXPECT_EQ(std::string(futures->PageParam().code, 6), "BR2701") << "futures have no per-market neighbour";
    EXPECT_EQ(Recorded().size(), 3u);
}
