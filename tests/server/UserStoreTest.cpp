/*
 * Exercises the user store through its file: users are added, saved and loaded into a second
 * store, which must verify the same passwords. The fixture gives each test a folder of its own and
 * removes it afterwards, so no users file carries over. The last test goes through the server
 * program instead and checks the file that it leaves behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ServerFixture.h"
#include "UserStore.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class UserStoreTest : public ::testing::Test {
protected:
    void SetUp() override { folder = MakeTempFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(UserStoreTest, SavedHashesVerifyAfterLoadAndNoPasswordIsStored) {
    qs::UserStore users;
    ASSERT_TRUE(users.Add("张三", "open sesame", qs::UserStore::Limits::Minimum));
    ASSERT_TRUE(users.Add("li", "other", qs::UserStore::Limits::Minimum));
    // Adding an existing name replaces its password, which is why the loaded store has two users
    // and refuses "other".
    ASSERT_TRUE(users.Add("li", "changed", qs::UserStore::Limits::Minimum));
    const auto path = folder / "users.txt";
    ASSERT_TRUE(users.Save(path.string()));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The file holds password hashes, so it must be readable and writable by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.find("open sesame"), std::string::npos);
    EXPECT_EQ(text.find("changed"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file left";

    qs::UserStore loaded;
    ASSERT_TRUE(loaded.Load(path.string()));
    EXPECT_EQ(loaded.Size(), 2u);
    EXPECT_TRUE(loaded.Verify("张三", "open sesame"));
    EXPECT_FALSE(loaded.Verify("张三", "open sesamE"));
    EXPECT_TRUE(loaded.Verify("li", "changed"));
    EXPECT_FALSE(loaded.Verify("li", "other"));
    EXPECT_FALSE(loaded.Verify("nobody", "open sesame"));
}

TEST_F(UserStoreTest, NamesThatCannotTravelOrBeStoredAreRefused) {
    qs::UserStore users;
    // Tab and newline separate the fields and lines of the users file, so a name holding one would
    // break its own entry. The length limit lies between 99 bytes, accepted below, and 100.
    for (const std::string& name : {std::string(), std::string(100, 'a'), std::string("a\tb"), std::string("a\nb")})
        EXPECT_FALSE(users.Add(name, "pw", qs::UserStore::Limits::Minimum)) << name;
    EXPECT_TRUE(users.Add(std::string(99, 'a'), "pw", qs::UserStore::Limits::Minimum));
}

TEST_F(UserStoreTest, MissingFileIsEmptyAndMalformedFileFails) {
    qs::UserStore users;
    // A missing file counts as an empty store, so a first start needs no file.
    EXPECT_TRUE(users.Load((folder / "none.txt").string()));
    EXPECT_EQ(users.Size(), 0u);
    // The temporary stream is destroyed at the end of this statement, so the line is on disk
    // before Load reads it.
    std::ofstream(folder / "bad.txt") << "no tab on this line\n";
    std::string error;
    EXPECT_FALSE(users.Load((folder / "bad.txt").string(), &error));
    EXPECT_NE(error.find("line 1"), std::string::npos);
}

TEST_F(UserStoreTest, AddUserCommandReadsThePasswordFromStandardInput) {
    // The program is looked up beside the running test binary, so the working directory does not
    // matter.
    const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quote-server";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    const auto path = folder / "users.txt";
    const std::string command =
        program.string() + " --add-user trader --test-fast-hash --users " + path.string() + " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    std::fputs("pass word 1\n", pipe);
    // pclose waits for the program to exit and returns its status, so the file is finished before
    // it is loaded.
    ASSERT_EQ(::pclose(pipe), 0);
    qs::UserStore users;
    ASSERT_TRUE(users.Load(path.string()));
    EXPECT_TRUE(users.Verify("trader", "pass word 1"));
    EXPECT_EQ(ReadAll(path).find("pass word 1"), std::string::npos);
}
