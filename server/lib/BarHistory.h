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
// Served here: the daily, weekly and monthly words (0x920/0x911/0x912,
// 0x983/0x981/0x982, 0x993/0x991/0x992 and their 0x8000 forms). Words 3 and
// 1 answer the newest |count| bars and reset the connection's paging cursor
// for (page, pane, contract, period, series); word 2 answers the |count|
// bars just older than those sent, and a shorter reply ends the history.

#include <cstdint>
#include <vector>

#include "Connection.h"
#include "MarketHistory.h"
#include "PriceModel.h"
#include "Replies.h"
#include "Universe.h"
#include "analysis/BarRecord.h"

namespace qs {

class Server;

inline constexpr int kHistoryYears = 3;

// Daily bars, oldest first, dated YYYYMMDD; today's only once it traded.
std::vector<BARRECORD> DailyBars(const Universe& universe, std::size_t contract, const PriceModel::Quote& quote,
                                 std::uint32_t seed);
// Period 8 the days themselves, 9 weeks (Monday to Friday), 10 months; each
// dated its last day.
std::vector<BARRECORD> AggregateBars(const std::vector<BARRECORD>& days, int period);
// Date integers to the futures words' seconds for a period.
void DatesToSeconds(std::vector<BARRECORD>& bars, int period);
// The analysis period of a bar request word (8, 9, 10), 0 for the words not served here.
int BarWordPeriod(std::uint16_t word);

// The reply to a bar request: `bars` the slice sent, oldest first.
Payload BarReply(const REQUESTHEAD& request, std::size_t contract, const std::vector<BARRECORD>& bars,
                 const Universe& universe, const PriceModel& prices, const MarketHistory& history, std::time_t now);

void RegisterBarHandlers(Server& server);

}  // namespace qs
