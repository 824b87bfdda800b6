/*
 * Follows a download from request bytes to transfer packets: a request is parsed into parts, the
 * parts are built into packages, and the packages are cut into packets with a frame around them.
 * The parser gets requests written out in hex, while the builder gets its parts directly, so a
 * parser failure does not upset the builder's tests. The builder reads its data from a server
 * whose manual clock is set to one fixed morning, which lets dates and day counts be checked as
 * literals. Results are read back at byte offsets, and package sizes are used to prove that
 * nothing is left over.
 */
#include "DownloadPackages.h"

#include <gtest/gtest.h>

#include <cstring>

#include "BarHistory.h"
#include "Server.h"
#include "download/DownloadRecords.h"
#include "download/ExternalRecords.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns two digits into one byte, so "ffdf 0040" gives FF DF 00 40. Blanks may stand between bytes
// but not inside a pair, and a single digit left at the end is dropped.
Bytes Hex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

TEST(DownloadRequestParse, PartSizesMustAddUp) {
    // One complete part of 19 bytes: kind (2), first and last (4 each), key count (2) and one
    // 7-byte key. The request head before it takes 10 bytes, its part count being the last two.
    const std::string text = "0403 00000000 00000000 0100 00000000000000";
    // The bad requests differ from the good one in a single respect: a part count of 0 or 2 for
    // one part, a spare byte at the end, a key count of 2 with 7 bytes of keys instead of 14, or
    // another value in the second word.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"ffdf 0040 00000000 0100 " + text, true},
        // The frame's stamp would have put a pane in bytes 6 to 11: the count no longer fits.
        {"ffdf 0040 00000000 0000 " + text, false},
        {"ffdf 0040 00000000 0200 " + text, false},
        {"ffdf 0040 00000000 0100 " + text + " 00", false},
        {"ffdf 0040 00000000 0100 0403 00000000 00000000 0200 00000000000000", false},
        {"ffdf 0000 00000000 0100 " + text, false},
    };
    for (const auto& [hex, valid] : cases) {
        const Bytes bytes = Hex(hex);
        EXPECT_EQ(qs::ParseDownloadRequest(ByteReader(bytes)).has_value(), valid) << hex;
    }
    // Numbers are little-endian: 1001 is kind 0x0110, and 51293501 is 0x01352951, or 20261201. The
    // second part starts right behind the first one's key, so a wrong key length would spoil its
    // kind.
    const Bytes two = Hex("ffdf 0040 00000000 0200 1001 51293501 62293501 0100 11000000000000 " + text);
    const auto parts = qs::ParseDownloadRequest(ByteReader(two));
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].kind, 0x0110);
    EXPECT_EQ((*parts)[0].first, 20261201);
    EXPECT_EQ((*parts)[0].keys.size(), 1u);
    EXPECT_EQ((*parts)[1].kind, 0x0304);
}

TEST(DownloadPackagesBuild, DayBarsTextsAndTheTransferFrame) {
    qs::Options options;
    options.manualClock = true;
    options.clockStart = *qs::ParseClock("2026-12-18T10:30:00");
    qs::Server server(options);
    std::vector<qs::DownloadPart> parts = {
        {kDayBarKind, 20261214, 20261218, {{0x10, 0, 0, 0, 0, 0, 0}}},
        {kShanghaiNewsKind, 0, 0, {{0, 0, 0, 0, 0, 0, 0}}},
        {kProgramKind, 0, 0, {{0, 0, 0, 0, 0, 0, 0}}},
    };
    const auto packages = qs::BuildDownloadPackages(server, parts);
    ASSERT_EQ(packages.size(), 3u);
    // Ten indexes of Shanghai, each with the four past weekdays of the range
    // and today's bar from the live quote.
    const ByteReader bars(packages[0]);
    EXPECT_EQ(bars.U16(2), 0x8110);
    ASSERT_EQ(bars.U16(8), 10);
    EXPECT_EQ(bars.U8(10), 0x10);
    EXPECT_EQ(bars.U16(17), 5);
    EXPECT_EQ(bars.I32(19), 20261214);
    // An item is a 7-byte key, a 16-bit bar count and its bars, so the first count is at 10 + 7 =
    // 17 and the first bar at 19. The total size also covers the nine items that are not read
    // here.
    EXPECT_EQ(packages[0].size(), 10u + 10 * (9 + 5 * sizeof(EXTBAR)));
    const ByteReader news(packages[1]);
    EXPECT_EQ(news.U16(2), 0x8301);
    // The text's length is the last field of a 17-byte item head, at bytes 13 to 16. A package of
    // 500 bytes must therefore announce 500 - 10 - 17 = 473.
    EXPECT_EQ(news.U32(10 + 13), packages[1].size() - 10 - 17);
    const ByteReader program(packages[2]);
    EXPECT_EQ(program.U16(2), 0x8800);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(program.Bytes(136, 11).data()), 11), qs::kProgramFileName);
    // The file's bytes begin at 172, right after their own 32-bit length at 168.
    EXPECT_EQ(program.U32(168), packages[2].size() - 172);

    const auto packets = qs::TransferPackets(packages);
    // Six packets are the opening one, the one with the total size, the closing one, and three
    // between them for the three packages.
    ASSERT_EQ(packets.size(), 6u);
    EXPECT_EQ(packets.front(), (Bytes{0xFF, 0xDF, 0x00, 0x89, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ByteReader(packets[1]).U16(2), 0x8B00);
    EXPECT_EQ(ByteReader(packets[1]).U32(8), packages[0].size() + packages[1].size() + packages[2].size());
    EXPECT_EQ(ByteReader(packets.back()).U16(2), 0x8A00);
    for (const auto& packet : packets) {
        EXPECT_NE(packet.size(), 3u);
        EXPECT_LE(packet.size(), qs::kMaxPackageBytes);
    }
}

}  // namespace

namespace {

TEST(DownloadPackagesBuild, MinuteHistoryHoldsThePastDaysAndToday) {
    qs::Options options;
    options.manualClock = true;
    options.clockStart = *qs::ParseClock("2026-12-18T10:30:00");
    qs::Server server(options);
    std::array<char, 7> key{0x11, '6', '0', '0', '0', '0', '1'};
    const auto packages = qs::BuildDownloadPackages(server, {{kMinuteHistoryKind, 20261101, 20261218, {key}}});
    ASSERT_EQ(packages.size(), 1u);
    const ByteReader reader(packages[0]);
    EXPECT_EQ(reader.U16(2), 0x8200);
    ASSERT_EQ(reader.U16(8), 1);
    const std::uint16_t days = *reader.U16(17);
    // The expected number of days comes from the history kept plus the current day, not from
    // counting the days in the requested range.
    EXPECT_EQ(days, qs::kMinuteHistoryDays + 1);
    // Every day's entries fit and the item ends the package.
    std::size_t at = 19;
    std::int32_t previous = 0;
    for (std::uint16_t d = 0; d < days; ++d) {
        const auto head = reader.Record<EXTTENDRECORD>(at);
        ASSERT_TRUE(head);
        // Strictly rising dates rule out a day sent twice as well as days out of order.
        EXPECT_GT(head->date, previous);
        previous = head->date;
        // Days differ in length, so the next head can be found only through the count in this one.
        // One wrong count throws off the later positions, and the final comparison with the
        // package size catches it.
        at += TendRecordSize(head->count);
    }
    EXPECT_EQ(previous, 20261218);
    EXPECT_EQ(at, packages[0].size());
}

}  // namespace
