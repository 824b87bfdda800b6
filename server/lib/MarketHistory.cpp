/*
 * Appends each trade to its contract's list, stamped with its axis minute, and hands it to the
 * breadth record in the same step. Minute records are not stored: they are rebuilt from the deals
 * at each request, and price lookups search the same lists by time. Both rely on deals arriving in
 * time order. A stock index takes its volumes and amounts from the breadth record instead.
 */
#include "MarketHistory.h"

#include <algorithm>
#include <cstdlib>

namespace qs {

namespace {

// Every trade asks for its minute: the zone's offset is looked up once per
// hour (zones change their offset on whole hours), not per trade.
int MinuteOfDay(std::time_t t) {
    // Starts as an empty range, so the first call on each thread does the lookup.
    thread_local std::time_t hourStart = 1, hourEnd = 0;
    thread_local long offset = 0;
    if (t < hourStart || t >= hourEnd) {
        std::tm tm{};
        localtime_r(&t, &tm);
        offset = tm.tm_gmtoff;
        hourStart = t - (tm.tm_min * 60 + tm.tm_sec);
        hourEnd = hourStart + 3600;
    }
    const long long local = (static_cast<long long>(t) + offset) % 86400;
    // The remainder of a negative local time is negative; adding a day brings it back into 0 to
    // 1439 minutes.
    return static_cast<int>((local < 0 ? local + 86400 : local) / 60);
}

// Deals returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<MarketHistory::Deal> kNoDeals;

// Volumes, amount and closing price are carried over unchanged. Before the first trade all of it
// is zero.
MarketHistory::Minute Quiet(MarketHistory::Minute m) {
    m.open = m.high = m.low = m.price;
    return m;
}

}  // namespace

MarketHistory::MarketHistory(const Universe& universe)
    : m_universe(universe), m_deals(universe.Contracts().size()), m_breadth(universe) {}

int MarketHistory::AxisMinute(const Sessions& s, std::time_t when) {
    const int t = MinuteOfDay(when);
    if (t <= s.start1) return 0;
    if (t <= s.end1) return t - s.start1;
    if (t <= s.start2) return s.end1 - s.start1;
    if (t > s.end2) return s.TradingMinutes();
    // Must stay the same rule as MarketBreadth::PointOfClock, or the minutes a trade closes there
    // would not match the points read back by clock time.
    return t + s.end1 - s.start2 - s.start1;
}

void MarketHistory::OnTrade(std::size_t index, const PriceModel::Quote& q, std::int32_t, std::int32_t openIntChange,
                            char side) {
    if (index >= m_deals.size()) return;
    Deal deal;
    deal.time = static_cast<std::int32_t>(q.time);
    deal.price = q.last;
    // The deal keeps the day's running volume, capped at 32 bits; the breadth record below
    // receives the uncapped figure.
    deal.volume = static_cast<std::int32_t>(std::min<std::int64_t>(q.volume, INT32_MAX));
    deal.openIntChange = openIntChange;
    deal.bid = q.bid[0];
    deal.ask = q.ask[0];
    deal.bidVolumes = q.bidVol[0] + q.bidVol[1] + q.bidVol[2];
    deal.askVolumes = q.askVol[0] + q.askVol[1] + q.askVol[2];
    deal.minute = static_cast<std::int16_t>(AxisMinute(m_universe.Contracts()[index].market, q.time));
    deal.side = side;
    m_deals[index].push_back(deal);
    m_breadth.OnTrade(index, q.time, q.last, q.volume, q.amount, deal.bidVolumes, deal.askVolumes);
}

const std::vector<MarketHistory::Deal>& MarketHistory::Deals(std::size_t contract) const {
    return contract < m_deals.size() ? m_deals[contract] : kNoDeals;
}

std::vector<MarketHistory::Minute> MarketHistory::Minutes(std::size_t contract, int n) const {
    if (contract >= m_deals.size() || n <= 0) return {};
    std::vector<Minute> out(static_cast<std::size_t>(n));
    Minute last;
    int next = 0;  // the first minute not written yet
    // The amount as the model adds it up, trade by trade, from the volumes and prices.
    std::int64_t scale = 1;
    for (int d = 0; d < m_universe.Contracts()[contract].decimals; ++d) scale *= 10;
    std::int64_t amount = 0;
    std::int32_t volume = 0;
    for (const Deal& deal : m_deals[contract]) {
        // Each deal's own volume is the step from the previous running total. Prices are integers
        // with the decimals folded in: 10 units at 8050 with two decimals add 10 * 8050 / 100 =
        // 805. The division truncates per trade, so one division at the end could give a different
        // sum.
        amount += std::int64_t(deal.volume - volume) * std::abs(deal.price) / scale;
        volume = deal.volume;
        const int m = std::max<int>(0, deal.minute);
        if (m >= n) break;
        // Quiet minutes before this one keep the close of the last, flat.
        for (; next < m; ++next) out[std::size_t(next)] = Quiet(last);
        Minute& minute = out[std::size_t(m)];
        // After the fill, next equals m for a new minute and m + 1 for a further deal in the same
        // one. Deals in minutes 2, 2 and 5 write 0 and 1 as zeros, open 2, update 2, copy it flat
        // to 3 and 4, then open 5.
        if (next <= m) {  // its first deal
            minute = Minute{};
            minute.open = minute.high = minute.low = deal.price;
        }
        minute.price = deal.price;
        minute.volume = deal.volume;
        minute.bidVolumes = deal.bidVolumes;
        minute.askVolumes = deal.askVolumes;
        minute.amount = static_cast<std::int32_t>(std::min<std::int64_t>(amount, INT32_MAX));
        minute.high = std::max(minute.high, deal.price);
        minute.low = std::min(minute.low, deal.price);
        last = minute;
        next = m + 1;
    }
    for (; next < n; ++next) out[std::size_t(next)] = Quiet(last);
    const Instrument& c = m_universe.Contracts()[contract];
    // The prices built above stay; volume and amount alone are replaced, scaled down to index
    // units.
    if (Universe::IsStockIndex(c.market)) {
        // An index trades nothing itself: its minutes close with its group's totals.
        const auto group = m_breadth.MinutesOn(c.market, AxisSessions(c.market), n);
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i].volume = static_cast<std::int32_t>(MarketBreadth::IndexVolume(group[i].volume));
            out[i].amount = static_cast<std::int32_t>(MarketBreadth::IndexAmount(group[i].amount));
        }
    }
    return out;
}

std::int32_t MarketHistory::PriceAt(std::size_t contract, std::time_t when) const {
    const auto& deals = Deals(contract);
    // Finds the first deal later than `when`, so the one before it is the answer; of several deals
    // in the same second, the last one wins.
    const auto after = std::upper_bound(deals.begin(), deals.end(), when,
                                        [](std::time_t t, const Deal& d) { return t < std::time_t(d.time); });
    return after == deals.begin() ? 0 : std::prev(after)->price;
}

std::vector<MarketHistory::Deal> MarketHistory::LastDeals(std::size_t contract, std::size_t count) const {
    const auto& deals = Deals(contract);
    // Tested before subtracting because the sizes are unsigned: a list shorter than count is
    // returned whole.
    const std::size_t from = deals.size() > count ? deals.size() - count : 0;
    return std::vector<Deal>(deals.begin() + std::ptrdiff_t(from), deals.end());
}

}  // namespace qs
