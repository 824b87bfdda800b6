// Every data reply and push carries the two markets' index totals in head
// bytes 4-27: the Shenzhen main index at 4, the Shanghai one at 16, each as
// value, volume and amount.
#include <cstring>

#include "Replies.h"
#include "ServerFixture.h"
#include "session/ByteReader.h"
#include "session/ByteWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class HeadTotalsTest : public ServerFixture {
protected:
    struct Totals {
        std::int32_t value = 0, volume = 0, amount = 0;
    };

    // The main indexes (first contract of board 0) as the model has them now.
    void ReadIndexes(Totals& shenzhen, Totals& shanghai) {
        // Both indexes are read in a single call, so the two sets of totals belong to the same
        // state of the market. Volume and amount are cut to 32 bits, the width of the head's
        // fields.
        server->Call([&](qs::Server& s) {
            for (auto [group, out] : {std::pair{0x20, &shenzhen}, std::pair{0x10, &shanghai}}) {
                const auto& q = s.Prices().At(s.GetUniverse().Boards(std::uint8_t(group))[0].first);
                *out = {q.last, std::int32_t(q.volume), std::int32_t(q.amount)};
            }
        });
    }

    // Builds a request for one contract, given by its position in the universe. The count may be
    // negative and travels as its 16-bit pattern: -60 is sent as 65476. The sequence is what Await
    // later uses to pick out the answer.
    Bytes Request(std::uint16_t type, std::uint16_t sequence, std::int16_t count, std::size_t contract) {
        CONTRACTKEY key;
        server->Call([&](qs::Server& s) {
            const auto& c = s.GetUniverse().Contracts()[contract];
            key.market = c.market;
            std::memcpy(key.code, c.code.data(), std::min<std::size_t>(c.code.size(), 6));
        });
        REQUESTHEAD head;
        head.type = type;
        head.sequence = sequence;
        head.count = std::uint16_t(count);
        ByteWriter out;
        out.Record(head).Record(key);
        return out.Take();
    }

    // Compares the six fields with the given totals; the label tells in a failure message which
    // payload was wrong.
    static void ExpectTotals(const Bytes& payload, const Totals& shenzhen, const Totals& shanghai, const char* what) {
        const ByteReader in(payload);
        EXPECT_EQ(in.I32(4), shenzhen.value) << what;
        EXPECT_EQ(in.I32(8), shenzhen.volume) << what;
        EXPECT_EQ(in.I32(12), shenzhen.amount) << what;
        EXPECT_EQ(in.I32(16), shanghai.value) << what;
        EXPECT_EQ(in.I32(20), shanghai.volume) << what;
        EXPECT_EQ(in.I32(24), shanghai.amount) << what;
    }
};

TEST_F(HeadTotalsTest, BarQuoteAndPushRepliesCarryBothMainIndexes) {
    StartServer();
    auto client = LoggedIn();
    std::size_t stock = 0;
    server->Call([&](qs::Server& s) { stock = s.GetUniverse().Boards(0x10)[1].first + 5; });

    client->SendRequest(Request(0x0983, 41, -60, stock));
    const auto bars = Await(*client, 0x0983, 41);
    Totals shenzhen, shanghai;
    // The totals are read after the bar reply and used again for the quote reply. That works as
    // long as the market stands still until the clock is advanced further down.
    ReadIndexes(shenzhen, shanghai);
    ASSERT_TRUE(bars);
    // Guards against an empty market, where a head left at zero would match totals of zero.
    ASSERT_GT(shanghai.value, 0);
    ASSERT_GT(shenzhen.volume, 0);
    ExpectTotals(*bars, shenzhen, shanghai, "bar reply");

    client->SendRequest(Request(0x0300, 42, 1, stock));
    const auto quote = Await(*client, 0x0300, 42);
    ASSERT_TRUE(quote);
    ExpectTotals(*quote, shenzhen, shanghai, "quote reply");

    // The market moves; the push carries the totals of when it was sent.
    server->Call([](qs::Server& s) { s.GetClock().Advance(90); });
    // The push comes under the sequence of the quote request, 42, not that of the earlier bar
    // request.
    const auto push = Await(*client, 0x0500, 42);
    ASSERT_TRUE(push);
    Totals movedShenzhen, movedShanghai;
    ReadIndexes(movedShenzhen, movedShanghai);
    // Proves that the market has moved; otherwise a push still carrying the old totals would pass
    // the comparison below.
    EXPECT_GT(movedShanghai.volume, shanghai.volume);
    ExpectTotals(*push, movedShenzhen, movedShanghai, "push");
}

TEST_F(HeadTotalsTest, SessionAnswersWithoutAReplyHeadStayAsTheyAre) {
    EXPECT_FALSE(qs::HasReplyHead(qs::LoginAccepted()));
    EXPECT_FALSE(qs::HasReplyHead(qs::StatusNotice("用户名或密码错误")));
    REQUESTHEAD head;
    EXPECT_FALSE(qs::HasReplyHead(qs::ServerNoticeReply(head, "notice")));
    // A bare payload of 40 zero bytes is enough, since changing the type alone changes the answer.
    // The type is little-endian: bytes 00 03 read as 0x0300, the quote reply.
    Bytes reply(40, 0);
    reply[0] = 0x00, reply[1] = 0x03;
    EXPECT_TRUE(qs::HasReplyHead(reply));
    reply[1] = 0x91;  // 0x9100 reads as a status notice
    EXPECT_FALSE(qs::HasReplyHead(reply));
}

}  // namespace
