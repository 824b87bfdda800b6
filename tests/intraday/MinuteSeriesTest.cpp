// The series work of the minute charts: the session axis and its labels,
// the day reply's series, pushes merged by minute, and the readers' clamps.
#include <gtest/gtest.h>

#include "intraday/MinuteSeries.h"
#include "session/ByteWriter.h"

using namespace intraday;

namespace {

// Times are minutes since midnight. The trading minutes are the sum of both sessions, for example
// (690 - 540) + (900 - 810) = 240.
BOARDINFO Board(int open1, int close1, int open2, int close2) {
    BOARDINFO b;
    b.session1Start = std::uint16_t(open1);
    b.session1End = std::uint16_t(close1);
    b.session2Start = std::uint16_t(open2);
    b.session2End = std::uint16_t(close2);
    b.tradingMinutes = std::uint16_t(close1 - open1 + close2 - open2);
    return b;
}

// A day reply written out field by field: head, count, zero deals and
// quote with high and low, lot, then the records.
std::vector<std::uint8_t> DayReplyBytes(std::uint16_t type, std::int16_t count, std::int16_t lot,
                                        const std::vector<std::int32_t>& words) {
    // The fixed part is 322 bytes with the lot in its last two, so the first record starts right
    // behind it. Numbers are written low byte first.
    std::vector<std::uint8_t> out(322, 0);
    out[0] = std::uint8_t(type & 0xFF);
    out[1] = std::uint8_t(type >> 8);
    out[34] = std::uint8_t(count & 0xFF);
    out[35] = std::uint8_t(std::uint16_t(count) >> 8);
    out[252] = 0x10, out[253] = 0x27;  // high 10000
    out[256] = 0x70, out[257] = 0x17;  // low 6000
    out[320] = std::uint8_t(lot & 0xFF);
    out[321] = std::uint8_t(std::uint16_t(lot) >> 8);
    // The caller groups the words into records to suit the type: two for each minute with 0x0401,
    // four with 0x0403. The count is written as given and is not checked against them.
    for (std::int32_t w : words)
        for (int b = 0; b < 4; ++b) out.push_back(std::uint8_t(std::uint32_t(w) >> (8 * b)));
    return out;
}

// Gives a series with its points allocated but no day applied yet, a state in which pushes are
// refused.
MinuteSeries Series(int points, std::int32_t reference) {
    MinuteSeries s;
    s.Allocate(points);
    s.reference = reference;
    return s;
}

}  // namespace

TEST(MinuteSeries, SessionAxisOfTheNineToThreeDayLabelsItsGridLines) {
    // The morning includes both of its ends, 09:00 to 11:30, which makes 151 points. The afternoon
    // adds 90, from 13:31 to 15:00, since its opening minute has no point of its own.
    const SessionAxis axis = MakeSessionAxis(20261218, Board(540, 690, 810, 900));
    EXPECT_EQ(axis.pointCount, 241);
    EXPECT_EQ(axis.session1Points, 151);
    EXPECT_EQ(ToMMDDhhmm(axis.PointTime(0)), 12180900);
    EXPECT_EQ(ToMMDDhhmm(axis.PointTime(150)), 12181130);
    EXPECT_EQ(ToMMDDhhmm(axis.PointTime(151)), 12181331) << "the afternoon's first point is a minute after its open";
    EXPECT_EQ(ToMMDDhhmm(axis.PointTime(240)), 12181500);
    const struct {
        int k;
        int minutes;
    } labels[] = {{0, 9 * 60}, {2, 10 * 60}, {4, 11 * 60}, {6, 14 * 60}, {8, 15 * 60}};
    for (const auto& l : labels) EXPECT_EQ(axis.GridLabelMinutes(l.k), l.minutes) << l.k;
}

TEST(MinuteSeries, CivilMinutesCrossDaysMonthsAndYearsWithoutAZone) {
    // The cases cross a year's end, step into 29 February of a leap year, and go backwards from
    // March into a February of 28 days.
    const struct {
        CivilMinute from;
        long long add;
        CivilMinute to;
    } cases[] = {
        {{2026, 12, 31, 23, 50}, 20, {2027, 1, 1, 0, 10}},
        {{2028, 2, 28, 12, 0}, 24 * 60, {2028, 2, 29, 12, 0}},
        {{2027, 3, 1, 0, 5}, -10, {2027, 2, 28, 23, 55}},
    };
    for (const auto& c : cases) EXPECT_EQ(AddMinutes(c.from, c.add), c.to) << c.add;
}

TEST(MinuteSeries, ADayReplyFillsQuietMinutesWithTheLastPriceAndTheFirstWithTheReference) {
    MinuteSeries s = Series(241, 5000);
    s.averageVolume = 241 * 10;  // 10 a minute
    // minute 0 quiet, minute 1 trades 20 at 5010, minute 2 quiet, minute 3 trades 10 at 5040
    const auto bytes = DayReplyBytes(0x0401, 4, 100, {0, 0, 5010, 20, 0, 20, 5040, 30});
    // The point count is passed as an upper limit on the records that are read.
    const auto reply = ReadDayReply(bytes, s.PointCount());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->lot, 100);
    EXPECT_EQ(reply->high, 10000);
    EXPECT_EQ(reply->low, 6000);
    ApplyDayReply(s, *reply);
    EXPECT_EQ(s.count, 4);
    const std::int32_t price[] = {5000, 5010, 5010, 5040};
    // Volumes are the steps of the cumulative figures 0, 20, 20, 30.
    const std::int32_t volume[] = {0, 20, 0, 10};
    // Until something trades, the average is the reference. At minute 3 it is (5010 x 20 + 5040 x
    // 10) / 30 = 5020.
    const std::int32_t average[] = {5000, 5010, 5010, 5020};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.price[i], price[i]) << i;
        EXPECT_EQ(s.volume[i], volume[i]) << i;
        EXPECT_EQ(s.average[i], average[i]) << i;
    }
    // 240 x 30 x 100 / (4 x 2410) = 74.68...: 0.74 of the usual pace
    EXPECT_EQ(s.volumeRatio[3], 74);
}

TEST(MinuteSeries, APushForMinuteSevenOnCountFiveFillsTheGap) {
    MinuteSeries s = Series(241, 5000);
    // Records of this type have two more words after price and cumulative volume, and the first of
    // them is the buy figure. The cumulative volume ends at 5, the base for the push below.
    ApplyDayReply(s, *ReadDayReply(DayReplyBytes(0x0403, 5, 1, {5001, 1, 7, 8, 5002, 2, 7, 8, 5003, 3, 7, 8,
                                                                5004, 4, 7, 8, 5005, 5, 7, 8}),
                                   241));
    ASSERT_EQ(s.count, 5);
    EXPECT_EQ(s.buy[4], 7);
    // In order: minute, last price, cumulative volume, bids, asks.
    PushedMinute push{7, 5100, 9, 30, 40};
    ASSERT_TRUE(MergePush(s, push));
    // The count becomes the pushed minute plus one, so minutes 5 and 6 now count as filled and
    // need values.
    EXPECT_EQ(s.count, 8);
    for (int g : {5, 6}) {
        EXPECT_EQ(s.price[g], 5005) << g;
        EXPECT_EQ(s.volume[g], 0) << g;
        EXPECT_EQ(s.buy[g], 0) << g;
        EXPECT_EQ(s.sell[g], 0) << g;
        EXPECT_EQ(s.average[g], s.average[4]) << g;
    }
    EXPECT_EQ(s.price[7], 5100);
    // 9 - 5 = 4: the whole step since the last known volume goes to the pushed minute and none of
    // it to the gap.
    EXPECT_EQ(s.volume[7], 4);
    EXPECT_EQ(s.buy[7], 30);
    EXPECT_EQ(s.sell[7], 40);
}

TEST(MinuteSeries, AnEarlierMinuteUpdatesTheLastFilledOneAndBadMinutesChangeNothing) {
    MinuteSeries s = Series(10, 100);
    ApplyDayReply(s, *ReadDayReply(DayReplyBytes(0x0401, 3, 1, {100, 5, 101, 7, 102, 9}), 10));
    // Minute 1 lies before the last filled minute 2, so the push goes to index 2 and not to its
    // own. The cumulative volume rises from 9 to 12, adding 3 to the 2 already there.
    ASSERT_TRUE(MergePush(s, {1, 103, 12, 0, 0}));
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.price[2], 103);
    EXPECT_EQ(s.volume[2], 2 + 3);
    // A full copy, so that a refused push can be shown to have left the arrays untouched and not
    // only the count.
    const MinuteSeries before = s;
    EXPECT_FALSE(MergePush(s, {-1, 999, 99, 1, 1}));
    EXPECT_FALSE(MergePush(s, {10, 999, 99, 1, 1})) << "past the day's points";
    EXPECT_EQ(s.price, before.price);
    EXPECT_EQ(s.volume, before.volume);
    EXPECT_EQ(s.count, before.count);
}

TEST(MinuteSeries, ANewMinuteWithoutALastPriceCarriesPriceAndAverageWithNoVolume) {
    MinuteSeries s = Series(10, 100);
    ApplyDayReply(s, *ReadDayReply(DayReplyBytes(0x0401, 2, 1, {100, 5, 110, 10}), 10));
    // The cumulative volume is still 10, so nothing traded, and the price 0 means there is none to
    // store.
    ASSERT_TRUE(MergePush(s, {2, 0, 10, 0, 0}));
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.price[2], 110);
    EXPECT_EQ(s.average[2], s.average[1]);
    EXPECT_EQ(s.volume[2], 0);
}

TEST(MinuteSeries, NoPushBeforeTheDayAndAPushAfterAnEmptyDayStartsAtMinuteZero) {
    MinuteSeries s = Series(10, 100);
    // The points are allocated, but without a day reply there is no base to continue from.
    EXPECT_FALSE(MergePush(s, {0, 101, 5, 0, 0}));
    EXPECT_EQ(s.count, 0);
    // A reply with no records still opens the day, and from here on pushes are accepted.
    ApplyDayReply(s, *ReadDayReply(DayReplyBytes(0x0401, 0, 1, {}), 10));
    EXPECT_EQ(s.count, 0);
    ASSERT_TRUE(MergePush(s, {2, 101, 5, 0, 0}));
    EXPECT_EQ(s.count, 3);
    // With no earlier price to carry, the gap minutes take the reference. The cumulative volume
    // starts from 0, so minute 2 receives all 5.
    EXPECT_EQ(s.price[0], 100);
    EXPECT_EQ(s.price[1], 100);
    EXPECT_EQ(s.price[2], 101);
    EXPECT_EQ(s.volume[2], 5);
}

TEST(MinuteSeries, ReadersClampLyingCountsToThePayloadAndThePoints) {
    const auto lying = DayReplyBytes(0x0401, 500, 1, {1, 2, 3, 4, 5, 6});
    // Six words make three records of 8 bytes. The smallest of the announced count, what the
    // payload holds and the number of points decides.
    EXPECT_EQ(ReadDayReply(lying, 241)->records.size(), 3u);
    EXPECT_EQ(ReadDayReply(lying, 2)->records.size(), 2u);
    // A negative count reads as no records, not as a failed reply.
    EXPECT_EQ(ReadDayReply(DayReplyBytes(0x0401, -4, 1, {1, 2}), 241)->records.size(), 0u);
    EXPECT_FALSE(ReadDayReply(std::vector<std::uint8_t>(321, 0), 241)) << "too short for the lot";
    // 0x0403 records are 16 bytes: 24 bytes hold one
    EXPECT_EQ(ReadDayReply(DayReplyBytes(0x8403, 9, 1, {1, 2, 3, 4, 5, 6}), 241)->records.size(), 1u);

    // The head is 36 bytes with the count at offset 34. The 12 bytes behind it hold one pair of 8
    // bytes, and the remaining 4 are ignored despite the count of 9.
    std::vector<std::uint8_t> pairs(36, 0);
    pairs[34] = 9;
    for (int b = 0; b < 12; ++b) pairs.push_back(std::uint8_t(b));
    EXPECT_EQ(ReadBuySellReply(pairs, 241)->size(), 1u);
    EXPECT_FALSE(ReadBuySellReply(std::vector<std::uint8_t>(35, 0), 241));
}

TEST(MinuteSeries, VolumeRatioHoldsLargeVolumesAndHasNoneWithoutAnAverage) {
    // 240 x 2000000000 x 100 / (240 x 2000000000) = 100, where both products need 64 bits.
    EXPECT_EQ(VolumeRatio(241, 2000000000, 239, 2000000000), 100) << "(i + 1) x K beyond 32 bits";
    EXPECT_EQ(VolumeRatio(241, 5, 3, 0), 0);
    // Index -1 would make i + 1 zero, so this case returns 0 before dividing, as a zero average
    // does.
    EXPECT_EQ(VolumeRatio(241, 5, -1, 100), 0);
}

TEST(MinuteSeries, HugeBookVolumesAndVolumeJumpsStayInsideThirtyTwoBits) {
    QUOTEPUSH e{};
    // Three such volumes add up to about 6.4 billion, more than 32 bits can hold. The test asks
    // only that each side keeps its sign.
    e.bidVol1 = e.bidVol2 = e.bidVol3 = 0x7FFFFFFF;
    e.askVol1 = e.askVol2 = e.askVol3 = -0x7FFFFFFF;
    const PushedMinute p = FromQuotePush(e);
    EXPECT_GT(p.bids, 0);
    EXPECT_LT(p.asks, 0);
    MinuteSeries s = Series(5, 100);
    ApplyDayReply(s, *ReadDayReply(DayReplyBytes(0x0401, 1, 1, {100, -2000000000}), 5));
    // The step from -2000000000 to 2000000000 is 4000000000. Kept in 32 bits it would wrap to a
    // negative volume.
    ASSERT_TRUE(MergePush(s, {1, 101, 2000000000, 0, 0}));
    EXPECT_GT(s.volume[1], 0) << "the difference of two far cumulative volumes";
}
