/*
 * Floats a list over the panes and lets its owner act on it. Characters and keys go to the base
 * list first and then to the owner; Enter and a double click end in the same command.
 */
#include "frame/CodeListBox.h"

using namespace platform;

bool CCodeListBox::Create(UINT style, const Rect& rect, Wnd* parent, UINT id) {
    // A pop-up rather than a child, so the list floats over the panes and the status bar.
    if (!ListBox::Create(parent, rect, (style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP, id)) return false;
    // The handlers reach the owner through GetOwner, so it is set here.
    SetOwner(parent);
    SetTabStops({30});
    return true;
}

void CCodeListBox::OnChar(UINT ch, UINT repeat, UINT flags) {
    ListBox::OnChar(ch, repeat, flags);
    if (Wnd* owner = GetOwner()) owner->SendMessage(WM_CHAR, ch, MAKELPARAM(int(repeat), int(flags)));
}

void CCodeListBox::OnKeyDown(UINT vk, UINT repeat, UINT flags) {
    ListBox::OnKeyDown(vk, repeat, flags);
    if (vk == VK_RETURN) {
        SendSelectCommand();
        // Enter goes out as a command instead of a forwarded WM_KEYDOWN, not as both.
        return;
    }
    if (Wnd* owner = GetOwner()) owner->SendMessage(WM_KEYDOWN, vk, MAKELPARAM(int(repeat), int(flags)));
}

void CCodeListBox::OnLButtonDblClk(UINT flags, Point p) {
    ListBox::OnLButtonDblClk(flags, p);
    SendSelectCommand();
}

void CCodeListBox::OnKillFocus(Wnd* newWnd) {
    ShowWindow(SW_HIDE);
    ListBox::OnKillFocus(newWnd);
}

void CCodeListBox::SendSelectCommand() {
    if (Wnd* owner = GetOwner())
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(int(GetDlgCtrlID()), int(LBN_DBLCLK)), LPARAM(this));
}
