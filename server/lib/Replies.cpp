/*
 * Builds the bytes of the session's replies from a request, the contract universe and, where
 * given, the prices. Most builders start from EchoHead, so that the terminal can match the answer
 * to its request, and append records through a ByteWriter. The login answer and the status notice
 * carry no head. Server::Reply then asks HasReplyHead which kind it holds and lets PutHeadTotals
 * write the index totals just before sending. The contract list and its stamp come from the same
 * record builder, so what is hashed is what is sent.
 */
#include "Replies.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "RankingReplies.h"
#include "session/ByteWriter.h"

namespace qs {

namespace {

// At most maxBytes of a GBK text, never ending inside a double-byte character.
std::string_view CutGbk(std::string_view text, std::size_t maxBytes) {
    // Walks from the start because a trail byte can look like a lead byte, so the cut cannot be
    // judged from the end. With maxBytes 3 and two double-byte characters, n reaches 2, the next
    // step would need 4, and 2 bytes are returned.
    std::size_t n = 0;
    while (n < text.size()) {
        const auto c = static_cast<unsigned char>(text[n]);
        // A lead byte at the very end of the text counts as one byte, so n never passes
        // text.size().
        const std::size_t width = (c >= 0x81 && c <= 0xFE && n + 1 < text.size()) ? 2 : 1;
        if (n + width > maxBytes) break;
        n += width;
    }
    return text.substr(0, n);
}

// Clamps instead of wrapping: a volume of 3,000,000,000 goes out as 2,147,483,647, not as a
// negative number.
std::int32_t Saturated(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Overwrites 12 bytes from at; the caller must have checked that the payload is long enough. An
// index without a price writes three zeros.
void PutTotals(Payload& payload, std::size_t at, std::size_t index, const PriceModel& prices) {
    std::int32_t totals[3] = {};
    if (index < prices.Size()) {
        const auto& q = prices.At(index);
        // While last is zero the previous close stands in, so the index value does not show as 0.
        totals[0] = q.last != 0 ? q.last : q.prevClose;
        totals[1] = Saturated(q.volume);
        totals[2] = Saturated(q.amount);
    }
    std::memcpy(payload.data() + at, totals, sizeof totals);
}

}  // namespace

bool HasReplyHead(const Payload& payload) {
    // Must come first: the next line reads bytes 0 and 1. It also turns away the three-byte login
    // answer.
    if (payload.size() < sizeof(REPLYHEAD)) return false;
    // The type is stored low byte first: bytes 0x02 0x01 read as 0x0102. In a status notice byte 0
    // is zero and byte 1 starts the text, so a first text byte of 0xD3 reads as 0xD300 and falls
    // outside the range.
    const auto type = static_cast<std::uint16_t>(payload[0] | (payload[1] << 8));
    // Types below 0x100 and above 0x9000 are read as status notices.
    return type >= 0x100 && type <= 0x9000 && type != kServerNotice;
}

void PutHeadTotals(Payload& payload, const Universe& universe, const PriceModel& prices) {
    // Both blocks lie inside the head, the second ending at 16 + 12 = 28, so this one check covers
    // both writes.
    if (payload.size() < sizeof(REPLYHEAD)) return;
    // The main index is taken to be the first contract of its group, so the order of contracts
    // within a group matters here.
    PutTotals(payload, kShenzhenTotalsOffset, universe.GroupFirst(Universe::kShenzhen), prices);
    PutTotals(payload, kShanghaiTotalsOffset, universe.GroupFirst(Universe::kShanghai), prices);
}

REPLYHEAD EchoHead(std::uint16_t type, const REQUESTHEAD& request) {
    REPLYHEAD head;
    head.type = type;
    head.sequence = request.sequence;
    head.paneRow = static_cast<std::int8_t>(request.paneRow);
    head.paneColumn = static_cast<std::int8_t>(request.paneColumn);
    head.pageId = request.pageId;
    return head;
}

Payload LoginAccepted() { return {0, 0, 0}; }

// The leading zero shifts the text to byte 1, which makes its first byte the high half of the type
// word that HasReplyHead tests.
Payload StatusNotice(std::string_view text) {
    ByteWriter out;
    out.U8(0).ZText(text);
    return out.Take();
}

Payload ServerBlockReply(const REQUESTHEAD& request, const Universe& universe) {
    // The comparison guards the unsigned subtraction, which would wrap to a huge count in a
    // universe with fewer contracts than the first index.
    const std::size_t held = universe.Contracts().size() > kServerBlockFirstIndex
                                 ? universe.Contracts().size() - kServerBlockFirstIndex
                                 : 0;
    // With 24-byte records the 9,600-byte limit allows 400 of them; contracts beyond that are left
    // out.
    const std::size_t records = std::min(held, kServerBlockBytes / sizeof(SERVERBLOCKRECORD));
    ByteWriter out(sizeof(REPLYHEAD) + records * sizeof(SERVERBLOCKRECORD));
    out.Record(EchoHead(kServerBlock, request));
    for (std::size_t k = 0; k < records; ++k) out.Record(universe.ServerBlockRecord(kServerBlockFirstIndex + k));
    return out.Take();
}

MARKETINFO MarketInfo(const Universe& universe, std::uint8_t group, std::int32_t tradeDate, std::size_t numberFrom) {
    MARKETINFO info;
    info.tradeDate = tradeDate;
    const auto& boards = universe.Boards(group);
    for (std::size_t b = 0; b < kBoardCount; ++b) {
        // A board's code is its group plus its position: board 2 of group 0x10 is 0x12.
        const Sessions sessions = universe.BoardSessions(static_cast<std::uint8_t>(group + b));
        BOARDINFO board;
        board.codeCount = static_cast<std::uint16_t>(boards[b].count);
        // Turns a position in the whole contract list into one counted from numberFrom. If the
        // group starts at 2000 and the board at 2300, numberFrom 0 gives 300.
        board.firstIndex = static_cast<std::uint16_t>(boards[b].first - universe.GroupFirst(group) + numberFrom);
        board.divisor = boards[b].divisor;
        board.tradingMinutes = static_cast<std::uint16_t>(sessions.TradingMinutes());
        board.session1Start = sessions.start1;
        board.session1End = sessions.end1;
        board.session2Start = sessions.start2;
        board.session2End = sessions.end2;
        SetBoard(info, b, board);
    }
    return info;
}

Payload InitialDataReply(const REQUESTHEAD& request, const Universe& universe, std::time_t now) {
    std::tm tm{};
    localtime_r(&now, &tm);
    // Packs the local date into decimal digits as yyyymmdd. tm_year counts from 1900 and tm_mon
    // from 0, so month 2 and day 5 end in 0305.
    const std::int32_t date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    const std::size_t shanghai = universe.GroupSize(Universe::kShanghai);
    const std::size_t shenzhen = universe.GroupSize(Universe::kShenzhen);
    ByteWriter out(462 + (shanghai + shenzhen) * sizeof(MARKETCODERECORD));
    out.Record(EchoHead(kInitialDataReply, request)).I32(static_cast<std::int32_t>(now));
    // Group 0x20 numbers from 0 in this reply; the terminal moves it behind group 0x10.
    out.Record(MarketInfo(universe, Universe::kShenzhen, date, 0));
    out.Record(MarketInfo(universe, Universe::kShanghai, date, 0));
    // The same group order as the two market blocks above; their board indexes count within these
    // runs of records.
    for (std::uint8_t group : {Universe::kShenzhen, Universe::kShanghai}) {
        const std::size_t first = universe.GroupFirst(group);
        for (std::size_t i = 0; i < universe.GroupSize(group); ++i) {
            MARKETCODERECORD record = universe.MarketCodeRecord(first + i);
            // In the unit of the quotes' volume, so a contract at its usual pace has a volume ratio near 1.
            record.averageVolume = UsualDayVolume(universe.Contracts()[first + i]);
            out.Record(record);
        }
    }
    return out.Take();
}

namespace {

constexpr std::uint32_t kDaySeconds = 86400;

// Record i describes contract i, and no contract is skipped, because positions are the terminal's
// addresses. The previous settlement written here is part of the hashed bytes, so a change of it
// changes the stamp.
std::vector<CODERECORD> ContractRecords(const Universe& universe, const PriceModel* prices) {
    std::vector<CODERECORD> records(universe.Contracts().size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        CODERECORD& record = records[i] = universe.CodeRecord(i);
        if (prices && i < prices->Size() && record.flags == '1' && record.market <= 0x10)
            record.referencePrice = prices->At(i).prevSettle;
    }
    return records;
}

// FNV-1a over the records' bytes as they go out: the same on every build
// and every run, unlike std::hash.
std::uint32_t StampOf(const Universe& universe, const std::vector<CODERECORD>& records) {
    // The multiplication is meant to wrap at 32 bits, which unsigned arithmetic guarantees.
    std::uint32_t hash = 2166136261u;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(records.data());
    for (std::size_t k = 0; k < records.size() * sizeof(CODERECORD); ++k) hash = (hash ^ bytes[k]) * 16777619u;
    // The remainder keeps the stamp inside the trade day: a hash of 200,000 gives 27,200 seconds
    // after its start.
    return static_cast<std::uint32_t>(universe.TradeDayStart()) + hash % kDaySeconds;
}

// The terminal's list is another than this one: none, one of an earlier
// day, or another of this day. A stamp past this day is a newer list.
bool IsStale(std::uint32_t stamp, std::uint32_t listStamp, std::uint32_t dayStart) {
    // With a day starting at D and a list stamped D + 27,200, stamps 0 and D + 100 are stale,
    // while D + 27,200 and D + 86,400 are not.
    return stamp != listStamp && stamp < dayStart + kDaySeconds;
}

}  // namespace

Payload ContractListReply(const REQUESTHEAD& request, const Universe& universe, std::uint32_t stamp,
                          const PriceModel* prices) {
    // Built even when the terminal turns out to be up to date, since the stamp is computed from
    // the records.
    std::vector<CODERECORD> records = ContractRecords(universe, prices);
    const std::uint32_t listStamp = StampOf(universe, records);
    // An empty vector makes the count 0 and adds no record bytes; the stamp and the exchange
    // records still go out.
    if (!IsStale(stamp, listStamp, static_cast<std::uint32_t>(universe.TradeDayStart()))) records.clear();
    const std::size_t m = universe.Exchanges().size();
    ByteWriter out(42 + records.size() * sizeof(CODERECORD) + m * sizeof(EXCHANGERECORD));
    out.Record(EchoHead(kContractListReply, request)).U32(listStamp);
    out.I16(static_cast<std::int16_t>(records.size())).I16(static_cast<std::int16_t>(m));
    out.Bytes(records.data(), records.size() * sizeof(CODERECORD));
    for (std::size_t i = 0; i < m; ++i) out.Record(universe.ExchangeRecord(i));
    return out.Take();
}

// Pass the same prices as to ContractListReply; different reference prices would hash to another
// stamp.
std::uint32_t ContractListStamp(const Universe& universe, const PriceModel* prices) {
    return StampOf(universe, ContractRecords(universe, prices));
}

Payload ServerNoticeReply(const REQUESTHEAD& request, std::string_view text) {
    const std::string_view cut = CutGbk(text, kNoticeTextMax);
    ByteWriter out;
    // The length counts the closing zero: a text cut to 998 bytes announces 999.
    out.Record(EchoHead(kServerNotice, request)).U32(static_cast<std::uint32_t>(cut.size() + 1)).ZText(cut);
    return out.Take();
}

}  // namespace qs
