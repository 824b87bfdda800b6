#pragma once
// A brush: a solid colour, or the null brush that fills nothing.

#include "platform/GdiObject.h"
#include "platform/Types.h"

namespace platform {

class Brush : public GdiObject {
public:
    // The null brush.
    Brush() = default;
    explicit Brush(Color color) : color_(color), null_(false) {}

    // One of the *_BRUSH stock numbers; null for other numbers.
    static Brush* Stock(int index);

    void CreateSolidBrush(Color color) { color_ = color; null_ = false; }
    bool IsNull() const { return null_; }
    // Meaningless for the null brush.
    Color GetColor() const { return color_; }

private:
    Color color_ = 0;
    bool null_ = true;
};

}  // namespace platform
