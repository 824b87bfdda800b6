// The bar requests of the K-line pages and the history they read.
#include "BarHistory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "IndexReplies.h"
#include "IntradayReplies.h"
#include "QuoteReplies.h"
#include "Server.h"
#include "session/ByteWriter.h"

namespace qs {

namespace {

// The SplitMix64 step: equal inputs give equal outputs and nearby inputs give unrelated ones. The
// made-up history rests on this, since bars are computed again for every request and must come out
// the same.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Takes a YYYYMMDD date. mktime is called for its side effects: it fills tm_wday, which the
// weekend tests read, and moves an impossible date to a real one, so 20240230 becomes March 1,
// 2024.
std::tm Civil(std::int32_t date) {
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = (date / 100) % 100 - 1;
    tm.tm_mday = date % 100;
    tm.tm_hour = 12;  // midday: whole days whatever the zone does at midnight
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return tm;
}

// The inverse of Civil for a normalized tm: tm_year 124, tm_mon 2 and tm_mday 1 give 20240301.
// Dates in this form compare in calendar order as plain integers.
std::int32_t DateOf(const std::tm& tm) { return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday; }

// A stock's bars count lots, as the charts count its pushed volumes; an
// index and everything else count units.
std::int64_t BarLot(const Instrument& c) { return (c.market & 0x0F) == 0 ? 1 : LotOf(c); }

// What a contract trades on a usual day of the model. An index trades its
// group's stocks' volume, in the index's unit.
std::int64_t UsualDayVolume(const Universe& universe, const Instrument& c) {
    if (!Universe::IsStockIndex(c.market)) return PriceModel::UsualMinuteVolume(c) * c.sessions.TradingMinutes();
    const auto& boards = universe.Boards(c.market & 0xF0);
    std::int64_t shares = 0;
    // Starts at board 1 because board 0 holds the group's indexes, which must not be counted along
    // with their own stocks.
    for (std::size_t b = 1; b < boards.size(); ++b)
        for (std::size_t i = boards[b].first; i < boards[b].first + boards[b].count; ++i) {
            const Instrument& stock = universe.Contracts()[i];
            shares += PriceModel::UsualMinuteVolume(stock) * stock.sessions.TradingMinutes();
        }
    return MarketBreadth::IndexVolume(shares);
}

// Leaves the carry over month and year ends to mktime, so a tm_mday of 0 or below is fine: March 1
// less one day is the last of February. tm_isdst goes back to -1 because the earlier mktime fixed
// it for the old date.
std::tm AddDays(std::tm tm, int days) {
    tm.tm_mday += days;
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return tm;
}

// The request word bases by period; the daily words are 0x920, 0x911 and 0x912.
struct WordBase {
    // The low nibble is zero here; a request adds 1, 2 or 3 to it.
    std::uint16_t base;
    int period;
};
// Periods 1 to 7 are minute bars, 9 is weeks and 10 is months; days are period 8 and come from
// kDailyWords. Period 0 is a known word for which Bars returns nothing, so it is answered with an
// empty list.
constexpr WordBase kWordBases[] = {{0x9B0, 1}, {0x9C0, 2}, {0x930, 3}, {0x940, 4}, {0x950, 5},
                                   {0x960, 6}, {0x970, 7}, {0x980, 9}, {0x990, 10}, {0x900, 0}};
constexpr std::uint16_t kDailyWords[] = {0x920, 0x911, 0x912};
// Indexed by period - 1: period 3 is 5 minutes, period 7 is 120.
constexpr int kPeriodMinutes[] = {1, 3, 5, 15, 30, 60, 120};

// tm_isdst is worked out again because the value Civil found holds for midday, and on the day the
// clocks change midnight may differ.
std::time_t LocalMidnight(std::int32_t date) {
    std::tm tm = Civil(date);
    tm.tm_hour = 0;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The minute of day the deals of axis index i trade in: session 1's minutes
// from its start, then session 2's; the point after the close belongs to
// the last minute.
int TradeMinute(const Sessions& s, int i) {
    // With sessions 540-690 and 780-900, first is 150 and second 120: index 149 gives 689, 150
    // gives 780, 269 gives 899, and 270, the point after the close, gives 899 again.
    const int first = s.end1 - s.start1, second = s.end2 - s.start2;
    if (i < first) return s.start1 + std::max(0, i);
    return s.start2 + std::clamp(i - first, 0, std::max(0, second - 1));
}

// The terminal's label of axis index i (its minute-index-to-clock rule).
int LabelMinute(const Sessions& s, int i) {
    // With sessions 540-690 and 780-900, index 150 is labelled 690 and index 151 becomes 691 + 90
    // = 781. TradeMinute puts index 150 at 780 instead, so the two are not interchangeable.
    int r = s.start1 + i;
    if (r > s.end1) r += s.start2 - s.end1;
    return std::min<int>(r, s.end2);
}

// Negative values become 0 and large ones stop at INT32_MAX, so sums made in 64 bits never wrap in
// a 32-bit record.
std::int32_t Saturated(std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, 0, INT32_MAX)); }

// b must be the later bar. The open stays that of the first bar, and extra is a level rather than
// an amount, so the later value replaces it. The time is left to the caller.
void Merge(BARRECORD& into, const BARRECORD& b) {
    into.high = std::max(into.high, b.high);
    into.low = std::min(into.low, b.low);
    into.close = b.close;
    into.volume = Saturated(std::int64_t(into.volume) + b.volume);
    into.extra = b.extra;
}

}  // namespace

// Builds the past backwards from a known close, drawing each day's open from a hash, then turns
// the list round. The result is in ascending date order, which the binary searches of the callers
// need. An unknown contract gives an empty list.
std::vector<BARRECORD> DailyBars(const Universe& universe, std::size_t contract, const PriceModel::Quote& quote,
                                 std::uint32_t seed) {
    std::vector<BARRECORD> days;
    if (contract >= universe.Contracts().size()) return days;
    const std::tm today = Civil(universe.TradeDate());
    const std::tm first = AddDays(today, -365 * kHistoryYears);
    // Walk back from yesterday so the last past day closes at the previous close.
    std::int32_t close = std::max(1, quote.prevClose != 0 ? quote.prevClose : universe.Contracts()[contract].referencePrice);
    // The newest past day carries the previous open interest unchanged; older days drift away from
    // it.
    std::int32_t openInt = quote.prevOpenInt;
    const Instrument& c = universe.Contracts()[contract];
    const bool futures = c.flags == '1';
    // A past day trades about as much as a day of the model does, so today's
    // bar and today's minutes stand among the past ones at their own scale.
    const std::int64_t usualDay = UsualDayVolume(universe, c) / BarLot(c);
    for (std::tm day = AddDays(today, -1); DateOf(day) >= DateOf(first); day = AddDays(day, -1)) {
        // Weekends have no bar but the walk still steps over them, so Friday's close meets
        // Monday's open.
        if (day.tm_wday == 0 || day.tm_wday == 6) continue;
        const std::int32_t date = DateOf(day);
        // The draw depends on seed, contract and date alone, so a day's move does not change with
        // the period or page that asks for it. Its bit ranges feed the move, the spread, the
        // volume and the open interest below.
        const std::uint64_t r = Mix((std::uint64_t(seed) << 32) ^ (std::uint64_t(contract) << 20) ^ std::uint64_t(date));
        const double move = (double(r % 2001) - 1000.0) / 50000.0;  // within ±2 %
        // The close is known and the open is derived from it: close 10000 with a draw of 1500
        // gives a move of 0.01 and an open of 9900. The floor of 1 keeps prices positive.
        const std::int32_t open = std::max(1, std::int32_t(std::lround(close * (1.0 - move))));
        // From 0 to 0.99 % of the larger price, and at least 1, so the high is above both open and
        // close even at tiny prices.
        const std::int32_t spread = std::max(1, std::int32_t(std::max(open, close) * (double((r >> 12) % 100) / 10000.0)));
        BARRECORD b;
        b.time = date;
        b.open = open;
        b.close = close;
        b.high = std::max(open, close) + spread;
        b.low = std::max(1, std::min(open, close) - spread);
        // Between 50 and 150 % of the usual day: 1000 lots with a draw of 70 give 1200. Only a
        // contract whose usual volume comes to 0 lots takes the fixed range below.
        b.volume = usualDay > 0 ? Saturated(std::max<std::int64_t>(1, usualDay * std::int64_t(50 + (r >> 24) % 101) / 100))
                                : std::int32_t(1000 + (r >> 24) % 100000);
        b.extra = futures ? openInt : 0;
        days.push_back(b);
        // This day's open becomes the close of the trading day before it, so past bars join
        // without gaps.
        close = open;
        // Moves by -1000 to 1000 after the bar has been stored, so the new value belongs to the
        // next older day.
        if (futures) openInt = std::max(1, openInt + std::int32_t((r >> 40) % 2001) - 1000);
    }
    std::reverse(days.begin(), days.end());
    // A last price of 0 means no deal yet today; the list then ends at the previous trading day
    // instead of with a zero bar.
    if (quote.last != 0) {
        BARRECORD b;
        b.time = universe.TradeDate();
        b.open = quote.open;
        b.high = quote.high;
        b.low = quote.low;
        b.close = quote.last;
        // Converts units to lots before narrowing, the same scale as the past days' volumes.
        b.volume = std::int32_t(std::min<std::int64_t>(quote.volume / BarLot(universe.Contracts()[contract]), INT32_MAX));
        b.extra = futures ? quote.openInt : 0;
        days.push_back(b);
    }
    return days;
}

// Needs days in ascending order, as neighbours with the same key are joined. Periods other than 9
// and 10 come back unchanged, which is how daily bars pass through.
std::vector<BARRECORD> AggregateBars(const std::vector<BARRECORD>& days, int period) {
    if (period != 9 && period != 10) return days;
    std::vector<BARRECORD> out;
    std::int32_t group = -1;
    for (const BARRECORD& d : days) {
        const std::tm tm = Civil(d.time);
        // A month's key is YYYYMM; a week's is the date of its Monday. (tm_wday + 6) % 7 counts
        // days since Monday: Wednesday gives 2 and Sunday 6, so 20240103 has the key 20240101, and
        // a week across New Year stays whole.
        const std::int32_t key = period == 10 ? d.time / 100 : DateOf(AddDays(tm, -((tm.tm_wday + 6) % 7)));
        if (key != group || out.empty()) {
            group = key;
            out.push_back(d);
            continue;
        }
        BARRECORD& b = out.back();
        // The bar carries the date of its latest day, so the current week or month is dated by the
        // last day it holds so far.
        b.time = d.time;
        b.high = std::max(b.high, d.high);
        b.low = std::min(b.low, d.low);
        b.close = d.close;
        b.volume = std::int32_t(std::min<std::int64_t>(std::int64_t(b.volume) + d.volume, INT32_MAX));
        b.extra = d.extra;
    }
    return out;
}

// Replaces YYYYMMDD dates in place with local seconds at 01:00. It must run once, and after
// AggregateBars, which reads the times as dates.
void DatesToSeconds(std::vector<BARRECORD>& bars, int period) {
    for (BARRECORD& b : bars) {
        std::tm tm = Civil(b.time);
        // Aggregated bars are dated by their last day; here a week moves back to its Monday and a
        // month to its first, whether or not that day traded.
        if (period == 9) tm = AddDays(tm, -((tm.tm_wday + 6) % 7));
        if (period == 10) tm = AddDays(tm, 1 - tm.tm_mday);
        tm.tm_hour = 1;
        tm.tm_min = tm.tm_sec = 0;
        tm.tm_isdst = -1;
        b.time = std::int32_t(std::mktime(&tm));
    }
}

// Dropping the top four bits makes the plain, 0x8000 and 0xC000 forms of a word equal. Returns -1
// for a word that asks for no bars: 0x8932 becomes 0x932, base 0x930, period 3.
int BarWordPeriod(std::uint16_t word) {
    word &= 0x0FFF;
    // Daily words are matched whole and first: 0x920 has nibble 0, which the test below refuses,
    // and 0x910 is not among the bases.
    for (std::uint16_t w : kDailyWords)
        if (w == word) return 8;
    const int nibble = word & 0x0F;
    if (nibble < 1 || nibble > 3) return -1;
    for (const WordBase& b : kWordBases)
        if (b.base == (word & 0x0FF0)) return b.period;
    return -1;
}

// Tells three forms apart by size: MMDDhhmm is at most 12312359, YYYYMMDD lies between the two
// limits, and anything larger is Unix seconds, whose first such value falls in August 1970.
// Returns 0 when the value names no day.
std::int32_t DayOfRequest(std::int32_t value, std::int32_t tradeDate) {
    std::int32_t date = 0;
    if (value <= 0) return 0;
    if (value < 19000101) {  // MMDDhhmm: of the latest year that does not put it after the trade date
        const std::int32_t monthDay = value / 10000;
        // With trade date 20240105, 12291500 has month and day 1229, later than 105, so it is read
        // as 20231229.
        date = (tradeDate / 10000 - (monthDay > tradeDate % 10000 ? 1 : 0)) * 10000 + monthDay;
    } else if (value <= 20371231) {
        date = value;
    } else {
        const std::time_t t = value;
        std::tm tm{};
        localtime_r(&t, &tm);
        return DateOf(tm);
    }
    // A date mktime moves (February 30, month 13) names no day.
    return DateOf(Civil(date)) == date ? date : 0;
}

// Series 0 is the contract itself; 1 to 6 pick a month of its family, counted from 1. Any other
// result than kNoContract is meant to index both the universe and the prices.
std::size_t BarHistory::SeriesContract(std::size_t contract, int series) const {
    if (contract >= m_universe.Contracts().size() || contract >= m_prices.Size()) return Connection::kNoContract;
    if (series == 0) return contract;
    const auto months = m_universe.FamilyMonths(contract);
    if (series < 1 || series > 6 || std::size_t(series) > months.size()) return Connection::kNoContract;
    return months[std::size_t(series - 1)];
}

std::vector<BARRECORD> BarHistory::Bars(std::size_t contract, int period, int series, Times times,
                                        std::time_t now) const {
    const std::size_t c = SeriesContract(contract, series);
    if (c == Connection::kNoContract) return {};
    // IntradayBars indexes a table with period - 1, so only 1 to 7 may reach it.
    if (period >= 1 && period <= 7) return IntradayBars(c, period, times, now);
    if (period < 8 || period > 10) return {};
    // Grouping needs calendar dates, so the change to seconds comes last.
    auto bars = AggregateBars(DailyBars(m_universe, c, m_prices.At(c), m_seed), period);
    if (times == Times::Seconds) DatesToSeconds(bars, period);
    return bars;
}

// The weekdays before the trade date that have minute bars, oldest first; MinutesOf searches the
// list by halving. The trade date itself is left out.
std::vector<std::int32_t> BarHistory::MinuteDays() const {
    std::vector<std::int32_t> days;
    // Counts the days kept, not the days walked, so weekends do not shorten the window.
    for (std::tm day = AddDays(Civil(m_universe.TradeDate()), -1); days.size() < kMinuteHistoryDays;
         day = AddDays(day, -1))
        if (day.tm_wday != 0 && day.tm_wday != 6) days.push_back(DateOf(day));
    std::reverse(days.begin(), days.end());
    return days;
}

std::int32_t BarHistory::MinuteLabel(std::uint8_t market, std::int32_t date, int index) const {
    // An axis that ends at 24:00 or later is held at 23:59, as hhmm has no later minute in the
    // day.
    const int minute = std::min(LabelMinute(m_history.AxisSessions(market), index), 23 * 60 + 59);
    // The form is MMDDhhmm without a year: date 20240105 at minute 571 gives 1050000 + 931 =
    // 1050931.
    return (date % 10000) * 10000 + minute / 60 * 100 + minute % 60;
}

// Turns today's recorded minutes into bars, with each bar's axis index beside it. The contract
// must already be known, since it indexes the universe directly.
BarHistory::Minutes BarHistory::TodaysMinutes(std::size_t contract, std::time_t now) const {
    Minutes out;
    const Instrument& c = m_universe.Contracts()[contract];
    const int n = IntradayPoints(m_history, c.market, now);
    const auto records = m_history.Minutes(contract, n);
    // Open interest at each minute's close, from the deals' changes.
    const bool futures = c.flags == '1';
    std::vector<std::int32_t> openInt(records.size(), m_prices.At(contract).prevOpenInt);
    if (futures) {
        std::int64_t running = m_prices.At(contract).prevOpenInt;
        int next = 0;
        // Relies on deals being in minute order: a gap is filled with the level before it, and the
        // loop stops at the first deal beyond the axis. From 500, a change of +10 in minute 2 and
        // -3 in minute 5 gives 500 for minutes 0-1, 510 for 2-4 and 507 from 5 on.
        for (const auto& deal : m_history.Deals(contract)) {
            // Deals with a negative minute, before the axis starts, count in minute 0.
            const int m = std::max<int>(0, deal.minute);
            if (m >= n) break;
            for (; next < m; ++next) openInt[std::size_t(next)] = Saturated(running);
            running += deal.openIntChange;
            openInt[std::size_t(m)] = Saturated(running);
            next = m + 1;
        }
        for (; next < n; ++next) openInt[std::size_t(next)] = Saturated(running);
    }
    const Sessions sessions = m_history.AxisSessions(c.market);
    const std::time_t midnight = LocalMidnight(m_universe.TradeDate());
    const std::int64_t lot = BarLot(c);
    std::int32_t volumeBefore = 0;  // in lots: each minute's remainder stays in the day's
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        if (r.price == 0) continue;  // before the day's first deal
        BARRECORD b;
        b.time = std::int32_t(midnight + 60 * TradeMinute(sessions, int(i)));
        b.open = r.open;
        b.high = r.high;
        b.low = r.low;
        b.close = r.price;
        // The recorded volume runs through the day, so the division is made on the running total.
        // With a lot of 1000, totals of 600 and 1200 give bars of 0 and 1; dividing each minute's
        // 600 alone would lose the lot.
        const std::int32_t cumulative = std::int32_t(r.volume / lot);
        b.volume = std::max(0, cumulative - volumeBefore);
        b.extra = futures ? openInt[i] : 0;
        volumeBefore = cumulative;
        out.bars.push_back(b);
        // Skipped minutes make a bar's position differ from its axis index, and labels and reply
        // slots go by the index.
        out.indexes.push_back(int(i));
    }
    return out;
}

// Makes up minutes that add up to the given daily bar: first open, last close, high, low and total
// volume all match it. There is one bar per trading minute and one more for the point after the
// close.
BarHistory::Minutes BarHistory::PastMinutes(std::size_t contract, const BARRECORD& day,
                                            std::int32_t openIntBefore) const {
    const Instrument& c = m_universe.Contracts()[contract];
    const Sessions sessions = m_history.AxisSessions(c.market);
    // At least one minute, because walk.back() and the divisions below need it.
    const int traded = std::max(1, sessions.TradingMinutes());
    // The added constant gives the minutes a key of their own, apart from the hash DailyBars drew
    // for the same day.
    const std::uint64_t key = Mix((std::uint64_t(m_seed) << 32) ^ (std::uint64_t(contract) << 20) ^
                                  std::uint64_t(day.time) ^ 0x5A5A000000000000ull);
    // The salt selects the draw. The offsets 7919 and 104729 used below keep the draws for steps,
    // weights and wicks apart as long as a day has fewer than 7919 minutes.
    const auto draw = [key](std::uint64_t salt) { return Mix(key + salt * 0x632BE59BD9B4E019ull); };
    // Closes: a walk bridged from the open to the close, kept inside the day's range.
    std::vector<double> walk(static_cast<std::size_t>(traded));
    double x = 0;
    // Steps run from -1 to 1 and are summed, so each entry is the walk's position after that
    // minute.
    for (int i = 0; i < traded; ++i) walk[std::size_t(i)] = x += double(draw(std::uint64_t(i)) % 2001) / 1000.0 - 1.0;
    // A random walk of n steps spreads in proportion to the square root of n, so this brings it to
    // the order of the day's range.
    const double scale = double(day.high - day.low) / std::sqrt(double(traded));
    std::vector<std::int32_t> closes(static_cast<std::size_t>(traded));
    for (int i = 0; i < traded; ++i) {
        const double t = double(i + 1) / traded;
        // Subtracting the final position in proportion to t makes the bridge 0 at the last minute,
        // where t is 1, and the price there lands on the day's close.
        const double bridge = walk[std::size_t(i)] - walk.back() * t;
        const double price = day.open + (day.close - day.open) * t + bridge * scale;
        closes[std::size_t(i)] = std::clamp(std::int32_t(std::lround(price)), day.low, day.high);
    }
    closes.back() = day.close;
    // Volumes: shares of the day's by weight, the remainder in the last minute.
    std::vector<std::int64_t> weights(static_cast<std::size_t>(traded));
    std::int64_t total = 0;
    // Weights run from 1 to 100, so total is never 0 when it divides below.
    for (int i = 0; i < traded; ++i) total += weights[std::size_t(i)] = 1 + std::int64_t(draw(std::uint64_t(i) + 7919) % 100);
    const std::int64_t dayVolume = std::max(0, day.volume);
    // A fiftieth of the range: 120 gives wicks of 0 to 2. It is 0 for narrow days, hence the
    // spread + 1 in the remainders.
    const std::int32_t spread = std::max(0, (day.high - day.low) / 50);
    Minutes out;
    const std::time_t midnight = LocalMidnight(day.time);
    std::int64_t volumeSoFar = 0;
    for (int i = 0; i <= traded; ++i) {
        BARRECORD b;
        // For i == traded this is the last minute's time again, so bars grouped by seconds fold
        // the extra point into the last bar.
        b.time = std::int32_t(midnight + 60 * TradeMinute(sessions, i));
        b.extra = day.extra;
        if (i == traded) {  // the point after the close: flat, no volume
            b.open = b.high = b.low = b.close = day.close;
        } else {
            const std::uint64_t r = draw(std::uint64_t(i) + 104729);
            // Each minute opens at the close before it, the first at the day's open.
            b.open = i == 0 ? day.open : closes[std::size_t(i - 1)];
            b.close = closes[std::size_t(i)];
            b.high = std::min(day.high, std::max(b.open, b.close) + std::int32_t(r % std::uint64_t(spread + 1)));
            b.low = std::max(day.low, std::min(b.open, b.close) - std::int32_t((r >> 20) % std::uint64_t(spread + 1)));
            // Shares round down and the last minute takes what is left: 1000 by weights 10, 20 and
            // 30 gives 166, 333 and 501, so the sum stays exact.
            b.volume = std::int32_t(i == traded - 1 ? dayVolume - volumeSoFar
                                                    : dayVolume * weights[std::size_t(i)] / total);
            volumeSoFar += b.volume;
            // Open interest runs in a straight line from the previous day's level to this day's:
            // from 1000 to 1300 over 300 minutes, the first ends at 1001 and the last at 1300.
            if (c.flags == '1')
                b.extra = std::int32_t(openIntBefore + (std::int64_t(day.extra) - openIntBefore) * (i + 1) / traded);
        }
        out.bars.push_back(b);
        out.indexes.push_back(i);
    }
    // The day's extremes fall in one minute each.
    out.bars[std::size_t(draw(1000003) % std::uint64_t(traded))].high = day.high;
    // Both picks are taken modulo traded, so the flat point after the close keeps its price. All
    // other prices were held inside the range, so these set the day's extremes exactly.
    out.bars[std::size_t(draw(1000033) % std::uint64_t(traded))].low = day.low;
    return out;
}

// Expects days to be the contract's own daily bars in date order. The trade date comes from
// recorded minutes, a day in the window is made up from its daily bar, and any other date gives
// nothing.
BarHistory::Minutes BarHistory::MinutesOf(std::size_t contract, std::int32_t date, std::time_t now,
                                          const std::vector<BARRECORD>& days) const {
    if (date == m_universe.TradeDate()) return TodaysMinutes(contract, now);
    const auto minuteDays = MinuteDays();
    if (!std::binary_search(minuteDays.begin(), minuteDays.end(), date)) return {};
    const auto it = std::lower_bound(days.begin(), days.end(), date,
                                     [](const BARRECORD& b, std::int32_t d) { return b.time < d; });
    if (it == days.end() || it->time != date) return {};
    // The day before supplies the opening open interest; the oldest day has none before it and
    // stays level at its own.
    return PastMinutes(contract, *it, it == days.begin() ? it->extra : std::prev(it)->extra);
}

// Needs a known contract, as it reads the price without a check. Once today has a deal, the list
// ends with today's bar too.
std::vector<BARRECORD> BarHistory::PastDays(std::size_t contract) const {
    return DailyBars(m_universe, contract, m_prices.At(contract), m_seed);
}

// For Times::Dates the seconds are replaced by MMDDhhmm labels made from the axis indexes;
// otherwise the bars go out as they are.
std::vector<BARRECORD> BarHistory::DayMinutes(std::size_t contract, std::int32_t date, Times times,
                                              std::time_t now) const {
    if (SeriesContract(contract, 0) == Connection::kNoContract) return {};
    Minutes m = MinutesOf(contract, date, now, PastDays(contract));
    if (times == Times::Dates) {
        const std::uint8_t market = m_universe.Contracts()[contract].market;
        for (std::size_t k = 0; k < m.bars.size(); ++k) m.bars[k].time = MinuteLabel(market, date, m.indexes[k]);
    }
    // The move is needed to avoid a copy, because a member of a local object is not moved on
    // return by itself.
    return std::move(m.bars);
}

// Joins minutes into bars of the period, day by day from the oldest, with today last.
std::vector<BARRECORD> BarHistory::IntradayBars(std::size_t contract, int period, Times times,
                                                std::time_t now) const {
    const int w = kPeriodMinutes[period - 1];
    const std::int64_t seconds = std::int64_t(w) * 60;
    const std::uint8_t market = m_universe.Contracts()[contract].market;
    // Built once and shared by all dates, since each call walks through years of days.
    const auto pastDays = PastDays(contract);
    auto dates = MinuteDays();
    dates.push_back(m_universe.TradeDate());
    std::vector<BARRECORD> out;
    for (const std::int32_t date : dates) {
        const Minutes m = MinutesOf(contract, date, now, pastDays);
        // Starting afresh for each date keeps a bar from running across two days.
        std::int64_t group = -1;
        for (std::size_t k = 0; k < m.bars.size(); ++k) {
            const BARRECORD& b = m.bars[k];
            // Stock words: runs of w axis indexes, index 0 counted as 1, dated
            // their last minute; futures words: w minutes from a multiple of w.
            const std::int64_t key =
                times == Times::Seconds ? std::int64_t(b.time) / seconds : (std::max(1, m.indexes[k]) + w - 1) / w;
            // With w = 5, indexes 0 to 5 have key 1 and 6 to 10 key 2, so the first bar takes six
            // points and ends labelled as index 5. In seconds, 1000020 / 300 is 3333 and the bar
            // is timed at its start, 999900.
            const std::int32_t time = times == Times::Seconds ? std::int32_t(key * seconds)
                                                              : MinuteLabel(market, date, m.indexes[k]);
            if (key != group) {
                group = key;
                out.push_back(b);
            } else {
                Merge(out.back(), b);
            }
            // Set for every minute, not just the first, so an indexed bar takes the label of its
            // latest minute; a bar in seconds gets the same value again.
            out.back().time = time;
        }
    }
    return out;
}

// The close of the last trading day before the date, which need not be a trading day itself.
// Returns 0 for a later date than the trade date, an unknown contract, or a date with nothing
// before it.
std::int32_t BarHistory::Reference(std::size_t contract, std::int32_t date) const {
    if (SeriesContract(contract, 0) == Connection::kNoContract || date > m_universe.TradeDate()) return 0;
    const auto days = PastDays(contract);
    const auto it = std::lower_bound(days.begin(), days.end(), date,
                                     [](const BARRECORD& b, std::int32_t d) { return b.time < d; });
    return it == days.begin() ? 0 : std::prev(it)->close;
}

Payload BarHistory::DayReply(const REQUESTHEAD& request, std::size_t contract, std::int32_t day,
                             std::time_t now) const {
    const std::int32_t date = DayOfRequest(day, m_universe.TradeDate());
    const bool known = SeriesContract(contract, 0) != Connection::kNoContract;
    Minutes m;
    int points = 0;
    if (known && date != 0) {
        m = MinutesOf(contract, date, now, PastDays(contract));
        const std::uint8_t market = m_universe.Contracts()[contract].market;
        // Today's axis reaches only as far as the clock, while a past day gets all its points. No
        // bars means no points, not a row of zeros.
        points = m.bars.empty() ? 0
                 : date == m_universe.TradeDate() ? IntradayPoints(m_history, market, now)
                                                   : m_history.AxisPoints(market);
    }
    // One record per axis point; the points before today's first deal stay zero.
    constexpr std::size_t kFields = kDayRecordSize / sizeof(std::int32_t);
    std::vector<std::int32_t> records(std::size_t(points) * kFields, 0);
    std::int64_t cumulative = 0;
    for (std::size_t k = 0; k < m.bars.size(); ++k) {
        const int i = m.indexes[k];
        // Keeps the write below inside the records, which are sized by points and not by the
        // number of bars.
        if (i < 0 || i >= points) continue;
        const BARRECORD& b = m.bars[k];
        cumulative += b.volume;
        std::int32_t* r = &records[std::size_t(i) * kFields];
        r[0] = b.close;
        // The reply carries the day's running volume, whereas the bars hold each minute's own.
        r[1] = Saturated(cumulative);
        r[2] = b.open;
        r[3] = b.high;
        r[4] = b.low;
    }
    ByteWriter out(44 + records.size() * 4);
    // An unreadable day or unknown contract is still answered, with a zero reference and no
    // points.
    out.Record(EchoHead(request.type, request)).I32(date).I32(known && date != 0 ? Reference(contract, date) : 0);
    out.I16(std::int16_t(points));
    for (const std::int32_t v : records) out.I32(v);
    return out.Take();
}

// Picks one of three layouts: the bare bars for words that want only bars, the stock layout with a
// quote, or the futures layout with quote, deals and minutes.
Payload BarReply(const REQUESTHEAD& request, std::size_t contract, const std::vector<BARRECORD>& bars,
                 const Universe& universe, const PriceModel& prices, const MarketHistory& history, std::time_t now) {
    const std::uint16_t word = request.type & 0x0FFF;
    // Words 0x920 and those ending in 3 ask for the quote block along with the bars.
    const bool first = word == 0x920 || (word & 0x0F) == 3;
    const bool known = contract < universe.Contracts().size() && contract < prices.Size();
    const Instrument* c = known ? &universe.Contracts()[contract] : nullptr;
    // The count is sent as a signed 16-bit number, so longer lists are cut at 32767, keeping the
    // front of the list.
    const std::size_t n = std::min<std::size_t>(bars.size(), 0x7FFF);
    if (!first) {
        ByteWriter out(36 + n * sizeof(BARRECORD));
        out.Record(EchoHead(request.type, request)).I16(std::int16_t(n));
        out.Bytes(bars.data(), n * sizeof(BARRECORD));
        return out.Take();
    }
    // An unknown contract fails this test, so it gets the futures layout with its quote, deals and
    // minutes left at zero.
    const bool stockLayout = (request.type & 0x8000) == 0 && c && (c->market & 0x0F) == 0;
    if (stockLayout) {
        // A stock group's index (its board 0) comes as the index replies
        // give it: the group's second and third index at 34 and 38, over
        // the quote's row and current volume, which an index chart does not
        // read, and the index block laid over the quote from 42.
        std::vector<std::uint8_t> quote(sizeof(QUOTEDATA), 0);
        if (Universe::IsStockMarket(c->market)) {
            quote = QuoteWithIndexBlock(contract, universe, prices, history.Breadth());
        } else {
            const QUOTEDATA plain = MakeQuoteData(contract, 0, universe, prices);
            std::memcpy(quote.data(), &plain, sizeof plain);
        }
        ByteWriter out(118 + n * sizeof(BARRECORD));
        out.Record(EchoHead(request.type, request));
        out.Bytes(std::vector<std::uint8_t>(2, 0).data(), 2);
        out.Bytes(quote.data(), quote.size()).I16(std::int16_t(n));
        out.Bytes(bars.data(), n * sizeof(BARRECORD));
        std::vector<std::uint8_t> bytes = out.Take();
        if (Universe::IsStockMarket(c->market)) {
            const std::int32_t second = GroupIndexValue(*c, 1, universe, prices);
            const std::int32_t third = GroupIndexValue(*c, 2, universe, prices);
            // Patched in after the reply is assembled, because these offsets count from the start
            // of the reply and not from the quote.
            std::memcpy(bytes.data() + 34, &second, 4);
            std::memcpy(bytes.data() + 38, &third, 4);
        }
        return bytes;
    }
    // The futures layout: the quote block at 220 in the push layout, the
    // last deals from 38 over its first 16 bytes (which the side tables do not
    // read), the inner and outer volumes at 280 and 304, the day's minute
    // records from 314, then the bars.
    const int minutes = c ? IntradayPoints(history, c->market, now) : 0;
    const auto records = c ? history.Minutes(contract, minutes) : std::vector<MarketHistory::Minute>{};
    std::vector<std::uint8_t> fixed(314, 0);
    const REPLYHEAD replyHead = EchoHead(request.type, request);
    std::memcpy(fixed.data(), &replyHead, sizeof replyHead);
    const QUOTEPUSH quote =
        c ? MakeQuotePush(contract, 0, c->flags != 0, universe, prices, &history.Breadth()) : QUOTEPUSH{};
    // Must come before the deals and the two volumes, which are copied over parts of this block.
    std::memcpy(fixed.data() + 220, &quote, sizeof quote);
    if (c) {
        // Eleven is the most that fits: the records start at 38 and already reach 16 bytes into
        // the quote block.
        const auto last = history.LastDeals(contract, 11);
        for (std::size_t i = 0; i < last.size(); ++i) {
            TICKRECORD r{};
            r.price = last[i].price;
            r.volume = last[i].volume;
            // The same record has two meanings: with flags 0 its last fields carry minute, bid and
            // ask, otherwise side, time and open interest change. The cast through an unsigned
            // byte sends a side of 0xFF as 255, not -1.
            r.minute = c->flags == 0 ? last[i].minute : std::int16_t(std::uint8_t(last[i].side));
            r.time = c->flags == 0 ? last[i].bid : last[i].time;
            r.change = c->flags == 0 ? last[i].ask : last[i].openIntChange;
            std::memcpy(fixed.data() + 38 + sizeof r * i, &r, sizeof r);
        }
        const PriceModel::Quote& q = prices.At(contract);
        const std::int32_t inner = std::int32_t(std::min<std::int64_t>(q.innerVol, INT32_MAX));
        const std::int32_t outer = std::int32_t(std::min<std::int64_t>(q.outerVol, INT32_MAX));
        std::memcpy(fixed.data() + 280, &inner, 4);
        std::memcpy(fixed.data() + 304, &outer, 4);
    }
    const std::int16_t m = std::int16_t(records.size()), count = std::int16_t(n);
    std::memcpy(fixed.data() + 310, &m, 2);
    std::memcpy(fixed.data() + 312, &count, 2);
    ByteWriter out(314 + records.size() * 8 + n * sizeof(BARRECORD));
    out.Bytes(fixed.data(), fixed.size());
    // Eight bytes for each minute: its last price and the running volume.
    for (const auto& r : records) out.I32(r.price).I32(r.volume);
    out.Bytes(bars.data(), n * sizeof(BARRECORD));
    return out.Take();
}

namespace {

// Finds the contract, cuts the page of bars asked for out of the full list, replies, and
// subscribes the page to later quotes.
void AnswerBars(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload,
                const ContractKeys& keys) {
    const int period = BarWordPeriod(head.type);
    const bool futuresWord = (head.type & 0x8000) != 0;
    std::size_t contract = Connection::kNoContract;
    std::uint8_t series = 0;
    // Words with the 0x8000 bit name the contract by its index and may choose a family month; the
    // others carry a contract key behind the head. If neither resolves, kNoContract stays and the
    // reply has no bars.
    if (futuresWord) {
        std::uint32_t index = 0;
        if (payload.Read(13, index) && index < server.GetUniverse().Contracts().size()) contract = index;
        payload.Read(17, series);
    } else if (const auto key = payload.Record<CONTRACTKEY>(sizeof(REQUESTHEAD))) {
        contract = keys.Find(*key).value_or(contract);
    }
    const auto& universe = server.GetUniverse();
    const auto& prices = server.Prices();
    const std::time_t now = server.GetClock().Now();
    const BarHistory history(universe, prices, server.History(), server.GetOptions().seed);
    const std::size_t shown = history.SeriesContract(contract, series);
    const std::vector<BARRECORD> all =
        history.Bars(contract, period, series, futuresWord ? BarHistory::Times::Seconds : BarHistory::Times::Dates, now);
    // Only the size of the count matters, not its sign. Widening to int first lets -32768 become
    // 32768.
    const std::size_t wanted = std::size_t(std::abs(int(std::int16_t(head.count))));
    // The cursor belongs to one pane showing one contract, period and series, so changing any of
    // them starts from the newest bars. The request word is left out, since first and older pages
    // use different words and must share it.
    const std::string cursorKey = std::to_string(head.pageId) + ":" + std::to_string(head.paneRow) + ":" +
                                  std::to_string(head.paneColumn) + ":" + std::to_string(contract) + ":" +
                                  std::to_string(period) + ":" + std::to_string(series);
    std::size_t& sent = connection.GetSession().barCursors[cursorKey];
    // Words ending in 2 go on to older bars; any other word starts again at the newest.
    if ((head.type & 0x0F) != 2) sent = 0;
    // sent counts back from the newest bar. With 500 bars and 200 wanted, the first page is
    // 300-499, the next 100-299, then 0-99, and after that pages are empty.
    const std::size_t end = all.size() - std::min(sent, all.size());
    const std::size_t begin = end - std::min(wanted, end);
    sent += end - begin;
    const std::vector<BARRECORD> slice(all.begin() + std::ptrdiff_t(begin), all.begin() + std::ptrdiff_t(end));
    server.Reply(connection, BarReply(head, shown, slice, universe, prices, server.History(), now));
    // An unknown contract has been answered by now but has no price to follow, so no subscription
    // is made.
    if (shown >= prices.Size()) return;
    // Every bar request makes the page's bar subscription: its last bar moves with the quote.
    Connection::Subscription subscription;
    subscription.head = head;
    // Subscribes to the resolved month, not to the contract the request named, so pushes match the
    // bars shown.
    subscription.contracts = {shown};
    subscription.sent = {prices.At(shown).version};
    subscription.nextPushMs = server.GetClock().NowMs() + kPushIntervalMs;
    connection.GetSession().Subscribe(std::move(subscription));
}

}  // namespace

// Answers with one day's minutes. A key that matches no contract still gets a reply, with no
// points in it.
void AnswerDayRequest(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload) {
    const ContractKeys keys(server.GetUniverse());
    std::size_t contract = Connection::kNoContract;
    if (const auto key = payload.Record<CONTRACTKEY>(sizeof(REQUESTHEAD))) contract = keys.Find(*key).value_or(contract);
    std::int32_t day = 0;
    payload.Read(19, day);
    const BarHistory history(server.GetUniverse(), server.Prices(), server.History(), server.GetOptions().seed);
    server.Reply(connection, history.DayReply(head, contract, day, server.GetClock().Now()));
}

namespace {

void PushBars(Server& server, Connection& connection, std::int64_t nowMs) {
    // Tests for >= 0, not > 0, because period 0 is a bar word as well.
    PushContractQuotes(server, connection, nowMs, [](std::uint16_t type) { return BarWordPeriod(type) >= 0; });
}

}  // namespace

void RegisterBarHandlers(Server& server) {
    // The key table is built once here and shared by all copies of the handler, which keep it
    // alive after this function returns.
    const auto keys = std::make_shared<ContractKeys>(server.GetUniverse());
    const auto handler = [keys](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& payload) {
        AnswerBars(s, c, head, payload, *keys);
    };
    // Registers each word plain and with 0x8000, the bit AnswerBars reads to choose how the
    // contract is named. The 0xC000 form contains that bit, so it is read by index too.
    const auto both = [&](std::uint16_t w) {
        server.Register(w, handler);
        server.Register(std::uint16_t(w | 0x8000), handler);
        // The contract-table form of the ratio chart's sides: bars only and older.
        if ((w & 0x0F) != 3 && w != 0x920) server.Register(std::uint16_t(w | 0xC000), handler);
    };
    for (std::uint16_t w : kDailyWords) both(w);
    // Each base takes the endings 1 to 3, the same range BarWordPeriod accepts; a word added here
    // must be known there too, or it would be answered as period -1, without bars.
    for (const WordBase& b : kWordBases)
        for (std::uint16_t nibble = 1; nibble <= 3; ++nibble) both(std::uint16_t(b.base | nibble));
    server.AddPusher(PushBars);
}

}  // namespace qs
