#pragma once
// Platform-internal: a device context over a toolkit image (a window's back
// buffer, a snapshot), and the conversions from our colours and fonts to the
// toolkit's. Only code of src/platform/ includes this header.

#include <QColor>
#include <QFont>
#include <QImage>

#include "platform/Dc.h"
#include "platform/Font.h"

namespace platform {

class ImageDc : public Dc {
public:
    // Paints straight into `target` (converted to 32-bit RGB when it has
    // another format); the image must outlive the context and keep its size.
    explicit ImageDc(QImage& target);
};

QColor ToQColor(Color color);
// The screen font of a description, with the face mapped to a family this
// machine has.
QFont ToQFont(const LogFont& description);

}  // namespace platform
