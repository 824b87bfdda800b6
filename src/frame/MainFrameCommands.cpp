// The frame's page-selection commands of the stock market (the items of the
// text menu): index pages, quote tables, rankings, the intraday and K-line
// rows that pick their contract in the chooser, the text pages; and the
// switches, the indicator choice and the frame window's own commands.
#include <cstdlib>
#include <cstring>

#include "app/MWClientApp.h"
#include "frame/MainFrame.h"
#include "frame/SelectDlg.h"
#include "platform/MessageBox.h"
#include "resource/ProfileHelpers.h"
#include "resource/ResourceIds.h"

using namespace platform;

namespace {

// These kinds are resolved by GetPageClass in the pane code. For example, 114 falls in the 114 to
// 118 range there, so a value changed here must still match an entry in that table, or ShowPage
// returns false and leaves the pane as it is.
constexpr std::int32_t kReportKind = 114;
constexpr std::int32_t kMultiStockKind = 256;
constexpr std::int32_t kRankingKind = 272;
constexpr std::int32_t kChooserKind = 288;
constexpr std::int32_t kIntradayKind = 96;
constexpr std::int32_t kKLineKind = 99;
constexpr std::int32_t kBigKLineKind = 36;
constexpr std::int32_t kTextKind = 80;
constexpr std::int32_t kMenuPageKind = 130;
constexpr std::int32_t kTrendKind = 112;
constexpr std::int32_t kIndicatorList = 0x600;

struct KindCommand {
    UINT id;
    std::int32_t kind;
};

constexpr KindCommand kIndexPages[] = {
    {ID_INDEX_PAGE_16, 16}, {ID_INDEX_PAGE_17, 17}, {ID_INDEX_PAGE_18, 18}, {ID_INDEX_PAGE_19, 19},
    {ID_INDEX_PAGE_20, 20}, {ID_INDEX_PAGE_21, 21}, {ID_INDEX_PAGE_22, 22}, {ID_INDEX_PAGE_23, 23},
    {ID_INDEX_PAGE_24, 24}, {ID_INDEX_PAGE_25, 25}, {ID_INDEX_PAGE_26, 26}, {ID_INDEX_PAGE_27, 27},
    {ID_INDEX_PAGE_28, 28}, {ID_INDEX_PAGE_29, 29}, {ID_INDEX_PAGE_30, 30}, {ID_INDEX_PAGE_31, 31},
    {ID_INDEX_PAGE_32, 32}, {ID_INDEX_PAGE_33, 33}, {ID_INDEX_PAGE_34, 34},
};

// Position carries meaning: MapPageSelectionCommands gives entry i the param 320 + i, so
// ID_RANKING_323 at index 3 opens param 323. Inserting or reordering entries shifts the params of
// those behind.
constexpr UINT kRankings[] = {ID_RANKING_320, ID_RANKING_321, ID_RANKING_322, ID_RANKING_323,
                              ID_RANKING_324, ID_RANKING_325, ID_RANKING_326, ID_RANKING_327,
                              ID_RANKING_328, ID_RANKING_329, ID_RANKING_330};

// Position gives the param here too, as 97 + i. ID_TEXT_PAGE_101 at index 4 yields 101, the param
// that OnChar tests for when it keeps the code list hidden.
constexpr UINT kTextPages[] = {ID_TEXT_PAGE_97,  ID_TEXT_PAGE_98,  ID_TEXT_PAGE_99,
                               ID_TEXT_PAGE_100, ID_TEXT_PAGE_101, ID_TEXT_PAGE_102};

// A page whose contract the chooser picks: the descriptor it opens with, and
// the chooser's list.
struct ChooserCommand {
    UINT id;
    std::int32_t kind;
    // In the K-line rows the low byte is the period and the byte above it the group of contracts:
    // 0x206 is the block group with period 6, 60 minutes. In the intraday rows the low byte runs
    // from 0x30 to 0x32 for the three lower panels.
    std::int32_t param;
    // Becomes the param of the chooser page itself, not of the page that follows it. The rows of
    // kPlainCommands put 0 here, because their handler never reads it.
    std::int32_t chooser;
};

// The intraday rows (three lower panels each) and the K-line rows (5, 15, 30,
// 60 minutes, day, week, month: periods 3, 4, 5, 6, 8, 9, 10).
constexpr ChooserCommand kChooserCommands[] = {
    {ID_INTRADAY_CLASS_FIRST, kIntradayKind, 0x130, 0x100},
    {ID_INTRADAY_CLASS_FIRST + 1, kIntradayKind, 0x131, 0x100},
    {ID_INTRADAY_CLASS_FIRST + 2, kIntradayKind, 0x132, 0x100},
    {ID_INTRADAY_BLOCK_FIRST, kIntradayKind, 0x230, 0x200},
    {ID_INTRADAY_BLOCK_FIRST + 1, kIntradayKind, 0x231, 0x200},
    {ID_INTRADAY_BLOCK_FIRST + 2, kIntradayKind, 0x232, 0x200},
    {ID_INTRADAY_OWN_LIST_FIRST, kIntradayKind, 0x330, 0x8300},
    {ID_INTRADAY_OWN_LIST_FIRST + 1, kIntradayKind, 0x331, 0x8300},
    {ID_INTRADAY_OWN_LIST_FIRST + 2, kIntradayKind, 0x332, 0x8300},
    {ID_INTRADAY_COMMODITY_FIRST, kIntradayKind, 0x530, 0x8500},
    {ID_INTRADAY_COMMODITY_FIRST + 1, kIntradayKind, 0x531, 0x8500},
    {ID_INTRADAY_COMMODITY_FIRST + 2, kIntradayKind, 0x532, 0x8500},
    {ID_KLINE_CLASS_5MIN, kKLineKind, 0x103, kIndicatorList},
    {ID_KLINE_CLASS_15MIN, kKLineKind, 0x104, kIndicatorList},
    {ID_KLINE_CLASS_30MIN, kKLineKind, 0x105, kIndicatorList},
    {ID_KLINE_CLASS_60MIN, kKLineKind, 0x106, kIndicatorList},
    {ID_KLINE_CLASS_DAY, kKLineKind, 0x108, kIndicatorList},
    {ID_KLINE_CLASS_WEEK, kKLineKind, 0x109, kIndicatorList},
    {ID_KLINE_CLASS_MONTH, kKLineKind, 0x10A, kIndicatorList},
    {ID_KLINE_BLOCK_5MIN, kKLineKind, 0x203, kIndicatorList},
    {ID_KLINE_BLOCK_15MIN, kKLineKind, 0x204, kIndicatorList},
    {ID_KLINE_BLOCK_30MIN, kKLineKind, 0x205, kIndicatorList},
    {ID_KLINE_BLOCK_60MIN, kKLineKind, 0x206, kIndicatorList},
    {ID_KLINE_BLOCK_DAY, kKLineKind, 0x208, kIndicatorList},
    {ID_KLINE_BLOCK_WEEK, kKLineKind, 0x209, kIndicatorList},
    {ID_KLINE_BLOCK_MONTH, kKLineKind, 0x20A, kIndicatorList},
    {ID_KLINE_OWN_LIST_5MIN, kKLineKind, 0x303, kIndicatorList},
    {ID_KLINE_OWN_LIST_15MIN, kKLineKind, 0x304, kIndicatorList},
    {ID_KLINE_OWN_LIST_30MIN, kKLineKind, 0x305, kIndicatorList},
    {ID_KLINE_OWN_LIST_60MIN, kKLineKind, 0x306, kIndicatorList},
    {ID_KLINE_OWN_LIST_DAY, kKLineKind, 0x308, kIndicatorList},
    {ID_KLINE_OWN_LIST_WEEK, kKLineKind, 0x309, kIndicatorList},
    {ID_KLINE_OWN_LIST_MONTH, kKLineKind, 0x30A, kIndicatorList},
    {ID_BIG_KLINE_5MIN, kBigKLineKind, 0x403, kIndicatorList},
    {ID_BIG_KLINE_15MIN, kBigKLineKind, 0x404, kIndicatorList},
    {ID_BIG_KLINE_30MIN, kBigKLineKind, 0x405, kIndicatorList},
    {ID_BIG_KLINE_60MIN, kBigKLineKind, 0x406, kIndicatorList},
    {ID_BIG_KLINE_DAY, kBigKLineKind, 0x408, kIndicatorList},
    {ID_BIG_KLINE_WEEK, kBigKLineKind, 0x409, kIndicatorList},
    {ID_BIG_KLINE_MONTH, kBigKLineKind, 0x40A, kIndicatorList},
    {ID_KLINE_COMMODITY_5MIN, kKLineKind, 0x503, kIndicatorList},
    {ID_KLINE_COMMODITY_15MIN, kKLineKind, 0x504, kIndicatorList},
    {ID_KLINE_COMMODITY_30MIN, kKLineKind, 0x505, kIndicatorList},
    {ID_KLINE_COMMODITY_60MIN, kKLineKind, 0x506, kIndicatorList},
    {ID_KLINE_COMMODITY_DAY, kKLineKind, 0x508, kIndicatorList},
    {ID_KLINE_COMMODITY_WEEK, kKLineKind, 0x509, kIndicatorList},
    {ID_KLINE_COMMODITY_MONTH, kKLineKind, 0x50A, kIndicatorList},
    {ID_QUOTES_BLOCK, kReportKind, 0x200, 0x200},
    {ID_STOCKS_CLASS, kMultiStockKind, 0x100, 0x100},
    {ID_STOCKS_BLOCK, kMultiStockKind, 0x200, 0x200},
};

// Pages shown at once with a kind and param.
constexpr ChooserCommand kPlainCommands[] = {
    {ID_QUOTES_OWN_LIST, kReportKind, 0x300, 0},
    {ID_QUOTES_COMMODITY_ORDER, kReportKind, 0x500, 0},
    {ID_STOCKS_OWN_LIST, kMultiStockKind, 0x300, 0},
    {ID_STOCKS_COMMODITY_ORDER, kMultiStockKind, 0x500, 0},
};

const char kSetupSection[] = "Setup";

// The market byte a [Stock] value names: its decimal number, 0 for anything else.
std::uint8_t MarketOfValue(const std::string& value) {
    // strtol leaves end at the start of the text when it finds no digits, which tells an empty or
    // non-numeric value from a real "0". Text after the digits is ignored, so "12x" gives 12.
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // The range check comes before the narrowing cast: 300 would otherwise turn into market 44. An
    // overlong number is saturated by strtol and so fails the same check.
    if (end == value.c_str() || n < 0 || n > 0xFF) return 0;
    return std::uint8_t(n);
}

}  // namespace

// Sets three fields of currentParam_ and leaves the rest, such as the code, as the previous page
// had them. ShowPage without an argument then reads currentParam_.
bool CMainFrame::ShowDescriptor(std::int32_t kind, std::int32_t param, std::uint8_t market) {
    currentParam_.kind = kind;
    currentParam_.param = param;
    currentParam_.market = market;
    return ShowPage();
}

// Kind and param are stored before the dialog runs, while the market is written only after OK.
// Cancel returns false without touching the market or the pane.
bool CMainFrame::PickMarketAndShow(std::int32_t kind, std::int32_t param) {
    currentParam_.kind = kind;
    currentParam_.param = param;
    // Keys and values are parallel lists of one profile section: the user picks among the keys,
    // and the chosen position indexes the values. Both must therefore be read in the same order.
    std::vector<std::string> keys, values;
    GetProfileSectionKeys("Stock", keys);
    GetProfileSectionValues("Stock", values);
    CSelectDlg dialog(keys, this);
    if (dialog.DoModal() != IDOK) return false;
    const int chosen = CSelectDlg::selection;
    // The bounds check covers a dialog closed with no line chosen and a value list shorter than
    // the key list; both fall back to market 0.
    currentParam_.market = chosen >= 0 && chosen < int(values.size()) ? MarketOfValue(values[std::size_t(chosen)]) : 0;
    return ShowPage();
}

// The chooser gets a descriptor of its own, so currentParam_ goes on describing the page that
// waits for a contract. The local may go out of scope because ShowPage works from a copy.
bool CMainFrame::ShowChooser(std::int32_t param) {
    PAGEPARAM chooser;
    chooser.kind = kChooserKind;
    chooser.param = param;
    return ShowPage(&chooser);
}

// Takes market and code from the index record of this kind. If there is no record it returns false
// before the pane is touched, though currentParam_.kind is already the new one.
bool CMainFrame::ShowIndexPage(std::int32_t kind) {
    currentParam_.kind = kind;
    const CODEINFO* index = FindIndexRecord(kind);
    if (!index) return false;
    currentParam_.market = index->market;
    std::memcpy(currentParam_.code, index->code, sizeof currentParam_.code);
    return ShowPage();
}

// Any nonzero value counts as on, so 2 becomes 0 and not 1. The flag changes in memory at once and
// is stored as "1" or "0"; ShowPage, for one, reads g_windowLinkage afresh at each call.
void CMainFrame::ToggleSetupSwitch(unsigned char& value, const char* key) {
    value = value ? 0 : 1;
    WriteProfileString(kSetupSection, key, value ? "1" : "0");
}

void CMainFrame::OnSelectIndicator() {
    std::vector<std::string> names;
    GetProfileSectionKeys("技术指标", names);
    CSelectDlg::selection = entry_.IndicatorNumber() - 1;
    CSelectDlg dialog(names, this);
    if (dialog.DoModal() != IDOK) return;
    entry_.SetIndicatorNumber(CSelectDlg::selection + 1);
}

// The prompt says that the setting takes hold only after a restart. Cancel leaves the flag and the
// stored key as they were, and unlike the other two switches this one maps no check mark.
void CMainFrame::OnToggleIndexBar() {
    if (MessageBox("本设置只有在重新启动本系统后才有效.", "注意", MB_OKCANCEL, this) != IDOK) return;
    ToggleSetupSwitch(g_indexBar, "指数条");
}

// Records every size state the window reports, including changes made outside the menu, because
// the update handlers for maximize, minimize, restore, size and move decide from sizeType_. The
// base class must still get the message.
void CMainFrame::OnSize(UINT type, int cx, int cy) {
    sizeType_ = type;
    FrameWnd::OnSize(type, cx, cy);
}

void CMainFrame::MapPageSelectionCommands() {
    for (const KindCommand& command : kIndexPages) {
        const std::int32_t kind = command.kind;
        // The handler runs long after the loop has ended, so the kind is captured by value. A
        // reference to the loop's local would dangle.
        MapCommand(command.id, [this, kind] { ShowIndexPage(kind); });
    }
    // The market is read when the command runs, not when it is mapped, so these pages keep the
    // market in use at that moment.
    for (const ChooserCommand& command : kPlainCommands)
        MapCommand(command.id, [this, command] { ShowDescriptor(command.kind, command.param, currentParam_.market); });
    MapCommand(ID_QUOTES_CLASS, [this] { PickMarketAndShow(kReportKind, 0x100); });
    for (std::size_t i = 0; i < std::size(kRankings); ++i) {
        const std::int32_t param = 320 + std::int32_t(i);
        MapCommand(kRankings[i], [this, param] { PickMarketAndShow(kRankingKind, param); });
    }
    for (const ChooserCommand& command : kChooserCommands) {
        // Leaves the wanted page in currentParam_ and then opens the chooser in its place.
        // ID_KLINE_BLOCK_DAY stores kind 99 with param 0x208 and shows kind 288 with param 0x600.
        // On Enter, MakeEntryContext passes on both the waiting page and the chosen contract.
        MapCommand(command.id, [this, command] {
            currentParam_.kind = command.kind;
            currentParam_.param = command.param;
            ShowChooser(command.chooser);
        });
    }
    for (std::size_t i = 0; i < std::size(kTextPages); ++i) {
        const std::int32_t param = 97 + std::int32_t(i);
        MapCommand(kTextPages[i], [this, param] { ShowDescriptor(kTextKind, param, currentParam_.market); });
    }
    MapCommand(ID_STOCK_MENU, [this] { ShowDescriptor(kMenuPageKind, 0, currentParam_.market); });
    MapCommand(ID_INTRADAY_TREND, [this] { ShowDescriptor(kTrendKind, 0x100, currentParam_.market); });
    MapCommand(ID_SELECT_INDICATOR, [this] { OnSelectIndicator(); });

    MapCommand(ID_TOGGLE_DECIMAL_UNDERLINE, [this] { ToggleSetupSwitch(g_decimalUnderline, "小数划线"); });
    // The check mark is taken from the flag at each update, so it needs no refresh after a toggle.
    MapUpdate(ID_TOGGLE_DECIMAL_UNDERLINE, [](CmdUI& ui) { ui.SetCheck(g_decimalUnderline ? 1 : 0); });
    MapCommand(ID_TOGGLE_LINKED_PANES, [this] { ToggleSetupSwitch(g_windowLinkage, "窗口联动"); });
    MapUpdate(ID_TOGGLE_LINKED_PANES, [](CmdUI& ui) { ui.SetCheck(g_windowLinkage ? 1 : 0); });
    MapCommand(ID_TOGGLE_INDEX_BAR, [this] { OnToggleIndexBar(); });

    // The frame window's own states, each enabled unless already in it.
    MapCommand(ID_WINDOW_MAXIMIZE, [this] {
        ShowWindow(SW_SHOWMAXIMIZED);
        // OnSize records the state as well when the size message comes; setting it here makes the
        // menu state right whether or not that has happened.
        sizeType_ = SIZE_MAXIMIZED;
    });
    MapUpdate(ID_WINDOW_MAXIMIZE, [this](CmdUI& ui) { ui.Enable(sizeType_ != SIZE_MAXIMIZED); });
    MapCommand(ID_WINDOW_MINIMIZE, [this] {
        ShowWindow(SW_SHOWMINIMIZED);
        sizeType_ = SIZE_MINIMIZED;
    });
    MapUpdate(ID_WINDOW_MINIMIZE, [this](CmdUI& ui) { ui.Enable(sizeType_ != SIZE_MINIMIZED); });
    MapCommand(ID_WINDOW_RESTORE, [this] {
        ShowWindow(SW_SHOWNORMAL);
        sizeType_ = SIZE_RESTORED;
    });
    MapUpdate(ID_WINDOW_RESTORE, [this](CmdUI& ui) { ui.Enable(sizeType_ != SIZE_RESTORED); });
    for (UINT id : {ID_WINDOW_SIZE, ID_WINDOW_MOVE}) {
        MapCommand(id, [] {});
        MapUpdate(id, [this](CmdUI& ui) { ui.Enable(sizeType_ != SIZE_MAXIMIZED); });
    }
    for (UINT id : {ID_RESERVED_32778, ID_TRADE, ID_RESERVED_32861}) MapCommand(id, [] {});
    MapUpdateRange(ID_INDICATOR_FIRST, ID_INDICATOR_LAST, [](CmdUI& ui) { ui.Enable(true); });
}
