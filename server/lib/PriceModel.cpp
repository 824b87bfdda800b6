#include "PriceModel.h"

#include <algorithm>
#include <cstdlib>

#include "MarketBreadth.h"

namespace qs {

namespace {

std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::time_t LocalMidnight(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

int MinuteOfDay(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_hour * 60 + tm.tm_min;
}

std::int32_t Pow10(int n) {
    std::int32_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

bool IsStock(std::uint8_t market) { return Universe::IsStockMarket(market) && !Universe::IsStockIndex(market); }

}  // namespace

PriceModel::PriceModel(const Universe& universe, std::uint32_t seed, std::time_t start, TradeListener* listener)
    : m_universe(universe), m_listener(listener), m_seed(0xD1B54A32D192ED03ull ^ seed), m_second(start) {
    const auto& contracts = universe.Contracts();
    m_quotes.resize(contracts.size());
    m_weighted.resize(contracts.size());
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        const Instrument& c = contracts[i];
        Quote& q = m_quotes[i];
        q.prevClose = c.referencePrice;
        // Only futures settle apart from their close; spot assessments, indexes
        // and stocks have no settlement, so theirs is the previous close and a
        // change against it matches the previous-close column.
        q.prevSettle = c.referencePrice;
        // Before the day's first trade the book is the last one known: around the previous close.
        if (c.referencePrice != 0 && !Universe::IsStockIndex(c.market)) {
            QuoteBook(i, c.referencePrice, Draw(i, 0, 9));
            q.time = LocalMidnight(start) - 86400 + 60 * static_cast<std::time_t>(c.sessions.end2);
        }
        if (IsFutures(i)) {
            const std::int32_t reach = std::max<std::int32_t>(1, std::abs(c.referencePrice) / 300);
            q.prevSettle += static_cast<std::int32_t>(Draw(i, 0, 7) % (2 * reach + 1)) - reach;
            q.prevOpenInt = std::max(100, c.averageVolume) * (2 + static_cast<std::int32_t>(Draw(i, 0, 8) % 4));
            q.openInt = q.prevOpenInt;
        }
    }
    PlayBackTo(start);
}

bool PriceModel::IsFutures(std::size_t index) const { return m_universe.Contracts()[index].flags == '1'; }

int PriceModel::TradeEvery(std::size_t index) const { return IsFutures(index) ? kFuturesTradeEvery : kOtherTradeEvery; }

std::int64_t PriceModel::UsualMinuteVolume(const Instrument& c) {
    if (Universe::IsStockIndex(c.market)) return 0;
    const std::int64_t every = c.flags == '1' ? kFuturesTradeEvery : kOtherTradeEvery;
    const std::int64_t typical = std::max<std::int32_t>(1, c.averageVolume / 400);
    const std::int64_t lot = Universe::IsStockMarket(c.market) ? 100 : 1;
    // Trades of 1 ... typical lots, one every `every` seconds on average.
    return 60 / every * (typical + 1) * lot / 2;
}

std::uint64_t PriceModel::Draw(std::size_t index, std::time_t second, std::uint64_t salt) const {
    return Mix(m_seed ^ Mix(index * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(second)) ^
               (salt * 0xC2B2AE3D27D4EB4Full));
}

// One trade per trading minute from midnight: enough to give every market
// that opened before the start an open, a range and a volume. Each stands
// for the minute's trades, so it carries as much volume as a minute of the
// live market does on average: the day keeps one pace across the start, and
// the first live minutes do not tower over the played ones on a chart.
void PriceModel::PlayBackTo(std::time_t start) {
    const std::time_t midnight = LocalMidnight(start);
    const auto& contracts = m_universe.Contracts();
    // Minute by minute, so a derived contract meets its leader's price of the minute.
    for (std::time_t t = midnight; t + 60 <= start; t += 60) {
        const int minute = static_cast<int>((t - midnight) / 60);
        for (std::size_t i = 0; i < contracts.size(); ++i)
            if (contracts[i].sessions.Contains(minute)) Trade(i, t + 30, Draw(i, t, 3), 60 / TradeEvery(i));
        SyncIndexes();
    }
}

void PriceModel::AdvanceTo(std::time_t now) {
    if (now - m_second > kMaxCatchUpSeconds) m_second = now - kMaxCatchUpSeconds;
    while (m_second < now) PlaySecond(++m_second);
}

void PriceModel::PlaySecond(std::time_t second) {
    const int minute = MinuteOfDay(second);
    const auto& contracts = m_universe.Contracts();
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        if (!contracts[i].sessions.Contains(minute)) continue;
        if (Draw(i, second, 0) % TradeEvery(i) == 0) Trade(i, second, Draw(i, second, 1), 1);
    }
    SyncIndexes();
}

std::int32_t PriceModel::Current(std::size_t index) const {
    const Quote& q = m_quotes[index];
    return q.last != 0 ? q.last : q.prevClose;
}

std::int32_t PriceModel::NextPrice(std::size_t index, std::uint64_t draw) const {
    const Instrument& c = m_universe.Contracts()[index];
    const Relation& r = c.follows;
    if (r.kind == Relation::Kind::Spread) return Current(r.leader) - Current(r.less);
    if (r.kind == Relation::Kind::Scaled) {
        const std::int32_t leaderReference = m_universe.Contracts()[r.leader].referencePrice;
        if (leaderReference == 0 || leaderReference == c.referencePrice) return Current(r.leader);
        // A line of its own beside the leader's: within a unit or so of the spread.
        const std::int64_t scaled = static_cast<std::int64_t>(Current(r.leader)) * c.referencePrice / leaderReference;
        return static_cast<std::int32_t>(scaled) + static_cast<std::int32_t>(draw % 3) - 1;
    }
    // A move of up to about 0.05% of the price, at least one unit; the day's
    // first trade opens with a gap of up to three such moves.
    const Quote& q = m_quotes[index];
    const std::int32_t base = Current(index);
    const std::int32_t reach = std::max<std::int32_t>(1, std::abs(base) / 2000) * (q.last != 0 ? 1 : 3);
    return base + static_cast<std::int32_t>(draw % (2 * reach + 1)) - reach;
}

void PriceModel::Trade(std::size_t index, std::time_t when, std::uint64_t draw, std::int32_t trades) {
    const Instrument& c = m_universe.Contracts()[index];
    Quote& q = m_quotes[index];
    const std::int32_t base = Current(index);
    std::int32_t price = NextPrice(index, draw);
    if (c.referencePrice > 0) price = std::max<std::int32_t>(1, price);
    if (price == 0) price = base;
    if (q.last == 0) q.open = q.high = q.low = price;
    q.last = price;
    q.high = std::max(q.high, price);
    q.low = std::min(q.low, price);

    const std::int32_t typical = std::max<std::int32_t>(1, c.averageVolume / 400);
    std::int32_t size = 1 + static_cast<std::int32_t>((draw >> 16) % static_cast<std::uint64_t>(typical));
    if (Universe::IsStockMarket(c.market)) size *= 100;
    // An index trades nothing itself: its volume and amount are its group's.
    if (Universe::IsStockIndex(c.market)) size = 0;
    // A played minute's volume is its trades'; the last of them was of one trade's size.
    const std::int32_t volume = size * trades;
    const std::int64_t amount = static_cast<std::int64_t>(volume) * std::abs(price) / Pow10(c.decimals);
    if (size != 0) q.curVol = size;
    q.volume += volume;
    q.amount += amount;
    const bool atAsk = ((draw >> 40) & 1) != 0;
    (atAsk ? q.outerVol : q.innerVol) += volume;
    std::int32_t openIntChange = 0;
    q.time = when;

    if (IsFutures(index)) {
        const std::int32_t change = static_cast<std::int32_t>((draw >> 24) % (2 * volume + 1)) - volume;
        const std::int32_t delta = std::max(change, -q.openInt);
        q.openInt += delta;
        openIntChange = delta;
        const std::int32_t opening = (volume + delta) / 2, closing = volume - opening;
        q.longOpen += opening / 2;
        q.shortOpen += opening - opening / 2;
        q.longClose += closing / 2;
        q.shortClose += closing - closing / 2;
        q.newPos += opening;
    }
    m_weighted[index] += static_cast<std::int64_t>(volume) * price;
    if (volume != 0) q.settle = static_cast<std::int32_t>(m_weighted[index] / q.volume);
    QuoteBook(index, q.last, Mix(draw));
    ++q.version;
    if (IsStock(c.market)) AddToGroup(index, volume, amount, size);
    if (m_listener) m_listener->OnTrade(index, q, volume, openIntChange, atAsk ? '+' : '-');
}

void PriceModel::AddToGroup(std::size_t index, std::int32_t volume, std::int64_t amount, std::int32_t size) {
    const std::size_t g = (m_universe.Contracts()[index].market & 0xF0) == Universe::kShanghai ? 0 : 1;
    m_groupVolume[g] += volume;
    m_groupAmount[g] += amount;
    m_groupTrade[g] = size;
}

void PriceModel::SyncIndexes() {
    for (std::size_t g = 0; g < 2; ++g) {
        if (m_groupTrade[g] == 0) continue;
        const StockBoard& indexes = m_universe.Boards(g == 0 ? Universe::kShanghai : Universe::kShenzhen)[0];
        for (std::size_t i = indexes.first; i < indexes.first + indexes.count; ++i) {
            Quote& q = m_quotes[i];
            q.volume = MarketBreadth::IndexVolume(m_groupVolume[g]);
            q.amount = MarketBreadth::IndexAmount(m_groupAmount[g]);
            q.curVol = static_cast<std::int32_t>(m_groupTrade[g] / MarketBreadth::kIndexVolumeUnit);
            ++q.version;
        }
        m_groupTrade[g] = 0;
    }
}

void PriceModel::QuoteBook(std::size_t index, std::int32_t price, std::uint64_t draw) {
    const Instrument& c = m_universe.Contracts()[index];
    Quote& q = m_quotes[index];
    if (Universe::IsStockIndex(c.market)) return;
    const std::int32_t unit = std::max<std::int32_t>(1, std::abs(price) / 4000);
    const std::int32_t below = unit * static_cast<std::int32_t>(draw % 2);
    const std::int32_t above = unit * (1 + static_cast<std::int32_t>((draw >> 1) % 2));
    const std::int32_t depth = std::max<std::int32_t>(5, c.averageVolume / 200);
    const std::int32_t lot = IsStock(c.market) ? 100 : 1;
    for (int level = 0; level < 3; ++level) {
        q.bid[level] = price - below - unit * level;
        q.ask[level] = price + above + unit * level;
        q.bidVol[level] = lot * (1 + static_cast<std::int32_t>((draw >> (8 + 8 * level)) % depth));
        q.askVol[level] = lot * (1 + static_cast<std::int32_t>((draw >> (32 + 8 * level)) % depth));
    }
}

}  // namespace qs
