// The day's history and the intraday series replies: minute records on the
// terminal's axis that end at the quote, the deal ring, the byte layout, and
// the pushes that follow a request.
#include <cstring>

#include "IntradayReplies.h"
#include "MarketHistory.h"
#include "QuoteReplies.h"
#include "ServerFixture.h"
#include "session/ByteWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The two sessions give 420 and 900 minutes, so the axis has 420 + 900 + 1 = 1321 points. 10:30 is
// minute 420 + 90 = 510, which makes 511 points up to then, the count the reply tests expect.
constexpr std::size_t kBrent = 3107;  // market 0x01: its board's axis runs 00:00-07:00 and 09:00-24:00

// The result is dereferenced unchecked, so `clock` must be a string that ParseClock accepts.
std::time_t At(const char* clock) { return *qs::ParseClock(clock); }

// The count of 1 has to match the single key written after the head. Pushes carry the request's
// sequence, so giving each request its own number shows which one a push belongs to.
Bytes Request(std::uint16_t type, std::uint16_t sequence, const CONTRACTKEY& key, std::uint32_t pageId = 9) {
    REQUESTHEAD head;
    head.type = type;
    head.sequence = sequence;
    head.count = 1;
    head.pageId = pageId;
    ByteWriter out;
    out.Record(head).Record(key);
    return out.Take();
}

REQUESTHEAD Head(std::uint16_t type) {
    REQUESTHEAD head;
    head.type = type;
    head.sequence = 5;
    head.count = 1;
    return head;
}

// A payload too short for the field reads as 0, so it fails the type comparison instead of
// dereferencing an empty value.
std::uint16_t TypeOf(const Bytes& p) { return ByteReader(p).U16(0).value_or(0); }
std::uint16_t SequenceOf(const Bytes& p) { return ByteReader(p).U16(2).value_or(0); }

// A market played from midnight to `clock`, with its history.
struct Market {
    explicit Market(const char* clock)
        : start(At(clock)), universe(1, start), history(universe), prices(universe, 1, start, &history) {}
    // Members are initialised in declaration order, whatever the initialiser list says: the
    // universe needs start, the history needs the universe, and the prices need both the universe
    // and the history's address. Reordering these fields would pass objects that are not built
    // yet.
    std::time_t start;
    qs::Universe universe;
    qs::MarketHistory history;
    qs::PriceModel prices;
};

}  // namespace

TEST(MarketHistory, AxisMinutesFollowTheTerminalsClockToMinuteRule) {
    Market m("2026-12-18T10:30:00");
    struct Case {
        const char* clock;
        int minute;
    };
    // A Shenzhen stock: 09:30-11:30 and 13:00-15:00, 241 points.
    const Case cases[] = {{"2026-12-18T08:00:00", 0},   {"2026-12-18T09:30:59", 0}, {"2026-12-18T09:31:00", 1},
                          {"2026-12-18T11:30:00", 120}, {"2026-12-18T12:10:00", 120}, {"2026-12-18T13:00:30", 120},
                          {"2026-12-18T13:01:00", 121}, {"2026-12-18T15:00:00", 240}, {"2026-12-18T21:00:00", 240}};
    // A minute advances on the full minute and the two sessions join without a gap: 11:30 and
    // 13:00:30 are both 120, and 13:01 is 121. Clocks outside the sessions clamp to the nearest
    // end before them, or to 0 ahead of the open.
    for (const Case& c : cases) EXPECT_EQ(m.history.AxisMinute(0x21, At(c.clock)), c.minute) << c.clock;
    EXPECT_EQ(m.history.AxisPoints(0x21), 241);
    EXPECT_EQ(qs::IntradayPoints(m.history, 0x21, At("2026-12-18T08:00:00")), 1) << "one point before the open";
    // Points are the axis minute plus one, because minute 0 counts: 10:30 is minute 60, hence 61.
    EXPECT_EQ(qs::IntradayPoints(m.history, 0x21, At("2026-12-18T10:30:00")), 61);
    EXPECT_EQ(qs::IntradayPoints(m.history, 0x21, At("2026-12-18T16:00:00")), 241) << "every point after the close";
    // Brent's board: 420 morning minutes, then from 09:00.
    EXPECT_EQ(m.history.AxisPoints(0x01), 1321);
    EXPECT_EQ(m.history.AxisMinute(0x01, At("2026-12-18T08:00:00")), 420) << "the break maps to session 1's end";
    EXPECT_EQ(qs::IntradayPoints(m.history, 0x01, At("2026-12-18T10:30:00")), 511);
}

TEST(MarketHistory, TheMinuteStoreEndsAtTheQuoteAndDealsAddUpToItsVolume) {
    Market m("2026-12-18T10:30:00");
    // 200 seconds on is 10:33:20, axis minute 513. The 520 records asked for below therefore run
    // past the present, and the last one must still carry the quote's state forward.
    m.prices.AdvanceTo(m.start + 200);
    const auto& q = m.prices.At(kBrent);
    const auto minutes = m.history.Minutes(kBrent, 520);
    ASSERT_EQ(minutes.size(), 520u);
    EXPECT_EQ(minutes.back().price, q.last);
    EXPECT_EQ(minutes.back().volume, q.volume);
    EXPECT_EQ(minutes.back().bidVolumes, q.bidVol[0] + q.bidVol[1] + q.bidVol[2]);
    EXPECT_EQ(minutes.back().askVolumes, q.askVol[0] + q.askVol[1] + q.askVol[2]);
    // Volume is a running total for the day, not a per-minute amount, so it may stay level but
    // must not fall.
    for (std::size_t i = 1; i < minutes.size(); ++i) EXPECT_GE(minutes[i].volume, minutes[i - 1].volume) << i;
    const auto& deals = m.history.Deals(kBrent);
    ASSERT_FALSE(deals.empty());
    EXPECT_EQ(deals.back().volume, q.volume);
    EXPECT_EQ(deals.back().time, q.time);
    // The result runs from oldest to newest: its back is the newest deal and its front is the one
    // ten places earlier.
    const auto last = m.history.LastDeals(kBrent, 11);
    ASSERT_EQ(last.size(), 11u);
    EXPECT_EQ(last.back().volume, deals.back().volume);
    EXPECT_EQ(last.front().volume, deals[deals.size() - 11].volume);
    // An index as far out as 99999 yields empty results, not an error.
    EXPECT_TRUE(m.history.Minutes(99999, 5).empty());
    EXPECT_TRUE(m.history.Deals(99999).empty());
}

TEST(MarketHistory, AMinuteOpensWithItsFirstDealAndSpansItsDealsAQuietOneIsFlat) {
    Market m("2026-12-18T10:30:00");
    // The clock stops at 10:35:00, minute 515, so records 516 to 519 lie ahead of it and are sure
    // to include quiet minutes.
    m.prices.AdvanceTo(m.start + 300);
    const auto minutes = m.history.Minutes(kBrent, 520);
    ASSERT_EQ(minutes.size(), 520u);
    struct Span {
        std::int32_t open = 0, high = 0, low = 0;
    };
    // The expected spans are rebuilt from the deals alone, independently of the minute store. This
    // needs the ring to still hold the day's deals from the start; a dropped deal would change a
    // span or make a traded minute look quiet.
    std::vector<Span> spans(minutes.size());
    for (const auto& deal : m.history.Deals(kBrent)) {
        // Deals outside the 520 records are skipped, since their minute would index past the
        // spans.
        if (deal.minute < 0 || deal.minute >= 520) continue;
        Span& s = spans[std::size_t(deal.minute)];
        // An open of 0 marks a span without deals. The first deal sets the three prices together;
        // otherwise low would stay at 0, as no positive price is below it.
        if (s.open == 0) s = {deal.price, deal.price, deal.price};
        s.high = std::max(s.high, deal.price);
        s.low = std::min(s.low, deal.price);
    }
    int traded = 0, quiet = 0;
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        const auto& r = minutes[i];
        if (spans[i].open != 0) {
            ++traded;
            EXPECT_EQ(r.open, spans[i].open) << i;
            EXPECT_EQ(r.high, spans[i].high) << i;
            EXPECT_EQ(r.low, spans[i].low) << i;
        } else {
            ++quiet;
            EXPECT_EQ(r.open, r.price) << i;
            EXPECT_EQ(r.high, r.price) << i;
            EXPECT_EQ(r.low, r.price) << i;
        }
    }
    // Both branches must really have run, or the comparisons above could pass without checking
    // much.
    EXPECT_GT(traded, 100);
    EXPECT_GT(quiet, 0) << "the minutes after now";
}

TEST(IntradayReplies, TheMinuteReplyLaysOutCountDealsQuoteLotAndRecords) {
    Market m("2026-12-18T10:30:00");
    const auto& q = m.prices.At(kBrent);
    const Bytes reply = qs::IntradayReply(Head(0x0401), kBrent, m.start, m.universe, m.prices, m.history);
    const ByteReader in(reply);
    // Eleven deals of 18 bytes fill bytes 36 to 233, the quote follows, the lot is at 320 and the
    // records start at 322. With 511 records of 8 bytes the reply is 4410 bytes long.
    ASSERT_EQ(reply.size(), 322u + 511 * 8);
    EXPECT_EQ(*in.U16(0), 0x0401);
    EXPECT_EQ(*in.U16(2), 5);
    EXPECT_EQ(*in.I16(34), 511);
    EXPECT_EQ(*in.I32(252), q.high);
    EXPECT_EQ(*in.I32(256), q.low);
    EXPECT_EQ(*in.I32(260), q.last);
    EXPECT_EQ(*in.I16(320), 1) << "futures trade in single units";
    // Record 510 is the last of 511, at byte 322 + 4080 = 4402: price first, then the running
    // volume.
    EXPECT_EQ(*in.I32(322 + 510 * 8), q.last);
    EXPECT_EQ(*in.I32(322 + 510 * 8 + 4), q.volume);
    // The 11th deal (bytes 216-233) is the last trade: side, price, volume, time.
    const char side = char(*in.U8(216));
    EXPECT_TRUE(side == '+' || side == '-');
    EXPECT_EQ(*in.I32(218), q.last);
    EXPECT_EQ(*in.I32(222), q.volume);
    EXPECT_EQ(*in.I32(226), q.time);

    // 0x0403 keeps the same 322 bytes in front but doubles the record to 16 bytes, with the bid
    // and ask sums at offsets 8 and 12.
    const Bytes full = qs::IntradayReply(Head(0x0403), kBrent, m.start, m.universe, m.prices, m.history);
    ASSERT_EQ(full.size(), 322u + 511 * 16);
    const ByteReader f(full);
    EXPECT_EQ(*f.I32(322 + 510 * 16), q.last);
    EXPECT_EQ(*f.I32(322 + 510 * 16 + 8), q.bidVol[0] + q.bidVol[1] + q.bidVol[2]);
    EXPECT_EQ(*f.I32(322 + 510 * 16 + 12), q.askVol[0] + q.askVol[1] + q.askVol[2]);

    // 0x0402 leaves out deals, quote and lot: its 8-byte records follow the 36-byte head directly
    // and begin with the bid sum.
    const Bytes pairs = qs::IntradayReply(Head(0x0402), kBrent, m.start, m.universe, m.prices, m.history);
    ASSERT_EQ(pairs.size(), 36u + 511 * 8);
    EXPECT_EQ(*ByteReader(pairs).I32(36 + 510 * 8), q.bidVol[0] + q.bidVol[1] + q.bidVol[2]);

    // Without a contract the reply still has its full fixed part, with a count of 0 and no
    // records.
    const Bytes none = qs::IntradayReply(Head(0x0401), qs::Connection::kNoContract, m.start, m.universe, m.prices,
                                         m.history);
    ASSERT_EQ(none.size(), 322u);
    EXPECT_EQ(*ByteReader(none).I16(34), 0);
}

TEST(IntradayReplies, AStockHasFlagsByteZeroAndItsDealsCarryMinuteBidAndAsk) {
    Market m("2026-12-18T10:30:00");
    // Board 0 of a stock group holds its indices, so board 1 gives the first ordinary stock.
    const std::size_t stock = m.universe.Boards(0x20)[1].first;
    const std::uint8_t flags = m.universe.CodeRecord(stock).flags;
    EXPECT_EQ(flags, 0);
    const auto& q = m.prices.At(stock);
    const Bytes reply = qs::IntradayReply(Head(0x0401), stock, m.start, m.universe, m.prices, m.history);
    const ByteReader in(reply);
    EXPECT_EQ(*in.I16(320), 100);
    // A stock's deal uses the same 18 bytes differently: it starts with the axis minute where a
    // future has the side, and holds bid and ask from byte 226 where a future has the time. At
    // 10:30:00 the newest trade is still from 10:29, 59 minutes after 09:30.
    EXPECT_EQ(*in.I16(216), 59) << "the last trade was in 10:29";
    EXPECT_EQ(*in.I32(222), q.volume);
    EXPECT_EQ(*in.I32(226), q.bid[0]);
    // Bytes 230-231 of the ask; 232-233 are the deal's too, not the quote's row.
    std::int32_t ask = 0;
    std::memcpy(&ask, reply.data() + 230, 4);
    EXPECT_EQ(ask, q.ask[0]);
    EXPECT_EQ(*in.I16(234), 59) << "the quote's minute: its last trade's, 10:29";
}

TEST(IntradayReplies, AFuturesListReferenceIsThePreviousSettlementBelowMarket0x11) {
    Market m("2026-12-18T10:30:00");
    const Bytes list = qs::ContractListReply(Head(qs::kContractList), m.universe, 0, &m.prices);
    // Records of 47 bytes from byte 42; the reference is a record's last 4 bytes.
    std::int32_t reference = 0;
    // Record i belongs to contract i, so this reads at 42 + 3107 * 47 + 43 = 146114. That is not a
    // multiple of 4, and memcpy avoids a misaligned read.
    std::memcpy(&reference, list.data() + 42 + kBrent * 47 + 43, 4);
    EXPECT_EQ(reference, m.prices.At(kBrent).prevSettle);
    std::int32_t stockReference = 0;
    const std::size_t stock = m.universe.Boards(0x20)[1].first;
    std::memcpy(&stockReference, list.data() + 42 + stock * 47 + 43, 4);
    EXPECT_EQ(stockReference, m.universe.Contracts()[stock].referencePrice);
}

class IntradayServerTest : public ServerFixture {
protected:
    // Payloads of other types are read and dropped, up to 50 in a row. A check that something
    // arrives directly after a reply must therefore call ReadPayload itself.
    std::optional<Bytes> Next(TestClient& client, std::uint16_t type) {
        for (int i = 0; i < 50; ++i) {
            auto payload = client.ReadPayload();
            if (!payload) return std::nullopt;
            if (TypeOf(*payload) == type) return payload;
        }
        return std::nullopt;
    }
    // Built once, from the options of the first test that calls it, and then shared. Seed and
    // start must match the server's for the contract indices to agree, so a test that changes
    // either cannot use this copy.
    const qs::Universe& TheUniverse() {
        static const qs::Universe universe(options.seed, options.clockStart);
        return universe;
    }
};

TEST_F(IntradayServerTest, AReplyIsFollowedByAFuturesPushAndTheNextSeriesRequestReplacesIt) {
    StartServer();
    auto client = LoggedIn();
    const CONTRACTKEY brent = KeyOf(TheUniverse().Contracts()[kBrent]);
    ASSERT_TRUE(client->SendRequest(Request(0x0401, 40, brent)));
    const auto reply = Next(*client, 0x0401);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*ByteReader(*reply).I16(34), 511);
    // No trades are fed to this history; it serves just to turn clock times into axis minutes.
    const qs::MarketHistory axis(TheUniverse());
    // Read directly, not through Next, so that another payload slipping in between would fail the
    // test.
    const auto first = client->ReadPayload();
    ASSERT_TRUE(first);
    ASSERT_EQ(TypeOf(*first), 0x8500) << "the first push comes right after the reply";
    ASSERT_EQ(first->size(), 36u + 90 + 36);
    const ByteReader in(*first);
    EXPECT_EQ(*in.I16(34), 1);
    EXPECT_EQ(*in.I16(36), 0) << "row 0: the chart's key";
    EXPECT_EQ(*in.I16(38), axis.AxisMinute(0x01, *in.I32(72))) << "the last trade's minute";

    ASSERT_TRUE(client->SendRequest(Request(0x0403, 41, brent)));
    // Waiting for this reply also discards pushes of the old subscription that were queued ahead
    // of it.
    ASSERT_TRUE(Next(*client, 0x0403));
    for (int i = 0; i < 3; ++i) {
        // 61 seconds always crosses a minute boundary, so each round's push can be expected at
        // least one minute later.
        server->GetClock().Advance(61);
        const auto push = Next(*client, 0x8500);
        ASSERT_TRUE(push);
        EXPECT_EQ(SequenceOf(*push), 41) << "0x0403 replaced the 0x0401 subscription";
        const ByteReader p(*push);
        const int minute = axis.AxisMinute(0x01, *p.I32(72));
        EXPECT_EQ(*p.I16(38), minute) << "pushed minutes are on the terminal's axis";
        // The push right after the reply may still show the last trade before the 10:30 start,
        // from 10:29: 420 + 89 = 509.
        EXPECT_GE(minute, 509 + i) << "the first is the one right after the 0x0403 reply";
    }
}

TEST_F(IntradayServerTest, AStockSubscriptionPushesTheStockForm) {
    StartServer();
    auto client = LoggedIn();
    const std::size_t stock = TheUniverse().Boards(0x10)[1].first;
    ASSERT_TRUE(client->SendRequest(Request(0x0401, 50, KeyOf(TheUniverse().Contracts()[stock]))));
    ASSERT_TRUE(Next(*client, 0x0401));
    const auto push = client->ReadPayload();
    ASSERT_TRUE(push);
    EXPECT_EQ(TypeOf(*push), 0x0500);
    // The stock form ends after its 90-byte row, 126 bytes in total; the futures form has 36 bytes
    // more.
    EXPECT_EQ(push->size(), 36u + 90);
}
