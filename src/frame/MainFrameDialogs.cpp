// The frame's dialogs, its tab bar of custom layouts and its two code lists.
#include <string>
#include <vector>

#include "frame/ColorSetDlg.h"
#include "frame/MainFrame.h"
#include "resource/DialogTemplates.h"
#include "resource/ProfileHelpers.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "session/AboutSysDlg.h"
#include "session/ProxyDlg.h"
#include "session/ServerAddrDlg.h"

using namespace platform;

namespace {

// Both lists share this id, which must equal kCodeListCommand in the key handling: OnCommand
// matches it there, and one handler then serves whichever list is in use.
constexpr UINT kCodeListId = 101;
constexpr int kCodeListWidth = 140;
constexpr int kCodeListHeight = 200;

}  // namespace

void CMainFrame::MapDialogCommands() {
    MapCommand(ID_SERVER_ADDRESS, [this] { OnServerAddress(); });
    MapCommand(ID_PROXY_SETTINGS, [this] {
        CProxyDlg proxy(this);
        proxy.DoModal();
    });
    MapCommand(ID_ABOUT_SYSTEM, [this] {
        CAboutSysDlg about(this);
        about.DoModal();
    });
    MapCommand(ID_COLOR_SETTINGS, [this] { OnColorSettings(); });
}

bool CMainFrame::CreateCodeListsAndTabBar() {
    RegisterDialogTemplates();
    // LBS_NOTIFY makes a list report the double-click that OnCommand waits for. With LBS_SORT a
    // line's index is its sorted position, not its place in the table, so a choice has to be read
    // back as text.
    const UINT listStyle = LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER;
    const Rect listRect{0, 0, kCodeListWidth, kCodeListHeight};
    if (!codeList1_.Create(listStyle, listRect, this, kCodeListId)) return false;
    if (!codeList2_.Create(listStyle, listRect, this, kCodeListId)) return false;
    // The tab bar has to exist before ReloadLayoutTabs fills it.
    if (!tabBar_.Create(this, 0)) return false;
    AddControlBar(&tabBar_);
    ReloadLayoutTabs();
    return true;
}

void CMainFrame::ReloadLayoutTabs() {
    // Emptying the bar first lets this be called again without doubling tabs. The mark is set
    // last, once the tabs exist.
    tabBar_.DeleteAllItems();
    std::vector<std::string> layouts;
    GetProfileSectionKeys("自定版面", layouts);
    for (int i = 0; i < int(layouts.size()); ++i) tabBar_.InsertItem(i, layouts[size_t(i)]);
    MarkLayoutTab();
}

void CMainFrame::RefreshCodeLists() {
    codeList1_.SetStrings(Tables().FirstCodeList());
    codeList2_.SetStrings(Tables().SecondCodeList());
}

void CMainFrame::ShowCodeList(int listKind, bool show) {
    CCodeListBox& list = CodeList(listKind);
    if (!show) {
        list.ShowWindow(SW_HIDE);
        return;
    }
    // The list stands on the status bar's top edge at its right end.
    const Rect bar = StatusBar().GetWindowRect();
    // With the bar's right edge at 1000 and its top at 700, the list covers 860 to 1000 across and
    // 500 to 700 down.
    list.MoveWindow(bar.right - kCodeListWidth, bar.top - kCodeListHeight, kCodeListWidth, kCodeListHeight);
    // Showing without activation leaves the keyboard where it was, so typing can go on.
    list.ShowWindow(SW_SHOWNOACTIVATE);
}

void CMainFrame::OnServerAddress() {
    CServerAddrDlg servers(this);
    if (servers.DoModal() == IDOK) serverChanged_ = true;
}

void CMainFrame::OnColorSettings() {
    CColorSetDlg colors(this);
    if (colors.DoModal() != IDOK) return;
    // The colours must be applied before the redraw, or the windows would paint with the old ones.
    ApplyWorkingColors();
    RedrawWindowTree();
}
