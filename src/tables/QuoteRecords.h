#pragma once
// The quote records of the server's quote replies and pushes, and one reader
// per reply layout. The records are byte-packed little-endian copies of the
// wire; a payload is never cast to them, only copied out through ByteReader,
// and every count the server sends is clamped to what its payload holds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "session/WireRecords.h"

#pragma pack(push, 1)

// One contract's quote in a 0x0300 reply; from byte 6 on also the body of
// the other quote records.
struct QUOTEDATA {
    std::int16_t row;  // position of the row's contract among the request's keys
    std::int32_t curVol;
    std::int32_t open;
    std::int32_t high;
    std::int32_t low;
    std::int32_t last;  // 0: no trade yet
    std::int32_t volume;
    std::int32_t amount;
    std::int32_t bid1, bidVol1, bid2, bidVol2, bid3, bidVol3;
    std::int32_t ask1, askVol1, ask2, askVol2, ask3, askVol3;
    std::int16_t lot;  // divides volume and curVol in quote tables
};

// One entry of a pushed update (0x0500, the first part of 0x8500), also the
// quote block chart replies embed.
struct QUOTEPUSH {
    std::int16_t row;     // position of the contract in the list the request named
    std::int16_t minute;  // minute index of the update within the trading day
    std::int32_t curVol;
    std::int32_t outerVol;
    std::int32_t innerVol;
    std::int32_t open;
    std::int32_t high;
    std::int32_t low;
    std::int32_t last;
    std::int32_t volume;
    std::int32_t amount;  // in a futures push: the time of the last trade (time_t)
    // For a market index, bytes 40-41 and 42-43 hold the 16-bit counts of
    // rising and falling contracts instead of bid1.
    std::int32_t bid1, bidVol1, bid2, bidVol2, bid3, bidVol3;
    std::int32_t ask1, askVol1, ask2, askVol2, ask3, askVol3;
    std::int16_t lot;
};

// One futures contract's quote in a 0x8300 reply; volumes are plain counts.
struct QHQUOTEDATA {
    std::uint8_t unused0[6];
    std::int32_t prevClose;
    std::int32_t open;
    std::int32_t high;
    std::int32_t low;
    std::int32_t last;  // 0: no trade yet
    std::int32_t volume;
    std::uint8_t unused30[4];
    std::int32_t bid1, bidVol1, bid2, bidVol2, bid3, bidVol3;
    std::int32_t ask1, askVol1, ask2, askVol2, ask3, askVol3;
    std::uint8_t unused82[8];
    std::int32_t time;  // time of the last trade (time_t)
    std::int32_t openInt;
    std::int32_t prevOpenInt;
    std::int32_t settle;
    std::int32_t prevSettle;
    std::int32_t longOpen;
    std::int32_t longClose;
    std::int32_t shortOpen;
    std::int32_t shortClose;
    std::int32_t curVol;
    std::int32_t newPos;
};

// The futures part of a pushed entry: a 0x8500 push carries its QUOTEPUSH
// entries first, then one of these per entry in the same order.
struct QHPUSHEXT {
    std::int32_t prevClose;
    std::int32_t prevSettle;
    std::int32_t openInt;
    std::int32_t prevOpenInt;
    std::int32_t newPos;
    std::int32_t longOpen;
    std::int32_t longClose;
    std::int32_t shortOpen;
    std::int32_t shortClose;
};

// One row of a ranking-list reply (0x0801..0x0809): a contract key and bytes
// 2 to 79 of a QUOTEDATA.
struct RANKQUOTE {
    std::uint8_t market;
    char code[6];  // blank padded
    std::int32_t curVol;
    std::int32_t open;
    std::int32_t high;
    std::int32_t low;
    std::int32_t last;
    std::int32_t volume;
    std::int32_t amount;
    std::int32_t bid1, bidVol1, bid2, bidVol2, bid3, bidVol3;
    std::int32_t ask1, askVol1, ask2, askVol2, ask3, askVol3;
    std::int16_t lot;
};

// One row of a top-six ranking reply (0x080A).
struct RANKENTRY {
    std::uint8_t market;
    char code[6];  // blank padded
    std::int32_t last;
    std::int32_t value;  // hundredths of a percent or of the ratio, or the amount
};

// One deal of the intraday and tick replies. Byte 0 is the side character
// ('+', '-', blank) for contracts with a kind byte, the 16-bit minute index
// for those without; bytes 10 and 14 hold time and open-interest change, or
// bid and ask.
struct TICKRECORD {
    std::int16_t minute;
    std::int32_t price;
    std::int32_t volume;  // cumulative
    std::int32_t time;    // or the bid price (kind byte 0)
    std::int32_t change;  // change of open interest (kind '1'), or the ask price (kind byte 0)

    char Side() const { return static_cast<char>(minute & 0xFF); }
    std::int32_t Bid() const { return time; }
    std::int32_t Ask() const { return change; }
};

#pragma pack(pop)

static_assert(sizeof(QUOTEDATA) == 80);
static_assert(offsetof(QUOTEDATA, row) == 0 && offsetof(QUOTEDATA, curVol) == 2 && offsetof(QUOTEDATA, open) == 6 &&
              offsetof(QUOTEDATA, high) == 10 && offsetof(QUOTEDATA, low) == 14 && offsetof(QUOTEDATA, last) == 18 &&
              offsetof(QUOTEDATA, volume) == 22 && offsetof(QUOTEDATA, amount) == 26 &&
              offsetof(QUOTEDATA, bid1) == 30 && offsetof(QUOTEDATA, bidVol1) == 34 &&
              offsetof(QUOTEDATA, bid2) == 38 && offsetof(QUOTEDATA, bidVol2) == 42 &&
              offsetof(QUOTEDATA, bid3) == 46 && offsetof(QUOTEDATA, bidVol3) == 50 &&
              offsetof(QUOTEDATA, ask1) == 54 && offsetof(QUOTEDATA, askVol1) == 58 &&
              offsetof(QUOTEDATA, ask2) == 62 && offsetof(QUOTEDATA, askVol2) == 66 &&
              offsetof(QUOTEDATA, ask3) == 70 && offsetof(QUOTEDATA, askVol3) == 74 && offsetof(QUOTEDATA, lot) == 78);

static_assert(sizeof(QUOTEPUSH) == 90);
static_assert(offsetof(QUOTEPUSH, row) == 0 && offsetof(QUOTEPUSH, minute) == 2 && offsetof(QUOTEPUSH, curVol) == 4 &&
              offsetof(QUOTEPUSH, outerVol) == 8 && offsetof(QUOTEPUSH, innerVol) == 12 &&
              offsetof(QUOTEPUSH, open) == 16 && offsetof(QUOTEPUSH, high) == 20 && offsetof(QUOTEPUSH, low) == 24 &&
              offsetof(QUOTEPUSH, last) == 28 && offsetof(QUOTEPUSH, volume) == 32 &&
              offsetof(QUOTEPUSH, amount) == 36 && offsetof(QUOTEPUSH, bid1) == 40 &&
              offsetof(QUOTEPUSH, bidVol1) == 44 && offsetof(QUOTEPUSH, bid2) == 48 &&
              offsetof(QUOTEPUSH, bidVol2) == 52 && offsetof(QUOTEPUSH, bid3) == 56 &&
              offsetof(QUOTEPUSH, bidVol3) == 60 && offsetof(QUOTEPUSH, ask1) == 64 &&
              offsetof(QUOTEPUSH, askVol1) == 68 && offsetof(QUOTEPUSH, ask2) == 72 &&
              offsetof(QUOTEPUSH, askVol2) == 76 && offsetof(QUOTEPUSH, ask3) == 80 &&
              offsetof(QUOTEPUSH, askVol3) == 84 && offsetof(QUOTEPUSH, lot) == 88);
// Bytes 16 to 89 of a QUOTEPUSH are bytes 6 to 79 of a QUOTEDATA.
static_assert(offsetof(QUOTEPUSH, lot) - offsetof(QUOTEPUSH, open) == offsetof(QUOTEDATA, lot) - offsetof(QUOTEDATA, open));

static_assert(sizeof(QHQUOTEDATA) == 134);
static_assert(offsetof(QHQUOTEDATA, prevClose) == 6 && offsetof(QHQUOTEDATA, open) == 10 &&
              offsetof(QHQUOTEDATA, high) == 14 && offsetof(QHQUOTEDATA, low) == 18 &&
              offsetof(QHQUOTEDATA, last) == 22 && offsetof(QHQUOTEDATA, volume) == 26 &&
              offsetof(QHQUOTEDATA, bid1) == 34 && offsetof(QHQUOTEDATA, bidVol1) == 38 &&
              offsetof(QHQUOTEDATA, bid2) == 42 && offsetof(QHQUOTEDATA, bidVol2) == 46 &&
              offsetof(QHQUOTEDATA, bid3) == 50 && offsetof(QHQUOTEDATA, bidVol3) == 54 &&
              offsetof(QHQUOTEDATA, ask1) == 58 && offsetof(QHQUOTEDATA, askVol1) == 62 &&
              offsetof(QHQUOTEDATA, ask2) == 66 && offsetof(QHQUOTEDATA, askVol2) == 70 &&
              offsetof(QHQUOTEDATA, ask3) == 74 && offsetof(QHQUOTEDATA, askVol3) == 78 &&
              offsetof(QHQUOTEDATA, time) == 90 && offsetof(QHQUOTEDATA, openInt) == 94 &&
              offsetof(QHQUOTEDATA, prevOpenInt) == 98 && offsetof(QHQUOTEDATA, settle) == 102 &&
              offsetof(QHQUOTEDATA, prevSettle) == 106 && offsetof(QHQUOTEDATA, longOpen) == 110 &&
              offsetof(QHQUOTEDATA, longClose) == 114 && offsetof(QHQUOTEDATA, shortOpen) == 118 &&
              offsetof(QHQUOTEDATA, shortClose) == 122 && offsetof(QHQUOTEDATA, curVol) == 126 &&
              offsetof(QHQUOTEDATA, newPos) == 130);

static_assert(sizeof(QHPUSHEXT) == 36);
static_assert(offsetof(QHPUSHEXT, prevClose) == 0 && offsetof(QHPUSHEXT, prevSettle) == 4 &&
              offsetof(QHPUSHEXT, openInt) == 8 && offsetof(QHPUSHEXT, prevOpenInt) == 12 &&
              offsetof(QHPUSHEXT, newPos) == 16 && offsetof(QHPUSHEXT, longOpen) == 20 &&
              offsetof(QHPUSHEXT, longClose) == 24 && offsetof(QHPUSHEXT, shortOpen) == 28 &&
              offsetof(QHPUSHEXT, shortClose) == 32);

static_assert(sizeof(RANKQUOTE) == 85);
static_assert(offsetof(RANKQUOTE, market) == 0 && offsetof(RANKQUOTE, code) == 1 && offsetof(RANKQUOTE, curVol) == 7 &&
              offsetof(RANKQUOTE, open) == 11 && offsetof(RANKQUOTE, high) == 15 && offsetof(RANKQUOTE, low) == 19 &&
              offsetof(RANKQUOTE, last) == 23 && offsetof(RANKQUOTE, volume) == 27 &&
              offsetof(RANKQUOTE, amount) == 31 && offsetof(RANKQUOTE, bid1) == 35 &&
              offsetof(RANKQUOTE, bidVol1) == 39 && offsetof(RANKQUOTE, bid2) == 43 &&
              offsetof(RANKQUOTE, bidVol2) == 47 && offsetof(RANKQUOTE, bid3) == 51 &&
              offsetof(RANKQUOTE, bidVol3) == 55 && offsetof(RANKQUOTE, ask1) == 59 &&
              offsetof(RANKQUOTE, askVol1) == 63 && offsetof(RANKQUOTE, ask2) == 67 &&
              offsetof(RANKQUOTE, askVol2) == 71 && offsetof(RANKQUOTE, ask3) == 75 &&
              offsetof(RANKQUOTE, askVol3) == 79 && offsetof(RANKQUOTE, lot) == 83);

static_assert(sizeof(RANKENTRY) == 15);
static_assert(offsetof(RANKENTRY, market) == 0 && offsetof(RANKENTRY, code) == 1 && offsetof(RANKENTRY, last) == 7 &&
              offsetof(RANKENTRY, value) == 11);

static_assert(sizeof(TICKRECORD) == 18);
static_assert(offsetof(TICKRECORD, minute) == 0 && offsetof(TICKRECORD, price) == 2 &&
              offsetof(TICKRECORD, volume) == 6 && offsetof(TICKRECORD, time) == 10 &&
              offsetof(TICKRECORD, change) == 14);

// Where the records of each layout start, from the reply's first byte.
inline constexpr std::size_t kQuoteCountOffset = 34;
inline constexpr std::size_t kQuoteRowsOffset = 36;
inline constexpr std::size_t kRankingMinuteOffset = 34;
inline constexpr std::size_t kRankingCountOffset = 36;
inline constexpr std::size_t kRankingRowsOffset = 38;
inline constexpr std::size_t kTopSixCategoryOffset = 34;
inline constexpr std::size_t kTopSixCountOffset = 40;
inline constexpr std::size_t kTopSixRowsOffset = 42;

// One entry of a futures push with its extension.
struct FuturesPushEntry {
    QUOTEPUSH quote;
    QHPUSHEXT ext;
};

struct RankingList {
    std::int16_t minute = 0;  // minute index of the trading day
    std::vector<RANKQUOTE> rows;
};

struct TopSixRanking {
    std::uint32_t category = 0;  // the category bit
    std::vector<RANKENTRY> rows;
};

// Readers of the layouts by reply type. Each answers nothing for a payload
// too short for its head and count, no rows for a count of 0 or below, and
// never more rows than the payload holds. The caller has checked the type.
std::vector<QUOTEDATA> ReadQuoteReply(std::span<const std::uint8_t> reply);        // 0x0300
std::vector<QUOTEPUSH> ReadQuotePush(std::span<const std::uint8_t> reply);         // 0x0500
std::vector<QHQUOTEDATA> ReadFuturesQuoteReply(std::span<const std::uint8_t> reply);  // 0x8300
std::vector<FuturesPushEntry> ReadFuturesPush(std::span<const std::uint8_t> reply);   // 0x8500
std::optional<RankingList> ReadRankingList(std::span<const std::uint8_t> reply);      // 0x0801..0x0809
std::optional<TopSixRanking> ReadTopSixRanking(std::span<const std::uint8_t> reply);  // 0x080A
