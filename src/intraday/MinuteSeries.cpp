/*
 * Keeps one contract's minute series: price, volume, average price, volume ratio and buy/sell
 * amounts. Readers turn reply bytes into records, ApplyDayReply rebuilds the series from them, and
 * MergePush continues it with live quotes. Both rely on lastCumulative and priceVolumeSum, from
 * which minute volume and average are derived, so these must be updated before the average or
 * ratio of a minute is computed. The session axis separately maps point numbers to clock times
 * across two trading sessions.
 */
#include "intraday/MinuteSeries.h"

#include <algorithm>
#include <cmath>

#include "draw/PriceFormat.h"
#include "session/ByteReader.h"

namespace intraday {

namespace {

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
    // Counts years from March, which puts the leap day at the end of the year. For 1 March 1970
    // the result is 59, the 31 days of January plus the 28 of February.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

// Sums and differences of server values, kept inside 32 bits whatever was sent.

std::int32_t Average(const MinuteSeries& s) {
    // No volume yet means nothing to divide by, so the reference stands in.
    if (s.lastCumulative == 0) return s.reference;
    // Adding 0.5 before the cut rounds a positive average: 20030 over 20 is 1001.5 and gives 1002.
    // The clamp keeps the conversion to an integer defined before the result is brought into 32
    // bits.
    return ClampShortOfMissing(std::int64_t(std::clamp(std::trunc(s.priceVolumeSum / s.lastCumulative + 0.5), -3e9, 3e9)));
}

// The volume sent is a running total, so only its rise over lastCumulative is traded at this
// price. With add, that rise joins what the minute holds: 30 held and a total going from 100 to
// 120 make 50.
void TakeTrade(MinuteSeries& s, int j, std::int32_t last, std::int32_t cumulative, bool add) {
    s.price[j] = last;
    const std::int32_t d = ClampShortOfMissing(std::int64_t(cumulative) - s.lastCumulative);
    s.priceVolumeSum += double(last) * d;
    s.lastCumulative = cumulative;
    s.volume[j] = add ? ClampShortOfMissing(std::int64_t(s.volume[j]) + d) : d;
}

// Runs after the trade or the carry, since the average and the ratio read the totals those leave
// behind.
void FinishMinute(MinuteSeries& s, int j, const PushedMinute& push) {
    s.average[j] = Average(s);
    s.buy[j] = push.bids;
    s.sell[j] = push.asks;
    s.volumeRatio[j] = VolumeRatio(s.PointCount(), s.lastCumulative, j, s.averageVolume);
}

// A minute without a trade of its own keeps the minute before (the reference
// before the first).
void CarryMinute(MinuteSeries& s, int g) {
    s.price[g] = g > 0 ? s.price[g - 1] : s.reference;
    s.average[g] = g > 0 ? s.average[g - 1] : s.reference;
    s.volume[g] = 0;
    s.buy[g] = s.sell[g] = 0;
    // Computed anew, not carried: the same total is now set against one more minute.
    s.volumeRatio[g] = VolumeRatio(s.PointCount(), s.lastCumulative, g, s.averageVolume);
}

}  // namespace

CivilMinute AddMinutes(const CivilMinute& t, long long minutes) {
    long long total = (DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute + minutes;
    long long days = total / 1440;
    long long rest = total % 1440;
    // Division cuts toward zero, so a negative total needs a borrowed day: -1 becomes day -1,
    // minute 1439.
    if (rest < 0) {
        rest += 1440;
        --days;
    }
    CivilMinute out;
    CivilFromDays(days, out.year, out.month, out.day);
    out.hour = int(rest / 60);
    out.minute = int(rest % 60);
    return out;
}

std::int32_t ToMMDDhhmm(const CivilMinute& t) { return ((t.month * 100 + t.day) * 100 + t.hour) * 100 + t.minute; }

CivilMinute SessionAxis::PointTime(int i) const {
    if (i < session1Points) return AddMinutes(session1Start, i);
    return AddMinutes(session2Start, i - session1Points);
}

int SessionAxis::GridLabelMinutes(int k) const {
    const int p = 30 * k;
    const CivilMinute& base = p < session1Points ? session1Start : session2Start;
    const int offset = p < session1Points ? 30 * k : 30 * (k - session1Points / 30);
    const int minutes = base.hour * 60 + base.minute + offset;
    return minutes / 30 * 30;
}

SessionAxis MakeSessionAxis(std::int32_t tradeDate, const BOARDINFO& board) {
    CivilMinute day;
    day.year = tradeDate / 10000;
    day.month = std::clamp(tradeDate / 100 % 100, 1, 12);
    day.day = std::clamp(tradeDate % 100, 1, 31);
    if (tradeDate <= 0) day = CivilMinute{};
    SessionAxis axis;
    axis.session1Start = AddMinutes(day, board.session1Start);
    // The second session's points start one minute after its opening, while the first session's
    // include the opening minute.
    axis.session2Start = AddMinutes(day, board.session2Start + 1);
    // Both ends count: 09:30 to 11:30 is 690 - 570 + 1 = 121 points.
    axis.session1Points = int(board.session1End) - int(board.session1Start) + 1;
    axis.pointCount = int(board.tradingMinutes) + 1;
    return axis;
}

std::optional<DayReply> ReadDayReply(std::span<const std::uint8_t> bytes, int maxPoints) {
    const ByteReader in(bytes);
    const auto type = in.U16(0);
    const auto count = in.I16(kDayCountOffset);
    const auto lot = in.I16(kDayLotOffset);
    if (!type || !count || !lot) return std::nullopt;
    DayReply reply;
    // The top four bits of the type are ignored; the lower twelve decide whether records are 16
    // bytes with buy and sell or 8 without.
    reply.buySell = (*type & 0x0FFF) == 0x0403;
    reply.lot = *lot;
    reply.high = in.I32(kDayQuoteOffset + offsetof(QUOTEPUSH, high)).value_or(0);
    reply.low = in.I32(kDayQuoteOffset + offsetof(QUOTEPUSH, low)).value_or(0);
    const std::size_t size = reply.buySell ? 16 : 8;
    const std::size_t claimed = std::size_t(std::clamp<int>(*count, 0, std::max(0, maxPoints)));
    const std::size_t n = in.ClampCount(kDayRecordsOffset, size, claimed);
    reply.records.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = kDayRecordsOffset + i * size;
        MinuteRecord& r = reply.records[i];
        r.price = *in.I32(at);
        r.volume = *in.I32(at + 4);
        if (reply.buySell) {
            r.buy = *in.I32(at + 8);
            r.sell = *in.I32(at + 12);
        }
    }
    return reply;
}

std::optional<std::vector<MinuteRecord>> ReadBuySellReply(std::span<const std::uint8_t> bytes, int maxPoints) {
    const ByteReader in(bytes);
    const auto count = in.I16(kDayCountOffset);
    if (!count) return std::nullopt;
    const std::size_t claimed = std::size_t(std::clamp<int>(*count, 0, std::max(0, maxPoints)));
    const std::size_t n = in.ClampCount(kBuySellRecordsOffset, 8, claimed);
    std::vector<MinuteRecord> pairs(n);
    for (std::size_t i = 0; i < n; ++i) {
        pairs[i].buy = *in.I32(kBuySellRecordsOffset + i * 8);
        pairs[i].sell = *in.I32(kBuySellRecordsOffset + i * 8 + 4);
    }
    return pairs;
}

// The reference and averageVolume are left alone, here and in Clear.
void MinuteSeries::Allocate(int n) {
    const std::size_t size = std::size_t(std::max(0, n));
    for (auto* a : {&price, &volume, &average, &volumeRatio, &buy, &sell}) a->assign(size, 0);
    Clear();
}

void MinuteSeries::Clear() {
    for (auto* a : {&price, &volume, &average, &volumeRatio, &buy, &sell}) std::fill(a->begin(), a->end(), 0);
    count = 0;
    lastCumulative = 0;
    priceVolumeSum = 0;
    dayReceived = false;
}

std::int32_t VolumeRatio(int pointCount, std::int32_t cumulative, int minute, std::int32_t averageVolume) {
    if (averageVolume == 0 || minute < 0) return 0;
    // Compares the volume so far with an average day's pace, 100 being equal. With 241 points,
    // 6000 traded by minute 59 and an average of 24000: 240 x 6000 x 100 / (60 x 24000) = 100.
    // Doubles keep the product from overflowing.
    const double ratio = double(pointCount - 1) * double(cumulative) * 100.0 / (double(minute + 1) * averageVolume);
    return std::int32_t(std::clamp(std::trunc(ratio), -2147483647.0, 2147483646.0));
}

// Needs the reference and averageVolume set beforehand, as carried prices and ratios use them.
void ApplyDayReply(MinuteSeries& s, const DayReply& reply) {
    const int n = std::min<int>(int(reply.records.size()), s.PointCount());
    s.Clear();
    s.dayReceived = true;
    for (int i = 0; i < n; ++i) {
        const MinuteRecord& r = reply.records[std::size_t(i)];
        s.volume[i] = 0;
        // The record's volume is a running total too, and 0 leaves the last total standing: 100,
        // 0, 130 gives 100, 0 and 30.
        if (r.volume != 0) {
            s.volume[i] = ClampShortOfMissing(std::int64_t(r.volume) - s.lastCumulative);
            s.lastCumulative = r.volume;
        }
        // A price of 0 is accepted only in a minute with volume; otherwise the minute before is
        // carried.
        if (s.volume[i] != 0 || r.price != 0) s.price[i] = r.price;
        else s.price[i] = i > 0 ? s.price[i - 1] : s.reference;
        s.priceVolumeSum += double(s.price[i]) * s.volume[i];
        s.average[i] = Average(s);
        s.volumeRatio[i] = VolumeRatio(s.PointCount(), s.lastCumulative, i, s.averageVolume);
        if (reply.buySell) {
            s.buy[i] = r.buy;
            s.sell[i] = r.sell;
        }
    }
    s.count = n;
}

// Belongs after ApplyDayReply, whose Clear would zero these pairs. It leaves count unchanged, so
// it adds no minutes to the series.
void ApplyBuySellReply(MinuteSeries& s, std::span<const MinuteRecord> pairs) {
    const std::size_t n = std::min(pairs.size(), std::size_t(s.PointCount()));
    for (std::size_t i = 0; i < n; ++i) {
        s.buy[i] = pairs[i].buy;
        s.sell[i] = pairs[i].sell;
    }
}

PushedMinute FromQuotePush(const QUOTEPUSH& e) {
    PushedMinute p;
    p.minute = e.minute;
    p.last = e.last;
    p.volume = e.volume;
    // Widened to 64 bits before adding, so three large sizes cannot overflow on the way to the
    // clamp.
    p.bids = ClampShortOfMissing(std::int64_t(e.bidVol1) + e.bidVol2 + e.bidVol3);
    p.asks = ClampShortOfMissing(std::int64_t(e.askVol1) + e.askVol2 + e.askVol3);
    return p;
}

bool MergePush(MinuteSeries& s, const PushedMinute& push) {
    if (!s.dayReceived || push.minute < 0 || push.minute >= s.PointCount()) return false;
    // A push for any minute already held goes to the newest minute, not to its own. A last price
    // of 0 leaves price and volume alone but still refreshes the buy and sell sums.
    if (push.minute < s.count) {
        const int j = s.count - 1;
        if (push.last != 0) TakeTrade(s, j, push.last, push.volume, true);
        FinishMinute(s, j, push);
        return true;
    }
    // Fills the skipped minutes in ascending order, as each copies the one before: with count 5
    // and a push for minute 7, minutes 5 and 6 are carried and count ends at 8.
    for (int g = s.count; g < push.minute; ++g) {
        CarryMinute(s, g);
        s.count = g + 1;
    }
    const int j = push.minute;
    if (push.last != 0) {
        TakeTrade(s, j, push.last, push.volume, false);
    } else {
        CarryMinute(s, j);
    }
    // After a carry this replaces the copied average and the zeroed buy and sell with current
    // figures.
    FinishMinute(s, j, push);
    s.count = j + 1;
    return true;
}

}  // namespace intraday
