#pragma once
// The market of the day for every contract: trades, the three best bids and
// asks, volumes, open interest and settlement. Trades happen only inside the
// contract's sessions; whether contract i trades in second s, and how, is a
// pure function of the seed, i and s, so the state at a time is the same
// however the clock got there (one big step or many small ones). The day up
// to the start time is played back one trade per trading minute, each with
// the volume of a minute of live trading, so a server started at 10:30 shows
// a market that has been open since the morning at the pace it trades now.

#include <cstdint>
#include <ctime>
#include <vector>

#include "Universe.h"

namespace qs {

class PriceModel {
public:
    struct Quote;
    // Told of every trade as it happens, the playback of the day included, so
    // a history of the day can be kept beside the current quotes.
    struct TradeListener {
        virtual ~TradeListener() = default;
        // quote: the contract's state after the trade; volume: the trade's own;
        // openIntChange: its change of open interest (0 outside futures);
        // side: '+' at the ask, '-' at the bid.
        virtual void OnTrade(std::size_t index, const Quote& quote, std::int32_t volume, std::int32_t openIntChange,
                             char side) = 0;
    };

    PriceModel(const Universe& universe, std::uint32_t seed, std::time_t start, TradeListener* listener = nullptr);

    // Plays every trade between the last call and now.
    void AdvanceTo(std::time_t now);

    struct Quote {
        std::int32_t last = 0;  // 0 until the first trade of the day
        std::int32_t open = 0;
        std::int32_t high = 0;
        std::int32_t low = 0;
        std::int64_t volume = 0;  // units (shares for stocks)
        std::int64_t amount = 0;  // whole currency units
        std::int32_t curVol = 0;  // the last trade's volume
        std::int64_t outerVol = 0;  // traded at the ask
        std::int64_t innerVol = 0;  // traded at the bid
        std::int32_t bid[3] = {}, bidVol[3] = {};
        std::int32_t ask[3] = {}, askVol[3] = {};
        std::int32_t prevClose = 0;
        std::int32_t prevSettle = 0;
        std::int32_t settle = 0;  // the day's volume-weighted price so far
        std::int32_t openInt = 0;
        std::int32_t prevOpenInt = 0;
        std::int32_t longOpen = 0, longClose = 0, shortOpen = 0, shortClose = 0;
        std::int32_t newPos = 0;
        std::time_t time = 0;  // the last trade (before today's first: the previous session's end)
        std::uint32_t version = 0;  // grows with every change, so pushes send only what moved
    };
    const Quote& At(std::size_t index) const { return m_quotes.at(index); }
    std::size_t Size() const { return m_quotes.size(); }
    std::time_t Now() const { return m_second; }

    // Average seconds between two trades of a contract while its session runs.
    static constexpr int kFuturesTradeEvery = 3;
    static constexpr int kOtherTradeEvery = 6;
    // The volume a contract trades in an average minute of its sessions, in
    // the quotes' unit (shares for stocks; 0 for a stock index, which trades
    // nothing itself).
    static std::int64_t UsualMinuteVolume(const Instrument& contract);
    // A jump of the clock over more than this plays only its last part.
    static constexpr std::time_t kMaxCatchUpSeconds = 3600;

private:
    void PlayBackTo(std::time_t start);
    void PlaySecond(std::time_t second);
    // trades: how many live trades this one stands for (the playback's one
    // per minute stands for the minute's); its volume is that many times
    // the size it draws, which the quote shows as the last trade's.
    void Trade(std::size_t index, std::time_t when, std::uint64_t draw, std::int32_t trades);
    void QuoteBook(std::size_t index, std::int32_t price, std::uint64_t draw);
    // The last price, or the previous close before the day's first trade.
    std::int32_t Current(std::size_t index) const;
    // The price of the contract's next trade: its own walk, or what its
    // relation derives from the contracts it follows.
    std::int32_t NextPrice(std::size_t index, std::uint64_t draw) const;
    std::uint64_t Draw(std::size_t index, std::time_t second, std::uint64_t salt) const;
    bool IsFutures(std::size_t index) const;
    // Average seconds between two of its trades while its session runs.
    int TradeEvery(std::size_t index) const;
    // A stock's trade adds to its group's totals, which every index of the
    // group carries: copied into the index quotes once per second played
    // (per minute in the playback), not at every trade.
    // size: the trade's own, or the last one's of a played minute.
    void AddToGroup(std::size_t index, std::int32_t volume, std::int64_t amount, std::int32_t size);
    void SyncIndexes();

    const Universe& m_universe;
    TradeListener* m_listener = nullptr;
    std::vector<Quote> m_quotes;
    std::vector<std::int64_t> m_weighted;  // volume times price, for the settlement
    std::int64_t m_groupVolume[2] = {}, m_groupAmount[2] = {};  // groups 0x10, 0x20: shares, currency
    std::int32_t m_groupTrade[2] = {};  // the last member trade's volume; 0: the index quotes are current
    std::uint64_t m_seed = 0;
    std::time_t m_second = 0;  // the last second played
};

}  // namespace qs
