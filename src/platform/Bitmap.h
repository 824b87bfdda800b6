#pragma once
// A bitmap: 32-bit pixels (0xFFRRGGBB) a memory device context draws into
// once the bitmap is selected. The bitmap must outlive that selection.

#include <cstdint>
#include <vector>

#include "platform/GdiObject.h"
#include "platform/Types.h"

namespace platform {

class Dc;

class Bitmap : public GdiObject {
public:
    Bitmap() = default;

    // Width and height are clamped to at least one pixel; the pixels start black.
    bool CreateCompatibleBitmap(const Dc& dc, int width, int height);
    bool CreateBitmap(int width, int height);

    Size GetSize() const { return {width_, height_}; }
    bool IsEmpty() const { return pixels_.empty(); }
    std::uint32_t* Bits() { return pixels_.data(); }
    const std::uint32_t* Bits() const { return pixels_.data(); }

private:
    std::vector<std::uint32_t> pixels_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform
