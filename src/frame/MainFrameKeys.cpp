// The frame's keyboard entry: characters collect in the entry shown in the
// connection pane with the matching code list; Enter, Esc, Home, End and the
// function keys act on the active page through the decisions of
// CKeyboardEntry. Pages pass on what they do not use, so this works from
// any pane.
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "resource/ResourceIds.h"
#include "tables/StockPageView.h"

using namespace platform;

namespace {

constexpr UINT kCodeListCommand = 101;
constexpr std::int32_t kTextPageKind = 80;
constexpr std::int32_t kBulletinParam = 101;  // the text page that lists while typing

bool IsControlCharacter(UINT ch) { return ch < 0x20 || ch == 0x7F; }

}  // namespace

// Gathers what the entry's decisions depend on into one snapshot. Without an active page the
// active descriptor keeps its defaults, and the chosen contract is filled in only when that page
// is the chooser.
EntryContext CMainFrame::MakeEntryContext() const {
    EntryContext context;
    if (const CBasePageView* page = ActivePage()) {
        context.active = page->PageParam();
        if (const auto* chooser = dynamic_cast<const CStockPageView*>(page)) context.chosen = chooser->chosenKey;
    }
    context.current = currentParam_;
    context.period = entry_.Period();
    return context;
}

// Turns a decision into action. The result is ShowPage's own when a page is to be shown; handing a
// contract to the active page or toggling the mode returns false although something was done.
bool CMainFrame::CarryOut(const EntryOutcome& outcome) {
    switch (outcome.action) {
        case EntryOutcome::kShow:
            currentParam_ = outcome.param;
            return ShowPage();
        case EntryOutcome::kHandToPage:
            if (CBasePageView* page = ActivePage()) {
                CONTRACTKEY key;
                key.market = outcome.param.market;
                std::memcpy(key.code, outcome.param.code, sizeof key.code);
                page->SetStock(key);
            }
            return false;
        case EntryOutcome::kShowChooser:
            // currentParam_ takes the page that waits for a contract, while the chooser's
            // descriptor is what gets shown.
            currentParam_ = outcome.param;
            return ShowPage(&outcome.chooser);
        case EntryOutcome::kToggleStockMode:
            OnStockMode();
            return false;
        case EntryOutcome::kNothing: break;
    }
    return false;
}

bool CMainFrame::RunKeyCommand(UINT vk) {
    switch (vk) {
        case VK_RETURN: {
            // Enter reads the typed text, so it must run before the entry is cleared. Its outcome
            // is held by value and survives the clearing; the page is shown last, with an empty
            // entry.
            const EntryOutcome outcome = entry_.Enter(MakeEntryContext(), tables_);
            entry_.SetText({}, CKeyboardEntry::kModeTyped);
            ClearEntry();
            return CarryOut(outcome);
        }
        case VK_ESCAPE:
            GoBack();
            return false;
        default:
            return CarryOut(CKeyboardEntry::Key(vk, MakeEntryContext(), tables_));
    }
}

void CMainFrame::OnKeyDown(UINT vk, UINT, UINT) { RunKeyCommand(vk); }

void CMainFrame::OnSysKeyDown(UINT vk, UINT repeat, UINT flags) {
    // F10 comes as a system key; it is one of the frame's keys, never the menu bar's.
    if (vk == VK_F10) OnKeyDown(vk, repeat, flags);
}

void CMainFrame::OnChar(UINT ch, UINT, UINT) {
    switch (ch) {
        case VK_BACK:
            if (!entry_.DropLast()) return;
            break;
        // Enter and Esc arrive as a key-down message too and were handled in RunKeyCommand, so
        // their characters must not act a second time.
        case VK_RETURN:
        case VK_TAB:
        case VK_ESCAPE:
            return;
        // Space never becomes part of the entry; it switches the stock mode.
        case VK_SPACE:
            OnStockMode();
            return;
        default:
            if (IsControlCharacter(ch)) return;
            // A contract a quote table left for Enter is no text to type on.
            if (entry_.Mode() >= CKeyboardEntry::kModeIndex) entry_.SetText({}, CKeyboardEntry::kModeTyped);
            // A refused byte or an entry still pending leaves the display and the list as they
            // are.
            if (!entry_.Append(static_cast<unsigned char>(ch)) || entry_.Pending()) return;
            break;
    }
    const CBasePageView* page = ActivePage();
    // On this page the typed text is still shown, only the list stays hidden.
    const bool bulletin = page && page->PageParam().kind == kTextPageKind && page->PageParam().param == kBulletinParam;
    ShowEntry(!bulletin);
}

void CMainFrame::ClearEntry() {
    entry_.Clear();
    ShowEntry(true);
}

void CMainFrame::ShowEntry(bool withList) {
    // From kModeIndex upward the entry holds something the user did not type, so the pane shows an
    // empty text and no list opens.
    const bool typed = entry_.Mode() < CKeyboardEntry::kModeIndex;
    const std::string& text = entry_.Text();
    ShowConnectionState(typed ? text : std::string());
    const int kind = entry_.ListKind();
    // The list kind can change between keystrokes, so the other list is hidden first and the two
    // are never left open together.
    ShowCodeList(kind == CKeyboardEntry::kListStocks ? CKeyboardEntry::kListFutures : CKeyboardEntry::kListStocks,
                 false);
    if (!withList || !typed || text.empty() || !entry_.ShowListWhileTyping()) {
        ShowCodeList(kind, false);
        return;
    }
    CCodeListBox& list = CodeList(kind);
    // The search starts at the top and matches the beginning of a line: "60" selects the first
    // line starting with 60. Without a match the old selection is removed, so it cannot be taken
    // for the result.
    if (list.SelectString(-1, text) == LB_ERR) list.SetCurSel(-1);
    ShowCodeList(kind, true);
}

// Puts the chosen line into the entry and then sends Enter, so a double-click takes the same path
// as typing. The text must be set first, because the message is handled before SendMessage
// returns.
void CMainFrame::OnCodeListSelect() {
    CCodeListBox& list = CodeList(entry_.ListKind());
    const int selected = list.GetCurSel();
    if (selected < 0) return;
    const CodeListChoice choice =
        CKeyboardEntry::ChooseLine(list.GetText(selected), entry_.ListKind(), entry_.StockMode(), tables_);
    entry_.SetText(choice.entry, choice.mode);
    CBasePageView* page = ActivePage();
    if (page && CKeyboardEntry::EnterGoesToPage(page->PageParam().kind)) page->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    else SendMessage(WM_KEYDOWN, VK_RETURN, CBasePageView::kForwardedKeyFlags);
}

bool CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A nonzero lParam marks a control's notification, with the control id in the low word and the
    // event in the high word. A menu command carries 0 and goes to the base class.
    if (lParam != 0 && LOWORD(LPARAM(wParam)) == kCodeListCommand && HIWORD(LPARAM(wParam)) == LBN_DBLCLK) {
        OnCodeListSelect();
        return true;
    }
    return FrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OnStockMode() {
    // The list is hidden before the toggle because its kind is asked of the entry, whose answer
    // may change with the mode.
    ShowCodeList(entry_.ListKind(), false);
    entry_.ToggleStockMode();
}

void CMainFrame::MapKeyCommands() {
    MapCommand(ID_STOCK_MODE, [this] { OnStockMode(); });
    MapUpdate(ID_STOCK_MODE, [this](CmdUI& ui) { ui.SetCheck(entry_.StockMode() ? 1 : 0); });
    MapCommand(ID_SHOW_CODE_LIST, [this] { entry_.ToggleShowList(); });
    MapUpdate(ID_SHOW_CODE_LIST, [this](CmdUI& ui) { ui.SetCheck(entry_.ShowListWhileTyping() ? 1 : 0); });
    // The cross-hair belongs to each page; the command and its check mark are the active page's.
    MapCommand(ID_CROSS_HAIR, [this] {
        if (CBasePageView* page = ActivePage()) page->ToggleCrossHair();
    });
    MapUpdate(ID_CROSS_HAIR, [this](CmdUI& ui) {
        const CBasePageView* page = ActivePage();
        ui.Enable(page != nullptr);
        ui.SetCheck(page && page->CrossHair() ? 1 : 0);
    });
}
