/*
 * Maps a navigation key to a pair of scroll-bar codes, one per axis, with Ctrl changing only End
 * and Home.
 */
#include "tables/ScrollKeys.h"

#include "platform/Messages.h"

using namespace platform;

std::optional<ScrollCodes> ScrollCodesForKey(UINT vk, bool control) {
    switch (vk) {
        case VK_PRIOR: return ScrollCodes{SB_LINELEFT, SB_PAGEUP};
        case VK_NEXT: return ScrollCodes{SB_LINELEFT, SB_PAGEDOWN};
        case VK_END: return control ? ScrollCodes{SB_LEFT, SB_BOTTOM} : ScrollCodes{SB_RIGHT, SB_LINEUP};
        case VK_HOME: return control ? ScrollCodes{SB_LEFT, SB_TOP} : ScrollCodes{SB_LEFT, SB_LINEUP};
        // Left and Up share one pair, so either key steps back on both axes.
        case VK_LEFT:
        case VK_UP: return ScrollCodes{SB_LINELEFT, SB_LINEUP};
        case VK_RIGHT: return ScrollCodes{SB_LINERIGHT, SB_LINEUP};
        case VK_DOWN: return ScrollCodes{SB_LINELEFT, SB_LINEDOWN};
        default: return std::nullopt;
    }
}

std::optional<ScrollCodes> ScrollCodesForKey(UINT vk) {
    // The high bit of GetKeyState is the key being down; the low bit is only its toggle state.
    return ScrollCodesForKey(vk, (GetKeyState(VK_CONTROL) & 0x8000) != 0);
}
