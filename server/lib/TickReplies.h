#pragma once
// The ticks of a futures contract for the tick chart (0x89A1 ticks only,
// 0x89A2 older ticks, 0x89A3 the first reply with the quote and the day's
// minute records): every deal of the day from the market history as one
// tick record, older than the day's first deal the previous trading day as
// one tick per minute of its minute bars, and one push per
// trade after the reply so no trade is missed.
//
// Tick records are BARRECORDs: time in seconds; open the price (kinds with
// bit 0x40: the bid, 'A' the mid price); high the open-interest change
// (kind '1') or the bid ('A'); low bytes 0-1 the new positions (kind '1'),
// byte 3 the trade side 'B' (at the bid), 'S' (at the ask) or '-'; close
// the cumulative volume; volume the tick's own (bit-0x40 kinds: the ask);
// extra the open interest (kind '1'). Fields a kind does not set carry the
// previous tick's.

#include <cstdint>
#include <vector>

#include "MarketHistory.h"
#include "Replies.h"
#include "Universe.h"
#include "analysis/BarRecord.h"

namespace qs {

class Server;

inline constexpr std::uint16_t kTicksOnly = 0x89A1;
inline constexpr std::uint16_t kOlderTicks = 0x89A2;
inline constexpr std::uint16_t kTickFirst = 0x89A3;

// The trade side byte of a tick from a deal's side ('-' at the bid, '+' at the ask).
char TickSide(char dealSide);
// The new positions of a trade: the opening half of its volume and open-interest change.
std::int32_t NewPositions(std::int32_t volume, std::int32_t openIntChange);
// The day's deals as ticks, oldest first; open interest from the previous day's.
std::vector<BARRECORD> DayTicks(const std::vector<MarketHistory::Deal>& deals, std::uint8_t kind,
                                std::int32_t prevOpenInt);
// A past day's minute bars (seconds, each minute's own volume, the day's
// open interest in extra) as one tick per minute that traded, the
// cumulative volume counted from the day's first minute.
std::vector<BARRECORD> MinuteTicks(const std::vector<BARRECORD>& minutes, std::int32_t prevOpenInt, std::uint8_t kind);

void RegisterTickHandlers(Server& server);

}  // namespace qs
