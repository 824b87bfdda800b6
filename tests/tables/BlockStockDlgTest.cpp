// The own-list and block editors driven as the user drives them, with km.cfg
// compared after each step.
#include <gtest/gtest.h>

#include "ListDialogFixture.h"
#include "tables/BlockStockDlg.h"
#include "tables/ContractLists.h"

using namespace platform;

namespace {

// Entries are stored out of code order: 名称03 precedes 名称01 here, yet the member list shows 600002
// before 600006. 金融板块 is kept in [金融], while 空板 has an empty value and so no section.
const char* const kSettings =
    "[自选股]\r\n名称03=600006\r\n名称01=600002\r\n"
    "[Block]\r\n金融板块=金融\r\n能源=能源\r\n空板=\r\n"
    "[金融]\r\n名称05=600010\r\n"
    "[能源]\r\n布油=BR0001\r\n名称02=600004\r\n";

class StockListDlgTest : public ListDialogFixture {
protected:
    void SetUp() override {
        ListDialogFixture::SetUp();
        LoadContracts(StandardContracts());
        WriteSettings(kSettings);
    }
    // The steps are registered before DoModal because they run while it is active. Each set of
    // steps in these tests ends by closing the dialog itself.
    template <class Dlg>
    int Run(UINT templateId, std::function<void(Dialog&)> steps) {
        Automation::OnDialog(templateId, std::move(steps));
        Dlg dialog(nullptr, tables);
        return dialog.DoModal();
    }
    int RunOwnList(std::function<void(Dialog&)> steps) { return Run<CMyStockDlg>(IDD_MY_STOCK, std::move(steps)); }
    int RunBlocks(std::function<void(Dialog&)> steps) { return Run<CBlockStockDlg>(IDD_BLOCK_STOCK, std::move(steps)); }

    static ListBox* All(Dialog& d) { return d.Item<ListBox>(IDC_STOCK_ALL); }
    static ListBox* Members(Dialog& d) { return d.Item<ListBox>(IDC_STOCK_MEMBERS); }
    static ComboBox* Blocks(Dialog& d) { return d.Item<ComboBox>(IDC_BLOCK_NAMES); }
    static bool Enabled(Dialog& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // The old text is cleared first because the typed characters would otherwise join it, and the
    // focus is set because TypeInFocus is given no control: it types wherever the focus is.
    static void Search(Dialog& d, const std::string& typed) {
        d.SetDlgItemText(IDC_STOCK_SEARCH, "");
        d.SetFocusTo(IDC_STOCK_SEARCH);
        TypeInFocus(d, typed);
    }
    // Finds by typing, then double-clicks the contract found.
    static void Add(Dialog& d, const std::string& typed) {
        // The double click names no line, so it acts on the line the search has selected. A search
        // that lands on a neighbour would add that neighbour.
        Search(d, typed);
        DoubleClick(All(d));
    }
    static void RemoveMember(Dialog& d, int line) {
        Key(Members(d), Qt::Key_Home);
        for (int i = 0; i < line; ++i) Key(Members(d), Qt::Key_Down);
        DoubleClick(Members(d));
    }
    // Builds a line as the lists show it, with widths counted in GBK bytes. 名称01 takes six bytes,
    // two for each Chinese character, so two blanks bring it to 8; 布油 takes four and gets four.
    static std::string Member(const char* code, const char* name) {
        return contract_lists::Padded(code, 6) + "\t" + contract_lists::Padded(name, 8);
    }
    static void NewBlock(Dialog& d, const std::string& name) {
        Type(d.GetDlgItem(IDC_BLOCK_NEW_NAME), name);
        d.ClickButton(IDC_BLOCK_NEW);
    }
};

TEST_F(StockListDlgTest, TheOwnListOpensInPinyinModeAndSearchesBothForms) {
    struct Case {
        bool byCode;
        const char* typed;
        const char* found;
    };
    // A search lands on the first item that is not below the typed text: 600099 matches no code
    // and finds the next higher one, 600100. The cases by code come last, because the loop
    // switches to code mode once and never back.
    const Case cases[] = {
        {false, "mc05", "MC05"},  // lower case finds the upper-case abbreviation
        {false, "mc1", "MC10"},   // padded: before MC10
        {false, "by", "BY"},      // an abbreviation of two letters
        {false, "zz", "MC24"},    // after every item: the last one
        {true, "600010", "600010"},
        {true, "600", "600000"},  // padded with blanks, before every code beginning with 600
        {true, "60004", "600040"},
        {true, "600099", "600100"},
    };
    RunOwnList([&](Dialog& d) {
        EXPECT_EQ(d.Item<Button>(IDC_STOCK_BY_PINYIN)->GetCheck(), 1);
        EXPECT_EQ(All(d)->GetCount(), 27);  // markets 1 and 3, not market 2
        EXPECT_EQ(All(d)->GetText(0), "BY  \t布油    ");
        EXPECT_EQ(Items(Members(d)), (std::vector<std::string>{Member("600002", "名称01"), Member("600006", "名称03")}));
        EXPECT_EQ(Members(d)->GetCurSel(), 0);
        EXPECT_FALSE(Enabled(d, IDC_STOCK_SAVE));
        EXPECT_TRUE(Enabled(d, IDC_STOCK_DELETE_ALL));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            if (c.byCode && d.Item<Button>(IDC_STOCK_BY_CODE)->GetCheck() == 0) {
                EXPECT_TRUE(d.ClickButton(IDC_STOCK_BY_CODE));
                EXPECT_EQ(d.FocusedItem(), UINT(IDC_STOCK_SEARCH));
                EXPECT_EQ(All(d)->GetText(0), "600000\t名称00  ");
            }
            Search(d, c.typed);
            EXPECT_EQ(contract_lists::ItemCode(All(d)->GetText()), c.found);
            EXPECT_EQ(All(d)->GetTopIndex(), All(d)->GetCurSel());
        }
        d.PressEscape();
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(StockListDlgTest, AddedContractsAreTheItemsOwnAndOneNameIsListedOnce) {
    RunOwnList([&](Dialog& d) {
        Add(d, "dupl");  // contract 26 has the name of contract 0
        // The code is 600100, not the 600000 of the contract sharing the name, and code order puts
        // it third.
        EXPECT_EQ(Members(d)->GetText(2), Member("600100", "名称00"));
        EXPECT_EQ(d.GetDlgItemText(IDC_STOCK_SEARCH), "");
        EXPECT_TRUE(Enabled(d, IDC_STOCK_SAVE));
        // Both are refused by name. 600000 itself is not in the list, but its name 名称00 is now
        // taken by 600100, and the name is the key under which km.cfg stores a member.
        Add(d, "mc00");
        Add(d, "mc01");
        EXPECT_EQ(messages, (std::vector<std::string>{"名称00已在用户自选股列表中", "名称01已在用户自选股列表中"}));
        EXPECT_EQ(Members(d)->GetCount(), 3);
        // Enter in the search edit adds what the search found.
        d.SetFocusTo(IDC_STOCK_SEARCH);
        Focus(d.GetDlgItem(IDC_STOCK_SEARCH), true);
        // The default button follows the focus: Add while the search edit has it, an idle button
        // otherwise. So Enter adds mc07 here, and the later PressEnter does not close the dialog.
        EXPECT_EQ(d.GetDefID(), UINT(IDC_STOCK_ADD));
        TypeInFocus(d, "mc07");
        Key(d.GetDlgItem(IDC_STOCK_SEARCH), Qt::Key_Return);
        EXPECT_EQ(Members(d)->GetCount(), 4);
        EXPECT_FALSE(d.Ended());
        Focus(d.GetDlgItem(IDC_STOCK_SEARCH), false);
        EXPECT_EQ(d.GetDefID(), UINT(IDC_STOCK_IDLE));
        d.PressEnter();
        EXPECT_FALSE(d.Ended());
        RemoveMember(d, 0);
        EXPECT_EQ(Section("自选股"), "名称03=600006;名称01=600002;");  // nothing written before the save
        EXPECT_TRUE(d.ClickButton(IDC_STOCK_SAVE));
        EXPECT_FALSE(Enabled(d, IDC_STOCK_SAVE));
        d.ClickButton(IDC_STOCK_CLOSE);
    });
    // Keys are the names, split at the TAB, in list order.
    EXPECT_EQ(Section("自选股"), "名称03=600006;名称07=600014;名称00=600100;");
}

TEST_F(StockListDlgTest, RemoveAllAsksFirst) {
    answers = {IDNO, IDYES};
    RunOwnList([&](Dialog& d) {
        d.ClickButton(IDC_STOCK_DELETE_ALL);
        EXPECT_EQ(Members(d)->GetCount(), 2);
        d.ClickButton(IDC_STOCK_DELETE_ALL);
        EXPECT_EQ(Members(d)->GetCount(), 0);
        EXPECT_FALSE(Enabled(d, IDC_STOCK_DELETE_ALL));
        d.ClickButton(IDC_STOCK_SAVE);
        d.PressEscape();
    });
    EXPECT_EQ(messages, (std::vector<std::string>(2, "真的要删除所有板块股\n设定么？")));
    // Saving an empty list removes the section. "(none)" differs from the empty string, which
    // Section gives for a section that exists without keys, as [Block] does once all its blocks
    // are deleted.
    EXPECT_EQ(Section("自选股"), "(none)");
}

TEST_F(StockListDlgTest, ClosingAfterAChangeAsksOnce) {
    struct Case {
        const char* how;
        std::deque<int> answers;
        int result;
        const char* stored;
    };
    // Yes saves the shortened list, No leaves the file as it was, and both close. Cancel keeps the
    // dialog open with its change, so the second case asks again and saves then. The result
    // follows the way of closing, not the answer.
    const Case cases[] = {
        {"close box", {IDNO}, IDCANCEL, "名称03=600006;名称01=600002;"},
        {"close box", {IDCANCEL, IDYES}, IDCANCEL, "名称03=600006;"},
        {"escape", {IDNO}, IDCANCEL, "名称03=600006;名称01=600002;"},
        {"close button", {IDYES}, IDOK, "名称03=600006;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        WriteSettings(kSettings);
        answers = c.answers;
        messages.clear();
        const int result = RunOwnList([&](Dialog& d) {
            RemoveMember(d, 0);
            const std::string how = c.how;
            for (std::size_t i = 0; i < c.answers.size() && !d.Ended(); ++i) {
                if (how == "close box") d.SendMessage(WM_CLOSE);
                else if (how == "escape") Key(d.GetDlgItem(IDC_STOCK_SEARCH), Qt::Key_Escape);
                else d.ClickButton(IDC_STOCK_CLOSE);
            }
            EXPECT_TRUE(d.Ended());
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(messages, std::vector<std::string>(c.answers.size(), "用户股设定已经改变。\n想保存设定么？"));
        EXPECT_EQ(Section("自选股"), c.stored);
    }
}

TEST_F(StockListDlgTest, BlocksSwitchAskingAboutChangesAndSaveToTheirSections) {
    answers = {IDNO, IDYES};
    RunBlocks([&](Dialog& d) {
        EXPECT_EQ(Entries(Blocks(d)), (std::vector<std::string>{"金融板块", "能源    ", "空板    "}));
        EXPECT_EQ(Items(Members(d)), std::vector<std::string>{Member("600010", "名称05")});
        EXPECT_TRUE(Enabled(d, IDC_BLOCK_DELETE));
        EXPECT_FALSE(Enabled(d, IDC_BLOCK_NEW));
        // Typing into the combobox is undone.
        Type(Blocks(d), "x");
        EXPECT_EQ(Blocks(d)->GetText(), "金融板块");
        Add(d, "mc09");
        Choose(Blocks(d), 1);  // No: the addition is dropped
        // The list is that of 能源, in code order although km.cfg has 布油 first. Save is disabled
        // again because the dropped change no longer counts.
        EXPECT_EQ(Items(Members(d)), (std::vector<std::string>{Member("600004", "名称02"), Member("BR0001", "布油")}));
        EXPECT_FALSE(Enabled(d, IDC_STOCK_SAVE));
        RemoveMember(d, 1);
        Choose(Blocks(d), 2);  // Yes: 能源 is saved first
        EXPECT_EQ(Members(d)->GetCount(), 0);
        EXPECT_FALSE(Enabled(d, IDC_STOCK_DELETE_ALL));
        // A block without a section has nothing to save to.
        Add(d, "mc09");
        // The click leaves the change unsaved, so Escape still asks; both earlier answers are used
        // up by then, hence the new one.
        d.ClickButton(IDC_STOCK_SAVE);
        answers = {IDNO};
        d.PressEscape();
    });
    EXPECT_EQ(messages, (std::vector<std::string>{"本板块用户股设定已经改变。\n想保存设定么？",
                                                  "本板块用户股设定已经改变。\n想保存设定么？",
                                                  "用户股设定已经改变。\n想保存设定么？"}));
    EXPECT_EQ(Section("金融"), "名称05=600010;");
    EXPECT_EQ(Section("能源"), "名称02=600004;");
}

TEST_F(StockListDlgTest, NewBlocksGetUniqueSectionsOfWholeCharacters) {
    // A section is named after the first two bytes of the block name, cut back to whole
    // characters, with a number added when that is taken. With AB and AB3 in use, AB二 gets AB1 and
    // AB四 then gets AB2.
    WriteSettings("[Block]\r\nAB一=AB\r\nAB三=AB3\r\n空板=\r\n[AB]\r\n[AB3]\r\n");
    struct Step {
        const char* typed;
        std::vector<std::string> messages;  // questions answered OK
        const char* added;                  // the [Block] line written, or nullptr
    };
    // AB一 is refused before any question, whereas 空板, listed without a section, is refused only
    // after the user has agreed. A name of blanks is dropped in silence.
    const Step steps[] = {
        // Two blocks already, and AB3 taken: the smallest free number.
        {"AB二", {"真的要添加新板块\"AB二    \"么?"}, "AB二=AB1;"},
        {"AB四", {"真的要添加新板块\"AB四    \"么?"}, "AB四=AB2;"},
        {"A甲", {"真的要添加新板块\"A甲     \"么?"}, "A甲=A;"},  // two bytes would split 甲
        {"AB一", {"本名字系统在使用,或已存在这个板块，\n请换一个板块名。"}, nullptr},
        {"空板", {"真的要添加新板块\"空板    \"么?", "空板    已经存在!"}, nullptr},
        {"        ", {}, nullptr},
    };
    RunBlocks([&](Dialog& d) {
        std::string expected = "AB一=AB;AB三=AB3;空板=;";
        for (const Step& step : steps) {
            SCOPED_TRACE(step.typed);
            messages.clear();
            NewBlock(d, step.typed);
            EXPECT_EQ(messages, step.messages);
            if (step.added) expected += step.added;
            EXPECT_EQ(Section("Block"), expected);
            EXPECT_EQ(d.GetDlgItemText(IDC_BLOCK_NEW_NAME), "");
        }
        // Three blocks from the file and three added give indexes 0 to 5. The refused names did
        // not move the selection.
        EXPECT_EQ(Blocks(d)->GetCurSel(), 5);
        EXPECT_EQ(Blocks(d)->GetLBText(5), "A甲     ");
        // The new block's section is made by its first save.
        Add(d, "mc03");
        d.ClickButton(IDC_STOCK_SAVE);
        EXPECT_EQ(Section("A"), "名称03=600006;");
        Focus(d.GetDlgItem(IDC_BLOCK_NEW_NAME), true);
        EXPECT_EQ(d.GetDefID(), UINT(IDC_BLOCK_NEW));
        Focus(d.GetDlgItem(IDC_BLOCK_NEW_NAME), false);
        d.PressEscape();
    });
}

TEST_F(StockListDlgTest, DeletingTheLastBlockEmptiesTheComboboxAndDisablesDelete) {
    WriteSettings("[Block]\r\n甲=甲\r\n乙=乙\r\n[甲]\r\n名称01=600002\r\n[乙]\r\n");
    // No keeps 甲; the two Yes answers then delete 甲 and 乙 in turn, since a remaining block is
    // selected after the first deletion.
    answers = {IDNO, IDYES, IDYES};
    RunBlocks([&](Dialog& d) {
        d.ClickButton(IDC_BLOCK_DELETE);
        EXPECT_EQ(Section("甲"), "名称01=600002;");
        d.ClickButton(IDC_BLOCK_DELETE);
        EXPECT_EQ(Section("甲"), "(none)");
        EXPECT_EQ(Entries(Blocks(d)), std::vector<std::string>{"乙      "});
        d.ClickButton(IDC_BLOCK_DELETE);
        EXPECT_EQ(Blocks(d)->GetCount(), 0);
        EXPECT_FALSE(Enabled(d, IDC_BLOCK_DELETE));
        Add(d, "mc01");
        EXPECT_EQ(messages.back(), "当前还没有选定板块");
        EXPECT_EQ(Members(d)->GetCount(), 0);
        d.PressEscape();
    });
    EXPECT_EQ(messages[0], "甲      将被删除!");
    // [Block] itself stays as an empty section, while the sections of the deleted blocks are gone.
    EXPECT_EQ(Section("Block"), "");
    EXPECT_EQ(Section("乙"), "(none)");
}

TEST_F(StockListDlgTest, WithoutTheSettingsFileNothingIsWritten) {
    // The fixture has just written km.cfg. Removing it before the dialogs open makes them start
    // with empty lists.
    std::filesystem::remove(NativePath(".\\km.cfg"));
    RunOwnList([&](Dialog& d) {
        EXPECT_EQ(Members(d)->GetCount(), 0);
        Add(d, "mc01");
        d.ClickButton(IDC_STOCK_SAVE);
        d.PressEscape();
    });
    RunBlocks([&](Dialog& d) {
        EXPECT_EQ(Blocks(d)->GetCount(), 0);
        NewBlock(d, "甲");
        Add(d, "mc01");
        d.ClickButton(IDC_STOCK_SAVE);
        d.ClickButton(IDC_BLOCK_DELETE);
        d.PressEscape();
    });
    EXPECT_FALSE(FileExists(".\\km.cfg"));
}

}  // namespace
