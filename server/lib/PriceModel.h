#pragma once
// Last prices of every contract as a random walk that moves only inside the
// contract's trading sessions, one step per trading minute. Deterministic from
// the seed and the clock, so a test that advances the clock knows what moves.

#include <cstdint>
#include <ctime>
#include <vector>

#include "Universe.h"

namespace qs {

class PriceModel {
public:
    PriceModel(const Universe& universe, std::uint32_t seed, std::time_t start);

    // Steps every contract through the trading minutes between the last call and now.
    void AdvanceTo(std::time_t now);

    struct Quote {
        std::int32_t last = 0;
        std::int32_t high = 0;
        std::int32_t low = 0;
        std::int64_t volume = 0;
    };
    const Quote& At(std::size_t index) const { return m_quotes.at(index); }
    std::size_t Size() const { return m_quotes.size(); }

private:
    void StepMinute(int minuteOfDay);
    std::int32_t Step(std::size_t index);

    const Universe& m_universe;
    std::vector<Quote> m_quotes;
    std::uint64_t m_random = 0;
    std::time_t m_minute = 0;  // the last minute stepped, as a time
};

}  // namespace qs
