#pragma once
// The history of the trading day, kept as the price model trades: every deal
// of every contract, and the minute records built from them on the minute
// axis the terminal draws for the contract's market byte. Every reply that
// reads the past (intraday series, last deals, deal lists, price
// distribution, minute bars) reads it here, so two pages never disagree
// about one contract.
//
// The axis: futures and spot take the board of their low nibble in the 0x10
// market block, boards 4 and up read board 0; a time outside the sessions
// maps as the terminal's own clock-to-minute rule maps it (before the open
// to 0, the midday break to the end of session 1, after the close to the
// last point).

#include <cstdint>
#include <ctime>
#include <vector>

#include "MarketBreadth.h"
#include "PriceModel.h"
#include "Universe.h"

namespace qs {

class MarketHistory : public PriceModel::TradeListener {
public:
    struct Deal {
        std::int32_t time = 0;     // time_t of the trade
        std::int32_t price = 0;
        std::int32_t volume = 0;   // cumulative volume of the day after it
        std::int32_t openIntChange = 0;
        std::int32_t bid = 0, ask = 0;  // the best bid and ask after it
        std::int32_t bidVolumes = 0, askVolumes = 0;  // the book's three levels summed, after it
        std::int16_t minute = 0;   // axis minute
        char side = ' ';           // '+' at the ask, '-' at the bid
    };
    struct Minute {
        std::int32_t price = 0;   // the minute's closing price (0: no trade yet today)
        std::int32_t volume = 0;  // cumulative volume at its close
        std::int32_t bidVolumes = 0;  // bid volumes 1 + 2 + 3 at its close
        std::int32_t askVolumes = 0;  // ask volumes 1 + 2 + 3
        std::int32_t open = 0, high = 0, low = 0;  // of its own deals; a quiet minute: its price
        std::int32_t amount = 0;  // cumulative amount at its close
    };

    explicit MarketHistory(const Universe& universe);

    void OnTrade(std::size_t index, const PriceModel::Quote& quote, std::int32_t volume, std::int32_t openIntChange,
                 char side) override;

    // Sessions of the axis of a market byte: its board's in the market blocks.
    Sessions AxisSessions(std::uint8_t market) const { return m_universe.BoardSessions(market); }
    // Points of a day on that axis: trading minutes + 1.
    int AxisPoints(std::uint8_t market) const { return AxisSessions(market).TradingMinutes() + 1; }
    // The axis minute of a local time.
    int AxisMinute(std::uint8_t market, std::time_t when) const { return AxisMinute(AxisSessions(market), when); }
    static int AxisMinute(const Sessions& sessions, std::time_t when);

    // The day's deals of a contract, oldest first (empty for an unknown one).
    const std::vector<Deal>& Deals(std::size_t contract) const;
    // The first n minute records, built from the deals: each minute opens
    // with its first deal and closes with its last, and a minute without one
    // carries the close and volumes of the one before, flat.
    std::vector<Minute> Minutes(std::size_t contract, int n) const;
    // The last `count` deals, oldest first.
    std::vector<Deal> LastDeals(std::size_t contract, std::size_t count) const;
    // The price of the contract's last deal at or before `when` (0: none by then).
    std::int32_t PriceAt(std::size_t contract, std::time_t when) const;
    // The stock groups' breadth, minute by minute.
    const MarketBreadth& Breadth() const { return m_breadth; }

private:
    const Universe& m_universe;
    std::vector<std::vector<Deal>> m_deals;  // by contract, oldest first
    MarketBreadth m_breadth;
};

}  // namespace qs
