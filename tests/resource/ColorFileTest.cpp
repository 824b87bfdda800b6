/*
 * Feeds raw bytes to the colour record parser and checks how many records it yields and how their
 * fields are decoded.
 */
#include <gtest/gtest.h>

#include <string>

#include "resource/ColorFile.h"

namespace {

TEST(ColorFile, RecordsAreWholeEightByteRunsUpToTheLimit) {
    // The length is explicit because the data contains zero bytes. Fields are little-endian: 10 20
    // 30 00 reads as 0x00302010, and four FF bytes as identifier -1.
    const std::string two("\x01\x00\x00\x00\x10\x20\x30\x00\xff\xff\xff\xff\x01\x02\x03\x04", 16);
    struct Case {
        std::string bytes;
        std::size_t limit;
        std::size_t count;
    } cases[] = {
        {"", 64, 0},
        {two.substr(0, 7), 64, 0},
        {two, 64, 2},
        {two + "\x05\x06\x07", 64, 2},  // a trailing partial record is ignored
        {two, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColorRecords(c.bytes, c.limit).size(), c.count) << c.bytes.size();
    const auto records = ParseColorRecords(two, 64);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id, 1);
    EXPECT_EQ(records[0].color, 0x00302010u);
    EXPECT_EQ(records[1].id, -1);
    EXPECT_EQ(records[1].color, 0x04030201u);
}

}  // namespace
