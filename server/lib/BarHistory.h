#pragma once
// The bar history of a contract for the K-line charts, derived from the
// seed and the day's price model so every run with one seed answers the same
// bytes: three years of weekday bars ending yesterday at the previous close
// and open interest, today's bar from the live quote, and weekly and
// monthly bars aggregated from the days.
//
// Bar times: the stock words (0x09xx) carry date integers, a week or month
// dated its last trading day so far; the futures words (0x89xx) carry
// seconds at 01:00 local time of the day, the week's Monday or the month's
// 1st, so any exchange offset of -1 to +13 hours keeps the date.
//
// A stock's volumes count lots of 100 (an index's and all others units).
//
// Intraday periods come from minute bars: today's from the model's own
// deals, and those of the last 20 past weekdays generated from the seed so
// that each day's minutes add up exactly to its day bar (first open, last
// close, its extremes, the sum of volumes). A stock word's intraday bar is a
// run of w trading-minute indexes (index 0 counted as 1) dated MMDDhhmm of
// its last minute; a futures word's starts at a multiple of its length in
// seconds.
//
// Served here: every bar word (0x9B0, 0x9C0, 0x930 ... 0x970 for 1 ... 120
// minutes, 0x920/0x911/0x912 daily, 0x980, 0x990 weekly and monthly, 0x900
// for no period, each with low nibble 3, 1, 2, and their 0x8000 forms).
// Words 3 and 1 answer the newest |count| bars and reset the connection's
// paging cursor for (page, pane, contract, period, series); word 2 answers
// the |count| bars just older than those sent, and a shorter reply ends the
// history.
// A futures word names its contract by index at 13 and a series at 17: 0 the
// contract itself, 1 ... 6 the n-th nearest month of its family.
//
// The day request (0x0F00 of 26 bytes; the login's own has 19) asks for the
// minutes of one day, dated at 19 as YYYYMMDD, MMDDhhmm or seconds. Reply:
//   34  i32 the day's date YYYYMMDD
//   38  i32 its reference price (the close of the trading day before)
//   42  i16 record count n: the axis points (trading minutes + 1) of a past
//       day, today's points so far, 0 for a day without minutes
//   44  n records of 20 bytes, one per axis point: i32 close, i32 cumulative
//       volume, i32 open, i32 high, i32 low

#include <cstdint>
#include <vector>

#include "Connection.h"
#include "MarketHistory.h"
#include "PriceModel.h"
#include "Replies.h"
#include "Universe.h"
#include "analysis/BarRecord.h"
#include "session/ByteReader.h"

namespace qs {

class Server;

inline constexpr int kHistoryYears = 3;
inline constexpr int kMinuteHistoryDays = 20;
inline constexpr std::size_t kDayRequestSize = 26;
inline constexpr std::size_t kDayRecordSize = 20;

// What the bar words, the day request and the after-hours packages read:
// the bars of any contract, period and series, and the minute bars of a day.
class BarHistory {
public:
    // The stock words' date integers, or the futures words' seconds.
    enum class Times { Dates, Seconds };

    BarHistory(const Universe& universe, const PriceModel& prices, const MarketHistory& history, std::uint32_t seed)
        : m_universe(universe), m_prices(prices), m_history(history), m_seed(seed) {}

    // The contract that series s of contract c shows: c itself for 0, the
    // s-th nearest month of c's family for 1 ... 6; kNoContract for none.
    std::size_t SeriesContract(std::size_t contract, int series) const;
    // The bars of contract c (of its series s) in analysis period 1 ... 10,
    // oldest first, today's up to `now`; empty for another period or contract.
    std::vector<BARRECORD> Bars(std::size_t contract, int period, int series, Times times, std::time_t now) const;
    // The past days that have minute bars, oldest first (YYYYMMDD).
    std::vector<std::int32_t> MinuteDays() const;
    // The minute bars of one day, one per axis point from index 0: all
    // trading minutes + 1 of a past day of MinuteDays (the last, after the
    // close, flat and without volume), today's up to `now` from its first
    // deal on; empty for any other day. Times: MMDDhhmm of the terminal's
    // label of the point, or the seconds of the minute it trades in.
    std::vector<BARRECORD> DayMinutes(std::size_t contract, std::int32_t date, Times times, std::time_t now) const;
    // A day's reference price: the close of the trading day before it (today:
    // the previous close); 0 outside the history.
    std::int32_t Reference(std::size_t contract, std::int32_t date) const;
    // The 0x0F00 reply for the day `day` names (YYYYMMDD, MMDDhhmm or seconds).
    Payload DayReply(const REQUESTHEAD& request, std::size_t contract, std::int32_t day, std::time_t now) const;

private:
    struct Minutes {
        std::vector<BARRECORD> bars;  // times: seconds of the minute traded in
        std::vector<int> indexes;     // axis index of each
    };
    std::vector<BARRECORD> PastDays(std::size_t contract) const;
    Minutes MinutesOf(std::size_t contract, std::int32_t date, std::time_t now,
                      const std::vector<BARRECORD>& days) const;
    Minutes TodaysMinutes(std::size_t contract, std::time_t now) const;
    Minutes PastMinutes(std::size_t contract, const BARRECORD& day, std::int32_t openIntBefore) const;
    std::vector<BARRECORD> IntradayBars(std::size_t contract, int period, Times times, std::time_t now) const;
    std::int32_t MinuteLabel(std::uint8_t market, std::int32_t date, int index) const;

    const Universe& m_universe;
    const PriceModel& m_prices;
    const MarketHistory& m_history;
    std::uint32_t m_seed = 0;
};

// Daily bars, oldest first, dated YYYYMMDD; today's only once it traded.
std::vector<BARRECORD> DailyBars(const Universe& universe, std::size_t contract, const PriceModel::Quote& quote,
                                 std::uint32_t seed);
// Period 8 the days themselves, 9 weeks (Monday to Friday), 10 months; each
// dated its last day.
std::vector<BARRECORD> AggregateBars(const std::vector<BARRECORD>& days, int period);
// Date integers to the futures words' seconds for a period.
void DatesToSeconds(std::vector<BARRECORD>& bars, int period);
// The analysis period of a bar request word (1 ... 10; 0 for the words of no
// period), -1 for a word that asks for no bars.
int BarWordPeriod(std::uint16_t word);
// A day request's day (YYYYMMDD, MMDDhhmm of the trade date's year or the
// year before, or seconds) as YYYYMMDD; 0 for none.
std::int32_t DayOfRequest(std::int32_t value, std::int32_t tradeDate);
// Answers a day request (0x0F00 of kDayRequestSize bytes) by its contract key.
void AnswerDayRequest(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload);

// The reply to a bar request: `bars` the slice sent, oldest first.
Payload BarReply(const REQUESTHEAD& request, std::size_t contract, const std::vector<BARRECORD>& bars,
                 const Universe& universe, const PriceModel& prices, const MarketHistory& history, std::time_t now);

void RegisterBarHandlers(Server& server);

}  // namespace qs
