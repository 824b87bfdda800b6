#pragma once
// One column or one row of a table: its size, title, pen and how its cells
// are laid out and coloured. A plain value, copied freely.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Pen.h"
#include "platform/Types.h"

// A pen as tables keep it: the widths double as border insets and separator
// thickness.
struct TablePen {
    int style = platform::PS_NULL;
    int widthX = 1;
    int widthY = 1;
    platform::Color color = 0;
};

// A pen style that draws solid lines kept inside the figure.
inline constexpr int kPenInsideFrame = 6;

class CTableHeading {
public:
    // Flag bits; the low byte is a percentage read with kPercent.
    static constexpr std::uint16_t kWiden = 0x0080;         // grows to fit texts, takes a share of spare width
    static constexpr std::uint16_t kFill = 0x0100;          // takes what is left
    static constexpr std::uint16_t kShown = 0x0200;         // only cells of shown headings are drawn
    static constexpr std::uint16_t kPercent = 0x0400;       // width = low byte % of the available width
    static constexpr std::uint16_t kEqualShare = 0x0800;
    static constexpr std::uint16_t kMark = 0x1000;          // a small arrow right of the text
    static constexpr std::uint16_t kTriangle = 0x2000;      // a triangle beside the text
    static constexpr std::uint16_t kSmallDecimals = 0x4000; // decimals drawn small when the switch is on
    static constexpr std::uint16_t kKeepSign = 0x8000;      // the first character is drawn too

    static constexpr int kTitleBytes = 63;

    CTableHeading() = default;

    void Set(int width, std::string_view title, std::uint16_t flags, std::uint16_t alignment,
             platform::Color textColor, int colorIndex);
    void SetField(int fieldId, int charWidth, int width, std::string_view title, std::uint16_t flags,
                  std::uint16_t alignment, platform::Color textColor, int colorIndex);

    // The percentage of kPercent; above 100 counts as 0.
    int Percentage() const;
    bool Has(std::uint16_t flag) const { return (flags & flag) != 0; }

    std::uint16_t flags = kPercent;
    int width = 0;             // for a row heading: its height
    int minWidth = 0;          // raised by texts that need more
    std::string title;         // GBK, at most kTitleBytes
    TablePen pen;              // drawn after this column or below this row
    platform::Color textColor = 0;  // kept for the heading's owner; the table does not read it
    int colorIndex = 67;       // -1: colour by sign; otherwise a SysColor identifier
    std::uint16_t alignment = 0;  // DrawText format: 0 left, 1 centre, 2 right
    int fieldId = 0;           // the heading field the column shows
    int charWidth = 0;         // the field's width in characters
};
