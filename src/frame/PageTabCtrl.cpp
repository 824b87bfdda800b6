/*
 * Puts a tab control into a bar that docks at the top or bottom edge. The inner control passes its
 * events to the bar, which handles them separately: a press sends the owner the selected index,
 * and a selection change raises the window stored with the tab, if there is one.
 */
#include "frame/PageTabCtrl.h"

#include "platform/Font.h"

using namespace platform;

bool CPageTabCtrl::Create(Wnd* parent, UINT flags) {
    // Set before the tabs are created, because their style depends on it.
    top = (flags & 1) != 0;
    const UINT style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP;
    if (!ControlBar::Create(parent, Rect{0, 0, 100, 24}, style, 0)) return false;
    const UINT tabStyle = WS_CHILD | WS_VISIBLE | TCS_FORCEICONLEFT | (top ? 0 : TCS_BOTTOM);
    if (!tabs_.Create(this, GetClientRect(), tabStyle, 0)) return false;
    if (Font* font = Font::Stock(DEFAULT_GUI_FONT)) tabs_.UseFont(*font);
    SetOwner(parent);
    return true;
}

int CPageTabCtrl::InsertItem(int index, const std::string& text, LPARAM param) {
    return tabs_.InsertItem(index, text, param);
}

void CPageTabCtrl::DeleteAllItems() { tabs_.DeleteAllItems(); }

void CPageTabCtrl::PressAt(Point p) { tabs_.OnLButtonDown(MK_LBUTTON, p); }

void CPageTabCtrl::DockInto(Rect& remaining) {
    const int height = tall ? 25 : 24;
    // Two pixels less than the height, so the bar overlaps the page. With a bottom of 600 and the
    // lower height, the remaining area ends at 578 and the bar spans 576..600.
    const int taken = tall ? 23 : 22;
    const int width = remaining.Width();
    if (top) {
        MoveWindow(remaining.left, remaining.top, width, height);
        remaining.top += taken;
    } else {
        // The bar reaches 2 pixels into the client area above, where the
        // tabs' upper edge meets the page.
        remaining.bottom -= taken;
        MoveWindow(remaining.left, remaining.bottom - 2, width, height);
    }
    ShowWindow(SW_SHOW);
}

void CPageTabCtrl::OnSize(UINT, int cx, int cy) { tabs_.MoveWindow(0, 0, cx, cy); }

void CPageTabCtrl::OnTabPressed() {
    if (Wnd* owner = GetOwner()) owner->SendMessage(WM_LAYOUT_TAB_CLICKED, WPARAM(GetCurSel()), 0);
}

void CPageTabCtrl::OnSelChange() {
    // A tab may carry the window it stands for; the frame's tabs carry none.
    if (auto* wnd = reinterpret_cast<Wnd*>(tabs_.GetItemParam(GetCurSel()))) wnd->BringWindowToTop();
}

void CPageTabCtrl::Tabs::OnLButtonDown(UINT flags, Point p) {
    // The base handler runs first, so the index sent reflects a selection it makes.
    TabCtrl::OnLButtonDown(flags, p);
    bar_.OnTabPressed();
}

void CPageTabCtrl::Tabs::OnSelChange() { bar_.OnSelChange(); }
