/*
 * Adds a clock to the status bar: a timer reads the local time each second and puts it into the
 * clock pane, if there is one. Pane texts are drawn in SysColor 66.
 */
#include "frame/InfoStatusBar.h"

#include <cstdio>
#include <ctime>

#include "platform/Dc.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"

using namespace platform;

CInfoStatusBar::~CInfoStatusBar() = default;

bool CInfoStatusBar::Create(Wnd* parent, UINT style, UINT id) {
    if (!CNewStatusBar::Create(parent, style, id)) return false;
    // The timer belongs to the window, so it starts only after the base class has created it.
    SetTimer(kClockTimer, 1000);
    return true;
}

void CInfoStatusBar::ShowClock(int hour, int minute, int second) {
    const int index = CommandToIndex(ID_INDICATOR_CLOCK);
    if (index < 0) return;
    char text[16];
    // 9, 5 and 7 give "09:05:07".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    SetPaneText(index, text, true);
}

void CInfoStatusBar::OnTimer(UINT id) {
    if (id != kClockTimer) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ShowClock(local.tm_hour, local.tm_min, local.tm_sec);
}

void CInfoStatusBar::OnClose() {
    // Stopped before the base class handles the close.
    KillTimer(kClockTimer);
    CNewStatusBar::OnClose();
}

void CInfoStatusBar::DrawPaneText(Dc& dc, Rect rect, const std::string& text, UINT style) {
    const Color old = dc.SetTextColor(SysColor(66));
    CNewStatusBar::DrawPaneText(dc, rect, text, style);
    dc.SetTextColor(old);
}
