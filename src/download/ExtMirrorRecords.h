#pragma once
// Records of the external data tree that the data mirror writes in place:
// the analysis program that reads the tree finds its values at these fixed
// offsets, so every field is asserted where the other program expects it.
// The bar and minute-history records (EXTBAR, EXTTENDRECORD) are the
// external tree module's, shared with the download.

#include <cstddef>
#include <cstdint>

#include "download/ExternalRecords.h"
#include "session/WireRecords.h"
#include "tables/QuoteRecords.h"

#pragma pack(push, 1)

// One contract's quote, at (contract index - market base) x 94 in the now file.
struct EXTNOWRECORD {
    std::uint8_t zero = 0;
    char identity[15] = {};  // CODEINFO bytes 7 to 21: name, pinyin, two following bytes
    std::int32_t referencePrice = 0;
    std::uint8_t quote[74] = {};  // QUOTEPUSH bytes 16 to 89 (QUOTEDATA bytes 6 to 79)
};

// One minute of one contract; (trading minutes + 1) rows per contract.
struct EXTMINUTEROW {
    std::int32_t price = 0;
    std::int32_t volume = 0;  // cumulative
    std::int32_t amount = 0;  // the third field of an index minute-deal entry
    std::int32_t buyVolume = 0;
    std::int32_t sellVolume = 0;
    std::int16_t field20 = 0;  // 16-bit fields at 12 and 14 of an index minute-deal entry
    std::int16_t field22 = 0;
    std::int16_t value1 = 0;  // breadth values: lead, ups, downs for the lead indicator
    std::int16_t value2 = 0;
    std::int16_t value3 = 0;
    std::int32_t advanceDecline = 0;
};

inline constexpr std::size_t kTraceBlockTicks = 1000;
inline constexpr std::int32_t kNoNextBlock = -1;

// Up to 1,000 ticks of one contract; a contract's further blocks are chained
// by `next`, the byte offset of the next block in the same file.
struct EXTTRACEBLOCK {
    std::uint16_t count = 0;
    std::int32_t next = kNoNextBlock;
    TICKRECORD ticks[kTraceBlockTicks] = {};
};

// One contract of a market's contract list, in contract order.
struct EXTCDPRECORD {
    char code[6] = {};
    std::uint8_t zero[20] = {};
    std::int32_t averageVolume = 0;
};

// One contract's 4-byte abbreviation, in contract order.
struct EXTABBREVIATION {
    char text[4] = {};
};

#pragma pack(pop)

// A market's header file is its 212-byte market block with the boards' first
// indexes made relative to board 0's and the minutes reached per board.
using EXTMARKETHEADER = MARKETINFO;
inline constexpr std::size_t kHeaderBoardOffset = kMarketInfoBoardsOffset;
inline constexpr std::size_t kHeaderBoard3CountOffset = 194;
inline constexpr std::size_t kHeaderBoard3FirstOffset = 196;

// Where the head's index totals land in the two index contracts' now records.
inline constexpr std::size_t kNowIndexTotalsOffset = 32;
inline constexpr std::size_t kIndexTotalsBytes = 12;
inline constexpr std::size_t kShenzhenTotalsInHead = 4;
inline constexpr std::size_t kShanghaiTotalsInHead = 16;

static_assert(sizeof(TICKRECORD) == 18);

static_assert(sizeof(EXTNOWRECORD) == 94);
static_assert(offsetof(EXTNOWRECORD, zero) == 0 && offsetof(EXTNOWRECORD, identity) == 1);
static_assert(offsetof(EXTNOWRECORD, referencePrice) == 16 && offsetof(EXTNOWRECORD, quote) == 20);
static_assert(offsetof(CODEINFO, name) == 7 && offsetof(CODEINFO, referencePrice) == 29);
static_assert(kNowIndexTotalsOffset + kIndexTotalsBytes <= sizeof(EXTNOWRECORD));

static_assert(sizeof(EXTMINUTEROW) == 34);
static_assert(offsetof(EXTMINUTEROW, price) == 0 && offsetof(EXTMINUTEROW, volume) == 4);
static_assert(offsetof(EXTMINUTEROW, amount) == 8 && offsetof(EXTMINUTEROW, buyVolume) == 12);
static_assert(offsetof(EXTMINUTEROW, sellVolume) == 16 && offsetof(EXTMINUTEROW, field20) == 20);
static_assert(offsetof(EXTMINUTEROW, field22) == 22 && offsetof(EXTMINUTEROW, value1) == 24);
static_assert(offsetof(EXTMINUTEROW, value2) == 26 && offsetof(EXTMINUTEROW, value3) == 28);
static_assert(offsetof(EXTMINUTEROW, advanceDecline) == 30);

static_assert(sizeof(EXTTRACEBLOCK) == 18006);
static_assert(offsetof(EXTTRACEBLOCK, count) == 0 && offsetof(EXTTRACEBLOCK, next) == 2);
static_assert(offsetof(EXTTRACEBLOCK, ticks) == 6);

static_assert(sizeof(EXTCDPRECORD) == 30);
static_assert(offsetof(EXTCDPRECORD, code) == 0 && offsetof(EXTCDPRECORD, zero) == 6);
static_assert(offsetof(EXTCDPRECORD, averageVolume) == 26);

static_assert(sizeof(EXTABBREVIATION) == 4);

static_assert(sizeof(EXTMARKETHEADER) == 212 && offsetof(EXTMARKETHEADER, tradeDate) == 0);
static_assert(kHeaderBoardOffset + 3 * sizeof(BOARDINFO) + offsetof(BOARDINFO, codeCount) == kHeaderBoard3CountOffset);
static_assert(kHeaderBoardOffset + 3 * sizeof(BOARDINFO) + offsetof(BOARDINFO, firstIndex) == kHeaderBoard3FirstOffset);
static_assert(offsetof(BOARDINFO, minutesReached) == 8);
