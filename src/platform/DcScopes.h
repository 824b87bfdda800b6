#pragma once
// Selections into a device context for the length of a scope: the previous
// pen or font is put back when the scope ends, whatever way it is left.

#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Pen.h"

namespace platform {

// Makes a pen and selects it.
class PenScope {
public:
    PenScope(Dc* dc, int style, int width, Color color) : dc_(dc), pen_(style, width, color) {
        previous_ = dc_->SelectObject(&pen_);
    }
    ~PenScope() { dc_->SelectObject(previous_); }
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    Dc* dc_;
    Pen pen_;
    Pen* previous_ = nullptr;
};

// Selects a font; none given leaves the context's font as it is.
class FontScope {
public:
    FontScope(Dc& dc, Font* font) : dc_(dc), previous_(font ? dc.SelectObject(font) : nullptr) {}
    FontScope(Dc* dc, Font* font) : FontScope(*dc, font) {}
    ~FontScope() {
        if (previous_) dc_.SelectObject(previous_);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    Dc& dc_;
    Font* previous_;
};

}  // namespace platform
