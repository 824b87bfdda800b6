/*
 * Checks how stored bar and tend files take in downloaded records, and how the paths of those
 * files are built. The merge tests work on bytes in memory: small helpers build runs of records,
 * MergeBarRecords answers with a count of stored bytes to keep and a new tail, and Apply joins the
 * two for comparison. The fixture's tests go through real files, with FailExternalWritesAfter
 * breaking writes off partway. The root and path tests write the profile strings first and ask for
 * the paths afterwards, because root and version are taken from the profile.
 */
#include "download/ExternalTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "download/ExternalRecords.h"
#include "platform/Profile.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace {

// A bar whose open tells where it came from (1 stored, 2 incoming).
EXTBAR Bar(std::int32_t date, std::int32_t source) {
    EXTBAR bar;
    bar.date = date;
    bar.open = source;
    bar.close = date % 100;
    return bar;
}

// Lays the bars end to end as raw records, the same layout a .day file has. Dates stay in the
// order given, so callers list them ascending.
std::string Bars(std::initializer_list<std::int32_t> dates, std::int32_t source) {
    std::string bytes;
    for (std::int32_t date : dates) {
        EXTBAR bar = Bar(date, source);
        bytes.append(reinterpret_cast<const char*>(&bar), sizeof(bar));
    }
    return bytes;
}

// The span does not own its bytes. Passing a temporary such as Span(Bars({3}, 2)) works because
// the temporary lives until the end of the full expression, which includes the call; a span stored
// in a variable would dangle.
std::span<const std::uint8_t> Span(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "date:source" of every whole bar of a file's bytes.
std::vector<std::string> Describe(const std::string& bytes) {
    std::vector<std::string> out;
    // The bound tests for a whole record, so a trailing fragment is dropped silently. Tests that
    // care about stray bytes must check the size as well.
    for (std::size_t at = 0; at + sizeof(EXTBAR) <= bytes.size(); at += sizeof(EXTBAR)) {
        EXTBAR bar;
        // Copied out rather than cast, since the string's bytes need not be aligned for an EXTBAR.
        std::memcpy(&bar, bytes.data() + at, sizeof(bar));
        out.push_back(std::to_string(bar.date) + ":" + std::to_string(bar.open));
    }
    return out;
}

// Builds the file a merge stands for: the first keep bytes of the old contents, then the tail. The
// tail therefore has to carry everything after the cut, including stored bars that follow the
// incoming ones.
std::string Apply(const std::string& stored, const BarMerge& merge) { return stored.substr(0, merge.keep) + merge.tail; }

// One pair of inputs with the outcome expected under each of the two merge rules.
struct MergeCase {
    const char* name;
    std::string stored;
    std::string incoming;
    // Incoming bars displace every stored bar from their first date to their last, whether or not
    // the dates match. With 1 to 5 stored and 2, 4 incoming, the stored 3 goes too.
    std::vector<std::string> replaceRange;
    // Stored bars win where the two ranges meet, so incoming 3, 4 on stored 1 to 3 adds just 4.
    // The "covering" row is the exception: incoming 1, 2, 5 reaches past stored 3, 4 at both ends
    // and replaces them under this rule as well.
    std::vector<std::string> keepStored;
};

TEST(ExternalBarMerge, TableOfCases) {
    const std::vector<MergeCase> cases = {
        {"append", Bars({1, 2, 3}, 1), Bars({4, 5}, 2),
         {"1:1", "2:1", "3:1", "4:2", "5:2"}, {"1:1", "2:1", "3:1", "4:2", "5:2"}},
        {"append overlapping", Bars({1, 2, 3}, 1), Bars({3, 4}, 2),
         {"1:1", "2:1", "3:2", "4:2"}, {"1:1", "2:1", "3:1", "4:2"}},
        {"prepend", Bars({5, 6, 7}, 1), Bars({1, 2}, 2),
         {"1:2", "2:2", "5:1", "6:1", "7:1"}, {"1:2", "2:2", "5:1", "6:1", "7:1"}},
        {"prepend overlapping", Bars({5, 6, 7}, 1), Bars({4, 5, 6}, 2),
         {"4:2", "5:2", "6:2", "7:1"}, {"4:2", "5:1", "6:1", "7:1"}},
        {"inside", Bars({1, 2, 3, 4, 5}, 1), Bars({2, 3}, 2),
         {"1:1", "2:2", "3:2", "4:1", "5:1"}, {"1:1", "2:1", "3:1", "4:1", "5:1"}},
        // Fewer incoming bars than stored in their range: no stale bar stays.
        {"shorter", Bars({1, 2, 3, 4, 5}, 1), Bars({2, 4}, 2),
         {"1:1", "2:2", "4:2", "5:1"}, {"1:1", "2:1", "3:1", "4:1", "5:1"}},
        {"covering", Bars({3, 4}, 1), Bars({1, 2, 5}, 2),
         {"1:2", "2:2", "5:2"}, {"1:2", "2:2", "5:2"}},
        {"empty file", "", Bars({7, 8}, 2), {"7:2", "8:2"}, {"7:2", "8:2"}},
        {"no bars", Bars({1, 2}, 1), "", {"1:1", "2:1"}, {"1:1", "2:1"}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing the applied result, not keep and tail themselves, leaves the merge free to cut
        // earlier than it must.
        EXPECT_EQ(Describe(Apply(c.stored, MergeBarRecords(Span(c.stored), Span(c.incoming), BarMergeRule::ReplaceRange))),
                  c.replaceRange);
        EXPECT_EQ(Describe(Apply(c.stored, MergeBarRecords(Span(c.stored), Span(c.incoming), BarMergeRule::KeepStored))),
                  c.keepStored);
    }
}

TEST(ExternalBarMerge, AppendKeepsTheStoredBytesAndPartialRecordsAreIgnored) {
    const std::string stored = Bars({1, 2}, 1);
    BarMerge merge = MergeBarRecords(Span(stored), Span(Bars({3}, 2)), BarMergeRule::ReplaceRange);
    // Two stored bars of 40 bytes stay untouched and the tail is the one new bar, so an append can
    // be written at the end of the file without rewriting it.
    EXPECT_EQ(merge.keep, 80u);
    EXPECT_EQ(merge.tail.size(), 40u);
    // A file ending in half a bar: the half is not a bar and is not kept.
    const std::string broken = stored + std::string(17, '\x7F');
    // The stored bytes are 80 plus 17 stray ones, and the incoming bar is followed by 3 more.
    // Keeping all 97 would put the new bar at an offset that is not a multiple of 40, and every
    // later read would be shifted.
    merge = MergeBarRecords(Span(broken), Span(Bars({3}, 2) + "xyz"), BarMergeRule::ReplaceRange);
    EXPECT_EQ(Describe(Apply(broken, merge)), (std::vector<std::string>{"1:1", "2:1", "3:2"}));
    // Describe skips a trailing fragment, so the exact size, 3 bars of 40 bytes, is what proves
    // that neither the 17 nor the 3 stray bytes survived.
    EXPECT_EQ(Apply(broken, merge).size(), 120u);
}

// Gives each test its own user folders and working folder, for tests that touch files or the
// profile.
class ExternalTreeFiles : public ::testing::Test {
protected:
    UserFolders user_;
    TempFolder work_;
    // The write limit is set through a free function and outlives the fixture object. TearDown
    // runs even after a failed ASSERT, so a limit left in place cannot break the writes of the
    // next test.
    void TearDown() override { FailExternalWritesAfter(std::nullopt); }
};

// Takes one file through creation, a plain append and a rewrite. The last merge spans dates 1 to
// 4, so it displaces stored 3 and 4 and leaves 5, which came from the append.
TEST_F(ExternalTreeFiles, BarFileMergesAppendsAndRewrites) {
    const std::string path = ".\\tree\\data\\shase\\day\\600000.day";
    ASSERT_TRUE(MergeBarFile(path, Span(Bars({3, 4}, 1)), BarMergeRule::ReplaceRange));  // folders created
    ASSERT_TRUE(MergeBarFile(path, Span(Bars({5}, 2)), BarMergeRule::ReplaceRange));
    ASSERT_TRUE(MergeBarFile(path, Span(Bars({1, 4}, 2)), BarMergeRule::ReplaceRange));
    EXPECT_EQ(Describe(TempFolder::Contents(path)), (std::vector<std::string>{"1:2", "4:2", "5:2"}));
}

TEST_F(ExternalTreeFiles, FailedWritesLeaveTheOldFileWhole) {
    const std::string path = ".\\tree\\x.day";
    ASSERT_TRUE(MergeBarFile(path, Span(Bars({3, 4}, 1)), BarMergeRule::ReplaceRange));
    const std::string before = TempFolder::Contents(path);
    // An append that the disk stops after 10 bytes is cut back.
    FailExternalWritesAfter(10);
    // The two new bars are 80 bytes and the write breaks off after 10, so the file has to be
    // shortened to its former 80 bytes.
    EXPECT_FALSE(MergeBarFile(path, Span(Bars({5, 6}, 2)), BarMergeRule::ReplaceRange));
    EXPECT_EQ(TempFolder::Contents(path), before);
    // A rewrite that fails leaves the old file, and no temporary beside it.
    FailExternalWritesAfter(50);
    // Bars older than the stored ones cannot be appended. The merged contents are four bars, 160
    // bytes, so a limit of 50 stops the write well before its end.
    EXPECT_FALSE(MergeBarFile(path, Span(Bars({1, 2}, 2)), BarMergeRule::ReplaceRange));
    EXPECT_EQ(TempFolder::Contents(path), before);
    // The one entry is the .day file itself; a temporary left behind would make it two.
    EXPECT_EQ(platform::ListDirectory(".\\tree\\*.*").size(), 1u);
    FailExternalWritesAfter(std::nullopt);
    // With the limit lifted the same file takes an append again, and the result shows that nothing
    // of the two failed merges got in.
    EXPECT_TRUE(MergeBarFile(path, Span(Bars({5}, 2)), BarMergeRule::ReplaceRange));
    EXPECT_EQ(Describe(TempFolder::Contents(path)), (std::vector<std::string>{"3:1", "4:1", "5:2"}));
}

// Builds one day as a tend file holds it: a head with the entry count, then that many entries. A
// count of 0 gives a head alone, which is still a complete day.
std::string TendDay(std::int32_t date, std::uint16_t count) {
    EXTTENDRECORD head;
    head.date = date;
    head.reference = 1000;
    head.count = count;
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof(head));
    for (std::uint16_t i = 0; i < count; ++i) {
        EXTTENDENTRY entry;
        entry.price = 1000 + i;
        entry.volume = 10 * i;
        bytes.append(reinterpret_cast<const char*>(&entry), sizeof(entry));
    }
    return bytes;
}

TEST_F(ExternalTreeFiles, TendFileSkipsStoredDaysAndCutsAPartialDay) {
    const std::string path = ".\\tree\\tend\\600000.ten";
    ExternalTendFile tend;
    ASSERT_TRUE(tend.Open(path));
    EXPECT_TRUE(tend.Append(Span(TendDay(20261201, 3))));
    EXPECT_TRUE(tend.Append(Span(TendDay(20261202, 0))));
    // Closed first, because the next step reads and replaces the file behind the object's back.
    tend.Close();
    // A day cut short by a crash: its head promises 5 entries, 2 are there.
    TempFolder::Put(path, TempFolder::Contents(path) + TendDay(20261203, 5).substr(0, 50));
    ASSERT_TRUE(tend.Open(path));
    EXPECT_TRUE(tend.HasDate(20261201));
    EXPECT_TRUE(tend.HasDate(20261202));
    // The incomplete day must not count as stored, otherwise its date would be skipped and the day
    // could not be downloaded again.
    EXPECT_FALSE(tend.HasDate(20261203));
    // Two entries this time instead of the promised five, so the final comparison can tell the new
    // day from remains of the cut one.
    EXPECT_TRUE(tend.Append(Span(TendDay(20261203, 2))));
    // A failing append leaves the file as it was.
    FailExternalWritesAfter(15);
    EXPECT_FALSE(tend.Append(Span(TendDay(20261204, 1))));
    tend.Close();
    // Byte for byte: three whole days, with neither the cut fragment of the 3rd nor the partial
    // write of the 4th between or after them.
    EXPECT_EQ(TempFolder::Contents(path), TendDay(20261201, 3) + TendDay(20261202, 0) + TendDay(20261203, 2));
}

TEST_F(ExternalTreeFiles, RootComesFromTheProfileOrTheUserDataFolder) {
    EXPECT_EQ(ExternalTreeRoot(), user_.DefaultExternalRoot());
    ASSERT_TRUE(platform::WriteProfileString("System", "DizeVazuPath", "C:\\dzh\\"));
    // The drive-letter root is not taken over; the default in the user's data folder stands.
    EXPECT_EQ(ExternalTreeRoot(), user_.DefaultExternalRoot());
    ASSERT_TRUE(platform::WriteProfileString("System", "DizeVazuPath", work_.Path() + "/dzh  "));
    // Trailing blanks are trimmed before the closing backslash is added. Callers can append a
    // relative path directly.
    EXPECT_EQ(ExternalTreeRoot(), work_.Path() + "/dzh\\");
}

struct CodeCase {
    std::uint8_t market;
    std::string code;  // 6 bytes
    // nullopt means the code is refused, while an empty string is a valid result: it is the name
    // for a code of six zero bytes.
    std::optional<std::string> name;
};

TEST(ExternalFileCode, LettersAndDigitsBlankPadded) {
    // Padding is cut from the end, but a blank inside the code refuses it, as do dots, slashes and
    // colons, which would change the path the name goes into. In the 0x2x markets the accepted
    // code has four characters and those of five or six are refused. Six blanks are refused
    // although six zero bytes give an empty name.
    const std::vector<CodeCase> cases = {
        {0x11, "600000", "600000"},  {0x12, "A1    ", "A1"},     {0x21, "0001  ", "0001"},
        {0x21, "000001", std::nullopt}, {0x22, "00012 ", std::nullopt}, {0x11, "../x  ", std::nullopt},
        {0x11, "a/b   ", std::nullopt}, {0x11, "a\\b   ", std::nullopt}, {0x11, "6 0001", std::nullopt},
        {0x11, "..    ", std::nullopt}, {0x11, "      ", std::nullopt}, {0x11, "C:x   ", std::nullopt},
        {0x11, std::string("\0\0\0\0\0\0", 6), ""}, {0x11, std::string("60\0\0\0\0", 6), "60"},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        std::array<char, 6> code{};
        // Copies six bytes regardless of zeros, so each row's string must hold at least six. The
        // rows with zero bytes pass an explicit length for that reason; a bare literal would end
        // at the first zero.
        std::memcpy(code.data(), c.code.data(), 6);
        EXPECT_EQ(ExternalFileCode(c.market, code), c.name);
    }
}

// A blank-padded code; "" is the market's own, all zero bytes.
std::array<char, 6> Code(const char* text) {
    std::array<char, 6> code{};
    // An empty text must stay all zeros and skip the padding below, since six blanks would be
    // refused as a code.
    if (!*text) return code;
    std::memcpy(code.data(), text, std::min<std::size_t>(6, std::strlen(text)));
    // "0001" gets two blanks; a text of six characters or more does not enter the loop.
    for (std::size_t i = std::strlen(text); i < 6; ++i) code[i] = ' ';
    return code;
}

struct PathCase {
    const char* version;
    unsigned kind;
    std::uint8_t market;
    const char* code;
    // nullopt where the kind, market or code has no file.
    std::optional<std::string> path;  // under the root
};

TEST_F(ExternalTreeFiles, PathsByKindVersionAndMarket) {
    // The market's high digit picks the folder, shase for 0x1x and sznse for 0x2x, and 0x31 has
    // none. Several kinds share a file type: 0x10 and 0x20 end in .day, 0x30 and 0x70 in .nmn,
    // 0x200 and 0xF00 in .ten. For news the kind decides the exchange, not the market: under V3,
    // 0x0302 with market 0x11 still gives the sznmsg file. Version V3 moves the text files but
    // leaves the bar files where they are.
    const std::vector<PathCase> cases = {
        {"", 0x10, 0x11, "600000", "data\\shase\\day\\600000.day"},
        {"GW2.00", 0x20, 0x21, "0001", "data\\sznse\\day\\0001.day"},
        {"", 0x30, 0x12, "600001", "data\\shase\\min\\600001.nmn"},
        {"", 0x70, 0x22, "0002", "data\\sznse\\min\\0002.nmn"},
        {"", 0x80, 0x10, "1A0001", "data\\shase\\week\\1A0001.wek"},
        {"", 0x90, 0x20, "2A01", "data\\sznse\\month\\2A01.mnt"},
        {"", 0x200, 0x11, "600000", "data\\shase\\tend\\600000.ten"},
        {"", 0xF00, 0x21, "0001", "data\\sznse\\tend\\0001.ten"},
        {"", 0x10, 0x11, "", "data\\shase\\panhou\\day\\.day"},
        {"", 0xB0, 0x11, "600000", std::nullopt},
        {"", 0x10, 0x31, "600000", std::nullopt},
        {"", 0x10, 0x21, "000001", std::nullopt},
        {"", 0x0301, 0x11, "", "dat\\shnews.txt"},
        {"", 0x0302, 0x21, "", "dat\\sznews.txt"},
        {"", 0x0304, 0x11, "", "data\\qsinfo\\qsxx.txt"},
        {"", 0x0303, 0x11, "", "data\\qsinfo\\qsxx2.txt"},
        {"", 0x0305, 0x11, "600000", "data\\shase\\base\\600000.txt"},
        {"", 0x0305, 0x21, "0001", "data\\sznse\\base\\0001.txt"},
        {"", 0x0305, 0x21, "a/b", std::nullopt},
        {"V3", 0x0301, 0x11, "", "lond\\dat\\shamsg.txt"},
        {"V3", 0x0302, 0x11, "", "lond\\dat\\sznmsg.txt"},
        {"V3", 0x0304, 0x11, "", "data\\mlinfo\\qsxx.txt"},
        {"V3", 0x0303, 0x11, "", "data\\mlinfo\\qsxx2.txt"},
        {"V3", 0x0B01, 0x11, "", "lond\\dat\\shamsg.txt"},
        {"V3", 0x10, 0x11, "600000", "data\\shase\\day\\600000.day"},
        {"", 0x0306, 0x11, "", std::nullopt},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.kind) + " " + c.code);
        ASSERT_TRUE(platform::WriteProfileString("System", "DizeVazuVersion", c.version));
        // Loaded anew in each round, after the version is written, because the version reaches the
        // paths through the profile alone.
        const ExternalTreePaths paths = LoadExternalTreePaths(ExternalTreeLayout::Download);
        // Kinds below 0x300 are bar files. 0xF00 lies above the text kinds yet names a tend file,
        // so it needs its own test here.
        std::optional<std::string> path = c.kind < 0x300 || c.kind == 0xF00
                                              ? MakeExternalBarPath(paths, c.market, Code(c.code), c.kind)
                                              : MakeExternalTextPath(paths, c.kind, c.market, Code(c.code));
        std::optional<std::string> expected;
        // The root is added to expected paths alone; a refused row has to stay nullopt to compare
        // equal.
        if (c.path) expected = user_.DefaultExternalRoot() + *c.path;
        EXPECT_EQ(path, expected);
    }
    // The mirror keeps the classic names whatever the version.
    const ExternalTreePaths mirror = LoadExternalTreePaths(ExternalTreeLayout::Mirror);
    EXPECT_EQ(mirror.shanghai.news, user_.DefaultExternalRoot() + "dat\\shnews.txt");
    EXPECT_EQ(mirror.shenzhen.now, user_.DefaultExternalRoot() + "dat\\sznow.dat");
    EXPECT_EQ(mirror.shanghai.codeList, user_.DefaultExternalRoot() + "data\\shase\\shacdp.dat");
    EXPECT_EQ(mirror.shenzhen.abbreviations, user_.DefaultExternalRoot() + "dat\\szpyjc.dat");
    EXPECT_EQ(mirror.brokerText, user_.DefaultExternalRoot() + "data\\qsinfo\\qsxx.txt");
}

TEST_F(ExternalTreeFiles, ReplacedTextsCreateTheirFolders) {
    const ExternalTreePaths paths = LoadExternalTreePaths(ExternalTreeLayout::Download);
    const std::string text = "上证所公告";
    // These kinds lead to different folders: dat for the two news files, data\qsinfo for 0x0304
    // and data\shase\base for 0x0305, none of which the test creates itself.
    for (unsigned kind : {0x0301u, 0x0302u, 0x0304u, 0x0305u}) {
        std::optional<std::string> path = MakeExternalTextPath(paths, kind, 0x11, Code("600000"));
        // Fatal, because the path is dereferenced right after.
        ASSERT_TRUE(path);
        EXPECT_TRUE(ReplaceExternalFile(*path, Span(text)));
        EXPECT_EQ(TempFolder::Contents(*path), text);
    }
}

}  // namespace
