#pragma once
// A grid of text items with a current cell that the arrow keys and the
// pointer move, an optional multiple selection, checkerboard colours and a
// marker for the current item. Menus and pickers are lists of this kind.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "draw/DrawObj.h"

namespace platform {
class Font;
}

class CDrawList : public CDrawObj {
    DECLARE_DYNCREATE(CDrawList)
public:
    // Style bits of the high byte, with the words the menu texts name them by.
    static constexpr std::uint16_t kCur = 0x0100;  // marker icon left of the current item, else a red frame
    static constexpr std::uint16_t kInv = 0x0200;  // checkerboard colours
    static constexpr std::uint16_t kCdf = 0x0400;  // cells exactly as wide as the widest text
    static constexpr std::uint16_t kMul = 0x0800;  // multiple selection
    static constexpr std::uint16_t kCol = 0x1000;  // items run down the columns
    static constexpr std::uint16_t kCen = 0x2000;  // texts centred across their cells
    static constexpr std::uint16_t kVce = 0x4000;  // texts centred down their cells
    static constexpr std::uint16_t kRhf = 0x8000;  // rows four pixels taller than the text

    static constexpr platform::Color kCurrentFrameColor = 0x0000FF;

    struct Cell {
        int column = 0;
        int row = 0;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    CDrawList();
    CDrawList(const platform::Rect& position, int columns, int rows, platform::Font* font, platform::Color textColor,
              std::uint16_t style);

    // Appends the texts and fits the grid to them; returns the item count.
    int SetItems(const std::vector<std::string>& strings, CBasePageView* page);
    // Toggles the index in the selection (multiple selection) and makes it
    // the current cell; -1 for an index outside the items or without a page.
    int Select(int index, CBasePageView* page);
    // -1 with multiple selection (Enter then picks nothing) or without items.
    int GetCurrentIndex() const;
    void GetItemText(int index, std::string& out) const;
    void ClearSelection(CBasePageView* page);

    platform::Cursor GetHandleCursor(int handle) override;
    void Draw(platform::Dc* dc, const platform::Rect& clip) override;
    bool SetSize(platform::Size size, CBasePageView* page) override;
    int HitTest(int x, int y, CBasePageView* page, int selected) override;
    void OnDblClk(int hit, CBasePageView* page) override;
    bool OnKeyDown(platform::UINT vk, platform::UINT repeat, platform::UINT flags, CBasePageView* page) override;

    // Geometry. The column and row counts of the grid as the items fill it.
    int GridColumns() const;
    int GridRows() const;
    // Where an index lies; none below 0 or beyond the count (the count
    // itself is the cell just after the last item).
    std::optional<Cell> CellPosition(int index) const;
    int CellIndex(int column, int row) const;
    platform::Rect CellRect(int column, int row) const;
    // The box of the item's text as measured, inside its cell.
    platform::Rect TextRect(int index) const;
    int Count() const { return int(items.size()); }

    // Fields in the order of the object's record.
    std::vector<std::string> items;
    std::vector<unsigned> selection;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    std::int32_t widestText = 0;
    std::int32_t textHeight = 0;
    std::int32_t currentColumn = -1;
    std::int32_t currentRow = 0;
    std::int32_t verticalOffset = 0;
    std::int32_t horizontalOffset = 0;
    std::int32_t iconWidth = 0;
    bool icon = false;
    platform::Font* font = nullptr;
    platform::Color textColor = 0;
    platform::Color alternateColor = 0xFFFFFF;
    platform::Color selectedTextColor = 0;
    platform::Color selectedBackground = 0xFFFFFF;

private:
    bool IsSelected(int index) const;
    // The cell's rectangle widened to what its marker covers: the icon left
    // of the text, or the red frame across the row.
    platform::Rect MarkerRect(Cell cell, CBasePageView* page) const;
    void RepaintCell(Cell cell, CBasePageView* page);
    void FitOffsets();
    int FontHeight() const;
    int TextLeftInset() const;
    void DrawMarker(platform::Dc* dc, const platform::Rect& text) const;

    std::vector<int> textWidths_;  // measured with the font, one per item
};
