#pragma once
// The index and market-breadth replies of the index pages and the pushes
// that keep them current. Offsets from the reply's first byte:
//
// 0x0600-0x0603 (index minute chart and its breadth panels):
//   34   i32 value of the group's second index (board 0, position 1)
//   38   i32 value of its third index (position 2)
//   36   the index's QUOTEDATA to 115, with its INDEXQUOTE laid over it from 42
//   116  i16 n, records from 118:
//        0x0600 {value, cumulative volume}                                  8 bytes
//        0x0601 {value, cumulative volume, i16 lead, i16 rising, i16 falling} 14
//        0x0602 {value, cumulative volume, ADL}                             12
//        0x0603 {value, cumulative volume, bid volumes, ask volumes}        16
// 0x0700 (lead indicator): the QUOTEDATA fields from `open` on at 34 to 107,
//   i16 n at 108, 14-byte records as 0x0601's from 110.
// 0x0202 (an index minute by minute): i16 n at 34, from 36 records
//   {value, cumulative volume, cumulative amount, i16 rising, i16 falling}.
// 0x0D00 (minute series of several contracts), one reply per key: i16 key
//   position 34, i16 n 36, i16 minute of now 38, the QUOTEDATA at 46 to
//   125, records {price, cumulative volume} from 126; a key naming nothing
//   gets n = 0.
//
// 0x0600 and 0x0700 count their minutes on the stock sessions' fixed axis
// of 241 points (09:30 to 15:00), which the market charts draw whatever the
// board; the others on the axis of the index's board, as every intraday
// series. An index's volume and amount are its group's totals; its pushes
// carry the INDEXQUOTE block at entry byte 16 (rising 40, falling 42,
// codes 44, bid volumes 46, ask volumes 50, codes 70) and the
// advance/decline line at 72.

#include <cstdint>
#include <ctime>
#include <vector>

#include "MarketHistory.h"
#include "PriceModel.h"
#include "Replies.h"
#include "Universe.h"
#include "tables/QuoteRecords.h"

namespace qs {

inline constexpr std::uint16_t kIndexDealList = 0x0202;
inline constexpr std::uint16_t kIndexMinutes = 0x0600;
inline constexpr std::uint16_t kLongShortSeries = 0x0601;
inline constexpr std::uint16_t kAdlSeries = 0x0602;
inline constexpr std::uint16_t kBuySellForce = 0x0603;
inline constexpr std::uint16_t kLeadSeries = 0x0700;
inline constexpr std::uint16_t kMultiMinutes = 0x0D00;
inline constexpr std::size_t kIndexQuoteOffset = 42;
inline constexpr std::size_t kIndexRecordsOffset = 118;
inline constexpr std::size_t kLeadRecordsOffset = 110;
inline constexpr std::size_t kMultiQuoteOffset = 46;
inline constexpr std::size_t kMultiRecordsOffset = 126;
inline constexpr std::size_t kPushIndexQuoteOffset = 16;
inline constexpr std::size_t kPushAdlOffset = 72;

#pragma pack(push, 1)
// The index quote block the index tables read.
struct INDEXQUOTE {
    std::int32_t open = 0, high = 0, low = 0;
    std::int32_t value = 0;
    std::int32_t volume = 0, amount = 0;
    std::int16_t rising = 0, falling = 0;
    std::int16_t codes = 0;
    std::int32_t bidVolumes = 0, askVolumes = 0;
    std::uint8_t unused38[16] = {};
    std::int16_t codesAgain = 0;  // read instead of `codes` when not 0
};
#pragma pack(pop)
static_assert(sizeof(INDEXQUOTE) == 56 && offsetof(INDEXQUOTE, rising) == 24 && offsetof(INDEXQUOTE, bidVolumes) == 30 &&
              offsetof(INDEXQUOTE, codesAgain) == 54);

// The block of a contract now: its quote, and for a stock index its group's
// breadth (a contract of no stock group has no breadth).
INDEXQUOTE MakeIndexQuote(std::size_t contract, const Universe& universe, const PriceModel& prices,
                          const MarketBreadth& breadth);
// The value of board 0's index at `position` of the contract's group (0
// when there is none, or the contract is of no stock group).
std::int32_t GroupIndexValue(const Instrument& c, std::size_t position, const Universe& universe,
                             const PriceModel& prices);
// The QUOTEDATA bytes of a contract with its INDEXQUOTE laid over them from byte 6.
std::vector<std::uint8_t> QuoteWithIndexBlock(std::size_t contract, const Universe& universe, const PriceModel& prices,
                                              const MarketBreadth& breadth);
// Lays an index's block and its line over a pushed entry.
void PutIndexEntry(QUOTEPUSH& entry, std::size_t contract, const Universe& universe, const PriceModel& prices,
                   const MarketBreadth& breadth);

// The axis a reply type counts its minutes on, and the points it has at `now`.
Sessions IndexAxis(std::uint16_t type, std::uint8_t market, const MarketHistory& history);
int IndexPoints(std::uint16_t type, std::uint8_t market, const MarketHistory& history, std::time_t now);

// kNoContract or an unknown contract: no records.
Payload IndexMinuteReply(const REQUESTHEAD& request, std::size_t contract, std::time_t now, const Universe& universe,
                         const PriceModel& prices, const MarketHistory& history);
Payload LeadReply(const REQUESTHEAD& request, std::size_t contract, std::time_t now, const Universe& universe,
                  const PriceModel& prices, const MarketHistory& history);
Payload IndexDealReply(const REQUESTHEAD& request, std::size_t contract, std::time_t now, const Universe& universe,
                       const PriceModel& prices, const MarketHistory& history);
Payload MultiMinuteReply(const REQUESTHEAD& request, std::int16_t position, std::size_t contract, std::time_t now,
                         const Universe& universe, const PriceModel& prices, const MarketHistory& history);

// The push of a one-index subscription (0x0202, 0x0600-0x0603, 0x0700): one
// entry for the minute of `now` on the request type's axis (an index's
// totals move with every trade of its group, not only with its own).
Payload IndexPush(const REQUESTHEAD& subscription, std::size_t contract, std::time_t now, const Universe& universe,
                  const PriceModel& prices, const MarketHistory& history);

}  // namespace qs
