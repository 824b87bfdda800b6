/*
 * Runs dialogs without a user and checks how fields, keys, buttons and lifetime behave. A handler
 * registered with Automation::OnDialog for the template gets the open dialog during DoModal, acts
 * on it as a user would, and has to bring it to an end. FieldsDialog ties its members to the
 * controls in DoDataExchange, so a test compares those members after DoModal with what the handler
 * entered. The message boxes that come up are answered by the fixture, which collects their texts.
 */
#include <gtest/gtest.h>

#include "platform/Automation.h"
#include "platform/DataExchange.h"
#include "platform/Dialog.h"
#include "support/Keys.h"

using namespace platform;

namespace {

constexpr UINT kTemplate = 9001;
constexpr UINT kName = 100, kCount = 101, kPort = 102, kRatio = 103, kCheck = 104, kList = 105, kCombo = 106;
constexpr UINT kApply = 107;

void RegisterTestTemplate() {
    // The order of the items is also the Tab order: the key tests expect the combo box after the
    // list and the check box before it.
    RegisterDialogTemplate(DialogTemplate{kTemplate, "测试", 200, 120, {
        {DialogItemKind::Edit, kName, "", {10, 10, 80, 23}, 0, {}},
        {DialogItemKind::Edit, kCount, "", {10, 30, 80, 43}, 0, {}},
        {DialogItemKind::Edit, kPort, "", {10, 50, 80, 63}, 0, {}},
        {DialogItemKind::Edit, kRatio, "", {10, 70, 80, 83}, 0, {}},
        {DialogItemKind::Button, kCheck, "选中", {100, 10, 180, 20}, BS_AUTOCHECKBOX, {}},
        {DialogItemKind::ListBox, kList, "", {100, 30, 180, 80}, LBS_NOTIFY, {}},
        {DialogItemKind::ComboBox, kCombo, "", {100, 85, 180, 98}, CBS_DROPDOWNLIST, {"甲", "乙"}},
        {DialogItemKind::Button, kApply, "应用", {10, 100, 50, 114}, 0, {}},
        {DialogItemKind::Button, IDOK, "确定", {100, 100, 140, 114}, BS_DEFPUSHBUTTON, {}},
    }});
}

class FieldsDialog : public Dialog {
public:
    explicit FieldsDialog(Wnd* parent = nullptr) : Dialog(kTemplate, parent) {
        MapCommand(kApply, [this] { ++applied; });
        MapNotify(kList, LBN_SELCHANGE, [this] { ++selectionChanges; });
    }
    bool OnInitDialog() override {
        // The strings go in before the base class runs, so that entry 1 exists when the exchange
        // selects listIndex.
        Item<ListBox>(kList)->AddString("b");
        Item<ListBox>(kList)->AddString("a");
        return Dialog::OnInitDialog();
    }
    std::string name = "原名";
    int count = 3;
    unsigned port = 8001;
    double ratio = 0.5;
    int check = 1;
    int listIndex = 1;
    int comboIndex = 1;
    int applied = 0;
    int selectionChanges = 0;

protected:
    // Serves both directions, filling the controls from the members and reading them back. Each
    // DDV check follows the DDX line of its own field, since it tests the value just read and
    // blames that control.
    void DoDataExchange(DataExchange& dx) override {
        DDX_Text(dx, kName, name);
        DDV_MaxChars(dx, name, 16);
        DDX_Text(dx, kCount, count);
        DDV_MinMaxInt(dx, count, 1, 9);
        DDX_Text(dx, kPort, port);
        DDX_Text(dx, kRatio, ratio);
        DDX_Check(dx, kCheck, check);
        DDX_LBIndex(dx, kList, listIndex);
        DDX_CBIndex(dx, kCombo, comboIndex);
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTemplate();
        Automation::SetEnabled(true);
        // The handler captures this fixture, so TearDown has to reset Automation before the
        // fixture goes away.
        Automation::OnMessageBox([this](const MessageBoxCall& call) {
            messages.push_back(call.text);
            return IDOK;
        });
    }
    void TearDown() override {
        Automation::Reset();
        Automation::SetEnabled(false);
    }
    std::vector<std::string> messages;
};

TEST_F(DialogTest, FieldsGoIntoTheControlsAndComeBackOnOk) {
    FieldsDialog dialog;
    // The handler has to be registered before DoModal, which runs it and returns only when the
    // dialog has ended.
    Automation::OnDialog(kTemplate, [](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(kName), "原名");
        EXPECT_EQ(d.GetDlgItemText(kCount), "3");
        EXPECT_EQ(d.GetDlgItemText(kRatio), "0.5");
        EXPECT_EQ(d.Item<Button>(kCheck)->GetCheck(), 1);
        EXPECT_EQ(d.Item<ListBox>(kList)->GetText(1), "a");  // an unsorted list keeps the order of adding
        d.SetDlgItemText(kName, "新名");
        // Blanks around a number are accepted, so this reads back as 7.
        d.SetDlgItemText(kCount, " 7 ");
        d.SetDlgItemText(kPort, "443");
        d.SetDlgItemText(kRatio, "2.25");
        // The box starts checked from the member's 1, so one click brings it to 0.
        d.Item<Button>(kCheck)->Click();
        d.Item<ListBox>(kList)->SetCurSel(0);
        d.Item<ComboBox>(kCombo)->SetCurSel(0);
        d.PressEnter();
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.name, "新名");
    EXPECT_EQ(dialog.count, 7);
    EXPECT_EQ(dialog.port, 443u);
    EXPECT_DOUBLE_EQ(dialog.ratio, 2.25);
    EXPECT_EQ(dialog.check, 0);
    EXPECT_EQ(dialog.listIndex, 0);
    EXPECT_EQ(dialog.comboIndex, 0);
    EXPECT_TRUE(messages.empty());
    // Only the window is gone; the dialog object lives on, which is why its members can still be
    // read.
    EXPECT_FALSE(dialog.IsWindow());
}

// Keys a list does not use go to its dialog: Enter confirms with the list's
// choice, Escape leaves, Tab moves on; the arrows stay with the list.
struct ListKey {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    int result;         // how the dialog ended, 0 while open
    UINT focusAfter;    // the control with the focus afterwards
};

class DialogListKeyTest : public DialogTest, public ::testing::WithParamInterface<ListKey> {};

// Up moves the choice from entry 1 to entry 0 before the tested key is pressed. Afterwards
// listIndex tells whether the key confirmed: it becomes 0 with IDOK and keeps its 1 when the
// dialog is left in another way.
TEST_P(DialogListKeyTest, KeysTheListDoesNotUseReachTheDialog) {
    FieldsDialog dialog;
    UINT focus = 0;
    Automation::OnDialog(kTemplate, [&](Dialog& d) {
        d.SetFocusTo(kList);
        ASSERT_EQ(d.FocusedItem(), kList);
        PressKey(d, Qt::Key_Up);  // from "a" to "b", kept by the list
        EXPECT_EQ(d.Item<ListBox>(kList)->GetCurSel(), 0);
        EXPECT_EQ(d.FocusedItem(), kList);
        PressKey(d, GetParam().key, GetParam().mods);
        focus = d.FocusedItem();
        // Tab leaves the dialog open, and a modal dialog left open by its handler throws, so it is
        // closed here with a number no key produces.
        if (GetParam().result == 0) d.EndDialog(55);
    });
    const int result = dialog.DoModal();
    EXPECT_EQ(result, GetParam().result == 0 ? 55 : GetParam().result);
    if (GetParam().result == 0) {
        EXPECT_EQ(focus, GetParam().focusAfter);
    }
    EXPECT_EQ(dialog.listIndex, GetParam().result == IDOK ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, DialogListKeyTest, ::testing::Values(
    ListKey{"Return", Qt::Key_Return, Qt::NoModifier, IDOK, 0},
    ListKey{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, IDOK, 0},
    ListKey{"Escape", Qt::Key_Escape, Qt::NoModifier, IDCANCEL, 0},
    ListKey{"Tab", Qt::Key_Tab, Qt::NoModifier, 0, kCombo},
    ListKey{"ShiftTab", Qt::Key_Tab, Qt::ShiftModifier, 0, kCheck}),
    [](const ::testing::TestParamInfo<ListKey>& info) { return std::string(info.param.name); });

// One field, a text it must refuse, and the message expected for it.
struct BadField {
    UINT id;
    const char* text;
    const char* message;
};

class DialogValidationTest : public DialogTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(DialogValidationTest, ABadFieldKeepsTheDialogOpenWithTheStandardMessage) {
    const BadField bad = GetParam();
    FieldsDialog dialog;
    Automation::OnDialog(kTemplate, [&](Dialog& d) {
        d.SetDlgItemText(bad.id, bad.text);
        // Enter runs the exchange, which stops at the bad field, shows its message and puts the
        // focus there. Escape then leaves without checking again, so exactly one message is
        // collected.
        d.PressEnter();
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(d.FocusedItem(), bad.id);
        d.PressEscape();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], bad.message);
}

// The count cases 0 and 10 lie just outside the range 1 to 9. The name has only nine characters,
// but they take 18 bytes in GBK, which is over the limit of 16.
INSTANTIATE_TEST_SUITE_P(Fields, DialogValidationTest, ::testing::Values(
    BadField{kCount, "", "请输入一个整数。"},
    BadField{kCount, "3x", "请输入一个整数。"},
    BadField{kCount, "10", "请输入一个在 1 和 9 之间的整数。"},
    BadField{kCount, "0", "请输入一个在 1 和 9 之间的整数。"},
    BadField{kPort, "-1", "请输入一个正整数。"},
    BadField{kPort, "80a", "请输入一个正整数。"},
    BadField{kRatio, "abc", "请输入一个数字。"},
    BadField{kName, "一二三四五六七八九", "请输入不超过 16 个字符。"}));

TEST_F(DialogTest, ButtonsReachTheirHandlersAndDisabledOnesDoNot) {
    FieldsDialog dialog;
    Automation::OnDialog(kTemplate, [](Dialog& d) {
        EXPECT_TRUE(d.ClickButton(kApply));
        // A disabled button and an id missing from the template both report false, and the
        // handler's count stays at 1.
        d.Item<Button>(kApply)->EnableWindow(false);
        EXPECT_FALSE(d.ClickButton(kApply));
        EXPECT_FALSE(d.ClickButton(4242));
        d.EndDialog(77);
    });
    EXPECT_EQ(dialog.DoModal(), 77);
    EXPECT_EQ(dialog.applied, 1);
}

TEST_F(DialogTest, AnUnansweredModalDialogFailsTheRunAndLeavesNoWindow) {
    // Drops the handlers set up so far, so nothing answers the dialog. A handler that returns
    // without ending it, as in the second run, counts as no answer too.
    Automation::Reset();
    FieldsDialog dialog;
    EXPECT_THROW(dialog.DoModal(), AutomationError);
    EXPECT_FALSE(dialog.IsWindow());
    Automation::OnDialog(kTemplate, [](Dialog&) {});
    EXPECT_THROW(dialog.DoModal(), AutomationError);
}

TEST_F(DialogTest, EditLimitCountsGbkBytes) {
    FieldsDialog dialog;
    Automation::OnDialog(kTemplate, [](Dialog& d) {
        auto* edit = d.Item<Edit>(kName);
        // The 16 is the number given to DDV_MaxChars in DoDataExchange.
        EXPECT_EQ(edit->GetLimitText(), 16);
        d.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
}

// A modeless dialog that deletes itself clears its owner's slot.
class SelfDeleting : public Dialog {
public:
    // The object deletes itself once its window is destroyed, so it has to be made with new and
    // must not be deleted by its owner.
    explicit SelfDeleting(SelfDeleting** slot) : Dialog(kTemplate, nullptr), slot_(slot) {
        SetDeleteOnDestroy(true);
        Create();
    }

protected:
    void PostNcDestroy() override {
        *slot_ = nullptr;
        // The base call may delete this object, so the slot is cleared first and no member is
        // touched afterwards.
        Dialog::PostNcDestroy();
    }

private:
    SelfDeleting** slot_;
};

TEST_F(DialogTest, ModelessDialogHidesOnOkAndDeletesItselfWhenDestroyed) {
    SelfDeleting* slot = nullptr;
    slot = new SelfDeleting(&slot);
    ASSERT_TRUE(slot->IsWindow());
    EXPECT_TRUE(slot->IsWindowVisible());
    // With no modal loop to end, Enter only hides the window; the object stays usable until
    // DestroyWindow.
    slot->PressEnter();
    EXPECT_TRUE(slot->IsWindow());
    EXPECT_FALSE(slot->IsWindowVisible());
    slot->DestroyWindow();
    EXPECT_EQ(slot, nullptr);
}

// Horizontal units are quarters of the character width and vertical units eighths of its height: 8
// * 6 / 4 = 12 and 16 * 12 / 8 = 24. Halves round up, as 218 * 7 / 4 = 381.5 becomes 382.
TEST(DialogUnits, ScaleWithTheFont) {
    EXPECT_EQ(DialogUnitsToPixels(Rect{0, 0, 8, 16}, 6, 12), (Rect{0, 0, 12, 24}));
    EXPECT_EQ(DialogUnitsToPixels(Rect{4, 8, 218, 100}, 7, 14), (Rect{7, 14, 382, 175}));
}

}  // namespace
