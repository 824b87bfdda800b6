// The terminal itself, driven by `mwclient --script`: what demos and reviews
// rely on to see the real screen headless.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace {

// Runs build/mwclient (beside this test program) in `folder`; returns its exit code.
int RunTerminal(const std::string& folder, const std::string& script) {
    const auto program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mwclient";
    std::ofstream(folder + "/run.txt") << script;
    // Leaks from inside Qt and the graphics stack at exit are suppressed, as for the tests.
    // A run that hangs is ended (exit code 124), so it fails instead of stalling the suite.
    const std::string command = "QT_QPA_PLATFORM=offscreen LSAN_OPTIONS=suppressions=" MW_SOURCE_DIR
                                "/tests/lsan.supp timeout 60 '" + program.string() + "' --workdir '" + folder +
                                "' --script '" + folder + "/run.txt' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ScriptRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"default.clr", "mwClient.ini", "KmNews.cfg"}) folder.CopyData(f);
        // A server address nothing listens on: the login fails at once.
        TempFolder::Put("km.cfg", "[Users]\r\nUID=demo\r\n[Servers]\r\nNUM=1\r\nAddr00=none 127.254.254.254\r\nCurServer=0\r\n");
    }
    TempFolder folder;
};

}  // namespace

TEST_F(ScriptRunTest, SnapshotsTheWindowWithAnOpenDialogAndQuits) {
    EXPECT_EQ(RunTerminal(folder.Path(), "wait 1\ncommand 32913\nwait 0.5\nsnapshot shot.png\nkey Return\nquit\n"), 0);
    std::ifstream png(folder.Path() + "/shot.png", std::ios::binary);
    std::string magic(8, '\0');
    png.read(magic.data(), 8);
    EXPECT_EQ(magic, std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(ScriptRunTest, ABadLineOrADisabledCommandEndsTheRunWithAnError) {
    EXPECT_NE(RunTerminal(folder.Path(), "wait 0.2\njump 3\n"), 0);
    EXPECT_NE(RunTerminal(folder.Path(), "wait 0.2\ncommand 32929\nquit\n"), 0);  // the spare button has no handler
}

TEST_F(ScriptRunTest, AMessageShownWhileTheWindowIsMadeIsAnsweredByTheScript) {
    // Without the news menu file the frame tells so while it is being made.
    std::filesystem::remove(folder.Path() + "/KmNews.cfg");
    EXPECT_EQ(RunTerminal(folder.Path(), "wait 1\nsnapshot box.png\nkey Return\nwait 0.5\nsnapshot shot.png\nquit\n"), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/box.png"));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/shot.png"));
}
