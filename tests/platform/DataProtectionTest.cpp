/*
 * Checks that a secret protected for the user reads back intact, that its stored text hides it,
 * and that damaged input is refused rather than half read. The fixture points XDG_CONFIG_HOME at a
 * new folder before each test, because the key file is found through it, and puts the old value
 * back afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/DataProtection.h"
#include "platform/Files.h"

using namespace platform;

namespace {

// Each test gets its own settings folder, so its own key.
class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        // mkdtemp writes the final name over the X's in place, so it needs a writable buffer, and
        // folder_ is copied only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "mw-protect-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (hadOld_) setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
    std::string old_;
    bool hadOld_ = false;
};

TEST_F(DataProtectionTest, RoundTripsAndHidesTheSecret) {
    const std::string secret = "密码 pass\x01\xff";
    const auto stored = ProtectForUser(secret);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(IsProtectedText(*stored));
    EXPECT_EQ(stored->find("pass"), std::string::npos);
    EXPECT_EQ(UnprotectForUser(*stored), secret);
    EXPECT_EQ(StoredSecret(*stored), secret);
    // A fresh nonce every time.
    EXPECT_NE(*ProtectForUser(secret), *stored);
    EXPECT_EQ(UnprotectForUser(*ProtectForUser("")), "");
}

TEST_F(DataProtectionTest, KeyFileIsTheUsersAlone) {
    // The first protection creates the key file that the checks below look at.
    ASSERT_TRUE(ProtectForUser("x"));
    struct stat info {};
    ASSERT_EQ(::stat(NativePath(ProtectionKeyPath()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

TEST_F(DataProtectionTest, AClearPasswordIsStillRead) {
    EXPECT_FALSE(IsProtectedText("secret"));
    EXPECT_EQ(StoredSecret("secret"), "secret");
    EXPECT_EQ(StoredSecret(""), "");
    EXPECT_FALSE(UnprotectForUser("secret"));
}

TEST_F(DataProtectionTest, ChangedOrForeignTextsAreRefused) {
    std::string stored = *ProtectForUser("secret");
    std::string changed = stored;
    // The replacement always differs from what was there: an 'A' becomes 'B', anything else
    // becomes 'A'.
    changed[changed.size() - 3] = changed[changed.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(UnprotectForUser(changed));
    // A text that carries the prefix but cannot be opened yields an empty secret, whereas a text
    // without the prefix is passed through as it is.
    EXPECT_EQ(StoredSecret(changed), "");
    EXPECT_FALSE(UnprotectForUser(std::string(kProtectedPrefix) + "!!"));
    EXPECT_FALSE(UnprotectForUser(std::string(kProtectedPrefix) + "AAAA"));
    // Another user's key (a new key file) cannot open it.
    std::filesystem::remove(NativePath(ProtectionKeyPath()));
    ASSERT_TRUE(ProtectForUser("other"));
    EXPECT_FALSE(UnprotectForUser(stored));
}

TEST_F(DataProtectionTest, ADamagedKeyFileProtectsNothing) {
    // The temporary stream closes at the end of this statement, so the five bytes are on disk
    // before the key is read.
    std::ofstream(NativePath(ProtectionKeyPath()), std::ios::binary) << "short";
    EXPECT_FALSE(ProtectForUser("secret"));
}

}  // namespace
