#pragma once
// The standard font dialog. It passes through the automation layer.

#include <optional>

#include "platform/Font.h"

namespace platform {

class Wnd;

// The chosen font (face as GBK, pixel height), or nullopt when cancelled.
std::optional<LogFont> ChooseFont(const LogFont& initial, Wnd* owner = nullptr);

}  // namespace platform
