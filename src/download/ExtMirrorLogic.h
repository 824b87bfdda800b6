#pragma once
// What the data mirror makes of a reply, as functions over bytes: which
// request a reply answers, the contracts it names, the minute rows it fills,
// the tick blocks it lays out, the bars it merges, the minute-history record
// it appends, and when a market starts a new day. Nothing here touches a
// file, so every rule can be checked against hand-made replies.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/BarRecord.h"
#include "download/ExtMirrorRecords.h"
#include "session/ByteReader.h"

namespace extmirror {

// Reply types the mirror writes from.
inline constexpr std::uint16_t kTickReply = 0x0201;
inline constexpr std::uint16_t kIndexMinuteDeals = 0x0202;
inline constexpr std::uint16_t kQuoteRows = 0x0300;
inline constexpr std::uint16_t kQuoteSeries = 0x0401;
inline constexpr std::uint16_t kBuySellSeries = 0x0402;
inline constexpr std::uint16_t kQuoteBuySellSeries = 0x0403;
inline constexpr std::uint16_t kQuotePush = 0x0500;
inline constexpr std::uint16_t kIndexMinutes = 0x0600;
inline constexpr std::uint16_t kIndexBreadthLast = 0x0603;
inline constexpr std::uint16_t kLeadIndicator = 0x0700;
inline constexpr std::uint16_t kRankingList = 0x0800;
inline constexpr std::uint16_t kRankingListLast = 0x0809;
inline constexpr std::uint16_t kMultiMinutes = 0x0D00;
inline constexpr std::uint16_t kMinuteHistory = 0x0F00;
inline constexpr std::uint16_t kInitialDataReply = 0x0102;
inline constexpr std::size_t kMinuteHistoryRequestBytes = 26;

// ---- the request copy ----

// The last request a pane's page sent, as sent (pane and page written in).
struct RequestCopy {
    std::vector<std::uint8_t> bytes;

    std::uint16_t Type() const { return ByteReader(bytes).U16(0).value_or(0); }
    std::uint16_t Sequence() const { return ByteReader(bytes).U16(2).value_or(0); }
    // The keys the request really carries, at most its count.
    std::size_t KeyCount() const;
    std::optional<CONTRACTKEY> Key(std::size_t i) const;
    std::uint8_t FirstMarket() const { return ByteReader(bytes).U8(12).value_or(0); }
};

// Whether a request is one whose replies the mirror writes (the login's
// 19-byte 0x0F00 is the server block, not a minute history).
bool IsMirroredRequest(std::span<const std::uint8_t> request);
// Whether a reply of this type answers a request of that type. Pushes of a
// deal list carry single trades, not a contract's quote, so they do not.
bool Answers(std::uint16_t replyType, std::uint16_t requestType);
// Bar replies of these request types carry the contract's quote and minutes.
bool BarsCarryQuote(std::uint16_t requestType);

// ---- contracts and quote blocks ----

// The contract key of the i-th contract of a reply (i below
// ReplyContractLimit), or none: rows beyond the payload, negative rows and
// key indexes beyond the copy's keys name nothing.
struct ReplyContract {
    CONTRACTKEY key;
    std::span<const std::uint8_t> quote;  // 74 bytes, or empty
    int minuteCount = 0;                  // the board's minutes reached, 0 for none
};
std::optional<ReplyContract> ReplyKey(const ByteReader& reply, const RequestCopy& copy, std::size_t i);
// How many contracts a reply can name: the rows the payload holds for list
// replies, the copy's keys (at most two) for 0x0401, else one.
std::size_t ReplyContractLimit(const ByteReader& reply, const RequestCopy& copy);

// The now record of a contract at the start of a day: identity, reference price, no quote.
EXTNOWRECORD MakeNowRecord(const CODEINFO& info);

// ---- minute rows ----

// Fills the contract's rows (m + 1 of them) from the reply: rows 0 to n - 1
// from its entries (at most the rows there are), rows from n on zeroed,
// bytes the type does not carry left as they were. False (rows untouched)
// when the type writes no rows or the reply's row count is negative or short.
bool FillMinuteRows(std::uint16_t replyType, const ByteReader& reply, std::span<EXTMINUTEROW> rows);
// The key whose rows a reply fills (the copy's first, or the indexed one of 0x0D00).
std::optional<CONTRACTKEY> MinuteRowsKey(const ByteReader& reply, const RequestCopy& copy);

// ---- ticks ----

struct TraceBlockWrite {
    std::uint64_t offset = 0;
    std::size_t firstTick = 0;
    std::uint16_t count = 0;
    std::int32_t next = kNoNextBlock;
};
// Where the blocks of a tick reply of `ticks` ticks go: the first at the
// contract's own offset, the next ones into the contract's chain of blocks
// already in the file (`chain`, in order), and only the rest appended at
// `fileLength`. Each block names the one after it; the last names none.
std::vector<TraceBlockWrite> PlanTraceBlocks(std::size_t ticks, std::uint64_t firstOffset,
                                             std::span<const std::uint64_t> chain, std::uint64_t fileLength);
// A block's next offset is part of the chain only when it names a whole
// appended block of the file (behind the fixed blocks) not yet in the chain.
bool IsChainedBlock(std::int64_t next, std::uint64_t fixedEnd, std::uint64_t fileLength,
                    std::span<const std::uint64_t> chainSoFar, std::uint64_t firstOffset);

// ---- the day's files ----

struct DayFileSizes {
    std::uint64_t minutes = 0, traces = 0, now = 0, cdp = 0, abbreviations = 0, header = 0;
};
// n contracts, m trading minutes, b contracts in board 0 (which have no tick block).
DayFileSizes ComputeDayFileSizes(std::size_t n, std::size_t m, std::size_t board0);
// The header of a market: the block with the boards' first indexes relative to board 0's.
EXTMARKETHEADER MakeRelativeHeader(const MARKETINFO& block);
// Not a new day when the stored header holds the same trade date, or the
// same 16-bit sum of board 3's code count and (relative) first index.
bool IsSameDay(const EXTMARKETHEADER& stored, const EXTMARKETHEADER& current);

// ---- bars ----

EXTBAR ToExtBar(const BARRECORD& bar);
// The reply's bars, oldest first; bars out of date order are left out.
std::vector<BARRECORD> BarsOfReply(const ByteReader& reply, const RequestCopy& copy);

struct BarMergePlan {
    std::size_t keep = 0;              // stored records kept unchanged from the start
    std::vector<EXTBAR> write;   // records written after them; the file ends behind them
    bool changed = false;
};
// Bars dated before the stored first go in front; bars from the stored last
// date on replace the stored ones (today's bar moves with every reply);
// bars inside the stored range leave it as it is; new bars covering the
// whole stored range replace it.
BarMergePlan MergeBars(std::span<const EXTBAR> stored, std::span<const EXTBAR> fresh);
// The period code of the file a request's bars go to (the high nibble of
// the type's low byte; 0x0F00 for the minute history), or none. Only
// five-minute bars go to the minute file.
std::optional<unsigned> BarPeriodOf(std::uint16_t requestType);

// ---- minute history ----

// The record a minute-history reply appends: its head with the entry count
// it really holds, and those entries. None for a reply too short for a head.
std::optional<std::vector<std::uint8_t>> TendRecordOfReply(const ByteReader& reply);
// Whether the minute-history file already holds a record of that date.
bool TendHoldsDate(std::span<const std::uint8_t> file, std::int32_t date);

// ---- texts ----

// Whether a file modified at `modified` was written on today's calendar day (local time).
bool WrittenToday(std::time_t modified, std::time_t now);

}  // namespace extmirror
