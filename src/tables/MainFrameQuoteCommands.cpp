// The frame's commands of the quote pages: the crude-oil menu's custom
// layouts, the tab bar, the futures boards, the own list, and the entry the
// quote tables prepare for Enter.
#include <cstring>

#include "frame/MainFrame.h"
#include "frame/PageTabCtrl.h"
#include "frame/SelectDlg.h"
#include "platform/Codec.h"
#include "resource/ProfileHelpers.h"
#include "resource/ResourceIds.h"
#include "tables/LayoutSetDlg.h"
#include "tables/QhReportPageView.h"
#include "tables/ReportPageView.h"

using namespace platform;

namespace {

constexpr std::int32_t kFuturesBoardKind = 32882;
constexpr std::int32_t kMetalsBoardKind = 32884;
// The top byte is zero here and MarkLayoutTab masks it out before comparing, so a layout page must
// be recognised by the low 24 bits alone.
constexpr std::int32_t kLayoutParam = 0x8300;
constexpr std::int32_t kExchangeParam = 0x8100;
// Equals kExchangeParam with 1 in the top byte, where OnPickExchange puts the exchange's own
// parameter.
constexpr std::int32_t kMarketBoardParam = 0x01008100;
constexpr std::int32_t kFixedListParam = 0x700;
// Limits the whole line, so two code bytes and the tab leave 25 bytes for the name.
constexpr std::size_t kExchangeLineBytes = 28;

struct LayoutCommand {
    UINT id;
    int layout;
};

// Ties each menu command to a position among the stored layouts, counted from 0, and not to a
// layout's name. If the order of the layouts changes, a command opens whichever layout now stands
// at its number.
constexpr LayoutCommand kLayoutCommands[] = {
    {ID_LAYOUT_OWN, 0},
    {ID_LAYOUT_LONDON_CRUDE, 1},
    {ID_LAYOUT_NEW_YORK_CRUDE, 2},
    {ID_LAYOUT_CRUDE_SPOT, 3},
    {ID_LAYOUT_INDONESIA_SPOT, 4},
    {ID_LAYOUT_MALAYSIA_SPOT, 5},
    {ID_LAYOUT_NORTH_AMERICA_SPOT, 6},
    {ID_LAYOUT_EUROPE_SPOT, 7},
    {ID_LAYOUT_WEST_COAST_SPOT, 8},
    {ID_LAYOUT_LPG_SPOT, 9},
    {ID_LAYOUT_GASOLINE_SPOT, 10},
    {ID_LAYOUT_JET_FUEL_SPOT, 11},
    {ID_LAYOUT_DIESEL_SPOT, 12},
    {ID_LAYOUT_BUNKER_SPOT, 13},
    {ID_LAYOUT_NAPHTHA_SPOT, 14},
    {ID_LAYOUT_HEATING_OIL, 15},
    {ID_LAYOUT_GASOIL_SPOT, 16},
    {ID_LAYOUT_STRAIGHT_RUN_SPOT, 17},
    {ID_LAYOUT_LOW_DISTILLATE_FUEL, 18},
    {ID_LAYOUT_FUEL_OIL_SPOT, 19},
    {ID_LAYOUT_SINGAPORE_FUEL_OIL, 20},
    {ID_LAYOUT_API_FLASH, 21},
    {ID_LAYOUT_CRUDE_API, 22},
    {ID_LAYOUT_MOGAS_API, 23},
    {ID_LAYOUT_REF_API, 24},
};

// "XX<TAB>name": the short code with a blank for a missing second character.
std::string ExchangeLine(const EXCHANGEINFO& exchange) {
    // The code is a fixed array that need not end in a zero byte, so it is copied by size and
    // zeros become blanks; this keeps the tab in the same column for each exchange.
    std::string code(exchange.shortCode, sizeof exchange.shortCode);
    for (char& c : code)
        if (c == '\0') c = ' ';
    const std::string name(exchange.name, strnlen(exchange.name, sizeof exchange.name));
    return CutGbk(code + "\t" + name, kExchangeLineBytes);
}

}  // namespace

void CMainFrame::MapQuoteCommands() {
    for (const LayoutCommand& command : kLayoutCommands) {
        // The handler captures this number by value, so it needs nothing from the loop when it
        // runs later.
        const int layout = command.layout;
        MapCommand(command.id, [this, layout] { ShowCustomLayout(layout); });
    }
    MapCommand(ID_PICK_LAYOUT, [this] { OnPickLayout(); });
    MapCommand(ID_PICK_EXCHANGE, [this] { OnPickExchange(); });
    MapCommand(ID_FUTURES_MARKET_10, [this] { ShowFuturesBoard(0x10); });
    MapCommand(ID_FUTURES_MARKET_32, [this] { ShowFuturesBoard(0x32); });
    MapCommand(ID_FUTURES_MARKET_30, [this] { ShowFuturesBoard(0x30); });
    MapCommand(ID_FUTURES_FIXED_LIST, [this] {
        currentParam_.kind = kMetalsBoardKind;
        currentParam_.param = kFixedListParam;
        ShowPage();
    });
    MapCommand(ID_ADD_TO_OWN_LIST, [this] { OnAddToSelect(); });
}

bool CMainFrame::ShowCustomLayout(int n) {
    currentParam_.kind = kFuturesBoardKind;
    currentParam_.param = kLayoutParam;
    const std::int32_t layout = n;
    // The number is stored as four raw bytes, not as digits, and MarkLayoutTab reads it back in
    // the same way; both sides must keep the same size.
    std::memcpy(currentParam_.code, &layout, sizeof layout);
    return ShowPage();
}

void CMainFrame::ShowFuturesBoard(std::uint8_t market) {
    currentParam_.kind = kFuturesBoardKind;
    currentParam_.param = kMarketBoardParam;
    currentParam_.market = market;
    ShowPage();
}

void CMainFrame::OnPickLayout() {
    std::vector<std::string> layouts;
    // The names are read at the moment of picking, and the index chosen in that list is passed on
    // as the layout number.
    GetProfileSectionKeys("自定版面", layouts);
    CSelectDlg dialog(layouts, this);
    if (dialog.DoModal() != IDOK) return;
    if (CSelectDlg::selection >= 0 && CSelectDlg::selection < int(layouts.size())) ShowCustomLayout(CSelectDlg::selection);
}

void CMainFrame::OnPickExchange() {
    const std::vector<EXCHANGEINFO>& exchanges = tables_.Exchanges();
    std::vector<std::string> lines;
    for (const EXCHANGEINFO& exchange : exchanges) lines.push_back(ExchangeLine(exchange));
    CSelectDlg dialog(lines, this);
    if (dialog.DoModal() != IDOK) return;
    const int chosen = CSelectDlg::selection;
    if (chosen < 0 || chosen >= int(exchanges.size())) return;
    currentParam_.kind = kFuturesBoardKind;
    // The exchange's parameter goes into the top byte: a parameter of 2 gives 0x02008100. The
    // lines were added in table order, so the chosen line is also the index of the exchange.
    currentParam_.param = kExchangeParam | (std::int32_t(exchanges[std::size_t(chosen)].parameter) << 24);
    currentParam_.market = exchanges[std::size_t(chosen)].market;
    ShowPage();
}

void CMainFrame::OnAddToSelect() {
    // With another kind of view, or none, the cast gives null and the command does nothing.
    if (auto* page = dynamic_cast<CReportPageView*>(GetActiveView())) page->OnAddToSelect();
}

void CMainFrame::SetEntryText(const std::string& text, int mode) {
    entry_.SetText(text, mode);
    ShowEntry(false);
}

// Selects the tab of the layout on the active page, or no tab when the page shows something else.
// A param of 0x05008300 still counts as a layout, because the mask reduces it to 0x8300.
void CMainFrame::MarkLayoutTab() {
    int layout = -1;
    if (auto* page = dynamic_cast<CBasePageView*>(GetActiveView())) {
        const PAGEPARAM& shown = page->PageParam();
        // The high byte holds the layout's heading set once the page is built.
        if (shown.kind == kFuturesBoardKind && (shown.param & 0x00FFFFFF) == kLayoutParam)
            std::memcpy(&layout, shown.code, sizeof layout);
    }
    // Layouts beyond the number of tabs can be shown through the pick dialog, so a number without
    // a tab clears the selection.
    tabBar_.SetCurSel(layout >= 0 && layout < tabBar_.GetItemCount() ? layout : -1);
}

void CMainFrame::SetActiveView(View* view, bool notify) {
    // The base call comes first because MarkLayoutTab asks for the active view and has to find the
    // new one. The window test covers activations while the tab bar does not exist.
    FrameWnd::SetActiveView(view, notify);
    if (tabBar_.IsWindow()) MarkLayoutTab();
}

// Returns true for the messages handled here and false for the rest, so the caller can tell which
// are still open.
bool CMainFrame::OnQuotePageMessage(UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_LAYOUT_TAB_CLICKED) {
        // The index of the clicked tab is used as the layout number, the same pairing
        // MarkLayoutTab relies on.
        ShowCustomLayout(int(wParam));
        return true;
    }
    // The layout editor saved or deleted a layout.
    if (msg == WM_RELOAD_LAYOUT_TABS || msg == kLayoutsChangedMessage) {
        ReloadLayoutTabs();
        return true;
    }
    return false;
}
