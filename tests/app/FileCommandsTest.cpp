// The framework's file commands "new" (57600) and "open" (57601), reaching
// the application through the frame's command routing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/MWClientApp.h"
#include "frame/MainFrame.h"
#include "frame/PaneTable.h"
#include "platform/Automation.h"
#include "platform/MessageBox.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// The fixture starts the application in a temporary folder that holds its data files, with
// automation on so that handlers answer message boxes and file dialogs. The tests send a command
// through the frame, then compare the document, the window text and the message box log.
// Automation and the system control are shared by the whole process, so TearDown resets them for
// the next test.
class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"default.clr", "km.cfg", "mwClient.ini", "KmNews.cfg"}) folder.CopyData(f);
        Automation::SetEnabled(true);
        app.SetArguments({"mwclient"});
        ASSERT_TRUE(app.InitInstance());
        frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        // Without this the login timer could fire in the middle of a test and bring up the login.
        frame->KillTimer(CMainFrame::kLoginTimer);
        caption = frame->GetWindowText();
    }
    void TearDown() override {
        // TearDown also runs when an ASSERT in SetUp failed, so the frame may still be null here.
        if (frame && frame->IsWindow()) {
            Automation::OnMessageBox([](const MessageBoxCall&) { return IDYES; });
            frame->SendMessage(WM_CLOSE);
        }
        app.ExitInstance();
        Automation::Reset();
        Automation::SetEnabled(false);
        TheSysControl().Clear();
        ResetPaneGrid();
    }
    bool Enabled(UINT id) {
        CmdUI ui(id);
        frame->UpdateCmdUI(ui);
        return ui.Enabled();
    }
    // Answers the open dialog with `choice` and records what it was asked.
    void ChooseFile(std::optional<std::string> choice) {
        // The handler runs after this function has returned, so it holds its own copy of the
        // choice; a reference would dangle.
        Automation::OnFileDialog([this, choice](const FileDialogCall& call) {
            asked.push_back(call);
            return choice;
        });
    }

    // Declared before the application, so it is destroyed after it.
    TempFolder folder;
    CMWClientApp app;
    CMainFrame* frame = nullptr;
    std::string caption;
    std::vector<FileDialogCall> asked;
};

}  // namespace

TEST_F(FileCommandsTest, NewRenewsTheEmptyDocumentAndLeavesTheWindowAlone) {
    EXPECT_TRUE(Enabled(ID_FILE_NEW));
    CBasePageView* page = frame->FindPagePane(0, 0);
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    EXPECT_EQ(frame->PageDocument()->GetTitle(), "");
    EXPECT_EQ(frame->PageDocument()->PathName(), "");
    EXPECT_EQ(frame->GetWindowText(), caption);
    EXPECT_EQ(frame->FindPagePane(0, 0), page) << "the pages are the frame's";
    EXPECT_TRUE(Automation::MessageBoxLog().empty());
}

TEST_F(FileCommandsTest, OpenAsksForAnyFileAndTakesOnlyOneThatOpens) {
    EXPECT_TRUE(Enabled(ID_FILE_OPEN));
    TempFolder::Put("notes.txt", "anything");
    // The steps build on each other: the second and third expect the path the first one set, and
    // the message count is a running total, so their order matters.
    const struct {
        const char* name;
        std::optional<std::string> choice;
        std::string path;      // the document's file afterwards
        std::size_t messages;  // message boxes shown so far
    } steps[] = {
        {"a file that opens", folder.Path() + "/notes.txt", folder.Path() + "/notes.txt", 0},
        {"cancelled", std::nullopt, folder.Path() + "/notes.txt", 0},
        {"a file that is not there", folder.Path() + "/gone.txt", folder.Path() + "/notes.txt", 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        asked.clear();
        ChooseFile(step.choice);
        Automation::OnMessageBox([](const MessageBoxCall&) { return IDOK; });
        // The command counts as handled even when the user cancels or the file fails to open; the
        // outcome shows only in the document and the message log.
        ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_OPEN));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].open);
        EXPECT_EQ(asked[0].filter, "所有文件 (*.*)|*.*||");
        EXPECT_EQ(frame->PageDocument()->PathName(), step.path);
        EXPECT_EQ(frame->PageDocument()->GetTitle(), "");
        EXPECT_EQ(frame->GetWindowText(), caption);
        // An ASSERT, because back() below needs a log that is not empty.
        ASSERT_EQ(Automation::MessageBoxLog().size(), step.messages);
    }
    EXPECT_EQ(Automation::MessageBoxLog().back().text, "打开文档失败。");

    // A new document forgets the file.
    ASSERT_TRUE(frame->ExecuteCommand(ID_FILE_NEW));
    EXPECT_EQ(frame->PageDocument()->PathName(), "");
}
