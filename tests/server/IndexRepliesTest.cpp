// The index pages' replies read at their literal offsets: the minute chart
// and its breadth panels, the lead, an index minute by minute, the minute
// series of several contracts, and the pushes after them.
#include <cstring>
#include <set>

#include "IndexReplies.h"
#include "Options.h"
#include "ServerFixture.h"
#include "session/ByteReader.h"
#include "session/ByteWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A complete market made from a seed and a clock time, without a server or a connection. Members
// are initialized in the order they are declared, and each needs earlier ones: the universe needs
// the time, the history needs the universe, and the prices need all three. Reordering them would
// hand over objects not yet built.
struct Market {
    explicit Market(std::uint32_t seed, const char* clock = "2026-12-18T10:30:20")
        : now(*qs::ParseClock(clock)), universe(seed, now), history(universe), prices(universe, seed, now, &history) {}
    std::time_t now;
    qs::Universe universe;
    qs::MarketHistory history;
    qs::PriceModel prices;
};

// A request head with fixed pane and page values and a count of one key. A test that sends more
// keys must raise the count itself.
REQUESTHEAD Head(std::uint16_t type, std::uint16_t sequence = 7) {
    REQUESTHEAD head;
    head.type = type;
    head.sequence = sequence;
    head.count = 1;
    head.paneRow = 1;
    head.pageId = 0x1234;
    return head;
}

}  // namespace

// Records per type and size, the two other indexes at 34 and 38, the index
// block at 42 and the count at 116; 0x0600 on the fixed 09:30 axis, the
// breadth panels on the board's (0x10: from 09:00).
TEST(IndexReplies, TheMinuteChartRepliesLayOutValuesBlockCountAndRecords) {
    const Market m(3);
    const auto& boards = m.universe.Boards(0x10);
    const std::size_t index = boards[0].first;
    const auto& q = m.prices.At(index);
    const auto breadth = m.history.Breadth().Now(0x10);
    struct Case {
        std::uint16_t type;
        std::size_t record;
        int points;  // 10:30 on the axis
    };
    // Both ends are counted: 09:30 to 10:30 gives 61 points and 09:00 to 10:30 gives 91. The
    // records share 8 bytes of price and volume; 0x0601 adds three 16-bit counts (14), 0x0602 one
    // 32-bit value (12) and 0x0603 two of them (16).
    const Case cases[] = {{0x0600, 8, 61}, {0x0601, 14, 91}, {0x0602, 12, 91}, {0x0603, 16, 91}};
    for (const Case& c : cases) {
        const Bytes reply = qs::IndexMinuteReply(Head(c.type), index, m.now, m.universe, m.prices, m.history);
        const ByteReader in(reply);
        ASSERT_EQ(in.U16(0), c.type);
        ASSERT_EQ(in.I16(116), c.points) << c.type;
        // Records start at 118, right after the count. For 0x0600 that makes 118 + 8 * 61 = 606
        // bytes.
        ASSERT_EQ(reply.size(), 118 + c.record * std::size_t(c.points)) << c.type;
        // The main index is the first contract of the board, and the two others shown beside it
        // are the contracts directly after it.
        EXPECT_EQ(in.I32(34), m.prices.At(boards[0].first + 1).last);
        EXPECT_EQ(in.I32(38), m.prices.At(boards[0].first + 2).last);
        EXPECT_EQ(in.I32(42), q.open);
        EXPECT_EQ(in.I32(46), q.high);
        EXPECT_EQ(in.I32(50), q.low);
        EXPECT_EQ(in.I32(54), q.last);
        EXPECT_EQ(in.I32(58), std::int32_t(q.volume));
        EXPECT_EQ(in.I32(62), std::int32_t(q.amount));
        EXPECT_EQ(in.I16(66), breadth.rising);
        EXPECT_EQ(in.I16(68), breadth.falling);
        EXPECT_EQ(in.I16(70), breadth.codes);
        EXPECT_EQ(in.I32(72), breadth.bidVolumes);
        EXPECT_EQ(in.I32(76), breadth.askVolumes);
        EXPECT_EQ(in.I16(96), breadth.codes);
        const std::size_t last = 118 + c.record * std::size_t(c.points - 1);
        EXPECT_EQ(in.I32(last), q.last) << "the newest minute closes at the quote";
        // The volume of a minute is the running total of the day, so the newest one equals the
        // quote's.
        EXPECT_EQ(in.I32(last + 4), std::int32_t(q.volume));
        // Bytes 8 onward of a record depend on the type, so the breadth fields are checked
        // separately for each panel.
        if (c.type == 0x0601) {
            EXPECT_EQ(in.I16(last + 8), breadth.lead);
            EXPECT_EQ(in.I16(last + 10), breadth.rising);
            EXPECT_EQ(in.I16(last + 12), breadth.falling);
        }
        if (c.type == 0x0602) {
            EXPECT_EQ(in.I32(last + 8), breadth.adl);
        }
        if (c.type == 0x0603) {
            EXPECT_EQ(in.I32(last + 8), breadth.bidVolumes);
            EXPECT_EQ(in.I32(last + 12), breadth.askVolumes);
        }
    }
    // 09:30 is point 0 of the fixed axis and point 30 of the board's.
    const auto minutes = m.history.Minutes(index, 91);
    const Bytes fixedReply = qs::IndexMinuteReply(Head(0x0600), index, m.now, m.universe, m.prices, m.history);
    const Bytes boardReply = qs::IndexMinuteReply(Head(0x0602), index, m.now, m.universe, m.prices, m.history);
    const ByteReader fixed(fixedReply), board(boardReply);
    // The same minute sits 30 records further on in the board's reply: point 45 of the fixed axis
    // and point 75 of the board's are both 10:15.
    for (int p : {0, 1, 45}) {
        EXPECT_EQ(fixed.I32(118 + 8 * std::size_t(p)), minutes[std::size_t(30 + p)].price) << p;
        EXPECT_EQ(board.I32(118 + 12 * std::size_t(30 + p)), minutes[std::size_t(30 + p)].price) << p;
    }
    EXPECT_EQ(board.I32(118 + 12 * 29 + 4), 0) << "nothing traded before the stocks open";
    // An unknown key: no records.
    const Bytes none = qs::IndexMinuteReply(Head(0x0601), qs::Connection::kNoContract, m.now, m.universe, m.prices, m.history);
    // The part before the records is sent in full even without a contract, so the count of 0 can
    // still be read in its usual place.
    EXPECT_EQ(none.size(), 118u);
    EXPECT_EQ(ByteReader(none).I16(116), 0);
}

TEST(IndexReplies, TheLeadReplyHasTheQuoteFromItsOpenAt34AndLeadRecordsFrom110) {
    const Market m(3);
    const std::size_t index = m.universe.Boards(0x20)[0].first;
    const auto& q = m.prices.At(index);
    const Bytes reply = qs::LeadReply(Head(0x0700), index, m.now, m.universe, m.prices, m.history);
    const ByteReader in(reply);
    // This group's axis starts at 09:30, hence 61 points. The layout lacks the two other indexes
    // of the minute chart, so everything behind them moves up by 8 bytes: the open from 42 to 34
    // and the count from 116 to 108.
    ASSERT_EQ(in.I16(108), 61);
    ASSERT_EQ(reply.size(), 110u + 14u * 61u);
    EXPECT_EQ(in.I32(34), q.open);
    EXPECT_EQ(in.I32(38), q.high);
    EXPECT_EQ(in.I32(42), q.low);
    EXPECT_EQ(in.I32(46), q.last);
    const auto breadth = m.history.Breadth().Minutes(0x20, 61);
    for (int p = 0; p < 61; ++p) {
        const std::size_t at = 110 + 14 * std::size_t(p);
        EXPECT_NE(in.I16(at + 8), 0) << "a lead of 0 would read as no value";
        EXPECT_EQ(in.I16(at + 8), breadth[std::size_t(p)].lead);
        EXPECT_EQ(in.I16(at + 10), breadth[std::size_t(p)].rising);
        EXPECT_EQ(in.I16(at + 12), breadth[std::size_t(p)].falling);
        // The sum may stay below the number of codes, since a stock with an unchanged price counts
        // on neither side.
        EXPECT_LE(*in.I16(at + 10) + *in.I16(at + 12), breadth[std::size_t(p)].codes);
    }
}

// A record per elapsed minute of the board's axis, against the market history.
TEST(IndexReplies, TheIndexMinuteListFollowsTheMarketHistory) {
    const Market m(5);
    // The second index of the board is taken on purpose: its prices are its own, but volume,
    // amount and counts are those of the whole group.
    const std::size_t index = m.universe.Boards(0x10)[0].first + 1;
    const Bytes reply = qs::IndexDealReply(Head(0x0202), index, m.now, m.universe, m.prices, m.history);
    const ByteReader in(reply);
    const int n = 91;  // 09:00 .. 10:30
    ASSERT_EQ(in.I16(34), n);
    ASSERT_EQ(reply.size(), 36u + 16u * std::size_t(n));
    const auto minutes = m.history.Minutes(index, n);
    // The breadth is asked for on the board's own sessions, so that entry i means the same minute
    // as in the price history, with entry 0 at 09:00.
    const auto breadth = m.history.Breadth().MinutesOn(0x10, m.history.AxisSessions(0x10), n);
    std::int32_t volume = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t at = 36 + 16 * std::size_t(i);
        EXPECT_EQ(in.I32(at), minutes[std::size_t(i)].price) << i;
        // Volume is sent in hundreds and amount in ten-thousands, with the remainder dropped: a
        // volume of 1234567 is sent as 12345.
        EXPECT_EQ(in.I32(at + 4), breadth[std::size_t(i)].volume / 100) << i;
        EXPECT_EQ(in.I32(at + 8), breadth[std::size_t(i)].amount / 10000) << i;
        EXPECT_EQ(in.I16(at + 12), breadth[std::size_t(i)].rising) << i;
        EXPECT_EQ(in.I16(at + 14), breadth[std::size_t(i)].falling) << i;
        // Running totals may stand still but must not fall from one minute to the next.
        EXPECT_GE(*in.I32(at + 4), volume);
        volume = *in.I32(at + 4);
    }
    EXPECT_EQ(volume, std::int32_t(m.prices.At(index).volume)) << "the index's volume is its group's";
    // Shows that stocks really are rising by the newest minute, so the comparisons above were not
    // just zeros against zeros.
    EXPECT_GT(*in.I16(36 + 16 * (n - 1) + 12), 0);
}

TEST(IndexReplies, OneSeedAnswersTheSameBytesAndAnotherSeedOthers) {
    // Two markets with the same seed are built separately, so equal bytes show that nothing but
    // seed and clock enters a reply. The third has another seed but the same clock.
    const Market a(9), b(9), c(10);
    const std::size_t index = a.universe.Boards(0x20)[0].first;
    const auto replies = [index](const Market& m) {
        return std::vector<Bytes>{
            qs::IndexMinuteReply(Head(0x0603), index, m.now, m.universe, m.prices, m.history),
            qs::LeadReply(Head(0x0700), index, m.now, m.universe, m.prices, m.history),
            qs::IndexDealReply(Head(0x0202), index, m.now, m.universe, m.prices, m.history),
            qs::MultiMinuteReply(Head(0x0D00), 1, index, m.now, m.universe, m.prices, m.history),
        };
    };
    EXPECT_EQ(replies(a), replies(b));
    const auto other = replies(c);
    // The replies are compared one by one; comparing the lists as a whole would pass as soon as a
    // single reply differed.
    for (std::size_t k = 0; k < other.size(); ++k) EXPECT_NE(replies(a)[k], other[k]) << k;
}

// Index pushes carry the index block at entry byte 16 and the line at 72.
TEST(IndexReplies, AnIndexPushCarriesItsBlockAndLine) {
    const Market m(3);
    const std::size_t index = m.universe.Boards(0x20)[0].first;
    const auto breadth = m.history.Breadth().Now(0x20);
    const auto& q = m.prices.At(index);
    const Bytes push = qs::IndexPush(Head(0x0600), index, m.now, m.universe, m.prices, m.history);
    const ByteReader in(push);
    // One entry of 90 bytes follows the 36 bytes that hold the head and the entry count.
    ASSERT_EQ(push.size(), 36u + 90u);
    EXPECT_EQ(in.U16(0), 0x0500);
    EXPECT_EQ(in.I16(34), 1);
    const std::size_t e = 36;
    // The minute is a position counted from 0, so the newest of 61 points is 60.
    EXPECT_EQ(in.I16(e + 2), 60) << "10:30 on the fixed axis";
    // Fields keep the distances they have in the minute reply's block: the last price is 12 bytes
    // in, at 16 + 12 = 28 here and at 42 + 12 = 54 there. The rising count is 24 bytes in, at 40
    // here and at 66 there.
    EXPECT_EQ(in.I32(e + 28), q.last);
    EXPECT_EQ(in.I32(e + 32), std::int32_t(q.volume));
    EXPECT_EQ(in.I16(e + 40), breadth.rising);
    EXPECT_EQ(in.I16(e + 42), breadth.falling);
    EXPECT_EQ(in.I16(e + 44), breadth.codes);
    EXPECT_EQ(in.I32(e + 46), breadth.bidVolumes);
    EXPECT_EQ(in.I32(e + 50), breadth.askVolumes);
    EXPECT_EQ(in.I32(e + 72), breadth.adl);
    EXPECT_EQ(in.I16(e + 88), 1) << "an index's lot";
}

using IndexServerTest = ServerFixture;

// 0x0D00: one reply per key, a key naming nothing gets no records, pushes by key position.
TEST_F(IndexServerTest, SeveralContractsGetOneReplyPerKeyAndPushesByPosition) {
    StartServer();
    auto client = LoggedIn();
    std::size_t shanghai = 0, shenzhen = 0, stock = 0;
    server->Call([&](qs::Server& s) {
        shanghai = s.GetUniverse().Boards(0x10)[0].first;
        shenzhen = s.GetUniverse().Boards(0x20)[0].first;
        stock = s.GetUniverse().Boards(0x21)[1].first + 2;
    });
    // The market is a real one but the code matches no contract, so the key is well formed and
    // still finds nothing.
    CONTRACTKEY nothing;
    nothing.market = 0x10;
    std::memcpy(nothing.code, "ZZZZZZ", 6);
    REQUESTHEAD head = Head(0x0D00, 51);
    // The count must equal the number of keys written below, since Head sets it to 1.
    head.count = 4;
    ByteWriter out;
    out.Record(head).Record(KeyOf(shanghai)).Record(nothing).Record(KeyOf(shenzhen)).Record(KeyOf(stock));
    client->SendRequest(out.Take());
    std::vector<Bytes> replies;
    // The four replies share type and sequence, so the key position at 34 is what tells them
    // apart. They are expected in the order of the keys.
    for (int k = 0; k < 4; ++k) {
        auto reply = Await(*client, 0x0D00, 51);
        ASSERT_TRUE(reply) << k;
        replies.push_back(*reply);
    }
    std::vector<qs::MarketHistory::Minute> expected;
    server->Call([&](qs::Server& s) { expected = s.History().Minutes(stock, 61); });
    // The Shanghai index runs on the axis from 09:00, the Shenzhen index and the stock on the one
    // from 09:30, and the unknown key has no points.
    const int points[] = {91, 0, 61, 61};
    for (int k = 0; k < 4; ++k) {
        const ByteReader in(replies[std::size_t(k)]);
        EXPECT_EQ(in.I16(34), k);
        EXPECT_EQ(in.I16(36), points[k]) << k;
        // The first 126 bytes are present for the unknown key as well, so its reply is exactly 126
        // bytes long; the Shanghai index gives 126 + 8 * 91 = 854.
        EXPECT_EQ(replies[std::size_t(k)].size(), 126u + 8u * std::size_t(points[k])) << k;
        EXPECT_EQ(in.I16(46), k) << "the quote's row is the key's position";
    }
    const ByteReader s(replies[3]);
    for (int i = 0; i < 61; ++i) {
        EXPECT_EQ(s.I32(126 + 8 * std::size_t(i)), expected[std::size_t(i)].price) << i;
        EXPECT_EQ(s.I32(130 + 8 * std::size_t(i)), expected[std::size_t(i)].volume) << i;
    }
    EXPECT_EQ(s.I16(124), 100) << "a stock's lot";
    server->Call([](qs::Server& srv) { srv.GetClock().Advance(30); });
    const auto push = Await(*client, 0x0500, 51);
    ASSERT_TRUE(push);
    const ByteReader p(*push);
    const int n = p.I16(34).value_or(0);
    ASSERT_GT(n, 0);
    std::set<int> rows;
    // Each 90-byte entry begins with the position of its key. A set is enough, because what
    // matters is which keys were pushed and not how often.
    for (int i = 0; i < n; ++i) rows.insert(*p.I16(36 + 90 * std::size_t(i)));
    EXPECT_FALSE(rows.count(1)) << "the key naming nothing is never pushed";
    EXPECT_TRUE(rows.count(0)) << "the index moves with every trade of its group";
}

// 0x0202 end to end: the reply, then minute pushes with the counts at 40 and 42.
TEST_F(IndexServerTest, TheIndexMinuteListIsFollowedByMinutePushes) {
    StartServer();
    auto client = LoggedIn();
    std::size_t index = 0;
    server->Call([&](qs::Server& s) { index = s.GetUniverse().Boards(0x20)[0].first; });
    ByteWriter out;
    out.Record(Head(0x0202, 61)).Record(KeyOf(index));
    client->SendRequest(out.Take());
    const auto reply = Await(*client, 0x0202, 61);
    ASSERT_TRUE(reply);
    EXPECT_EQ(ByteReader(*reply).I16(34), 61);
    // 75 seconds are sure to cross into a new minute. The reply ended at point 60, so the push has
    // to carry point 61.
    server->Call([](qs::Server& s) { s.GetClock().Advance(75); });
    const auto push = Await(*client, 0x0500, 61);
    ASSERT_TRUE(push);
    qs::MarketBreadth::Minute now;
    // The counts are read after the push has arrived, which relies on the market standing still
    // once the clock has been advanced.
    server->Call([&](qs::Server& s) { now = s.History().Breadth().Now(0x20); });
    const ByteReader in(*push);
    ASSERT_EQ(in.I16(34), 1);
    // Byte 38 is byte 2 of the first entry, the same minute field as in the other index push.
    EXPECT_EQ(in.I16(38), 61) << "10:31 on the board's axis";
    EXPECT_EQ(in.I16(36 + 40), now.rising);
    EXPECT_EQ(in.I16(36 + 42), now.falling);
    EXPECT_LE(now.rising + now.falling, now.codes);
}
