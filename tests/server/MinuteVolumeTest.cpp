// The minute records of a server started in mid-session, a few minutes after
// the start: every chart's series that counts cumulative volume shows the
// first live minutes at the pace of the played ones before them, and each
// minute's share is what the model traded in it.
#include <algorithm>
#include <cstring>

#include "MarketHistory.h"
#include "ServerFixture.h"
#include "session/ByteReader.h"
#include "session/ByteWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBrent = 3107;

std::time_t At(const char* clock) { return *qs::ParseClock(clock); }

class MinuteVolumeTest : public ServerFixture {
protected:
    // The day's cumulative volume of a contract's deals before `when`, as the model traded them.
    std::int64_t DealtBefore(std::size_t contract, std::time_t when) {
        std::int64_t volume = 0;
        server->Call([&](qs::Server& s) {
            for (const auto& deal : s.History().Deals(contract))
                if (deal.time < when) volume = deal.volume;
        });
        return volume;
    }
};

std::int64_t Median(std::vector<std::int64_t> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

TEST_F(MinuteVolumeTest, TheFirstLiveMinutesTradeAtThePaceOfThePlayedOnes) {
    StartServer();  // at 10:30: the day up to here is played back
    auto client = LoggedIn();
    server->Call([](qs::Server& s) { s.GetClock().Advance(150); });  // to 10:32:30
    SettleServer();
    std::size_t index = 0, stock = 0;
    server->Call([&](qs::Server& s) {
        index = s.GetUniverse().Boards(0x10)[0].first;
        stock = s.GetUniverse().Boards(0x21)[1].first + 2;
    });
    struct Case {
        const char* what;
        std::uint16_t type;
        std::size_t contract;
        std::size_t countAt, recordsAt, stride;  // the volume is each record's second field
        bool stockAxis;  // counted on the stock sessions' fixed axis, not the contract's board's
    };
    const Case cases[] = {
        {"a futures minute chart", 0x0401, kBrent, 34, 322, 8, false},
        {"a futures day of minutes", 0x0F00, kBrent, 42, 44, 20, false},
        {"a stock in the four-contract page", 0x0D00, stock, 36, 126, 8, false},
        {"the Shanghai market chart", 0x0600, index, 116, 118, 8, true},
    };
    std::uint16_t sequence = 70;
    for (const Case& c : cases) {
        ByteWriter request;
        REQUESTHEAD head;
        head.type = c.type;
        head.sequence = ++sequence;
        head.count = c.type == 0x0F00 ? 2 : 1;
        request.Record(head).Record(KeyOf(c.contract));
        if (c.type == 0x0F00) request.I32(20261218).Zeros(3);
        ASSERT_TRUE(client->SendRequest(request.Take())) << c.what;
        const auto reply = Await(*client, c.type, sequence);
        ASSERT_TRUE(reply) << c.what;
        const ByteReader in(*reply);
        const int n = in.I16(c.countAt).value_or(0);
        std::vector<std::int64_t> cumulative;
        for (int i = 0; i < n; ++i) cumulative.push_back(in.I32(c.recordsAt + c.stride * std::size_t(i) + 4).value_or(-1));
        // The points of the minutes 10:30 and 10:31, the first two the live market traded whole.
        int live = 0;
        server->Call([&](qs::Server& s) {
            const qs::Sessions axis = c.stockAxis ? qs::Universe::StockSessions()
                                                  : s.History().AxisSessions(s.GetUniverse().Contracts()[c.contract].market);
            live = qs::MarketHistory::AxisMinute(axis, At("2026-12-18T10:30:00"));
        });
        ASSERT_GE(live, 30) << c.what;
        ASSERT_EQ(n, live + 3) << c.what << ": up to 10:32";
        const auto minuteVolume = [&](int p) { return cumulative[std::size_t(p)] - cumulative[std::size_t(p - 1)]; };
        std::vector<std::int64_t> played;
        for (int p = live - 30; p < live; ++p) played.push_back(minuteVolume(p));
        const std::int64_t usual = Median(played);
        ASSERT_GT(usual, 0) << c.what << ": the half hour before the start traded";
        for (int p = live; p < live + 2; ++p) {
            EXPECT_LT(minuteVolume(p), 4 * usual) << c.what << ", point " << p << ": no tower at the start";
            EXPECT_GT(4 * minuteVolume(p), usual) << c.what << ", point " << p;
        }
        if (c.type == 0x0600) continue;  // an index's volume is its group's, in lots
        EXPECT_EQ(minuteVolume(live + 1), DealtBefore(c.contract, At("2026-12-18T10:32:00")) -
                                              DealtBefore(c.contract, At("2026-12-18T10:31:00")))
            << c.what << ": 10:31 holds the deals of 10:31";
        EXPECT_EQ(minuteVolume(live - 1), DealtBefore(c.contract, At("2026-12-18T10:30:00")) -
                                              DealtBefore(c.contract, At("2026-12-18T10:29:00")))
            << c.what << ": 10:29 holds its played deal";
    }
}
