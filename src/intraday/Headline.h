#pragma once
// The headline numbers of the multi-chart pages: a value in hundredths drawn
// as its integer part with two small digits beside it and no point, and the
// change beside it with a filled triangle pointing its way, or "—　" for none.

#include <cstdint>
#include <string>

#include "platform/Types.h"

namespace platform {
class Dc;
class Font;
}

namespace intraday {

struct SplitNumber {
    std::string whole;
    std::string digits;  // two
};
// u in hundredths: "%lld" of u / 100 and "%02d" of |u| mod 100.
SplitNumber SplitHundredths(std::int64_t u);
// An index value in thousandths, shown to hundredths: v / 1000 and (v / 10) mod 100.
inline SplitNumber SplitThousandths(std::int64_t v) { return SplitHundredths(v / 10); }

// The colour identifier of a value against its reference: 5 above, 18 equal, 6 below.
int MoveColorId(std::int64_t value, std::int64_t reference);

// Draws the number right-aligned at x, its whole part in `font` and the
// digits in that font's decimal companion; returns the left edge drawn.
int DrawHeadlineNumber(platform::Dc* dc, int x, int top, const SplitNumber& n, platform::Font* font);
// A filled triangle one average character of the selected font wide whose
// right edge is at `right`: up with its base at 0.8 and apex at 0.2 of the
// text height below top, down the other way round.
void DrawTriangle(platform::Dc* dc, int right, int top, bool up, platform::Color color);
// The change |value - reference| in hundredths right-aligned at x, with the
// triangle 3 pixels left of it, or "—　" when there is none.
void DrawHeadlineChange(platform::Dc* dc, int x, int top, std::int64_t change, int direction, platform::Font* font,
                        platform::Color color);

}  // namespace intraday
