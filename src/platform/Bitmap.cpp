#include "platform/Bitmap.h"

#include <algorithm>

namespace platform {

namespace {
// Larger surfaces are refused rather than exhausting memory on a bad size.
constexpr int kMaxSide = 16384;
}  // namespace

bool Bitmap::CreateCompatibleBitmap(const Dc&, int width, int height) { return CreateBitmap(width, height); }

bool Bitmap::CreateBitmap(int width, int height) {
    if (width > kMaxSide || height > kMaxSide) return false;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_.assign(std::size_t(width_) * std::size_t(height_), 0xFF000000u);
    return true;
}

}  // namespace platform
