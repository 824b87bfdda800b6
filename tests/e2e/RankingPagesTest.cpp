// The ranking pages against the in-process server: the request bytes of the
// ranking list and of the nine rankings, rows in the server's order with the
// values it ranks by, keys (Tab through the markets, paging, Enter opening
// the row's stock), the shrinking total, and hand-made replies and pushes:
// unknown records, the five-minute base, bad counts and rows.
#include "SessionFixture.h"

#include <cstring>

#include "QuoteReplies.h"
#include "RankingReplies.h"
#include "draw/PriceFormat.h"
#include "platform/RecordingDc.h"
#include "session/ByteWriter.h"
#include "support/Keys.h"
#include "tables/RankListTable.h"
#include "tables/RankTable.h"
#include "tables/RankingRows.h"
#include "tables/SpecialReportPageView.h"
#include "tables/SpecialReportPageView11.h"

namespace {

// Kind 272 is shared by the ranking pages here and param picks the ranking: the tests pass 0x140
// for gain, 0x142 for loss, 0x143 for the volume ratio and 330 for the nine tables.
PAGEPARAM Ranking(std::int32_t param, std::uint8_t market) {
    PAGEPARAM p;
    p.kind = 272;
    p.param = param;
    p.market = market;
    return p;
}

std::string Cell(const CDrawTable& table, int column, int row) {
    std::string text;
    table.GetCellText(column, row, text);
    return text;
}

// The code is taken as exactly six bytes, so the length is given rather than relying on a
// terminating zero.
std::string Code(const CONTRACTKEY& key) { return std::string(key.code, 6); }

// Runs a logged-in frame against the in-process server and keeps a copy of each ranking request.
// The server's handlers write `recorded` and the test reads it, so access goes through
// recordedMutex. Tests either let the server answer or hand a made-up reply to the page with
// Deliver.
class RankingPagesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        CDrawTable::SetNow(1000);
        StartServer();
        // The handlers need a running server and must be in place before the login, so that no
        // ranking request can go by unrecorded.
        RecordRankingRequests();
        ASSERT_TRUE(LogIn());
    }

    void RecordRankingRequests() {
        server->Call([this](qs::Server& s) {
            for (std::uint16_t type : {qs::kRankGain, qs::kRankLoss, qs::kRankVolumeRatio, qs::kTopSix}) {
                s.Register(type, [this](qs::Server& s, qs::Connection& c, const REQUESTHEAD& head,
                                              const ByteReader& p) {
                    {
                        // The lock covers only the copy and is released before the answer is made,
                        // so replying never holds up a test that is looking through `recorded`.
                        std::lock_guard lock(recordedMutex);
                        // The payload is copied because the reader only views it, while the tests
                        // look at the bytes long after the handler has returned.
                        recorded.emplace_back(p.Span().begin(), p.Span().end());
                    }
                    AnswerAsServer(s, c, head, p);
                });
            }
        });
    }
    // The server's own answer: rankings from its live model.
    static void AnswerAsServer(qs::Server& s, qs::Connection& c, const REQUESTHEAD& head, const ByteReader& p) {
        // Built anew for each request, so the ranking follows the prices and the clock at the
        // moment of the answer.
        const qs::RankingContext context{s.GetUniverse(), s.Prices(), &s.History(), s.GetClock().Now()};
        if (head.type == qs::kTopSix) {
            // Byte 12 is the market in both layouts, but the rest differs: here 13 holds the rows
            // per category and 15 a 32-bit category mask, while the list below has its first row
            // at 13 and a 16-bit row count at 15. The reads are dereferenced, so this branch needs
            // 19 bytes of request and the list 17.
            for (const auto& reply : qs::TopSixReplies(head, *p.U8(12), *p.U16(13), *p.U32(15), context))
                s.Reply(c, reply);
            return;
        }
        s.Reply(c, qs::RankingListReply(head, *p.U8(12), *p.U16(13), *p.U16(15), context));
    }

    // Pumps until a request of this type has been recorded. The loop does not stop at the first
    // match, so the newest one wins. It does not wait for a later request if an older one is
    // already there; use RequestFor for that. The result is empty when none arrives in time, which
    // is why callers check the size first.
    Bytes LastRequest(std::uint16_t type) {
        Bytes found;
        PumpUntil([&] {
            std::lock_guard lock(recordedMutex);
            for (const Bytes& r : recorded)
                if (ByteReader(r).U16(0) == type) found = r;
            return !found.empty();
        });
        return found;
    }
    // The request that carried a sequence number.
    Bytes RequestFor(std::uint16_t sequence) {
        // Bytes 2 and 3 of a request hold its sequence number. Passing page->LastRequest() ties
        // the bytes to the page's latest question, even when several of the same type were
        // recorded.
        Bytes found;
        PumpUntil([&] {
            std::lock_guard lock(recordedMutex);
            for (const Bytes& r : recorded)
                if (ByteReader(r).U16(2) == sequence) found = r;
            return !found.empty();
        });
        return found;
    }
    void ForgetRequests() {
        std::lock_guard lock(recordedMutex);
        recorded.clear();
    }

    template <class Page>
    Page* Show(const PAGEPARAM& p) {
        EXPECT_TRUE(frame->ShowPage(&p));
        // Gives null when another kind of page is active, so each test asserts the pointer before
        // using it.
        return dynamic_cast<Page*>(frame->GetActiveView());
    }
    CSpecialReportPageView* ShowList(std::int32_t param, std::uint8_t market) {
        auto* page = Show<CSpecialReportPageView>(Ranking(param, market));
        EXPECT_TRUE(page && page->table);
        if (page && page->table) {
            // Waits for the server's first rows, so that this answer cannot arrive later and
            // overwrite what a test delivers by hand. A market without rows would fail here.
            EXPECT_TRUE(PumpUntil([&] { return page->table->filledRows > 0; }));
        }
        return page;
    }

    // Hands the bytes to the page as its network message, size first and pointer second, without
    // going through the server. Callers pass temporaries and check the page straight afterwards,
    // so the message must be fully handled before SendMessage returns.
    void Deliver(CBasePageView* page, const Bytes& reply) {
        page->SendMessage(CBasePageView::MwMessage(), reply.size(), reinterpret_cast<platform::LPARAM>(reply.data()));
    }
    // The sequence decides whether the page takes the reply: it has to equal page->LastRequest(),
    // and a different one is ignored as stale.
    static Bytes ReplyHead(std::uint16_t type, std::uint16_t sequence) {
        REPLYHEAD head;
        head.type = type;
        head.sequence = sequence;
        ByteWriter out;
        out.Record(head);
        return out.Take();
    }
    RANKQUOTE Row(const CODEINFO& info, std::int32_t last, std::int32_t volume = 100000) {
        RANKQUOTE r{};
        r.market = info.market;
        std::memcpy(r.code, info.code, 6);
        // All four prices are equal, so a row made here has no spread between high and low.
        r.open = r.high = r.low = r.last = last;
        r.volume = volume;
        r.lot = 100;
        return r;
    }
    Bytes RankingReply(std::uint16_t sequence, std::int16_t minute, std::int16_t count,
                       const std::vector<RANKQUOTE>& rows, std::uint16_t type = 0x0801) {
        ByteWriter out;
        // The count is written as given and not taken from rows.size(), so a test can announce
        // more rows than it sends.
        out.Bytes(ReplyHead(type, sequence)).I16(minute).I16(count);
        for (const RANKQUOTE& r : rows) out.Record(r);
        return out.Take();
    }
    Bytes PushOf(std::uint16_t sequence, const std::vector<QUOTEPUSH>& entries, std::int16_t count = -1) {
        ByteWriter out;
        // A negative count means "use the real number of entries". Zero and above are written as
        // they are, so this helper can overstate a count but cannot send a negative one.
        out.Bytes(ReplyHead(0x0500, sequence)).I16(count >= 0 ? count : std::int16_t(entries.size()));
        for (const QUOTEPUSH& e : entries) out.Record(e);
        return out.Take();
    }
    const CODEINFO& Stock(std::uint8_t market, int position) {
        const auto& codes = frame->Tables().MarketCodes();
        // A board's codes lie next to each other in the market table, so position counts from the
        // board's first index. It is not checked here and must stay below
        // GetBoardCodeCount(market).
        return codes[std::size_t(frame->GetBoardFirstIndex(market) + position)];
    }
    qs::PriceModel::Quote ServerQuote(const CONTRACTKEY& key, std::int32_t* reference) {
        qs::PriceModel::Quote q;
        // The model is read inside Call, where the server's own code runs. Both results are filled
        // through references, so Call has to finish the lambda before it returns. The key must be
        // one the server knows, since the result of Find is dereferenced.
        server->Call([&](qs::Server& s) {
            const qs::ContractKeys keys(s.GetUniverse());
            const std::size_t i = *keys.Find(key);
            q = s.Prices().At(i);
            *reference = s.GetUniverse().Contracts()[i].referencePrice;
        });
        return q;
    }
};

TEST_F(RankingPagesTest, TheGainRankingAsksForAPageOfRowsAndShowsTheServersOrder) {
    CSpecialReportPageView* page = ShowList(0x140, 0x11);
    ASSERT_TRUE(page);
    const Bytes request = LastRequest(qs::kRankGain);
    ASSERT_EQ(request.size(), 19u);
    const ByteReader in(request);
    EXPECT_EQ(in.U16(2), page->LastRequest());
    EXPECT_EQ(in.U16(4), 1);
    EXPECT_EQ(in.U32(8), page->PageId());
    EXPECT_EQ(request[12], 0x11);
    EXPECT_EQ(in.U16(13), 0);
    // The page asks for no more rows than the market has, so a board smaller than one screen gets
    // a smaller count.
    EXPECT_EQ(in.U16(15), std::min(page->total, page->pageRows));
    EXPECT_EQ(in.U16(17), 0);
    EXPECT_EQ(page->total, frame->GetBoardCodeCount(0x11));
    ASSERT_EQ(int(page->listedKeys.size()), page->table->filledRows);
    CRankListTable& table = *page->table;
    EXPECT_EQ(table.columnHeadings.GetAt(10)->title, " 涨幅%");
    // Row 0 is the board's leader, its value the gain the server ranked it by.
    std::int32_t reference = 0;
    const auto q = ServerQuote(page->listedKeys[0], &reference);
    EXPECT_EQ(Cell(table, 2, 0), FormatPrice(q.last, reference, 100, 2));
    // The difference times 100 is divided by the reference: a last price of 1050 against 1000
    // gives 5000 / 1000, shown as 5.00.
    EXPECT_EQ(Cell(table, 10, 0), FormatPrice((q.last - reference) * 100, 0, reference, 2));
    EXPECT_EQ(Cell(table, 0, 0).substr(0, 4), std::string(frame->FindCodeRecord(Code(page->listedKeys[0]), 0x11, 1)->name, 4));
}

TEST_F(RankingPagesTest, TabGoesThroughTheMarketsFrom0x23To0x11AtTheFirstRow) {
    CSpecialReportPageView* page = ShowList(0x140, 0x23);
    ASSERT_TRUE(page);
    // Leaves the first page before Tab is pressed; otherwise a first row of 0 afterwards would
    // prove nothing.
    PressKey(page->Widget(), Qt::Key_PageDown);
    EXPECT_EQ(page->firstRow, page->pageRows);
    PressKey(page->Widget(), Qt::Key_Tab);
    EXPECT_EQ(page->Market(), 0x11);
    EXPECT_EQ(page->firstRow, 0);
    EXPECT_EQ(page->total, frame->GetBoardCodeCount(0x11));
    const Bytes request = RequestFor(page->LastRequest());
    ASSERT_EQ(request.size(), 19u);
    EXPECT_EQ(request[12], 0x11);
    EXPECT_EQ(ByteReader(request).U16(13), 0);
    EXPECT_EQ(CSpecialReportPageView::NextMarket(0x11), 0x12);
    EXPECT_EQ(CSpecialReportPageView::NextMarket(0x13), 0x23);
    // 0x15 is not part of the cycle and maps to itself, so it has no next market to go to.
    EXPECT_EQ(CSpecialReportPageView::NextMarket(0x15), 0x15);
}

TEST_F(RankingPagesTest, PagingWrapsAndRowMovesAskAgain) {
    CSpecialReportPageView* page = ShowList(0x142, 0x21);  // loss of the day
    ASSERT_TRUE(page);
    EXPECT_EQ(ByteReader(LastRequest(qs::kRankLoss)).U16(0), qs::kRankLoss);
    // Integer division finds the first row of the last page. With 45 rows and 20 to a page, 44 /
    // 20 * 20 is 40. The -1 matters for full pages: 40 rows give 39 / 20 * 20 = 20, not an empty
    // page at 40.
    const int last = (page->total - 1) / page->pageRows * page->pageRows;
    PressKey(page->Widget(), Qt::Key_PageUp);
    EXPECT_EQ(page->firstRow, last) << "Page Up on the first page goes to the last";
    PressKey(page->Widget(), Qt::Key_PageDown);
    EXPECT_EQ(page->firstRow, 0) << "and Page Down on the last to the first";
    PressKey(page->Widget(), Qt::Key_PageDown);
    EXPECT_EQ(ByteReader(RequestFor(page->LastRequest())).U16(13), page->pageRows);
}

TEST_F(RankingPagesTest, AShortRefreshOnTheLastPageShrinksTheTotalAndAnEmptyOneJumpsToTheNewLastPage) {
    CSpecialReportPageView* page = ShowList(0x140, 0x12);
    ASSERT_TRUE(page);
    PressKey(page->Widget(), Qt::Key_PageUp);  // the last page
    const int total = page->total;
    const int first = page->firstRow;
    // The rows the last page should hold: with 45 in total and a first row of 40, that is 5.
    const int expected = std::min(total - first, page->pageRows);
    // The reply below brings two rows, so the page must expect more than two for it to count as
    // short.
    ASSERT_GT(expected, 2);
    const CODEINFO& a = Stock(0x12, 0);
    // The same stock appears twice on purpose: the total depends on how many rows arrive, and a
    // repeated code still takes a row of its own.
    Deliver(page, RankingReply(page->LastRequest(), 60, 2, {Row(a, 1000), Row(a, 990)}));
    // The missing rows come off the total: 5 expected and 2 received turn 45 into 42.
    EXPECT_EQ(page->total, total - (expected - 2));
    EXPECT_EQ(page->listedKeys.size(), 2u);
    ForgetRequests();
    const std::uint16_t before = page->LastRequest();
    Deliver(page, RankingReply(before, 60, 0, {}));
    // The two rows still expected are now gone as well: 42 - 2 = 40, the old total less the whole
    // last page. With 20 rows to a page the first row then moves from 40 to 39 / 20 * 20 = 20.
    EXPECT_EQ(page->total, total - expected);
    EXPECT_EQ(page->firstRow, (page->total - 1) / page->pageRows * page->pageRows);
    EXPECT_EQ(page->listedKeys.size(), 2u) << "an empty reply lists nothing";
    // RequestFor pumps messages and may let the server's real answer in, so the total, first row
    // and keys are checked before it.
    const Bytes again = RequestFor(page->LastRequest());
    ASSERT_EQ(again.size(), 19u);
    EXPECT_EQ(ByteReader(again).U16(13), page->firstRow);
    EXPECT_NE(page->LastRequest(), before);
}

TEST_F(RankingPagesTest, AnUnknownRecordKeepsItsRowNamedByItsCodeAndBadInputIsIgnored) {
    CSpecialReportPageView* page = ShowList(0x140, 0x11);
    ASSERT_TRUE(page);
    CRankListTable& table = *page->table;
    const CODEINFO& a = Stock(0x11, 0);
    const CODEINFO& b = Stock(0x11, 1);
    CODEINFO unknown = a;
    std::memcpy(unknown.code, "ZZZZZZ", 6);
    const std::uint16_t seq = page->LastRequest();
    // The unknown record stands in the middle: if it were dropped, b would move up to row 1, and
    // both later pushes, which address rows by number, and Enter would hit the wrong stock.
    Deliver(page, RankingReply(seq, 60, 3, {Row(a, a.referencePrice + 10), Row(unknown, 555), Row(b, b.referencePrice)}));
    ASSERT_EQ(table.filledRows, 3);
    ASSERT_EQ(page->listedKeys.size(), 3u);
    EXPECT_EQ(Cell(table, 0, 1), "ZZZZZZ");
    EXPECT_EQ(Code(page->listedKeys[2]), std::string(b.code, 6));
    EXPECT_EQ(Cell(table, 2, 2), FormatPrice(b.referencePrice, b.referencePrice, 100, 2)) << "row 2 is b's record";
    const std::string before = Cell(table, 2, 0);
    // Short, lying, negative, stale and out-of-range input changes nothing.
    const Bytes full = RankingReply(seq, 60, 3, {Row(a, 1), Row(a, 2), Row(a, 3)});
    Deliver(page, Bytes(full.begin(), full.begin() + 36));
    // The sequence is one past the page's last request, so the reply belongs to no question the
    // page is waiting on.
    Deliver(page, RankingReply(seq + 1, 60, 1, {Row(a, 77)}));
    QUOTEPUSH outside{};
    outside.last = 12345;
    // Three rows are filled, so valid rows are 0 to 2: -1 lies just below, 3 just above and 300
    // far outside.
    for (std::int16_t row : {std::int16_t(-1), std::int16_t(3), std::int16_t(300)}) {
        outside.row = row;
        Deliver(page, PushOf(seq, {outside}));
    }
    Deliver(page, PushOf(seq, {}, 500));  // a count the payload does not hold
    EXPECT_EQ(table.filledRows, 3);
    EXPECT_EQ(Cell(table, 2, 0), before);
    // A lying count reads only the rows the reply holds.
    Deliver(page, RankingReply(seq, 60, 30, {Row(b, b.referencePrice)}));
    EXPECT_EQ(table.filledRows, 1);
    EXPECT_EQ(page->listedKeys.size(), 1u);
    // A push to a listed row changes its cells.
    QUOTEPUSH inside{};
    // Row 0 now belongs to b, because the reply before this one replaced the list. The expected
    // text is therefore measured against b's reference price and not a's.
    inside.row = 0;
    inside.last = inside.open = inside.high = inside.low = b.referencePrice + 5;
    inside.volume = 100;
    Deliver(page, PushOf(seq, {inside}));
    EXPECT_EQ(Cell(table, 2, 0), FormatPrice(b.referencePrice + 5, b.referencePrice, 100, 2));
}

TEST_F(RankingPagesTest, TheVolumeRatioReadsThePerMarketAverageAndNeedsAMinute) {
    CSpecialReportPageView* page = ShowList(0x143, 0x21);
    ASSERT_TRUE(page);
    CRankListTable& table = *page->table;
    EXPECT_EQ(table.columnHeadings.GetAt(10)->title, "量比");
    const CODEINFO& a = Stock(0x21, 3);
    const std::int32_t average = a.averageVolume;
    ASSERT_NE(average, 0) << "the per-market table carries the averages";
    Deliver(page, RankingReply(page->LastRequest(), 9, 1, {Row(a, a.referencePrice, 5000)}, 0x0803));
    // Minute 9 counts as ten minutes, hence the division by 10, and 0.5 rounds to the nearest
    // hundredth. With an average of 24000 this would be 5000 * 24000 / 24000 / 10 = 500, shown as
    // 5.00.
    const std::int64_t r = std::int64_t(5000.0 * 24000.0 / a.averageVolume / 10 + 0.5);
    EXPECT_EQ(Cell(table, 10, 0), FormatPrice(std::int32_t(r), 0, 100, 2));
    QUOTEPUSH early{};
    early.row = 0;
    // Minutes count from 0, so -1 means none has passed and there is nothing to divide the volume
    // by. The cell must then lose its earlier ratio, not keep it.
    early.minute = -1;
    early.last = a.referencePrice;
    early.volume = 9000;
    Deliver(page, PushOf(page->LastRequest(), {early}));
    EXPECT_EQ(Cell(table, 10, 0), " --");
}

TEST(RankingTexts, ValuesAreWorkedOutIn64BitsAndMissingBasesShowNoValue) {
    // The difference times 100 is 100,000,000,000, far beyond 32 bits, although both prices fit.
    EXPECT_EQ(GainText(2'000'000'000, 1'000'000'000), "+100.00");
    EXPECT_EQ(GainText(1'000'000'000, 2'000'000'000), "-50.00");
    // A zero price on either side gives no value: without a last price the result would otherwise
    // read as -100 %, and a zero reference cannot be divided by.
    EXPECT_EQ(GainText(0, 1000), " --");
    EXPECT_EQ(GainText(1000, 0), " --");
    // High less low, over the reference: 2,000,000,000 * 100 / 1,000,000,000 = 200.
    EXPECT_EQ(AmplitudeText(2'100'000'000, 100'000'000, 1'000'000'000), "+200.00");
    // The difference of the two amounts over their sum: 1,000,000,000 * 100 / 2,000,000,000 = 50.
    // When both are zero the sum is zero too, so the next line expects no value.
    EXPECT_EQ(OrderRatioText(1'500'000'000, 500'000'000), "+50.00");
    EXPECT_EQ(OrderRatioText(0, 0), " --");
    EXPECT_EQ(VolumeRatioText(1000, 0, 10), " --");
    EXPECT_EQ(VolumeRatioText(1000, 24000, -1), " --");
    // 2400 * 24000 / 24000 / 10 minutes = 240 hundredths, which is 2.40.
    EXPECT_EQ(VolumeRatioText(2400, 24000, 9), "+2.40");
}

TEST_F(RankingPagesTest, EnterOpensTheRowsStockWithTheFuturesListOn) {
    CSpecialReportPageView* page = ShowList(0x140, 0x21);
    ASSERT_TRUE(page);
    ASSERT_GE(page->listedKeys.size(), 2u);
    frame->Entry().SetStockMode(false);
    PressKey(page->Widget(), Qt::Key_Down);
    // Code and market are copied out before Enter, because the page that owns listedKeys is
    // replaced by the one it opens.
    const std::string code = Code(page->listedKeys[1]);
    const std::uint8_t market = page->listedKeys[1].market;
    PressKey(page->Widget(), Qt::Key_Return);  // the pane's page is replaced
    auto* opened = dynamic_cast<CBasePageView*>(frame->GetActiveView());
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::string(opened->PageParam().code, 6), code);
    EXPECT_EQ(opened->PageParam().market, market);
    EXPECT_LT(std::int32_t(opened->PageParam().kind), 0x8000) << "a stock page, not a futures chart";
}

TEST_F(RankingPagesTest, TheNineRankingsAskOnceAndFillNineTables) {
    auto* page = Show<CSpecialReportPageView11>(Ranking(330, 0x11));
    ASSERT_TRUE(page);
    const Bytes request = LastRequest(qs::kTopSix);
    ASSERT_EQ(request.size(), 19u);
    const ByteReader in(request);
    EXPECT_EQ(in.U16(2), page->LastRequest());
    EXPECT_EQ(in.U16(4), 0xFFF7);
    EXPECT_EQ(request[12], 0x11);
    EXPECT_EQ(in.U16(13), 6);
    // 0x1FF has nine bits set, one for each table's category, so a single request covers the whole
    // page.
    EXPECT_EQ(in.U32(15), 0x1FFu);
    // The one request is answered by a series of replies, so the tables fill one after another and
    // the test waits for the slowest.
    ASSERT_TRUE(PumpUntil([&] {
        for (CRankTable* t : page->tables)
            if (t->filledRows != 6) return false;
        return true;
    }));
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(page->tables[std::size_t(k)]->category, CSpecialReportPageView11::CategoryOf(k));
        // Pushes number the rows of all nine tables in one run, six to a category in the order of
        // the mask bits. Category 4 is bit 2, so its table starts at 6 * 2 = 12 and owns rows 12
        // to 17.
        EXPECT_EQ(page->tables[std::size_t(k)]->key, 6 * CRankTable::BitPosition(CSpecialReportPageView11::CategoryOf(k)));
        EXPECT_FALSE(Cell(*page->tables[std::size_t(k)], 0, 0).empty());
    }
    EXPECT_EQ(Cell(*page->tables[0], 2, 0).back(), '%');
    // Left on the first table activates the ninth, Right on the ninth the first.
    EXPECT_EQ(page->activeTable, 0);
    PressKey(page->Widget(), Qt::Key_Left);
    EXPECT_EQ(page->activeTable, 8);
    ASSERT_EQ(page->Selection().size(), 1u);
    EXPECT_EQ(page->Selection()[0], page->tables[8]);
    PressKey(page->Widget(), Qt::Key_Right);
    EXPECT_EQ(page->activeTable, 0);
    PressKey(page->Widget(), Qt::Key_Right);
    // Right has moved from table 0 to table 1, and Enter should open that table's first row. The
    // code is copied first, since the table goes away with its page.
    const std::string code(page->tables[1]->rowContracts[0].code, 6);
    frame->Entry().SetStockMode(false);
    PressKey(page->Widget(), Qt::Key_Return);  // the pane's page is replaced
    auto* opened = dynamic_cast<CBasePageView*>(frame->GetActiveView());
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::int32_t(opened->PageParam().kind), 96);
    EXPECT_EQ(std::string(opened->PageParam().code, 6), code);
}

TEST_F(RankingPagesTest, AFiveMinutePushOfTheSamePriceKeepsTheChangeAndStrayRowsAreSkipped) {
    auto* page = Show<CSpecialReportPageView11>(Ranking(330, 0x11));
    ASSERT_TRUE(page);
    // The server's own six rows must be in before the made-up reply; arriving later, they would
    // replace it.
    ASSERT_TRUE(PumpUntil([&] { return page->tables[1]->filledRows == 6; }));
    const CODEINFO& a = Stock(0x11, 2);
    ByteWriter out;
    // After the head come the category as 32 bits, a 16-bit field and the number of entries.
    out.Bytes(ReplyHead(0x080A, page->LastRequest())).U32(4).U16(0).I16(1);
    RANKENTRY e{};
    e.market = a.market;
    std::memcpy(e.code, a.code, 6);
    e.last = 10100;
    e.value = 100;  // +1.00 %: five minutes ago it stood at 10000
    out.Record(e);
    Deliver(page, out.Take());
    CRankTable& five = *page->tables[1];
    ASSERT_EQ(five.filledRows, 1);
    EXPECT_EQ(Cell(five, 2, 0), "+1.00%");
    // The base is worked back from the price and the change in hundredths of a percent: 10100 *
    // 10000 / (10000 + 100) = 10000. Later pushes carry only a price, so the table has to keep
    // this base; the day's reference would give another change.
    EXPECT_EQ(std::int32_t(five.rowContracts[0].referencePrice), 10000);
    QUOTEPUSH same{};
    same.row = 12;  // the first row of category 4 (bit position 2)
    same.last = 10100;
    Deliver(page, PushOf(page->LastRequest(), {same}));
    EXPECT_EQ(Cell(five, 2, 0), "+1.00%");
    // Measured against the kept base: (10200 - 10000) / 10000 is 2.00 %.
    same.last = 10200;
    Deliver(page, PushOf(page->LastRequest(), {same}));
    EXPECT_EQ(Cell(five, 2, 0), "+2.00%");
    // Rows of other tables or past the filled ones leave it alone.
    for (std::int16_t row : {std::int16_t(6), std::int16_t(13), std::int16_t(-1), std::int16_t(60)}) {
        same.row = row;
        same.last = 99999;
        Deliver(page, PushOf(page->LastRequest(), {same}));
    }
    EXPECT_EQ(Cell(five, 1, 0), FormatPrice(10200, 10000, 100, 2));
    // A reply for another category, or a short one, is not this table's.
    ByteWriter wrong;
    // The count is zero, so taking this reply for category 4 would empty the table and show up in
    // filledRows.
    wrong.Bytes(ReplyHead(0x080A, page->LastRequest())).U32(8).U16(0).I16(0);
    Deliver(page, wrong.Take());
    EXPECT_EQ(five.filledRows, 1);
    // Only the head is sent, so there is no category to read and no table to match.
    const Bytes shortReply = ReplyHead(0x080A, page->LastRequest());
    Deliver(page, shortReply);
    EXPECT_EQ(five.filledRows, 1);
}

}  // namespace

namespace {

TEST_F(RankingPagesTest, TheListAsksAgainOnEveryFifteenthTickAndGoingBackRestoresItsFirstRow) {
    CSpecialReportPageView* page = ShowList(0x140, 0x11);
    ASSERT_TRUE(page);
    // Moves off the first page, so that the refresh and the way back have a first row other than 0
    // to preserve.
    PressKey(page->Widget(), Qt::Key_PageDown);
    const int first = page->firstRow;
    ASSERT_GT(first, 0);
    const std::uint16_t before = page->LastRequest();
    // Ticks are sent by hand to keep the test independent of real time. Fifteen make a full round,
    // so the count of fourteen below starts afresh whether or not hidden ticks are counted.
    for (int i = 0; i < 15; ++i) page->SendMessage(platform::WM_TIMER, CSpecialReportPageView::kRankingTimer, 0);
    EXPECT_EQ(page->LastRequest(), before) << "a page out of sight asks nothing";
    frame->ShowWindow(platform::SW_SHOW);
    ASSERT_TRUE(page->IsWindowVisible());
    for (int i = 0; i < 14; ++i) page->SendMessage(platform::WM_TIMER, CSpecialReportPageView::kRankingTimer, 0);
    EXPECT_EQ(page->LastRequest(), before) << "fourteen ticks ask nothing";
    page->SendMessage(platform::WM_TIMER, CSpecialReportPageView::kRankingTimer, 0);
    ASSERT_NE(page->LastRequest(), before);
    EXPECT_EQ(ByteReader(RequestFor(page->LastRequest())).U16(13), first);
    // Another page in the pane, then back: the ranking opens where it was.
    PAGEPARAM other = Ranking(330, 0x11);
    ASSERT_TRUE(frame->ShowPage(&other));
    frame->GoBack();
    // The view is fetched again, because the earlier page pointer may no longer be valid once
    // another page has taken the pane.
    auto* back = dynamic_cast<CSpecialReportPageView*>(frame->GetActiveView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->firstRow, first);
    EXPECT_EQ(ByteReader(RequestFor(back->LastRequest())).U16(13), first);
}

TEST_F(RankingPagesTest, TheNineTablesLieUnderTheirCaptionStripsAndRefreshOnTheirTimer) {
    auto* page = Show<CSpecialReportPageView11>(Ranking(330, 0x21));
    ASSERT_TRUE(page);
    // Lays the page out explicitly, so the strips and table positions checked below are up to
    // date.
    page->LayoutPage();
    for (int k = 0; k < 9; ++k) {
        // Tables fill the 3 by 3 grid row by row: k = 5 goes to column 2, row 1.
        const platform::Rect cell = page->GetCellRect(k % 3, k / 3);
        const platform::Rect strip = page->captionRects[std::size_t(k)];
        EXPECT_EQ(strip.top, cell.top);
        // The strip is 20 high, but in a lower cell it takes the whole height and never reaches
        // into the cell beneath.
        EXPECT_EQ(strip.Height(), std::min(20, cell.Height()));
        EXPECT_EQ(page->tables[std::size_t(k)]->position.top, strip.bottom);
    }
    // Keeps the texts that are drawn, so the captions can be looked up without comparing pixels.
    platform::RecordingDc dc(800, 600);
    page->DrawContents(&dc);
    const auto texts = dc.Texts();
    for (int k = 0; k < 9; ++k)
        EXPECT_NE(std::find(texts.begin(), texts.end(), CSpecialReportPageView11::CaptionOf(k)), texts.end()) << k;
    const std::uint16_t before = page->LastRequest();
    page->SendMessage(platform::WM_TIMER, CSpecialReportPageView11::kRefreshTimer, 0);
    EXPECT_EQ(page->LastRequest(), before) << "a page out of sight asks nothing";
    frame->ShowWindow(platform::SW_SHOW);
    // One tick is enough on this page, unlike the ranking list, which waits for its fifteenth.
    page->SendMessage(platform::WM_TIMER, CSpecialReportPageView11::kRefreshTimer, 0);
    EXPECT_NE(page->LastRequest(), before);
    EXPECT_EQ(ByteReader(RequestFor(page->LastRequest())).U16(0), qs::kTopSix);
}

}  // namespace
