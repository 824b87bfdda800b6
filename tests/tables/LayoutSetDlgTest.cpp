// The layout editor driven as the user drives it, with km.cfg compared after
// each step.
#include <gtest/gtest.h>

#include "ListDialogFixture.h"
#include "tables/ContractLists.h"
#include "tables/LayoutSetDlg.h"

using namespace platform;

namespace {

// The notify window: counts the layouts-changed messages.
class Listener : public Wnd {
public:
    // Compared with the number of saves and deletions a test made.
    int changes = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kLayoutsChangedMessage) {
            ++changes;
            return 0;
        }
        return Wnd::WindowProc(msg, wParam, lParam);
    }
};

// A layout's value names the section with its members and, after a blank, the index of its heading
// set: "ZXBM 3" means section [ZXBM] and set 3, 指数. The member values are indexes into the
// contract table, which has 28 entries here. BRENT has no heading index, and [ZXBM] holds two
// values that name no contract.
const char* const kSettings =
    "[交易所]\r\n伦敦石油=IP 01 0\r\n纽约商品=NY 02 0\r\n"
    "[抬头]\r\n综合= 2 3\r\n期货= 2 3 10\r\n现货= 1\r\n指数= 1 2\r\n"
    "[自定版面]\r\n自选版面=ZXBM 3\r\n伦敦原油=BRENT\r\n"
    "[ZXBM]\r\n1=3\r\n2=0\r\n3=999\r\n4=abc\r\n5=27\r\n"
    "[BRENT]\r\n0=1\r\n";

class LayoutSetDlgTest : public ListDialogFixture {
protected:
    void SetUp() override {
        ListDialogFixture::SetUp();
        LoadContracts(StandardContracts());
        WriteSettings(kSettings);
    }
    // Runs one dialog from opening to close and returns its result. The steps are registered
    // before DoModal, which carries them out, so they must end the dialog themselves, mostly with
    // PressEscape. The tables and the listener belong to the fixture and keep their state after
    // the dialog is gone.
    int Run(std::function<void(Dialog&)> steps) {
        Automation::OnDialog(IDD_LAYOUT_SET, std::move(steps));
        CLayoutSetDlg dialog(&listener, tables);
        return dialog.DoModal();
    }
    // The list text for a contract, given its index in the table, as the list boxes are expected
    // to show it.
    std::string Item(int contract) const { return contract_lists::CodeItem(tables.Contracts()[std::size_t(contract)]); }
    static ListBox* Members(Dialog& d) { return d.Item<ListBox>(IDC_LAYOUT_MEMBERS); }
    static ListBox* All(Dialog& d) { return d.Item<ListBox>(IDC_LAYOUT_CONTRACTS); }
    static ComboBox* Names(Dialog& d) { return d.Item<ComboBox>(IDC_LAYOUT_NAMES); }
    static bool Enabled(Dialog& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // Selects a member with the arrow keys and double-clicks it.
    static void RemoveMember(Dialog& d, int line) {
        Key(Members(d), Qt::Key_Home);
        for (int i = 0; i < line; ++i) Key(Members(d), Qt::Key_Down);
        DoubleClick(Members(d));
    }
    // Types a code into the search edit (which has the focus after each
    // fill of the contract list) and double-clicks what it found.
    static void AddByCode(Dialog& d, const std::string& code) {
        // The focus is set explicitly because TypeInFocus sends the keys to whichever control has
        // it.
        d.SetFocusTo(IDC_LAYOUT_SEARCH);
        TypeInFocus(d, code);
        DoubleClick(All(d));
    }
    static void NewLayout(Dialog& d, const std::string& name) {
        Type(d.GetDlgItem(IDC_LAYOUT_NEW_NAME), name);
        d.ClickButton(IDC_LAYOUT_NEW);
    }

    Listener listener;
};

TEST_F(LayoutSetDlgTest, OpensOnTheFirstLayoutWithItsHeadingSetAndValidIndexes) {
    Run([this](Dialog& d) {
        EXPECT_EQ(Entries(Names(d)), (std::vector<std::string>{"自选版面", "伦敦原油"}));
        EXPECT_EQ(Entries(d.Item<ComboBox>(IDC_LAYOUT_EXCHANGES)), (std::vector<std::string>{"伦敦石油", "纽约商品"}));
        // The first exchange lists market 1: contracts 0 to 24 and 27. Contracts 25 and 26 belong
        // to markets 2 and 3.
        EXPECT_EQ(All(d)->GetCount(), 26);
        EXPECT_EQ(d.FocusedItem(), UINT(IDC_LAYOUT_SEARCH));
        EXPECT_EQ(d.Item<ComboBox>(IDC_LAYOUT_HEADINGS)->GetCurSel(), 3);
        // Index 0 is listed; 999 (beyond the table) and "abc" are not.
        EXPECT_EQ(Items(Members(d)), (std::vector<std::string>{Item(3), Item(0), Item(27)}));
        // The item data is the contract's index in the table, so a valid 0 must not be taken for
        // an empty entry.
        EXPECT_EQ(Members(d)->GetItemData(1), 0);
        EXPECT_FALSE(Enabled(d, IDC_LAYOUT_SAVE));
        EXPECT_TRUE(Enabled(d, IDC_LAYOUT_DELETE));
        EXPECT_TRUE(Enabled(d, IDC_LAYOUT_DELETE_ALL));
        RemoveMember(d, 0);
        EXPECT_TRUE(Enabled(d, IDC_LAYOUT_SAVE));
        EXPECT_EQ(Section("ZXBM"), "1=3;2=0;3=999;4=abc;5=27;");  // nothing written before the save
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_SAVE));
        // A save rewrites the whole section with keys counted from 0. After contract 3 is removed,
        // 0 and 27 remain, and the entries 999 and abc, which were never listed, are gone from the
        // file.
        EXPECT_EQ(Section("ZXBM"), "0=0;1=27;");
        EXPECT_FALSE(Enabled(d, IDC_LAYOUT_SAVE));
        EXPECT_EQ(listener.changes, 1);
        d.PressEscape();
    });
    EXPECT_EQ(Section("自定版面"), "自选版面=ZXBM 3;伦敦原油=BRENT;");
    EXPECT_TRUE(messages.empty());
}

TEST_F(LayoutSetDlgTest, AValueWithoutHeadingLoadsSetZeroAndTheFirstSaveWritesTheChoice) {
    Run([this](Dialog& d) {
        Choose(Names(d), 1);
        EXPECT_EQ(d.Item<ComboBox>(IDC_LAYOUT_HEADINGS)->GetCurSel(), 0);
        EXPECT_EQ(Items(Members(d)), (std::vector<std::string>{Item(1)}));
        // A new choice of heading set alone makes the layout count as changed. The save then adds
        // the index to the value, so BRENT becomes "BRENT 2", while the member section keeps its
        // single entry.
        Choose(d.Item<ComboBox>(IDC_LAYOUT_HEADINGS), 2);
        EXPECT_TRUE(Enabled(d, IDC_LAYOUT_SAVE));
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_SAVE));
        d.ClickButton(IDC_LAYOUT_CLOSE);
    });
    EXPECT_EQ(Section("自定版面"), "自选版面=ZXBM 3;伦敦原油=BRENT 2;");
    EXPECT_EQ(Section("BRENT"), "0=1;");
    // The frame's copies were read again with the rewritten value.
    EXPECT_EQ(tables.LayoutValues(), (std::vector<std::string>{"ZXBM 3", "BRENT 2"}));
}

// The codes of market 1 go up in steps of two, so an odd number such as 600025 is not in the list
// and the search must stop at the next one, 600026. A code beyond the end still selects a line,
// the last.
TEST_F(LayoutSetDlgTest, TheSearchSelectsTheFirstItemNotSmallerThanTheTypedCode) {
    struct Case {
        const char* typed;
        const char* found;
    };
    const Case cases[] = {
        {"600010", "600010"},  // exact
        {"60001", "600010"},   // a prefix: the padded text sorts before it
        {"600", "600000"},     // padded with blanks, before every code beginning with 600
        {"600025", "600026"},  // between two codes, past a jump of ten
        {"600048", "600048"},  // the last code of its kind
        {"ZZ", "BR0001"},      // after every item: the last one
    };
    Run([&](Dialog& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // The edit is emptied first, since typed characters are added to what it holds.
            d.SetDlgItemText(IDC_LAYOUT_SEARCH, "");
            d.SetFocusTo(IDC_LAYOUT_SEARCH);
            TypeInFocus(d, c.typed);
            EXPECT_EQ(contract_lists::ItemCode(All(d)->GetText()), c.found);
            // The line found is also scrolled to the top of the list.
            EXPECT_EQ(All(d)->GetTopIndex(), All(d)->GetCurSel());
        }
        // Enter does nothing, in the search edit or elsewhere.
        Key(d.GetDlgItem(IDC_LAYOUT_SEARCH), Qt::Key_Return);
        EXPECT_FALSE(d.Ended());
        // Once the search edit has lost the focus, the default button is IDC_LAYOUT_IDLE, so that
        // Enter reaches a button which leaves the dialog open.
        Focus(d.GetDlgItem(IDC_LAYOUT_SEARCH), false);
        EXPECT_EQ(d.GetDefID(), UINT(IDC_LAYOUT_IDLE));
        d.PressEnter();
        EXPECT_FALSE(d.Ended());
        d.PressEscape();
    });
    EXPECT_TRUE(messages.empty());
}

TEST_F(LayoutSetDlgTest, TheUnseenSearchEditKeepsTheFocusOfTheShownDialog) {
    Run([](Dialog& d) {
        d.ShowWindow(SW_SHOW);
        // The toolkit reports a focus widget only for an active window, and the activation arrives
        // as an event, so the events are processed before the check.
        d.Widget()->activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), d.GetDlgItem(IDC_LAYOUT_SEARCH)->Widget());
        // The edit has an empty rectangle: it takes the typed codes without being visible.
        EXPECT_TRUE(d.ItemRect(IDC_LAYOUT_SEARCH).IsEmpty());
        d.PressEscape();
    });
}

TEST_F(LayoutSetDlgTest, ContractsAreAddedByDoubleClickAndByTypedCodeOnceEach) {
    Run([this](Dialog& d) {
        AddByCode(d, "600010");
        EXPECT_EQ(Members(d)->GetText(3), Item(5));
        EXPECT_EQ(d.GetDlgItemText(IDC_LAYOUT_SEARCH), "");
        d.SetFocusTo(IDC_LAYOUT_SEARCH);
        TypeInFocus(d, "600012");
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_ADD));
        // The second attempt with the same code brings the message and adds nothing, so the count
        // stays at 3 + 2 = 5.
        AddByCode(d, "600010");
        EXPECT_EQ(messages, (std::vector<std::string>{"名称05已在用户自选股列表中"}));
        EXPECT_EQ(Members(d)->GetCount(), 5);
        // Another exchange lists its own contracts.
        Choose(d.Item<ComboBox>(IDC_LAYOUT_EXCHANGES), 1);
        EXPECT_EQ(Items(All(d)), (std::vector<std::string>{Item(25)}));
        Key(All(d), Qt::Key_Home);
        DoubleClick(All(d));
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_SAVE));
        d.PressEscape();
    });
    // Members are saved in the order in which they were added. One layout may mix markets: 25
    // comes from the second exchange.
    EXPECT_EQ(Section("ZXBM"), "0=3;1=0;2=27;3=5;4=6;5=25;");
}

TEST_F(LayoutSetDlgTest, SwitchingFromAChangedLayoutAsksAndSavesUnderThePreviousName) {
    // The queue answers the questions in order: No for the first switch, Yes for the second.
    answers = {IDNO, IDYES};
    Run([this](Dialog& d) {
        RemoveMember(d, 0);
        Choose(Names(d), 1);  // No: the change is dropped
        EXPECT_FALSE(Enabled(d, IDC_LAYOUT_SAVE));
        EXPECT_EQ(Items(Members(d)), (std::vector<std::string>{Item(1)}));
        RemoveMember(d, 0);
        Choose(Names(d), 0);  // Yes: 伦敦原油 is saved, then 自选版面 shown
        EXPECT_EQ(Items(Members(d)), (std::vector<std::string>{Item(3), Item(0), Item(27)}));
        EXPECT_FALSE(Enabled(d, IDC_LAYOUT_SAVE));
        d.PressEscape();
    });
    EXPECT_EQ(messages, (std::vector<std::string>(2, "版面品种已经改变。\n保存设定吗？")));
    EXPECT_EQ(Section("ZXBM"), "1=3;2=0;3=999;4=abc;5=27;");
    // The save removed the only member, and a layout without members has no section of its own.
    // Its line in [自定版面] stays and now carries heading index 0.
    EXPECT_EQ(Section("BRENT"), "(none)");
    EXPECT_EQ(Section("自定版面"), "自选版面=ZXBM 3;伦敦原油=BRENT 0;");
    // The dropped change sends no message; just the save does.
    EXPECT_EQ(listener.changes, 1);
}

// The section name comes from the end of the layout name: its last two bytes, or three where two
// would cut a character in half. 版面01 gives 01, and so does 其他01, which is therefore refused
// although its name is new. The combobox shows names eight bytes wide, filled up with blanks,
// while the file keeps them as typed.
TEST_F(LayoutSetDlgTest, NewLayoutNamesAndTheirSections) {
    struct Step {
        const char* typed;
        std::vector<std::string> messages;  // the question is answered OK
        const char* added;                  // the [自定版面] line written, or nullptr
    };
    const Step steps[] = {
        {"版面01", {"要添加新版面\"版面01  \"吗?"}, "版面01=01;"},
        {"其他01", {"要添加新版面\"其他01  \"吗?", "01 版面已经存在!"}, nullptr},
        {"        ", {}, nullptr},
        {"新版a", {"要添加新版面\"新版a   \"吗?"}, "新版a=版a;"},  // two bytes would split 版
        {"自选版面", {"本名字已存在，\n请换一个版面名。"}, nullptr},
        // Shown by its last eight bytes, stored as typed.
        {"很长的版面名字", {"要添加新版面\"版面名字\"吗?"}, "很长的版面名字=字;"},
    };
    Run([&](Dialog& d) {
        std::string expected = "自选版面=ZXBM 3;伦敦原油=BRENT;";
        for (const Step& step : steps) {
            SCOPED_TRACE(step.typed);
            messages.clear();
            NewLayout(d, step.typed);
            EXPECT_EQ(messages, step.messages);
            if (step.added) expected += step.added;
            EXPECT_EQ(Section("自定版面"), expected);
            // The edit is emptied after each attempt, also after a refused one.
            EXPECT_EQ(d.GetDlgItemText(IDC_LAYOUT_NEW_NAME), "");
        }
        EXPECT_EQ(Entries(Names(d)),
                  (std::vector<std::string>{"自选版面", "伦敦原油", "版面01  ", "新版a   ", "版面名字"}));
        // The layout added last becomes the current one and starts without members.
        EXPECT_EQ(Names(d)->GetCurSel(), 4);
        EXPECT_EQ(Members(d)->GetCount(), 0);
        // An entry of the second code list is the section name, a tab and the full layout name.
        EXPECT_EQ(tables.SecondCodeList().back(), "字\t很长的版面名字");
        // The long name is saved and deleted under the key it was stored with.
        AddByCode(d, "600000");
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_SAVE));
        // The heading index 3 is the one the dialog opened with: adding layouts left that choice
        // alone, and the save writes it to the new layout.
        EXPECT_EQ(Section("自定版面"), "自选版面=ZXBM 3;伦敦原油=BRENT;版面01=01;新版a=版a;很长的版面名字=字 3;");
        EXPECT_EQ(Section("字"), "0=0;");
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_DELETE));
        EXPECT_EQ(messages.back(), "版面名字将被删除!");
        d.PressEscape();
    });
    EXPECT_EQ(Section("自定版面"), "自选版面=ZXBM 3;伦敦原油=BRENT;版面01=01;新版a=版a;");
    EXPECT_EQ(Section("字"), "(none)");
    EXPECT_EQ(tables.SecondCodeList().back(), "版a\t新版a");
    // Two layouts from the settings and three new ones, less the one deleted.
    EXPECT_EQ(tables.LayoutKeys().size(), 4u);
}

TEST_F(LayoutSetDlgTest, DeletingTheLastLayoutEmptiesTheDialogAndStillTellsTheFrame) {
    // The first deletion is refused, the next two are confirmed. The later message about the
    // missing layout finds the queue empty and gets the default answer.
    answers = {IDNO, IDYES, IDYES};
    Run([this](Dialog& d) {
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_DELETE));  // No
        EXPECT_EQ(Section("ZXBM"), "1=3;2=0;3=999;4=abc;5=27;");
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_DELETE));
        EXPECT_EQ(Section("ZXBM"), "(none)");
        // After a deletion the dialog goes on with the layout that is left and loads its members.
        EXPECT_EQ(Entries(Names(d)), std::vector<std::string>{"伦敦原油"});
        EXPECT_EQ(Items(Members(d)), (std::vector<std::string>{Item(1)}));
        EXPECT_TRUE(d.ClickButton(IDC_LAYOUT_DELETE));
        EXPECT_EQ(Names(d)->GetCount(), 0);
        EXPECT_EQ(Members(d)->GetCount(), 0);
        EXPECT_FALSE(Enabled(d, IDC_LAYOUT_DELETE));
        EXPECT_EQ(listener.changes, 2);
        // Without a layout nothing can be added.
        AddByCode(d, "600000");
        EXPECT_EQ(messages.back(), "当前还没有选定版面");
        d.PressEscape();
    });
    EXPECT_EQ(messages[0], "自选版面将被删除!");
    // The section [自定版面] is still in the file but has no keys, so the text is empty. The members'
    // section is gone altogether, which gives "(none)".
    EXPECT_EQ(Section("自定版面"), "");
    EXPECT_EQ(Section("BRENT"), "(none)");
    EXPECT_TRUE(tables.LayoutKeys().empty());
    for (const std::string& line : tables.SecondCodeList()) EXPECT_FALSE(line.starts_with("ZXBM\t") || line.starts_with("BRENT\t"));
}

TEST_F(LayoutSetDlgTest, ClosingAfterAChangeAsksOnceAndNoWritesNothing) {
    struct Case {
        const char* how;
        std::deque<int> answers;
        int result;
        const char* zxbm;
    };
    // No closes the dialog without writing, Yes saves first, and Cancel keeps it open, so that the
    // second case has to close it twice. The result depends on the way out: IDOK for the close
    // button, IDCANCEL for the close box and Escape, whatever the answer was.
    const Case cases[] = {
        {"close box", {IDNO}, IDCANCEL, "1=3;2=0;3=999;4=abc;5=27;"},
        {"close box", {IDCANCEL, IDYES}, IDCANCEL, "0=0;1=27;"},
        {"escape", {IDYES}, IDCANCEL, "0=0;1=27;"},
        {"close button", {IDNO}, IDOK, "1=3;2=0;3=999;4=abc;5=27;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Cases that save change the file, so each one starts from the full settings again.
        WriteSettings(kSettings);
        answers = c.answers;
        messages.clear();
        const int result = Run([&](Dialog& d) {
            RemoveMember(d, 0);
            const std::string how = c.how;
            // One attempt to close for each expected answer. That the number of messages equals
            // the number of answers then shows that each attempt asked once.
            for (std::size_t i = 0; i < c.answers.size() && !d.Ended(); ++i) {
                if (how == "close box") d.SendMessage(WM_CLOSE);
                else if (how == "escape") Key(d.GetDlgItem(IDC_LAYOUT_NEW_NAME), Qt::Key_Escape);
                else d.ClickButton(IDC_LAYOUT_CLOSE);
            }
            EXPECT_TRUE(d.Ended());
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(messages.size(), c.answers.size());
        EXPECT_EQ(Section("ZXBM"), c.zxbm);
    }
}

TEST_F(LayoutSetDlgTest, WithoutTheSettingsFileNothingIsWritten) {
    // SetUp has already loaded the exchanges and contracts into the tables. Just the file goes
    // away, which leaves the layout names, read by the dialog, empty.
    std::filesystem::remove(NativePath(".\\km.cfg"));
    Run([this](Dialog& d) {
        EXPECT_EQ(Names(d)->GetCount(), 0);
        EXPECT_EQ(All(d)->GetCount(), 26);  // the exchanges read at start serve
        NewLayout(d, "版面01");
        // The new layout lives in the dialog alone. The save and the deletion that follow must not
        // create the file.
        EXPECT_EQ(Entries(Names(d)), std::vector<std::string>{"版面01  "});
        AddByCode(d, "600000");
        d.ClickButton(IDC_LAYOUT_SAVE);
        d.ClickButton(IDC_LAYOUT_DELETE);
        d.PressEscape();
    });
    EXPECT_FALSE(FileExists(".\\km.cfg"));
}

TEST_F(LayoutSetDlgTest, BadSettingsOpenWithWhatThereIs) {
    // No exchanges, a heading index that is no number, a layout with an empty value and unusable
    // member values. Contract 2 is still listed as a member, because members are looked up in the
    // contract table and not in the empty contract list.
    WriteSettings("[抬头]\r\n综合= 2 3\r\n[自定版面]\r\n甲=AA x\r\n乙=\r\n[AA]\r\n0=\r\n1=-4\r\n2=2x\r\n3=2\r\n");
    Run([this](Dialog& d) {
        EXPECT_EQ(d.Item<ComboBox>(IDC_LAYOUT_EXCHANGES)->GetCount(), 0);
        EXPECT_EQ(All(d)->GetCount(), 0);
        EXPECT_EQ(Entries(Names(d)), (std::vector<std::string>{"甲      ", "乙      "}));
        EXPECT_EQ(Items(Members(d)), std::vector<std::string>{Item(2)});
        Choose(Names(d), 1);
        EXPECT_EQ(Members(d)->GetCount(), 0);
        d.PressEscape();
    });
    EXPECT_TRUE(messages.empty());
}

}  // namespace
