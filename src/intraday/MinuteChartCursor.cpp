/*
 * Handles cursor keys and draws the cursor line and time labels for minute charts. It holds no
 * state: the caller passes in the cursor's index and visibility and receives the new index through
 * setCursor, with -1 for hidden. Horizontal positions come from the volume panel, for the line as
 * well as the labels.
 */
#include "intraday/MinuteChartCursor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "intraday/DrawMinuteBase.h"
#include "intraday/MinuteSeries.h"
#include "platform/Dc.h"
#include "platform/Messages.h"
#include "platform/Pen.h"
#include "resource/SysControl.h"

using namespace platform;

namespace intraday {

bool CursorKeyDown(UINT vk, int count, bool shown, int index, const std::function<void(int)>& setCursor) {
    const int last = count - 1;
    switch (vk) {
        case VK_ESCAPE:
            // False leaves the key unhandled, so the caller can use it for something else while no
            // cursor is shown.
            if (!shown) return false;
            setCursor(-1);
            return true;
        case VK_END:
        case VK_HOME:
            if (!shown) return false;
            setCursor(vk == VK_END ? std::max(0, last) : 0);
            return true;
        case VK_LEFT:
            // With no points the arrow still counts as handled, but the cursor is not touched.
            if (count <= 0) return true;
            setCursor(shown ? std::max(0, index - 1) : last);
            return true;
        case VK_RIGHT:
            if (count <= 0) return true;
            setCursor(shown ? std::min(last, index + 1) : 0);
            return true;
        default: return false;
    }
}

void DrawCursorLine(Dc* dc, const CDrawMinuteBase& price, const CDrawMinuteBase& volume, const CDrawMinuteBase& lowest,
                    int index) {
    if (index < 0) return;
    // This one x serves the whole line, so the panels have to share the volume panel's horizontal
    // scale.
    const int x = volume.GetPointPos(index);
    if (x < 0) return;
    Pen pen(PS_SOLID, 1, SysColor(73));
    Pen* previous = dc->SelectObject(&pen);
    const int rop = dc->SetROP2(R2_XORPEN);
    dc->MoveTo(x, price.plotRect.top + 1);
    dc->LineTo(x, lowest.plotRect.bottom);
    dc->SetROP2(rop);
    // The local pen must be out of the device context before it is destroyed at the end of the
    // function.
    dc->SelectObject(previous);
}

void DrawTimeLabels(Dc* dc, const Rect& position, const CDrawMinuteBase& volume, const SessionAxis& axis,
                    const char* title, Font* titleFont, Color titleColor, int titleTop) {
    const Rect strip{position.left, position.bottom - 19, position.right, position.bottom};
    Font* font = SysFont(21);
    Font* previous = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(SysColor(82));
    dc->SetBkMode(TRANSPARENT);
    // A day of many hours puts more labels than fit: one that would run
    // into the label before it is left out.
    int lastRight = INT32_MIN;
    // A negative grid position ends the loop. Grid lines are 30 points apart, so every other one
    // is an hour.
    for (int k = 0; volume.GetGridPos(k) >= 0; k += 2) {
        const int minutes = axis.GridLabelMinutes(k);
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d", (minutes / 60) % 100, minutes % 60);
        const Size s = dc->GetTextExtent(text);
        const int left = volume.GetGridPos(k) - s.cx / 2;
        // A label 30 wide centred on 100 ends at 115; the next is dropped if it starts at 115 and
        // drawn if it starts at 116. A dropped label leaves lastRight alone.
        if (left <= lastRight) continue;
        dc->TextOut(left, strip.top, text);
        lastRight = left + s.cx;
    }
    if (previous) dc->SelectObject(previous);
    if (!title) return;
    previous = titleFont ? dc->SelectObject(titleFont) : nullptr;
    dc->SetTextColor(titleColor);
    dc->TextOut(position.left + 2, titleTop, title);
    if (previous) dc->SelectObject(previous);
}

}  // namespace intraday
