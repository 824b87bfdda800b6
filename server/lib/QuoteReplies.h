#pragma once
// The quote replies (0x0300, 0x8300) and pushes (0x0500, 0x8500) as
// payloads. Rows follow the request's keys one for one, so a key that names
// no contract still takes its row (all zero) and the rows after it stay
// where the terminal expects them.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Connection.h"
#include "PriceModel.h"
#include "Replies.h"
#include "Universe.h"
#include "session/ByteReader.h"
#include "tables/QuoteRecords.h"

namespace qs {

class Server;

inline constexpr std::uint16_t kQuoteRequest = 0x0300;
inline constexpr std::uint16_t kQuotePush = 0x0500;
inline constexpr std::uint16_t kFuturesQuoteRequest = 0x8300;
inline constexpr std::uint16_t kFuturesQuotePush = 0x8500;
// More keys than any quote page shows; a longer request is served up to here.
inline constexpr std::size_t kMaxQuoteKeys = 512;
// How often one subscription may be pushed: a trader sees prices move, a
// cell's highlight (two seconds) is not restarted before the eye finds it.
inline constexpr std::int64_t kPushIntervalMs = 500;
// Stocks trade in lots of 100 shares; everything else in single units, an
// index too: it counts its group's volume in lots already.
std::int16_t LotOf(const Instrument& c);

// Finds contracts by their 7-byte key (market byte and blank-padded code).
class ContractKeys {
public:
    explicit ContractKeys(const Universe& universe);
    std::optional<std::size_t> Find(const CONTRACTKEY& key) const;

private:
    std::unordered_map<std::string, std::size_t> m_byKey;
};

// The contract each key of a request names, in key order (kNoContract for
// none). Standard keys are market byte and code; index-form keys (futures
// pages) are the market byte, the 32-bit position in the contract list and
// code characters 5 and 6. An index-form key whose position is out of range
// or whose market byte disagrees is read as a standard key.
std::vector<std::size_t> ResolveQuoteKeys(const ByteReader& request, bool indexForm, const Universe& universe,
                                          const ContractKeys& keys);

// The minute index of a time on a board's sessions (0 = first minute), as
// pushes carry it.
std::int16_t MinuteIndex(const Sessions& sessions, std::time_t when);

QUOTEDATA MakeQuoteData(std::size_t contract, std::int16_t row, const Universe& universe, const PriceModel& prices);
QHQUOTEDATA MakeFuturesQuoteData(std::size_t contract, const Universe& universe, const PriceModel& prices);
class MarketBreadth;
// With the breadth, a stock index's entry carries its index block and line
// (see IndexReplies.h); without, only its group's rising and falling counts.
QUOTEPUSH MakeQuotePush(std::size_t contract, std::int16_t row, bool futures, const Universe& universe,
                        const PriceModel& prices, const MarketBreadth* breadth = nullptr);
QHPUSHEXT MakeFuturesPushExt(std::size_t contract, const Universe& universe, const PriceModel& prices);

Payload QuoteReply(const REQUESTHEAD& request, const std::vector<std::size_t>& contracts, const Universe& universe,
                   const PriceModel& prices);
Payload FuturesQuoteReply(const REQUESTHEAD& request, const std::vector<std::size_t>& contracts,
                          const Universe& universe, const PriceModel& prices);
// The push of a quote subscription: the rows whose quote changed since the
// subscription last saw them (and marks them seen); empty when none changed.
// Answers a quote request and makes it the subscription of its pane.
void AnswerQuoteRequest(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload,
                        const ContractKeys& keys);

Payload QuotePushFor(Connection::Subscription& subscription, const Universe& universe, const PriceModel& prices,
                     const MarketBreadth* breadth = nullptr);

}  // namespace qs
