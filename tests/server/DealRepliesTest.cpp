// The day's deals of a contract: in time order, no price 0, ending at the
// quote's last price and volume; new trades pushed after them.
#include <cstring>

#include "ServerFixture.h"
#include "session/ByteReader.h"
#include "session/ByteWriter.h"
#include "tables/QuoteRecords.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class DealRepliesTest : public ServerFixture {};

TEST_F(DealRepliesTest, ADaysDealsEndAtTheQuoteAndNewTradesArePushed) {
    StartServer();
    auto client = Connect();
    ASSERT_TRUE(client->Login(kUser, kPassword));
    std::size_t stock = 0;
    CONTRACTKEY key;
    qs::PriceModel::Quote quote;
    // The quote is copied out before the clock moves, so it stays a picture of the market at the
    // time of the request. The deals in the reply are measured against it, and so is the volume of
    // the later push.
    server->Call([&](qs::Server& s) {
        stock = s.GetUniverse().Boards(0x20)[1].first + 3;
        const auto& c = s.GetUniverse().Contracts()[stock];
        key.market = c.market;
        // Blanks fill the code first, so one shorter than six characters ends in blanks. The copy
        // is capped at six bytes.
        std::memset(key.code, ' ', 6);
        std::memcpy(key.code, c.code.data(), std::min<std::size_t>(c.code.size(), 6));
        quote = s.Prices().At(stock);
    });
    REQUESTHEAD head;
    head.type = 0x0201;
    head.sequence = 31;
    head.count = 1;
    ByteWriter out;
    out.Record(head).Record(key);
    client->SendRequest(out.Take());
    std::optional<Bytes> reply;
    // Payloads of other types may come first and are dropped. A read that gives nothing also uses
    // up one of the 20 tries, so a missing reply ends in the assertion below.
    for (int i = 0; i < 20 && !reply; ++i)
        if (auto p = client->ReadPayload(); p && ByteReader(*p).U16(0) == 0x0201) reply = p;
    ASSERT_TRUE(reply);
    const ByteReader in(*reply);
    const int n = in.I16(34).value_or(0);
    ASSERT_GT(n, 10);
    // The count sits at 34 and 18-byte records start at 36, so 11 deals would make 36 + 198 = 234
    // bytes.
    ASSERT_EQ(reply->size(), 36u + 18u * std::size_t(n));
    std::int16_t minute = -1;
    for (int i = 0; i < n; ++i) {
        const std::size_t at = 36 + 18 * std::size_t(i);
        EXPECT_NE(in.I32(at + 2), 0) << i;
        // Equal minutes pass, since several deals can share one; the start value of -1 admits a
        // first deal at minute 0.
        EXPECT_GE(*in.I16(at), minute);
        minute = *in.I16(at);
    }
    const std::size_t lastAt = 36 + 18 * std::size_t(n - 1);
    EXPECT_EQ(in.I32(lastAt + 2), quote.last);
    EXPECT_EQ(in.I32(lastAt + 6), std::int32_t(quote.volume)) << "the day's deals sum to the quote's volume";
    server->Call([](qs::Server& s) { s.GetClock().Advance(120); });
    std::optional<Bytes> push;
    for (int i = 0; i < 50 && !push; ++i)
        if (auto p = client->ReadPayload(); p && ByteReader(*p).U16(0) == 0x0500 && ByteReader(*p).U16(2) == 31) push = p;
    ASSERT_TRUE(push);
    const ByteReader pushed(*push);
    const int k = pushed.I16(34).value_or(0);
    ASSERT_GT(k, 0);
    const std::size_t newest = 36 + sizeof(QUOTEPUSH) * std::size_t(k - 1);
    qs::PriceModel::Quote now;
    server->Call([&](qs::Server& s) { now = s.Prices().At(stock); });
    // A field missing from a short push reads as 0 and fails here, though it would pass the upper
    // bound below. The bound is not an equality because the model may have traded on after the
    // push was made.
    EXPECT_GT(pushed.I32(newest + offsetof(QUOTEPUSH, volume)).value_or(0), std::int32_t(quote.volume));
    EXPECT_LE(pushed.I32(newest + offsetof(QUOTEPUSH, volume)).value_or(0), std::int32_t(now.volume));
}

}  // namespace
