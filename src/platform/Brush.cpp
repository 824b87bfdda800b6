/*
 * Hands out shared stock brushes from a table built on first use.
 */
#include "platform/Brush.h"

#include <array>

namespace platform {

Brush* Brush::Stock(int index) {
    // The stock number is the index, so the order of the entries matters.
    static std::array<Brush, 6> stock = {Brush(RGB(255, 255, 255)), Brush(RGB(192, 192, 192)),
                                         Brush(RGB(128, 128, 128)), Brush(RGB(64, 64, 64)),
                                         Brush(RGB(0, 0, 0)),       Brush()};
    if (index < WHITE_BRUSH || index > NULL_BRUSH) return nullptr;
    return &stock[std::size_t(index)];
}

}  // namespace platform
