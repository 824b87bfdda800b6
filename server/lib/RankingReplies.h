#pragma once
// The ranking replies of the stock boards: a page of one ranking of a board
// (0x0801..0x0809) and the nine top-six rankings (0x080A). Every ranking is
// ordered by the number the terminal shows for it, so the rows read sorted
// on the screen; contracts without a trade today come last, ties keep the
// order of the contract list.

#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "MarketHistory.h"
#include "PriceModel.h"
#include "Replies.h"
#include "Universe.h"
#include "session/WireRecords.h"
#include "tables/QuoteRecords.h"

namespace qs {

inline constexpr std::uint16_t kRankGain = 0x0801;
inline constexpr std::uint16_t kRankAmplitude = 0x0802;
inline constexpr std::uint16_t kRankVolumeRatio = 0x0803;
inline constexpr std::uint16_t kRankLoss = 0x0804;
inline constexpr std::uint16_t kRankAmount = 0x0808;
inline constexpr std::uint16_t kRankOrderRatio = 0x0809;
inline constexpr std::uint16_t kTopSix = 0x080A;
inline constexpr std::uint32_t kTopSixCategories = 9;
inline constexpr std::uint16_t kTopSixMaxRows = 6;

// What a ranking needs of the market beside the quotes.
struct RankingContext {
    const Universe& universe;
    const PriceModel& prices;
    const MarketHistory* history = nullptr;  // the day's deals: the five-minute base
    std::time_t now = 0;
};

// The price of a contract five minutes before `now`: its last deal by then,
// or its reference when it had not traded yet (0 without a history).
std::int32_t FiveMinuteBase(const RankingContext& context, std::size_t contract);

// The day's volume a contract trades at its usual pace, in the unit of the
// quotes' volume: what the initial data gives as its average daily volume.
std::int32_t UsualDayVolume(const Instrument& contract);

// The value shown for contract `index` in ranking `type`, in hundredths
// (hundredths of a percent for the percentages, the amount in hundreds);
// nothing for a contract without a trade today or without a base.
std::optional<std::int64_t> RankingValue(std::uint16_t type, std::size_t index, const RankingContext& context);
// The same for a top-six category bit (1 .. 256).
std::optional<std::int64_t> CategoryValue(std::uint32_t category, std::size_t index, const RankingContext& context);

// The members of a board in the order of a ranking type (or a top-six
// category when `category` is set), ranked contracts first.
std::vector<std::size_t> RankBoard(std::uint8_t market, std::uint16_t type, std::uint32_t category,
                                   const RankingContext& context);

// Rows [first, first + rows) of a ranking of the board named at request byte
// 12; `listed` gets their contracts, in reply order.
Payload RankingListReply(const REQUESTHEAD& request, std::uint8_t market, int first, int rows,
                         const RankingContext& context, std::vector<std::size_t>* listed = nullptr);
// One top-six reply per bit of `mask` (the nine categories at most, in bit
// order); `listed` gets 6 contracts per category bit position (kNoContract
// where a category has fewer), the rows the pushes name.
std::vector<Payload> TopSixReplies(const REQUESTHEAD& request, std::uint8_t market, int rows, std::uint32_t mask,
                                   const RankingContext& context, std::vector<std::size_t>* listed = nullptr);

}  // namespace qs
