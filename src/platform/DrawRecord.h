#pragma once
// What a device context drew, as a RecordingDc logs it: one record per text
// line, line, shape, fill, frame, pixel or block transfer, with the colours
// and font in effect at that moment. Coordinates are logical.

#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

struct DrawRecord {
    enum Kind { Text, Line, Polyline, Polygon, Fill, Frame, Rect, Ellipse, Pixel, Invert, FocusRect, Blt };
    Kind kind = Text;
    std::string text;             // Text: the line drawn (GBK)
    platform::Rect rect;          // Text: the box the line occupies; shapes, fills, blts: their rectangle
    std::vector<Point> points;    // Line, Polyline, Polygon: the vertices; Pixel: the point
    Color color = kNoColor;       // Text: text colour; lines and shape outlines: pen colour (kNoColor for the
                                  // null pen); Fill, Frame: the brush colour; Pixel: the pixel colour
    Color fillColor = kNoColor;   // Polygon, Rect, Ellipse: the brush colour (kNoColor for the null brush)
    Color bkColor = 0;
    int bkMode = 0;
    int rop2 = 0;
    std::string fontFace;         // Text: the selected font's face as asked (GBK)
    int fontHeight = 0;           // Text: its height as asked
};

}  // namespace platform
