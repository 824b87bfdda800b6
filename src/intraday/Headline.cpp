/*
 * Formats and draws the large numbers of a page headline. Numbers are split into a whole part and
 * two digits, then drawn from the right edge leftwards, so each piece's left edge tells where the
 * next one ends.
 */
#include "intraday/Headline.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/Brush.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "platform/Pen.h"
#include "resource/SysControl.h"

using namespace platform;

namespace intraday {

SplitNumber SplitHundredths(std::int64_t u) {
    char whole[32], digits[8];
    std::snprintf(whole, sizeof whole, "%lld", static_cast<long long>(u / 100));
    // The remainder takes the sign of u, so it is made positive: -1234 gives "-12" and "34".
    std::snprintf(digits, sizeof digits, "%02d", int(std::llabs(u % 100)));
    return SplitNumber{whole, digits};
}

int MoveColorId(std::int64_t value, std::int64_t reference) {
    if (value > reference) return 5;
    if (value == reference) return 18;
    return 6;
}

int DrawHeadlineNumber(Dc* dc, int x, int top, const SplitNumber& n, Font* font) {
    FontScope big(dc, font);
    int left = x;
    {
        // The small font applies only in this block; the whole part is measured in the big one
        // again. With x at 200, digits 14 wide and a whole part 40 wide, the digits start at 186
        // and 146 is returned.
        FontScope small(dc, TheSysControl().GetDecimalFont(font));
        left = x - dc->GetTextExtent(n.digits).cx;
        dc->TextOut(left, top, n.digits);
    }
    left -= dc->GetTextExtent(n.whole).cx;
    dc->TextOut(left, top, n.whole);
    return left;
}

void DrawTriangle(Dc* dc, int right, int top, bool up, Color color) {
    const TextMetrics m = dc->GetTextMetrics();
    const int width = std::max(1, m.aveCharWidth);
    // y grows downwards: for a height of 20 and top at 100, an upward triangle has its base at 116
    // and its apex at 104.
    const int base = top + int(m.height * (up ? 0.8 : 0.2));
    const int apex = top + int(m.height * (up ? 0.2 : 0.8));
    const Point points[3] = {{right - width, base}, {right, base}, {right - width / 2, apex}};
    Brush brush(color);
    PenScope pen(dc, PS_SOLID, 1, color);
    Brush* previous = dc->SelectObject(&brush);
    dc->Polygon(points);
    // The local brush must be deselected before it is destroyed.
    dc->SelectObject(previous);
}

// color fills the triangle only; the text uses the colour already set in the device context.
void DrawHeadlineChange(Dc* dc, int x, int top, std::int64_t change, int direction, Font* font, Color color) {
    FontScope scope(dc, font);
    if (direction == 0) {
        const char* none = "—　";
        dc->TextOut(x - dc->GetTextExtent(none).cx, top, none);
        return;
    }
    const int left = DrawHeadlineNumber(dc, x, top, SplitHundredths(std::llabs(change)), font);
    DrawTriangle(dc, left - 3, top, direction > 0, color);
}

}  // namespace intraday
