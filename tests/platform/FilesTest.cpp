/*
 * Exercises the file layer on real files: turning the program's backslash paths into native ones,
 * listing, renaming, the settings folder and sharing locks. Relative names resolve against the
 * temporary working folder that the fixture's TempFolder provides, so tests do not meet each
 * other's files. Paths go in as GBK text with either slash, and NativePath gives UTF-8 with
 * forward slashes.
 */
#include <gtest/gtest.h>

#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Codec.h"
#include "platform/Files.h"

using namespace platform;

namespace {

// Each test runs in a fresh working folder that is removed afterwards.
class FilesTest : public ::testing::Test {
protected:

    static void Put(const std::string& name, const std::string& bytes) { TempFolder::Put(name, bytes); }
    static std::string Contents(const std::string& name) { return TempFolder::Contents(name); }
    static std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
        std::vector<std::string> names;
        for (const DirEntry& entry : entries) names.push_back(entry.name);
        return names;
    }

    // Has to stay above folder_, since members are initialised in the order of their declaration
    // and folder_ asks temp_ for its path.
    TempFolder temp_;
    const std::string folder_ = temp_.Path();
};

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        // Copies the value, because a later setenv may invalidate the pointer from getenv. An
        // empty optional means the variable was not set, which differs from set but empty.
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~EnvGuard() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the guard; the tests pass literals.
    const char* name_ = nullptr;
    std::optional<std::string> saved_;
};

TEST_F(FilesTest, NativePathResolvesProgramPaths) {
    const std::string here = GbkToUtf8(WorkingFolder());
    // The temporary folder may be reached through a symbolic link, so the expected path is
    // resolved first.
    EXPECT_EQ(here, std::filesystem::canonical(folder_).string());
    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {".\\km.cfg", here + "/km.cfg"},
        {"dat\\shnow.dat", here + "/dat/shnow.dat"},
        {"./a/b", here + "/a/b"},
        {".", here},
        {"", here},
        {"/abs\\x", "/abs/x"},
        // 禱 ends in the byte of '\': it must survive as a character.
        {"自定\\禱.scr", here + "/" + reinterpret_cast<const char*>(u8"自定/禱.scr")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NativePath(c.path), c.expected);
    }
}

TEST_F(FilesTest, WorkingFolderFollowsSetWorkingFolder) {
    ASSERT_TRUE(MakeFolders(".\\sub\\deeper"));
    const std::string start = WorkingFolder();
    ASSERT_TRUE(SetWorkingFolder("sub\\deeper"));
    EXPECT_EQ(WorkingFolder(), start + "/sub/deeper");
    // A failed change leaves the former working folder in force.
    EXPECT_FALSE(SetWorkingFolder("missing"));
    EXPECT_EQ(WorkingFolder(), start + "/sub/deeper");
}

TEST_F(FilesTest, ExistenceAndLength) {
    Put("a.dat", "12345");
    Put("empty.dat", "");
    ASSERT_TRUE(MakeFolders("dir"));
    EXPECT_TRUE(FileExists(".\\a.dat"));
    EXPECT_TRUE(FileExists("dir"));
    EXPECT_FALSE(FileExists("b.dat"));
    EXPECT_TRUE(FolderExists("dir"));
    EXPECT_FALSE(FolderExists("a.dat"));
    EXPECT_EQ(FileLength("a.dat"), std::optional<std::uint64_t>(5));
    // An empty file has length 0, while a missing file and a folder have no length at all.
    EXPECT_EQ(FileLength("empty.dat"), std::optional<std::uint64_t>(0));
    EXPECT_EQ(FileLength("b.dat"), std::nullopt);
    EXPECT_EQ(FileLength("dir"), std::nullopt);
}

TEST_F(FilesTest, ListsMatchingNamesSorted) {
    ASSERT_TRUE(MakeFolders(".\\phtemp\\sub.tmp"));
    for (const char* name : {"a.tmp", "B.TMP", "c.txt", "ab.tmp", "自定.tmp", "tmp"}) Put(std::string(".\\phtemp\\") + name, "x");
    struct Case {
        const char* pattern;
        std::vector<std::string> expected;
    } cases[] = {
        {".\\phtemp\\*.tmp", {"B.TMP", "a.tmp", "ab.tmp", "sub.tmp", "自定.tmp"}},
        {".\\phtemp\\?.tmp", {"B.TMP", "a.tmp"}},
        {".\\phtemp\\??.tmp", {"ab.tmp", "自定.tmp"}},
        {".\\phtemp\\*.*", {"B.TMP", "a.tmp", "ab.tmp", "c.txt", "sub.tmp", "tmp", "自定.tmp"}},
        {".\\phtemp\\C.TXT", {"c.txt"}},
        {".\\phtemp\\*b*", {"B.TMP", "ab.tmp", "sub.tmp"}},
        {".\\phtemp\\*.dat", {}},
        {".\\missing\\*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Names(ListDirectory(c.pattern)), c.expected);
    }
    std::vector<DirEntry> entries = ListDirectory("phtemp\\s*");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].folder);
    entries = ListDirectory("phtemp\\a.tmp");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].folder);
    EXPECT_EQ(entries[0].length, 1u);
}

TEST_F(FilesTest, MakesRemovesAndRenames) {
    EXPECT_TRUE(MakeFolders("a\\b\\c"));
    // Making folders that already exist counts as success.
    EXPECT_TRUE(MakeFolders("a\\b\\c"));
    EXPECT_TRUE(FolderExists("a\\b\\c"));
    Put("x.txt", "x");
    Put("y.txt", "y");
    EXPECT_FALSE(RenameFile("x.txt", "y.txt"));  // never over an existing file
    EXPECT_EQ(Contents("y.txt"), "y");
    EXPECT_TRUE(RenameFile("x.txt", "a\\b\\z.txt"));
    EXPECT_FALSE(FileExists("x.txt"));
    EXPECT_EQ(Contents("a\\b\\z.txt"), "x");
    // The source has already been moved away, so there is nothing left to rename.
    EXPECT_FALSE(RenameFile("x.txt", "w.txt"));
    EXPECT_TRUE(RemoveFile("y.txt"));
    EXPECT_FALSE(RemoveFile("y.txt"));
    EXPECT_FALSE(FileExists("y.txt"));
}

TEST_F(FilesTest, SystemFolderFollowsXdgConfigHome) {
    // Both guards come before the first setenv, so they save the values from outside the test.
    EnvGuard config("XDG_CONFIG_HOME");
    EnvGuard home("HOME");
    setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    EXPECT_EQ(SystemFolder(), folder_ + "/config/mwclient");
    EXPECT_TRUE(FolderExists(folder_ + "/config/mwclient"));
    // The folder is created on demand with access for its owner alone, mode 0700.
    EXPECT_EQ(std::filesystem::status(folder_ + "/config/mwclient").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // A relative XDG_CONFIG_HOME is not to be used; HOME takes over.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    setenv("HOME", (folder_ + "/home").c_str(), 1);
    EXPECT_EQ(SystemFolder(), folder_ + "/home/.config/mwclient");
    EXPECT_TRUE(FolderExists(folder_ + "/home/.config/mwclient"));
}

TEST_F(FilesTest, DenyWriteKeepsOthersFromWriting) {
    Put("shared.dat", "keep");
    // The holder both writes and denies writing to others, so a further opener fails if it wants
    // to write or to deny writing.
    FilePtr holder = OpenShared("shared.dat", "rb+", SH_DENYWR);
    ASSERT_TRUE(holder);
    EXPECT_FALSE(OpenShared("shared.dat", "rb", SH_DENYWR));
    EXPECT_FALSE(OpenShared("shared.dat", "ab", SH_DENYNO));
    // A writer that lost the lock has not truncated the file.
    EXPECT_FALSE(OpenShared("shared.dat", "wb", SH_DENYNO));
    EXPECT_EQ(Contents("shared.dat"), "keep");
    // Readers that deny nothing still get in.
    FilePtr reader = OpenShared("shared.dat", "rb", SH_DENYNO);
    ASSERT_TRUE(reader);
    char buffer[4] = {};
    EXPECT_EQ(std::fread(buffer, 1, 4, reader.get()), 4u);
    EXPECT_EQ(std::string(buffer, 4), "keep");
    // Closing the handle gives up the lock, and only then can the next writer get in and truncate
    // the file.
    holder.reset();
    FilePtr writer = OpenShared("shared.dat", "wb", SH_DENYNO);
    ASSERT_TRUE(writer);
    // While someone writes, nobody may deny writing.
    EXPECT_FALSE(OpenShared("shared.dat", "rb", SH_DENYWR));
    writer.reset();
    EXPECT_EQ(Contents("shared.dat"), "");
    // With the writer closed, denying is possible again; the temporary handle is released at the
    // end of the statement.
    EXPECT_TRUE(OpenShared("shared.dat", "rb", SH_DENYWR));
    EXPECT_FALSE(OpenShared("missing.dat", "rb", SH_DENYNO));
}

}  // namespace
