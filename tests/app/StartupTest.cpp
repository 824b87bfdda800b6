/*
 * Checks two early parts of the start without opening a window: which command line arguments end
 * the run, and how the settings file is created and its switches are read. The switches land in
 * global variables, so the second test sets back the ones it changed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/MWClientApp.h"
#include "platform/Files.h"
#include "support/TempFolder.h"

namespace {

// Puts the program name in front, as in a real argv, and returns whether InitATL lets the run go
// on.
bool StartsRun(std::vector<std::string> args) {
    CMWClientApp app;
    args.insert(args.begin(), "mwclient");
    app.SetArguments(args);
    return app.InitATL();
}

}  // namespace

TEST(Startup, RegistrationSwitchesEndTheRunInAnyCase) {
    struct Case {
        std::vector<std::string> args;
        bool runs;
    };
    const Case cases[] = {
        {{}, true},
        {{"-RegServer"}, false},
        {{"/regserver"}, false},
        {{"-UNREGSERVER"}, false},
        {{"/UnregServer"}, false},
        {{"RegServer"}, true},            // no switch character
        {{"-RegServerX"}, true},          // another token
        {{"--workdir", "demo"}, true},
        {{"--script", "x.txt", "-regServer"}, false},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(StartsRun(c.args), c.runs) << joined;
    }
}

TEST(Startup, CreatesAnEmptySettingsFileAndReadsSwitches) {
    TempFolder folder;
    ASSERT_FALSE(platform::FileExists(".\\km.cfg"));
    CMWClientApp::EnsureSettingsFile();
    ASSERT_TRUE(platform::FileExists(".\\km.cfg"));
    // The fallback 99 makes a missing length fail the comparison instead of passing as an empty
    // file.
    EXPECT_EQ(platform::FileLength(".\\km.cfg").value_or(99), 0u);
    CMWClientApp::ReadSetupSwitches();
    EXPECT_EQ(g_decimalUnderline, 0);
    EXPECT_EQ(g_windowLinkage, 0);
    EXPECT_EQ(g_indexBar, 0);

    {
        // The inner scope closes the stream, so the text is on disk before the switches are read.
        std::ofstream km(folder.Path() + "/km.cfg", std::ios::binary);
        km << "[Setup]\r\n" << "小数划线=1\r\n" << "窗口联动=2\r\n";
    }
    CMWClientApp::EnsureSettingsFile();  // an existing file is kept
    CMWClientApp::ReadSetupSwitches();
    EXPECT_EQ(g_decimalUnderline, 1);
    EXPECT_EQ(g_windowLinkage, 2);
    EXPECT_EQ(g_indexBar, 0);
    g_decimalUnderline = g_windowLinkage = 0;
}
