/*
 * Checks the ini-profile functions against real files: lookups, defaults, number parsing, edits,
 * deletions, whole-section replacement and saves cut short. Most tests seed a file with exact
 * bytes, call the functions with a relative name, and compare either the returned value or the
 * file's whole contents, so line endings and untouched lines count as much as the value changed.
 * The relative names work because the fixture's temporary folder is the working folder. The last
 * test instead points an environment variable at that folder, because the application's own
 * profile is found through it.
 */
#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Files.h"
#include "platform/Profile.h"
#include "support/KilledSave.h"

using namespace platform;

namespace {

// Each test runs in a fresh working folder that is removed afterwards.
class ProfileTest : public ::testing::Test {
protected:

    static void Put(const std::string& name, const std::string& bytes) { TempFolder::Put(name, bytes); }
    static std::string Contents(const std::string& name) { return TempFolder::Contents(name); }

    // Must stay above folder_, which is initialised from it: members are built in declaration
    // order, so swapping the two would ask for the path of an object not yet constructed.
    TempFolder temp_;
    const std::string folder_ = temp_.Path();
};

TEST_F(ProfileTest, ReadsWithoutCaseTrimmedAndUnquoted) {
    Put("a.ini",
        "[Servers]\r\n"
        "  Num = 3 \r\n"
        "Quoted=\"  spaced \"\r\n"
        "Single='x'\r\n"
        "Mixed=\"x'\r\n"
        "Empty=\r\n"
        "Inner=a \"b\" c\r\n");
    // Both names match without regard to case. Blanks around a bare value go, but those inside a
    // pair of quotes stay. Quotes come off only as a matching pair at the two ends: Mixed opens
    // with one kind and closes with the other, and Inner has them in the middle, so both values
    // stay whole.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Servers", "Num", "3"},     {"SERVERS", "nUM", "3"},         {"servers", "quoted", "  spaced "},
        {"Servers", "Single", "x"},  {"Servers", "Mixed", "\"x'"},    {"Servers", "Empty", ""},
        {"Servers", "Inner", "a \"b\" c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", ".\\a.ini"), c.expected);
    }
    // The Find form tells an empty value from an absent key. With Get the two look alike whenever
    // the caller's default is itself empty.
    EXPECT_EQ(FindPrivateProfileString("Servers", "Empty", "a.ini"), std::optional<std::string>(""));
    EXPECT_EQ(FindPrivateProfileString("Servers", "Missing", "a.ini"), std::nullopt);
    EXPECT_EQ(FindPrivateProfileString("Other", "Num", "a.ini"), std::nullopt);
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    EXPECT_EQ(GetPrivateProfileString("S", "K", "dflt", "none.ini"), "dflt");
    EXPECT_EQ(GetPrivateProfileInt("S", "K", 42, "none.ini"), 42);
    EXPECT_TRUE(GetPrivateProfileKeys("S", "none.ini").empty());
    EXPECT_TRUE(GetPrivateProfileSectionNames("none.ini").empty());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(FileExists("none.ini"));
}

TEST_F(ProfileTest, IntegersReadAsSignAndLeadingDigits) {
    Put("a.ini", "[S]\nplain=12\nneg=-7\nplus=+5\ntail=12abc\nword=abc\nempty=\nquoted=\"8\"\nbig=4294967297\n");
    // The default is 99, which shows what counts as absent: an empty value and a missing key give
    // it, while word has a value without digits and gives 0. Quotes come off before parsing. The
    // value of big is 2^32 + 1, which wraps to 1 in 32 bits instead of stopping at the largest
    // int.
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"plain", 12}, {"neg", -7},    {"plus", 5},    {"tail", 12}, {"word", 0},
                 {"empty", 99}, {"missing", 99}, {"quoted", 8}, {"big", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileInt("S", c.key, 99, "a.ini"), c.expected);
    }
}

TEST_F(ProfileTest, ListsKeysAndSectionsInFileOrder) {
    Put("a.ini",
        "orphan=before any section\n"
        "[Zeta]\n"
        "; a comment=with equals\n"
        "b=1\n"
        "\n"
        "no equals here\n"
        "A=2\n"
        "  [ Alpha ]  \n"
        "x=1\n");
    // Neither the comment line, though it holds an equals sign, nor the line without one may show
    // up as a key. The header with blanks outside and inside its brackets reads as plain Alpha.
    EXPECT_EQ(GetPrivateProfileSectionNames("a.ini"), (std::vector<std::string>{"Zeta", "Alpha"}));
    EXPECT_EQ(GetPrivateProfileKeys("zeta", "a.ini"), (std::vector<std::string>{"b", "A"}));
    EXPECT_EQ(GetPrivateProfileKeys("ALPHA", "a.ini"), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(GetPrivateProfileKeys("None", "a.ini").empty());
    // A key before any section belongs to no section.
    EXPECT_EQ(GetPrivateProfileString("", "orphan", "dflt", "a.ini"), "dflt");
}

TEST_F(ProfileTest, WritesKeepEveryOtherLine) {
    const std::string original =
        "orphan=1\r\n"
        "; settings\r\n"
        "[Setup]\r\n"
        "Num = 1\r\n"
        "free text\r\n"
        "\r\n"
        "[Users]\r\n"
        "UID=abc\r\n";
    Put("a.ini", original);
    // An existing key keeps the file's spelling, Num, although the call says NUM, and its line is
    // rewritten without the blanks around the equals sign.
    ASSERT_TRUE(WritePrivateProfileString("SETUP", "NUM", "2", "a.ini"));
    // A new key goes after the section's last non-blank line, so the blank line that sets off
    // [Users] stays just above that header.
    ASSERT_TRUE(WritePrivateProfileString("Setup", "New", "x", "a.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Added", "k", "v", "a.ini"));
    EXPECT_EQ(Contents("a.ini"),
              "orphan=1\r\n"
              "; settings\r\n"
              "[Setup]\r\n"
              "Num=2\r\n"
              "free text\r\n"
              "New=x\r\n"
              "\r\n"
              "[Users]\r\n"
              "UID=abc\r\n"
              "[Added]\r\n"
              "k=v\r\n");
}

TEST_F(ProfileTest, DeletesKeysAndSections) {
    Put("a.ini", "[A]\na=1\nb=2\n[B]\n; about b\nc=3\n[C]\nd=4\n");
    // Without a value the key goes; without a key, as in the next call, the whole section goes,
    // its header and the comment inside it included.
    ASSERT_TRUE(WritePrivateProfileString("a", "B", std::nullopt, "a.ini"));
    ASSERT_TRUE(WritePrivateProfileString("b", std::nullopt, std::nullopt, "a.ini"));
    EXPECT_EQ(Contents("a.ini"), "[A]\na=1\n[C]\nd=4\n");
    // Deleting what is not there succeeds and leaves the file alone.
    EXPECT_TRUE(WritePrivateProfileString("A", "none", std::nullopt, "a.ini"));
    EXPECT_TRUE(WritePrivateProfileString("none", std::nullopt, std::nullopt, "a.ini"));
    EXPECT_TRUE(WritePrivateProfileString("A", "x", std::nullopt, "missing.ini"));
    EXPECT_EQ(Contents("a.ini"), "[A]\na=1\n[C]\nd=4\n");
    EXPECT_FALSE(FileExists("missing.ini"));
}

TEST_F(ProfileTest, LongValuesRoundTripWhole) {
    std::string value;
    // Cycling letters make a lost or shifted piece show in the comparison, which a run of one
    // letter would hide. The value ends in 'h', as 4999 % 26 is 7.
    for (int i = 0; i < 5000; ++i) value += char('a' + i % 26);
    ASSERT_TRUE(WritePrivateProfileString("S", "long", value, "a.ini"));
    EXPECT_EQ(GetPrivateProfileString("S", "long", "", "a.ini"), value);
}

TEST_F(ProfileTest, KeepsTheFilesLineEnding) {
    // An edit follows the line ending already in the file. A file with none to follow, whether
    // empty or new, gets \r\n. The third case has no break after its last line and gains one.
    struct Case {
        const char* before;
        const char* after;
    } cases[] = {
        {"[S]\nk=1\n", "[S]\nk=2\n"},
        {"[S]\r\nk=1\r\n", "[S]\r\nk=2\r\n"},
        {"[S]\r\nk=1", "[S]\r\nk=2\r\n"},
        {"", "[S]\r\nk=2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Put("a.ini", c.before);
        ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", "a.ini"));
        EXPECT_EQ(Contents("a.ini"), c.after);
    }
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", "new.ini"));
    EXPECT_EQ(Contents("new.ini"), "[S]\r\nk=2\r\n");
}

TEST_F(ProfileTest, GbkNamesAreBytes) {
    ASSERT_TRUE(WritePrivateProfileString("自定版面", "小数划线", "原油", "a.ini"));
    EXPECT_EQ(Contents("a.ini"), std::string("[自定版面]\r\n小数划线=原油\r\n"));
    EXPECT_EQ(GetPrivateProfileString("自定版面", "小数划线", "", "a.ini"), "原油");
    // 竇 ends in the byte of ']' and 禱 in the byte of '\'; neither ends a name.
    Put("b.ini", "[竇]\n禱=1\n");
    EXPECT_EQ(GetPrivateProfileSectionNames("b.ini"), (std::vector<std::string>{"竇"}));
    EXPECT_EQ(GetPrivateProfileInt("竇", "禱", 0, "b.ini"), 1);
}

TEST_F(ProfileTest, WritesThroughATemporaryFileAndRename) {
    Put("a.ini", "[S]\nk=1\n");
    // The mode is set by hand so that the later check proves the old file's permissions were
    // carried over to its replacement, and not that a default happened to match.
    ASSERT_EQ(chmod(NativePath("a.ini").c_str(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(stat(NativePath("a.ini").c_str(), &before), 0);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", "a.ini"));
    struct stat after {};
    ASSERT_EQ(stat(NativePath("a.ini").c_str(), &after), 0);
    // The old file still exists while its replacement is written, so the two cannot share an inode
    // number. Equal numbers would mean that the file was rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    // After a successful save no temporary file may remain beside a.ini.
    std::vector<DirEntry> entries = ListDirectory("*");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.ini");
}

TEST_F(ProfileTest, FirstOfDuplicateKeysWins) {
    Put("a.ini", "[S]\nk=first\nK=second\n");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", "a.ini"), "first");
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "new", "a.ini"));
    EXPECT_EQ(Contents("a.ini"), "[S]\nk=new\nK=second\n");
    // Like the write above, the delete acts on the first match and leaves the later duplicate,
    // which then becomes the value that readers see.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", std::nullopt, "a.ini"));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", "a.ini"), "second");
}

TEST_F(ProfileTest, RefusesWhatCannotBeWritten) {
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", ".\\nofolder\\a.ini"));
    EXPECT_FALSE(FolderExists("nofolder"));
    // A line break would smuggle a line of its own into the file.
    Put("a.ini", "[S]\nk=1\n");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2\n[Users]\nUID=x", "a.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k\r", "2", "a.ini"));
    EXPECT_EQ(Contents("a.ini"), "[S]\nk=1\n");
    // A folder where the file should be is not replaced.
    ASSERT_TRUE(MakeFolders("dir.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "dir.ini"));
    EXPECT_TRUE(FolderExists("dir.ini"));
}

TEST_F(ProfileTest, SectionReplaceKeepsItsPlaceAndTheOtherSections) {
    // The leading blank in the value of col is written as given, so the file holds "col= 1 2". A
    // later read trims it to "1 2".
    const std::vector<ProfileEntry> entries = {{"row", "2"}, {"col", " 1 2"}, {"v00", "63 4 1 0 0"}};
    // The new entries replace the section's old keys and its comment, but the blank line before
    // the next header stays. An existing header keeps its own spelling, [pane]; a missing section
    // is added at the end of the file.
    struct Case {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"in the middle", "[A]\r\na=1\r\n[Pane]\r\n; old\r\nrow=9\r\ncx0= 5 5\r\n\r\n[B]\r\nb=2\r\n",
         "[A]\r\na=1\r\n[Pane]\r\nrow=2\r\ncol= 1 2\r\nv00=63 4 1 0 0\r\n\r\n[B]\r\nb=2\r\n"},
        {"last, no case", "[A]\na=1\n[pane]\nrow=1\n", "[A]\na=1\n[pane]\nrow=2\ncol= 1 2\nv00=63 4 1 0 0\n"},
        {"missing", "[A]\na=1\n", "[A]\na=1\n[Pane]\nrow=2\ncol= 1 2\nv00=63 4 1 0 0\n"},
        {"empty file", "", "[Pane]\r\nrow=2\r\ncol= 1 2\r\nv00=63 4 1 0 0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("a.scr", c.before);
        ASSERT_TRUE(ReplacePrivateProfileSection("Pane", entries, "a.scr"));
        EXPECT_EQ(Contents("a.scr"), c.after);
    }
    ASSERT_TRUE(ReplacePrivateProfileSection("Pane", entries, ".\\new.scr"));
    EXPECT_EQ(GetPrivateProfileString("Pane", "col", "", "new.scr"), "1 2");
    // An empty list empties the section but keeps its header, unlike a write with no key, which
    // removes the header too.
    ASSERT_TRUE(ReplacePrivateProfileSection("Pane", {}, "new.scr"));
    EXPECT_EQ(Contents("new.scr"), "[Pane]\r\n");
}

TEST_F(ProfileTest, SectionReplaceRefusesWhatCannotBeWritten) {
    Put("a.ini", "[S]\nk=1\n");
    const std::vector<ProfileEntry> bad[] = {
        {{"k", "2\n[Users]\nUID=x"}},
        {{"k\r", "2"}},
        {{"", "2"}},
    };
    for (const auto& entries : bad) EXPECT_FALSE(ReplacePrivateProfileSection("S", entries, "a.ini"));
    EXPECT_FALSE(ReplacePrivateProfileSection("S\n", {{"k", "2"}}, "a.ini"));
    // One comparison after all the refusals is enough: a partial write by an earlier call would
    // still show here.
    EXPECT_EQ(Contents("a.ini"), "[S]\nk=1\n");
    EXPECT_FALSE(ReplacePrivateProfileSection("S", {{"k", "2"}}, ".\\nofolder\\a.ini"));
    ASSERT_TRUE(MakeFolders("dir.ini"));
    EXPECT_FALSE(ReplacePrivateProfileSection("S", {{"k", "2"}}, "dir.ini"));
}

TEST_F(ProfileTest, AKilledSectionReplaceLeavesTheOldOrTheNewFile) {
    const std::string before = "[A]\r\na=1\r\n[Servers]\r\nNUM=2\r\nAddr00=a 1\r\nAddr01=b 2\r\n[B]\r\nb=2\r\n";
    const std::string after = "[A]\r\na=1\r\n[Servers]\r\nNUM=1\r\nAddr00=c 3\r\nCurServer=0\r\n[B]\r\nb=2\r\n";
    // Each round stops the save at a different step. The file must then match the old or the new
    // text in full, as the table says for that step, so a mixture fails either way.
    for (const auto& c : killed_save::kSteps) {
        SCOPED_TRACE(int(c.step));
        Put("km.cfg", before);
        const auto end = killed_save::Run(c.step, [] {
            return ReplacePrivateProfileSection("Servers", {{"NUM", "1"}, {"Addr00", "c 3"}, {"CurServer", "0"}},
                                                ".\\km.cfg");
        });
        ASSERT_EQ(end, killed_save::End::Killed);
        EXPECT_EQ(Contents("km.cfg"), c.newContent ? after : before);
        EXPECT_EQ(killed_save::Temporaries(folder_).size(), c.leftover ? 1u : 0u);
        // A killed save cannot tidy up after itself, so its temporary file is cleared here.
        // Otherwise it would be counted again in the next round, which expects at most one.
        killed_save::AgeTemporaries(folder_);
        RemoveLeftoverTemporaries(".");
    }
}

TEST_F(ProfileTest, ApplicationProfileLivesInTheSystemFolder) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    std::string savedValue = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    // The checks from here on are EXPECT, not ASSERT: an early return would skip the restore and
    // leave the variable naming a folder that is about to be removed.
    EXPECT_TRUE(WriteProfileInt("System", "AutoCut", 1));
    EXPECT_TRUE(WriteProfileString("SYSTEM", "DOWNLOADPATH", ".\\down"));
    EXPECT_EQ(GetProfileInt("system", "autocut", 0), 1);
    EXPECT_EQ(GetProfileString("System", "DownLoadPath", ""), ".\\down");
    EXPECT_EQ(ApplicationProfilePath(), folder_ + "/mwclient/mwclient.ini");
    // SYSTEM finds the section that the first write made as System, while a new key takes the
    // spelling of the call that added it.
    EXPECT_EQ(Contents(ApplicationProfilePath()), "[System]\r\nAutoCut=1\r\nDOWNLOADPATH=.\\down\r\n");
    // From here saved serves only as a flag for whether the variable was set, so that an unset one
    // is unset again and not left as an empty string.
    if (saved)
        setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
