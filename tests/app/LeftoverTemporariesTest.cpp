/*
 * Checks that starting the application clears away temporary files of saves that never finished.
 * Two saves are killed at different steps, their temporaries are made to look old, and one fresh
 * temporary is added before InitInstance runs. The folder is then compared with what it held
 * before the saves.
 */
#include <gtest/gtest.h>

#include "app/MWClientApp.h"
#include "frame/MainFrame.h"
#include "platform/Automation.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resource/SysControl.h"
#include "support/KilledSave.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// A start after saves of km.cfg and of a screen were killed before their
// rename: the start removes what they left, keeps every real file and what
// a save still running elsewhere writes now.
TEST(LeftoverTemporaries, AStartRemovesWhatKilledSavesLeft) {
    TempFolder folder;
    folder.CopyData("default.clr");
    folder.CopyData("KmNews.cfg");
    const std::string settings = "[Servers]\r\nNUM=1\r\nAddr00=a 1\r\nCurServer=0\r\n";
    TempFolder::Put("km.cfg", settings);
    TempFolder::Put("saved.scr", "[Pane]\r\nrow=1\r\n");
    // The kill comes before the rename, so km.cfg itself must still say CurServer=0 at the end,
    // not 1.
    ASSERT_EQ(killed_save::Run(AtomicWriteStep::BeforeRename,
                               [] { return WritePrivateProfileString("Servers", "CurServer", "1", ".\\km.cfg"); }),
              killed_save::End::Killed);
    ASSERT_EQ(killed_save::Run(AtomicWriteStep::TemporaryWritten,
                               [] { return ReplacePrivateProfileSection("Pane", {{"row", "2"}}, ".\\saved.scr"); }),
              killed_save::End::Killed);
    ASSERT_EQ(killed_save::Temporaries(folder.Path()).size(), 2u);
    // Ageing has to come before the fresh file is put: done afterwards it would age that file too,
    // and nothing would tell a running save from a dead one.
    killed_save::AgeTemporaries(folder.Path());
    TempFolder::Put("km.cfg.~Fresh1", "a save of another terminal, still running");

    CMWClientApp app;
    app.SetArguments({"mwclient"});
    Automation::SetEnabled(true);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(killed_save::Temporaries(folder.Path()), std::vector<std::string>{"km.cfg.~Fresh1"});
    EXPECT_EQ(TempFolder::Contents("km.cfg"), settings);
    EXPECT_EQ(TempFolder::Contents("saved.scr"), "[Pane]\r\nrow=1\r\n");
    Automation::OnMessageBox([](const MessageBoxCall&) { return IDYES; });
    app.ExitInstance();
    Automation::Reset();
    Automation::SetEnabled(false);
    TheSysControl().Clear();
}

}  // namespace
