#pragma once
// The common base of the objects a device context selects: fonts, pens,
// brushes and bitmaps. It only lets the stock-object calls hand back "the
// previous object" whatever its kind.

namespace platform {

// Stock objects, with their Win32 numbers.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

class GdiObject {
public:
    virtual ~GdiObject() = default;
};

}  // namespace platform
