// The deal, index-minute and price-distribution pages in a logged-in frame:
// their request bytes, and hand-made 0x0201 / 0x0202 replies and pushes:
// gaps in the prices, the trade's side, the five-minute rows, the session
// labels, the wrapping paging keys, the distribution's folding, and bad input.
#include "SessionFixture.h"

#include <cstring>

#include "draw/PriceFormat.h"
#include "session/ByteWriter.h"
#include "support/Keys.h"
#include "tables/BigDealTable.h"
#include "tables/BigDealTablePageView.h"
#include "tables/DrawFenPriceTable.h"
#include "tables/FenPriceTablePageView.h"
#include "tables/StockDealTable.h"
#include "tables/StockDealTablePageView.h"

namespace {

// The result keeps its leading sign character: plus, minus or a blank.
std::string Cell(const CDrawTable& table, int column, int row) {
    std::string text;
    table.GetCellText(column, row, text);
    return text;
}

// One 18-byte record of a 0x0201 reply. The volume is a running total, so a row's own trade is the
// difference from the record before.
struct Deal {
    std::int16_t minute;
    std::int32_t price, volume, bid, ask;
};

// One 16-byte record of a 0x0202 reply; volume and amount are running totals, while the rising and
// falling counts stand for themselves.
struct Minute {
    std::int32_t value, volume, amount;
    std::int16_t rising, falling;
};

class DealPagesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        StartServer();
        // Recording starts before the login, so requests made from then on are in the list.
        RecordRequests({0x0201, 0x0202});
        ASSERT_TRUE(LogIn());
    }

    // The position counts from the market's first entry in the frame's code list and is not
    // range-checked. The result refers into that list instead of copying the entry.
    const CODEINFO& Listed(std::uint8_t market, int position) {
        return frame->Tables().MarketCodes()[std::size_t(frame->GetBoardFirstIndex(market) + position)];
    }
    // Failures here are only noted, as a function that returns a value cannot use ASSERT. A page
    // of another type comes back as null, so callers assert on the pointer before using its table.
    template <class Page>
    Page* Show(std::int32_t kind, const CODEINFO& info) {
        PAGEPARAM p;
        p.kind = kind;
        p.market = info.market;
        std::memcpy(p.code, info.code, 6);
        EXPECT_TRUE(frame->ShowPage(&p));
        auto* page = dynamic_cast<Page*>(frame->GetActiveView());
        EXPECT_TRUE(page && page->table);
        return page;
    }
    // Polls until a request with this sequence number, stored at offset 2, has been recorded. The
    // lock is held only during each look, so recording can go on in between. On a time-out the
    // result is empty, and if several match, the latest wins.
    Bytes RequestFor(std::uint16_t sequence) {
        Bytes found;
        PumpUntil([&] {
            std::lock_guard lock(recordedMutex);
            for (const Bytes& r : recorded)
                if (ByteReader(r).U16(2) == sequence) found = r;
            return !found.empty();
        });
        return found;
    }

    // The count follows directly on the 34-byte head, so its low byte is at offset 34, the byte
    // that the bad-input test overwrites.
    static Bytes Head(std::uint16_t type, std::uint16_t sequence, std::int16_t count) {
        REPLYHEAD head;
        head.type = type;
        head.sequence = sequence;
        ByteWriter out;
        out.Record(head).I16(count);
        return out.Take();
    }
    // A count of zero or more is announced as given, even if it does not fit the records;
    // otherwise the real number of deals is used.
    static Bytes DealReply(std::uint16_t sequence, const std::vector<Deal>& deals, std::int16_t count = -1) {
        ByteWriter out;
        out.Bytes(Head(0x0201, sequence, count >= 0 ? count : std::int16_t(deals.size())));
        for (const Deal& d : deals) out.I16(d.minute).I32(d.price).I32(d.volume).I32(d.bid).I32(d.ask);
        return out.Take();
    }
    static Bytes MinuteReply(std::uint16_t sequence, const std::vector<Minute>& minutes) {
        ByteWriter out;
        out.Bytes(Head(0x0202, sequence, std::int16_t(minutes.size())));
        for (const Minute& m : minutes) out.I32(m.value).I32(m.volume).I32(m.amount).I16(m.rising).I16(m.falling);
        return out.Take();
    }
    // The entry starts zeroed, so a trade without bid and ask carries 0 for both, and a last of 0
    // stands for no price.
    static QUOTEPUSH Trade(std::int16_t minute, std::int32_t last, std::int32_t volume, std::int32_t bid = 0,
                           std::int32_t ask = 0) {
        QUOTEPUSH e{};
        e.minute = minute;
        e.last = last;
        e.volume = volume;
        e.bid1 = bid;
        e.ask1 = ask;
        return e;
    }
    // The two counts are laid over bytes 40 to 43 of the entry, whatever fields lie there. The
    // offset is tied to the layout of QUOTEPUSH and has to move with it.
    static QUOTEPUSH IndexMinute(std::int16_t minute, std::int32_t last, std::int32_t volume, std::int32_t amount,
                                 std::int16_t rising, std::int16_t falling) {
        QUOTEPUSH e{};
        e.minute = minute;
        e.last = last;
        e.volume = volume;
        e.amount = amount;
        std::uint8_t counts[4];
        std::memcpy(counts, &rising, 2);
        std::memcpy(counts + 2, &falling, 2);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&e) + 40, counts, 4);
        return e;
    }
    // A push goes out under the sequence number of the page's current request, like a reply, but
    // with its own type and whole QUOTEPUSH records.
    static Bytes Push(std::uint16_t sequence, const std::vector<QUOTEPUSH>& entries) {
        ByteWriter out;
        out.Bytes(Head(0x0500, sequence, std::int16_t(entries.size())));
        for (const QUOTEPUSH& e : entries) out.Record(e);
        return out.Take();
    }
    // SendMessage returns only after the page has handled the bytes, so a temporary reply lives
    // long enough and the table can be checked on the next line.
    void Deliver(CBasePageView* page, const Bytes& reply) {
        page->SendMessage(CBasePageView::MwMessage(), reply.size(), reinterpret_cast<platform::LPARAM>(reply.data()));
    }
    // Minutes since midnight to a clock text: 570 / 60 = 9 and 570 % 60 = 30 give "09:30".
    std::string Clock(int minutesAfterMidnight) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d", minutesAfterMidnight / 60, minutesAfterMidnight % 60);
        return text;
    }
};

// The 19 bytes end with the contract: type at 0, sequence at 2, a count of 1 at 4, the page id at
// 8, the market at 12, and six code bytes from 13 to 18.
TEST_F(DealPagesTest, EveryDealPageAsksForItsContractIn19Bytes) {
    const CODEINFO& stock = Listed(0x21, 2);
    const CODEINFO& index = Listed(0x10, 0);
    struct Case {
        std::int32_t kind;
        const CODEINFO* info;
        std::uint16_t type;
    } cases[] = {{97, &stock, 0x0201}, {98, &stock, 0x0201}, {37, &index, 0x0202}, {38, &index, 0x0202}};
    for (const Case& c : cases) {
        PAGEPARAM p;
        p.kind = c.kind;
        p.market = c.info->market;
        std::memcpy(p.code, c.info->code, 6);
        ASSERT_TRUE(frame->ShowPage(&p));
        auto* page = dynamic_cast<CBasePageView*>(frame->GetActiveView());
        ASSERT_TRUE(page);
        const Bytes request = RequestFor(page->LastRequest());
        // Stops the test if the wait timed out with an empty request, since the reads below index
        // up to byte 18.
        ASSERT_EQ(request.size(), 19u) << c.kind;
        const ByteReader in(request);
        EXPECT_EQ(in.U16(0), c.type);
        EXPECT_EQ(in.U16(4), 1);
        EXPECT_EQ(in.U32(8), page->PageId());
        EXPECT_EQ(request[12], c.info->market);
        EXPECT_EQ(std::memcmp(&request[13], c.info->code, 6), 0);
    }
}

TEST_F(DealPagesTest, DealsShowThePriceThatAppliesTheSideAndTheHands) {
    const CODEINFO& stock = Listed(0x21, 2);
    auto* page = Show<CStockDealTablePageView>(97, stock);
    ASSERT_TRUE(page);
    // Prices are written relative to the listed reference, so the expected signs hold whatever
    // that price is.
    const std::int32_t ref = stock.referencePrice;
    // The running volumes 500, 800, 1000, 1300, 1900 are trades of 500, 300, 200, 300 and 600,
    // which at 100 to a hand show as 5, 3, 2, 3 and 6.
    const Bytes reply = DealReply(page->LastRequest(), {
                                                           {0, 0, 500, ref - 1, ref + 1},         // no price yet
                                                           {1, 0, 800, ref - 1, ref + 1},         // still none
                                                           {2, ref + 3, 1000, ref + 3, ref + 4},  // at the bid
                                                           {3, ref + 5, 1300, ref + 4, ref + 5},  // at the ask
                                                           {3, ref + 6, 1900, ref + 5, ref + 7},  // in between
                                                       });
    const Bytes copy = reply;
    Deliver(page, reply);
    EXPECT_EQ(reply, copy) << "the reply is read, never written";
    CStockDealTable& t = *page->table;
    ASSERT_EQ(t.filledRows, 5);
    EXPECT_EQ(Cell(t, 1, 0), FormatPrice(ref, ref, 100, 2));
    EXPECT_EQ(Cell(t, 1, 1), FormatPrice(ref, ref, 100, 2));
    EXPECT_EQ(Cell(t, 1, 2), FormatPrice(ref + 3, ref, 100, 2));
    // The second column is the change against the reference, here 3, so the expected text is
    // formatted against 0 and reads "+0.03".
    EXPECT_EQ(Cell(t, 2, 2), FormatPrice(3, 0, 100, 2));
    EXPECT_EQ(Cell(t, 5, 0), " 5");
    EXPECT_EQ(Cell(t, 5, 2), "-2") << "at the bid: the down colour";
    EXPECT_EQ(Cell(t, 5, 3), "+3") << "at the ask: the up colour";
    EXPECT_EQ(Cell(t, 5, 4), " 6") << "in between: neutral";
    EXPECT_EQ(Cell(t, 0, 0), Clock(570));
    // A pushed trade is one more row.
    Deliver(page, Push(page->LastRequest(), {Trade(4, 0, 2500, ref, ref + 6), Trade(4, ref + 2, 2600, ref + 2, ref + 3)}));
    ASSERT_EQ(t.filledRows, 7);
    EXPECT_EQ(Cell(t, 1, 5), FormatPrice(ref, ref, 100, 2)) << "a push without a price takes the reference";
    // The push continues the reply's running volume: 2500 - 1900 makes 6 hands and 2600 - 2500
    // makes 1. In both trades the price that applies equals the bid, hence the minus.
    EXPECT_EQ(Cell(t, 5, 5), "-6");
    EXPECT_EQ(Cell(t, 5, 6), "-1");
}

TEST_F(DealPagesTest, MinuteLabelsFollowTheSessionsAndPagingWraps) {
    const CODEINFO& stock = Listed(0x21, 5);
    auto* page = Show<CStockDealTablePageView>(97, stock);
    ASSERT_TRUE(page);
    CStockDealTable& t = *page->table;
    const BOARDINFO board = GetBoard(frame->GetMarketInfo(0x21), 1);
    const int length = board.session1End - board.session1Start;
    const int pageRows = t.rowsPerPage * t.groups;
    std::vector<Deal> deals;
    // Two full pages and three rows more, so that paging has a first, a middle and a short last
    // page.
    for (int i = 0; i < 2 * pageRows + 3; ++i) {
        // Minutes stop at one past the first session's length, so in a long enough list the final
        // rows fall in the second session. For a session of 120 minutes that is minute 121.
        const std::int16_t minute = std::int16_t(std::min(i, length + 1));
        deals.push_back({minute, stock.referencePrice + i, 100 * (i + 1), 0, 0});
    }
    Deliver(page, DealReply(page->LastRequest(), deals));
    EXPECT_EQ(Cell(t, 0, length + 1 <= int(deals.size()) - 1 ? int(deals.size()) - 1 : 0), Clock(board.session2Start + 1))
        << "minute L + 1 is one minute after the second session's start";
    EXPECT_EQ(Cell(t, 0, 1), Clock(board.session1Start + 1));
    // Rounds the last row down to the start of its page: with 40 rows to a page there are 83 rows,
    // and 82 / 40 * 40 = 80.
    const int last = (t.filledRows - 1) / pageRows * pageRows;
    EXPECT_EQ(t.firstRow, last) << "the newest page is in view";
    PressKey(page->Widget(), Qt::Key_PageDown);
    EXPECT_EQ(t.firstRow, 0) << "Page Down on the last page goes to the first";
    PressKey(page->Widget(), Qt::Key_PageUp);
    EXPECT_EQ(t.firstRow, last) << "Page Up on the first page goes to the last";
    PressKey(page->Widget(), Qt::Key_Home);
    EXPECT_EQ(t.firstRow, 0);
    PressKey(page->Widget(), Qt::Key_End);
    EXPECT_EQ(t.firstRow, last);
}

TEST_F(DealPagesTest, TheFiveMinuteListWritesMinutesZeroFiveAndTheLastAndAPushAccumulates) {
    const CODEINFO& index = Listed(0x10, 0);
    auto* page = Show<CBigDealTablePageView>(38, index);
    ASSERT_TRUE(page);
    CBigDealTable& t = *page->table;
    const std::int32_t ref = index.referencePrice;
    // Minutes 0 to 6 with growing totals; minute 2 has no value of its own.
    std::vector<Minute> minutes;
    for (int i = 0; i < 7; ++i)
        minutes.push_back({i == 2 ? 0 : ref + 10 * i, 1000 * (i + 1), 50000 * (i + 1), std::int16_t(100 + i), std::int16_t(50 - i)});
    Deliver(page, MinuteReply(page->LastRequest(), minutes));
    // Seven minutes fold into rows for minute 0, minutes 1 to 5, and the unfinished group that so
    // far holds only minute 6.
    ASSERT_EQ(t.filledRows, 3);
    const BOARDINFO board = GetBoard(frame->GetMarketInfo(0x10), 0);
    EXPECT_EQ(Cell(t, 0, 1), Clock(board.session1Start + 5));
    EXPECT_EQ(Cell(t, 0, 2), Clock(board.session1Start + 6));
    EXPECT_EQ(Cell(t, 1, 2), FormatPrice(ref + 60, ref, 1000, 2));
    EXPECT_EQ(Cell(t, 4, 2), FormatPrice(106, 0, 1, 0));
    EXPECT_EQ(Cell(t, 7, 1), FormatPrice(300000 - 50000, 0, 10000, 2)) << "the amount over minutes 1 to 5";
    // Minute 6 alone: 350000 - 300000 = 50000, shown in units of 10000 as "+5.00".
    EXPECT_EQ(Cell(t, 7, 2), FormatPrice(50000, 0, 10000, 2));
    EXPECT_EQ(Cell(t, 9, 2), FormatPrice(1000, 0, 100, 0));
    // Minute 7 rewrites row 2 and adds what traded since.
    Deliver(page, Push(page->LastRequest(), {IndexMinute(7, ref + 70, 8500, 420000, 99, 9)}));
    // Minute 7 belongs to the group of minutes 6 to 10, so it updates the last row and its time
    // label instead of adding a row.
    ASSERT_EQ(t.filledRows, 3);
    EXPECT_EQ(Cell(t, 0, 2), Clock(board.session1Start + 7));
    // The amount grows by 420000 - 350000 = 70000, and the volume below by 8500 - 7000 = 1500.
    EXPECT_EQ(Cell(t, 7, 2), FormatPrice(50000 + 70000, 0, 10000, 2));
    EXPECT_EQ(Cell(t, 9, 2), FormatPrice(1000 + 1500, 0, 100, 0));
    // The rising and falling counts are replaced by the push, not added up.
    EXPECT_EQ(Cell(t, 4, 2), FormatPrice(99, 0, 1, 0));
    EXPECT_EQ(Cell(t, 5, 2), FormatPrice(9, 0, 1, 0));
    // Minutes outside the day have no row.
    const int rows = t.filledRows;
    // The three refused pushes, before, just past and far past the trading day, carry totals
    // higher than the last accepted one, so a later difference shows whether they were taken in.
    Deliver(page, Push(page->LastRequest(), {IndexMinute(-3, ref, 9000, 430000, 1, 1)}));
    Deliver(page, Push(page->LastRequest(), {IndexMinute(std::int16_t(board.tradingMinutes + 1), ref, 9000, 430000, 1, 1)}));
    Deliver(page, Push(page->LastRequest(), {IndexMinute(30000, ref, 9000, 430000, 1, 1)}));
    EXPECT_EQ(t.filledRows, rows);
    EXPECT_EQ(Cell(t, 4, 2), FormatPrice(99, 0, 1, 0));
    // A minute of a later row adds it.
    Deliver(page, Push(page->LastRequest(), {IndexMinute(11, ref + 1, 9000, 430000, 3, 4)}));
    EXPECT_EQ(t.filledRows, 4);
    // 430000 - 420000 = 10000. Had a refused push moved the running total to 430000, this would be
    // zero.
    EXPECT_EQ(Cell(t, 7, 3), FormatPrice(10000, 0, 10000, 2));
}

TEST_F(DealPagesTest, TheMinuteListTitlesItsIndexAndGivesEveryMinuteARow) {
    const CODEINFO& index = Listed(0x10, 0);
    auto* page = Show<CBigDealTablePageView>(37, index);
    ASSERT_TRUE(page);
    CBigDealTable& t = *page->table;
    EXPECT_EQ(t.columnHeadings.GetAt(1)->title, "上证指数");
    EXPECT_STREQ(CBigDealTable::IndexTitle(24), "");
    EXPECT_STREQ(CBigDealTable::IndexTitle(33), "");
    EXPECT_STREQ(CBigDealTable::IndexTitle(16), "上证30");
    const std::int32_t ref = index.referencePrice;
    // The third minute has the value 0, which must not show as a price of its own.
    Deliver(page, MinuteReply(page->LastRequest(), {{ref, 10, 100, 1, 1}, {ref + 1, 20, 200, 2, 2}, {0, 30, 300, 3, 3}}));
    ASSERT_EQ(t.filledRows, 3);
    EXPECT_EQ(Cell(t, 1, 2), FormatPrice(ref + 1, ref, 1000, 2)) << "value 0 takes the previous";
    EXPECT_EQ(Cell(t, 3, 1), FormatPrice(100, 0, ref, 2));
}

TEST_F(DealPagesTest, TheDistributionFoldsDealsByPriceAndASecondReplyDoesNotDoubleIt) {
    const CODEINFO& stock = Listed(0x11, 3);
    auto* page = Show<CFenPriceTablePageView>(98, stock);
    ASSERT_TRUE(page);
    CDrawFenPriceTable& t = *page->table;
    const std::int32_t ref = stock.referencePrice;
    // The running volumes are trades of 200, 300, 400 and 100. The first and third share a price
    // and make one row of 600; rows stand from the highest price down.
    const std::vector<Deal> deals = {{0, ref, 200, 0, 0}, {1, ref + 10, 500, 0, 0}, {2, ref, 900, 0, 0},
                                     {3, ref + 5, 1000, 0, 0}};
    // The same reply is sent twice, and the expected sums stay the same, so a reply has to start
    // the distribution afresh instead of adding to it.
    for (int pass = 0; pass < 2; ++pass) {
        Deliver(page, DealReply(page->LastRequest(), deals));
        ASSERT_EQ(t.filledRows, 3) << pass;
        EXPECT_EQ(Cell(t, 0, 0), FormatPrice(ref + 10, ref, 100, 2));
        EXPECT_EQ(Cell(t, 0, 1), FormatPrice(ref + 5, ref, 100, 2)) << "inserted between";
        EXPECT_EQ(Cell(t, 0, 2), FormatPrice(ref, ref, 100, 2));
        EXPECT_EQ(Cell(t, 1, 2), FormatPrice(600, 0, 100, 0)) << "two trades at one price";
        EXPECT_EQ(Cell(t, 1, 0), FormatPrice(300, 0, 100, 0));
    }
    Deliver(page, Push(page->LastRequest(), {Trade(4, ref + 5, 1400), Trade(4, 0, 1700)}));
    ASSERT_EQ(t.filledRows, 4);
    // The push adds 1400 - 1000 = 400 to the 100 already at this price.
    EXPECT_EQ(Cell(t, 1, 1), FormatPrice(500, 0, 100, 0));
    // Unlike the deal list, the distribution does not put the reference in place of a missing
    // price. The trade keeps its volume of 1700 - 1400 = 300 in a row at price 0, below the real
    // prices.
    EXPECT_EQ(Cell(t, 0, 3), " --") << "a trade without a price lands at 0, last";
    EXPECT_EQ(Cell(t, 1, 3), FormatPrice(300, 0, 100, 0));
}

TEST_F(DealPagesTest, ShortLyingNegativeAndStaleRepliesTouchNothingOutOfBounds) {
    const CODEINFO& stock = Listed(0x21, 2);
    auto* page = Show<CStockDealTablePageView>(97, stock);
    ASSERT_TRUE(page);
    CStockDealTable& t = *page->table;
    const std::uint16_t seq = page->LastRequest();
    Deliver(page, DealReply(seq, {{0, stock.referencePrice, 100, 0, 0}}));
    ASSERT_EQ(t.filledRows, 1);
    // 34 bytes of head, 2 of count and two records of 18 make 72 bytes, so a cut at 30 falls
    // inside the head.
    const Bytes full = DealReply(seq, {{0, 1, 1, 1, 1}, {0, 2, 2, 2, 2}});
    Deliver(page, Bytes(full.begin(), full.begin() + 30));  // shorter than its head
    EXPECT_EQ(t.filledRows, 1);
    Deliver(page, DealReply(seq + 1, {{0, 9, 9, 9, 9}}));  // another request's
    EXPECT_EQ(t.filledRows, 1);
    Deliver(page, DealReply(seq, {{0, 5, 5, 5, 5}}, 9000));  // a count the payload does not hold
    EXPECT_EQ(t.filledRows, 1);
    // The announced 9000 is cut to the one record present, and that record replaces the earlier
    // row.
    EXPECT_EQ(Cell(t, 1, 0), FormatPrice(5, stock.referencePrice, 100, 2));
    Deliver(page, DealReply(seq, {}, -4));
    EXPECT_EQ(t.filledRows, 0);
    Bytes lying = Push(seq, {Trade(1, 7, 7)});
    // Only the low byte of the count changes; the high byte is already 0 from the real count of 1.
    lying[34] = 0x40;  // 64 entries announced, one there
    Deliver(page, lying);
    EXPECT_EQ(t.filledRows, 1);
    // The index list the same way.
    auto* index = Show<CBigDealTablePageView>(37, Listed(0x20, 0));
    ASSERT_TRUE(index);
    // Makes sure the frame lists this contract, so that a wrong row count below can be put down to
    // the reply.
    ASSERT_TRUE(frame->FindCodeRecord(std::string_view(index->PageParam().code, 6), index->PageParam().market, 1))
        << std::string(index->PageParam().code, 6) << " " << int(index->PageParam().market);
    Bytes minutes = MinuteReply(index->LastRequest(), {{1, 1, 1, 1, 1}});
    // Announces 127 minutes where one is present.
    minutes[34] = 0x7F;
    Deliver(index, minutes);
    EXPECT_EQ(index->table->filledRows, 1);
    // 35 bytes hold the head and half of the count, so there is no count to read and the row
    // stays.
    Deliver(index, Bytes(minutes.begin(), minutes.begin() + 35));
    EXPECT_EQ(index->table->filledRows, 1);
}

}  // namespace
