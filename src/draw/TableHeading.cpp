/*
 * Fills a heading in one call and reads the percentage out of its flags.
 */
#include "draw/TableHeading.h"

#include "platform/Codec.h"

void CTableHeading::Set(int w, std::string_view text, std::uint16_t f, std::uint16_t align, platform::Color color,
                        int index) {
    width = w;
    // A heading that is set again forgets the width earlier texts asked for.
    minWidth = 0;
    title = platform::CutGbk(text, kTitleBytes);
    flags = f;
    alignment = align;
    textColor = color;
    colorIndex = index;
    pen = TablePen{platform::PS_NULL, 1, 1, 0};
}

void CTableHeading::SetField(int id, int chars, int w, std::string_view text, std::uint16_t f, std::uint16_t align,
                             platform::Color color, int index) {
    fieldId = id;
    charWidth = chars;
    Set(w, text, f, align, color, index);
}

int CTableHeading::Percentage() const {
    // kWiden is bit 0x80 of this byte, so with it the result is 0.
    const int percent = flags & 0xFF;
    return percent > 100 ? 0 : percent;
}
