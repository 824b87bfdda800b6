#pragma once
// The grid of columns and rows a page places its draw objects in. Sizes are
// fixed, a percentage of the page or stretching into what the others leave;
// cells span columns and rows. The grid only computes: the page decides when
// to lay out, repaint and veto (CBasePageView forwards to it).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Types.h"
#include "platform/Wnd.h"

namespace platform {
class Dc;
}

// One column or one row.
struct LAYOUTSPEC {
    static constexpr std::int32_t kStretch = 0x100;
    static constexpr std::int32_t kShowSeparator = 0x200;  // the boundary before this one is dotted
    static constexpr std::int32_t kPercent = 0x400;        // low byte: percent of the page

    std::int32_t flags = 0;
    std::int32_t size = 0;
    std::int32_t minSize = 0;
};

struct LAYOUTCELL {
    std::int32_t reserved0 = 0;  // kept, never read
    std::int32_t reserved1 = 1;  // kept, never read
    std::int32_t column = 0;
    std::int32_t row = 0;
    std::int32_t columnSpan = 1;
    std::int32_t rowSpan = 1;
};

static_assert(sizeof(LAYOUTSPEC) == 12 && sizeof(LAYOUTCELL) == 24);

class LayoutGrid {
public:
    // A separator code names a row boundary from this value on.
    static constexpr int kRowCode = 1000;

    // What a recalculation changed in the stretching column and row, so a
    // page's veto can undo it.
    struct StretchUndo {
        int column = -1;
        int columnSize = 0;
        int row = -1;
        int rowSize = 0;
    };

    // A boundary move after the minimum corrections.
    struct SeparatorMove {
        bool isRow = false;
        int before = 0;  // index of the column (row) before the boundary
        int oldBefore = 0, oldAfter = 0;
        int newBefore = 0, newAfter = 0;
    };

    // Validates and takes a grid; false keeps the old one. Counts of 0 clear it.
    bool SetLayout(int columns, int rows, const LAYOUTSPEC* columnSpecs, const LAYOUTSPEC* rowSpecs,
                   std::span<const LAYOUTCELL> cells);
    void Free();

    int Columns() const { return int(columns_.size()); }
    int Rows() const { return int(rows_.size()); }
    int CellCount() const { return int(cells_.size()); }
    const LAYOUTSPEC& Column(int i) const { return columns_[i]; }
    const LAYOUTSPEC& Row(int i) const { return rows_[i]; }
    LAYOUTSPEC& Column(int i) { return columns_[i]; }
    LAYOUTSPEC& Row(int i) { return rows_[i]; }

    // Sizes from the page's client rectangle; empty rectangles change nothing.
    std::optional<StretchUndo> Recalc(const platform::Rect& client);
    void Undo(const StretchUndo& undo);

    platform::Rect GetCellRect(int column, int row) const;
    const LAYOUTCELL* FindCell(int column, int row) const;
    platform::Point CellOrigin(int n, int m) const;
    platform::Rect ColumnSeparatorRect(int i) const;
    platform::Rect RowSeparatorRect(int j) const;
    // The code of the separator holding p (0 for none) and its rectangle.
    int SeparatorHitTest(platform::Point p, platform::Rect* rect = nullptr) const;
    static platform::Cursor SeparatorCursor(int code);

    // The corrected move of a boundary, or none when the minimums refuse it.
    std::optional<SeparatorMove> PlanMove(int code, int travel) const;
    void Apply(const SeparatorMove& move, bool undo = false);
    // The rectangles of the separators drawn dotted.
    std::vector<platform::Rect> ShownSeparatorRects() const;
    void DrawSeparators(platform::Dc& dc, const platform::Rect& clip) const;

private:
    platform::Rect SeparatorRect(int boundary, bool isRow) const;

    std::vector<LAYOUTSPEC> columns_;
    std::vector<LAYOUTSPEC> rows_;
    std::vector<LAYOUTCELL> cells_;
};
