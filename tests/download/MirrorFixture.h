/*
 * Builds the byte sequences a mirror test feeds in and sets up the surroundings a mirror runs in.
 * InitialData assembles a login reply from Block and Stock records; Request and ReplyHead make
 * matching request and answer heads, and the Put and At helpers write and read fields by offset.
 * MirrorTest points the profile at a temporary folder, loads the contract tables from the same
 * InitialData and then creates the mirror on those tables, so market data and files agree from the
 * start.
 */
#pragma once
// A small stock market for the data mirror's tests: group 0x10 with seven
// contracts (two indexes on board 0), group 0x20 with five, ten trading
// minutes a day, and a mirror writing into a temporary tree.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "download/ExtDataMirror.h"
#include "download/ExtMirrorFiles.h"
#include "download/ExternalTree.h"
#include "platform/Profile.h"
#include "session/ByteWriter.h"
#include "session/ContractTables.h"
#include "support/TempFolder.h"

namespace mirrortest {

using Bytes = std::vector<std::uint8_t>;

// Has to equal the two sessions in Block together: 575 - 570 and 785 - 780 give 5 + 5.
inline constexpr std::uint16_t kMinutes = 10;

// Turns contract counts per board into a market block. firstIndex is the running sum of the counts
// before it, so {2, 3, 1, 1} starts its boards at 0, 2, 5 and 6. An empty board still takes its
// place and shares its start with the next: {2, 2, 0, 1} gives 0, 2, 4, 4.
inline MARKETINFO Block(std::int32_t date, std::initializer_list<std::uint16_t> counts) {
    MARKETINFO info;
    info.tradeDate = date;
    std::uint16_t first = 0, board = 0;
    for (std::uint16_t count : counts) {
        BOARDINFO b;
        b.codeCount = count;
        b.firstIndex = first;
        b.divisor = 100;
        b.tradingMinutes = kMinutes;
        b.session1Start = 570;
        b.session1End = 575;
        b.session2Start = 780;
        b.session2End = 785;
        first = std::uint16_t(first + count);
        SetBoard(info, board++, b);
    }
    return info;
}

// Code and name are copied without a terminator and without a length check, so they must fit their
// fields. The volume follows from the reference, 13 giving 5013, which lets a test recognise a
// contract by either value.
inline MARKETCODERECORD Stock(std::uint8_t market, const char* code, const char* name, std::int32_t reference) {
    MARKETCODERECORD r;
    r.key.market = market;
    std::memcpy(r.key.code, code, std::strlen(code));
    // Blanks first, then the name over them, which leaves the field blank-padded.
    std::memset(r.name, ' ', sizeof r.name);
    std::memcpy(r.name, name, std::strlen(name));
    std::memcpy(r.abbreviation, "ABCD", 4);
    r.referencePrice = reference;
    r.averageVolume = 5000 + reference;
    return r;
}

// Group 0x20 comes first in the reply; the table puts group 0x10 first.
inline Bytes InitialData(std::int32_t date = 20261218, std::uint16_t lastShanghaiBoard = 1) {
    ByteWriter out;
    out.Record(REPLYHEAD{0x0102}).I32(1766025000);
    // The counts must match the records below one for one, because the records carry no board
    // index: 2 + 2 + 0 + 1 makes five for the first group and 2 + 3 + 1 + lastShanghaiBoard makes
    // seven by default. The empty third board has no record, so 0x23 follows 0x21 directly.
    out.Record(Block(date, {2, 2, 0, 1})).Record(Block(date, {2, 3, 1, lastShanghaiBoard}));
    out.Record(Stock(0x20, "9001", "SZIndex", 1)).Record(Stock(0x20, "9002", "SZIdx2", 2));
    out.Record(Stock(0x21, "0001", "SZA", 3)).Record(Stock(0x21, "0002", "SZB", 4));
    out.Record(Stock(0x23, "2001", "SZFund", 5));
    out.Record(Stock(0x10, "000001", "ShIndex", 11)).Record(Stock(0x10, "000002", "ShIdx2", 12));
    out.Record(Stock(0x11, "600000", "ShA", 13)).Record(Stock(0x11, "600001", "ShB", 14));
    out.Record(Stock(0x11, "600002", "ShC", 15)).Record(Stock(0x12, "900901", "ShD", 16));
    // Writes as many records as the block above announced. Values up to 2 give distinct codes;
    // from the third on 500002 would repeat.
    for (std::uint16_t i = 0; i < lastShanghaiBoard; ++i) out.Record(Stock(0x13, i == 0 ? "500001" : "500002", "ShFund", 17));
    return out.Take();
}

inline CONTRACTKEY Key(std::uint8_t market, const char* code) {
    CONTRACTKEY key;
    key.market = market;
    std::memcpy(key.code, code, std::strlen(code));
    return key;
}

// A request as the frame sends it: pane (row, column) and page written in.
inline Bytes Request(std::uint16_t type, std::uint16_t sequence, std::vector<CONTRACTKEY> keys, std::uint8_t row = 0,
                     std::uint8_t column = 0, std::uint32_t page = 77, std::size_t extra = 0) {
    // The head takes 12 bytes: type, sequence and key count of two each, row and column of one,
    // page of four. The zeros added at the end are not part of the key count.
    ByteWriter out;
    out.U16(type).U16(sequence).U16(std::uint16_t(keys.size())).U8(row).U8(column).U32(page);
    for (const auto& key : keys) out.Record(key);
    out.Zeros(extra);
    return out.Take();
}

// A reply head echoing pane and page.
inline Bytes ReplyHead(std::uint16_t type, std::uint16_t sequence, std::uint8_t row = 0, std::uint8_t column = 0,
                       std::uint32_t page = 77) {
    // Row and column sit at 28 and 29 and the page fills 30 to 33, the last bytes of the 34. A
    // reply's body begins at offset 34.
    Bytes head(34, 0);
    std::memcpy(head.data(), &type, 2);
    std::memcpy(head.data() + 2, &sequence, 2);
    head[28] = row;
    head[29] = column;
    std::memcpy(head.data() + 30, &page, 4);
    return head;
}

// Grows the buffer with zeros when the field lies past its end, so a body can be filled in by
// offset in whatever order suits the test.
inline void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    std::memcpy(b.data() + at, &v, 2);
}

inline void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}

// A file that cannot be opened gives an empty result, the same as an empty file; a test that must
// tell them apart has to check for existence.
inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Gives 0 when the four bytes are not all there. An expected value of 0 therefore proves nothing
// without a size check.
inline std::int32_t At32(const Bytes& b, std::size_t at) {
    std::int32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

inline std::uint16_t At16(const Bytes& b, std::size_t at) {
    std::uint16_t v = 0;
    if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Members are destroyed in reverse order: the mirror goes before the tables it was built on, and
// the folder it writes into goes last. Keep that order when adding members.
class MirrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application profile names the tree's root; both live in the test's folder.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // Copied at once, since the pointer from getenv may not survive the setenv below. The
        // optional keeps an unset variable apart from an empty one, so that TearDown can unset it
        // again.
        savedConfig = config ? std::optional<std::string>(config) : std::nullopt;
        setenv("XDG_CONFIG_HOME", (folder.Path() + "/config").c_str(), 1);
        // Ends in a slash because File appends names directly.
        root = folder.Path() + "/ext/";
        platform::WriteProfileString("System", "DizeVazuPath", root);
        // If this fails, SetUp returns and the test body is not run, so no test meets a null
        // mirror.
        ASSERT_TRUE(tables.LoadInitialData(InitialData()));
        mirror = MakeMirror();
    }
    // Lifts both write limits, the mirror's own and the external tree's, as either would carry
    // over into the next test.
    void TearDown() override {
        extmirror::FailMirrorWritesAfter(std::nullopt);
        FailExternalWritesAfter(std::nullopt);
        if (savedConfig) setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }

    // A test can make a second mirror on the same tables and tree, to see what it does with the
    // files the first one left.
    std::unique_ptr<CExtDataMirror> MakeMirror() { return std::make_unique<CExtDataMirror>(tables); }
    // A login and its initial data, as the frame hands them on.
    void LogIn(CExtDataMirror& m) {
        m.MarkForInit();
        m.OnInitialData();
        // The same default data that SetUp loaded into the tables, so the mirror's packet and the
        // tables describe the same contracts.
        m.OnPacket(InitialData());
    }
    std::string File(const std::string& name) const { return root + name; }

    TempFolder folder;
    std::optional<std::string> savedConfig;
    std::string root;
    CContractTables tables;
    std::unique_ptr<CExtDataMirror> mirror;
};

}  // namespace mirrortest
