// The quote replies and pushes: rows in key order for both key forms, and
// pushes per subscription of only what changed.
#include <cstring>

#include "QuoteReplies.h"
#include "ServerFixture.h"
#include "session/ByteWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A position in the universe's list of contracts, which an index key carries in place of a code.
constexpr std::size_t kBrent = 3107;

// Builds the second form of key: the first four bytes of the code field hold the position as a
// binary number, in the byte order of the machine. The market must be that of the contract at this
// position for the key to be read this way.
CONTRACTKEY IndexKey(std::uint8_t market, std::uint32_t index) {
    CONTRACTKEY key;
    key.market = market;
    std::memcpy(key.code, &index, sizeof index);
    return key;
}

// The count in the head comes from the list, so a request built here is consistent; a test that
// needs a wrong count changes the bytes afterwards. Requests that leave out the last two arguments
// come from the same pane and page.
Bytes QuoteRequest(std::uint16_t type, std::uint16_t sequence, const std::vector<CONTRACTKEY>& keys,
                   std::uint8_t paneRow = 0, std::uint32_t pageId = 7) {
    REQUESTHEAD head;
    head.type = type;
    head.sequence = sequence;
    head.count = std::uint16_t(keys.size());
    head.paneRow = paneRow;
    head.pageId = pageId;
    ByteWriter out;
    out.Record(head);
    for (const CONTRACTKEY& key : keys) out.Record(key);
    return out.Take();
}

// A payload too short to hold the field reads as 0 instead of failing.
std::uint16_t TypeOf(const Bytes& p) { return ByteReader(p).U16(0).value_or(0); }
std::uint16_t SequenceOf(const Bytes& p) { return ByteReader(p).U16(2).value_or(0); }

class QuoteServerTest : public ServerFixture {
protected:
    // A second universe from the server's own seed and start time, so that a test can look up
    // contracts and build keys without calling into the server. It is built once, from the options
    // as they stand at the first call.
    const qs::Universe& TheUniverse() {
        static const qs::Universe universe(options.seed, options.clockStart);
        return universe;
    }
    // The next payload that is not a keep-alive and has the type. The wait is
    // generous: after a jump of the clock the server first plays every
    // contract through the minutes it skipped, which a loaded sanitizer build
    // takes seconds over.
    std::optional<Bytes> Next(TestClient& client, std::uint16_t type) {
        // Payloads of other types are dropped and cannot be read again later. The limit of 50 ends
        // the wait even when such messages keep coming; a timeout ends it at once.
        for (int i = 0; i < 50; ++i) {
            auto payload = client.ReadPayload(20000);
            if (!payload) return std::nullopt;
            if (TypeOf(*payload) == type) return payload;
        }
        return std::nullopt;
    }
};

}  // namespace

TEST(QuoteReplies, StandardKeysAnswerInKeyOrderAndUnknownKeysKeepTheirRow) {
    const qs::Universe u(1, *qs::ParseClock("2026-12-18T10:30:00"));
    const qs::PriceModel prices(u, 1, *qs::ParseClock("2026-12-18T10:30:00"));
    const qs::ContractKeys keys(u);
    const std::size_t stock = u.Boards(0x10)[1].first;
    CONTRACTKEY unknown;
    unknown.market = 0x11;
    std::memcpy(unknown.code, "ZZZZZZ", 6);
    // The keys are deliberately out of the universe's order, with the unknown one in the middle:
    // sorting the rows or leaving one out would move the others.
    const Bytes request = QuoteRequest(qs::kQuoteRequest, 4, {KeyOf(u.Contracts()[stock + 2]), unknown, KeyOf(u.Contracts()[stock])});
    const auto contracts = qs::ResolveQuoteKeys(ByteReader(request), false, u, keys);
    // Each key yields one entry, and the marker for an unknown key holds its place, so that entry
    // i still belongs to row i of the terminal's table.
    ASSERT_EQ(contracts, (std::vector<std::size_t>{stock + 2, qs::Connection::kNoContract, stock}));
    const REQUESTHEAD head = *ByteReader(request).Record<REQUESTHEAD>(0);
    const Bytes reply = qs::QuoteReply(head, contracts, u, prices);
    // The rows start at byte 36, after the head and the 16-bit row count at byte 34.
    ASSERT_EQ(reply.size(), 36u + 3 * sizeof(QUOTEDATA));
    EXPECT_EQ(ByteReader(reply).U16(0), qs::kQuoteRequest);
    EXPECT_EQ(ByteReader(reply).U16(2), 4);
    EXPECT_EQ(ByteReader(reply).U32(30), 7u) << "the page id is echoed";
    EXPECT_EQ(ByteReader(reply).I16(34), 3);
    const auto row = [&](int i) { return *ByteReader(reply).Record<QUOTEDATA>(36 + i * sizeof(QUOTEDATA)); };
    EXPECT_EQ(int(row(0).row), 0);
    EXPECT_EQ(int(row(0).last), prices.At(stock + 2).last);
    EXPECT_EQ(int(row(0).lot), 100) << "stocks trade in lots";
    EXPECT_EQ(int(row(1).row), 1);
    EXPECT_EQ(int(row(1).last), 0) << "an unknown key's row is empty";
    EXPECT_EQ(int(row(2).volume), prices.At(stock).volume);
}

TEST(QuoteReplies, AShenzhenKeyIsItsFourCharacterCodeBlankPadded) {
    const qs::Universe u(1, *qs::ParseClock("2026-12-18T10:30:00"));
    const qs::ContractKeys keys(u);
    struct Case {
        std::uint8_t market;
        const char* code;  // as the terminal writes the key's six characters
        std::size_t expected;
    };
    // The code counts only together with its market: the same six characters find the first entry
    // of Shanghai's list but nothing under Shenzhen.
    const Case cases[] = {
        {0x21, "0001  ", u.Boards(0x20)[1].first},
        {0x20, "9001  ", u.Boards(0x20)[0].first},
        {0x21, "000001", qs::Connection::kNoContract},  // six digits name no Shenzhen stock
        {0x10, "000001", u.Boards(0x10)[0].first},
    };
    for (const Case& c : cases) {
        CONTRACTKEY key;
        key.market = c.market;
        std::memcpy(key.code, c.code, 6);
        // A miss is turned into the marker, so that hits and misses fit in one table.
        EXPECT_EQ(keys.Find(key).value_or(qs::Connection::kNoContract), c.expected) << c.code;
    }
}

// An index counts its group's volume in lots already: its lot is 1.
TEST(QuoteReplies, OnlyTheStockBoardsTradeInLots) {
    const std::time_t evening = *qs::ParseClock("2026-12-18T20:00:00");  // the metals trade
    const qs::Universe u(1, evening);
    const qs::PriceModel prices(u, 1, evening);
    struct Case {
        std::size_t contract;
        int lot;
    };
    const Case cases[] = {
        {u.Boards(0x10)[0].first, 1}, {u.Boards(0x10)[1].first, 100}, {u.Boards(0x20)[2].first, 100},
        {u.Boards(0x20)[3].first, 100}, {196, 1},  // 0x15: the metals share the high nibble 1 only
        {224, 1},                        {kBrent, 1}, {0, 1},
    };
    // The fill and both forms of the push must agree on the lot: it depends on the contract, not
    // on the message that carries it.
    for (const Case& c : cases) {
        EXPECT_EQ(int(qs::MakeQuoteData(c.contract, 0, u, prices).lot), c.lot) << c.contract;
        EXPECT_EQ(int(qs::MakeQuotePush(c.contract, 0, false, u, prices).lot), c.lot) << c.contract;
        EXPECT_EQ(int(qs::MakeQuotePush(c.contract, 0, true, u, prices).lot), c.lot) << c.contract;
    }
    // A metal trades a few units at a time, not hundreds: what the futures
    // fill shows as plain volume is what the push shows divided by its lot.
    int traded = 0;
    for (std::size_t i = qs::Universe::kMetalsFirst; i < qs::Universe::kMetalsFirst + qs::Universe::kMetalsCount; ++i) {
        const auto& q = prices.At(i);
        // A metal without a trade today has no current volume to judge. The count after the loop
        // makes sure that enough of them did trade.
        if (q.volume == 0) continue;
        ++traded;
        EXPECT_LT(q.curVol, 100) << i;
        EXPECT_EQ(int(qs::MakeFuturesQuoteData(i, u, prices).volume), int(qs::MakeQuotePush(i, 0, true, u, prices).volume));
    }
    EXPECT_GT(traded, 20);
}

TEST(QuoteReplies, WithoutASettlementThePreviousSettlementIsThePreviousClose) {
    const std::time_t clock = *qs::ParseClock("2026-12-18T10:30:00");
    const qs::Universe u(1, clock);
    const qs::PriceModel prices(u, 1, clock);
    int spot = 0, futuresApart = 0;
    for (std::size_t i = 0; i < u.Contracts().size(); ++i) {
        const QHQUOTEDATA row = qs::MakeFuturesQuoteData(i, u, prices);
        const QHPUSHEXT ext = qs::MakeFuturesPushExt(i, u, prices);
        ASSERT_EQ(int(row.prevClose), u.Contracts()[i].referencePrice) << i;
        // The flag '1' marks the futures, which have a settlement of their own. They are only
        // counted here, as a single one may happen to settle at its close.
        if (u.Contracts()[i].flags == '1') {
            futuresApart += row.prevSettle != row.prevClose ? 1 : 0;
            continue;
        }
        ++spot;
        EXPECT_EQ(int(row.prevSettle), int(row.prevClose)) << "spot, index or stock " << u.Contracts()[i].code;
        EXPECT_EQ(int(ext.prevSettle), int(ext.prevClose)) << i;
    }
    EXPECT_GT(spot, 3000);
    // Without this, a server that sent the close as the settlement of every contract would pass
    // the checks above.
    EXPECT_GT(futuresApart, 100) << "futures still settle apart from their close";
}

TEST(QuoteReplies, IndexKeysNameThePositionAndAWrongMarketReadsAsAStandardKey) {
    const qs::Universe u(1, *qs::ParseClock("2026-12-18T10:30:00"));
    const qs::ContractKeys keys(u);
    const auto& brent = u.Contracts()[kBrent];
    struct Case {
        CONTRACTKEY key;
        std::size_t expected;
    };
    // A position is accepted only if it is in range and the contract there has the key's market.
    // Otherwise the same bytes are looked up as a code, which here finds nothing for the two bad
    // keys and contract 200 for the standard one.
    const Case cases[] = {
        {IndexKey(brent.market, kBrent), kBrent},
        {IndexKey(brent.market, kBrent + 3), kBrent + 3},
        {IndexKey(0x15, kBrent), qs::Connection::kNoContract},   // market disagrees, no such code
        {IndexKey(brent.market, 1u << 30), qs::Connection::kNoContract},  // out of range
        {KeyOf(u.Contracts()[200]), 200},  // a standard key still works
    };
    std::vector<CONTRACTKEY> list;
    for (const Case& c : cases) list.push_back(c.key);
    // The argument true allows keys that name a position; the stock request earlier passes false
    // and has codes only.
    const auto contracts = qs::ResolveQuoteKeys(ByteReader(QuoteRequest(qs::kFuturesQuoteRequest, 1, list)), true, u, keys);
    ASSERT_EQ(contracts.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(contracts[i], cases[i].expected) << i;
}

TEST(QuoteReplies, ARequestClaimingMoreKeysThanItHoldsIsServedForWhatItHolds) {
    const qs::Universe u(1, *qs::ParseClock("2026-12-18T10:30:00"));
    const qs::ContractKeys keys(u);
    Bytes request = QuoteRequest(qs::kFuturesQuoteRequest, 1, {IndexKey(1, kBrent), IndexKey(1, kBrent + 1)});
    // Byte 4 is the low byte of the count, after two bytes each of type and sequence. It now
    // claims 200 keys where two follow.
    request[4] = 200;  // the count lies
    EXPECT_EQ(qs::ResolveQuoteKeys(ByteReader(request), true, u, keys).size(), 2u);
    // A head of 12 bytes, one key of 7 and 3 bytes of the next. Only whole keys count, so one is
    // left, although the count still says 200.
    request.resize(12 + 7 + 3);  // half a key
    EXPECT_EQ(qs::ResolveQuoteKeys(ByteReader(request), true, u, keys).size(), 1u);
}

TEST_F(QuoteServerTest, AFuturesRequestIsAnsweredAndThenPushedWithOnlyWhatMoved) {
    StartServer();
    auto client = LoggedIn();
    std::vector<CONTRACTKEY> list;
    for (std::uint32_t i = 0; i < 12; ++i) list.push_back(IndexKey(0x01, kBrent + i));
    ASSERT_TRUE(client->SendRequest(QuoteRequest(qs::kFuturesQuoteRequest, 21, list)));
    const auto reply = Next(*client, qs::kFuturesQuoteRequest);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 36u + 12 * sizeof(QHQUOTEDATA));
    const auto first = *ByteReader(*reply).Record<QHQUOTEDATA>(36);
    EXPECT_GT(int(first.volume), 0);
    EXPECT_GT(int(first.openInt), 0);
    EXPECT_NE(int(first.prevSettle), 0);

    // The subscription comes from the request itself. Nothing more is asked for, so what arrives
    // after these five seconds is the server's own push.
    server->GetClock().Advance(5);
    const auto push = Next(*client, qs::kFuturesQuotePush);
    ASSERT_TRUE(push);
    // The push carries the sequence of the request that subscribed, which is how it can be told
    // from the pushes of another.
    EXPECT_EQ(SequenceOf(*push), 21);
    const ByteReader in(*push);
    const int n = *in.I16(34);
    ASSERT_GT(n, 0);
    ASSERT_LE(n, 12);
    // All the entries come first and all their extensions after them, in the same order, not in
    // pairs. With n = 3, the extension of entry 1 lies after three entries and one extension.
    ASSERT_EQ(push->size(), 36u + n * (sizeof(QUOTEPUSH) + sizeof(QHPUSHEXT)));
    std::vector<int> rows;
    for (int i = 0; i < n; ++i) {
        const auto entry = *in.Record<QUOTEPUSH>(36 + i * sizeof(QUOTEPUSH));
        const auto ext = *in.Record<QHPUSHEXT>(36 + n * sizeof(QUOTEPUSH) + i * sizeof(QHPUSHEXT));
        rows.push_back(entry.row);
        EXPECT_GE(int(entry.amount), std::int32_t(options.clockStart)) << "a futures push carries the trade time";
        EXPECT_EQ(int(entry.lot), 1);
        EXPECT_GT(int(ext.openInt), 0);
    }
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    // Equal rows are neighbours once the list is sorted, so with the check before it this proves
    // that the row numbers strictly rise.
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end()) << "each changed row once";
}

TEST_F(QuoteServerTest, ANewRequestOfThePaneReplacesItsSubscriptionAndStopEndsAll) {
    StartServer();
    auto client = LoggedIn();
    const std::size_t stock = TheUniverse().Boards(0x10)[1].first;
    std::vector<CONTRACTKEY> stocks;
    for (std::size_t i = 0; i < 20; ++i) stocks.push_back(KeyOf(TheUniverse().Contracts()[stock + i]));
    // From 10:30 to 13:30, before the first request, so that the stocks trade in each of the short
    // steps below.
    server->GetClock().Advance(3 * 3600);  // the afternoon session: stocks trade
    ASSERT_TRUE(client->SendRequest(QuoteRequest(qs::kQuoteRequest, 30, stocks)));
    ASSERT_TRUE(Next(*client, qs::kQuoteRequest));
    // The same pane, page and stocks as before; only the sequence differs, so it alone shows which
    // of the two subscriptions a push belongs to.
    ASSERT_TRUE(client->SendRequest(QuoteRequest(qs::kQuoteRequest, 31, stocks)));
    ASSERT_TRUE(Next(*client, qs::kQuoteRequest));
    // Several rounds, because a subscription left over from request 30 could push after the one of
    // 31 and be missed in a single look.
    for (int i = 0; i < 4; ++i) {
        server->GetClock().Advance(2);
        const auto push = Next(*client, qs::kQuotePush);
        ASSERT_TRUE(push);
        EXPECT_EQ(SequenceOf(*push), 31) << "the old subscription is gone";
    }
    // The stop names a single contract, yet the pushes of all twenty stocks must end.
    ASSERT_TRUE(client->SendRequest(QuoteRequest(qs::kStopPushes, 0xFFFF, {KeyOf(TheUniverse().Contracts()[0])})));
    // The stop has to be handled and the pushes sent before it read away first, or they would be
    // taken for pushes after it. Only then does the clock move on to give the stocks new trades.
    SettleServer();
    while (client->HasPending()) client->Read(100);
    server->GetClock().Advance(5);
    SettleServer();
    SettleServer();
    bool pushed = false;
    while (client->HasPending()) {
        const auto m = client->Read(100);
        pushed = pushed || (m && !m->keepAlive && TypeOf(m->payload) == qs::kQuotePush);
    }
    EXPECT_FALSE(pushed);
}

namespace {

// The clock minute of a minute index on a board's sessions, as the terminal reckons it.
int MinuteIndexToClock(const BOARDINFO& b, int i) {
    // Past the end of the first session the break is added. With sessions of 570 to 690 and 780 to
    // 900, index 130 gives 700, which is over 690, so 90 is added: 790, or 13:10. Index 120 gives
    // exactly 690 and stays 11:30.
    int r = b.session1Start + i;
    if (r > b.session1End) r += b.session2Start - b.session1End;
    // An index beyond the day ends at the close of the second session.
    return std::min(r, int(b.session2End));
}

}  // namespace

TEST(QuoteReplies, APushsMinuteMapsBackToItsTradeOnTheBoardTheTerminalReads) {
    struct Case {
        const char* clock;
        std::uint8_t market;
    };
    // London oil in the Beijing evening, New York after midnight, Singapore and Shanghai stocks by day.
    for (const Case c : {Case{"2026-12-18T20:10:00", 0x01}, Case{"2026-12-18T02:40:00", 0x02},
                         Case{"2026-12-18T23:40:00", 0x02}, Case{"2026-12-18T14:20:00", 0x03},
                         Case{"2026-12-18T10:30:00", 0x11}, Case{"2026-12-18T14:10:00", 0x21}}) {
        const std::time_t now = *qs::ParseClock(c.clock);
        const qs::Universe u(1, now);
        const qs::PriceModel prices(u, 1, now);
        std::size_t contract = 0;
        while (contract < u.Contracts().size() && u.Contracts()[contract].market != c.market) ++contract;
        ASSERT_LT(contract, u.Contracts().size());
        const auto& q = prices.At(contract);
        // The quote's time is that of a trade only if the contract has traded today.
        ASSERT_NE(q.last, 0) << c.clock;
        const auto reply = qs::InitialDataReply(REQUESTHEAD{}, u, now);
        // The reply holds one block for the markets of the group 0x20 and another that serves the
        // rest.
        const auto block = ByteReader(reply).Record<MARKETINFO>((c.market & 0xF0) == 0x20 ? 38 : 250);
        const std::uint8_t low = c.market & 0x0F;
        // The low half of the market byte picks the board within the block, and values of 4 and
        // above fall back to board 0. So 0x21 reads board 1 of the block at 38, and 0x02 board 2
        // of the one at 250.
        const BOARDINFO board = GetBoard(*block, low < 4 ? low : 0);
        std::tm tm{};
        localtime_r(&q.time, &tm);
        // The stock groups 0x10 and 0x20 get the plain form of the push, the other markets the
        // futures form.
        const QUOTEPUSH push = qs::MakeQuotePush(contract, 0, (c.market & 0xF0) != 0x10 && (c.market & 0xF0) != 0x20, u, prices);
        // A round trip: the server turned the trade's time into a minute index, and the sessions
        // it sent in its own initial reply must turn that back into the same minute of the clock.
        EXPECT_EQ(MinuteIndexToClock(board, push.minute), tm.tm_hour * 60 + tm.tm_min) << c.clock << " market " << int(c.market);
    }
}
