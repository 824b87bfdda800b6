// A script run in this process against a frame of its own: what the script's
// mouse commands reach.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/Dialog.h"
#include "platform/Files.h"
#include "platform/FrameWnd.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

constexpr UINT kTemplate = 9201;
constexpr UINT kList = 100;
constexpr UINT kOpenCommand = 40001;

// A dialog at a known place over the frame: its OK button covers the
// frame's client (40, 40)-(140, 80), its list (40, 90)-(140, 190).
class PlacedDialog : public Dialog {
public:
    explicit PlacedDialog(FrameWnd* frame) : Dialog(kTemplate, frame), frame_(frame) {}
    int chosen = -2;

    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        Item<ListBox>(kList)->AddString("甲");
        Item<ListBox>(kList)->AddString("乙");
        CenterWindow();  // marks the dialog placed; the move below sets where
        Point origin{40, 40};
        frame_->ClientToScreen(origin);
        MoveWindow(Rect{origin.x, origin.y, origin.x + 200, origin.y + 200});
        GetDlgItem(IDOK)->MoveWindow(Rect{0, 0, 100, 40});
        GetDlgItem(kList)->MoveWindow(Rect{0, 50, 100, 150});
        return true;
    }
    void OnOK() override {
        chosen = Item<ListBox>(kList)->GetCurSel();
        Dialog::OnOK();
    }

private:
    FrameWnd* frame_;
};

class DialogFrame : public FrameWnd {
public:
    int result = 0;
    int chosen = -2;
    DialogFrame() {
        MapCommand(kOpenCommand, [this] {
            PlacedDialog dialog(this);
            result = dialog.DoModal();
            chosen = dialog.chosen;
        });
    }
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDialogTemplate(DialogTemplate{kTemplate, "点击", 140, 140, {
            {DialogItemKind::Button, IDOK, "确定", {0, 0, 40, 14}, BS_DEFPUSHBUTTON, {}},
            {DialogItemKind::ListBox, kList, "", {0, 20, 40, 60}, LBS_NOTIFY, {}},
        }});
        ASSERT_TRUE(frame.LoadFrame(9999, "script"));
        frame.MoveWindow(Rect{0, 0, 600, 400});
        frame.ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        Automation::Reset();
        Automation::SetPassThrough(false);
        Automation::SetEnabled(false);
    }
    // Runs the script to its end; the run's exit code.
    int Run(const std::string& script) {
        std::ofstream(folder.Path() + "/run.txt") << script;
        std::string error;
        if (!StartScript(folder.Path() + "/run.txt", &frame, error)) return -1;
        return Application::Instance()->Exec();
    }
    TempFolder folder;
    DialogFrame frame;
};

}  // namespace

TEST_F(ScriptTest, ClicksReachTheControlsOfAnOpenDialog) {
    EXPECT_EQ(Run("command 40001\nwait 0.2\nclick 60 60\nwait 0.2\nquit\n"), 0);
    EXPECT_EQ(frame.result, IDOK);
    EXPECT_EQ(frame.chosen, -1);

    // A click on the list's first row selects it before OK.
    EXPECT_EQ(Run("command 40001\nwait 0.2\nclick 60 95\nclick 60 60\nwait 0.2\nquit\n"), 0);
    EXPECT_EQ(frame.result, IDOK);
    EXPECT_EQ(frame.chosen, 0);
}

TEST_F(ScriptTest, AMessageBeforeTheMainWindowIsSeenAndAnsweredByKeys) {
    FrameWnd early;  // not made yet, as during the start-up's version check
    std::ofstream(folder.Path() + "/early.txt") << "wait 0.3\nsnapshot prompt.png\nkey Escape\nwait 0.1\nquit\n";
    std::string error;
    ASSERT_TRUE(StartScript(folder.Path() + "/early.txt", &early, error)) << error;
    EXPECT_EQ(MessageBox("版本已升级!老版本还可以使用,现在就更新?", "发现新版本", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(Application::Instance()->Exec(), 0);
    EXPECT_GT(FileLength(folder.Path() + "/prompt.png").value_or(0), 0u);
}

// A click gives the clicked control the focus, as the mouse does: the keys
// that follow go to it.
TEST_F(ScriptTest, KeysAfterAClickGoToTheClickedControl) {
    EXPECT_EQ(Run("command 40001\nwait 0.2\nclick 60 95\nkey Down\nkey Return\nwait 0.2\nquit\n"), 0);
    EXPECT_EQ(frame.result, IDOK);
    EXPECT_EQ(frame.chosen, 1);
}
