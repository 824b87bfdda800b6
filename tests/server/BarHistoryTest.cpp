// The bar history of the K-line charts: past weekdays ending at the previous
// close, today's bar from the quote, weeks and months aggregated, the
// futures words' times, and paging through a connection's cursor.
#include <cstring>
#include <ctime>
#include <optional>
#include <set>

#include "BarHistory.h"
#include "ServerFixture.h"
#include "session/ByteWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kBrent = 3107;

struct Market {
    explicit Market(const char* clock)
        : start(*qs::ParseClock(clock)), universe(1, start), history(universe), prices(universe, 1, start, &history) {}
    std::time_t start;
    qs::Universe universe;
    qs::MarketHistory history;
    qs::PriceModel prices;
};

int Weekday(std::int32_t date) {
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100;
    tm.tm_hour = 12;
    std::mktime(&tm);
    return tm.tm_wday;
}

TEST(BarHistory, PastWeekdaysEndAtThePreviousCloseAndTodayIsTheQuote) {
    Market m("2026-12-18T10:30:00");
    const auto& quote = m.prices.At(kBrent);
    ASSERT_NE(quote.last, 0);
    const auto days = qs::DailyBars(m.universe, kBrent, quote, 7);
    ASSERT_GT(days.size(), 700u);
    EXPECT_LT(days.size(), 800u);
    const BARRECORD& yesterday = days[days.size() - 2];
    EXPECT_EQ(yesterday.time, 20261217);
    EXPECT_EQ(yesterday.close, quote.prevClose);
    EXPECT_EQ(yesterday.extra, quote.prevOpenInt);
    const BARRECORD& today = days.back();
    EXPECT_EQ(today.time, 20261218);
    EXPECT_EQ(today.close, quote.last);
    EXPECT_EQ(today.high, quote.high);
    EXPECT_EQ(today.volume, quote.volume);
    for (std::size_t i = 0; i < days.size(); ++i) {
        const int wd = Weekday(days[i].time);
        EXPECT_TRUE(wd >= 1 && wd <= 5) << days[i].time;
        EXPECT_GE(days[i].low, 1);
        EXPECT_LE(days[i].low, std::min(days[i].open, days[i].close));
        EXPECT_GE(days[i].high, std::max(days[i].open, days[i].close));
        if (i > 0) {
            EXPECT_LT(days[i - 1].time, days[i].time);
        }
    }
    // One seed, the same history; another seed another.
    EXPECT_EQ(std::memcmp(qs::DailyBars(m.universe, kBrent, quote, 7).data(), days.data(), days.size() * 28), 0);
    EXPECT_NE(qs::DailyBars(m.universe, kBrent, quote, 8)[0].close, days[0].close);
}

TEST(BarHistory, WeeksAndMonthsAggregateTheirDays) {
    const std::vector<BARRECORD> days = {
        {20261130, 10, 12, 9, 11, 1, 5},  // Monday
        {20261201, 11, 15, 10, 14, 2, 6},  // Tuesday, a new month
        {20261204, 14, 14, 8, 9, 3, 7},   // Friday
        {20261207, 9, 10, 9, 10, 4, 8},   // next Monday
    };
    const auto weeks = qs::AggregateBars(days, 9);
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].time, 20261204);
    EXPECT_EQ(weeks[0].open, 10);
    EXPECT_EQ(weeks[0].high, 15);
    EXPECT_EQ(weeks[0].low, 8);
    EXPECT_EQ(weeks[0].close, 9);
    EXPECT_EQ(weeks[0].volume, 6);
    EXPECT_EQ(weeks[0].extra, 7);
    const auto months = qs::AggregateBars(days, 10);
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].time, 20261130);
    EXPECT_EQ(months[1].time, 20261207);
    EXPECT_EQ(months[1].volume, 9);
    auto seconds = weeks;
    qs::DatesToSeconds(seconds, 9);
    EXPECT_EQ(seconds[0].time, *qs::ParseClock("2026-11-30T01:00:00"));
    seconds = months;
    qs::DatesToSeconds(seconds, 10);
    EXPECT_EQ(seconds[1].time, *qs::ParseClock("2026-12-01T01:00:00"));
    EXPECT_EQ(qs::BarWordPeriod(0x8920), 8);
    EXPECT_EQ(qs::BarWordPeriod(0x0982), 9);
    EXPECT_EQ(qs::BarWordPeriod(0x0993), 10);
    EXPECT_EQ(qs::BarWordPeriod(0x0953), 5);
    EXPECT_EQ(qs::BarWordPeriod(0x89B3), 1);
    EXPECT_EQ(qs::BarWordPeriod(0x09C1), 2);
    EXPECT_EQ(qs::BarWordPeriod(0x0972), 7);
    EXPECT_EQ(qs::BarWordPeriod(0x0903), 0) << "a word of no period";
    EXPECT_EQ(qs::BarWordPeriod(0x0913), -1);
    EXPECT_EQ(qs::BarWordPeriod(0x0950), -1);
    EXPECT_EQ(qs::BarWordPeriod(0x0500), -1);
}

class BarServerTest : public ServerFixture {
protected:
    std::optional<Bytes> Next(TestClient& client, std::uint16_t type) {
        for (int i = 0; i < 50; ++i) {
            auto payload = client.ReadPayload();
            if (!payload) return std::nullopt;
            if (ByteReader(*payload).U16(0).value_or(0) == type) return payload;
        }
        return std::nullopt;
    }
    const qs::Universe& TheUniverse() {
        static const qs::Universe universe(options.seed, options.clockStart);
        return universe;
    }
    static Bytes StockRequest(std::uint16_t word, std::uint16_t sequence, std::int16_t count, const qs::Instrument& c) {
        Bytes b(19, 0);
        std::memcpy(&b[0], &word, 2);
        std::memcpy(&b[2], &sequence, 2);
        std::memcpy(&b[4], &count, 2);
        b[12] = c.market;
        std::memset(&b[13], ' ', 6);
        std::memcpy(&b[13], c.code.data(), std::min<std::size_t>(6, c.code.size()));
        return b;
    }
    static Bytes FuturesRequest(std::uint16_t word, std::uint16_t sequence, std::int16_t count, std::uint32_t index) {
        Bytes b(19, 0);
        std::memcpy(&b[0], &word, 2);
        std::memcpy(&b[2], &sequence, 2);
        std::memcpy(&b[4], &count, 2);
        b[12] = 0x01;
        std::memcpy(&b[13], &index, 4);
        return b;
    }
};

TEST_F(BarServerTest, OlderPagesRunToTheEndWithoutGapOrDuplicate) {
    StartServer();
    auto client = LoggedIn();
    const std::size_t stock = TheUniverse().Boards(0x10)[0].first;
    const qs::Instrument& c = TheUniverse().Contracts()[stock];
    ASSERT_TRUE(client->SendRequest(StockRequest(0x920, 11, -150, c)));
    const auto first = Next(*client, 0x920);
    ASSERT_TRUE(first);
    const ByteReader in(*first);
    ASSERT_EQ(*in.I16(116), 150);
    ASSERT_EQ(first->size(), 118u + 150 * 28);
    EXPECT_EQ(*in.I32(118 + 149 * 28), 20261218) << "today's bar last";
    std::set<std::int32_t> times;
    std::int32_t oldest = *in.I32(118);
    for (int i = 0; i < 150; ++i) times.insert(*in.I32(118 + 28 * std::size_t(i)));
    int pages = 0;
    for (;;) {
        ASSERT_TRUE(client->SendRequest(StockRequest(0x912, std::uint16_t(12 + pages), -200, c)));
        const auto older = Next(*client, 0x912);
        ASSERT_TRUE(older);
        const ByteReader r(*older);
        const int n = *r.I16(34);
        ASSERT_EQ(older->size(), 36u + 28 * std::size_t(n));
        if (n > 0) {
            EXPECT_LT(*r.I32(36 + 28 * std::size_t(n - 1)), oldest) << "just older than those sent";
        }
        for (int i = 0; i < n; ++i) EXPECT_TRUE(times.insert(*r.I32(36 + 28 * std::size_t(i))).second);
        if (n > 0) oldest = *r.I32(36);
        ++pages;
        if (n < 200) break;
        ASSERT_LT(pages, 10);
    }
    EXPECT_GT(times.size(), 700u);
    // Words 1 and 3 start over from the newest.
    ASSERT_TRUE(client->SendRequest(StockRequest(0x911, 30, -5, c)));
    const auto again = Next(*client, 0x911);
    ASSERT_TRUE(again);
    EXPECT_EQ(*ByteReader(*again).I32(36 + 4 * 28), 20261218);
}

TEST_F(BarServerTest, FuturesFirstReplyCarriesQuoteMinutesAndSecondsBars) {
    StartServer();
    auto client = LoggedIn();
    ASSERT_TRUE(client->SendRequest(FuturesRequest(0x8920, 21, -10, kBrent)));
    const auto reply = Next(*client, 0x8920);
    ASSERT_TRUE(reply);
    const ByteReader in(*reply);
    const int m = *in.I16(310), n = *in.I16(312);
    EXPECT_GE(m, 1);
    ASSERT_EQ(n, 10);
    ASSERT_EQ(reply->size(), 314u + 8 * std::size_t(m) + 28 * 10);
    const std::size_t bars = 314 + 8 * std::size_t(m);
    EXPECT_EQ(*in.I32(bars + 9 * 28), *qs::ParseClock("2026-12-18T01:00:00"));
    EXPECT_EQ(*in.I32(bars + 9 * 28 + 16), *in.I32(220 + 28)) << "today's close is the quote's last";
    EXPECT_EQ(*in.I32(252), *in.I32(bars + 9 * 28 + 20)) << "day volume at 252";
    EXPECT_EQ(*in.I16(308), *in.I16(220 + 88)) << "the lot ends the quote block";
    EXPECT_GT(*in.I32(38 + 10 * 18 + 2), 0) << "the newest of eleven deals";
    // The request is the page's bar subscription: the quote is pushed as it trades.
    server->GetClock().Advance(61);
    const auto push = Next(*client, 0x8500);
    ASSERT_TRUE(push);
    const ByteReader p(*push);
    EXPECT_EQ(*p.U16(2), 21);
    EXPECT_EQ(*p.I16(36), 0);
    EXPECT_GT(*p.I32(36 + 36), *in.I32(256) - 1) << "the trade time in amount";
}

}  // namespace
