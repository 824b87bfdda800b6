/*
 * Divides input between the list and a target window, its owner or else its parent. Other keys are
 * posted to the target and swallowed, navigation keys stay with the list, and a double click goes
 * to both.
 */
#include "news/ForwardListBox.h"

#include "platform/Messages.h"
#include "resource/SysControl.h"

namespace {
constexpr platform::UINT WM_HOTKEY = 0x0312;
}

using namespace platform;

namespace {

bool IsNavigationKey(WPARAM vk) {
    switch (vk) {
        case VK_RETURN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: return true;
        default: return false;
    }
}

}  // namespace

Wnd* CForwardListBox::Target() const { return GetOwner() ? GetOwner() : GetParent(); }

void CForwardListBox::ApplyColors() { SetColors(SysColor(20), SysColor(21)); }

LRESULT CForwardListBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    Wnd* target = Target();
    // WM_CHAR is left out because its wParam is a character, not a key code: '%' is 0x25, the same
    // value as VK_LEFT, and would pass for navigation.
    const bool keyboard = (msg >= WM_KEYDOWN && msg <= 0x108 && msg != WM_CHAR) || msg == WM_HOTKEY;
    if (target && keyboard && !IsNavigationKey(wParam)) {
        target->PostMessage(msg, wParam, lParam);
        return 0;
    }
    // The character of a key the page got goes there too, as its own key
    // message would bring it; the list never types ahead.
    if (target && msg == WM_CHAR && wParam != '\r') {
        target->PostMessage(msg, wParam, lParam);
        return 0;
    }
    if (target && msg == WM_LBUTTONDBLCLK) target->PostMessage(msg, wParam, lParam);
    // The target hears of Enter as a double click, so one handler opens the title either way.
    if (target && msg == WM_KEYDOWN && wParam == VK_RETURN) target->PostMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, lParam);
    return ListBox::WindowProc(msg, wParam, lParam);
}
