/*
 * Drives the heading dialog as a user would and compares its lists, its messages and the stored
 * sets. A test writes its settings, queues the answers it needs and calls Run, which registers the
 * actions and opens the dialog; the actions run inside DoModal and end by closing it. SetUp
 * records the text of each message box in messages and takes the reply from the front of answers,
 * so the order of both matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "HeadingFixture.h"
#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/Controls.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "support/Keys.h"
#include "tables/HeadingDlg.h"

using namespace platform;

namespace {

class HeadingDlgTest : public HeadingFixture {
protected:
    void SetUp() override {
        HeadingFixture::SetUp();
        Automation::SetEnabled(true);
        // An empty queue answers IDOK. Tests therefore queue something only where a question needs
        // Yes or No.
        Automation::OnMessageBox([this](const MessageBoxCall& call) {
            messages.push_back(call.text);
            return answers.empty() ? IDOK : Next();
        });
    }
    int Next() {
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // Runs the dialog with `steps` as the user's actions.
    int Run(std::function<void(Dialog&)> steps) {
        Automation::OnDialog(CHeadingDlg::kTemplateId, std::move(steps));
        CHeadingDlg dialog(nullptr);
        return dialog.DoModal();
    }
    // Reads the field identifiers from the item data, in list order, so the checks do not depend
    // on the text of the lines.
    static std::vector<int> SetFields(Dialog& d) {
        std::vector<int> ids;
        auto* list = d.Item<ListBox>(CHeadingDlg::kSetFields);
        for (int i = 0; i < list->GetCount(); ++i) ids.push_back(int(list->GetItemData(i)));
        return ids;
    }
    static void Notify(Dialog& d, UINT id, UINT code) { d.SendMessage(WM_COMMAND, MAKEWPARAM(int(id), int(code)), 0); }
    // A list box sends no LBN_SELCHANGE when a program sets its selection, so the notification a
    // click would cause is sent by hand; without it the dialog would not learn of the new line.
    static void SelectLine(Dialog& d, int line) {
        d.Item<ListBox>(CHeadingDlg::kSetFields)->SetCurSel(line);
        Notify(d, CHeadingDlg::kSetFields, LBN_SELCHANGE);
    }
    // Selects fields of the all-fields list (line = identifier - 1).
    static void PickFields(Dialog& d, std::initializer_list<int> ids) {
        auto* all = d.Item<ListBox>(CHeadingDlg::kAllFields);
        // Index -1 clears the whole multiple selection, which would otherwise keep the fields of
        // an earlier call.
        all->SetSel(-1, false);
        for (int id : ids) all->SetSel(id - 1, true);
    }

    std::vector<std::string> messages;
    std::vector<int> answers;
};

TEST_F(HeadingDlgTest, OpensOnTheFirstSetAndSavesAddedFields) {
    WriteSettings("常用= 1 2 6\r\n期货= 11 13\r\n");
    const int result = Run([](Dialog& d) {
        EXPECT_EQ(d.Item<ListBox>(CHeadingDlg::kAllFields)->GetCount(), 47);
        EXPECT_EQ(d.Item<ComboBox>(CHeadingDlg::kSets)->GetCount(), 2);
        EXPECT_EQ(SetFields(d), (std::vector<int>{1, 2, 6}));
        EXPECT_FALSE(d.GetDlgItem(CHeadingDlg::kSave)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(CHeadingDlg::kAddSet)->IsWindowEnabled());
        PickFields(d, {7, 8});
        EXPECT_TRUE(d.ClickButton(CHeadingDlg::kAdd));
        EXPECT_EQ(SetFields(d), (std::vector<int>{1, 2, 6, 7, 8}));
        EXPECT_TRUE(d.ClickButton(CHeadingDlg::kSave));
        EXPECT_FALSE(d.GetDlgItem(CHeadingDlg::kSave)->IsWindowEnabled());
        d.PressEnter();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(StoredSet("常用"), "1 2 6 7 8");
    EXPECT_EQ(HeadingSets().values[0], " 1 2 6 7 8");
}

TEST_F(HeadingDlgTest, AFieldAlreadyInTheSetStopsTheAddition) {
    WriteSettings("常用= 1 2 6\r\n");
    Run([](Dialog& d) {
        // Field 2 comes first in list order and is already in the set, so 9 behind it is not added
        // either.
        PickFields(d, {2, 9});
        d.ClickButton(CHeadingDlg::kAdd);
        EXPECT_EQ(SetFields(d), (std::vector<int>{1, 2, 6}));
        // Fields are added in the order of the list: 3, then 6 stops it before 9.
        PickFields(d, {9, 6, 3});
        d.ClickButton(CHeadingDlg::kAdd);
        EXPECT_EQ(SetFields(d), (std::vector<int>{1, 2, 6, 3}));
        d.PressEscape();
    });
    EXPECT_EQ(StoredSet("常用"), "1 2 6");
}

TEST_F(HeadingDlgTest, RemovingAndClosingAsksToSave) {
    WriteSettings("常用= 1 2 6\r\n");
    answers = {IDYES};
    Run([](Dialog& d) {
        SelectLine(d, 1);
        d.ClickButton(CHeadingDlg::kRemove);
        EXPECT_EQ(SetFields(d), (std::vector<int>{1, 6}));
        EXPECT_TRUE(d.GetDlgItem(CHeadingDlg::kSave)->IsWindowEnabled());
        d.PressEnter();
    });
    EXPECT_EQ(messages, std::vector<std::string>{"原抬头设定已经改变。\n保存吗？"});
    EXPECT_EQ(StoredSet("常用"), "1 6");
}

TEST_F(HeadingDlgTest, ANewSetIsStoredAtOnceAndANameIsNotTakenTwice) {
    WriteSettings("常用= 1 2 6\r\n");
    Run([](Dialog& d) {
        d.SetDlgItemText(CHeadingDlg::kNewName, "常用");
        EXPECT_TRUE(d.ClickButton(CHeadingDlg::kAddSet));
        EXPECT_EQ(d.GetDlgItemText(CHeadingDlg::kNewName), "");
        d.SetDlgItemText(CHeadingDlg::kNewName, "新的");
        EXPECT_TRUE(d.ClickButton(CHeadingDlg::kAddSet));
        EXPECT_EQ(d.Item<ComboBox>(CHeadingDlg::kSets)->GetCount(), 2);
        EXPECT_EQ(d.Item<ComboBox>(CHeadingDlg::kSets)->GetCurSel(), 1);
        EXPECT_TRUE(SetFields(d).empty());
        d.PressEscape();
    });
    EXPECT_EQ(messages, (std::vector<std::string>{"本名字已存在，\n请换一个抬头名。", "要添加新抬头吗?"}));
    // Reading the sets again shows that the new one was stored without a save: the dialog was left
    // with Escape.
    ReloadHeadingSets();
    EXPECT_EQ(HeadingSets().names, (std::vector<std::string>{"常用", "新的"}));
    EXPECT_EQ(StoredSet("常用"), "1 2 6");
}

TEST_F(HeadingDlgTest, DeletingASetShowsTheFirstRemaining) {
    WriteSettings("常用= 1 2 6\r\n期货= 11 13\r\n");
    // No keeps both sets. The first Yes removes 常用 and brings up 期货 with 11 and 13; the second
    // removes that too, leaving an empty list and the delete button disabled.
    answers = {IDNO, IDYES, IDYES};
    Run([](Dialog& d) {
        d.ClickButton(CHeadingDlg::kDeleteSet);  // answered no
        EXPECT_EQ(d.Item<ComboBox>(CHeadingDlg::kSets)->GetCount(), 2);
        d.ClickButton(CHeadingDlg::kDeleteSet);
        EXPECT_EQ(d.Item<ComboBox>(CHeadingDlg::kSets)->GetCount(), 1);
        EXPECT_EQ(SetFields(d), (std::vector<int>{11, 13}));
        d.ClickButton(CHeadingDlg::kDeleteSet);
        EXPECT_FALSE(d.GetDlgItem(CHeadingDlg::kDeleteSet)->IsWindowEnabled());
        EXPECT_TRUE(SetFields(d).empty());
        d.PressEscape();
    });
    EXPECT_EQ(messages.front(), "常用将被删除!");
    EXPECT_EQ(StoredSet("常用"), "(none)");
    EXPECT_EQ(StoredSet("期货"), "(none)");
}

TEST_F(HeadingDlgTest, ChangingTheSetAsksAboutUnsavedChanges) {
    WriteSettings("常用= 1 2 6\r\n期货= 11 13\r\n");
    // No drops the added field 9 and the change with it, so the Enter at the end asks nothing and
    // only one message is recorded.
    answers = {IDNO};
    Run([](Dialog& d) {
        PickFields(d, {9});
        d.ClickButton(CHeadingDlg::kAdd);
        d.Item<ComboBox>(CHeadingDlg::kSets)->SetCurSel(1);
        Notify(d, CHeadingDlg::kSets, CBN_SELCHANGE);
        EXPECT_EQ(SetFields(d), (std::vector<int>{11, 13}));
        EXPECT_FALSE(d.GetDlgItem(CHeadingDlg::kSave)->IsWindowEnabled());
        d.PressEnter();
    });
    // This question ends in an ASCII question mark, the one on closing in a full-width one, which
    // tells the two paths apart.
    EXPECT_EQ(messages, std::vector<std::string>{"原抬头设定已经改变。\n保存吗?"});
    EXPECT_EQ(StoredSet("常用"), "1 2 6");
}

TEST_F(HeadingDlgTest, ASixtyFifthFieldIsRefusedWithAMessage) {
    std::string many;
    // A stored set may repeat a field, unlike additions made in the dialog. Of the 65 entries 64
    // are loaded, and the last one gives a single message.
    for (int i = 0; i < 65; ++i) many += " 5";
    WriteSettings("多= " + many + "\r\n");
    Run([](Dialog& d) {
        EXPECT_EQ(SetFields(d).size(), 64u);
        d.PressEscape();
    });
    EXPECT_EQ(messages, std::vector<std::string>{"设置抬头增加字段出错"});
}

TEST_F(HeadingDlgTest, WidthOfEveryEntryIncludingTheFirstIsKept) {
    WriteSettings("常用= 1 2 6\r\n");
    Run([](Dialog& d) {
        SelectLine(d, 0);
        EXPECT_EQ(d.GetDlgItemText(CHeadingDlg::kWidth), "8");
        d.SetDlgItemText(CHeadingDlg::kWidth, "12");
        SelectLine(d, 1);
        EXPECT_EQ(d.GetDlgItemText(CHeadingDlg::kWidth), "9");
        d.SetDlgItemText(CHeadingDlg::kWidth, "100");
        SelectLine(d, 0);
        EXPECT_EQ(d.GetDlgItemText(CHeadingDlg::kWidth), "12");
        SelectLine(d, 1);
        EXPECT_EQ(d.GetDlgItemText(CHeadingDlg::kWidth), "100");
        d.PressEscape();
    });
}

// A width over 100 is refused with the standard range message: the line
// stays selected, the width box keeps the focus, and OK does not close.
TEST_F(HeadingDlgTest, AWidthOver100IsRefusedWithTheRangeMessage) {
    WriteSettings("常用= 1 2 6\r\n");
    const int result = Run([&](Dialog& d) {
        SelectLine(d, 1);
        d.SetFocusTo(CHeadingDlg::kWidth);
        d.SetDlgItemText(CHeadingDlg::kWidth, "");
        TypeText(d, "101");
        SelectLine(d, 0);
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(d.Item<ListBox>(CHeadingDlg::kSetFields)->GetCurSel(), 1) << "the line being corrected";
        EXPECT_EQ(d.FocusedItem(), CHeadingDlg::kWidth);
        PressKey(d, Qt::Key_Return);
        EXPECT_EQ(messages.size(), 2u);
        EXPECT_FALSE(d.Ended());
        // With 100 in the box the same Enter passes the check and closes with IDOK; no third
        // message follows.
        d.SetDlgItemText(CHeadingDlg::kWidth, "");
        TypeText(d, "100");
        PressKey(d, Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "请输入一个在 0 和 100 之间的整数。");
    EXPECT_EQ(messages[1], messages[0]);
}

// While the name box has the focus Enter adds the set typed there.
TEST_F(HeadingDlgTest, EnterInTheNameBoxAddsTheSet) {
    WriteSettings("常用= 1 2 6\r\n");
    const int result = Run([&](Dialog& d) {
        // Focus comes and goes only in a window on the screen.
        d.ShowWindow(SW_SHOW);
        d.Widget()->activateWindow();
        Application::PumpEvents(0.05);
        // The default button moves from OK to the add button with the focus, so the Enter below
        // adds the set instead of closing the dialog.
        EXPECT_EQ(d.GetDefID(), UINT(IDOK));
        d.SetFocusTo(CHeadingDlg::kNewName);
        EXPECT_EQ(d.GetDefID(), CHeadingDlg::kAddSet);
        TypeText(d, "新的");
        EXPECT_TRUE(d.GetDlgItem(CHeadingDlg::kAddSet)->IsWindowEnabled());
        PressKey(d, Qt::Key_Return);
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(d.Item<ComboBox>(CHeadingDlg::kSets)->GetCount(), 2);
        PressKey(d, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(messages, std::vector<std::string>{"要添加新抬头吗?"});
    ReloadHeadingSets();
    EXPECT_EQ(HeadingSets().names, (std::vector<std::string>{"常用", "新的"}));
}

TEST_F(HeadingDlgTest, WithoutSettingsFileThereAreNoSets) {
    // A missing file counts as no sets: the dialog opens without a message, and the delete button
    // is disabled as there is nothing to delete.
    Run([](Dialog& d) {
        EXPECT_EQ(d.Item<ComboBox>(CHeadingDlg::kSets)->GetCount(), 0);
        EXPECT_FALSE(d.GetDlgItem(CHeadingDlg::kDeleteSet)->IsWindowEnabled());
        d.PressEscape();
    });
    EXPECT_TRUE(messages.empty());
}

}  // namespace
