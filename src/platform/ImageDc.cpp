/*
 * Lets a device context paint straight into the pixel memory of a QImage, without a copy, and
 * turns our colours into the toolkit's.
 */
#include "platform/ImageDc.h"

namespace platform {

ImageDc::ImageDc(QImage& target) {
    // Both formats let through hold one 32-bit word per pixel. The conversion may replace the
    // buffer, so it comes before bits().
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32_Premultiplied)
        target.convertTo(QImage::Format_RGB32);
    AttachSurface(reinterpret_cast<std::uint32_t*>(target.bits()), target.width(), target.height(),
                  int(target.bytesPerLine()));
}

QColor ToQColor(Color color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

}  // namespace platform
