/*
 * Turns reply payloads into bars and folds pushed quotes into the bars already held. ReadBarReply
 * and ReadQuotePushEntries decode bytes at fixed offsets and trim the declared counts to the
 * payload, while FillBarGaps and PrependBars work on the decoded arrays. MergeQuote takes one
 * decoded push and either rewrites the last bar or appends one. No state is kept here: the caller
 * owns the bar vector and the cumulative volume, and must hand the same pair to each merge. Bars
 * are oldest first throughout, since both joining and merging look only at one end of the array.
 */
#include "analysis/BarSeries.h"

#include <algorithm>
#include <cstring>

#include "session/ByteReader.h"

namespace bars {

namespace {

constexpr int kPeriodMinutes[8] = {0, 1, 3, 5, 15, 30, 60, 120};
const char* const kPeriodTitles[11] = {"",       "1分钟", "3分钟", "5分钟", "15分钟", "30分钟",
                                       "60分钟", "120分钟", "日线", "周线", "月线"};

std::tm LocalTm(std::time_t t) {
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // A negative flag lets mktime decide whether daylight saving applies; 0 would shift summer
    // times by an hour in zones that have it.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

constexpr std::size_t kBarSize = sizeof(BARRECORD);

std::vector<BARRECORD> ReadBars(const ByteReader& r, std::size_t offset, int count) {
    std::vector<BARRECORD> out;
    // The offset test must come before the subtraction below, which is unsigned and would wrap to
    // a huge room for bars.
    if (count <= 0 || offset > r.Size()) return out;
    // Only whole records count: 100 bytes with bars from 36 leave 64, so 64 / 28 = 2 bars are read
    // even if 5 were declared.
    const std::size_t fit = (r.Size() - offset) / kBarSize;
    const std::size_t n = std::min<std::size_t>(std::size_t(count), fit);
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i) r.Read(offset + i * kBarSize, out[i]);
    return out;
}

// Counts are signed 16-bit values; a negative or unreadable one becomes 0, so callers can convert
// the result to an unsigned size.
int ReadCount(const ByteReader& r, std::size_t offset) {
    std::int16_t v = 0;
    if (!r.Read(offset, v)) return 0;
    return std::max<int>(0, v);
}

}  // namespace

int PeriodMinutes(int period) { return period >= 1 && period <= 7 ? kPeriodMinutes[period] : 0; }

const char* PeriodTitle(int period) { return period >= 1 && period <= 10 ? kPeriodTitles[period] : ""; }

// The reply kind is or-ed into the low nibble, so period 9 with kBarsOnly gives 0x981. The daily
// first reply breaks the pattern with a word of its own, 0x920, while the other daily replies are
// 0x911 and 0x912.
std::uint16_t RequestWord(int period, int which) {
    if (period == kDailyPeriod) return which == kFirstReply ? 0x920 : std::uint16_t(0x910 | which);
    std::uint16_t base = 0x900;
    switch (period) {
        case 1: base = 0x9B0; break;
        case 2: base = 0x9C0; break;
        case 3: base = 0x930; break;
        case 4: base = 0x940; break;
        case 5: base = 0x950; break;
        case 6: base = 0x960; break;
        case 7: base = 0x970; break;
        case 9: base = 0x980; break;
        case 10: base = 0x990; break;
        default: break;
    }
    return std::uint16_t(base | which);
}

std::time_t DateIntToCTime(std::int32_t v, int year) {
    // The quotient by 10000 tells the two forms apart: 20240315 gives 2024, a year, while 3151430
    // gives 315, that is month 3 and day 15 at 14:30. The largest MMDDhhmm, 12312359, gives 1231,
    // so the forms cannot overlap.
    const int y = v / 10000;
    if (y > 2037) return -1;
    int month, day, hour = 0, minute = 0;
    if (y >= 1900) {
        year = y;
        month = (v % 10000) / 100;
        day = v % 100;
    } else {
        month = v / 1000000;
        day = y % 100;
        hour = (v % 10000) / 100;
        minute = v % 100;
    }
    if (month < 1 || month > 12) month = 1;
    // The day is not checked against its month; mktime carries the excess over, so 20230231
    // becomes 3 March 2023.
    if (day < 1 || day > 31) day = 1;
    return LocalTime(year, month, day, hour, minute);
}

std::time_t DateIntToCTime(std::int32_t v) { return DateIntToCTime(v, LocalTm(std::time(nullptr)).tm_year + 1900); }

std::int32_t MakeBarTime(int period, std::time_t t) {
    const std::tm tm = LocalTm(t);
    if (period >= kDailyPeriod && period <= kMonthlyPeriod)
        return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    if (period >= 1 && period <= 7)
        return (tm.tm_mon + 1) * 1000000 + tm.tm_mday * 10000 + tm.tm_hour * 100 + tm.tm_min;
    return 0;
}

void FillBarGaps(std::span<BARRECORD> received, std::int32_t reference) {
    // Running forward matters: the previous close has already been filled when the next open takes
    // it. With a reference of 500, a leading run of all-zero bars becomes flat at 500.
    for (std::size_t i = 0; i < received.size(); ++i) {
        BARRECORD& b = received[i];
        if (b.open < 1) b.open = i > 0 ? received[i - 1].close : reference;
        if (b.high < 1) b.high = b.open;
        if (b.low < 1) b.low = b.high;
        if (b.close < 1) b.close = b.open;
        if (b.volume < 0) b.volume = 0;
    }
}

bool BarTimeBefore(std::int32_t a, std::int32_t b, bool dateIntegers) {
    if (!dateIntegers || a / 10000 >= 1900 || b / 10000 >= 1900) return a < b;
    // Months decide across a year's end: 12311500 against 1020930 compares 12 with 1 + 6, so
    // December comes first although its number is larger. At a distance of six months or less the
    // plain values decide.
    const int ma = a / 1000000, mb = b / 1000000;
    if (ma > mb + 6) return true;   // a is of the year before
    if (mb > ma + 6) return false;  // b is of the year before
    return a < b;
}

// Scanning stops at the first received bar that is not older than the front, so the received bars
// must be in ascending order. When nothing is held all are taken. Indexes into the held bars move
// up by the returned count.
int PrependBars(std::vector<BARRECORD>& held, std::span<const BARRECORD> received, bool dateIntegers) {
    std::size_t take = received.size();
    if (!held.empty()) {
        const std::int32_t front = held.front().time;
        take = 0;
        while (take < received.size() && BarTimeBefore(received[take].time, front, dateIntegers)) ++take;
    }
    held.insert(held.begin(), received.begin(), received.begin() + std::ptrdiff_t(take));
    return int(take);
}

BarReply ReadBarReply(std::span<const std::uint8_t> reply, BarLayout layout) {
    const ByteReader r(reply);
    BarReply out;
    switch (layout) {
        case BarLayout::kBarsOnly:
            out.bars = ReadBars(r, 36, ReadCount(r, 34));
            break;
        case BarLayout::kStockFirst: {
            // The day volume of the quote (QUOTEDATA at 36, its volume at 22).
            std::int32_t volume = 0;
            // A volume the payload is too short for leaves dayVolume empty, which stays distinct
            // from a volume of 0.
            if (r.Read(58, volume)) out.dayVolume = volume;
            out.bars = ReadBars(r, 118, ReadCount(r, 116));
            break;
        }
        case BarLayout::kFuturesFirst: {
            std::int32_t volume = 0;
            if (r.Read(252, volume)) out.dayVolume = volume;
            const int minutes = ReadCount(r, 310);
            // The bars follow 8-byte minute records, so their start depends on the minute count:
            // 225 records put them at 314 + 1800 = 2114.
            const std::size_t barsAt = 314 + 8 * std::size_t(minutes);
            // Minute records the payload does not hold leave no room for bars.
            out.bars = ReadBars(r, barsAt, ReadCount(r, 312));
            break;
        }
    }
    return out;
}

std::vector<PushedQuote> ReadQuotePushEntries(std::span<const std::uint8_t> reply, bool futures) {
    const ByteReader r(reply);
    std::vector<PushedQuote> out;
    const int declared = ReadCount(r, 34);
    // The size test keeps the unsigned subtraction from wrapping. A payload of 216 bytes holds
    // (216 − 36) / 90 = 2 entries whatever count it declares.
    const std::size_t fit = r.Size() >= 36 ? (r.Size() - 36) / 90 : 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(declared), fit);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = 36 + 90 * i;
        PushedQuote q;
        r.Read(at, q.row);
        r.Read(at + 2, q.minute);
        r.Read(at + 16, q.open);
        r.Read(at + 20, q.high);
        r.Read(at + 24, q.low);
        r.Read(at + 28, q.last);
        r.Read(at + 32, q.volume);
        r.Read(at + 36, q.time);
        r.Read(at + 88, q.lot);
        if (futures) {
            // The extensions follow all entries of the declared count, one per entry.
            std::int32_t oi = 0;
            // The offset uses the declared count, not the trimmed one, because the extensions
            // start after all declared entries. With 3 declared, entry 1 reads at 36 + 270 + 36 +
            // 8 = 350; past the payload's end the open interest stays empty.
            if (r.Read(36 + 90 * std::size_t(declared) + 36 * i + 8, oi)) q.openInterest = oi;
        }
        out.push_back(q);
    }
    return out;
}

namespace {

// Whether a quote at time `quote` still belongs to the bar at `bar` (both local times).
bool SameLongBar(int period, std::time_t quote, std::time_t bar) {
    const std::tm q = LocalTm(quote), b = LocalTm(bar);
    switch (period) {
        case kDailyPeriod: return q.tm_mday == b.tm_mday && q.tm_mon == b.tm_mon;
        // A weekday earlier than the bar's means a new week: a bar of Wednesday takes Friday's
        // quote but not next Monday's. The seven-day limit keeps out later weeks whose weekday is
        // not earlier.
        case kWeeklyPeriod: return q.tm_wday >= b.tm_wday && quote < bar + 604800;
        case kMonthlyPeriod: return q.tm_mon == b.tm_mon;
        default: return false;
    }
}

// The lot must not be 0; MergeQuote replaces a zero lot before calling.
std::int64_t Volume(std::int32_t v, int lot) { return v / lot; }

// Bar volumes stay within what a bar record holds, whatever a push claims.
std::int32_t BarVolume(std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, 0, INT32_MAX)); }

// A quote's open, high and low cover the whole day, so only daily and longer bars may start from
// them; an intraday bar starts flat at the last price. Time, volume and extra are left to the
// caller.
void StartBar(BARRECORD& b, int period, const PushedQuote& q) {
    if (period >= kDailyPeriod) {
        b.open = q.open;
        b.high = q.high;
        b.low = q.low;
        b.close = q.last;
    } else {
        b.open = b.high = b.low = b.close = q.last;
    }
}

}  // namespace

MergeOutcome MergeQuote(std::vector<BARRECORD>& held, std::int32_t& lastVolume, int period, const PushedQuote& q,
                        const StockMarket* stock) {
    // The first quote only sets the baseline for later volume differences. Without it, the whole
    // day's volume so far would land in the current bar.
    if (lastVolume == 0 && (stock || q.volume != 0)) {
        lastVolume = q.volume;
        return MergeOutcome::kIgnored;
    }
    if (period < 1 || period > 10) return MergeOutcome::kIgnored;
    // Quotes rejected here leave lastVolume alone, so the next merged quote still counts the
    // volume traded meanwhile.
    if (!stock && (q.open == 0 || q.last == 0)) return MergeOutcome::kIgnored;
    // A cumulative volume below the last one is a new trading day's.
    if (q.volume < lastVolume) lastVolume = 0;

    // Work is done on a copy, stored only at the end. With nothing held, the copy's time is 0,
    // which matches no quote, so a bar is appended.
    BARRECORD b = held.empty() ? BARRECORD{} : held.back();
    bool same = false;
    if (stock) {
        const int lot = stock->boardZero ? 1 : (q.lot != 0 ? q.lot : 100);
        const int clock = stock->minuteIndexToClock ? stock->minuteIndexToClock(q.minute) : 0;
        const std::time_t quoteTime = DateIntToCTime(stock->tradeDate) + std::time_t(clock / 60) * 3600 +
                                      std::time_t(clock % 60) * 60;
        if (b.time != 0) {
            // An intraday bar time carries no year, so the quote's year is lent to it.
            const std::time_t barTime = DateIntToCTime(b.time, LocalTm(quoteTime).tm_year + 1900);
            if (period <= 7) {
                const std::tm bt = LocalTm(barTime), qt = LocalTm(quoteTime);
                int t = stock->clockToMinuteIndex ? stock->clockToMinuteIndex(bt.tm_hour * 60 + bt.tm_min) : 0;
                // Index 0 would round up to a limit of 0 and shut out minute 1, so it counts as
                // the first minute.
                if (t == 0) t = 1;
                const int w = PeriodMinutes(period);
                // The bar's minute is rounded up to the end of its interval: with w = 5 and t = 7
                // the limit is 5 × (11 / 5) = 10, so minute 10 still belongs and minute 11 starts
                // a new bar.
                same = qt.tm_mday == bt.tm_mday && w * ((t + w - 1) / w) >= q.minute;
            } else {
                same = SameLongBar(period, quoteTime, barTime);
            }
        }
        // Each cumulative volume is cut to lots on its own, so no remainder is lost between pushes.
        const std::int64_t added = Volume(q.volume, lot) - Volume(lastVolume, lot);
        // The time moves to the latest quote even within one bar; the rounding above still finds
        // the same interval.
        b.time = MakeBarTime(period, quoteTime);
        if (same) {
            b.close = q.last;
            b.high = std::max(b.high, q.last);
            b.low = std::min(b.low, b.close);
            // The day's extremes also catch prices that traded between two pushes; intraday bars
            // cannot use them, as they may lie outside the interval.
            if (period >= kDailyPeriod) {
                b.low = std::min(b.low, q.low);
                b.high = std::max(b.high, q.high);
            }
            if (lastVolume != 0) b.volume = BarVolume(b.volume + added);
        } else {
            StartBar(b, period, q);
            // A new daily bar takes the whole day's volume, other periods just the part since the
            // last quote: from 1200 to 1500 in lots of 1, that is 1500 against 300.
            b.volume = BarVolume(period == kDailyPeriod ? Volume(q.volume, lot) : added);
            b.extra = 0;
        }
    } else {
        const std::time_t p = q.time;
        // This is 0 for periods 8 and up, so it may be used as a divisor for intraday periods
        // only.
        const int d = PeriodMinutes(period) * 60;
        if (b.time != 0) {
            if (period <= 7) same = LocalTm(p).tm_mday == LocalTm(b.time).tm_mday && std::time_t(b.time) + d > p;
            else same = SameLongBar(period, p, b.time);
        }
        if (same) {
            if (q.openInterest) b.extra = *q.openInterest;
            // Long bars carry the last trade's time, but an intraday bar must keep its start, from
            // which its length is measured above.
            if (period >= kDailyPeriod) b.time = q.time;
            b.close = q.last;
            if (period <= 7) {
                b.high = std::max(b.high, q.last);
                b.low = std::min(b.low, b.close);
            } else {
                b.low = std::min(b.low, q.low);
                b.high = std::max(b.high, q.high);
            }
            if (lastVolume != 0) b.volume = BarVolume(std::int64_t(b.volume) + q.volume - lastVolume);
        } else {
            // Intraday bars start on multiples of their length since 1970: at 300 seconds, a trade
            // at 1000 opens the bar of 900.
            b.time = period <= 7 ? q.time - q.time % d : q.time;
            StartBar(b, period, q);
            b.extra = q.openInterest ? *q.openInterest : 0;
            b.volume = BarVolume(period == kDailyPeriod ? std::int64_t(q.volume) : std::int64_t(q.volume) - lastVolume);
        }
    }
    // Updated only now, because both branches above need the previous cumulative volume.
    lastVolume = q.volume;
    if (same) {
        if (held.empty()) return MergeOutcome::kIgnored;
        held.back() = b;
        return MergeOutcome::kReplaced;
    }
    held.push_back(b);
    return MergeOutcome::kAppended;
}

}  // namespace bars
