#include "PriceModel.h"

#include <algorithm>
#include <cstdlib>

namespace qs {

namespace {

// A jump over more than this is treated as a new start: nobody watches the gap.
constexpr std::time_t kMaxCatchUpSeconds = 3 * 24 * 3600;

int MinuteOfDay(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_hour * 60 + tm.tm_min;
}

}  // namespace

PriceModel::PriceModel(const Universe& universe, std::uint32_t seed, std::time_t start)
    : m_universe(universe), m_random(0xD1B54A32D192ED03ull ^ seed), m_minute(start - start % 60) {
    for (const auto& c : universe.Contracts()) m_quotes.push_back({c.referencePrice, c.referencePrice, c.referencePrice, 0});
}

void PriceModel::AdvanceTo(std::time_t now) {
    const std::time_t target = now - now % 60;
    if (target - m_minute > kMaxCatchUpSeconds) m_minute = target - kMaxCatchUpSeconds;
    for (; m_minute < target; m_minute += 60) StepMinute(MinuteOfDay(m_minute));
}

void PriceModel::StepMinute(int minuteOfDay) {
    const auto& contracts = m_universe.Contracts();
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        if (!contracts[i].sessions.Contains(minuteOfDay)) continue;
        Quote& q = m_quotes[i];
        q.last = Step(i);
        q.high = std::max(q.high, q.last);
        q.low = std::min(q.low, q.last);
        q.volume += 1 + static_cast<std::int64_t>(m_random % 97);
    }
}

std::int32_t PriceModel::Step(std::size_t index) {
    // splitmix64 again; a move of up to about 0.1% of the price, at least one unit.
    std::uint64_t z = (m_random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const std::int32_t last = m_quotes[index].last;
    const std::int32_t reach = std::max<std::int32_t>(1, std::abs(last) / 1000);
    const std::int32_t move = static_cast<std::int32_t>(z % (2 * reach + 1)) - reach;
    const bool positive = m_universe.Contracts()[index].referencePrice > 0;
    return positive ? std::max<std::int32_t>(1, last + move) : last + move;
}

}  // namespace qs
