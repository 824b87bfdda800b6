#pragma once
// A pen: style, width in logical units (0 = one device pixel) and colour.

#include "platform/GdiObject.h"
#include "platform/Types.h"

namespace platform {

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;

struct LogPen {
    int style = PS_SOLID;
    int width = 1;
    Color color = 0;
    friend bool operator==(const LogPen&, const LogPen&) = default;
};

class Pen : public GdiObject {
public:
    Pen() = default;
    Pen(int style, int width, Color color) : description_{style, width, color} {}

    // One of WHITE_PEN, BLACK_PEN or NULL_PEN; null for other numbers.
    static Pen* Stock(int index);

    void CreatePen(int style, int width, Color color) { description_ = {style, width, color}; }
    const LogPen& GetLogPen() const { return description_; }

private:
    LogPen description_;
};

}  // namespace platform
