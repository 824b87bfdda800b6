// Bar series: date conversions, gap filling, prepending, reply reading with
// clamped counts, and the stock and futures merge rules of pushed quotes.
// The tests run in the trading zone (TZ=CST-8).

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "BarPayload.h"
#include "analysis/BarSeries.h"

namespace {

using namespace bars;


// The eight-digit form is year, month, day. The shorter one is month, day, hour, minute with the
// year passed separately, and its leading zero is lost as an integer: 3011430 is 03-01 14:30.
// Month and day out of range fall back to 1 instead of rolling over, and the year 2038 is refused
// with -1.
TEST(BarDates, DateIntegersConvertBothWays) {
    EXPECT_EQ(DateIntToCTime(19800101), Local(1980, 1, 1));
    EXPECT_EQ(DateIntToCTime(3011430, 2026), Local(2026, 3, 1, 14, 30));
    EXPECT_EQ(DateIntToCTime(20261399), Local(2026, 1, 1));  // month 13, day 99 → 1
    EXPECT_EQ(DateIntToCTime(20380101), std::time_t(-1));
    struct Case {
        int period;
        std::int32_t expected;
    };
    const std::time_t t = Local(2026, 12, 18, 9, 5);
    // Periods 1 and 7 give month × 1000000 + day × 10000 + hour × 100 + minute, so December 18,
    // 09:05 becomes 12180905. Periods 8 and 10 give year, month and day. Periods 0 and 11 lie just
    // outside the range and give 0.
    for (const Case& c : {Case{1, 12180905}, Case{7, 12180905}, Case{8, 20261218}, Case{10, 20261218}, Case{0, 0},
                          Case{11, 0}})
        EXPECT_EQ(MakeBarTime(c.period, t), c.expected) << c.period;
}

// The low hex digit names the kind of reply: 1 for bars only, 2 for older bars, 3 for a first
// reply. The middle digit varies with the period, and the unknown period 0 leaves it at 0. Period
// 8 breaks the pattern, since its first reply has the word 0x920.
TEST(BarDates, RequestWordsAndTitles) {
    EXPECT_EQ(RequestWord(8, kFirstReply), 0x920);
    EXPECT_EQ(RequestWord(8, kBarsOnly), 0x911);
    EXPECT_EQ(RequestWord(8, kOlderBars), 0x912);
    EXPECT_EQ(RequestWord(1, kFirstReply), 0x9B3);
    EXPECT_EQ(RequestWord(4, kOlderBars), 0x942);
    EXPECT_EQ(RequestWord(10, kBarsOnly), 0x991);
    EXPECT_EQ(RequestWord(0, kFirstReply), 0x903);
    EXPECT_STREQ(PeriodTitle(1), "1分钟");
    EXPECT_STREQ(PeriodTitle(7), "120分钟");
    EXPECT_STREQ(PeriodTitle(10), "月线");
    // A period out of range gives an empty string, not a null pointer, so a caller can print the
    // result unchecked.
    EXPECT_STREQ(PeriodTitle(11), "");
}

TEST(BarGaps, MissingPricesComeFromThePreviousCloseAndTheOpen) {
    // The fields run time, open, high, low, close, volume, extra, and a price of 0 means that none
    // was sent. The first bar has no price at all and a negative volume, so its four prices come
    // from the 100 passed in and its volume becomes 0.
    std::vector<BARRECORD> b = {{1, 0, 0, 0, 0, -5, 0}, {2, 0, 130, 0, 125, 3, 0}, {3, 140, 0, 0, 0, 1, 0}};
    FillBarGaps(b, 100);
    EXPECT_EQ(b[0].open, 100);
    EXPECT_EQ(b[0].high, 100);
    EXPECT_EQ(b[0].low, 100);
    EXPECT_EQ(b[0].close, 100);
    EXPECT_EQ(b[0].volume, 0);
    EXPECT_EQ(b[1].open, 100);  // the previous close
    EXPECT_EQ(b[1].high, 130);
    EXPECT_EQ(b[1].low, 130);
    EXPECT_EQ(b[2].high, 140);
    // The close comes from the bar's own open of 140, not from the previous close of 125: the
    // previous close serves only where the open is absent too.
    EXPECT_EQ(b[2].close, 140);
}

// The held bars run from old to new, and a batch goes in front of them. The return value counts
// the bars really added, so a repeated reply can be told from one that brings something new.
TEST(BarPrepend, OnlyBarsOlderThanThoseHeldAreTaken) {
    std::vector<BARRECORD> held = {{30, 1, 1, 1, 1, 0, 0}, {40, 1, 1, 1, 1, 0, 0}};
    const std::vector<BARRECORD> older = {{10, 1, 1, 1, 1, 0, 0}, {20, 1, 1, 1, 1, 0, 0}};
    // Both 10 and 20 lie before the oldest held time of 30, so both are taken.
    EXPECT_EQ(PrependBars(held, older, false), 2);
    // The same batch again adds nothing; an overlapping one only its older part.
    EXPECT_EQ(PrependBars(held, older, false), 0);
    const std::vector<BARRECORD> overlap = {{5, 1, 1, 1, 1, 0, 0}, {10, 1, 1, 1, 1, 0, 0}};
    EXPECT_EQ(PrependBars(held, overlap, false), 1);
    ASSERT_EQ(held.size(), 5u);
    // The series is now 5, 10, 20, 30, 40: still in order, with the 10 held once although two
    // batches carried it.
    EXPECT_EQ(held[0].time, 5);
    EXPECT_EQ(held[4].time, 40);
    // December minutes lie before January ones of the next year.
    EXPECT_TRUE(BarTimeBefore(12311500, 1021000, true));
    // Minute times carry no year. Compared as plain numbers, 1021000 is the smaller one and
    // January would wrongly come first, so the minute flag must make the comparison look across
    // the year's end.
    EXPECT_FALSE(BarTimeBefore(1021000, 12311500, true));
    EXPECT_TRUE(BarTimeBefore(3011000, 3011001, true));
}

// A count in the payload is only a claim; the bytes that follow decide how many records are read.
// The three layouts differ in where the count and the first bar lie, and a bar takes 28 bytes in
// each of them.
TEST(BarReplies, CountsAreClampedToThePayload) {
    // The count lies at offset 34 and the bars start at 36. Of the 500 claimed bars, 66 bytes hold
    // 66 / 28 = 2; the last 10 bytes are too short for a third and must not be read as one.
    Payload bars(36 + 28 * 2 + 10);
    bars.I16(34, 500);
    bars.Bar(36, 20261201, 100, 0, 7, 9);
    bars.Bar(64, 20261202, 101, 0, 7, 9);
    const BarReply only = ReadBarReply(bars.bytes, BarLayout::kBarsOnly);
    ASSERT_EQ(only.bars.size(), 2u);
    EXPECT_EQ(only.bars[1].time, 20261202);
    EXPECT_EQ(only.bars[1].extra, 9);
    // This layout has no quote in front of the bars, so there is no day volume to continue from.
    EXPECT_FALSE(only.dayVolume);

    // Here a quote precedes the bars: its day volume is at 58, the count at 116 and the first bar
    // at 118. Three bars are claimed, but the remaining 28 bytes hold one.
    Payload stock(118 + 28);
    stock.I32(58, 123456);  // the quote's day volume
    stock.I16(116, 3);
    stock.Bar(118, 20261218, 200, 0, 7, 9);
    const BarReply first = ReadBarReply(stock.bytes, BarLayout::kStockFirst);
    ASSERT_EQ(first.bars.size(), 1u);
    EXPECT_EQ(first.dayVolume, 123456);

    // Two counts stand here: minute records at 310 and bars at 312. The 8-byte minute records come
    // first, so the bars start at 314 + 2 × 8 = 330, and a wrong minute count would move every
    // bar. The times in this layout are seconds since 1970, not date integers.
    Payload futures(314 + 8 * 2 + 28);
    futures.I32(252, 777);
    futures.I16(310, 2);
    futures.I16(312, 1);
    futures.Bar(330, 1800000000, 300, 0, 7, 9);
    const BarReply f = ReadBarReply(futures.bytes, BarLayout::kFuturesFirst);
    ASSERT_EQ(f.bars.size(), 1u);
    EXPECT_EQ(f.bars[0].time, 1800000000);
    EXPECT_EQ(f.dayVolume, 777);
    // Minute records beyond the payload leave no bars; negative counts none.
    futures.I16(310, 30000);
    // 30000 records of 8 bytes would put the first bar at 240314, while the payload ends at 358.
    // The start must be checked before any bar is read.
    EXPECT_TRUE(ReadBarReply(futures.bytes, BarLayout::kFuturesFirst).bars.empty());
    bars.I16(34, -3);
    EXPECT_TRUE(ReadBarReply(bars.bytes, BarLayout::kBarsOnly).bars.empty());
    // An empty payload does not even reach the count at 116, so the length has to be tested before
    // the count is read.
    EXPECT_TRUE(ReadBarReply({}, BarLayout::kStockFirst).bars.empty());
}

// The 90-byte entries come first, one after another, and their 36-byte extensions follow as a
// second block. Entry i starts at 36 + 90 × i; with two entries, its extension starts at 216 + 36
// × i. Reading an extension directly behind its entry would give wrong open interest.
TEST(BarReplies, EachFuturesEntryTakesItsOwnExtension) {
    Payload push(36 + 90 * 2 + 36 * 2);
    push.I16(34, 2);
    push.I16(36, 0);
    push.I32(36 + 28, 500);
    push.I16(126, 1);
    push.I32(126 + 28, 600);
    push.I32(216 + 8, 11111);  // open interest of entry 0's extension
    push.I32(252 + 8, 22222);
    const auto entries = ReadQuotePushEntries(push.bytes, true);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].last, 500);
    EXPECT_EQ(entries[0].openInterest, 11111);
    EXPECT_EQ(entries[1].row, 1);
    EXPECT_EQ(entries[1].openInterest, 22222);
    // Without extensions, everything after the header counts as room for entries: 252 / 90 = 2, so
    // the 9 claimed are cut to 2.
    push.I16(34, 9);  // more entries than the payload holds
    EXPECT_EQ(ReadQuotePushEntries(push.bytes, false).size(), 2u);
}

// A market whose trading minutes run from 09:30 without a break.
StockMarket Market(std::int32_t date, bool boardZero = true) {
    StockMarket m;
    m.tradeDate = date;
    m.boardZero = boardZero;
    // The two functions must be inverses of each other. Clock times are minutes since midnight:
    // index 0 is 570, or 09:30, and index 15 is 585, or 09:45.
    m.minuteIndexToClock = [](int i) { return 570 + i; };
    m.clockToMinuteIndex = [](int m) { return m - 570; };
    return m;
}

PushedQuote Quote(std::int16_t minute, std::int32_t open, std::int32_t high, std::int32_t low, std::int32_t last,
                  std::int32_t volume) {
    // Time, open interest and lot keep their defaults. The stock tests place a quote by its
    // minute; the futures tests set the time themselves.
    PushedQuote q;
    q.minute = minute;
    q.open = open;
    q.high = high;
    q.low = low;
    q.last = last;
    q.volume = volume;
    return q;
}

// A last volume of 0 means that no quote has been seen yet. The pushed volume is the day's running
// total, and the held bars may already contain part of it, so adding all 900 could count trades
// twice. The first quote therefore leaves the bar alone and only stores its total.
TEST(BarMerge, FirstQuoteOnlySetsTheVolumeItContinuesFrom) {
    std::vector<BARRECORD> held = {{20261217, 100, 110, 90, 105, 50, 0}};
    std::int32_t lastVolume = 0;
    const StockMarket m = Market(20261217);
    EXPECT_EQ(MergeQuote(held, lastVolume, 8, Quote(5, 100, 120, 80, 115, 900), &m), MergeOutcome::kIgnored);
    EXPECT_EQ(lastVolume, 900);
    EXPECT_EQ(held[0].close, 105);
}

TEST(BarMerge, DailyStockBarsUpdateOnTheSameDateAndStartOnTheNext) {
    std::vector<BARRECORD> held = {{20261217, 100, 110, 90, 105, 50, 0}};
    std::int32_t lastVolume = 1000;
    StockMarket m = Market(20261217);
    // The bar grows by the difference of the running totals: 50 + (1200 − 1000) = 250. A daily bar
    // may take the quote's own high and low, because both cover the same day.
    EXPECT_EQ(MergeQuote(held, lastVolume, 8, Quote(5, 100, 120, 85, 115, 1200), &m), MergeOutcome::kReplaced);
    EXPECT_EQ(held.back().close, 115);
    EXPECT_EQ(held.back().high, 120);
    EXPECT_EQ(held.back().low, 85);
    EXPECT_EQ(held.back().volume, 250);
    m.tradeDate = 20261218;
    // The new day's cumulative volume falls: it counts from zero, never negative.
    EXPECT_EQ(MergeQuote(held, lastVolume, 8, Quote(0, 116, 118, 114, 117, 40), &m), MergeOutcome::kAppended);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1].time, 20261218);
    EXPECT_EQ(held[1].open, 116);
    EXPECT_EQ(held[1].high, 118);
    EXPECT_EQ(held[1].low, 114);
    EXPECT_EQ(held[1].close, 117);
    EXPECT_EQ(held[1].volume, 40);
    EXPECT_EQ(lastVolume, 40);
}

// A stock bar is stamped with its latest minute, not its first. The end of its period is therefore
// worked out from the held time on each quote: a quote up to that end replaces the bar, and a
// later one starts a new bar.
TEST(BarMerge, FifteenMinuteStockBarsFollowTheTradingMinuteIndex) {
    // 09:33 is trading minute 3; 15 × ceil(3 / 15) = 15.
    std::vector<BARRECORD> held = {{12180933, 100, 100, 100, 100, 5, 0}};
    std::int32_t lastVolume = 500;
    const StockMarket m = Market(20261218);
    // Minute 15 is the last one inside the period, so the bar is replaced. Its volume becomes 5 +
    // (600 − 500) = 105 and its time moves on to 09:45.
    EXPECT_EQ(MergeQuote(held, lastVolume, 4, Quote(15, 100, 100, 100, 101, 600), &m), MergeOutcome::kReplaced);
    EXPECT_EQ(held.back().volume, 105);
    EXPECT_EQ(held.back().time, 12180945);
    // The held bar now stands at minute 15, whose period still ends at 15, so minute 16 opens the
    // next bar. It opens at the last price of 102, since the quote's open of 100 belongs to the
    // whole day.
    EXPECT_EQ(MergeQuote(held, lastVolume, 4, Quote(16, 100, 100, 100, 102, 650), &m), MergeOutcome::kAppended);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1].time, 12180946);
    EXPECT_EQ(held[1].open, 102);
    EXPECT_EQ(held[1].volume, 50);
    // A last bar at trading minute 0 counts as minute 1.
    std::vector<BARRECORD> opening = {{12180930, 100, 100, 100, 100, 0, 0}};
    lastVolume = 10;
    // At index 0 the period would end at 0 and minute 1 would already start a second bar. Counted
    // as minute 1, the opening bar takes in the first minute, and minute 2 is the first to append.
    EXPECT_EQ(MergeQuote(opening, lastVolume, 1, Quote(1, 100, 100, 100, 100, 20), &m), MergeOutcome::kReplaced);
    EXPECT_EQ(MergeQuote(opening, lastVolume, 1, Quote(2, 100, 100, 100, 100, 30), &m), MergeOutcome::kAppended);
}

TEST(BarMerge, StockLotsLoseNoRemainders) {
    std::vector<BARRECORD> held = {{20261218, 100, 100, 100, 100, 0, 0}};
    // The starting total is deliberately not a whole number of lots, so a rule that divides the
    // differences would go wrong from the first quote.
    std::int32_t lastVolume = 150;
    StockMarket m = Market(20261218, false);
    PushedQuote q = Quote(1, 100, 100, 100, 100, 250);
    q.lot = 100;
    MergeQuote(held, lastVolume, 8, q, &m);
    q.volume = 350;
    MergeQuote(held, lastVolume, 8, q, &m);
    // 350 / 100 − 150 / 100 lots, not (100 / 100) + (100 / 100) with remainders dropped.
    EXPECT_EQ(held.back().volume, 2);
    // Both totals are divided before they are subtracted: 399 / 100 − 350 / 100 = 0, so nothing is
    // added. The next share completes a lot: 400 / 100 − 399 / 100 = 1.
    q.volume = 399;
    MergeQuote(held, lastVolume, 8, q, &m);
    EXPECT_EQ(held.back().volume, 2);
    q.volume = 400;
    MergeQuote(held, lastVolume, 8, q, &m);
    EXPECT_EQ(held.back().volume, 3);
}

// Futures quotes come without a market, hence the null pointer, and are placed by their time in
// seconds. A minute bar keeps the start of its period as its time, unlike the stock bars above.
TEST(BarMerge, FiveMinuteFuturesBarsStartOnTheirBoundary) {
    const std::int32_t start = std::int32_t(Local(2026, 12, 18, 10, 0));
    std::vector<BARRECORD> held = {{start, 500, 500, 500, 500, 10, 77}};
    std::int32_t lastVolume = 1000;
    PushedQuote q = Quote(0, 490, 520, 480, 510, 1004);
    // The last second before the boundary still belongs to the 10:00 bar; 10:05:00 belongs to the
    // next.
    q.time = std::int32_t(Local(2026, 12, 18, 10, 4, 59));
    q.openInterest = 88;
    EXPECT_EQ(MergeQuote(held, lastVolume, 3, q, nullptr), MergeOutcome::kReplaced);
    EXPECT_EQ(held.back().time, start);
    // The high follows the last price of 510, not the quote's 520, which is the day's high and may
    // have been reached long before this bar.
    EXPECT_EQ(held.back().high, 510);
    EXPECT_EQ(held.back().close, 510);
    EXPECT_EQ(held.back().volume, 14);
    EXPECT_EQ(held.back().extra, 88);
    q.time = std::int32_t(Local(2026, 12, 18, 10, 5, 0));
    q.last = 505;
    q.volume = 1010;
    EXPECT_EQ(MergeQuote(held, lastVolume, 3, q, nullptr), MergeOutcome::kAppended);
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1].time, std::int32_t(Local(2026, 12, 18, 10, 5)));
    EXPECT_EQ(held[1].open, 505);
    // The total seen last was 1004, so the new bar starts with 1010 − 1004 = 6.
    EXPECT_EQ(held[1].volume, 6);
    // A quote without open or last changes nothing.
    q.open = 0;
    EXPECT_EQ(MergeQuote(held, lastVolume, 3, q, nullptr), MergeOutcome::kIgnored);
}

TEST(BarMerge, FuturesDailyWeeklyMonthlyBars) {
    struct Case {
        int period;
        // The bars are stamped 01:00 and the quotes hours later, so the merge has to compare
        // calendar days, weeks and months, not seconds.
        std::time_t bar, quote;
        MergeOutcome outcome;
    };
    const Case cases[] = {
        {8, Local(2026, 12, 18, 1), Local(2026, 12, 18, 14, 0), MergeOutcome::kReplaced},
        {8, Local(2026, 12, 17, 1), Local(2026, 12, 18, 9, 0), MergeOutcome::kAppended},
        {9, Local(2026, 12, 14, 1), Local(2026, 12, 18, 9, 0), MergeOutcome::kReplaced},  // Monday → Friday
        {9, Local(2026, 12, 14, 1), Local(2026, 12, 21, 9, 0), MergeOutcome::kAppended},  // next Monday
        {10, Local(2026, 12, 1, 1), Local(2026, 12, 31, 9, 0), MergeOutcome::kReplaced},
        {10, Local(2026, 11, 1, 1), Local(2026, 12, 1, 9, 0), MergeOutcome::kAppended},
    };
    for (const Case& c : cases) {
        std::vector<BARRECORD> held = {{std::int32_t(c.bar), 500, 510, 490, 500, 10, 0}};
        std::int32_t lastVolume = 100;
        PushedQuote q = Quote(0, 495, 530, 470, 520, 130);
        q.time = std::int32_t(c.quote);
        EXPECT_EQ(MergeQuote(held, lastVolume, c.period, q, nullptr), c.outcome) << c.period;
        const BARRECORD& b = held.back();
        // From the daily period on, the bar takes the quote's time even when it is replaced,
        // unlike the minute bars.
        EXPECT_EQ(b.time, std::int32_t(c.quote));
        EXPECT_EQ(b.close, 520);
        EXPECT_EQ(b.high, 530);
        EXPECT_EQ(b.low, 470);
        // A replaced bar adds the difference: 10 + (130 − 100) = 40. A new daily bar takes the
        // day's whole total of 130. A new weekly or monthly bar takes only the difference of 30.
        EXPECT_EQ(b.volume, c.outcome == MergeOutcome::kReplaced ? 40 : (c.period == 8 ? 130 : 30));
    }
}

}  // namespace

namespace {

TEST(BarMerge, LyingVolumesStayWithinABarsRange) {
    std::vector<BARRECORD> held = {{20261218, 100, 100, 100, 100, 2000000000, 0}};
    // The difference is 1802201963 + 1073741825 = 2875943788, more than 32 bits hold with a sign.
    // The sum has to be formed in a wider type and then cut to the limit; in 32 bits it would
    // overflow.
    std::int32_t lastVolume = -1073741825;
    const StockMarket m = Market(20261218);
    EXPECT_EQ(MergeQuote(held, lastVolume, 8, Quote(1, 100, 100, 100, 100, 1802201963), &m),
              MergeOutcome::kReplaced);
    EXPECT_EQ(held.back().volume, INT32_MAX);
    // A total of -5 after 1 has fallen, so it would count from zero, but a negative total must not
    // make the bar's volume negative: it stays 0.
    PushedQuote q = Quote(0, 100, 100, 100, 100, -5);
    lastVolume = 1;
    std::vector<BARRECORD> futures = {{1800000000, 100, 100, 100, 100, 0, 0}};
    q.time = 1800000000 + 10;
    EXPECT_EQ(MergeQuote(futures, lastVolume, 1, q, nullptr), MergeOutcome::kReplaced);
    EXPECT_EQ(futures.back().volume, 0);
}

}  // namespace
