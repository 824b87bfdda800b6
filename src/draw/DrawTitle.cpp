/*
 * Draws one caption in the object's rectangle and hands the device context back with the font,
 * background mode and text colour it came with.
 */
#include "draw/DrawTitle.h"

#include <utility>

#include "platform/Dc.h"
#include "platform/Font.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CDrawTitle, CDrawObj)

CDrawTitle::CDrawTitle() = default;

CDrawTitle::CDrawTitle(const Rect& pos, std::string text, Font* titleFont, Color color, UINT drawFormat)
    : CDrawObj(pos), caption(std::move(text)), font(titleFont), textColor(color), format(drawFormat) {}

void CDrawTitle::Draw(Dc* dc, const Rect&) {
    if (!dc) return;
    // With a null font the caption takes whatever font dc has selected.
    Font* previousFont = font ? dc->SelectObject(font) : nullptr;
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const Color previousColor = dc->SetTextColor(textColor);
    // DrawText gets a copy, so position keeps its value.
    Rect box = position;
    dc->DrawText(caption, box, format);
    dc->SetTextColor(previousColor);
    dc->SetBkMode(previousMode);
    if (previousFont) dc->SelectObject(previousFont);
}
