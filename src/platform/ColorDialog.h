#pragma once
// The standard colour dialog. It passes through the automation layer.

#include <optional>

#include "platform/Types.h"

namespace platform {

class Wnd;

// The chosen colour, or nullopt when cancelled.
std::optional<Color> ChooseColor(Color initial, Wnd* owner = nullptr);

}  // namespace platform
