// Records against the byte layouts the peer uses, and the frames both sides build.
#include <gtest/gtest.h>

#include "session/ByteReader.h"
#include "session/Framing.h"
#include "session/WireRecords.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays raw bytes over a record from offset 0, so a test can set single bytes and see which field
// they land in.
template <class T>
T FromBytes(const Bytes& bytes) {
    return ByteReader(bytes).Record<T>(0).value();
}

}  // namespace

TEST(WireRecords, CodeRecordFieldsSitAtTheirOffsets) {
    Bytes bytes(47, 0);
    bytes[0] = 0x15;
    std::memcpy(&bytes[1], "CUP   ", 6);
    bytes[7] = 0xFE;
    // The name starts at byte 16, so byte 24 is its ninth character.
    std::memcpy(&bytes[24], "TONGS", 5);
    bytes[32] = '1';
    bytes[36] = 3;
    std::memcpy(&bytes[39], "CUP ", 4);
    const std::int32_t price = -1234;
    std::memcpy(&bytes[43], &price, 4);
    const auto r = FromBytes<CODERECORD>(bytes);
    EXPECT_EQ(r.market, 0x15);
    EXPECT_EQ(std::string(r.code, 6), "CUP   ");
    EXPECT_EQ(+r.exchange, -2);
    EXPECT_EQ(std::string(r.name + 8, 5), "TONGS");
    EXPECT_EQ(r.flags, '1');
    EXPECT_EQ(r.decimals, 3);
    EXPECT_EQ(std::string(r.abbreviation, 4), "CUP ");
    // The plus passes a copy of the value. The field starts at byte 43, which is not a multiple of
    // 4, and the macro would otherwise bind a reference to a misaligned number.
    EXPECT_EQ(+r.referencePrice, -1234);
}

TEST(WireRecords, ReplyHeadAndMarketCodeRecordOffsets) {
    Bytes head(34, 0);
    head[0] = 0x02;
    head[1] = 0x01;
    head[2] = 0x34;
    head[28] = 0xFF;
    head[29] = 4;
    head[33] = 0x80;
    const auto h = FromBytes<REPLYHEAD>(head);
    // Numbers are stored low byte first: 02 01 reads as 0x0102, and 0x80 in byte 33, the last of
    // pageId, gives 0x80000000.
    EXPECT_EQ(+h.type, 0x0102);
    EXPECT_EQ(+h.sequence, 0x34);
    EXPECT_EQ(+h.paneRow, -1);
    EXPECT_EQ(+h.paneColumn, 4);
    EXPECT_EQ(+h.pageId, 0x80000000u);

    Bytes record(28, 0);
    record[9] = 0x21;
    std::memcpy(&record[10], "000001", 6);
    record[16] = 100;
    record[20] = 7;
    std::memcpy(&record[24], "PAYH", 4);
    const auto m = FromBytes<MARKETCODERECORD>(record);
    EXPECT_EQ(m.key.market, 0x21);
    EXPECT_EQ(std::string(m.key.code, 6), "000001");
    EXPECT_EQ(+m.referencePrice, 100);
    EXPECT_EQ(+m.averageVolume, 7);
    EXPECT_EQ(std::string(m.abbreviation, 4), "PAYH");
}

// Boards start at byte 134 and take 20 bytes each. Board 3 starts at 194 and would end at 214, but
// the block ends at 212, so its last two bytes, the reserved field, have no room. They read as
// zero and are dropped on writing. Board 4 lies wholly outside and reads as zero.
TEST(WireRecords, BoardsOfAMarketBlockIncludingTheCutLastOne) {
    Bytes block(212, 0);
    const std::uint16_t board3Count = 77, board3End2 = 900, board1First = 5;
    std::memcpy(&block[134 + 3 * 20], &board3Count, 2);
    std::memcpy(&block[134 + 3 * 20 + 16], &board3End2, 2);
    std::memcpy(&block[134 + 20 + 2], &board1First, 2);
    MARKETINFO info = FromBytes<MARKETINFO>(block);
    EXPECT_EQ(+GetBoard(info, 3).codeCount, 77);
    EXPECT_EQ(+GetBoard(info, 3).session2End, 900);
    EXPECT_EQ(+GetBoard(info, 3).reserved, 0) << "lies past the block";
    EXPECT_EQ(+GetBoard(info, 1).firstIndex, 5);
    EXPECT_EQ(+GetBoard(info, 4).codeCount, 0);
    BOARDINFO board;
    board.reserved = 0xFFFF;
    board.divisor = 1000;
    SetBoard(info, 3, board);
    EXPECT_EQ(+GetBoard(info, 3).divisor, 1000);
    EXPECT_EQ(+GetBoard(info, 3).reserved, 0) << "the block keeps only what fits";
}

TEST(Framing, LoginFrameByteForByte) {
    const auto frame = BuildLoginFrame("abc", "pw");
    // Bytes 3 and 4 hold the complement of the length, low byte first: 14 is 0x000E, its
    // complement 0xFFF1. Each text in the body follows its own length, written as two decimal
    // digits.
    ASSERT_TRUE(frame);
    const Bytes expected = {'t', 0, 0, 0xF1, 0xFF, 14, 0, 0, 0, 0xFF,  // head: length 14 = 3 + 2 + 9
                            0x0A, '0', '3', 'a', 'b', 'c', '0', '2', 'p', 'w', 0x1C, 0, 0, 0};
    EXPECT_EQ(*frame, expected);
    EXPECT_FALSE(BuildLoginFrame(std::string(100, 'n'), "pw")) << "the length needs two digits";
    EXPECT_TRUE(BuildLoginFrame(std::string(99, 'n'), std::string(99, 'p')));
}

TEST(Framing, StandardRequestByteForByte) {
    CONTRACTKEY key{0x10, {'6', '0', '0', '0', '0', '0'}};
    auto payload = BuildStandardRequest(0x0401, 0x0102, 0, key);
    ASSERT_EQ(payload.size(), 19u);
    const auto frame = FrameRequest(payload);
    // The last head byte is the complement of payload byte 18, here the final '0' of the contract
    // code. The payload is 12 bytes of request fields and the 7-byte key.
    const Bytes expected = {'t', 0, 0, 0xEC, 0xFF, 19, 0, 0, 0, static_cast<std::uint8_t>(~'0'),
                            0x01, 0x04, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
                            0x10, '6', '0', '0', '0', '0', '0'};
    EXPECT_EQ(frame, expected);
    EXPECT_TRUE(IsPacketHead(frame));
    EXPECT_EQ(RequestCheckByte(Bytes(12, 0)), 0xFF) << "no byte 18 to complement";
}

TEST(Framing, HeadCheckRejectsWrongMagicOrComplement) {
    Bytes head = FrameRequest(Bytes(19, 0));
    EXPECT_TRUE(IsPacketHead(head));
    // Byte 0 is the magic, 3 and 4 the complement, 5 and 6 the length. One flipped bit in either
    // half of the pair makes them disagree.
    for (std::size_t i : {0, 3, 4, 5, 6}) {
        Bytes bad = head;
        bad[i] ^= 0x01;
        EXPECT_FALSE(IsPacketHead(bad)) << i;
    }
    // A head has ten bytes, so nine correct ones are still refused.
    EXPECT_FALSE(IsPacketHead(Bytes(head.begin(), head.begin() + 9)));
}
