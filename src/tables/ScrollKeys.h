#pragma once
// The keys that scroll the menu, chooser and text pages, as the pair of
// scroll-bar codes (horizontal, vertical) each one scrolls by.

#include <optional>

#include "platform/Types.h"

struct ScrollCodes {
    platform::UINT horizontal = 0;
    platform::UINT vertical = 0;
};

// The codes of a navigation key, with Ctrl down or not; none for other keys.
std::optional<ScrollCodes> ScrollCodesForKey(platform::UINT vk, bool control);
// The same with the Ctrl key's state read from the keyboard.
std::optional<ScrollCodes> ScrollCodesForKey(platform::UINT vk);
