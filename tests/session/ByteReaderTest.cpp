/*
 * Checks that reads and patches that cross the end of a buffer are refused whole, not done in
 * part. A reader over a small byte array is asked for values inside and past its end, and a
 * writer's output is compared byte for byte and then patched in place.
 */
#include <gtest/gtest.h>

#include "session/ByteReader.h"
#include "session/ByteWriter.h"

TEST(ByteReader, ReadsInsideAndRefusesOutside) {
    const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF};
    const ByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.U16(0), 0x0201);
    EXPECT_EQ(r.U32(0), 0x04030201u);
    EXPECT_EQ(r.I16(4), -1);
    EXPECT_EQ(r.I8(5), -1);
    EXPECT_EQ(r.U16(5), std::nullopt) << "one byte short";
    EXPECT_EQ(r.U32(3), std::nullopt);
    EXPECT_EQ(r.U8(6), std::nullopt);
    EXPECT_TRUE(r.Fits(6, 0));
    EXPECT_FALSE(r.Fits(7, 0));
    EXPECT_FALSE(r.Fits(1, SIZE_MAX)) << "no overflow in the bounds check";
    EXPECT_FALSE(r.Fits(SIZE_MAX, 2));
    // Three bytes from offset 4 would need 7 of the 6, so the result is empty, not the 2 bytes
    // that are there.
    EXPECT_EQ(r.Bytes(4, 3).size(), 0u);
    EXPECT_EQ(r.Bytes(4, 2).size(), 2u);
    std::uint32_t untouched = 7;
    EXPECT_FALSE(r.Read(4, untouched));
    EXPECT_EQ(untouched, 7u);
    EXPECT_EQ(ByteReader(nullptr, 10).Size(), 0u);
}

TEST(ByteReader, TextStopsAtZeroLimitOrPayloadEnd) {
    const char bytes[] = {'a', 'b', 0, 'c', 'd', 'e'};
    const ByteReader r(bytes, sizeof bytes);
    struct Case {
        std::size_t offset, max;
        const char* text;
    };
    for (const Case c : {Case{0, 10, "ab"}, Case{0, 1, "a"}, Case{3, 10, "cde"}, Case{6, 10, ""}, Case{9, 10, ""}})
        EXPECT_EQ(r.Text(c.offset, c.max), c.text) << c.offset << "/" << c.max;
}

TEST(ByteReader, ClampCountToWhatThePayloadHolds) {
    const std::uint8_t bytes[50] = {};
    const ByteReader r(bytes, sizeof bytes);
    // 48 bytes follow offset 2, room for 6 records of 8, so a claimed 100 is cut to 6.
    EXPECT_EQ(r.ClampCount(2, 8, 100), 6u);
    EXPECT_EQ(r.ClampCount(2, 8, 3), 3u);
    EXPECT_EQ(r.ClampCount(60, 8, 3), 0u);
    // A record size of 0 gives no records instead of a division by zero.
    EXPECT_EQ(r.ClampCount(0, 0, 3), 0u);
}

TEST(ByteWriter, WritesLittleEndianPadsTextAndPatchesOnlyWrittenBytes) {
    ByteWriter w;
    w.U16(0x0C00).I32(-2).Text("abc", 5).Text("toolong", 3, ' ').ZText("z");
    const std::vector<std::uint8_t> expected = {0x00, 0x0C, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 0,
                                                0,    't',  'o',  'o',  'z',  0};
    EXPECT_EQ(w.Data(), expected);
    EXPECT_TRUE(w.Patch(0, std::uint16_t{0x8101}));
    EXPECT_EQ(w.Data()[1], 0x81);
    // The buffer holds 16 bytes, and two bytes from offset 15 would need 17.
    EXPECT_FALSE(w.Patch(15, std::uint16_t{1})) << "would write past the end";
    EXPECT_EQ(w.Size(), expected.size());
}
