/*
 * Supplies the plain value types shared by the platform layer, with packing helpers that are
 * usable in constant expressions. Colours and message parameters are packed into integers and
 * taken apart again by masks and shifts. Rect is half-open: right and bottom lie just outside,
 * which is why Width is a plain difference and Contains excludes those two edges.
 */
#pragma once
// Basic value types of the platform layer: geometry, colours and the integer
// types the window messages carry. Values keep the Win32 meaning so that the
// rest of the program reads like the design it follows.

#include <algorithm>
#include <cstdint>

namespace platform {

static_assert(sizeof(void*) == 8 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "records are laid out for a little-endian 64-bit host");

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A colour as 0x00BBGGRR, the layout colour-scheme files store.
using Color = std::uint32_t;
constexpr Color RGB(int r, int g, int b) {
    return Color(r & 0xFF) | (Color(g & 0xFF) << 8) | (Color(b & 0xFF) << 16);
}
constexpr int GetRValue(Color c) { return int(c & 0xFF); }
constexpr int GetGValue(Color c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(Color c) { return int((c >> 16) & 0xFF); }
// RGB leaves the top byte zero, so no colour it builds can equal this value.
constexpr Color kNoColor = 0xFFFFFFFFu;

// Both halves come back as 0 to 65535. A signed value needs a cast to short: -5 is packed as
// 0xFFFB, read as 65531, and short makes it -5 again.
constexpr int LOWORD(LPARAM v) { return int(v & 0xFFFF); }
constexpr int HIWORD(LPARAM v) { return int((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)); }

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr Point BottomRight() const { return {right, bottom}; }
    constexpr Point Center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr void Offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    constexpr void Deflate(int dx, int dy) { left += dx; right -= dx; top += dy; bottom -= dy; }
    constexpr void Deflate(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
    constexpr void Inflate(int dx, int dy) { Deflate(-dx, -dy); }
    // Needed for a rectangle dragged up or leftwards, since IsEmpty, Contains and Intersect take
    // swapped edges as empty.
    constexpr void Normalize() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // Rectangles that merely touch share no pixel and give the zero Rect, not an empty one at the
    // place where they meet.
    constexpr Rect Intersect(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
        if (r.IsEmpty()) return {};
        return r;
    }
    constexpr Rect Union(const Rect& o) const {
        // An empty operand is ignored wherever it lies; otherwise a zero Rect would stretch the
        // result to the origin.
        if (IsEmpty()) return o;
        if (o.IsEmpty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
