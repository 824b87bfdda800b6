#pragma once
// What every minute chart does the same way with its cursor line and its
// time axis, whatever series and panels it carries: the cursor keys, the
// XOR line through the panels and the time labels under them.

#include <functional>

#include "platform/Types.h"

class CDrawMinuteBase;

namespace platform {
class Dc;
class Font;
}

namespace intraday {

struct SessionAxis;

// Escape hides the cursor, Home and End jump to the ends while it is shown,
// Left and Right step and show it at the far end first; over no points the
// arrows do nothing. `setCursor` takes the new point (-1: hidden). False
// when the key is not a cursor key or does nothing with the cursor hidden.
bool CursorKeyDown(platform::UINT vk, int count, bool shown, int index, const std::function<void(int)>& setCursor);

// The XOR line at point `index` (none when negative) from the top of the
// price plot to the bottom of the lowest panel's; drawing it twice erases it.
void DrawCursorLine(platform::Dc* dc, const CDrawMinuteBase& price, const CDrawMinuteBase& volume,
                    const CDrawMinuteBase& lowest, int index);

// The time labels in the strip at the bottom of `position`, at every other
// grid line of the volume panel, and the lower panel's title at `titleTop`
// when there is one.
void DrawTimeLabels(platform::Dc* dc, const platform::Rect& position, const CDrawMinuteBase& volume,
                    const SessionAxis& axis, const char* title, platform::Font* titleFont, platform::Color titleColor,
                    int titleTop);

}  // namespace intraday
