// The ticks of a futures contract: the first reply in the futures layout
// with the day's deals as ticks ending at the quote, older pages running
// into the previous trading day without gap or duplicate, one push per
// trade, and requests that name no contract.
#include <cstring>

#include "ServerFixture.h"
#include "TickReplies.h"
#include "analysis/BarRecord.h"
#include "session/ByteReader.h"
#include "session/ByteWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// An index into the contract list, used both in the requests and to look up the server's own data.
constexpr std::uint32_t kBrent = 3107;

class TickRepliesTest : public ServerFixture {
protected:
    // Builds a tick request: the head, then the market byte, the contract index and two zero
    // bytes. A negative count travels as its 16-bit two's complement, so -20 is sent as 65516.
    static Bytes Request(std::uint16_t word, std::uint16_t sequence, std::int16_t count, std::uint8_t market,
                         std::uint32_t index) {
        REQUESTHEAD head;
        head.type = word;
        head.sequence = sequence;
        head.count = std::uint16_t(count);
        ByteWriter out;
        out.Record(head).U8(market).I32(std::int32_t(index)).U8(0).U8(0);
        return out.Take();
    }
    // Passes over messages of another type or sequence, such as pushes that arrive in between, and
    // gives up after 60 reads. With a silent server each read first runs into its own timeout.
    static std::optional<Bytes> ReadType(TestClient& client, std::uint16_t type, std::uint16_t sequence) {
        for (int i = 0; i < 60; ++i)
            if (auto p = client.ReadPayload(); p && ByteReader(*p).U16(0) == type && ByteReader(*p).U16(2) == sequence)
                return p;
        return std::nullopt;
    }
    // Copies n records without checking the payload's size, so callers compare the size with the
    // count first. A zero or negative n gives an empty list.
    static std::vector<BARRECORD> Records(const Bytes& p, std::size_t at, int n) {
        std::vector<BARRECORD> out(std::size_t(std::max(0, n)));
        if (n > 0) std::memcpy(out.data(), p.data() + at, std::size_t(n) * sizeof(BARRECORD));
        return out;
    }
};

TEST(TickRecords, DealsBecomeTicksByKind) {
    std::vector<qs::MarketHistory::Deal> deals(2);
    deals[0].time = 100;
    deals[0].price = 6250;
    deals[0].volume = 10;
    deals[0].openIntChange = 4;
    deals[0].bid = 6249;
    deals[0].ask = 6251;
    deals[0].side = '-';
    deals[1] = deals[0];
    deals[1].time = 101;
    deals[1].volume = 16;
    deals[1].openIntChange = -2;
    deals[1].side = '+';
    // Deal volumes are running totals, and a tick keeps both forms: close holds the total (10) and
    // volume the step (10, then 16 - 10 = 6). Extra is the open interest carried forward from
    // 1000: 1000 + 4 = 1004, then 1004 - 2 = 1002. The top byte of low is 'B' for side '-' and 'S'
    // for '+'.
    const auto futures = qs::DayTicks(deals, '1', 1000);
    ASSERT_EQ(futures.size(), 2u);
    EXPECT_EQ(futures[0].open, 6250);
    EXPECT_EQ(futures[0].close, 10);
    EXPECT_EQ(futures[0].volume, 10);
    EXPECT_EQ(futures[0].high, 4);
    EXPECT_EQ(futures[0].extra, 1004);
    EXPECT_EQ(futures[0].low & 0xFFFF, 7);  // (10 + 4) / 2 opened
    EXPECT_EQ(char(std::uint32_t(futures[0].low) >> 24), 'B');
    EXPECT_EQ(futures[1].volume, 6);
    EXPECT_EQ(futures[1].extra, 1002);
    EXPECT_EQ(char(std::uint32_t(futures[1].low) >> 24), 'S');
    // For market 'A' the same fields mean something else: open is the rounded middle of bid and
    // ask, high the bid and volume the ask.
    const auto mid = qs::DayTicks(deals, 'A', 0);
    EXPECT_EQ(mid[0].open, 6250);  // (6249 + 6251 + 1) / 2
    EXPECT_EQ(mid[0].high, 6249);
    EXPECT_EQ(mid[0].volume, 6251);
}

TEST(TickRecords, MinuteBarsBecomeTicksThatSumToThem) {
    const std::vector<BARRECORD> minutes = {{1000, 60, 61, 59, 60, 5, 900},  {1060, 60, 62, 60, 62, 7, 900},
                                            {1120, 62, 62, 62, 62, 0, 900},  {1180, 62, 62, 58, 58, 3, 900},
                                            {1240, 58, 58, 58, 58, 0, 900}};
    // Three of the five minutes have volume. Each tick takes its minute's closing price, and close
    // adds up the volumes: 5 + 7 + 3 = 15. The rising minute (60 to 62) is marked 'S' and the
    // falling one (62 to 58) 'B', in line with the deal sides above.
    const auto ticks = qs::MinuteTicks(minutes, 900, '1');
    ASSERT_EQ(ticks.size(), 3u) << "minutes without trades make no tick";
    EXPECT_EQ(ticks[0].time, 1000);
    EXPECT_EQ(ticks[1].open, 62);
    EXPECT_EQ(ticks[1].volume, 7);
    EXPECT_EQ(ticks[2].close, 15);
    EXPECT_EQ(ticks[2].extra, 900);
    EXPECT_EQ(char(std::uint32_t(ticks[1].low) >> 24), 'S');
    EXPECT_EQ(char(std::uint32_t(ticks[2].low) >> 24), 'B');
}

TEST_F(TickRepliesTest, FirstReplyOlderPagesIntoYesterdayAndOnePushPerTrade) {
    StartServer();
    auto client = Connect();
    ASSERT_TRUE(client->Login(kUser, kPassword));
    qs::PriceModel::Quote quote;
    std::size_t dealCount = 0;
    std::uint8_t market = 0;
    // Quote, deal count and market byte are read in one Call, so they describe the same state of
    // the server.
    server->Call([&](qs::Server& s) {
        quote = s.Prices().At(kBrent);
        dealCount = s.History().Deals(kBrent).size();
        market = s.GetUniverse().Contracts()[kBrent].market;
    });
    // With more than 20 deals the first reply cannot use up the day, so the older pages still have
    // some of today's deals to deliver.
    ASSERT_GT(dealCount, 20u);
    client->SendRequest(Request(0x89A3, 40, -20, market, kBrent));
    const auto first = ReadType(*client, 0x89A3, 40);
    ASSERT_TRUE(first);
    const ByteReader in(*first);
    EXPECT_EQ(in.I32(252), std::int32_t(quote.volume));
    const int m = in.I16(310).value_or(0), n = in.I16(312).value_or(0);
    ASSERT_EQ(n, 20);
    // The ticks follow m entries of eight bytes, so their offset moves with m. With m = 0 the
    // reply is 314 + 28 * 20 = 874 bytes long.
    ASSERT_EQ(first->size(), 314u + 8u * std::size_t(m) + 28u * 20u);
    std::vector<BARRECORD> all = Records(*first, 314 + 8 * std::size_t(m), n);
    EXPECT_EQ(all.back().close, std::int32_t(quote.volume)) << "the ticks end at the quote";
    EXPECT_EQ(all.back().open, quote.last);
    // Older pages until a short one: today's deals, then yesterday's minutes.
    std::uint16_t sequence = 41;
    for (int pages = 0;; ++pages) {
        ASSERT_LT(pages, 200);
        // The request names no position; successive pages differ in their sequence alone, so the
        // server has to remember how far back this client has read.
        client->SendRequest(Request(0x89A2, sequence, -2000, market, kBrent));
        const auto older = ReadType(*client, 0x89A2, sequence++);
        ASSERT_TRUE(older);
        const int count = ByteReader(*older).I16(34).value_or(-1);
        ASSERT_EQ(older->size(), 36u + 28u * std::size_t(count));
        const auto page = Records(*older, 36, count);
        // Each page is older than what is already held, so it goes in front and the list stays in
        // time order.
        all.insert(all.begin(), page.begin(), page.end());
        if (count < 2000) break;
    }
    EXPECT_GT(all.size(), dealCount) << "older ticks run into the previous trading day";
    for (std::size_t i = 1; i < all.size(); ++i) ASSERT_LE(all[i - 1].time, all[i].time) << i;
    // Counting dealCount back from the end lands on the day's first deal only if no deal was lost
    // or repeated between pages. With 300 deals among 1000 ticks, that is index 700.
    const std::size_t today = all.size() - dealCount;
    EXPECT_LT(all[today - 1].time, all[today].time) << "yesterday ends before the day's first deal";
}

TEST_F(TickRepliesTest, PushesCarryEveryTradeInOrder) {
    StartServer();
    auto client = Connect();
    ASSERT_TRUE(client->Login(kUser, kPassword));
    std::size_t before = 0;
    std::uint8_t market = 0;
    server->Call([&](qs::Server& s) {
        before = s.History().Deals(kBrent).size();
        market = s.GetUniverse().Contracts()[kBrent].market;
    });
    client->SendRequest(Request(0x89A1, 50, -10, market, kBrent));
    ASSERT_TRUE(ReadType(*client, 0x89A1, 50));
    server->Call([](qs::Server& s) { s.GetClock().Advance(90); });
    std::vector<qs::MarketHistory::Deal> deals;
    server->Call([&](qs::Server& s) { deals = s.History().Deals(kBrent); });
    // Without a new trade the loop below would check nothing and still pass.
    ASSERT_GT(deals.size(), before);
    for (std::size_t k = before; k < deals.size(); ++k) {
        // Pushes come under type 0x8500 with the sequence of the request that started them, here
        // 50. ReadType does not skip a push of that kind, so a missing or misplaced trade shows up
        // as a mismatch with deals[k].
        const auto push = ReadType(*client, 0x8500, 50);
        ASSERT_TRUE(push) << k;
        const ByteReader in(*push);
        ASSERT_EQ(push->size(), 36u + 90u + 36u);
        EXPECT_EQ(in.I16(34), 1);
        // Price, volume and time sit at bytes 64, 68 and 72 of the 162-byte push; the volume is
        // the day's running total, as in the deal.
        EXPECT_EQ(in.I32(36 + 28), deals[k].price);
        EXPECT_EQ(in.I32(36 + 32), deals[k].volume);
        EXPECT_EQ(in.I32(36 + 36), deals[k].time);
    }
}

TEST_F(TickRepliesTest, ARequestNamingNoContractGetsNoTicks) {
    StartServer();
    auto client = Connect();
    ASSERT_TRUE(client->Login(kUser, kPassword));
    // The index lies outside the list. The request is still answered, in the usual layout with a
    // tick count of 0, so a client is not left waiting.
    client->SendRequest(Request(0x89A3, 60, -20, 0x01, 99999999));
    const auto first = ReadType(*client, 0x89A3, 60);
    ASSERT_TRUE(first);
    EXPECT_EQ(ByteReader(*first).I16(312), 0);
    client->SendRequest(Request(0x89A1, 61, -20, 0x7E, kBrent));  // the market byte disagrees
    const auto only = ReadType(*client, 0x89A1, 61);
    ASSERT_TRUE(only);
    EXPECT_EQ(ByteReader(*only).I16(34), 0);
    EXPECT_EQ(only->size(), 36u);
}

}  // namespace
