// The index series: the day, lead and per-key minute replies read at their
// offsets from hand-written bytes, the lead carried and scaled, breadth bars,
// pushes on their own minute with the gap carried, and payloads that lie.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/BarPayload.h"
#include "intraday/Headline.h"
#include "intraday/IndexSeries.h"

using namespace intraday;

namespace {

// A 0x06xx reply: type, sequence 7, the index quote (high 46, low 50), count
// 116, records from 118 of `size` bytes.
Payload IndexDay(std::uint16_t type, std::int16_t claimed, std::size_t records, std::size_t size) {
    // The payload is sized by the records sent, while the count field takes the claimed number, so
    // a test can make the two disagree.
    Payload p(118 + records * size);
    p.I16(0, std::int16_t(type));
    p.I16(2, 7);
    p.I32(46, 3100000);
    p.I32(50, 2990000);
    p.I16(116, claimed);
    return p;
}

// A 0x0700 reply: high 38, low 42, count 108, 14-byte records from 110.
Payload LeadDay(std::int16_t claimed, std::size_t records) {
    // The same idea as IndexDay, but the quote and the count lie 8 bytes earlier and the record
    // size is fixed.
    Payload p(110 + records * 14);
    p.I16(0, 0x0700);
    p.I32(38, 3100000);
    p.I32(42, 2990000);
    p.I16(108, claimed);
    return p;
}

// A 0x0500 push of index entries at 36 + 90 i.
struct PushEntry {
    // The row says which index an entry is for, and the minute is its place in the day, counted
    // from 0.
    std::int16_t row, minute;
    std::int32_t value, cumulative, buy, sell, adl;
};
// A negative claim means the number of entries passed in. Zero or more is written as it stands,
// which allows a count that is too high or a count of none.
Payload Push(std::initializer_list<PushEntry> entries, std::int16_t claimed = -1) {
    Payload p(36 + entries.size() * 90);
    p.I16(0, 0x0500);
    p.I16(34, claimed >= 0 ? claimed : std::int16_t(entries.size()));
    std::size_t at = 36;
    for (const PushEntry& e : entries) {
        p.I16(at, e.row);
        p.I16(at + 2, e.minute);
        p.I32(at + 20, e.value + 10);
        p.I32(at + 24, e.value - 10);
        p.I32(at + 28, e.value);
        p.I32(at + 32, e.cumulative);
        p.I32(at + 46, e.buy);
        p.I32(at + 50, e.sell);
        p.I32(at + 72, e.adl);
        at += 90;
    }
    return p;
}

// The order matters: the points are allocated before a lower series is added to them, and the
// reference is set before a day is applied, because minutes without a trade start from it.
IndexSeries Series(int points, IndexLower lower, std::int32_t reference = 3000000) {
    IndexSeries s;
    s.Allocate(points);
    s.AddLower(lower);
    s.reference = reference;
    return s;
}

}  // namespace

TEST(IndexSeries, RecordSizeFollowsTheLowerPanel) {
    struct Case {
        IndexLower lower;
        std::size_t size;
    };
    // Value and cumulative volume take 8 bytes. ADL adds one 32-bit number, buy/sell adds two, and
    // long/short adds 6 bytes, of which the last two shorts are used.
    for (const Case c : {Case{IndexLower::None, 8}, Case{IndexLower::Adl, 12}, Case{IndexLower::LongShort, 14},
                         Case{IndexLower::BuySell, 16}})
        EXPECT_EQ(IndexRecordSize(c.lower), c.size) << int(c.lower);
}

TEST(IndexSeries, LongShortRecordsGiveTheDifferenceOfTheirTwoShorts) {
    Payload p = IndexDay(0x0601, 2, 2, 14);
    // The 999 at +8 is a decoy: it would show up in the difference if the reader started two bytes
    // too early.
    p.I32(118, 3001000), p.I32(122, 500), p.I16(126, 999), p.I16(128, 30), p.I16(130, 45);
    p.I32(132, 3002000), p.I32(136, 800), p.I16(142, -7), p.I16(144, 3);
    const auto day = ReadIndexDayReply(p.bytes, IndexLower::LongShort, 241);
    ASSERT_TRUE(day);
    EXPECT_EQ(day->high, 3100000);
    EXPECT_EQ(day->low, 2990000);
    ASSERT_EQ(day->records.size(), 2u);
    EXPECT_EQ(day->records[0].first, -15) << "30 - 45; the two bytes before them are not read";
    EXPECT_EQ(day->records[1].first, -10);
    IndexSeries s = Series(241, IndexLower::LongShort);
    ApplyIndexDay(s, *day, IndexLower::LongShort);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.longShort[0], -15);
    // Volumes are differences of the cumulative figures: 800 - 500 = 300.
    EXPECT_EQ(s.volume[1], 300);
}

TEST(IndexSeries, BuySellAndAdlRecordsAndTheValueCarriedOverMinutesWithoutTrades) {
    // Three 16-byte records start at 118, 134 and 150. The first is left unwritten, to be a minute
    // without value or volume.
    Payload p = IndexDay(0x0603, 3, 3, 16);
    // Minute 0: no trade and no value: the reference. Minute 2: value 0 with volume.
    p.I32(134, 3004000), p.I32(138, 100), p.I32(142, 7), p.I32(146, 9);
    p.I32(150, 0), p.I32(154, 250), p.I32(158, 1), p.I32(162, 2);
    IndexSeries s = Series(241, IndexLower::BuySell);
    ApplyIndexDay(s, *ReadIndexDayReply(p.bytes, IndexLower::BuySell, 241), IndexLower::BuySell);
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.value[0], 3000000);
    EXPECT_EQ(s.value[1], 3004000);
    EXPECT_EQ(s.value[2], 0) << "a value of 0 with volume is taken as it comes";
    // 250 - 100: the volume is worked out as usual even though the value is 0.
    EXPECT_EQ(s.volume[2], 150);
    EXPECT_EQ(s.buy[1], 7);
    EXPECT_EQ(s.sell[1], 9);

    Payload a = IndexDay(0x0602, 1, 1, 12);
    // The ADL sits at +8 and is signed.
    a.I32(118, 3001000), a.I32(122, 10), a.I32(126, -42);
    IndexSeries adl = Series(241, IndexLower::Adl);
    ApplyIndexDay(adl, *ReadIndexDayReply(a.bytes, IndexLower::Adl, 241), IndexLower::Adl);
    EXPECT_EQ(adl.adl[0], -42);
}

TEST(IndexSeries, CountsAreClampedToThePayloadAndToThePoints) {
    struct Case {
        std::int16_t claimed;
        std::size_t sent;
        int points;
        std::size_t taken;
    };
    // The number taken is the smallest of the claim, the records sent and the points, and never
    // below 0. The cases let a different limit decide: the points, the payload, a negative claim,
    // and the points again for a small series.
    for (const Case c : {Case{250, 250, 241, 241}, Case{500, 3, 241, 3}, Case{-5, 3, 241, 0}, Case{3, 3, 2, 2}}) {
        const Payload p = IndexDay(0x0600, c.claimed, c.sent, 8);
        const auto day = ReadIndexDayReply(p.bytes, IndexLower::None, c.points);
        ASSERT_TRUE(day);
        EXPECT_EQ(day->records.size(), c.taken) << c.claimed << " claimed, " << c.sent << " sent";
    }
    const Payload lead = LeadDay(400, 5);
    EXPECT_EQ(ReadLeadReply(lead.bytes, 241)->records.size(), 5u);
    // 116 bytes end just before the count field at 116, so there is no count to read and the
    // reader returns an empty result rather than a day without records.
    std::vector<std::uint8_t> shortPayload(116, 0);
    EXPECT_FALSE(ReadIndexDayReply(shortPayload, IndexLower::None, 241)) << "no count: nothing";
}

TEST(IndexSeries, TwoHundredFiftyRecordsFillTwoHundredFortyOneMinutes) {
    Payload p = IndexDay(0x0600, 250, 250, 8);
    // Each value carries its own index, so the last minute shows which record landed there. Index
    // 240 is the last kept, and the nine records after it are dropped.
    for (int i = 0; i < 250; ++i) p.I32(118 + std::size_t(i) * 8, 3000000 + i), p.I32(122 + std::size_t(i) * 8, i + 1);
    IndexSeries s = Series(241, IndexLower::None);
    // The limit is the series' own point count, so the day cannot hold more records than the
    // series has room for.
    ApplyIndexDay(s, *ReadIndexDayReply(p.bytes, IndexLower::None, s.PointCount()), IndexLower::None);
    EXPECT_EQ(s.count, 241);
    EXPECT_EQ(s.value[240], 3000240);
}

TEST(IndexSeries, LeadZeroIsCarriedLeadScalesTheReferenceAndBarsAreRisingLessFalling) {
    Payload p = LeadDay(3, 3);
    // The zero stands between two other leads, so a carried value can be told from both the
    // reference and the next lead.
    const std::int16_t leads[3] = {125, 0, -40};
    for (std::size_t i = 0; i < 3; ++i) {
        p.I32(110 + i * 14, 3000000);
        p.I32(114 + i * 14, std::int32_t(i + 1) * 10);
        p.I16(118 + i * 14, leads[i]);
        p.I16(120 + i * 14, 130);
        p.I16(122 + i * 14, 70);
    }
    // A copy taken before reading, to compare with the bytes afterwards.
    const std::vector<std::uint8_t> sent = p.bytes;
    IndexSeries s = Series(241, IndexLower::None, 2000000);
    ApplyLeadDay(s, *ReadLeadReply(p.bytes, 241));
    ASSERT_EQ(s.count, 3);
    EXPECT_EQ(s.lead[0], 2025000) << "trunc(1.0125 x 2000000)";
    EXPECT_EQ(s.lead[1], 2025000) << "a lead of 0 after the first keeps the previous";
    // A negative lead lies below the reference: 2000000 x 0.9960 = 1992000.
    EXPECT_EQ(s.lead[2], 1992000);
    EXPECT_EQ(s.bars[0], 60) << "130 rising, 70 falling";
    EXPECT_EQ(p.bytes, sent) << "the payload is read, never written";
    // 3333333 x 1.0125 is 3374999.66, and the fraction is cut off rather than rounded.
    EXPECT_EQ(LeadLine(125, 3333333), 3374999);
    EXPECT_EQ(LeadLine(0, 3333333), 3333333);
}

TEST(IndexSeries, AnAdlPushForAnEarlierMinuteReplacesValueAndAdlAndAddsTheVolume) {
    Payload p = IndexDay(0x0602, 3, 3, 12);
    // Cumulative volumes of 100, 200 and 300 give every minute a volume of 100 before the push.
    for (std::size_t i = 0; i < 3; ++i) p.I32(118 + i * 12, 3000000 + std::int32_t(i)), p.I32(122 + i * 12, 100 * std::int32_t(i + 1)), p.I32(126 + i * 12, 5);
    IndexSeries s = Series(241, IndexLower::Adl);
    ApplyIndexDay(s, *ReadIndexDayReply(p.bytes, IndexLower::Adl, 241), IndexLower::Adl);
    ASSERT_EQ(s.lastCumulative, 300);
    for (const IndexPushEntry& e : ReadIndexPush(Push({{0, 1, 3009000, 340, 0, 0, -8}}).bytes)) EXPECT_TRUE(MergeIndexPush(s, e));
    EXPECT_EQ(s.count, 3) << "the entry's own minute, not the last";
    EXPECT_EQ(s.value[1], 3009000);
    EXPECT_EQ(s.adl[1], -8);
    // The push raises the cumulative figure from 300 to 340. Those 40 are added to the 100 already
    // at minute 1, although newer minutes exist.
    EXPECT_EQ(s.volume[1], 140);
    EXPECT_EQ(s.value[2], 3000002);
    EXPECT_EQ(s.lastCumulative, 340);
}

TEST(IndexSeries, ALaterMinuteCarriesTheGapForEachLowerSeries) {
    // One series carries three lower series at once, so a single push shows how each of them
    // treats the gap.
    IndexSeries s = Series(241, IndexLower::BuySell);
    s.AddLower(IndexLower::Adl);
    s.AddLower(IndexLower::LongShort);
    IndexDayReply day;
    day.records = {{3001000, 100, 0, 0}};
    // Applied without a lower panel, the record sets just value and volume. The ADL and long/short
    // figures are then put in by hand, so that a carried number differs from an untouched 0.
    ApplyIndexDay(s, day, IndexLower::None);
    s.adl[0] = 12;
    s.longShort[0] = -4;
    const auto entries = ReadIndexPush(Push({{0, 3, 3002000, 160, 70, 80, 15}}).bytes);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].buy, 70);
    EXPECT_EQ(entries[0].sell, 80);
    EXPECT_EQ(entries[0].adl, 15);
    ASSERT_TRUE(MergeIndexPush(s, entries[0]));
    EXPECT_EQ(s.count, 4);
    // Minutes 1 and 2 lie between the day's only record and the push. Levels such as value, ADL
    // and long/short repeat minute 0, while amounts traded, volume and buy, are 0.
    for (int g : {1, 2}) {
        EXPECT_EQ(s.value[std::size_t(g)], 3001000) << g;
        EXPECT_EQ(s.volume[std::size_t(g)], 0) << g;
        EXPECT_EQ(s.adl[std::size_t(g)], 12) << g;
        EXPECT_EQ(s.buy[std::size_t(g)], 0) << g;
        EXPECT_EQ(s.longShort[std::size_t(g)], -4) << "the long/short series is carried, never left unwritten";
    }
    EXPECT_EQ(s.value[3], 3002000);
    // The whole rise since minute 0, 160 - 100, is booked on the pushed minute.
    EXPECT_EQ(s.volume[3], 60);
    EXPECT_EQ(s.adl[3], 15);
    EXPECT_EQ(s.buy[3], 70);
    // A push entry has no long/short figure, so the pushed minute repeats the last one too.
    EXPECT_EQ(s.longShort[3], -4);
}

TEST(IndexSeries, PushesBeforeADayOutsideTheDayOrLyingChangeNothing) {
    IndexSeries s = Series(241, IndexLower::Adl);
    const auto entries = ReadIndexPush(Push({{0, 5, 3002000, 160, 0, 0, 1}}).bytes);
    // The minute is valid, so the refusal comes from the day that has not been applied yet.
    EXPECT_FALSE(MergeIndexPush(s, entries[0])) << "before any day reply";
    IndexDayReply day;
    day.records = {{3001000, 100, 3, 0}, {3001000, 120, 4, 0}};
    ApplyIndexDay(s, day, IndexLower::Adl);
    // A full copy, so the arrays can be compared after the refused pushes.
    const IndexSeries before = s;
    // Minutes run from 0 to 240 here. 241 is the first one past the end, and the negative ones
    // must be refused before they serve as an index.
    for (std::int16_t minute : {std::int16_t(-1), std::int16_t(-32768), std::int16_t(241), std::int16_t(5000)}) {
        const auto bad = ReadIndexPush(Push({{0, minute, 1, 1, 1, 1, 1}}).bytes);
        EXPECT_FALSE(MergeIndexPush(s, bad[0])) << minute;
    }
    EXPECT_EQ(s.value, before.value);
    EXPECT_EQ(s.adl, before.adl);
    EXPECT_EQ(s.count, 2);
    // A count beyond the entries sent: only those that are there.
    EXPECT_EQ(ReadIndexPush(Push({{0, 1, 1, 1, 1, 1, 1}}, 300).bytes).size(), 1u);
    // A claim of 0 wins over the entry that is present, so the result is empty.
    EXPECT_TRUE(ReadIndexPush(Push({{0, 1, 1, 1, 1, 1, 1}}, 0).bytes).empty());
}

TEST(IndexSeries, ADayOfNoRecordsStillLetsPushesStartTheSeriesAtMinuteZero) {
    IndexSeries s = Series(241, IndexLower::None, 3000000);
    s.AddLead();
    // An empty reply still counts as the day having arrived. That is what lets the push below be
    // merged, in contrast to a series that had no reply at all.
    ApplyLeadDay(s, IndexDayReply{});
    ASSERT_EQ(s.count, 0);
    const auto entries = ReadIndexPush(Push({{0, 2, 3003000, 50, 0, 0, 0}}).bytes);
    ASSERT_TRUE(MergeIndexPush(s, entries[0]));
    // With no earlier minute the gap starts at 0, so a push at minute 2 makes three points.
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.value[0], 3000000) << "minute 0 carries the reference";
    EXPECT_EQ(s.lead[0], 3000000) << "the lead line starts unchanged, not at 0";
    EXPECT_EQ(s.bars[2], 0);
    // Nothing was traded before, so the full cumulative figure of 50 is this minute's volume.
    EXPECT_EQ(s.volume[2], 50);
}

TEST(IndexSeries, KeyedReplyReadsPositionLotAndMinutesAndRefusesANegativePosition) {
    // The keyed reply has its own layout: position at 34, count at 36, high at 56, low at 60, lot
    // at 124, and 8-byte records from 126.
    Payload p(126 + 2 * 8);
    p.I16(0, 0x0D00);
    p.I16(34, 4);
    p.I16(36, 9);
    p.I32(56, 1500);
    p.I32(60, 1400);
    p.I16(124, 100);
    p.I32(126, 1450), p.I32(130, 300), p.I32(134, 1460), p.I32(138, 500);
    const auto keyed = ReadKeyedMinuteReply(p.bytes, 241);
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->position, 4);
    EXPECT_EQ(keyed->lot, 100);
    EXPECT_EQ(keyed->day.high, 1500);
    EXPECT_EQ(keyed->day.low, 1400);
    ASSERT_EQ(keyed->day.records.size(), 2u) << "9 claimed, 2 sent";
    EXPECT_EQ(keyed->day.records[1].cumulative, 500);
    // Only the position changes, so the same bytes that were accepted above are now refused. A
    // caller can rely on a position of 0 or more.
    p.I16(34, -1);
    EXPECT_FALSE(ReadKeyedMinuteReply(p.bytes, 241));
}

TEST(IndexSeries, SixIndexRuleTakesOnlyValuesAboveZero) {
    IndexSeries s = Series(241, IndexLower::None, 2500000);
    IndexDayReply day;
    day.records = {{0, 100, 0, 0}, {2510000, 200, 0, 0}, {0, 300, 0, 0}};
    // The last argument turns on the stricter rule. The third record has volume but value 0, so
    // the previous 2510000 is kept; under the usual rule the 0 would be stored.
    ApplyIndexDay(s, day, IndexLower::None, true);
    EXPECT_EQ(s.value[0], 2500000) << "a first record of price 0 starts at the reference";
    EXPECT_EQ(s.value[2], 2510000);
}

TEST(Headline, ThousandthsAndHundredthsSplitIntoWholeAndTwoDigits) {
    struct Case {
        std::int64_t v;
        const char* whole;
        const char* digits;
    };
    // The number is cut, not rounded: 1234567 thousandths are 1234.567, and the last digit is
    // dropped to give 56. For 5 both kept digits are 0, and they are still written out.
    for (const Case c : {Case{1234567, "1234", "56"}, Case{4567, "4", "56"}, Case{5, "0", "00"}, Case{1000, "1", "00"}}) {
        const SplitNumber n = SplitThousandths(c.v);
        EXPECT_EQ(n.whole, c.whole) << c.v;
        EXPECT_EQ(n.digits, c.digits) << c.v;
    }
    // Hundredths have just two digits after the point, so nothing is dropped here.
    EXPECT_EQ(SplitHundredths(123456).whole, "1234");
    EXPECT_EQ(SplitHundredths(123456).digits, "56");
    // The first number is compared with the second: higher gives 5, equal 18 and lower 6.
    EXPECT_EQ(MoveColorId(5, 4), 5);
    EXPECT_EQ(MoveColorId(4, 4), 18);
    EXPECT_EQ(MoveColorId(3, 4), 6);
}
