// The bar history of the K-line charts: past weekdays ending at the previous
// close, today's bar from the quote, weeks and months aggregated, the
// futures words' times, and paging through a connection's cursor.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>

#include "BarHistory.h"
#include "ServerFixture.h"
#include "session/ByteWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An index into the universe's contracts. The tests below also count on the following indexes,
// kBrent + 1 and so on, being the family's later months.
constexpr std::size_t kBrent = 3107;

// A whole market without a server. Members are built in the order they are declared, so start has
// to come before universe, and both before the history and the prices that are made from them. The
// clock text must parse, since its result is dereferenced straight away.
struct Market {
    explicit Market(const char* clock)
        : start(*qs::ParseClock(clock)), universe(1, start), history(universe), prices(universe, 1, start, &history) {}
    std::time_t start;
    qs::Universe universe;
    qs::MarketHistory history;
    qs::PriceModel prices;
};

// Splits a YYYYMMDD date and lets mktime fill in the weekday, 0 for Sunday: 20261218 gives year
// 126, month 11, day 18 and the answer 5, a Friday.
int Weekday(std::int32_t date) {
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = date / 100 % 100 - 1;
    tm.tm_mday = date % 100;
    // Noon keeps the date the same should mktime shift the time by an hour for daylight saving.
    tm.tm_hour = 12;
    std::mktime(&tm);
    return tm.tm_wday;
}

TEST(BarHistory, PastWeekdaysEndAtThePreviousCloseAndTodayIsTheQuote) {
    Market m("2026-12-18T10:30:00");
    const auto& quote = m.prices.At(kBrent);
    // An untraded contract has no last price, and the checks of today's bar would then say
    // nothing.
    ASSERT_NE(quote.last, 0);
    const auto days = qs::DailyBars(m.universe, kBrent, quote, 7);
    // Between 701 and 799 bars, close to three years of weekdays.
    ASSERT_GT(days.size(), 700u);
    EXPECT_LT(days.size(), 800u);
    // The bar before today's has to join up with the live quote: its close and open interest are
    // the quote's previous ones, so the chart and the quoted change agree.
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
        // What makes a bar drawable: a price of at least 1, and a low and a high that enclose both
        // the open and the close.
        EXPECT_GE(days[i].low, 1);
        EXPECT_LE(days[i].low, std::min(days[i].open, days[i].close));
        EXPECT_GE(days[i].high, std::max(days[i].open, days[i].close));
        if (i > 0) {
            EXPECT_LT(days[i - 1].time, days[i].time);
        }
    }
    // One seed, the same history; another seed another.
    EXPECT_EQ(std::memcmp(qs::DailyBars(m.universe, kBrent, quote, 7).data(), days.data(), days.size() * 28), 0);
    // The oldest bar is enough to tell the seeds apart; the newest ones are tied to the same quote
    // under both.
    EXPECT_NE(qs::DailyBars(m.universe, kBrent, quote, 8)[0].close, days[0].close);
}

// Today's volume so far, spread over the whole day at its pace, is about what
// a past day traded: the last daily bar is no tower above the others (nor
// today's minute bars above the past days' minutes).
TEST(BarHistory, PastDaysTradeAtTheScaleOfTheModelsDay) {
    Market m("2026-12-18T14:00:00");
    const std::size_t stock = m.universe.Boards(0x20)[1].first + 3;
    for (const std::size_t contract : {kBrent, stock}) {
        const qs::Instrument& c = m.universe.Contracts()[contract];
        const auto& quote = m.prices.At(contract);
        const auto days = qs::DailyBars(m.universe, contract, quote, 1);
        ASSERT_GT(days.size(), 21u);
        ASSERT_EQ(days.back().time, 20261218);
        double past = 0;
        // The twenty bars before today's: i runs from size - 21 to size - 2, which leaves out the
        // unfinished day.
        for (std::size_t i = days.size() - 21; i + 1 < days.size(); ++i) past += days[i].volume;
        past /= 20;
        // The trading minutes played so far, by the contract's own sessions.
        int minutes = 0;
        // Counts minutes of the day from 00:00 to 13:59, matching the market's clock of 14:00.
        for (int t = 0; t < 14 * 60; ++t) minutes += c.sessions.Contains(t) ? 1 : 0;
        ASSERT_GT(minutes, 60) << contract;
        // Scales the volume so far to a full day. With 180 of 240 minutes played, 900 traded
        // becomes 1200.
        const double todayAtItsPace = double(days.back().volume) * c.sessions.TradingMinutes() / minutes;
        // The model trades at random, so the test asks for the same scale within a factor of two,
        // not for equal numbers.
        EXPECT_GT(todayAtItsPace, past / 2) << contract;
        EXPECT_LT(todayAtItsPace, past * 2) << contract;
    }
}

// An index trades its group's volume: its past days stand at the scale of
// a whole day of its group's stocks, each at its own pace and hours.
TEST(BarHistory, AnIndexsPastDaysTradeAtItsGroupsScale) {
    Market m("2026-12-18T14:00:00");
    const std::size_t index = m.universe.Boards(0x10)[0].first;
    const auto days = qs::DailyBars(m.universe, index, m.prices.At(index), 1);
    ASSERT_GT(days.size(), 21u);
    double past = 0;
    for (std::size_t i = days.size() - 21; i + 1 < days.size(); ++i) past += days[i].volume;
    past /= 20;
    double wholeDay = 0;
    const auto& boards = m.universe.Boards(0x10);
    // Starts at board 1 because the index itself was taken from board 0; the sum is meant to hold
    // the stocks alone.
    for (std::size_t b = 1; b < boards.size(); ++b)
        for (std::size_t i = boards[b].first; i < boards[b].first + boards[b].count; ++i) {
            const qs::Instrument& c = m.universe.Contracts()[i];
            int minutes = 0;
            for (int t = 0; t < 14 * 60; ++t) minutes += c.sessions.Contains(t) ? 1 : 0;
            // A contract whose sessions have not begun by 14:00 is left out, which also avoids
            // dividing by zero.
            if (minutes > 0) wholeDay += double(m.prices.At(i).volume) * c.sessions.TradingMinutes() / minutes;
        }
    wholeDay /= 100;  // an index counts its volume in hundreds of shares
    ASSERT_GT(wholeDay, 0);
    EXPECT_GT(past, wholeDay / 2);
    EXPECT_LT(past, wholeDay * 2);
}

TEST(BarHistory, WeeksAndMonthsAggregateTheirDays) {
    const std::vector<BARRECORD> days = {
        {20261130, 10, 12, 9, 11, 1, 5},  // Monday
        {20261201, 11, 15, 10, 14, 2, 6},  // Tuesday, a new month
        {20261204, 14, 14, 8, 9, 3, 7},   // Friday
        {20261207, 9, 10, 9, 10, 4, 8},   // next Monday
    };
    // Period 9 is the week. Its bar opens with Monday's 10, takes the highest high, 15, and the
    // lowest low, 8, closes with Friday's 9, adds the volumes 1 + 2 + 3 and keeps the last day's
    // extra. It is dated its last day present.
    const auto weeks = qs::AggregateBars(days, 9);
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0].time, 20261204);
    EXPECT_EQ(weeks[0].open, 10);
    EXPECT_EQ(weeks[0].high, 15);
    EXPECT_EQ(weeks[0].low, 8);
    EXPECT_EQ(weeks[0].close, 9);
    EXPECT_EQ(weeks[0].volume, 6);
    EXPECT_EQ(weeks[0].extra, 7);
    // Period 10 is the month. November holds one bar, and the other three fall in December
    // although they span two weeks: 2 + 3 + 4 = 9.
    const auto months = qs::AggregateBars(days, 10);
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[0].time, 20261130);
    EXPECT_EQ(months[1].time, 20261207);
    EXPECT_EQ(months[1].volume, 9);
    // Works on a copy, as DatesToSeconds rewrites the times in place. The date of the last day
    // turns into 01:00 on the first day of the period: the week ending 20261204 starts on Monday,
    // 30 November.
    auto seconds = weeks;
    qs::DatesToSeconds(seconds, 9);
    EXPECT_EQ(seconds[0].time, *qs::ParseClock("2026-11-30T01:00:00"));
    seconds = months;
    qs::DatesToSeconds(seconds, 10);
    // The bar dated 20261207 moves back to the first of December, even though the month's days are
    // given up to the seventh.
    EXPECT_EQ(seconds[1].time, *qs::ParseClock("2026-12-01T01:00:00"));
    // The third hex digit picks the period: 2 gives 8, 8 gives 9, 9 gives 10, 5 and 7 stand for
    // themselves, B gives 1 and C gives 2. Words starting with 0x89 and with 0x09 both name
    // periods.
    EXPECT_EQ(qs::BarWordPeriod(0x8920), 8);
    EXPECT_EQ(qs::BarWordPeriod(0x0982), 9);
    EXPECT_EQ(qs::BarWordPeriod(0x0993), 10);
    EXPECT_EQ(qs::BarWordPeriod(0x0953), 5);
    EXPECT_EQ(qs::BarWordPeriod(0x89B3), 1);
    EXPECT_EQ(qs::BarWordPeriod(0x09C1), 2);
    EXPECT_EQ(qs::BarWordPeriod(0x0972), 7);
    EXPECT_EQ(qs::BarWordPeriod(0x0903), 0) << "a word of no period";
    // The last digit has to suit the third as well. 0x0953 is a word but 0x0950 is not, and -1
    // marks such a word apart from 0, a valid word without a period.
    EXPECT_EQ(qs::BarWordPeriod(0x0913), -1);
    EXPECT_EQ(qs::BarWordPeriod(0x0950), -1);
    EXPECT_EQ(qs::BarWordPeriod(0x0500), -1);
}

// Talks to a running server in raw payloads. The helpers lay out requests byte by byte, so the
// tests check the positions in the messages and not just the values.
class BarServerTest : public ServerFixture {
protected:
    // Reads on until a payload of the wanted type comes, and drops the others, pushes included; a
    // test must therefore ask for messages in the order they arrive. Gives up after 50 payloads or
    // when a read brings nothing.
    std::optional<Bytes> Next(TestClient& client, std::uint16_t type) {
        for (int i = 0; i < 50; ++i) {
            auto payload = client.ReadPayload();
            if (!payload) return std::nullopt;
            if (ByteReader(*payload).U16(0).value_or(0) == type) return payload;
        }
        return std::nullopt;
    }
    const qs::Universe& TheUniverse() {
        // Built once from the first caller's options and then shared by the tests of this process.
        // A test that set another seed or start clock afterwards would still get the first
        // universe, and its contracts might not match the server's.
        static const qs::Universe universe(options.seed, options.clockStart);
        return universe;
    }
    // Layout: word at 0, sequence at 2, count at 4, market at 12 and a six-character code at 13.
    // The tests send negative counts to ask for that many bars back from a position.
    static Bytes StockRequest(std::uint16_t word, std::uint16_t sequence, std::int16_t count, const qs::Instrument& c) {
        Bytes b(19, 0);
        std::memcpy(&b[0], &word, 2);
        std::memcpy(&b[2], &sequence, 2);
        std::memcpy(&b[4], &count, 2);
        b[12] = c.market;
        // Spaces go in first so that a code shorter than six characters is padded; the copy after
        // it stops at six and cannot run past the 19 bytes.
        std::memset(&b[13], ' ', 6);
        std::memcpy(&b[13], c.code.data(), std::min<std::size_t>(6, c.code.size()));
        return b;
    }
    // The same 19 bytes as a stock request, but byte 12 is 0x01 and the contract is named by its
    // index at 13 to 16. Byte 17 stays zero, which leaves the series unset.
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
    // The first reply has its count at 116 and 28-byte bars from 118, oldest first. So bar 149 is
    // today's and bar 0 is the oldest one sent.
    ASSERT_EQ(*in.I16(116), 150);
    ASSERT_EQ(first->size(), 118u + 150 * 28);
    EXPECT_EQ(*in.I32(118 + 149 * 28), 20261218) << "today's bar last";
    // Collects the times of the bars received; an insert that fails below means a bar came twice.
    std::set<std::int32_t> times;
    std::int32_t oldest = *in.I32(118);
    for (int i = 0; i < 150; ++i) times.insert(*in.I32(118 + 28 * std::size_t(i)));
    int pages = 0;
    for (;;) {
        // The request names no starting point: the server continues from where this connection's
        // last page ended. The sequence number grows with the pages.
        ASSERT_TRUE(client->SendRequest(StockRequest(0x912, std::uint16_t(12 + pages), -200, c)));
        const auto older = Next(*client, 0x912);
        ASSERT_TRUE(older);
        const ByteReader r(*older);
        const int n = *r.I16(34);
        ASSERT_EQ(older->size(), 36u + 28 * std::size_t(n));
        // The last page can be empty. With 750 bars, 150 go first, three pages of 200 follow, and
        // the fourth has none.
        if (n > 0) {
            EXPECT_LT(*r.I32(36 + 28 * std::size_t(n - 1)), oldest) << "just older than those sent";
        }
        for (int i = 0; i < n; ++i) EXPECT_TRUE(times.insert(*r.I32(36 + 28 * std::size_t(i))).second);
        if (n > 0) oldest = *r.I32(36);
        ++pages;
        // A page shorter than asked for means the history has run out; the limit below stops the
        // loop if such a page never comes.
        if (n < 200) break;
        ASSERT_LT(pages, 10);
    }
    EXPECT_GT(times.size(), 700u);
    // Words 1 and 3 start over from the newest.
    ASSERT_TRUE(client->SendRequest(StockRequest(0x911, 30, -5, c)));
    const auto again = Next(*client, 0x911);
    ASSERT_TRUE(again);
    // Five bars were asked for, so index 4 is the last. It is today's again, although the pages
    // before had gone back to the oldest bar.
    EXPECT_EQ(*ByteReader(*again).I32(36 + 4 * 28), 20261218);
}

TEST_F(BarServerTest, FuturesFirstReplyCarriesQuoteMinutesAndSecondsBars) {
    StartServer();
    auto client = LoggedIn();
    ASSERT_TRUE(client->SendRequest(FuturesRequest(0x8920, 21, -10, kBrent)));
    const auto reply = Next(*client, 0x8920);
    ASSERT_TRUE(reply);
    const ByteReader in(*reply);
    // Two counts follow each other: m minute points of 8 bytes, then n bars of 28 bytes, both
    // after a fixed part of 314 bytes.
    const int m = *in.I16(310), n = *in.I16(312);
    EXPECT_GE(m, 1);
    ASSERT_EQ(n, 10);
    ASSERT_EQ(reply->size(), 314u + 8 * std::size_t(m) + 28 * 10);
    // The bars move with the number of minutes: with m = 100 they start at 1114.
    const std::size_t bars = 314 + 8 * std::size_t(m);
    // Futures bars carry seconds, 01:00 of their day, where the stock reply above carries the date
    // 20261218.
    EXPECT_EQ(*in.I32(bars + 9 * 28), *qs::ParseClock("2026-12-18T01:00:00"));
    // The quote block starts at 220 and has its last price 28 bytes in; a bar has its close at 16
    // and its volume at 20.
    EXPECT_EQ(*in.I32(bars + 9 * 28 + 16), *in.I32(220 + 28)) << "today's close is the quote's last";
    EXPECT_EQ(*in.I32(252), *in.I32(bars + 9 * 28 + 20)) << "day volume at 252";
    EXPECT_EQ(*in.I16(308), *in.I16(220 + 88)) << "the lot ends the quote block";
    EXPECT_GT(*in.I32(38 + 10 * 18 + 2), 0) << "the newest of eleven deals";
    // The request is the page's bar subscription: the quote is pushed as it trades.
    server->GetClock().Advance(61);
    const auto push = Next(*client, 0x8500);
    ASSERT_TRUE(push);
    const ByteReader p(*push);
    // The push repeats the sequence of the request that subscribed, so the client can tell which
    // page it belongs to.
    EXPECT_EQ(*p.U16(2), 21);
    EXPECT_EQ(*p.I16(36), 0);
    // The same field, 36 bytes into the quote block, is at 256 in the reply and at 72 in the push.
    // Taking 1 off makes this a check for not earlier.
    EXPECT_GT(*p.I32(36 + 36), *in.I32(256) - 1) << "the trade time in amount";
}

TEST_F(BarServerTest, AFuturesSeriesAtByteSeventeenAnswersTheFamilysNthMonth) {
    StartServer();
    auto client = LoggedIn();
    Bytes series = FuturesRequest(0x8911, 50, -40, kBrent + 4);
    // Byte 17 asks for the family's second month. The index sent, kBrent + 4, then serves just to
    // name the family, and the answer is that of kBrent + 1.
    series[17] = 2;
    ASSERT_TRUE(client->SendRequest(series));
    const auto second = Next(*client, 0x8911);
    ASSERT_TRUE(client->SendRequest(FuturesRequest(0x8911, 51, -40, kBrent + 1)));
    const auto own = Next(*client, 0x8911);
    ASSERT_TRUE(second && own);
    ASSERT_EQ(*ByteReader(*second).I16(34), 40);
    // Compared from byte 34, because the heads differ in their sequence numbers, 50 and 51.
    EXPECT_TRUE(std::equal(second->begin() + 34, second->end(), own->begin() + 34, own->end()));
    series[17] = 7;  // no seventh series
    // The low byte of the sequence, now 52. An unknown series is still answered, with a count of
    // zero, so the client is not left waiting.
    series[2] = 52;
    ASSERT_TRUE(client->SendRequest(series));
    const auto none = Next(*client, 0x8911);
    ASSERT_TRUE(none);
    EXPECT_EQ(*ByteReader(*none).I16(34), 0);
}

TEST_F(BarServerTest, TheDayRequestAnswersOneDaysMinutesAndLeavesTheBarSubscription) {
    StartServer();
    auto client = LoggedIn();
    const std::size_t stock = TheUniverse().Boards(0x20)[1].first;
    const qs::Instrument& c = TheUniverse().Contracts()[stock];
    // This daily chart, sequence 40, is the bar subscription that the day requests below must
    // leave in place.
    ASSERT_TRUE(client->SendRequest(StockRequest(0x920, 40, -5, c)));
    ASSERT_TRUE(Next(*client, 0x920));
    BARRECORD yesterday{}, dayBefore{};
    std::int64_t volume = 0;
    // Takes the expected values from the running server's own prices and seed, so they match what
    // it will send. The clock has not moved yet when today's points are asked for.
    server->Call([&](qs::Server& s) {
        const auto days = qs::DailyBars(s.GetUniverse(), stock, s.Prices().At(stock), s.GetOptions().seed);
        yesterday = days[days.size() - 2];
        dayBefore = days[days.size() - 3];
        volume = s.Prices().At(stock).volume / 100;  // lots
    });
    ASSERT_EQ(yesterday.time, 20261217);
    const auto day = [&](std::uint16_t sequence, std::int32_t when) {
        // The 19-byte request grows to the day request's 26 bytes.
        const Bytes head = StockRequest(0x0F00, sequence, 2, c);
        // The date goes into bytes 19 to 22, right after the copied stock request.
        Bytes b(26, 0);
        std::copy(head.begin(), head.begin() + std::ptrdiff_t(std::min<std::size_t>(head.size(), b.size())), b.begin());
        std::memcpy(&b[19], &when, 4);
        EXPECT_TRUE(client->SendRequest(b));
        auto reply = Next(*client, 0x0F00);
        EXPECT_TRUE(reply);
        // Without a reply, 44 zero bytes stand in: enough for the reads of the head, so the test
        // fails on its checks and not on an empty buffer.
        return reply.value_or(Bytes(44, 0));
    };
    const Bytes past = day(41, 20261217);
    const ByteReader in(past);
    EXPECT_EQ(*in.U16(2), 41);
    EXPECT_EQ(*in.I32(34), 20261217);
    EXPECT_EQ(*in.I32(38), dayBefore.close) << "the reference: the close before";
    // One point for each of the 240 trading minutes and one more for the close. The points start
    // at 44 and take 20 bytes: price, cumulative volume, open, high and low.
    ASSERT_EQ(*in.I16(42), 241);
    ASSERT_EQ(past.size(), 44u + 241 * 20);
    EXPECT_EQ(*in.I32(44 + 8), yesterday.open) << "the first minute opens the day";
    EXPECT_EQ(*in.I32(44 + 239 * 20), yesterday.close);
    EXPECT_EQ(*in.I32(44 + 240 * 20), yesterday.close) << "the point after the close";
    EXPECT_EQ(*in.I32(44 + 240 * 20 + 4), yesterday.volume) << "cumulative volume";
    // The day's extremes must show up in the minutes' own highs and lows, and the cumulative
    // volume may not fall from one point to the next.
    std::int32_t high = 0, low = INT32_MAX;
    for (std::size_t i = 0; i < 241; ++i) {
        high = std::max(high, *in.I32(44 + 20 * i + 12));
        low = std::min(low, *in.I32(44 + 20 * i + 16));
        if (i > 0) {
            ASSERT_GE(*in.I32(44 + 20 * i + 4), *in.I32(44 + 20 * (i - 1) + 4));
        }
    }
    EXPECT_EQ(high, yesterday.high);
    EXPECT_EQ(low, yesterday.low);
    // The same day as the cursor bar of an intraday chart or in seconds.
    for (const std::int32_t other : {12171430, std::int32_t(*qs::ParseClock("2026-12-17T21:00:00"))}) {
        const Bytes again = day(42, other);
        // Skips the head again, as the sequence is 42 here and 41 in the first answer.
        EXPECT_TRUE(std::equal(past.begin() + 34, past.end(), again.begin() + 34, again.end())) << other;
    }
    const Bytes today = day(43, 20261218);
    const ByteReader t(today);
    // From 09:30 to 10:30 with both ends counted.
    ASSERT_EQ(*t.I16(42), 61) << "today's points so far";
    ASSERT_EQ(today.size(), 44u + 61 * 20);
    // The last point so far holds the whole volume of the live quote, in lots.
    EXPECT_EQ(*t.I32(44 + 60 * 20 + 4), volume);
    const Bytes saturday = day(44, 20261212);
    // A day without trading gets the 44-byte head with a count of zero.
    EXPECT_EQ(*ByteReader(saturday).I16(42), 0);
    EXPECT_EQ(saturday.size(), 44u);
    // The bar subscription is still the daily chart's.
    server->GetClock().Advance(61);
    const auto push = Next(*client, 0x0500);
    ASSERT_TRUE(push);
    // Sequence 40 and not 41 to 44: had a day request replaced the subscription, the push would
    // carry its number.
    EXPECT_EQ(*ByteReader(*push).U16(2), 40);
}

}  // namespace

namespace {

using Times = qs::BarHistory::Times;

// The low starts at the largest value so that the first bar replaces it, and the volume has 64
// bits so that adding up 32-bit volumes cannot overflow.
struct Summed {
    std::int32_t open = 0, high = 0, low = INT32_MAX, close = 0;
    std::int64_t volume = 0;
};

// Folds bars into one: the open of the first, the close of the last, the extremes and the total
// volume. The bars must be in time order. An empty list leaves the low at INT32_MAX.
Summed Sum(const std::vector<BARRECORD>& bars) {
    Summed s;
    if (!bars.empty()) s.open = bars.front().open;
    for (const BARRECORD& b : bars) {
        s.high = std::max(s.high, b.high);
        s.low = std::min(s.low, b.low);
        s.close = b.close;
        s.volume += b.volume;
    }
    return s;
}

// Shenzhen: the stock hours, 09:30-11:30 and 13:00-15:00.
std::size_t StockOf(const qs::Universe& u, int board) { return u.Boards(0x20)[std::size_t(board)].first; }

}  // namespace

TEST(BarHistory, EachPastDaysMinutesAddUpToItsDayBarAndYesterdayClosesAtTheReference) {
    Market m("2026-12-18T10:30:00");
    // The seed 7 must be the one given to DailyBars below, or the minutes and the day bars would
    // come from different histories.
    const qs::BarHistory bars(m.universe, m.prices, m.history, 7);
    const auto days = bars.MinuteDays();
    ASSERT_EQ(days.size(), 20u);
    EXPECT_EQ(days.back(), 20261217);
    EXPECT_EQ(days.front(), 20261120) << "20 weekdays back";
    for (const std::size_t c : {kBrent, StockOf(m.universe, 0), StockOf(m.universe, 1)}) {
        const auto dayBars = qs::DailyBars(m.universe, c, m.prices.At(c), 7);
        const int points = m.history.AxisPoints(m.universe.Contracts()[c].market);
        for (const std::int32_t date : days) {
            // Every day of the minute history must have a day bar. None of them is the first bar,
            // so the step back to the previous one further down stays inside the list.
            const auto day = std::find_if(dayBars.begin(), dayBars.end(), [&](const BARRECORD& b) { return b.time == date; });
            ASSERT_NE(day, dayBars.end());
            const auto minutes = bars.DayMinutes(c, date, Times::Seconds, m.start);
            ASSERT_EQ(int(minutes.size()), points) << c << " " << date;
            const Summed s = Sum(minutes);
            EXPECT_EQ(s.open, day->open) << c << " " << date;
            EXPECT_EQ(s.high, day->high) << c << " " << date;
            EXPECT_EQ(s.low, day->low) << c << " " << date;
            EXPECT_EQ(s.close, day->close) << c << " " << date;
            EXPECT_EQ(s.volume, day->volume) << c << " " << date;
            EXPECT_EQ(minutes.back().extra, day->extra);
            EXPECT_EQ(minutes.back().volume, 0) << "the point after the close";
            for (std::size_t i = 0; i < minutes.size(); ++i) {
                const BARRECORD& b = minutes[i];
                ASSERT_GE(b.low, 1);
                ASSERT_LE(b.low, std::min(b.open, b.close)) << i;
                ASSERT_GE(b.high, std::max(b.open, b.close)) << i;
                ASSERT_GE(b.volume, 0);
                if (i > 0) {
                    // Opening where the last minute closed is what lets the minutes join into
                    // larger bars without a jump.
                    ASSERT_EQ(b.open, minutes[i - 1].close) << "no gap inside the day";
                }
                if (i > 0) {
                    // Equal times are allowed. On the clock a stock's points 120 to 240 run from
                    // 13:00 to 14:59, which is 121 points in 120 minutes.
                    ASSERT_GE(b.time, minutes[i - 1].time);
                }
            }
            // A day's reference is the close of the day bar before it, also for the oldest day,
            // whose predecessor has no minutes any more.
            EXPECT_EQ(bars.Reference(c, date), std::prev(day)->close);
        }
        EXPECT_EQ(bars.DayMinutes(c, 20261217, Times::Seconds, m.start).back().close, m.prices.At(c).prevClose);
        EXPECT_EQ(bars.Reference(c, 20261218), m.prices.At(c).prevClose);
        EXPECT_TRUE(bars.DayMinutes(c, 20261119, Times::Seconds, m.start).empty()) << "older than the minute history";
        EXPECT_TRUE(bars.DayMinutes(c, 20261212, Times::Seconds, m.start).empty()) << "a Saturday";
    }
    // A stock's session minutes on the terminal's labels and on the clock.
    const std::size_t stock = StockOf(m.universe, 1);
    // Dates gives MMDDhhmm labels, Seconds gives clock time. Label 120 is 11:30 and the next is
    // 13:01, so the break takes no points.
    const auto labels = bars.DayMinutes(stock, 20261217, Times::Dates, m.start);
    const auto seconds = bars.DayMinutes(stock, 20261217, Times::Seconds, m.start);
    ASSERT_EQ(labels.size(), 241u);
    EXPECT_EQ(labels[0].time, 12170930);
    EXPECT_EQ(labels[120].time, 12171130);
    EXPECT_EQ(labels[121].time, 12171301);
    EXPECT_EQ(labels[240].time, 12171500);
    EXPECT_EQ(seconds[0].time, *qs::ParseClock("2026-12-17T09:30:00"));
    EXPECT_EQ(seconds[120].time, *qs::ParseClock("2026-12-17T13:00:00")) << "the deals of 13:00 count at session 1's end";
    EXPECT_EQ(seconds[240].time, *qs::ParseClock("2026-12-17T14:59:00"));
}

TEST(BarHistory, TodaysMinutesAreTheModelsOwnDealsAndAddUpToTheLiveQuote) {
    Market m("2026-12-18T10:30:00");
    // Moves the clock 400 seconds on, to 10:36:40. The same moment is passed as now below, or the
    // last minute would not match the quote.
    m.prices.AdvanceTo(m.start + 400);
    const std::time_t now = m.start + 400;
    const qs::BarHistory bars(m.universe, m.prices, m.history, 7);
    for (const std::size_t c : {kBrent, StockOf(m.universe, 0), StockOf(m.universe, 1)}) {
        const auto& q = m.prices.At(c);
        ASSERT_NE(q.last, 0);
        const auto minutes = bars.DayMinutes(c, 20261218, Times::Seconds, now);
        ASSERT_FALSE(minutes.empty());
        const std::int64_t lots = c == StockOf(m.universe, 1) ? q.volume / 100 : q.volume;  // a stock counts lots
        const Summed s = Sum(minutes);
        EXPECT_EQ(s.open, q.open) << c;
        EXPECT_EQ(s.high, q.high) << c;
        EXPECT_EQ(s.low, q.low) << c;
        EXPECT_EQ(s.close, q.last) << c;
        EXPECT_EQ(s.volume, lots) << c;
        EXPECT_EQ(minutes.back().extra, m.universe.Contracts()[c].flags == '1' ? q.openInt : 0);
        EXPECT_LE(minutes.back().time, now);
        // The newest bar belongs to the running minute: at 10:36:40 it is stamped 10:36:00, 40
        // seconds back.
        EXPECT_GT(minutes.back().time, now - 60);
        // Today's day bar is the live quote; every intraday period ends with the same day.
        const BARRECORD today = bars.Bars(c, 8, 0, Times::Dates, now).back();
        EXPECT_EQ(today.time, 20261218);
        EXPECT_EQ(today.close, q.last);
        EXPECT_EQ(today.volume, lots);
        // Periods 1 to 7 are the intraday ones. However the minutes are grouped, today's bars must
        // add up to the same quote.
        for (int period = 1; period <= 7; ++period) {
            auto intraday = bars.Bars(c, period, 0, Times::Seconds, now);
            const std::int32_t midnight = std::int32_t(*qs::ParseClock("2026-12-18T00:00:00"));
            // Keeps today's bars alone; the past days would spoil the sums.
            std::erase_if(intraday, [&](const BARRECORD& b) { return b.time < midnight; });
            const Summed t = Sum(intraday);
            EXPECT_EQ(t.open, q.open) << c << " period " << period;
            EXPECT_EQ(t.high, q.high) << c << " period " << period;
            EXPECT_EQ(t.low, q.low) << c << " period " << period;
            EXPECT_EQ(t.close, q.last) << c << " period " << period;
            EXPECT_EQ(t.volume, lots) << c << " period " << period;
        }
    }
}

TEST(BarHistory, IntradayPeriodsGroupTheMinutesAsTheChartsMergeTheirPushes) {
    Market m("2026-12-18T10:30:00");
    const qs::BarHistory bars(m.universe, m.prices, m.history, 7);
    struct Case {
        int period;
        int seconds;
    };
    // From one minute to two hours, each with its length in seconds.
    const Case cases[] = {{1, 60}, {2, 180}, {3, 300}, {4, 900}, {5, 1800}, {6, 3600}, {7, 7200}};
    for (const Case& k : cases) {
        const auto all = bars.Bars(kBrent, k.period, 0, Times::Seconds, m.start);
        // A lower bound: 20 past days of 1320 minutes each, divided by the bar's length. For two
        // hours that is 11 bars a day, so more than 220.
        ASSERT_GT(all.size(), 20u * (1320 / (k.seconds / 60))) << k.period;
        for (std::size_t i = 0; i < all.size(); ++i) {
            ASSERT_EQ(all[i].time % k.seconds, 0) << k.period << " " << i;
            if (i > 0) {
                ASSERT_LT(all[i - 1].time, all[i].time) << k.period << " " << i;
            }
        }
        // These bars are dated by their start, the time rounded down to the bar's length: with
        // 3600 seconds, 10:30 falls into the bar of 10:00.
        EXPECT_EQ(all.back().time, *qs::ParseClock("2026-12-18T10:30:00") / k.seconds * k.seconds) << k.period;
    }
    // A stock: runs of w trading minutes, index 0 in the first, dated their last minute.
    const std::size_t stock = StockOf(m.universe, 1);
    const auto fifteen = bars.Bars(stock, 4, 0, Times::Dates, m.start);
    std::vector<std::int32_t> yesterday;
    for (const BARRECORD& b : fifteen)
        if (b.time / 10000 == 1217) yesterday.push_back(b.time);
    // The first bar takes points 0 to 15 and ends at 09:45, the rest take 15 each. Runs count
    // trading minutes, so 11:30 is followed by 13:15, and 240 minutes make 16 bars.
    EXPECT_EQ(yesterday, (std::vector<std::int32_t>{12170945, 12171000, 12171015, 12171030, 12171045, 12171100,
                                                    12171115, 12171130, 12171315, 12171330, 12171345, 12171400,
                                                    12171415, 12171430, 12171445, 12171500}));
    EXPECT_EQ(fifteen.back().time, 12181030) << "today's last bar: its last minute so far";
    const auto days = qs::DailyBars(m.universe, stock, m.prices.At(stock), 7);
    std::int64_t volume = 0;
    for (const BARRECORD& b : fifteen)
        if (b.time / 10000 == 1217) volume += b.volume;
    // Grouping loses no volume: yesterday's sixteen bars add up to its day bar.
    EXPECT_EQ(volume, days[days.size() - 2].volume);
    const auto sixty = bars.Bars(stock, 6, 0, Times::Dates, m.start);
    // Four hourly bars for each of the 20 past days, and one for today, whose points up to 10:30
    // fit into the first run.
    EXPECT_EQ(sixty.size(), 20u * 4 + 1);
}

TEST(BarHistory, OneSeedGivesTheSameBytesAndAnotherSeedOthers) {
    Market a("2026-12-18T10:30:00"), b("2026-12-18T10:30:00");
    // same runs on a second market built alike, so equality shows that the result depends on the
    // inputs and not on one object. other shares that market and differs in its seed alone.
    const qs::BarHistory one(a.universe, a.prices, a.history, 7), same(b.universe, b.prices, b.history, 7),
        other(b.universe, b.prices, b.history, 8);
    for (int period : {1, 3, 8, 9}) {
        const auto x = one.Bars(kBrent, period, 0, Times::Seconds, a.start);
        const auto y = same.Bars(kBrent, period, 0, Times::Seconds, b.start);
        ASSERT_EQ(x.size(), y.size());
        EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(BARRECORD)), 0) << period;
    }
    REQUESTHEAD head;
    head.type = 0x0F00;
    // Compares whole replies; the same head is passed to both, so a difference could come only
    // from the day's points.
    EXPECT_EQ(one.DayReply(head, kBrent, 20261210, a.start), same.DayReply(head, kBrent, 20261210, b.start));
    EXPECT_NE(one.DayReply(head, kBrent, 20261210, a.start), other.DayReply(head, kBrent, 20261210, b.start));
}

TEST(BarHistory, SeriesOneToSixAreTheFamilysNearestMonths) {
    const Market m("2026-12-18T10:30:00");
    const qs::BarHistory bars(m.universe, m.prices, m.history, 7);
    const auto months = m.universe.FamilyMonths(kBrent);
    ASSERT_GE(months.size(), 6u);
    EXPECT_EQ(months[0], kBrent) << "Brent's front month opens the family";
    for (int s = 1; s <= 6; ++s) {
        // Series count from 1 and the front month is series 1, so series 3 asked from kBrent + 3
        // gives kBrent + 2.
        EXPECT_EQ(bars.SeriesContract(kBrent + 3, s), kBrent + std::size_t(s - 1)) << "from any month of the family";
    }
    // Series 0 means the contract itself, and a number past the sixth month gives kNoContract.
    EXPECT_EQ(bars.SeriesContract(kBrent + 3, 0), kBrent + 3);
    EXPECT_EQ(bars.SeriesContract(kBrent, 7), qs::Connection::kNoContract);
    EXPECT_EQ(bars.SeriesContract(StockOf(m.universe, 1), 1), qs::Connection::kNoContract) << "a stock has no months";
    // A stock asked for series 2 gets no bars, not its own by mistake.
    EXPECT_TRUE(bars.Bars(StockOf(m.universe, 1), 8, 2, Times::Seconds, m.start).empty());
    // A continuous series stands for its family too.
    std::size_t continuous = 0;
    // Looks for a contract that follows Brent's front month by a scale and whose code ends in
    // 0000. If several match, the last one counts; 0 means none was found.
    for (std::size_t i = 0; i < m.universe.Contracts().size(); ++i)
        if (m.universe.Contracts()[i].follows.kind == qs::Relation::Kind::Scaled &&
            m.universe.Contracts()[i].follows.leader == kBrent && m.universe.Contracts()[i].code.ends_with("0000"))
            continuous = i;
    ASSERT_NE(continuous, 0u);
    EXPECT_EQ(bars.SeriesContract(continuous, 2), kBrent + 1);
    // Asking for the second series must give the very bars of that month's own contract.
    const auto second = bars.Bars(kBrent, 8, 2, Times::Seconds, m.start);
    const auto own = bars.Bars(kBrent + 1, 8, 0, Times::Seconds, m.start);
    ASSERT_EQ(second.size(), own.size());
    EXPECT_EQ(std::memcmp(second.data(), own.data(), own.size() * sizeof(BARRECORD)), 0);
}

TEST(BarHistory, DayRequestDatesReadAsDays) {
    struct Case {
        std::int32_t value, tradeDate, day;
    };
    // The size of the value tells its form: seconds are near 1.8 billion, YYYYMMDD near 20
    // million, and MMDDhhmm below 13 million. Values that are no real day, such as 30 February or
    // month 13, give 0.
    const Case cases[] = {
        {20261217, 20261218, 20261217},
        {12171430, 20261218, 20261217},  // MMDDhhmm: the trade date's year
        {12301000, 20270105, 20261230},  // ... or the year before when it would come later
        {std::int32_t(*qs::ParseClock("2026-12-17T10:00:00")), 20261218, 20261217},  // seconds
        {20260230, 20261218, 0},
        {13011000, 20261218, 0},
        {0, 20261218, 0},
        {-5, 20261218, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(qs::DayOfRequest(c.value, c.tradeDate), c.day) << c.value;
}
