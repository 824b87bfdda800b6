/*
 * Checks that WriteFileAtomic replaces a file as a whole, so that a reader finds either the old or
 * the new content, even when the process is killed on the way. New content goes to a temporary
 * that is renamed into place, and RemoveLeftoverTemporaries clears those a kill left behind. The
 * helpers in killed_save stop a save at a chosen step and list or age the temporaries.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "support/KilledSave.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    TempFolder temp_;
    // Must be declared after temp_, because members are initialised in order and this one reads
    // its path.
    const std::string folder_ = temp_.Path();
};

TEST_F(AtomicFileTest, ReplacesTheWholeFile) {
    TempFolder::Put("a.dat", std::string(100, 'x'));
    ASSERT_TRUE(WriteFileAtomic(".\\a.dat", "new"));
    EXPECT_EQ(TempFolder::Contents("a.dat"), "new");
    // The explicit length keeps the leading NUL byte; built from the bare literal, the string
    // would be empty.
    ASSERT_TRUE(WriteFileAtomic(".\\b.dat", std::string("\0z", 2)));
    EXPECT_EQ(TempFolder::Contents("b.dat"), std::string("\0z", 2));
    EXPECT_TRUE(killed_save::Temporaries(folder_).empty());
}

TEST_F(AtomicFileTest, KeepsPermissionsAndFollowsLinks) {
    TempFolder::Put("real.dat", "old");
    ::chmod((folder_ + "/real.dat").c_str(), 0600);
    std::filesystem::create_symlink(folder_ + "/real.dat", folder_ + "/link.dat");
    // The target behind the link is replaced. Renaming over the link itself would turn it into an
    // ordinary file and leave real.dat old.
    ASSERT_TRUE(WriteFileAtomic("link.dat", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/link.dat"));
    EXPECT_EQ(TempFolder::Contents("real.dat"), "new");
    struct stat info {};
    ASSERT_EQ(::stat((folder_ + "/real.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, AFailedWriteLeavesNothingBehind) {
    EXPECT_FALSE(WriteFileAtomic(".\\missing\\a.dat", "x"));
    // A folder in the target's place: the rename fails after the temporary was written.
    std::filesystem::create_directory(folder_ + "/taken");
    TempFolder::Put("taken/inside", "keep");
    EXPECT_FALSE(WriteFileAtomic("taken", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/taken"));
    EXPECT_TRUE(killed_save::Temporaries(folder_).empty());
}

TEST_F(AtomicFileTest, AKillAtAnyStepLeavesTheOldOrTheNewFile) {
    for (const auto& c : killed_save::kSteps) {
        SCOPED_TRACE(int(c.step));
        // Written anew in each round, so every step starts from the old content.
        TempFolder::Put("a.dat", "the old content, longer than the new");
        ASSERT_EQ(killed_save::Run(c.step, [] { return WriteFileAtomic("a.dat", "new"); }), killed_save::End::Killed);
        EXPECT_EQ(TempFolder::Contents("a.dat"), c.newContent ? "new" : "the old content, longer than the new");
        EXPECT_EQ(killed_save::Temporaries(folder_).size(), c.leftover ? 1u : 0u);
        // Cleanup leaves recent temporaries alone, so they are made to look old first.
        killed_save::AgeTemporaries(folder_);
        EXPECT_EQ(RemoveLeftoverTemporaries("."), c.leftover ? 1 : 0);
        EXPECT_TRUE(killed_save::Temporaries(folder_).empty());
    }
    EXPECT_EQ(killed_save::Run(AtomicWriteStep::None, [] { return WriteFileAtomic("a.dat", "done"); }),
              killed_save::End::Saved);
    EXPECT_EQ(TempFolder::Contents("a.dat"), "done");
}

TEST_F(AtomicFileTest, CleanupTakesOnlyOldTemporariesOfItsOwnNames) {
    // A leftover is a name followed by ".~" and exactly six letters or digits. The first two
    // match; the others have three or seven characters, no dot, a hyphen, or no such ending.
    const char* const names[] = {"km.cfg.~a8Kq2Z", "saved.scr.~000000", "km.cfg.~abc", "km.cfg.~a8Kq2Z1",
                                 "km.cfg~a8Kq2Z",  "notes.~ab-def",     "kmcode.dat"};
    for (const char* name : names) TempFolder::Put(name, "x");
    std::filesystem::create_directory(folder_ + "/dir.~ABCDEF");
    TempFolder::Put("fresh.~QWERTY", "x");
    const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const char* name : names) std::filesystem::last_write_time(folder_ + "/" + name, hourAgo);
    // The folder is aged too, so its being a folder is what saves it, while fresh.~QWERTY is saved
    // by its age.
    std::filesystem::last_write_time(folder_ + "/dir.~ABCDEF", hourAgo);

    EXPECT_EQ(RemoveLeftoverTemporaries("."), 2);
    EXPECT_FALSE(FileExists("km.cfg.~a8Kq2Z"));
    EXPECT_FALSE(FileExists("saved.scr.~000000"));
    for (const char* kept : {"km.cfg.~abc", "km.cfg.~a8Kq2Z1", "km.cfg~a8Kq2Z", "notes.~ab-def", "kmcode.dat",
                             "dir.~ABCDEF", "fresh.~QWERTY"})
        EXPECT_TRUE(FileExists(kept)) << kept;
}

}  // namespace
