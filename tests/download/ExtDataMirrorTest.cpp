/*
 * Feeds made-up server replies to the mirror and reads back the data files it keeps under its root
 * folder. A test logs in first, which lays the files out, then hands over a copy of a request and
 * then the reply; the mirror uses the copy to find out which contracts the reply is about. The
 * files are checked at fixed byte offsets, so a change of record layout has to be made here as
 * well. Later tests cover restarts, failing writes, locked files and malformed replies.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "MirrorFixture.h"
#include "download/InitDataFileDlg.h"
#include "platform/Files.h"

using namespace mirrortest;

namespace {

// Contracts per market in the fixture's tables. They size the minute, now, cdp and pyjc files,
// which hold one entry for each contract.
constexpr std::size_t kShanghaiCount = 7, kShenzhenCount = 5;
// One contract's block in a minute file: one row more than kMinutes, 34 bytes a row. Contract n
// starts at n * kRowBytes.
constexpr std::size_t kRowBytes = (kMinutes + 1) * 34;

// A 0x0300 reply: rows naming the request's keys by index, each quote block a running pattern.
Bytes QuoteRows(std::uint16_t sequence, std::initializer_list<std::uint16_t> rows, std::uint8_t seed) {
    Bytes reply = ReplyHead(0x0300, sequence);
    // The row count stands at 34 and the rows start at 36, 80 bytes each: the key's index first,
    // the quote from byte 6. Byte i of a quote is seed + i, so a test can tell from a value where
    // it came from.
    Put16(reply, 34, std::uint16_t(rows.size()));
    std::size_t at = 36;
    for (std::uint16_t row : rows) {
        reply.resize(at + 80, 0);
        Put16(reply, at, row);
        for (std::size_t i = 6; i < 80; ++i) reply[at + i] = std::uint8_t(seed + i);
        at += 80;
    }
    return reply;
}

// Counts regular files at any depth and leaves folders out.
std::size_t FilesUnder(const std::string& folder) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) ++n;
    return n;
}

}  // namespace

TEST_F(MirrorTest, NothingIsLaidOutBeforeTheLoginsInitialData) {
    // The mark alone is not enough: a packet that comes before the initial data creates neither
    // files nor the root folder. The same packet after OnInitialData finds the mirror initialised.
    mirror->MarkForInit();
    mirror->OnPacket(QuoteRows(1, {0}, 0));
    EXPECT_FALSE(mirror->Initialised());
    EXPECT_FALSE(std::filesystem::exists(root));
    mirror->OnInitialData();
    mirror->OnPacket(QuoteRows(1, {0}, 0));
    EXPECT_TRUE(mirror->Initialised());
}

TEST_F(MirrorTest, ANewDayLaysOutEveryFileAtItsSize) {
    LogIn(*mirror);
    ASSERT_TRUE(mirror->Initialised());
    // Tick files have fewer blocks than there are contracts, because the first two of each market
    // have none: 7 - 2 = 5 and 5 - 2 = 3. A block is 18006 bytes: a 2-byte count, a 4-byte offset
    // of the next block and 1000 ticks of 18 bytes.
    struct Expected {
        const char* name;
        std::size_t size;
    } files[] = {
        {"dat/shminute.dat", kShanghaiCount * kRowBytes}, {"dat/szminute.dat", kShenzhenCount * kRowBytes},
        {"dat/shtrace.dat", 5 * 18006},                   {"dat/sztrace.dat", 3 * 18006},
        {"dat/shnow.dat", 7 * 94},                        {"dat/sznow.dat", 5 * 94},
        {"data/shase/shacdp.dat", 7 * 30},                {"data/sznse/szncdp.dat", 5 * 30},
        {"dat/shpyjc.dat", 7 * 4},                        {"dat/szpyjc.dat", 5 * 4},
        {"dat/shinfo.dat", 212},                          {"dat/szinfo.dat", 212},
    };
    for (const auto& f : files) EXPECT_EQ(std::filesystem::file_size(File(f.name)), f.size) << f.name;
    for (const char* folder : {"data/shase/day", "data/shase/min", "data/shase/week", "data/shase/month",
                               "data/shase/tend", "data/shase/base", "data/sznse/tend", "data/qsinfo"})
        EXPECT_TRUE(std::filesystem::is_directory(File(folder))) << folder;

    const Bytes now = ReadFile(File("dat/shnow.dat"));
    // Contract 2 (600000): a zero, its name from byte 1, its reference price at 16, no quote.
    EXPECT_EQ(now[2 * 94], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&now[2 * 94 + 1]), 8), "ShA     ");
    EXPECT_EQ(At32(now, 2 * 94 + 16), 13);
    // The quote fills the rest of the 94-byte record, bytes 20 to 93, and stays zero until a reply
    // brings one.
    for (std::size_t i = 20; i < 94; ++i) ASSERT_EQ(now[2 * 94 + i], 0) << i;

    const Bytes cdp = ReadFile(File("data/sznse/szncdp.dat"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&cdp[2 * 30]), 6), "0001  ");
    EXPECT_EQ(At32(cdp, 2 * 30 + 26), 5003);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ReadFile(File("dat/szpyjc.dat")).data()), 4), "ABCD");

    const Bytes traces = ReadFile(File("dat/shtrace.dat"));
    // An empty tick block has count 0 and next offset -1, which marks the end of a chain. Zero
    // could not do so, as it is the offset of the first block.
    for (std::size_t b = 0; b < 5; ++b) {
        EXPECT_EQ(At16(traces, b * 18006), 0);
        EXPECT_EQ(At32(traces, b * 18006 + 2), -1);
    }
    // The Shenzhen header's first indexes count from its own board 0.
    const Bytes header = ReadFile(File("dat/szinfo.dat"));
    // The header starts with the date. Board records begin at 134 and are 20 bytes long, with the
    // first contract's index at byte 2. Board 0 holds two contracts, so board 1 starts at 2.
    EXPECT_EQ(At32(header, 0), 20261218);
    EXPECT_EQ(At16(header, 134 + 2), 0);
    EXPECT_EQ(At16(header, 134 + 20 + 2), 2);
    EXPECT_EQ(At16(header, 194), 1);
    EXPECT_EQ(At16(header, 196), 4);
}

TEST_F(MirrorTest, QuoteRowsFillNowRecordsAndEveryReplyCarriesTheIndexTotals) {
    LogIn(*mirror);
    // The reply names contracts only by their place in this list, so row 0 means 600001 and row 1
    // means 0002. Both are record 3 in their market's file.
    mirror->TakeRequestCopy(Request(0x0301, 5, {Key(0x11, "600001"), Key(0x21, "0002"), Key(0x11, "999999")}));
    Bytes reply = QuoteRows(5, {0, 1, 2}, 0x40);
    // Gives the index totals in the head values of their own: byte 4 is 0xC4 and byte 16 is 0xD0.
    for (std::size_t i = 4; i < 28; ++i) reply[i] = std::uint8_t(0xC0 + i);
    mirror->OnPacket(reply);
    const Bytes sh = ReadFile(File("dat/shnow.dat"));
    const Bytes sz = ReadFile(File("dat/sznow.dat"));
    for (std::size_t i = 20; i < 94; ++i) {
        // A reply's quote starts at byte 6 and the file's at 20, hence the shift of 14. The last
        // byte, 93, comes from reply byte 79.
        ASSERT_EQ(sh[3 * 94 + i], std::uint8_t(0x40 + i - 14)) << i;  // quote byte 6 lands at 20
        ASSERT_EQ(sz[3 * 94 + i], std::uint8_t(0x40 + i - 14)) << i;
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sh[3 * 94 + 1]), 3), "ShB");
    // The head's bytes 4 to 15 go to the Shenzhen index, 16 to 27 to the Shanghai index.
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(sz[32 + i], 0xC4 + i);
        EXPECT_EQ(sh[32 + i], 0xD0 + i);
    }
}

TEST_F(MirrorTest, OnlyAReplyToThePanesCopyOfTheRightKindIsMirrored) {
    LogIn(*mirror);
    // The copy is for pane 1, 2 and page 900. A reply carries the pane in bytes 28 and 29 and the
    // page from byte 30, low byte first, so 900 is 84 03 00 00.
    mirror->TakeRequestCopy(Request(0x0301, 5, {Key(0x11, "600000")}, 1, 2, 900));
    const Bytes before = ReadFile(File("dat/shnow.dat"));
    Bytes otherPage = QuoteRows(5, {0}, 1);
    otherPage[30] = 91;
    Bytes otherPane = QuoteRows(5, {0}, 1);
    Bytes otherNumber = QuoteRows(6, {0}, 1);
    // Each of these replies differs from the copy in one thing, the page, the pane or the number,
    // so each check is tested alone.
    for (Bytes* reply : {&otherPage, &otherPane, &otherNumber}) {
        (*reply)[28] = reply == &otherPane ? 0 : 1;
        (*reply)[29] = 2;
        if (reply != &otherPage) std::memcpy(reply->data() + 30, "\x84\x03\0\0", 4);
        mirror->OnPacket(*reply);
    }
    EXPECT_EQ(ReadFile(File("dat/shnow.dat")), before);
    Bytes right = QuoteRows(5, {0}, 1);
    right[28] = 1;
    right[29] = 2;
    std::memcpy(right.data() + 30, "\x84\x03\0\0", 4);
    // With number, pane and page all matching, the same rows are written. This proves that the
    // refusals above did not come from a bad reply.
    mirror->OnPacket(right);
    EXPECT_NE(ReadFile(File("dat/shnow.dat")), before);
    // The page leaves its pane: its pushes are no longer written.
    mirror->DropPage(900);
    const Bytes after = ReadFile(File("dat/shnow.dat"));
    // Changes one quote byte; an identical reply would leave the file the same even if it were
    // written.
    right[36 + 10] ^= 0xFF;
    mirror->OnPacket(right);
    EXPECT_EQ(ReadFile(File("dat/shnow.dat")), after);
}

TEST_F(MirrorTest, TheLoginsServerBlockGivesOnlyIndexTotals) {
    LogIn(*mirror);
    // A day-bars request of the active page with the number the login's 0x0F00 reuses.
    mirror->TakeRequestCopy(Request(0x0F00, 9, {Key(0x11, "600000")}, 0, 0, 77, 7));
    // Type and number match the copy just taken, so only the way the block arrives, through
    // OnSessionBlock, keeps it from being taken for that request's answer.
    Bytes block = ReplyHead(0x0F00, 9);
    for (std::size_t i = 4; i < 28; ++i) block[i] = std::uint8_t(i);
    block.resize(34 + 9600, 0x31);
    mirror->OnSessionBlock(block);
    EXPECT_FALSE(std::filesystem::exists(File("data/shase/tend/600000.ten")));
    // Byte 11 of the Shanghai totals is head byte 16 + 11 = 27, and the head was filled with its
    // own offsets.
    EXPECT_EQ(ReadFile(File("dat/shnow.dat"))[32 + 11], 27);
}

TEST_F(MirrorTest, IntradaySeriesFillTheContractsRowsAndPushesTheMinutesReached) {
    LogIn(*mirror);
    mirror->TakeRequestCopy(Request(0x0401, 3, {Key(0x11, "600002")}));
    Bytes reply = ReplyHead(0x0401, 3);
    reply.resize(248, 0);
    // The minutes reached. They show up later in the info header, not in the minute file.
    Put16(reply, 234, 4);
    for (std::size_t i = 0; i < 74; ++i) reply.push_back(std::uint8_t(i));  // the quote block from 248
    Put16(reply, 34, 3);
    for (std::int32_t m = 0; m < 3; ++m) {
        // Series rows start at 322, right after the 74-byte quote block, with 8 bytes each: the
        // price, then the volume.
        Put32(reply, 322 + std::size_t(m) * 8, std::uint32_t(1000 + m));
        Put32(reply, 326 + std::size_t(m) * 8, std::uint32_t(50 * (m + 1)));
    }
    mirror->OnPacket(reply);
    const Bytes rows = ReadFile(File("dat/shminute.dat"));
    // 600002 is contract 4, so its rows start four whole blocks into the file.
    const std::size_t at = 4 * kRowBytes;
    EXPECT_EQ(At32(rows, at), 1000);
    EXPECT_EQ(At32(rows, at + 4), 50);
    // Row 2 holds 1000 + 2 and 50 * 3 = 150. Row 3 is past the reply's count of 3 and stays zero.
    EXPECT_EQ(At32(rows, at + 2 * 34), 1002);
    EXPECT_EQ(At32(rows, at + 2 * 34 + 4), 150);
    EXPECT_EQ(At32(rows, at + 3 * 34), 0);
    EXPECT_EQ(ReadFile(File("dat/shnow.dat"))[4 * 94 + 20 + 73], 73);

    // Buy and sell volumes go beside the prices and leave them.
    mirror->TakeRequestCopy(Request(0x0402, 4, {Key(0x11, "600002")}));
    // The count is 1, so only row 0 gets volumes, at bytes 12 and 16 of its 34. Its price from the
    // earlier reply must survive.
    Bytes volumes = ReplyHead(0x0402, 4);
    Put16(volumes, 34, 1);
    Put32(volumes, 36, 7);
    Put32(volumes, 40, 8);
    mirror->OnPacket(volumes);
    const Bytes both = ReadFile(File("dat/shminute.dat"));
    EXPECT_EQ(At32(both, at), 1000);
    EXPECT_EQ(At32(both, at + 12), 7);
    EXPECT_EQ(At32(both, at + 16), 8);
    EXPECT_EQ(At32(both, at + 34), 0);  // rows from the reply's count on are emptied

    // Writes the minutes reached into the info headers: 4 for board 1, which 600002 belongs to,
    // while board 0 stays at 0.
    mirror->SaveInfoHeaders();
    EXPECT_EQ(At16(ReadFile(File("dat/shinfo.dat")), 134 + 20 + 8), 4);  // board 1's minutes reached
    EXPECT_EQ(At16(ReadFile(File("dat/shinfo.dat")), 134 + 8), 0);
}

TEST_F(MirrorTest, TicksChainBlocksAndASecondReplyReusesTheChain) {
    LogIn(*mirror);
    mirror->TakeRequestCopy(Request(0x0201, 8, {Key(0x11, "600001")}));
    Bytes reply = ReplyHead(0x0201, 8);
    // 2500 ticks need three blocks, 1000 + 1000 + 500. The first is the contract's own block and
    // the other two are added at the end of the file.
    Put16(reply, 34, 2500);
    for (std::uint32_t t = 0; t < 2500; ++t) {
        Bytes tick(18, 0);
        // Numbers the ticks from 10000, so a value read back tells which tick landed there.
        Put32(tick, 2, 10000 + t);
        reply.insert(reply.end(), tick.begin(), tick.end());
    }
    mirror->OnPacket(reply);
    // 600001 is contract 3, and the first two have no tick block, so its own block is number 1.
    // The five fixed blocks end where the chain begins.
    const std::size_t fixedEnd = 5 * 18006, own = 1 * 18006;
    Bytes file = ReadFile(File("dat/shtrace.dat"));
    ASSERT_EQ(file.size(), fixedEnd + 2 * 18006);
    EXPECT_EQ(At16(file, own), 1000);
    // Next offsets count bytes from the start of the file: the own block points to fixedEnd, and
    // that block to the one 18006 bytes further.
    EXPECT_EQ(At32(file, own + 2), std::int32_t(fixedEnd));
    EXPECT_EQ(At32(file, own + 6 + 2), 10000);
    EXPECT_EQ(At16(file, fixedEnd), 1000);
    EXPECT_EQ(At32(file, fixedEnd + 2), std::int32_t(fixedEnd + 18006));
    EXPECT_EQ(At32(file, fixedEnd + 6 + 2), 11000);
    EXPECT_EQ(At16(file, fixedEnd + 18006), 500);
    EXPECT_EQ(At32(file, fixedEnd + 18006 + 2), -1);
    // Tick 499 of the third block is tick 2499 of the reply: 10000 + 2499 = 12499.
    EXPECT_EQ(At32(file, fixedEnd + 18006 + 6 + 499 * 18 + 2), 12499);
    EXPECT_EQ(At16(file, 0), 0);  // the neighbour's block is untouched

    // Only the last tick changes. The second reply has to overwrite the chain it finds; adding new
    // blocks would make the file grow with each reply.
    Put32(reply, 36 + 2499 * 18 + 2, 777);
    mirror->OnPacket(reply);
    file = ReadFile(File("dat/shtrace.dat"));
    EXPECT_EQ(file.size(), fixedEnd + 2 * 18006);
    EXPECT_EQ(At32(file, fixedEnd + 18006 + 6 + 499 * 18 + 2), 777);
}

TEST_F(MirrorTest, BarsMergeIntoTheDayFileAndTodaysBarMoves) {
    LogIn(*mirror);
    // Builds a day-bar reply with 28 bytes a bar: the date at 0, the close at 16 and a constant 99
    // at 20 that shows where this field ends up in the file.
    auto bars = [](std::uint16_t sequence, std::initializer_list<std::pair<std::int32_t, std::int32_t>> dateClose) {
        Bytes reply = ReplyHead(0x0910, sequence);
        Put16(reply, 34, std::uint16_t(dateClose.size()));
        for (const auto& [date, close] : dateClose) {
            Bytes bar(28, 0);
            Put32(bar, 0, std::uint32_t(date));
            Put32(bar, 16, std::uint32_t(close));
            Put32(bar, 20, 99);
            reply.insert(reply.end(), bar.begin(), bar.end());
        }
        return reply;
    };
    mirror->TakeRequestCopy(Request(0x0910, 11, {Key(0x11, "600000")}));
    mirror->OnPacket(bars(11, {{20261216, 5}, {20261217, 6}, {20261218, 7}}));
    const std::string day = File("data/shase/day/600000.day");
    Bytes file = ReadFile(day);
    // A stored bar is 40 bytes, so the third starts at 80. The field from reply byte 20 moves to
    // 24, and 20 is left zero.
    ASSERT_EQ(file.size(), 3u * 40);
    EXPECT_EQ(At32(file, 80), 20261218);
    EXPECT_EQ(At32(file, 80 + 16), 7);
    EXPECT_EQ(At32(file, 80 + 20), 0);
    EXPECT_EQ(At32(file, 80 + 24), 99);
    mirror->TakeRequestCopy(Request(0x0910, 12, {Key(0x11, "600000")}));
    // The stored bars run from the 16th to the 18th. The 17th lies inside that range, so its new
    // close of 60 is ignored; the 18th is today and takes the 8.
    mirror->OnPacket(bars(12, {{20261217, 60}, {20261218, 8}}));
    file = ReadFile(day);
    ASSERT_EQ(file.size(), 3u * 40);
    EXPECT_EQ(At32(file, 40 + 16), 6);  // inside the stored range: kept
    EXPECT_EQ(At32(file, 80 + 16), 8);  // today's bar: updated
    // Fifteen-minute bars have no file.
    mirror->TakeRequestCopy(Request(0x0940, 13, {Key(0x11, "600000")}));
    Bytes fifteen = bars(13, {{12181000, 1}});
    // The helper writes type 0x0910. Changing its low byte, which comes first, makes it 0x0940.
    fifteen[0] = 0x40;
    mirror->OnPacket(fifteen);
    EXPECT_FALSE(std::filesystem::exists(File("data/shase/min/600000.nmn")));
}

TEST_F(MirrorTest, AMinuteHistoryIsAppendedOncePerDateOfTheReply) {
    LogIn(*mirror);
    Bytes request = Request(0x0F00, 14, {Key(0x21, "0001")}, 0, 0, 77, 7);
    Put32(request, 19, 12181430);  // an intraday cursor, never a date
    mirror->TakeRequestCopy(request);
    Bytes reply = ReplyHead(0x0F00, 14);
    // The record's date comes from here, in the reply. Sending the reply twice must therefore add
    // one record, not two.
    Put32(reply, 34, 20261218);
    Put32(reply, 38, 1500);
    Put16(reply, 42, 2);
    reply.resize(44 + 40, 0x21);
    mirror->OnPacket(reply);
    mirror->OnPacket(reply);
    const Bytes file = ReadFile(File("data/sznse/tend/0001.ten"));
    // One record is a 10-byte head, made of the date, a second number and the count, followed by 2
    // entries of 20 bytes.
    ASSERT_EQ(file.size(), 50u);
    EXPECT_EQ(At32(file, 0), 20261218);
    EXPECT_EQ(At16(file, 8), 2);
    // Another date makes it a new record, so the file doubles to 100 bytes.
    Put32(reply, 34, 20261219);
    mirror->OnPacket(reply);
    EXPECT_EQ(ReadFile(File("data/sznse/tend/0001.ten")).size(), 100u);
}

TEST_F(MirrorTest, AStockTextIsWrittenOncePerDay) {
    LogIn(*mirror);
    mirror->TakeRequestCopy(Request(0x0B05, 15, {Key(0x11, "600000")}));
    Bytes reply = ReplyHead(0x0B05, 15);
    // The text's length stands at 34 and the text itself starts at 38.
    Put32(reply, 34, 5);
    for (char c : std::string("hello")) reply.push_back(std::uint8_t(c));
    mirror->OnPacket(reply);
    const std::string path = File("data/shase/base/600000.txt");
    EXPECT_EQ(ReadFile(path), Bytes({'h', 'e', 'l', 'l', 'o'}));
    // Turns hello into jello, so that a second write on the same day would show in the first
    // letter.
    reply[38] = 'j';
    mirror->OnPacket(reply);
    EXPECT_EQ(ReadFile(path)[0], 'h');
    // A file of another year's same day is written again.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(24 * 365));
    mirror->OnPacket(reply);
    EXPECT_EQ(ReadFile(path)[0], 'j');
}

TEST_F(MirrorTest, ASameDayRestartKeepsTheFilesAndANewDayOrAMissingFileLaysThemOutAgain) {
    LogIn(*mirror);
    mirror->TakeRequestCopy(Request(0x0301, 5, {Key(0x11, "600000")}));
    mirror->OnPacket(QuoteRows(5, {0}, 0x10));
    const Bytes written = ReadFile(File("dat/shnow.dat"));

    // A second mirror over the same folder stands for a restarted program. It has to find the
    // files usable and leave the quote in them.
    auto again = MakeMirror();
    LogIn(*again);
    ASSERT_TRUE(again->Initialised());
    EXPECT_EQ(ReadFile(File("dat/shnow.dat")), written);

    // A new date with the same board 3 is still the same day.
    ASSERT_TRUE(tables.LoadInitialData(InitialData(20261219)));
    LogIn(*again);
    EXPECT_EQ(ReadFile(File("dat/shnow.dat")), written);

    // One missing file has the whole day laid out again, so the quote written to the now file is
    // gone as well.
    std::filesystem::remove(File("dat/shminute.dat"));
    LogIn(*again);
    ASSERT_TRUE(again->Initialised());
    EXPECT_EQ(std::filesystem::file_size(File("dat/shminute.dat")), kShanghaiCount * kRowBytes);
    EXPECT_EQ(ReadFile(File("dat/shnow.dat"))[2 * 94 + 20], 0);

    // A missing now file, or a tick file of the wrong size, is laid out again too.
    std::filesystem::remove(File("dat/sznow.dat"));
    // Seven bytes too many, so the file is no longer a whole number of 18006-byte blocks.
    std::filesystem::resize_file(File("dat/shtrace.dat"), 5 * 18006 + 7);
    LogIn(*again);
    ASSERT_TRUE(again->Initialised());
    EXPECT_EQ(std::filesystem::file_size(File("dat/sznow.dat")), kShenzhenCount * 94);
    EXPECT_EQ(std::filesystem::file_size(File("dat/shtrace.dat")), 5u * 18006);

    // A new day with another board 3.
    ASSERT_TRUE(tables.LoadInitialData(InitialData(20261220, 2)));
    LogIn(*again);
    ASSERT_TRUE(again->Initialised());
    EXPECT_EQ(std::filesystem::file_size(File("dat/shnow.dat")), 8u * 94);
    EXPECT_EQ(At32(ReadFile(File("dat/shinfo.dat")), 0), 20261220);
}

TEST_F(MirrorTest, AWriteFailingDuringInitLeavesTheOldFilesAndTheNextLoginBuildsAgain) {
    LogIn(*mirror);
    mirror->TakeRequestCopy(Request(0x0301, 5, {Key(0x11, "600000")}));
    mirror->OnPacket(QuoteRows(5, {0}, 0x10));
    const Bytes oldNow = ReadFile(File("dat/shnow.dat"));
    const Bytes oldHeader = ReadFile(File("dat/shinfo.dat"));

    ASSERT_TRUE(tables.LoadInitialData(InitialData(20261221, 2)));
    // The limits make the writing stop at different points of the layout, from the very first byte
    // to well into the larger files.
    for (std::uint64_t limit : {0ull, 1000ull, 40000ull, 100000ull}) {
        extmirror::FailMirrorWritesAfter(limit);
        LogIn(*mirror);
        EXPECT_FALSE(mirror->Initialised()) << limit;
        // The limit stays in force until it is lifted, so it is taken off before the next login.
        extmirror::FailMirrorWritesAfter(std::nullopt);
        // The now file may be the old or the new one here, but it must hold whole records. The
        // header must still be the old one at each limit: it carries the old date, so a half-built
        // day is not taken for a finished one.
        EXPECT_EQ(ReadFile(File("dat/shnow.dat")).size() % 94, 0u) << limit;
        EXPECT_EQ(ReadFile(File("dat/shinfo.dat")), oldHeader) << limit;
        // With a limit of 0 nothing can be written, so the now file must be the old one byte for
        // byte.
        if (limit == 0) {
            EXPECT_EQ(ReadFile(File("dat/shnow.dat")), oldNow);
        }
    }
    // No temporaries are left beside the files.
    for (const auto& entry : std::filesystem::directory_iterator(File("dat")))
        EXPECT_EQ(entry.path().filename().string().find(".~"), std::string::npos) << entry.path();
    LogIn(*mirror);
    ASSERT_TRUE(mirror->Initialised());
    EXPECT_EQ(std::filesystem::file_size(File("dat/shnow.dat")), 8u * 94);
    EXPECT_EQ(At32(ReadFile(File("dat/shinfo.dat")), 0), 20261221);
}

TEST_F(MirrorTest, AFailedAppendIsCutBack) {
    LogIn(*mirror);
    mirror->TakeRequestCopy(Request(0x0201, 8, {Key(0x11, "600001")}));
    Bytes reply = ReplyHead(0x0201, 8);
    Put16(reply, 34, 1500);
    reply.resize(36 + 1500 * 18, 0x44);
    const Bytes before = ReadFile(File("dat/shtrace.dat"));
    // 1500 ticks need a second block at the end of the file, and 9000 bytes do not cover even one
    // block. The file must come out with its old length and its old contents.
    extmirror::FailMirrorWritesAfter(9000);
    mirror->OnPacket(reply);
    extmirror::FailMirrorWritesAfter(std::nullopt);
    EXPECT_EQ(ReadFile(File("dat/shtrace.dat")), before);
}

TEST_F(MirrorTest, AFileLockedByAnotherDescriptorIsSkippedWithoutWaiting) {
    LogIn(*mirror);
    mirror->TakeRequestCopy(Request(0x0401, 3, {Key(0x11, "600002")}));
    Bytes reply = ReplyHead(0x0401, 3);
    // Fills everything up to the series rows, then adds one row with the price 4242 at 322.
    reply.resize(322, 0x01);
    Put16(reply, 34, 1);
    Put32(reply, 322, 4242);
    reply.resize(330, 0);
    {
        // The lock is held by another descriptor of this same process and ends with the scope.
        auto held = platform::OpenShared(File("dat/shminute.dat"), "r+b", platform::SH_DENYWR);
        ASSERT_TRUE(held);
        const auto start = std::chrono::steady_clock::now();
        mirror->OnPacket(reply);
        // Packets are handled in the caller's own time, so a locked file has to be given up at
        // once, not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(At32(ReadFile(File("dat/shminute.dat")), 4 * kRowBytes), 0);
    }
    // The request copy survives the skipped write, so the same reply is written once the lock is
    // gone.
    mirror->OnPacket(reply);
    EXPECT_EQ(At32(ReadFile(File("dat/shminute.dat")), 4 * kRowBytes), 4242);
}

TEST_F(MirrorTest, ANowFileLockedByAnotherProcessIsSkippedWithoutWaiting) {
    LogIn(*mirror);
    // The child reports on the first pipe that it holds the lock, and waits on the second until
    // the parent lets it go.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const std::string path = File("dat/shnow.dat");
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDWR);
        char c = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        // The read blocks with the lock still held. The child leaves through _exit, so it does not
        // run the test program's own exit handlers.
        if (::write(ready[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) _exit(2);
        _exit(0);
    }
    char c = 0;
    // Waits for the child's report; without it the packet could arrive before the lock is taken
    // and the test would prove nothing.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    mirror->TakeRequestCopy(Request(0x0301, 5, {Key(0x11, "600000")}));
    const auto start = std::chrono::steady_clock::now();
    mirror->OnPacket(QuoteRows(5, {0}, 0x10));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(ReadFile(path)[2 * 94 + 20], 0);
    c = 'x';
    ASSERT_EQ(::write(release[1], &c, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has ended and its lock with it, so the same reply now goes through: quote byte 6
    // is 0x10 + 6 and lands at 20.
    mirror->OnPacket(QuoteRows(5, {0}, 0x10));
    EXPECT_EQ(ReadFile(path)[2 * 94 + 20], 0x10 + 6);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
}

TEST_F(MirrorTest, LyingRepliesAndBadCodesWriteNothingOutsideTheTree) {
    LogIn(*mirror);
    // Files in the temporary folder but not under the mirror's root. This number must not change,
    // wherever a bad code might lead.
    const std::size_t outside = FilesUnder(folder.Path()) - FilesUnder(root);
    const Bytes minutesBefore = ReadFile(File("dat/shminute.dat"));
    // A key code that climbs out of the tree.
    for (std::uint16_t type : {0x0910, 0x0B05, 0x0F00}) {
        mirror->TakeRequestCopy(Request(type, 20, {Key(0x11, "../x"), Key(0x21, "00001")}, 0, 0, 77, 7));
        Bytes reply = ReplyHead(type, 20);
        Put16(reply, 34, 1);
        reply.resize(36 + 28, 0x05);
        mirror->OnPacket(reply);
    }
    // Counts far beyond the payload and negative rows.
    mirror->TakeRequestCopy(Request(0x0401, 21, {Key(0x11, "600000")}));
    Bytes lying = ReplyHead(0x0401, 21);
    lying.resize(330, 0x7F);
    // 0x9000 is negative as a signed 16-bit number. The 30000 tried next is positive but far more
    // than the payload holds.
    Put16(lying, 34, 0x9000);
    lying[0] = 0x01;
    lying[1] = 0x04;
    mirror->OnPacket(lying);
    Put16(lying, 34, 30000);
    mirror->OnPacket(lying);
    mirror->TakeRequestCopy(Request(0x0301, 22, {Key(0x11, "600000")}));
    // The copy has a single key, so neither 0xFFFF nor 7 is a valid index, and the count claims
    // far more rows than the two present.
    Bytes rows = QuoteRows(22, {0xFFFF, 7}, 1);
    Put16(rows, 34, 0x7FFF);
    mirror->OnPacket(rows);
    mirror->TakeRequestCopy(Request(0x0201, 23, {Key(0x11, "600001")}));
    Bytes ticks = ReplyHead(0x0201, 23);
    Put16(ticks, 34, 0x8000);
    mirror->OnPacket(ticks);
    // Shorter than the 34-byte head, so not even its fields can be read in full.
    mirror->OnPacket(Bytes(10, 0xFF));

    EXPECT_EQ(FilesUnder(folder.Path()) - FilesUnder(root), outside);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/x.day"));
    EXPECT_FALSE(std::filesystem::exists(root + "data/x.day"));
    EXPECT_FALSE(std::filesystem::exists(root + "data/sznse/day/0000.day"));
    // The lying intraday count wrote only the rows the payload holds.
    const Bytes minutes = ReadFile(File("dat/shminute.dat"));
    ASSERT_EQ(minutes.size(), minutesBefore.size());
    // The reply is 330 bytes long and its rows start at 322, which leaves room for exactly one row
    // of 8 bytes. Row 1 must stay empty.
    EXPECT_EQ(At32(minutes, 2 * kRowBytes), 0x7F7F7F7F);
    EXPECT_EQ(At32(minutes, 2 * kRowBytes + 34), 0);
    // The intraday reply's quote block stays: neither quote row named a key of the copy.
    EXPECT_EQ(ReadFile(File("dat/shnow.dat"))[2 * 94 + 20], 0x7F);
}

TEST_F(MirrorTest, ALargeNewDayShowsTheProgressWindowRefreshedEvery500001Bytes) {
    // 200 funds on board 3: the tick file alone is some 3.6 MB.
    ASSERT_TRUE(tables.LoadInitialData(InitialData(20261222, 200)));
    LogIn(*mirror);
    ASSERT_TRUE(mirror->Initialised());
    // Minute and tick files of both markets. Shanghai now has 206 contracts, 6 plus the 200 funds,
    // and 204 of them have a tick block.
    const std::uint64_t total = (206 * kRowBytes + 204 * 18006) + (kShenzhenCount * kRowBytes + 3 * 18006);
    EXPECT_EQ(mirror->Progress().opened, 1);
    // Pieces of 32,000 bytes: a refresh once 500,001 bytes have passed since the last.
    EXPECT_GE(mirror->Progress().refreshed, int(total / (500001 + 32000)));
    EXPECT_LE(mirror->Progress().refreshed, int(total / 500001));
    EXPECT_GT(mirror->Progress().lastFraction, 0.8);
    EXPECT_LE(mirror->Progress().lastFraction, 1.0);
    EXPECT_EQ(mirror->ProgressWindow(), nullptr) << "closed once the day is laid out";
    // The same day again opens no window.
    LogIn(*mirror);
    EXPECT_EQ(mirror->Progress().opened, 1);
}

TEST(InitDataFileDlgTest, TheWindowShowsItsCaptionTextAndABlueBar) {
    CInitDataFileDlg* slot = nullptr;
    // The window gets the address of the pointer that refers to it and sets that pointer to null
    // when it is destroyed, so its owner is not left with a dangling one.
    slot = new CInitDataFileDlg(&slot, nullptr);
    ASSERT_TRUE(slot->IsWindow());
    EXPECT_EQ(slot->GetWindowText(), "初始化数据文件");
    EXPECT_EQ(slot->GetDlgItemText(CInitDataFileDlg::kTextId), "正在初始化数据文件，请稍候...");
    EXPECT_FALSE(slot->ItemRect(CInitDataFileDlg::kBarId).IsEmpty());
    slot->SetFraction(0.5);
    EXPECT_DOUBLE_EQ(slot->Fraction(), 0.5);
    // Values above 1 are cut to 1, so the bar cannot run past its end.
    slot->SetFraction(7);
    EXPECT_DOUBLE_EQ(slot->Fraction(), 1.0);
    slot->DestroyWindow();
    EXPECT_EQ(slot, nullptr) << "the window clears its owner's slot";
}
