/*
 * Turns the raw bytes of a reply, together with the copy of the request it answers, into keys,
 * rows, block plans and merge plans for the caller to write. IsMirroredRequest and Answers decide
 * whether a request and a reply belong together; ReplyContractLimit then bounds the index that
 * ReplyKey takes to name contracts. FillMinuteRows and BarsOfReply read the tables behind the
 * quote, and BarsOfReply's date order is what MergeBars later relies on. Counts found in a reply
 * are claims, so they are cut to what the payload and the target hold before rows are read. No
 * state is kept between calls.
 */
#include "download/ExtMirrorLogic.h"

#include <algorithm>
#include <cstring>

namespace extmirror {

namespace {

constexpr std::size_t kKeysOffset = sizeof(REQUESTHEAD);
constexpr std::size_t kQuoteBlockBytes = sizeof(EXTNOWRECORD::quote);
// Row sizes follow from where the 74-byte quote starts: 6 + 74 = 80 for quote rows, 16 + 74 = 90
// for push entries and 11 + 74 = 85 for ranking rows. A changed quote offset in ReplyKey or
// RankingRow needs its size changed here too.
constexpr std::size_t kQuoteRowBytes = 80;
constexpr std::size_t kPushEntryBytes = 90;
constexpr std::size_t kRankRowBytes = 85;

std::uint8_t HighByte(std::uint16_t type) { return std::uint8_t(type >> 8); }

bool IsBarType(std::uint16_t type) { return HighByte(type) == 0x09; }
bool IsRankingList(std::uint16_t type) { return type >= kRankingList && type <= kRankingListLast; }

// A signed 16-bit count or index; negative ones name nothing.
std::optional<std::size_t> Count16(const ByteReader& reply, std::size_t offset) {
    const auto value = reply.I16(offset);
    if (!value || *value < 0) return std::nullopt;
    return std::size_t(*value);
}

std::span<const std::uint8_t> QuoteAt(const ByteReader& reply, std::size_t offset) {
    return reply.Bytes(offset, kQuoteBlockBytes);
}

// A minute count of the reply (the board's minutes reached), less `less`.
int MinutesAt(const ByteReader& reply, std::size_t offset, int less) {
    const auto value = reply.I16(offset);
    // A missing count gives 0, and the floor keeps a count of 0 less 1 from going negative.
    // Callers pass 1 where the field counts minute entries: 271 entries fill rows 0 to 270, so the
    // minute reached is 270.
    return value ? std::max(0, *value - less) : 0;
}

std::optional<ReplyContract> CopyKeyContract(const RequestCopy& copy, std::size_t keyIndex,
                                             std::span<const std::uint8_t> quote, int minutes) {
    const auto key = copy.Key(keyIndex);
    // A contract without a complete quote block is dropped here, so callers of this helper never
    // pass on a key with an empty quote.
    if (!key || quote.empty()) return std::nullopt;
    return ReplyContract{*key, quote, minutes};
}

// One contract of a list reply whose rows name a key of the request by index.
std::optional<ReplyContract> IndexedRow(const ByteReader& reply, const RequestCopy& copy, std::size_t i,
                                        std::size_t rowBytes, std::size_t quoteInRow, bool minutesInRow) {
    // The clamp comes before any row is read: a reply claiming 50 rows but holding 3 refuses i =
    // 3. A missing or negative count becomes 0 and refuses every i.
    if (i >= reply.ClampCount(36, rowBytes, Count16(reply, 34).value_or(0))) return std::nullopt;
    const std::size_t row = 36 + i * rowBytes;
    const auto keyIndex = Count16(reply, row);
    // The index is held against KeyCount, not against Key's looser limit, so a request whose count
    // is 0 matches no indexed row even though Key(0) may still answer.
    if (!keyIndex || *keyIndex >= copy.KeyCount()) return std::nullopt;
    const int minutes = minutesInRow ? MinutesAt(reply, row + 2, 0) : 0;
    return CopyKeyContract(copy, *keyIndex, QuoteAt(reply, row + quoteInRow), minutes);
}

std::optional<ReplyContract> RankingRow(const ByteReader& reply, std::size_t i) {
    if (i >= reply.ClampCount(38, kRankRowBytes, Count16(reply, 36).value_or(0))) return std::nullopt;
    const std::size_t row = 38 + i * kRankRowBytes;
    const auto key = reply.Record<CONTRACTKEY>(row);
    if (!key) return std::nullopt;
    // Ranking rows carry their own key, so the request copy is not needed. The minute count at 34
    // stands once ahead of the rows and is shared by them.
    return ReplyContract{*key, QuoteAt(reply, row + 11), MinutesAt(reply, 34, 0)};
}

// ---- minute rows ----

struct ByteCopy {
    // One run of bytes carried from a reply entry into an EXTMINUTEROW; a width of 0 marks an
    // unused slot.
    std::uint8_t rowOffset;
    std::uint8_t entryOffset;
    std::uint8_t width;
};

// Where a reply type keeps its minute entries and which bytes of them it supplies. For 0x0601 each
// 14-byte entry puts bytes 0 to 7 into price and volume and bytes 8 to 13 into value1 to value3 at
// row offset 24.
struct MinuteLayout {
    std::uint16_t type;  // 0x0900 for every bar reply that carries minutes
    std::uint16_t countAt;
    std::uint16_t entriesFrom;
    std::uint8_t entryBytes;
    ByteCopy copies[3];
};

constexpr ByteCopy kEnd{0, 0, 0};
// The copies are made without further checks, so in each line entryOffset + width must stay within
// entryBytes and rowOffset + width within the 34-byte row. Types that supply different columns,
// such as 0x0401 and 0x0402, complete the same row between them.
constexpr MinuteLayout kMinuteLayouts[] = {
    {0x0202, 34, 36, 16, {{0, 0, 12}, {20, 12, 4}, kEnd}},
    {0x0401, 34, 322, 8, {{0, 0, 8}, kEnd, kEnd}},
    {0x0402, 34, 36, 8, {{12, 0, 8}, kEnd, kEnd}},
    {0x0403, 34, 322, 16, {{0, 0, 8}, {12, 8, 8}, kEnd}},
    {0x0600, 116, 118, 8, {{0, 0, 8}, kEnd, kEnd}},
    {0x0601, 116, 118, 14, {{0, 0, 8}, {24, 8, 6}, kEnd}},
    {0x0602, 116, 118, 12, {{0, 0, 8}, {30, 8, 4}, kEnd}},
    {0x0603, 116, 118, 16, {{0, 0, 8}, {12, 8, 8}, kEnd}},
    {0x0700, 108, 110, 14, {{0, 0, 8}, {24, 8, 6}, kEnd}},
    {0x0D00, 36, 126, 8, {{0, 0, 8}, kEnd, kEnd}},
    {0x0900, 310, 314, 8, {{0, 0, 8}, kEnd, kEnd}},
};

const MinuteLayout* LayoutOf(std::uint16_t type) {
    // Only the reply type is seen here, not the request, so the caller must pass bar replies only
    // when they have the long form with minutes counted at 310.
    if (IsBarType(type)) type = 0x0900;
    for (const auto& layout : kMinuteLayouts)
        if (layout.type == type) return &layout;
    return nullptr;
}

// ---- bars ----

struct BarPlace {
    std::size_t countAt;
    std::size_t from;
};

std::optional<BarPlace> BarPlaceOf(const ByteReader& reply, const RequestCopy& copy) {
    // Three forms: bars alone start at 36; with a quote and a first market whose low nibble is 0
    // they follow the quote, which ends at 42 + 74 = 116; otherwise they follow the minute
    // entries.
    if (!BarsCarryQuote(copy.Type())) return BarPlace{34, 36};
    if ((copy.FirstMarket() & 0x0F) == 0) return BarPlace{116, 118};
    const auto minutes = Count16(reply, 310);
    if (!minutes) return std::nullopt;
    // The bars start where the 8-byte minute entries end, so 271 minutes put them at 314 + 2,168 =
    // 2,482. The bar count itself stands ahead of those entries, at 312.
    return BarPlace{312, 314 + 8 * *minutes};
}

}  // namespace

// ---- the request copy ----

std::size_t RequestCopy::KeyCount() const {
    const ByteReader reader(bytes);
    const auto count = reader.U16(4);
    if (!count) return 0;
    // The count field may claim more keys than were sent, so it is cut to the whole keys that the
    // bytes hold.
    return reader.ClampCount(kKeysOffset, sizeof(CONTRACTKEY), *count);
}

std::optional<CONTRACTKEY> RequestCopy::Key(std::size_t i) const {
    // A standard request carries one key whatever its count says.
    const std::size_t held = std::max<std::size_t>(KeyCount(), bytes.size() >= kKeysOffset + sizeof(CONTRACTKEY));
    if (i >= held) return std::nullopt;
    return ByteReader(bytes).Record<CONTRACTKEY>(kKeysOffset + i * sizeof(CONTRACTKEY));
}

bool IsMirroredRequest(std::span<const std::uint8_t> request) {
    const auto type = ByteReader(request).U16(0);
    if (!type || request.size() < sizeof(STANDARDREQUEST)) return false;
    switch (HighByte(*type)) {
        // Of the 0x02 group only these two types are mirrored, whereas the groups below are taken
        // whole.
        case 0x02: return *type == kTickReply || *type == kIndexMinuteDeals;
        case 0x03: case 0x04: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0B: case 0x0D: return true;
        case 0x0F: return *type == kMinuteHistory && request.size() >= kMinuteHistoryRequestBytes;
        default: return false;
    }
}

bool Answers(std::uint16_t replyType, std::uint16_t requestType) {
    const std::uint8_t asked = HighByte(requestType);
    if (replyType == kQuoteRows) return asked == 0x03;
    if (replyType == kQuotePush)
        return asked == 0x03 || asked == 0x04 || asked == 0x06 || asked == 0x07 || asked == 0x08 || asked == 0x09 ||
               asked == 0x0D;
    // 0x0800 answers any request of the 0x08 group, but a numbered list only its own request:
    // 0x0805 does not answer 0x0806.
    if (IsRankingList(replyType)) return asked == 0x08 && (replyType == requestType || replyType == kRankingList);
    if (HighByte(replyType) == 0x0B) return asked == 0x0B;
    return replyType == requestType;
}

// Only the low nibble is tested besides 0x0920, so 0x0403 passes as well; ReplyKey therefore asks
// IsBarType first.
bool BarsCarryQuote(std::uint16_t requestType) { return requestType == 0x0920 || (requestType & 0x0F) == 3; }

// ---- contracts ----

std::size_t ReplyContractLimit(const ByteReader& reply, const RequestCopy& copy) {
    const auto type = reply.U16(0).value_or(0);
    if (type == kQuoteRows) return reply.ClampCount(36, kQuoteRowBytes, Count16(reply, 34).value_or(0));
    if (type == kQuotePush) return reply.ClampCount(36, kPushEntryBytes, Count16(reply, 34).value_or(0));
    if (IsRankingList(type)) return reply.ClampCount(38, kRankRowBytes, Count16(reply, 36).value_or(0));
    if (type == kQuoteSeries) return std::min<std::size_t>(2, copy.KeyCount());
    // This is an upper bound, not a promise: ReplyKey can still return none for an index below it,
    // so a loop should go on to the next index rather than stop.
    return 1;
}

std::optional<ReplyContract> ReplyKey(const ByteReader& reply, const RequestCopy& copy, std::size_t i) {
    const auto type = reply.U16(0);
    if (!type) return std::nullopt;
    if (*type == kQuoteRows) return IndexedRow(reply, copy, i, kQuoteRowBytes, 6, false);
    if (*type == kQuotePush) return IndexedRow(reply, copy, i, kPushEntryBytes, 16, true);
    if (IsRankingList(*type)) return RankingRow(reply, i);
    // One contract per reply from here on; 0x0401 names a second only when the copy holds two.
    if (i >= ReplyContractLimit(reply, copy)) return std::nullopt;
    switch (*type) {
        case kQuoteSeries:
        // The quote ends at 248 + 74 = 322, exactly where kMinuteLayouts starts the minute entries
        // of both types, so the two places must agree.
        case kQuoteBuySellSeries: return CopyKeyContract(copy, i, QuoteAt(reply, 248), MinutesAt(reply, 234, 0));
        case kLeadIndicator: return CopyKeyContract(copy, 0, QuoteAt(reply, 34), MinutesAt(reply, 108, 1));
        case kMultiMinutes: {
            const auto index = Count16(reply, 34);
            if (!index || *index >= copy.KeyCount()) return std::nullopt;
            return CopyKeyContract(copy, *index, QuoteAt(reply, 52), MinutesAt(reply, 38, 0));
        }
        default: break;
    }
    if (*type >= kIndexMinutes && *type <= kIndexBreadthLast)
        return CopyKeyContract(copy, 0, QuoteAt(reply, 42), MinutesAt(reply, 116, 1));
    if (IsBarType(*type) && BarsCarryQuote(copy.Type())) {
        // This test must match the one in BarPlaceOf, since both choose between the same two
        // forms. In this form 116 counts bars, not minutes, hence the 0.
        if ((copy.FirstMarket() & 0x0F) == 0) return CopyKeyContract(copy, 0, QuoteAt(reply, 42), 0);
        return CopyKeyContract(copy, 0, QuoteAt(reply, 236), MinutesAt(reply, 310, 1));
    }
    return std::nullopt;
}

EXTNOWRECORD MakeNowRecord(const CODEINFO& info) {
    EXTNOWRECORD record;
    // The 15 bytes run past the name into the fields after it, so the copy starts from the
    // record's base and depends on CODEINFO's packed layout.
    std::memcpy(record.identity, reinterpret_cast<const std::uint8_t*>(&info) + offsetof(CODEINFO, name),
                sizeof record.identity);
    record.referencePrice = info.referencePrice;
    return record;
}

// ---- minute rows ----

bool FillMinuteRows(std::uint16_t replyType, const ByteReader& reply, std::span<EXTMINUTEROW> rows) {
    const MinuteLayout* layout = LayoutOf(replyType);
    if (!layout) return false;
    const auto claimed = Count16(reply, layout->countAt);
    if (!claimed) return false;
    // Cut twice, to the entries present and to the rows given, so neither the reads nor the writes
    // below can run over. A claimed count of 0 is valid and clears all rows.
    const std::size_t n = std::min(reply.ClampCount(layout->entriesFrom, layout->entryBytes, *claimed), rows.size());
    for (std::size_t r = 0; r < n; ++r) {
        auto* row = reinterpret_cast<std::uint8_t*>(&rows[r]);
        const auto entry = reply.Bytes(layout->entriesFrom + r * layout->entryBytes, layout->entryBytes);
        for (const ByteCopy& c : layout->copies)
            if (c.width) std::memcpy(row + c.rowOffset, entry.data() + c.entryOffset, c.width);
    }
    // Whole rows are cleared, including columns that other reply types supplied; only rows below n
    // keep the bytes this type does not carry.
    std::fill(rows.begin() + std::ptrdiff_t(n), rows.end(), EXTMINUTEROW{});
    return true;
}

std::optional<CONTRACTKEY> MinuteRowsKey(const ByteReader& reply, const RequestCopy& copy) {
    if (reply.U16(0).value_or(0) != kMultiMinutes) return copy.Key(0);
    const auto index = Count16(reply, 34);
    if (!index || *index >= copy.KeyCount()) return std::nullopt;
    return copy.Key(*index);
}

// ---- ticks ----

bool IsChainedBlock(std::int64_t next, std::uint64_t fixedEnd, std::uint64_t fileLength,
                    std::span<const std::uint64_t> chainSoFar, std::uint64_t firstOffset) {
    if (next < 0) return false;
    const auto offset = std::uint64_t(next);
    // Appended blocks lie at whole multiples of 18,006 bytes behind fixedEnd. With fixedEnd 36,012
    // and a length of 54,018 only offset 36,012 passes; 54,018 is aligned but has no bytes behind
    // it.
    if (offset < fixedEnd || (offset - fixedEnd) % sizeof(EXTTRACEBLOCK) != 0) return false;
    // The first comparison must come first, as the unsigned subtraction would wrap for an offset
    // beyond the end.
    if (offset > fileLength || fileLength - offset < sizeof(EXTTRACEBLOCK)) return false;
    if (offset == firstOffset) return false;
    // Refusing an offset already seen keeps a damaged file from sending the chain walk round in a
    // circle.
    return std::find(chainSoFar.begin(), chainSoFar.end(), offset) == chainSoFar.end();
}

std::vector<TraceBlockWrite> PlanTraceBlocks(std::size_t ticks, std::uint64_t firstOffset,
                                             std::span<const std::uint64_t> chain, std::uint64_t fileLength) {
    // Zero ticks still plan one block, with count 0, so the contract's first block is rewritten as
    // empty. 2,500 ticks with one chained block give three: firstOffset, chain[0] and fileLength,
    // with counts 1,000, 1,000 and 500.
    const std::size_t blocks = std::max<std::size_t>(1, (ticks + kTraceBlockTicks - 1) / kTraceBlockTicks);
    std::vector<TraceBlockWrite> plan(blocks);
    std::uint64_t appendAt = fileLength;
    for (std::size_t b = 0; b < blocks; ++b) {
        auto& block = plan[b];
        if (b == 0) {
            block.offset = firstOffset;
        } else if (b - 1 < chain.size()) {
            block.offset = chain[b - 1];
        } else {
            block.offset = appendAt;
            appendAt += sizeof(EXTTRACEBLOCK);
        }
        block.firstTick = b * kTraceBlockTicks;
        block.count = std::uint16_t(std::min(kTraceBlockTicks, ticks - std::min(ticks, block.firstTick)));
    }
    // Links are set once all offsets are known. The last block keeps kNoNextBlock, which ends the
    // chain there even if the file held more blocks. The field is a signed 32-bit offset, so the
    // file must stay below 2 GiB.
    for (std::size_t b = 0; b + 1 < blocks; ++b) plan[b].next = std::int32_t(plan[b + 1].offset);
    return plan;
}

// ---- the day's files ----

DayFileSizes ComputeDayFileSizes(std::size_t n, std::size_t m, std::size_t board0) {
    DayFileSizes sizes;
    sizes.minutes = std::uint64_t(n) * (m + 1) * sizeof(EXTMINUTEROW);
    // The guard keeps the unsigned difference from wrapping when board 0 holds at least n
    // contracts. With n = 1,000 and 100 in board 0, 900 blocks take 16,205,400 bytes.
    sizes.traces = std::uint64_t(n > board0 ? n - board0 : 0) * sizeof(EXTTRACEBLOCK);
    sizes.now = std::uint64_t(n) * sizeof(EXTNOWRECORD);
    sizes.cdp = std::uint64_t(n) * sizeof(EXTCDPRECORD);
    sizes.abbreviations = std::uint64_t(n) * sizeof(EXTABBREVIATION);
    sizes.header = sizeof(EXTMARKETHEADER);
    return sizes;
}

EXTMARKETHEADER MakeRelativeHeader(const MARKETINFO& block) {
    EXTMARKETHEADER header = block;
    // Read from the untouched block before the loop, because the loop's first pass sets board 0's
    // own index in the header to 0. With a base of 100, a first index of 350 becomes 250.
    const std::uint16_t base = GetBoard(block, 0).firstIndex;
    for (std::size_t b = 0; b < kBoardCount; ++b) {
        BOARDINFO board = GetBoard(header, b);
        board.firstIndex = std::uint16_t(board.firstIndex - base);
        SetBoard(header, b, board);
    }
    return header;
}

bool IsSameDay(const EXTMARKETHEADER& stored, const EXTMARKETHEADER& current) {
    if (stored.tradeDate == current.tradeDate) return true;
    // Both headers must already be relative, as MakeRelativeHeader leaves them; an absolute one
    // would shift this sum by its base. The types are the same, so the compiler does not catch a
    // mix-up.
    const BOARDINFO a = GetBoard(stored, 3), b = GetBoard(current, 3);
    return std::uint16_t(a.codeCount + a.firstIndex) == std::uint16_t(b.codeCount + b.firstIndex);
}

// ---- bars ----

EXTBAR ToExtBar(const BARRECORD& bar) {
    EXTBAR out;
    out.date = bar.time;
    out.open = bar.open;
    out.high = bar.high;
    out.low = bar.low;
    out.close = bar.close;
    out.volume = bar.volume;
    return out;
}

std::vector<BARRECORD> BarsOfReply(const ByteReader& reply, const RequestCopy& copy) {
    const auto place = BarPlaceOf(reply, copy);
    if (!place) return {};
    const auto claimed = Count16(reply, place->countAt);
    if (!claimed) return {};
    const std::size_t n = reply.ClampCount(place->from, sizeof(BARRECORD), *claimed);
    std::vector<BARRECORD> bars;
    bars.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto bar = reply.Record<BARRECORD>(place->from + i * sizeof(BARRECORD));
        // Only a bar later than the last one kept is taken, so times 5, 7, 6, 7, 8 give 5, 7, 8
        // and the first of two equal times wins. MergeBars needs this strict order for its binary
        // searches.
        if (bar && (bars.empty() || bar->time > bars.back().time)) bars.push_back(*bar);
    }
    return bars;
}

BarMergePlan MergeBars(std::span<const EXTBAR> stored, std::span<const EXTBAR> fresh) {
    BarMergePlan plan;
    plan.keep = stored.size();
    if (fresh.empty()) return plan;
    const std::int32_t f = fresh.front().date, l = fresh.back().date;
    // Replacement needs fresh bars strictly beyond both ends. If only one end is passed, the
    // stored bars between first and last stay.
    if (stored.empty() || (f < stored.front().date && l > stored.back().date)) {
        plan.keep = 0;
        plan.write.assign(fresh.begin(), fresh.end());
        plan.changed = true;
        return plan;
    }
    const std::int32_t first = stored.front().date, last = stored.back().date;
    const auto byDate = [](const EXTBAR& bar, std::int32_t date) { return bar.date < date; };
    const auto headEnd = std::lower_bound(fresh.begin(), fresh.end(), first, byDate);
    const auto tail = std::lower_bound(fresh.begin(), fresh.end(), last, byDate);
    // Stored bars from the stored last date on give way to the reply's from there.
    const std::size_t storedKept =
        tail == fresh.end()
            ? stored.size()
            : std::size_t(std::lower_bound(stored.begin(), stored.end(), tail->date, byDate) - stored.begin());
    if (headEnd == fresh.begin()) {
        plan.keep = storedKept;
        plan.write.assign(tail, fresh.end());
    } else {
        // Records cannot be inserted in front, so the whole file is written anew: stored 3, 4, 5
        // and fresh 2, 5 give 2, 3, 4 and the fresh 5.
        plan.keep = 0;
        plan.write.assign(fresh.begin(), headEnd);
        plan.write.insert(plan.write.end(), stored.begin(), stored.begin() + std::ptrdiff_t(storedKept));
        plan.write.insert(plan.write.end(), tail, fresh.end());
    }
    const std::size_t resultSize = plan.keep + plan.write.size();
    // The size test must come first, since it keeps the comparison inside the stored bars. Equal
    // bytes leave changed false even though write may hold records, so callers should go by
    // changed.
    plan.changed = resultSize != stored.size() ||
                   !std::equal(plan.write.begin(), plan.write.end(), stored.begin() + std::ptrdiff_t(plan.keep),
                               [](const EXTBAR& a, const EXTBAR& b) { return std::memcmp(&a, &b, sizeof a) == 0; });
    return plan;
}

std::optional<unsigned> BarPeriodOf(std::uint16_t requestType) {
    // Tested ahead of the bar types because 0x0F00 is not one of them; as a code it cannot clash
    // with a period, which is at most 0xF0.
    if (requestType == kMinuteHistory) return kMinuteHistory;
    if (!IsBarType(requestType)) return std::nullopt;
    const unsigned period = requestType & 0xF0;
    // The fifteen- to 120-minute bars would mix into the five-minute file.
    if (period == 0x10 || period == 0x20 || period == 0x30 || period == 0x80 || period == 0x90) return period;
    return std::nullopt;
}

// ---- minute history ----

std::optional<std::vector<std::uint8_t>> TendRecordOfReply(const ByteReader& reply) {
    auto head = reply.Record<EXTTENDRECORD>(34);
    if (!head) return std::nullopt;
    const std::size_t entriesFrom = 34 + sizeof(EXTTENDRECORD);
    // The count is corrected in the head before it is stored, because TendHoldsDate steps from
    // record to record by it. A head claiming 300 entries with 200 present is written with 200.
    head->count = std::uint16_t(reply.ClampCount(entriesFrom, sizeof(EXTTENDENTRY), head->count));
    std::vector<std::uint8_t> record(sizeof(EXTTENDRECORD) + head->count * sizeof(EXTTENDENTRY));
    std::memcpy(record.data(), &*head, sizeof(EXTTENDRECORD));
    const auto entries = reply.Bytes(entriesFrom, head->count * sizeof(EXTTENDENTRY));
    std::copy(entries.begin(), entries.end(), record.begin() + sizeof(EXTTENDRECORD));
    return record;
}

bool TendHoldsDate(std::span<const std::uint8_t> file, std::int32_t date) {
    const ByteReader reader(file);
    for (std::size_t at = 0; reader.Fits(at, sizeof(EXTTENDRECORD));) {
        const auto head = reader.Record<EXTTENDRECORD>(at);
        if (head->date == date) return true;
        // Each step is at least one head long, so the walk ends even on zero counts, and a
        // remainder too short for a head stops it.
        at += sizeof(EXTTENDRECORD) + std::size_t(head->count) * sizeof(EXTTENDENTRY);
    }
    return false;
}

// ---- texts ----

bool WrittenToday(std::time_t modified, std::time_t now) {
    std::tm a{}, b{};
    // localtime_r fills separate buffers, so the second call cannot overwrite the first result.
    // Calendar fields are compared, not elapsed time: 23:59 and 00:01 two minutes later are
    // different days.
    localtime_r(&modified, &a);
    localtime_r(&now, &b);
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday;
}

}  // namespace extmirror
