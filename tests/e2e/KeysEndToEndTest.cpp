// Keyboard entry and the page-selection commands against the in-process
// server: real key presses on the active page, the descriptor the frame
// shows, the code list, going back, and the settings the switches write.
#include "SessionFixture.h"

#include <cstring>

#include "frame/SelectDlg.h"
#include "platform/Codec.h"
#include "platform/Controls.h"
#include "resource/ProfileHelpers.h"
#include "tables/ReportPageView.h"

// Last: Qt's keyword macros would clash with the headers above.
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

using namespace platform;

namespace {

// Market defaults to 0 and the code is not set here, so a page built this way names no contract of
// its own. A test that needs one reaches it through keys or commands.
PAGEPARAM Page(std::int32_t kind, std::int32_t param = 0, std::uint8_t market = 0) {
    PAGEPARAM p;
    p.kind = kind;
    p.param = param;
    p.market = market;
    return p;
}

// Table fields have a fixed width and need not end in a zero byte, so exactly n bytes are copied
// before the text is cut at the first zero. With no zero, find returns npos and all n bytes stay.
// Trailing blanks go last: "IP    " and "IP" followed by zeros both give "IP".
std::string Trimmed(const char* bytes, std::size_t n) {
    std::string text(bytes, n);
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class KeysEndToEndTest : public SessionTest {
protected:
    // The configuration and the settings are in the folder before the server starts and the login
    // runs. A failed login is fatal here, so googletest skips the test body and no test works on a
    // frame that is not logged in.
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        StartServer();
        ASSERT_TRUE(LogIn());
    }

    CBasePageView* Active() { return dynamic_cast<CBasePageView*>(frame->GetActiveView()); }
    // Keys asks for this again before every key, because a key such as Return may put another page
    // in front. With no page active, the frame's own widget takes the key.
    QWidget* Focused() {
        CBasePageView* page = Active();
        return page ? page->Widget() : frame->Widget();
    }
    // sendEvent delivers at once and leaves ownership with the caller, so the events can live on
    // the stack. The release goes to the widget that got the press, even if the press brought up
    // another page.
    static void Send(QWidget* target, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    // "<Name>" is a key, anything else is typed character by character.
    void Keys(const std::vector<std::string>& steps) {
        // Return, Escape and Backspace carry their control character as text, as a keyboard would
        // send it; the movement and function keys carry none.
        static const std::map<std::string, std::pair<int, QString>> named{
            {"<Return>", {Qt::Key_Return, "\r"}}, {"<Escape>", {Qt::Key_Escape, QString(QChar(0x1B))}},
            {"<Home>", {Qt::Key_Home, {}}},      {"<End>", {Qt::Key_End, {}}},
            {"<F6>", {Qt::Key_F6, {}}},           {"<F7>", {Qt::Key_F7, {}}},
            {"<F9>", {Qt::Key_F9, {}}},           {"<Backspace>", {Qt::Key_Backspace, QString(QChar(0x08))}},
            {"<Down>", {Qt::Key_Down, {}}},
        };
        for (const std::string& step : steps) {
            // Only a whole step is looked up. "<F6>" inside a longer string, or a bracketed name
            // not in the map, would be typed as plain characters.
            if (auto it = named.find(step); it != named.end()) {
                Send(Focused(), it->second.first, it->second.second);
                continue;
            }
            for (QChar c : QString::fromStdString(GbkToUtf8(step))) {
                // For ASCII letters and digits Qt's key code equals the upper-case character, so
                // "p" becomes 0x50, which is Key_P. Everything else, the space included, goes out
                // as Key_unknown and is recognisable only by its text.
                const int key = c.isLetterOrNumber() && c.unicode() < 0x80 ? int(c.toUpper().unicode()) : Qt::Key_unknown;
                Send(Focused(), key, QString(c));
            }
        }
    }
    // A fatal assertion leaves only this helper. The calling test records the failure but carries
    // on.
    void Show(const PAGEPARAM& p) { ASSERT_TRUE(frame->ShowPage(&p)); }

    // The contract table index of the first contract whose code begins with `text`.
    int FirstWithCode(const std::string& text) {
        // This is a prefix match over the six code bytes, and the lowest index wins: "IP" finds
        // the first contract starting with those letters, whatever follows them. The result is -1
        // when nothing matches, so callers check it before using it as an index.
        const auto& contracts = frame->Tables().Contracts();
        for (std::size_t i = 0; i < contracts.size(); ++i)
            if (std::string(contracts[i].code, 6).compare(0, text.size(), text) == 0) return int(i);
        return -1;
    }
    // Position counts from the first record of the group, so the records of a group must stand
    // together in the table and the position must lie within them. IndexCode(0x20, 3) is the
    // fourth record from the start of group 0x20. An absent group gives an empty string.
    std::string IndexCode(std::uint8_t group, int position) {
        const auto& codes = frame->Tables().MarketCodes();
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (codes[i].market == group) return Trimmed(codes[i + std::size_t(position)].code, 6);
        return {};
    }
};

// One row of the key test: the page and entry mode to start from, the keys to press, and the
// descriptor the active page must carry afterwards.
struct KeyCase {
    const char* name;
    PAGEPARAM start;
    bool stockMode;
    std::vector<std::string> keys;
    std::int32_t kind;
    std::int32_t param;
    int market;  // -1: not checked
};

TEST_F(KeysEndToEndTest, KeysOnTheActivePageShowTheDescriptorTheyName) {
    // The params mix notations: the 320 expected after "61" is 0x140, the value the Home row
    // starts from. That row wraps from 0x140 to 0x14A, while End goes from 0x143 to 0x148, so the
    // two keys are checked in different ranges.
    const KeyCase cases[] = {
        {"3 opens the Shenzhen A shares", Page(114, 0x300), true, {"3", "<Return>"}, 114, 0x8100, 0x21},
        {"55 opens block 5", Page(114, 0x300), true, {"55", "<Return>"}, 114, 0x8200, 5},
        {"61 ranks Shanghai A", Page(114, 0x300), true, {"61", "<Return>"}, 272, 320, 0x11},
        {"End on 0x43", Page(272, 0x143, 0x11), true, {"<End>"}, 272, 0x148, 0x11},
        {"Home on 0x40", Page(272, 0x140, 0x12), true, {"<Home>"}, 272, 0x14A, 0x12},
        {"F6 the own list", Page(96, 0x130), false, {"<F6>"}, 114, 0x300, -1},
        {"Esc steps back", Page(114, 0x300), true, {"3", "<Return>", "<Escape>"}, 114, 0x300, -1},
        {"IP opens its exchange", Page(114, 0x300), false, {"IP", "<Return>"}, 32882, 0x8100, 0x01},
        {"typing over Backspace", Page(114, 0x300), false, {"IX", "<Backspace>", "P", "<Return>"}, 32882, 0x8100, 0x01},
        {"F9 turns stock mode on", Page(114, 0x300), false, {"<F9>", "3", "<Return>"}, 114, 0x8100, 0x21},
        {"space turns it off", Page(114, 0x300), true, {" ", "IP", "<Return>"}, 32882, 0x8100, 0x01},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one frame, and the F9 and space rows change the mode themselves. Setting
        // the mode and the start page for every row keeps a row from depending on the one before
        // it.
        frame->Entry().SetStockMode(c.stockMode);
        Show(c.start);
        Keys(c.keys);
        CBasePageView* page = Active();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(std::int32_t(page->PageParam().kind), c.kind);
        EXPECT_EQ(std::int32_t(page->PageParam().param), c.param);
        if (c.market >= 0) {
            EXPECT_EQ(int(page->PageParam().market), c.market);
        }
        // Characters left in the entry would be put in front of the next row's keys, so each
        // sequence has to end with the entry cleared, by Return, by Escape or by never filling it.
        EXPECT_EQ(frame->EntryText(), "");
    }
}

TEST_F(KeysEndToEndTest, EnterOnARowOfADigitShortcutsBoardOpensThatStock) {
    // The board is listed "by index" (bit 15), yet its rows carry codes: Enter
    // opens the row's stock, never a futures chart of a contract index.
    frame->Entry().SetStockMode(true);
    Show(Page(114, 0x300));
    Keys({"3", "<Return>"});
    auto* board = dynamic_cast<CReportPageView*>(Active());
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(std::int32_t(board->PageParam().param), 0x8100);
    // A Shenzhen code may also be a Shanghai index's ("000001"); a code is
    // all Enter carries, so take the first row whose code names it alone.
    std::size_t k = 0;
    // A row is passed over while its code first turns up in the contract table under another
    // market. The test for >= 0 comes before the lookup, so -1 never becomes an index; a row whose
    // code is not in the table also ends the loop.
    while (k < board->rows.size() && FirstWithCode(Trimmed(board->rows[k].code, 6)) >= 0 &&
           frame->Tables().Contracts()[std::size_t(FirstWithCode(Trimmed(board->rows[k].code, 6)))].market !=
               board->rows[k].market)
        ++k;
    ASSERT_LT(k, board->rows.size());
    // One Down for each row passed over, which relies on the board opening with its first row
    // current.
    for (std::size_t i = 0; i < k; ++i) Keys({"<Down>"});
    // Copied before Enter, because Enter puts another page in front and the row should not be read
    // through the old board afterwards.
    const CODEINFO first = board->rows[k];
    Keys({"<Return>"});
    const PAGEPARAM shown = Active()->PageParam();
    EXPECT_EQ(std::int32_t(shown.kind), 96);
    EXPECT_EQ(std::int32_t(shown.param), 0x130);
    EXPECT_EQ(int(shown.market), int(first.market));
    EXPECT_EQ(Trimmed(shown.code, 6), Trimmed(first.code, 6));
}

TEST_F(KeysEndToEndTest, F7SwitchesTheSixChartIndexPagesBothWays) {
    Show(Page(24));
    Keys({"<F7>"});
    ASSERT_EQ(std::int32_t(Active()->PageParam().kind), 33);
    // Both directions are checked at the same offset: kind 33 shows record 3 of group 0x20 and
    // kind 24 record 3 of group 0x10, so F7 changes the group and keeps the position.
    EXPECT_EQ(Trimmed(Active()->PageParam().code, 6), IndexCode(0x20, 3));
    Keys({"<F7>"});
    EXPECT_EQ(std::int32_t(Active()->PageParam().kind), 24);
    EXPECT_EQ(Trimmed(Active()->PageParam().code, 6), IndexCode(0x10, 3));
    // The same index typed as a code opens the page F7 opens.
    frame->Entry().SetStockMode(true);
    // The second F7 left kind 24 in front, so arriving at 33 here is the work of the typed code
    // alone.
    Keys({IndexCode(0x20, 3), "<Return>"});
    EXPECT_EQ(std::int32_t(Active()->PageParam().kind), 33);
}

TEST_F(KeysEndToEndTest, BrOpensTheBrentLayoutAndAFuturesCodeItsChart) {
    frame->Entry().SetStockMode(false);
    Show(Page(114, 0x300));
    Keys({"BR", "<Return>"});
    std::int32_t layout = -1;
    // For this kind the code bytes hold a layout number instead of text. Copying the bytes reads
    // it without assuming that the field is aligned for a 32-bit integer; the initial -1 is no
    // layout the test accepts.
    std::memcpy(&layout, Active()->PageParam().code, sizeof layout);
    EXPECT_EQ(std::int32_t(Active()->PageParam().kind), 32882);
    EXPECT_EQ(std::int32_t(frame->CurrentPageParam().param), 0x8300);
    EXPECT_EQ(layout, 1);  // 伦敦原油 = BRENT, the second custom layout

    const CODEINFO& brent = frame->Tables().Contracts()[3107];
    const std::string code = Trimmed(brent.code, 6);
    // The code must be longer than two characters, or typing it could be taken for a two-letter
    // shortcut like the BR above.
    ASSERT_GT(code.size(), 2u);
    // Record 3107 only supplies a code to type. The chart opens for the first contract with that
    // code, which may stand earlier in the table, so the expected index is searched for.
    const int expected = FirstWithCode(code);
    ASSERT_GE(expected, 0);
    Keys({code, "<Return>"});
    const PAGEPARAM shown = Active()->PageParam();
    EXPECT_EQ(std::int32_t(shown.kind), 32864);
    // The first seven bytes are the market byte and the six code bytes, which together identify
    // the contract.
    EXPECT_EQ(std::memcmp(&shown, &frame->Tables().Contracts()[std::size_t(expected)], 7), 0);
}

TEST_F(KeysEndToEndTest, TypingShowsTheEntryAndTheCodeListAndKeepsSixCharacters) {
    frame->Entry().SetStockMode(false);
    Show(Page(114, 0x300));
    Keys({"IP"});
    EXPECT_EQ(ConnectionText(), "IP");
    // List 2 is the one used while stock mode is off, which is why the mode is cleared at the
    // start of the test.
    CCodeListBox& list = frame->CodeList(2);
    EXPECT_TRUE(list.IsWindowVisible());
    ASSERT_GE(list.GetCurSel(), 0);
    // rfind with start position 0 can match only at the beginning, so this tests that the selected
    // line starts with the typed text.
    EXPECT_EQ(list.GetText(list.GetCurSel()).rfind("IP", 0), 0u);
    // Two characters are already there, so these five would make seven. The entry takes C, D, E
    // and F and drops the G.
    Keys({"CDEFG"});
    EXPECT_EQ(frame->EntryText(), "IPCDEF");
    EXPECT_EQ(ConnectionText(), "IPCDEF");
    Keys({"<Escape>"});
    EXPECT_EQ(frame->EntryText(), "");
    EXPECT_FALSE(list.IsWindowVisible());
    // With the switch off the list stays hidden.
    ASSERT_TRUE(frame->ExecuteCommand(ID_SHOW_CODE_LIST));
    Keys({"IP"});
    EXPECT_FALSE(list.IsWindowVisible());
}

TEST_F(KeysEndToEndTest, EnterWithAnEmptyEntryChangesNothing) {
    // A page that prepares no entry of its own (a quote table would hand on its row).
    Show(Page(17));
    CBasePageView* before = Active();
    Keys({"<Return>"});
    // The pointers are compared, so showing the same kind again in a new view would fail too.
    EXPECT_EQ(Active(), before);
    frame->Entry().SetStockMode(true);
    Keys({"777777", "<Return>"});  // no such stock either
    EXPECT_EQ(Active(), before);
}

TEST_F(KeysEndToEndTest, AChosenCodeListLineOpensItsContract) {
    frame->Entry().SetStockMode(false);
    Show(Page(114, 0x300));
    // The contract whose code is longest against its name, so a line whose
    // code is longer than its name is the one chosen when there is one.
    const auto& records = frame->Tables().ContractRecords();
    std::size_t chosen = 3107;
    int best = -100;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Both sizes become int before the subtraction, since the difference can be negative and
        // size_t would wrap. A code of 6 characters with a name of 4 gives 2; the lowest possible
        // value is 0 - 8 = -8, well above the starting -100.
        const int margin = int(Trimmed(records[i].code, 6).size()) - int(Trimmed(records[i].shortName, 8).size());
        // The strict comparison keeps the first of several equal margins. The preset 3107 would
        // remain only if the table had no records.
        if (margin > best) {
            best = margin;
            chosen = i;
        }
    }
    const std::string line = Trimmed(records[chosen].code, 6) + "\t" + Trimmed(records[chosen].shortName, 8);
    CCodeListBox& list = frame->CodeList(2);
    // Starting after -1 searches the list from its first line. The text must match whole: code,
    // tab, short name.
    const int at = list.FindStringExact(-1, line);
    ASSERT_GE(at, 0) << line;
    list.SetCurSel(at);
    // The key goes straight to the list's widget; Keys would have sent it to the active page.
    Send(list.Widget(), Qt::Key_Return, "\r");
    const PAGEPARAM shown = Active()->PageParam();
    EXPECT_EQ(std::int32_t(shown.kind), 32864);
    // The index found in ContractRecords is used in Contracts, so both tables must hold the
    // contracts in the same order.
    EXPECT_EQ(std::memcmp(&shown, &frame->Tables().Contracts()[chosen], 7), 0) << line;
}

TEST_F(KeysEndToEndTest, IndexPageCommandsShowTheirIndex) {
    // Group and position are the arguments for IndexCode. Kinds 17 and 34 both expect record 0 of
    // group 0x10, so the kind has to be checked as well as the code.
    const struct {
        UINT id;
        std::int32_t kind;
        std::uint8_t group;
        int position;
    } cases[] = {{ID_INDEX_PAGE_16, 16, 0x10, 8}, {ID_INDEX_PAGE_17, 17, 0x10, 0}, {ID_INDEX_PAGE_24, 24, 0x10, 3},
                 {ID_INDEX_PAGE_25, 25, 0x20, 9}, {ID_INDEX_PAGE_28, 28, 0x20, 1}, {ID_INDEX_PAGE_33, 33, 0x20, 3},
                 {ID_INDEX_PAGE_34, 34, 0x10, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(frame->ExecuteCommand(c.id)) << c.id;
        EXPECT_EQ(std::int32_t(Active()->PageParam().kind), c.kind) << c.id;
        EXPECT_EQ(Trimmed(Active()->PageParam().code, 6), IndexCode(c.group, c.position)) << c.id;
    }
}

TEST_F(KeysEndToEndTest, PageCommandsOpenTheirKindsOrTheChooserFirst) {
    // Where a choice is needed first, the two descriptors differ: ID_QUOTES_BLOCK shows chooser
    // 288 with 0x200 while the frame already holds 114 with 0x200 as its destination. The K-line
    // rows all begin at chooser 0x600, and the destination keeps the rest: 0x106 for class and 60
    // minutes, 0x208 for block and day.
    const struct {
        UINT id;
        std::int32_t shownKind, shownParam;  // the page shown now
        std::int32_t kind, param;            // the current descriptor afterwards
    } cases[] = {
        {ID_QUOTES_OWN_LIST, 114, 0x300, 114, 0x300},      {ID_QUOTES_COMMODITY_ORDER, 114, 0x500, 114, 0x500},
        {ID_QUOTES_BLOCK, 288, 0x200, 114, 0x200},         {ID_STOCKS_OWN_LIST, 256, 0x300, 256, 0x300},
        {ID_STOCKS_CLASS, 288, 0x100, 256, 0x100},         {ID_STOCKS_BLOCK, 288, 0x200, 256, 0x200},
        {ID_STOCKS_COMMODITY_ORDER, 256, 0x500, 256, 0x500}, {ID_INTRADAY_CLASS_FIRST + 1, 288, 0x100, 96, 0x131},
        {ID_INTRADAY_BLOCK_FIRST + 2, 288, 0x200, 96, 0x232}, {ID_INTRADAY_OWN_LIST_FIRST, 288, 0x8300, 96, 0x330},
        {ID_INTRADAY_COMMODITY_FIRST, 288, 0x8500, 96, 0x530}, {ID_KLINE_CLASS_60MIN, 288, 0x600, 99, 0x106},
        {ID_KLINE_BLOCK_DAY, 288, 0x600, 99, 0x208},       {ID_KLINE_OWN_LIST_MONTH, 288, 0x600, 99, 0x30A},
        {ID_BIG_KLINE_5MIN, 288, 0x600, 36, 0x403},        {ID_KLINE_COMMODITY_WEEK, 288, 0x600, 99, 0x509},
        {ID_TEXT_PAGE_97, 80, 97, 80, 97},                 {ID_TEXT_PAGE_102, 80, 102, 80, 102},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(frame->ExecuteCommand(c.id)) << c.id;
        EXPECT_EQ(std::int32_t(Active()->PageParam().kind), c.shownKind) << c.id;
        EXPECT_EQ(std::int32_t(Active()->PageParam().param), c.shownParam) << c.id;
        EXPECT_EQ(std::int32_t(frame->CurrentPageParam().kind), c.kind) << c.id;
        EXPECT_EQ(std::int32_t(frame->CurrentPageParam().param), c.param) << c.id;
    }
    // 分时走势 names a kind without pages: nothing is shown.
    CBasePageView* before = Active();
    ASSERT_TRUE(frame->ExecuteCommand(ID_INTRADAY_TREND));
    EXPECT_EQ(Active(), before);
}

TEST_F(KeysEndToEndTest, APickedMarketComesFromTheStockSectionAndCancelShowsNothing) {
    WriteProfileString("Stock", "坏值", "abc");
    int pick = 1;  // 上证A股=17
    bool cancel = false;
    // The handler holds pick and cancel by reference, so changing them between commands steers the
    // next dialog without registering a new handler.
    Automation::OnDialog(IDD_SELECT, [&](Dialog& d) {
        if (cancel) {
            d.OnCancel();
            return;
        }
        d.Item<ListBox>(IDC_SELECT_LIST)->SetCurSel(pick);
        d.OnOK();
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_QUOTES_CLASS));
    EXPECT_EQ(std::int32_t(Active()->PageParam().kind), 114);
    EXPECT_EQ(std::int32_t(Active()->PageParam().param), 0x100);
    EXPECT_EQ(int(Active()->PageParam().market), 17);
    ASSERT_TRUE(frame->ExecuteCommand(ID_RANKING_330));
    EXPECT_EQ(std::int32_t(Active()->PageParam().param), 330);
    EXPECT_EQ(int(Active()->PageParam().market), 17);
    pick = 8;  // the value that is no number
    ASSERT_TRUE(frame->ExecuteCommand(ID_RANKING_321));
    EXPECT_EQ(std::int32_t(Active()->PageParam().param), 321);
    // A value that cannot be read as a number gives market 0, and the ranking page is still shown.
    EXPECT_EQ(int(Active()->PageParam().market), 0);
    cancel = true;
    // The view is noted after the last successful choice, so the comparison shows that a cancelled
    // dialog leaves that page in place.
    CBasePageView* before = Active();
    ASSERT_TRUE(frame->ExecuteCommand(ID_RANKING_320));
    EXPECT_EQ(Active(), before);
}

TEST_F(KeysEndToEndTest, TheIndicatorChoicePreselectsTheCurrentOne) {
    // No list row has this value, so the later check also fails if the dialog never opens.
    int preselected = -1;
    Automation::OnDialog(IDD_SELECT, [&](Dialog& d) {
        auto* list = d.Item<ListBox>(IDC_SELECT_LIST);
        preselected = list->GetCurSel();
        EXPECT_EQ(list->GetCount(), 20);
        EXPECT_EQ(list->GetText(0), "MACD");
        EXPECT_EQ(list->GetText(19), "BOLL");
        list->SetCurSel(0);
        d.OnOK();
    });
    // Indicator numbers count from 1 and list rows from 0: number 13 must preselect row 12, and
    // choosing row 0 must give number 1.
    EXPECT_EQ(frame->IndicatorNumber(), 13);
    ASSERT_TRUE(frame->ExecuteCommand(ID_SELECT_INDICATOR));
    EXPECT_EQ(preselected, 12);
    EXPECT_EQ(frame->IndicatorNumber(), 1);
}

TEST_F(KeysEndToEndTest, SwitchesAreWrittenToSetupAndChecked) {
    // Reads the stored setting back on each call, so the checks cover what was written and not
    // merely the variable in memory.
    auto setup = [](const char* key) {
        std::string value;
        ReadProfileString("Setup", key, value);
        return value;
    };
    auto checked = [&](UINT id) {
        CmdUI ui(id);
        frame->UpdateCmdUI(ui);
        return ui.Checked();
    };
    // The commands flip the current value, so both start from a known one: the underline goes 0,
    // 1, 0 and the linkage 1, 0.
    g_decimalUnderline = 0;
    g_windowLinkage = 1;
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOGGLE_DECIMAL_UNDERLINE));
    EXPECT_EQ(setup("小数划线"), "1");
    EXPECT_TRUE(checked(ID_TOGGLE_DECIMAL_UNDERLINE));
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOGGLE_DECIMAL_UNDERLINE));
    EXPECT_EQ(setup("小数划线"), "0");
    EXPECT_FALSE(checked(ID_TOGGLE_DECIMAL_UNDERLINE));
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOGGLE_LINKED_PANES));
    EXPECT_EQ(setup("窗口联动"), "0");
    EXPECT_FALSE(checked(ID_TOGGLE_LINKED_PANES));

    g_indexBar = 0;
    // The handler returns this variable by reference capture. The first run answers Cancel and
    // must leave the index bar at 0; the second answers OK and must both set and store it.
    int answer = IDCANCEL;
    Automation::OnMessageBox([&](const MessageBoxCall& call) {
        EXPECT_EQ(call.text, "本设置只有在重新启动本系统后才有效.");
        EXPECT_EQ(call.caption, "注意");
        // The low four bits of the flags hold the button set; the mask drops icon and
        // default-button bits.
        EXPECT_EQ(call.flags & 0xF, UINT(MB_OKCANCEL));
        return answer;
    });
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOGGLE_INDEX_BAR));
    EXPECT_EQ(g_indexBar, 0);
    answer = IDOK;
    ASSERT_TRUE(frame->ExecuteCommand(ID_TOGGLE_INDEX_BAR));
    EXPECT_EQ(g_indexBar, 1);
    EXPECT_EQ(setup("指数条"), "1");

    ASSERT_TRUE(frame->ExecuteCommand(ID_STOCK_MODE));
    // The mode after the toggle is read and not assumed. What counts is that the check mark and
    // the list kind agree with it: 1 with stock mode on, 2 with it off.
    const bool mode = frame->StockMode();
    EXPECT_EQ(checked(ID_STOCK_MODE), mode);
    EXPECT_EQ(frame->ListKind(), mode ? 1 : 2);
    EXPECT_TRUE(checked(ID_SHOW_CODE_LIST));
    ASSERT_TRUE(frame->ExecuteCommand(ID_SHOW_CODE_LIST));
    EXPECT_FALSE(checked(ID_SHOW_CODE_LIST));
}

TEST_F(KeysEndToEndTest, FrameWindowCommandsAreEnabledUnlessAlreadyInTheirState) {
    auto enabled = [&](UINT id) {
        CmdUI ui(id);
        frame->UpdateCmdUI(ui);
        return ui.Enabled();
    };
    // Each state is entered by its command before the menu is asked, so the result does not depend
    // on how the window opened. Size and move are disabled only while it is maximized.
    ASSERT_TRUE(frame->ExecuteCommand(ID_WINDOW_MAXIMIZE));
    EXPECT_FALSE(enabled(ID_WINDOW_MAXIMIZE));
    EXPECT_FALSE(enabled(ID_WINDOW_SIZE));
    EXPECT_FALSE(enabled(ID_WINDOW_MOVE));
    EXPECT_TRUE(enabled(ID_WINDOW_RESTORE));
    ASSERT_TRUE(frame->ExecuteCommand(ID_WINDOW_RESTORE));
    EXPECT_FALSE(enabled(ID_WINDOW_RESTORE));
    EXPECT_TRUE(enabled(ID_WINDOW_SIZE));
    for (UINT id : {ID_RESERVED_32778, ID_TRADE, ID_RESERVED_32861, ID_INDICATOR_CLOCK, ID_INDICATOR_LAST})
        EXPECT_TRUE(enabled(id)) << id;
}

}  // namespace
