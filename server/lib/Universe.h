#pragma once
// The simulated market: every contract the server knows, in the one order the
// contract list gives them (the terminal addresses futures by that index), the
// exchanges, and the boards of the two stock groups. Built from the seed and
// the trade day alone, so two servers with the same arguments agree exactly.
//
// Contract indexes:
//   0 .. 195      spot assessments, API series, regional futures, continuous series
//   196 .. 230    the metals board (196..202 premium or discount, 203..209 three
//                 months, 210..216 cash, 217..223 on-floor, 224..230 off-floor;
//                 each metal's lines follow its cash price)
//   231 .. 3106   the stock groups 0x10 then 0x20, each: indexes, A, B, funds
//   3107 ..       futures with delivery terms (the server block's records)

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "session/WireRecords.h"

namespace qs {

// Two trading sessions in minutes after local midnight.
struct Sessions {
    std::uint16_t start1 = 0, end1 = 0, start2 = 0, end2 = 0;

    int TradingMinutes() const { return (end1 - start1) + (end2 - start2); }
    bool Contains(int minuteOfDay) const {
        return (minuteOfDay >= start1 && minuteOfDay < end1) || (minuteOfDay >= start2 && minuteOfDay < end2);
    }
};

struct Exchange {
    std::uint8_t market = 0;
    std::string shortCode;  // 2 letters
    std::string name;       // the [交易所] key
    std::int32_t timeOffset = 0;
    Sessions sessions;
};

// How a contract's price follows another's: a continuous series is its
// front month, a metal's three-months, on-floor and off-floor lines are its
// cash price with their spread, and its premium or discount is the cash
// price less the three-months price. Derived prices keep the ratio (or the
// difference) of the reference prices, so related lines move together.
struct Relation {
    enum class Kind { None, Scaled, Spread };
    Kind kind = Kind::None;
    std::size_t leader = 0;  // Scaled: price = leader's price x own reference / leader's reference
    std::size_t less = 0;    // Spread: price = leader's price - less's price
};

struct Instrument {
    std::uint8_t market = 0;
    std::string code;  // at most 6
    std::int8_t exchange = 0;
    std::string name;          // at most 8 GBK bytes
    std::string pinyin;        // at most 5 letters
    std::string abbreviation;  // at most 4
    std::uint8_t flags = '0';  // '1': a futures contract with open interest
    std::uint8_t decimals = 2;
    std::int32_t referencePrice = 0;
    std::int32_t averageVolume = 0;
    Sessions sessions;
    std::string delivery;  // futures with terms: the server block's texts
    std::string lastTradeDate;
    Relation follows;  // derived contracts come after none of their leaders' updates in a second
};

struct StockBoard {
    std::uint8_t market = 0;
    std::size_t first = 0;  // contract index
    std::size_t count = 0;
    std::uint16_t divisor = 100;
};

class Universe {
public:
    static constexpr std::size_t kMetalsFirst = 196;
    static constexpr std::size_t kMetalsCount = 35;
    static constexpr std::size_t kStocksFirst = kMetalsFirst + kMetalsCount;
    static constexpr std::size_t kTermsFirst = kServerBlockFirstIndex;
    static constexpr std::uint8_t kShanghai = 0x10, kShenzhen = 0x20;

    Universe(std::uint32_t seed, std::time_t tradeDay);

    const std::vector<Instrument>& Contracts() const { return m_contracts; }
    const std::vector<Exchange>& Exchanges() const { return m_exchanges; }
    // The four boards of group 0x10 or 0x20.
    const std::array<StockBoard, 4>& Boards(std::uint8_t group) const;
    static Sessions StockSessions();
    // The sessions of the market block board that the terminal reads for a
    // market byte: minute indexes of that market are counted on them.
    Sessions BoardSessions(std::uint8_t market) const;
    // The boards 0 to 3 of the two stock groups: only these trade in lots of
    // 100. A market byte such as 0x15 shares a group's high nibble but is no
    // stock board, so the whole byte is tested.
    static bool IsStockMarket(std::uint8_t market);
    // Board 0 of a stock group: its indexes, which have no order book.
    static bool IsStockIndex(std::uint8_t market) { return market == kShanghai || market == kShenzhen; }
    std::size_t GroupFirst(std::uint8_t group) const { return Boards(group)[0].first; }
    std::size_t GroupSize(std::uint8_t group) const;
    // Local midnight of the trade day: the contract list's stamp is a time of
    // the day from here on.
    std::time_t TradeDayStart() const { return m_tradeDayStart; }
    // yyyymmdd of the trade day.
    std::int32_t TradeDate() const { return m_tradeDate; }

    CODERECORD CodeRecord(std::size_t index) const;
    MARKETCODERECORD MarketCodeRecord(std::size_t index) const;
    EXCHANGERECORD ExchangeRecord(std::size_t index) const;
    SERVERBLOCKRECORD ServerBlockRecord(std::size_t index) const;

    // Custom layouts of the crude-oil menu: name and contract indexes, by layout index.
    struct Layout {
        std::string name;
        std::vector<std::size_t> contracts;
    };
    const std::vector<Layout>& Layouts() const { return m_layouts; }

    // The delivery months of the futures family of a contract (one of its
    // months or its continuous series), nearest first; empty for a contract
    // of no such family.
    std::vector<std::size_t> FamilyMonths(std::size_t contract) const;

private:
    void BuildExchanges();
    void BuildSpot();
    void BuildOtherFutures();
    template <class Family>
    Instrument MonthContract(const Family& family, int year, int month) const;
    void BuildContinuous();
    void BuildMetals();
    void BuildStocks(std::uint8_t group);
    void BuildTermFutures();
    void BuildLayouts();
    void LinkContinuous();
    std::int32_t RandomPrice(int low, int high, std::uint8_t decimals);
    std::uint32_t Next();

    std::vector<Instrument> m_contracts;
    std::vector<Exchange> m_exchanges;
    std::array<StockBoard, 4> m_shanghai{};
    std::array<StockBoard, 4> m_shenzhen{};
    std::vector<Layout> m_layouts;
    std::uint64_t m_random = 0;
    std::time_t m_tradeDayStart = 0;
    std::int32_t m_tradeDate = 0;
    int m_tradeYear = 0, m_tradeMonth = 0;  // month 1..12
    std::vector<std::size_t> m_termFirst;   // first month of each futures family with terms
    std::vector<std::size_t> m_otherFirst;  // first month of each regional futures family
    std::vector<std::size_t> m_spotFirst;   // first member of each spot family
    std::vector<std::size_t> m_continuous;  // the continuous series, term families first
};

}  // namespace qs
