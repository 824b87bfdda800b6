#pragma once
// The intraday series of one contract (0x0401, 0x0402, 0x0403) and the pushes
// that keep its page current. Layout of 0x0401 and 0x0403, from the reply's
// first byte:
//   34   i16 minute records n (axis minute of now + 1: 1 before the open,
//        every point after the close)
//   36   the last 11 deals, TICKRECORD each, oldest first, zero after the last
//        (by minute with bid and ask for a flags byte 0; else side, time and
//        open-interest change)
//   232  the quote in the QUOTEPUSH layout; its row bytes 232-233 are the
//        11th deal's last two
//   320  i16 lot (the quote's last field)
//   322  n records {price, cumulative volume} (0x0401) or
//        {price, cumulative volume, bid volumes, ask volumes} (0x0403)
// 0x0402: i16 n at 34, then n {bid volumes, ask volumes} from 36.

#include <cstdint>
#include <ctime>

#include "Connection.h"
#include "MarketHistory.h"
#include "PriceModel.h"
#include "Replies.h"
#include "Universe.h"
#include "session/ByteReader.h"

namespace qs {

inline constexpr std::uint16_t kMinuteSeries = 0x0401;
inline constexpr std::uint16_t kBuySellSeries = 0x0402;
inline constexpr std::uint16_t kMinuteBuySellSeries = 0x0403;
inline constexpr std::size_t kIntradayDeals = 11;
inline constexpr std::size_t kIntradayDealsOffset = 36;
inline constexpr std::size_t kIntradayQuoteOffset = 232;
inline constexpr std::size_t kIntradayRecordsOffset = 322;

// The number of minute records a reply at `now` carries for a market byte.
int IntradayPoints(const MarketHistory& history, std::uint8_t market, std::time_t now);

// The reply to one of the three requests for a contract (kNoContract: no
// records, no deals, a zero quote).
Payload IntradayReply(const REQUESTHEAD& request, std::size_t contract, std::time_t now, const Universe& universe,
                      const PriceModel& prices, const MarketHistory& history);

class ContractKeys;
class Server;
// Answers one of the three requests and makes it the pane's subscription,
// with its first push right after the reply.
void AnswerIntradayRequest(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload,
                           const ContractKeys& keys);

// The push of an intraday subscription: 0x8500 with one QHPUSHEXT for a
// futures contract (flags '1'), else 0x0500.
Payload IntradayPush(const REQUESTHEAD& subscription, std::size_t contract, const Universe& universe,
                     const PriceModel& prices, const MarketBreadth* breadth = nullptr);

// Pushes the live quote of each one-contract subscription whose request type
// `wanted` takes, at most every push interval and only when the quote
// changed (the intraday pages' and the bar charts' pushes).
void PushContractQuotes(Server& server, Connection& connection, std::int64_t nowMs, bool (*wanted)(std::uint16_t type));

}  // namespace qs
