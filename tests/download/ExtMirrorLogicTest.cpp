/*
 * Builds requests and replies byte by byte and checks how the extmirror functions match them, find
 * the contracts they concern, and turn their payloads into minute rows, tick blocks, bars and
 * history records. Head starts a reply and Copy a request; Put16 and Put32 then plant counts,
 * indexes and dates at fixed offsets, often ones that claim more than the payload holds. The later
 * tests cover planning and record conversion, with expected offsets and sizes written out as
 * numbers, so a change of layout has to be made here as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "download/ExtMirrorLogic.h"
#include "session/ByteWriter.h"

using namespace extmirror;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the 34 bytes that the payload offsets in these tests start after, which is why so many
// fields sit at byte 34. Type and sequence are stored low byte first, so 0x0401 becomes 01 04; the
// other 30 bytes stay zero.
Bytes Head(std::uint16_t type, std::uint16_t sequence = 7) {
    Bytes head(34, 0);
    head[0] = std::uint8_t(type);
    head[1] = std::uint8_t(type >> 8);
    head[2] = std::uint8_t(sequence);
    head[3] = std::uint8_t(sequence >> 8);
    return head;
}

// Grows the buffer when the field lies past its end but never shrinks it, and the gap is filled
// with zeros. Put16 at 34 on a bare head therefore makes it 36 bytes long. Tests that need an
// exact payload length resize after the call.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}

// Low byte first like Put16, and growing the buffer in the same way.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// Copies the characters without a terminator, so code must not be longer than key.code.
CONTRACTKEY Key(std::uint8_t market, const char* code) {
    CONTRACTKEY key;
    key.market = market;
    std::memcpy(key.code, code, std::strlen(code));
    return key;
}

// The key count in the head is taken from the vector, so it agrees with the keys that follow.
// Their order matters: replies refer to a key by its position here, counted from zero.
RequestCopy Copy(std::uint16_t type, std::vector<CONTRACTKEY> keys, std::size_t extra = 0) {
    ByteWriter out;
    // These fields take 2 + 2 + 2 + 1 + 1 + 4 = 12 bytes, so the first key starts at byte 12. The
    // sequence 7 equals Head's default.
    out.U16(type).U16(7).U16(std::uint16_t(keys.size())).U8(0).U8(0).U32(0);
    for (const auto& key : keys) out.Record(key);
    out.Zeros(extra);
    return RequestCopy{out.Take()};
}

// Takes exactly six characters, because Key writes no terminator that a plain string conversion
// could stop at.
std::string CodeOf(const CONTRACTKEY& key) { return std::string(key.code, 6); }

}  // namespace

// ---- which replies answer which requests ----

TEST(ExtMirrorMatching, TheLoginServerBlockIsNoMirroredRequestButADayRequestIs) {
    // Type 0x0F00 alone does not decide: the same type is refused at 19 bytes and accepted at 26,
    // so the length has to be part of the check.
    Bytes login = Head(0x0F00);
    login.resize(19, 0);
    EXPECT_FALSE(IsMirroredRequest(login));
    login.resize(26, 0);
    EXPECT_TRUE(IsMirroredRequest(login));
    Bytes quotes(19, 0);
    Put16(quotes, 0, 0x0301);
    EXPECT_TRUE(IsMirroredRequest(quotes));
    Put16(quotes, 0, 0x0101);  // initial data
    EXPECT_FALSE(IsMirroredRequest(quotes));
    Put16(quotes, 0, 0x8300);  // futures quotes
    EXPECT_FALSE(IsMirroredRequest(quotes));
    // All bytes are 3, so the type reads 0x0303, and the buffer ends where the first key would
    // start.
    EXPECT_FALSE(IsMirroredRequest(Bytes(12, 3)));
}

// The relation has a direction and is not plain equality. A 0x0500 reply answers 0x0301, 0x0401
// and 0x0913 but not 0x0201, while 0x0402 does not answer 0x0401 although the high bytes agree.
TEST(ExtMirrorMatching, AReplyAnswersOnlyRequestsOfItsKind) {
    struct Case {
        std::uint16_t reply, request;
        bool answers;
    } cases[] = {
        {0x0300, 0x0301, true},  {0x0300, 0x0401, false}, {0x0500, 0x0301, true},  {0x0500, 0x0401, true},
        {0x0500, 0x0913, true},  {0x0500, 0x0201, false}, {0x0F00, 0x0301, false}, {0x0F00, 0x0F00, true},
        {0x0401, 0x0401, true},  {0x0402, 0x0401, false}, {0x0913, 0x0913, true},  {0x0920, 0x0913, false},
        {0x0801, 0x0801, true},  {0x0800, 0x0803, true},  {0x0802, 0x0801, false}, {0x0B05, 0x0B05, true},
        {0x0201, 0x0201, true},  {0x0202, 0x0201, false},
    };
    // The message prints both types in hex, since the loop would otherwise not tell which pair
    // failed.
    for (const auto& c : cases)
        EXPECT_EQ(Answers(c.reply, c.request), c.answers) << std::hex << c.reply << " to " << c.request;
}

// ---- contracts of a reply ----

TEST(ExtMirrorReplyKey, QuoteRowsNameTheCopysKeysByRowAndSkipBadRows) {
    // Rows are 80 bytes from byte 36: a 16-bit index into the copy's keys at 0, and the quote from
    // 6 to the end, 74 bytes. Row 0 holds index 1, so it must yield the second key, 600001, and
    // not the first.
    const RequestCopy copy = Copy(0x0301, {Key(0x11, "600000"), Key(0x11, "600001")});
    Bytes reply = Head(0x0300);
    Put16(reply, 34, 5);  // claims five rows, holds three
    reply.resize(36 + 3 * 80, 0);
    Put16(reply, 36, 1);
    reply[36 + 6] = 0x5A;                    // the first quote byte of row 0
    Put16(reply, 36 + 80, 0xFFFF);           // a negative row
    Put16(reply, 36 + 160, 2);               // beyond the copy's two keys
    const ByteReader reader(reply);
    // The limit counts rows that are present, not rows that are usable: it is 3 here although two
    // of them name no key. A caller has to loop up to the limit and still test each ReplyKey
    // result.
    ASSERT_EQ(ReplyContractLimit(reader, copy), 3u);
    const auto first = ReplyKey(reader, copy, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(CodeOf(first->key), "600001");
    ASSERT_EQ(first->quote.size(), 74u);
    EXPECT_EQ(first->quote[0], 0x5A);
    EXPECT_FALSE(ReplyKey(reader, copy, 1));
    EXPECT_FALSE(ReplyKey(reader, copy, 2));
    // Row 3 is among the five claimed but lies past the payload, so asking beyond the limit gives
    // an empty result.
    EXPECT_FALSE(ReplyKey(reader, copy, 3));
}

TEST(ExtMirrorReplyKey, PushEntriesCarryTheirMinuteAndQuoteFromByte16) {
    const RequestCopy copy = Copy(0x0401, {Key(0x11, "600000")});
    Bytes reply = Head(0x0500);
    Put16(reply, 34, 1);
    // One entry is 90 bytes. Its index at 0 stays zero and names the single key, the minute is at
    // 2, and the quote runs from 16 to 89, again 74 bytes; marking its first and last byte pins
    // both ends.
    reply.resize(36 + 90, 0);
    Put16(reply, 36 + 2, 61);
    reply[36 + 16] = 0x11;
    reply[36 + 89] = 0x22;
    const auto contract = ReplyKey(ByteReader(reply), copy, 0);
    ASSERT_TRUE(contract);
    EXPECT_EQ(contract->minuteCount, 61);
    EXPECT_EQ(contract->quote.front(), 0x11);
    EXPECT_EQ(contract->quote.back(), 0x22);
}

// The same 322 reply bytes give one contract or two depending on the request, so the reply alone
// cannot tell how many it concerns. The minute for the first key is read from byte 234.
TEST(ExtMirrorReplyKey, TheSecondKeyOfAnIntradaySeriesOnlyWhenTheCopyHoldsTwo) {
    Bytes reply = Head(0x0401);
    reply.resize(322, 0);
    Put16(reply, 234, 90);
    const ByteReader reader(reply);
    const RequestCopy one = Copy(0x0401, {Key(0x11, "600000")});
    EXPECT_EQ(ReplyContractLimit(reader, one), 1u);
    ASSERT_TRUE(ReplyKey(reader, one, 0));
    EXPECT_EQ(ReplyKey(reader, one, 0)->minuteCount, 90);
    EXPECT_FALSE(ReplyKey(reader, one, 1));
    const RequestCopy two = Copy(0x0401, {Key(0x11, "600000"), Key(0x10, "000001")});
    EXPECT_EQ(ReplyContractLimit(reader, two), 2u);
    ASSERT_TRUE(ReplyKey(reader, two, 1));
    EXPECT_EQ(CodeOf(ReplyKey(reader, two, 1)->key), "000001");
    // A reply too short for its quote block names nobody.
    Bytes cut = reply;
    cut.resize(300);
    EXPECT_FALSE(ReplyKey(ByteReader(cut), one, 0));
}

TEST(ExtMirrorReplyKey, RankingRowsCarryTheirOwnKeys) {
    Bytes reply = Head(0x0801);
    Put16(reply, 34, 100);
    Put16(reply, 36, 2);
    // A row takes 85 bytes: the market at 0, the code from 1, the quote from 11, and 11 + 74 = 85.
    // The 20 bytes left over are no whole row, so the claimed two rows become a limit of 1.
    reply.resize(38 + 85 + 20, 0);  // one whole row and part of another
    reply[38] = 0x11;
    std::memcpy(reply.data() + 39, "600123", 6);
    reply[38 + 11] = 0x77;
    const ByteReader reader(reply);
    // The request's key holds six blanks, so the code 600123 found below can only have come from
    // the row itself. The minute, 100, is read once from byte 34, ahead of the rows.
    const RequestCopy copy = Copy(0x0801, {Key(0x11, "      ")});
    ASSERT_EQ(ReplyContractLimit(reader, copy), 1u);
    const auto row = ReplyKey(reader, copy, 0);
    ASSERT_TRUE(row);
    EXPECT_EQ(CodeOf(row->key), "600123");
    EXPECT_EQ(row->quote[0], 0x77);
    EXPECT_EQ(row->minuteCount, 100);
}

TEST(ExtMirrorReplyKey, MultiMinutesNameTheIndexedKeyOnlyInsideTheCopy) {
    const RequestCopy copy = Copy(0x0D00, {Key(0x10, "000001"), Key(0x11, "600000")});
    Bytes reply = Head(0x0D00);
    reply.resize(126, 0);
    // Byte 34 holds an index into the copy's keys here, where the intraday replies keep a count.
    // Index 1 picks the second key; index 2 is past the two keys, and both lookups must then
    // refuse instead of falling back to another contract.
    Put16(reply, 34, 1);
    ASSERT_TRUE(ReplyKey(ByteReader(reply), copy, 0));
    EXPECT_EQ(CodeOf(ReplyKey(ByteReader(reply), copy, 0)->key), "600000");
    EXPECT_EQ(CodeOf(*MinuteRowsKey(ByteReader(reply), copy)), "600000");
    Put16(reply, 34, 2);
    EXPECT_FALSE(ReplyKey(ByteReader(reply), copy, 0));
    EXPECT_FALSE(MinuteRowsKey(ByteReader(reply), copy));
}

// ---- minute rows ----

namespace {

// One run of bytes copied from an entry into a row: width bytes from offset entry in the reply's
// entry go to offset row in the 34-byte minute row.
struct Mapping {
    std::size_t row, entry, width;
};

// The entry count is a 16-bit value at countAt, and the entries start at from, each entryBytes
// long. The widths of a case's mappings add up to entryBytes, so no entry byte goes unchecked.
struct MinuteCase {
    std::uint16_t type;
    std::size_t countAt, from, entryBytes;
    std::vector<Mapping> mappings;
};

// Written out from the layout of the tree's minute file, one line per reply type.
const std::vector<MinuteCase>& MinuteCases() {
    // The first case scatters a 16-byte entry: its bytes 0 to 11 keep their offsets in the row,
    // while bytes 12 to 15 land at 20 to 23.
    static const std::vector<MinuteCase> cases = {
        {0x0202, 34, 36, 16, {{0, 0, 4}, {4, 4, 4}, {8, 8, 4}, {20, 12, 2}, {22, 14, 2}}},
        {0x0401, 34, 322, 8, {{0, 0, 8}}},
        {0x0402, 34, 36, 8, {{12, 0, 8}}},
        {0x0403, 34, 322, 16, {{0, 0, 8}, {12, 8, 8}}},
        {0x0600, 116, 118, 8, {{0, 0, 8}}},
        {0x0601, 116, 118, 14, {{0, 0, 8}, {24, 8, 6}}},
        {0x0602, 116, 118, 12, {{0, 0, 8}, {30, 8, 4}}},
        {0x0603, 116, 118, 16, {{0, 0, 8}, {12, 8, 8}}},
        {0x0700, 108, 110, 14, {{0, 0, 8}, {24, 8, 6}}},
        {0x0D00, 36, 126, 8, {{0, 0, 8}}},
        {0x0923, 310, 314, 8, {{0, 0, 8}}},
    };
    return cases;
}

}  // namespace

// Three entries go into five rows. In rows 0 to 2 the mapped bytes change and the others keep what
// they held, so several reply types can fill different parts of one row; rows 3 and 4 must become
// zero throughout.
TEST(ExtMirrorMinuteRows, EachReplyTypeFillsItsBytesZeroesRowsFromNAndKeepsTheRest) {
    constexpr std::size_t kRows = 5, kFilled = 3;
    for (const MinuteCase& c : MinuteCases()) {
        Bytes reply = Head(c.type);
        reply.resize(c.from + kFilled * c.entryBytes, 0);
        Put16(reply, c.countAt, kFilled);
        // With entries of at most 16 bytes the values run from 0x10 to 0x3F, so a copied byte can
        // be confused neither with the 0xAB filler nor with a zeroed row.
        for (std::size_t i = 0; i < kFilled * c.entryBytes; ++i) reply[c.from + i] = std::uint8_t(0x10 + i);
        std::vector<EXTMINUTEROW> rows(kRows);
        std::memset(static_cast<void*>(rows.data()), 0xAB, rows.size() * sizeof(EXTMINUTEROW));
        ASSERT_TRUE(FillMinuteRows(c.type, ByteReader(reply), rows)) << std::hex << c.type;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(rows.data());
        for (std::size_t r = 0; r < kRows; ++r) {
            for (std::size_t b = 0; b < 34; ++b) {
                std::uint8_t expected = r < kFilled ? 0xAB : 0;
                // For type 0x0601, row 1, byte 25, the mapping {24, 8, 6} applies: 0x10 + 1 * 14 +
                // 8 + 1 = 0x27. A byte that no mapping covers keeps 0xAB as its expected value.
                if (r < kFilled)
                    for (const Mapping& m : c.mappings)
                        if (b >= m.row && b < m.row + m.width)
                            expected = std::uint8_t(0x10 + r * c.entryBytes + m.entry + (b - m.row));
                // Indexing by r * 34 + b relies on EXTMINUTEROW being exactly 34 bytes with no
                // padding between elements.
                ASSERT_EQ(bytes[r * 34 + b], expected) << std::hex << c.type << " row " << r << " byte " << std::dec << b;
            }
        }
    }
}

TEST(ExtMirrorMinuteRows, CountsAreBoundedByThePayloadAndTheRowsAndNegativeOnesWriteNothing) {
    Bytes reply = Head(0x0401);
    // The payload holds four entries and the vector three rows, so the smallest of 30000, 4 and 3
    // decides, and writing stops at the third row.
    reply.resize(322 + 4 * 8, 0x01);
    Put16(reply, 34, 30000);  // claims far more than it holds
    std::vector<EXTMINUTEROW> rows(3);
    std::memset(static_cast<void*>(rows.data()), 0xAB, rows.size() * sizeof(EXTMINUTEROW));
    ASSERT_TRUE(FillMinuteRows(0x0401, ByteReader(reply), rows));
    // The braces make a copy of the price. EXPECT_EQ takes references, and in an array of 34-byte
    // rows a 4-byte field cannot be aligned in every element.
    for (const auto& row : rows) EXPECT_EQ(std::int32_t{row.price}, 0x01010101);
    std::vector<EXTMINUTEROW> kept(3);
    std::memset(static_cast<void*>(kept.data()), 0xAB, kept.size() * sizeof(EXTMINUTEROW));
    Put16(reply, 34, 0x8000);  // negative
    // As a signed 16-bit count 0x8000 is -32768. The call reports false and leaves the rows as
    // they were, unlike a valid count, which would also zero the rows after the last entry.
    EXPECT_FALSE(FillMinuteRows(0x0401, ByteReader(reply), kept));
    EXPECT_EQ(std::int32_t{kept[0].price}, std::int32_t(0xABABABAB));
    EXPECT_FALSE(FillMinuteRows(0x0300, ByteReader(reply), kept));
    // With 20 bytes the reply ends before its count at byte 34.
    EXPECT_FALSE(FillMinuteRows(0x0401, ByteReader(Bytes(20, 0)), kept));
}

// ---- ticks ----

TEST(ExtMirrorTicks, TwentyFiveHundredTicksMakeThreeLinkedBlocksAndASecondReplyReusesThem) {
    // Blocks are 18006 bytes and hold up to 1000 ticks. The first stays at the offset given and
    // further ones are appended at the end of the file, so 2500 ticks split into 1000, 1000 and
    // 500. Each block's next is the file offset of its successor, and -1 closes the chain.
    const std::uint64_t first = 2 * 18006, end = 10 * 18006;
    const auto plan = PlanTraceBlocks(2500, first, {}, end);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].offset, first);
    EXPECT_EQ(plan[0].count, 1000);
    EXPECT_EQ(plan[0].next, std::int32_t(end));
    EXPECT_EQ(plan[1].offset, end);
    EXPECT_EQ(plan[1].count, 1000);
    EXPECT_EQ(plan[1].firstTick, 1000u);
    EXPECT_EQ(plan[1].next, std::int32_t(end + 18006));
    EXPECT_EQ(plan[2].offset, end + 18006);
    EXPECT_EQ(plan[2].count, 500);
    EXPECT_EQ(plan[2].firstTick, 2000u);
    EXPECT_EQ(plan[2].next, -1);

    // The chain lists the blocks after the first that an earlier plan appended. They are reused in
    // order, so 2600 ticks need no new space and the file does not grow with each reply.
    const std::vector<std::uint64_t> chain = {end, end + 18006};
    const auto again = PlanTraceBlocks(2600, first, chain, end + 2 * 18006);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[1].offset, end);
    EXPECT_EQ(again[2].offset, end + 18006);
    EXPECT_EQ(again[2].count, 600);
    EXPECT_EQ(again[2].next, -1);

    // 3001 ticks need a fourth block for the last tick. The chain offers two beyond the first, so
    // the new one goes to the file end and the last reused block must link to it instead of ending
    // the chain.
    const auto longer = PlanTraceBlocks(3001, first, chain, end + 2 * 18006);
    ASSERT_EQ(longer.size(), 4u);
    EXPECT_EQ(longer[2].next, std::int32_t(end + 2 * 18006));
    EXPECT_EQ(longer[3].offset, end + 2 * 18006);
    EXPECT_EQ(longer[3].count, 1);
}

// Even without ticks the first block is planned, with count 0 and no successor, so a reader finds
// an empty chain there.
TEST(ExtMirrorTicks, NoTicksLeaveOneEmptyBlock) {
    const auto plan = PlanTraceBlocks(0, 18006, {}, 5 * 18006);
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].count, 0);
    EXPECT_EQ(plan[0].next, -1);
}

TEST(ExtMirrorTicks, AChainLinkMustNameAWholeAppendedBlockNotYetSeen) {
    // Blocks 0 to 3 are fixed and 4 and 5 appended, so just two offsets are valid links. Anything
    // else has to end the walk: a wrong offset would read ticks from the middle of a block or past
    // the file, and a repeated one would never finish.
    const std::uint64_t fixedEnd = 4 * 18006, length = 6 * 18006;
    EXPECT_TRUE(IsChainedBlock(std::int64_t(fixedEnd), fixedEnd, length, {}, 0));
    EXPECT_TRUE(IsChainedBlock(std::int64_t(fixedEnd + 18006), fixedEnd, length, {}, 0));
    EXPECT_FALSE(IsChainedBlock(-1, fixedEnd, length, {}, 0));
    EXPECT_FALSE(IsChainedBlock(18006, fixedEnd, length, {}, 0));                       // a fixed block
    EXPECT_FALSE(IsChainedBlock(std::int64_t(fixedEnd + 6), fixedEnd, length, {}, 0));  // not on a block
    EXPECT_FALSE(IsChainedBlock(std::int64_t(length), fixedEnd, length, {}, 0));        // past the end
    const std::vector<std::uint64_t> seen = {fixedEnd};
    EXPECT_FALSE(IsChainedBlock(std::int64_t(fixedEnd), fixedEnd, length, seen, 0));    // a loop
}

// ---- the day's files ----

TEST(ExtMirrorDay, DayFileSizesFollowTheLayout) {
    // For 10 codes the minute file has 241 rows of 34 bytes per code, one more than the 240 passed
    // in. The trace file has 10 - 3 = 7 blocks, and the next three sizes come to 94, 30 and 4
    // bytes per code.
    const auto sizes = ComputeDayFileSizes(10, 240, 3);
    EXPECT_EQ(sizes.minutes, 10u * 241 * 34);
    EXPECT_EQ(sizes.traces, 7u * 18006);
    EXPECT_EQ(sizes.now, 940u);
    EXPECT_EQ(sizes.cdp, 300u);
    EXPECT_EQ(sizes.abbreviations, 40u);
    EXPECT_EQ(sizes.header, 212u);
}

TEST(ExtMirrorDay, TheHeaderMakesFirstIndexesRelative) {
    MARKETINFO block;
    block.tradeDate = 20261218;
    const std::uint16_t counts[] = {10, 20, 30, 40};
    for (std::uint16_t b = 0; b < 4; ++b) {
        BOARDINFO info;
        info.codeCount = counts[b];
        // The boards follow one another from index 500, so the first indexes are 500, 510, 530 and
        // 560. Subtracting the first board's 500 leaves 0, 10, 30 and 60.
        info.firstIndex = std::uint16_t(500 + (b == 0 ? 0 : b == 1 ? 10 : b == 2 ? 30 : 60));
        SetBoard(block, b, info);
    }
    const EXTMARKETHEADER header = MakeRelativeHeader(block);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&header);
    // Board entries are 20 bytes from byte 134, with the count at 0 and the first index at 2;
    // board 3 thus starts at 134 + 60 = 194. The expected values fit in one byte, so comparing the
    // low byte is enough.
    EXPECT_EQ(bytes[134 + 2], 0);
    EXPECT_EQ(bytes[134 + 20 + 2], 10);
    EXPECT_EQ(bytes[134 + 40 + 2], 30);
    EXPECT_EQ(bytes[196], 60);
    EXPECT_EQ(bytes[194], 40);
}

TEST(ExtMirrorDay, TheSameDateOrTheSameBoard3SumIsTheSameDay) {
    MARKETINFO stored, current;
    stored.tradeDate = 20261217;
    current.tradeDate = 20261218;
    BOARDINFO board3;
    board3.codeCount = 40;
    board3.firstIndex = 60;
    SetBoard(stored, 3, board3);
    SetBoard(current, 3, board3);
    // Board 3 gives 40 + 60 = 100 on both sides. Raising the count to 41 makes 101 and, with the
    // dates still different, another day; equal dates then settle it whatever the sums are.
    EXPECT_TRUE(IsSameDay(stored, current));  // a new date, the code count unchanged
    board3.codeCount = 41;
    SetBoard(current, 3, board3);
    EXPECT_FALSE(IsSameDay(stored, current));
    current.tradeDate = 20261217;
    EXPECT_TRUE(IsSameDay(stored, current));
    // The sum is taken in 16 bits.
    board3.codeCount = 0xFFFF;
    // 65535 + 101 = 65636, which wraps to 100 in 16 bits and so equals the stored sum. A sum taken
    // in a wider type would report a new day here.
    board3.firstIndex = 101;
    SetBoard(current, 3, board3);
    current.tradeDate = 1;
    EXPECT_TRUE(IsSameDay(stored, current));
}

// ---- bars ----

namespace {

// Sets date and close alone, which is enough to see in a merged result whether a bar came from the
// stored list or the fresh one.
std::vector<EXTBAR> Bars(std::initializer_list<std::pair<std::int32_t, std::int32_t>> dateClose) {
    std::vector<EXTBAR> bars;
    for (const auto& [date, close] : dateClose) {
        EXTBAR bar;
        bar.date = date;
        bar.close = close;
        bars.push_back(bar);
    }
    return bars;
}

// Applies a plan as a writer would: the first keep stored bars stay, and everything after them is
// replaced by plan.write. Stored bars beyond keep survive only if the plan writes them again.
std::vector<std::pair<std::int32_t, std::int32_t>> Result(const std::vector<EXTBAR>& stored, const BarMergePlan& plan) {
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    for (std::size_t i = 0; i < plan.keep; ++i) out.emplace_back(stored[i].date, stored[i].close);
    for (const auto& bar : plan.write) out.emplace_back(bar.date, bar.close);
    return out;
}

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

}  // namespace

// Fresh bars extend the stored range at either end and may replace its last date, but do not touch
// dates within it: "today updated" takes the new 13 and ignores the new 12. Putting bars in front
// shifts the whole list, hence keep 0. In "around" the fresh bars reach past both ends and replace
// everything, even dates they lack.
TEST(ExtMirrorBars, MergeCases) {
    const auto stored = Bars({{10, 1}, {11, 1}, {12, 1}, {13, 1}});
    struct Case {
        const char* name;
        std::vector<EXTBAR> fresh;
        Pairs result;
        std::size_t keep;
        bool changed;
    } cases[] = {
        {"before", Bars({{7, 2}, {8, 2}}), {{7, 2}, {8, 2}, {10, 1}, {11, 1}, {12, 1}, {13, 1}}, 0, true},
        {"after", Bars({{14, 2}, {15, 2}}), {{10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 2}, {15, 2}}, 4, true},
        {"inside", Bars({{11, 2}, {12, 2}}), {{10, 1}, {11, 1}, {12, 1}, {13, 1}}, 4, false},
        {"today updated", Bars({{12, 2}, {13, 2}}), {{10, 1}, {11, 1}, {12, 1}, {13, 2}}, 3, true},
        {"today and after", Bars({{13, 3}, {14, 3}}), {{10, 1}, {11, 1}, {12, 1}, {13, 3}, {14, 3}}, 3, true},
        {"before to today", Bars({{9, 4}, {13, 4}}), {{9, 4}, {10, 1}, {11, 1}, {12, 1}, {13, 4}}, 0, true},
        {"around", Bars({{9, 5}, {14, 5}}), {{9, 5}, {14, 5}}, 0, true},
        {"same as stored", Bars({{13, 1}}), {{10, 1}, {11, 1}, {12, 1}, {13, 1}}, 3, false},
    };
    for (const auto& c : cases) {
        const BarMergePlan plan = MergeBars(stored, c.fresh);
        EXPECT_EQ(Result(stored, plan), c.result) << c.name;
        EXPECT_EQ(plan.keep, c.keep) << c.name;
        EXPECT_EQ(plan.changed, c.changed) << c.name;
    }
    // With nothing stored there is no range to compare with, and the fresh bars are taken whole.
    const BarMergePlan empty = MergeBars({}, Bars({{5, 1}}));
    EXPECT_EQ(Result({}, empty), (Pairs{{5, 1}}));
}

TEST(ExtMirrorBars, TheBarRecordBecomesA40ByteBar) {
    BARRECORD bar{20261218, 1, 2, 3, 4, 5, 6};
    const EXTBAR out = ToExtBar(bar);
    std::uint8_t bytes[40];
    std::memcpy(bytes, &out, 40);
    // The fields do not map one to one: the sixth value, 5, moves to the seventh place behind a
    // zero, and the last value, 6, is dropped. Ten 4-byte values give the 40 bytes.
    const std::int32_t expected[10] = {20261218, 1, 2, 3, 4, 0, 5, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 40), 0);
}

TEST(ExtMirrorBars, BarsComeFromTheirPlaceByRequestTypeAndOutOfOrderOnesAreLeftOut) {
    // Appends 28-byte bars with just the date set. The resize makes the buffer end right after the
    // bar written, so the calls have to go from low to high offsets or they would cut off later
    // data.
    auto barBytes = [](Bytes& reply, std::size_t at, std::initializer_list<std::int32_t> dates) {
        for (std::int32_t date : dates) {
            Put32(reply, at, std::uint32_t(date));
            reply.resize(at + 28, 0);
            at += 28;
        }
    };
    Bytes plain = Head(0x0910);
    Put16(plain, 34, 3);
    // The bar dated 4 does not come after the 5 before it and is skipped, while 6 still follows
    // the last bar kept. One misplaced bar does not end the reading.
    barBytes(plain, 36, {5, 4, 6});
    const auto bars = BarsOfReply(ByteReader(plain), Copy(0x0910, {Key(0x11, "600000")}));
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].time, 5);
    EXPECT_EQ(bars[1].time, 6);

    Bytes board0 = Head(0x0920);
    board0.resize(116, 0);
    Put16(board0, 116, 1);
    barBytes(board0, 118, {9});
    EXPECT_EQ(BarsOfReply(ByteReader(board0), Copy(0x0920, {Key(0x10, "000001")})).size(), 1u);

    Bytes withMinutes = Head(0x0923);
    withMinutes.resize(314 + 2 * 8, 0);
    Put16(withMinutes, 310, 2);
    Put16(withMinutes, 312, 9);  // claims nine, holds one
    // The bars start behind the minute rows, at 314 + 2 * 8 = 330, so their place depends on the
    // minute count at 310. Reading it wrongly would take minute data for bars.
    barBytes(withMinutes, 314 + 16, {8});
    const auto found = BarsOfReply(ByteReader(withMinutes), Copy(0x0923, {Key(0x11, "600000")}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].time, 8);
}

// The result may be empty, which is what the types in the loop must give. For 0x0923 the last
// digit is dropped, giving the same period as 0x0920, whereas 0x0F00 is returned unchanged.
TEST(ExtMirrorBars, OnlyFiveMinuteBarsGoToTheMinuteFile) {
    EXPECT_EQ(BarPeriodOf(0x0930), 0x30u);
    for (std::uint16_t type : {0x0940, 0x0950, 0x0960, 0x0970, 0x09B0, 0x0300}) EXPECT_FALSE(BarPeriodOf(type)) << std::hex << type;
    EXPECT_EQ(BarPeriodOf(0x0910), 0x10u);
    EXPECT_EQ(BarPeriodOf(0x0923), 0x20u);
    EXPECT_EQ(BarPeriodOf(0x0980), 0x80u);
    EXPECT_EQ(BarPeriodOf(0x0990), 0x90u);
    EXPECT_EQ(BarPeriodOf(0x0F00), 0x0F00u);
}

// ---- minute history ----

TEST(ExtMirrorTend, TheReplysOwnDateDecidesAndLyingCountsAreCut) {
    Bytes reply = Head(0x0F00);
    Put32(reply, 34, 20261218);
    Put32(reply, 38, 1234);
    Put16(reply, 42, 3);  // claims three entries, holds two
    // Entries are 20 bytes from byte 44, so 40 bytes hold two. The record must carry the corrected
    // count 2 at its byte 8, ahead of the entries at 10, and its size is 10 + 2 * 20 = 50.
    reply.resize(44 + 40, 0x33);
    const auto record = TendRecordOfReply(ByteReader(reply));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size(), 10u + 40);
    EXPECT_EQ((*record)[8], 2);
    EXPECT_EQ((*record)[10], 0x33);

    // The first record has one entry and takes 30 bytes, so the second starts at byte 30. Records
    // vary in length, and finding the second date depends on the count of the one before it.
    Bytes file;
    Put32(file, 0, 20261217);
    Put16(file, 8, 1);
    file.resize(10 + 20, 0);
    file.insert(file.end(), record->begin(), record->end());
    EXPECT_TRUE(TendHoldsDate(file, 20261217));
    EXPECT_TRUE(TendHoldsDate(file, 20261218));
    EXPECT_FALSE(TendHoldsDate(file, 12181430));  // an intraday cursor is no date
    EXPECT_FALSE(TendRecordOfReply(ByteReader(Head(0x0F00))));
}

// ---- texts and names ----

TEST(ExtMirrorTexts, WrittenTodayComparesTheWholeDate) {
    std::tm today{};
    today.tm_year = 126;
    today.tm_mon = 11;
    today.tm_mday = 18;
    today.tm_hour = 12;
    // A negative value lets mktime work out daylight saving itself. It is set before the copies
    // are made, so all four times are converted under the same rule. Year 126 counts from 1900 and
    // month 11 from January, giving 18 December 2026.
    today.tm_isdst = -1;
    std::tm lastYear = today;
    lastYear.tm_year = 125;
    std::tm yesterday = today;
    yesterday.tm_mday = 17;
    std::tm morning = today;
    morning.tm_hour = 0;
    morning.tm_min = 1;
    const std::time_t now = std::mktime(&today);
    // One minute past midnight is nearly twelve hours before now but still the same day; last
    // year's time agrees in month and day, so a check without the year would accept it.
    EXPECT_TRUE(WrittenToday(std::mktime(&morning), now));
    EXPECT_FALSE(WrittenToday(std::mktime(&lastYear), now));
    EXPECT_FALSE(WrittenToday(std::mktime(&yesterday), now));
}

TEST(ExtMirrorRecords, TheNowRecordTakesTheContractsIdentityBytes) {
    CODEINFO info;
    // Each byte holds its own offset, so a copied byte shows where it came from. The price is set
    // afterwards, as this loop would overwrite it.
    for (std::size_t i = 0; i < sizeof info; ++i) reinterpret_cast<std::uint8_t*>(&info)[i] = std::uint8_t(i);
    info.referencePrice = 0x01020304;
    const EXTNOWRECORD record = MakeNowRecord(info);
    std::uint8_t bytes[94];
    std::memcpy(bytes, &record, sizeof bytes);
    EXPECT_EQ(bytes[0], 0);
    // Record bytes 1 to 15 must equal bytes 7 to 21 of the contract info. The price follows at 16,
    // low byte first, and the rest up to byte 93 starts as zero.
    for (std::size_t i = 1; i < 16; ++i) EXPECT_EQ(bytes[i], i + 6) << i;
    EXPECT_EQ(bytes[16], 0x04);
    EXPECT_EQ(bytes[19], 0x01);
    for (std::size_t i = 20; i < 94; ++i) EXPECT_EQ(bytes[i], 0) << i;
}
