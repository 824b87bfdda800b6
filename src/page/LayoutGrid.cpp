/*
 * Computes where the columns, rows, cells and separators of a page lie, from a list of column
 * specs, a list of row specs and a list of cells. SetLayout checks and replaces the three lists
 * together, and Recalc turns a client rectangle into sizes. Positions are summed from the sizes on
 * each request, so no stored rectangle can go stale. A separator drag passes through
 * SeparatorHitTest, which yields a code, then PlanMove, which turns code and distance into old and
 * new sizes, and then Apply, which writes either set.
 */
#include "page/LayoutGrid.h"

#include <algorithm>
#include <tuple>

#include "platform/Dc.h"

using namespace platform;

namespace {

// Allows at most one stretching spec, and only at the first or last position. RecalcSpecs depends
// on this, as it remembers a single stretch index.
bool BadStretch(const LAYOUTSPEC* specs, int n) {
    auto stretches = [&](int i) { return (specs[i].flags & LAYOUTSPEC::kStretch) != 0; };
    if (n > 1 && stretches(0) && stretches(n - 1)) return true;
    for (int i = 1; i < n - 1; ++i)
        if (stretches(i)) return true;
    return false;
}

bool ValidCell(const LAYOUTCELL& cell, int c, int r) {
    return cell.column >= 0 && cell.column < c && cell.row >= 0 && cell.row < r && cell.columnSpan >= 1 &&
           cell.columnSpan <= c && cell.rowSpan >= 1 && cell.rowSpan <= r;
}

// The low byte can hold up to 255; a value above 100 counts as 0 percent.
int Percent(const LAYOUTSPEC& spec) {
    const int percent = spec.flags & 0xFF;
    return percent > 100 ? 0 : percent;
}

// Sizes one direction; the stretching spec's index and previous size come back.
std::pair<int, int> RecalcSpecs(std::vector<LAYOUTSPEC>& specs, int low, int high) {
    int stretch = -1;
    int sum = 0;
    for (int i = 0; i < int(specs.size()); ++i) {
        LAYOUTSPEC& spec = specs[i];
        // Stretch wins over a percentage flag, and the spec stays out of the sum because its size
        // is what the others leave.
        if (spec.flags & LAYOUTSPEC::kStretch) {
            stretch = i;
            continue;
        }
        if (spec.flags & LAYOUTSPEC::kPercent) {
            const int size = high * Percent(spec) / 100;
            // A percentage that falls below the minimum leaves the previous size standing; it is
            // not raised to the minimum.
            if (size >= spec.minSize) spec.size = size;
        }
        sum += spec.size;
    }
    if (stretch < 0) return {-1, 0};
    const int previous = specs[stretch].size;
    // With low 0, high 800, a 25 percent column and a fixed one of 150, the sum is 350 and the
    // stretch gets 450. A minimum of 500 would win instead, and the grid would then be wider than
    // the page.
    specs[stretch].size = std::max(high - sum - low, specs[stretch].minSize);
    return {stretch, previous};
}

int SumSizes(const std::vector<LAYOUTSPEC>& specs, int n) {
    int sum = 0;
    // A cell's start plus its span can exceed the number of specs, so the sum stops at the last
    // one.
    for (int i = 0; i < n && i < int(specs.size()); ++i) sum += specs[i].size;
    return sum;
}

}  // namespace

bool LayoutGrid::SetLayout(int c, int r, const LAYOUTSPEC* columnSpecs, const LAYOUTSPEC* rowSpecs,
                           std::span<const LAYOUTCELL> cells) {
    if (c < 0 || r < 0) return false;
    // A count of 0 clears the grid before the spec pointers are looked at, so they may be null
    // here.
    if (c == 0 || r == 0) {
        Free();
        return true;
    }
    if (!columnSpecs || !rowSpecs) return false;
    if (BadStretch(columnSpecs, c) || BadStretch(rowSpecs, r)) return false;
    const int area = c * r;
    int sum = 0;
    std::size_t taken = 0;
    // Takes cells until their areas add up to the grid and ignores the rest. In a 2 by 2 grid, one
    // cell two columns wide and two single cells give 2 + 1 + 1 = 4, so a fourth cell is not read.
    // Spans are at least 1, so a sum that has passed the area can't come back to it and the layout
    // is refused.
    while (sum != area && taken < std::size_t(area) && taken < cells.size()) {
        const LAYOUTCELL& cell = cells[taken++];
        if (!ValidCell(cell, c, r)) return false;
        sum += cell.columnSpan * cell.rowSpan;
    }
    if (sum != area) return false;
    // Nothing is stored before this point, which is why each refusal above leaves the old grid
    // whole.
    columns_.assign(columnSpecs, columnSpecs + c);
    rows_.assign(rowSpecs, rowSpecs + r);
    cells_.assign(cells.begin(), cells.begin() + taken);
    return true;
}

void LayoutGrid::Free() {
    columns_.clear();
    rows_.clear();
    cells_.clear();
}

std::optional<LayoutGrid::StretchUndo> LayoutGrid::Recalc(const Rect& client) {
    if (client.IsEmpty() || columns_.empty()) return std::nullopt;
    StretchUndo undo;
    std::tie(undo.column, undo.columnSize) = RecalcSpecs(columns_, client.left, client.right);
    std::tie(undo.row, undo.rowSize) = RecalcSpecs(rows_, client.top, client.bottom);
    return undo;
}

// Puts back only the stretching specs; percentage sizes stay as Recalc set them. An index of -1
// means that direction had no stretch, and the upper bound guards against a grid that has since
// shrunk.
void LayoutGrid::Undo(const StretchUndo& undo) {
    if (undo.column >= 0 && undo.column < Columns()) columns_[undo.column].size = undo.columnSize;
    if (undo.row >= 0 && undo.row < Rows()) rows_[undo.row].size = undo.rowSize;
}

// The first match in stored order wins; a position that no cell covers gives null.
const LAYOUTCELL* LayoutGrid::FindCell(int column, int row) const {
    for (const LAYOUTCELL& cell : cells_)
        if (column >= cell.column && column < cell.column + cell.columnSpan && row >= cell.row &&
            row < cell.row + cell.rowSpan)
            return &cell;
    return nullptr;
}

Point LayoutGrid::CellOrigin(int n, int m) const { return {SumSizes(columns_, n), SumSizes(rows_, m)}; }

// Any position inside a spanning cell gives the rectangle of the whole cell. The far corner is the
// origin of the position just past the span.
Rect LayoutGrid::GetCellRect(int column, int row) const {
    const LAYOUTCELL* cell = FindCell(column, row);
    if (!cell) return {};
    const Point a = CellOrigin(cell->column, cell->row);
    const Point b = CellOrigin(cell->column + cell->columnSpan, cell->row + cell->rowSpan);
    return {a.x, a.y, b.x, b.y};
}

// Walks across the boundary: the separator is the first run of cells that
// begin at it; cells spanning it hide it.
Rect LayoutGrid::SeparatorRect(int boundary, bool isRow) const {
    // Boundary i lies before spec i, so 0 and the outer edge have no separator.
    const int count = isRow ? Rows() : Columns();
    if (boundary < 1 || boundary >= count) return {};
    const std::vector<LAYOUTSPEC>& across = isRow ? columns_ : rows_;
    const int at = SumSizes(isRow ? rows_ : columns_, boundary);
    int pos = 0;
    int start = -1;
    int end = -1;
    for (int k = 0; k < int(across.size()); ++k) {
        const LAYOUTCELL* cell = isRow ? FindCell(k, boundary) : FindCell(boundary, k);
        if (!cell) break;
        const bool begins = isRow ? cell->row == boundary : cell->column == boundary;
        if (begins && start < 0) start = pos;
        // Row boundary 1 at height 40, over columns of 100, 200 and 50 where the first cell spans
        // both rows: the run starts at 100 and ends at 350, giving {100, 38, 350, 42}. A spanning
        // cell after the run ends it, and later runs are left out.
        if (!begins && start >= 0) {
            end = pos;
            break;
        }
        pos += across[k].size;
    }
    if (start < 0) return {};
    if (end < 0) end = pos;
    return isRow ? Rect{start, at - 2, end, at + 2} : Rect{at - 2, start, at + 2, end};
}

Rect LayoutGrid::ColumnSeparatorRect(int i) const { return SeparatorRect(i, false); }

Rect LayoutGrid::RowSeparatorRect(int j) const { return SeparatorRect(j, true); }

// Columns are tried first, so a column separator wins where two cross. Boundaries count from 1,
// which leaves 0 free to mean no hit.
int LayoutGrid::SeparatorHitTest(Point p, Rect* rect) const {
    if (columns_.empty() || rows_.empty()) return 0;
    for (int i = 1; i < Columns(); ++i) {
        const Rect r = ColumnSeparatorRect(i);
        if (!r.IsEmpty() && r.Contains(p)) {
            if (rect) *rect = r;
            return i;
        }
    }
    for (int j = 1; j < Rows(); ++j) {
        const Rect r = RowSeparatorRect(j);
        if (!r.IsEmpty() && r.Contains(p)) {
            if (rect) *rect = r;
            return kRowCode + j;
        }
    }
    return 0;
}

Cursor LayoutGrid::SeparatorCursor(int code) { return code >= kRowCode ? Cursor::SizeNS : Cursor::SizeWE; }

std::optional<LayoutGrid::SeparatorMove> LayoutGrid::PlanMove(int code, int travel) const {
    SeparatorMove move;
    move.isRow = code >= kRowCode;
    const int boundary = move.isRow ? code - kRowCode : code;
    const std::vector<LAYOUTSPEC>& specs = move.isRow ? rows_ : columns_;
    if (boundary < 1 || boundary >= int(specs.size())) return std::nullopt;
    const LAYOUTSPEC& a = specs[boundary - 1];
    const LAYOUTSPEC& b = specs[boundary];
    // Positive travel grows the spec before the boundary and shrinks the one after it, so their
    // sum stays the same. With sizes 100 and 80 and minimums 50 and 60, a travel of 30 is cut to
    // 20 and gives 120 and 60.
    int d = travel;
    if (b.size - d < b.minSize) d = b.size - b.minSize;
    if (a.size + d < a.minSize) d = a.minSize - a.size;
    // The second correction can undo the first; when the pair is too small for both minimums,
    // there is no move.
    if (b.size - d < b.minSize || a.size + d < a.minSize) return std::nullopt;
    move.before = boundary - 1;
    move.oldBefore = a.size;
    move.oldAfter = b.size;
    move.newBefore = a.size + d;
    move.newAfter = b.size - d;
    return move;
}

// Writes absolute sizes, so applying a move twice does no more than once. The move is dropped if
// the grid no longer has a spec after the boundary.
void LayoutGrid::Apply(const SeparatorMove& move, bool undo) {
    std::vector<LAYOUTSPEC>& specs = move.isRow ? rows_ : columns_;
    if (move.before + 1 >= int(specs.size())) return;
    specs[move.before].size = undo ? move.oldBefore : move.newBefore;
    specs[move.before + 1].size = undo ? move.oldAfter : move.newAfter;
}

std::vector<Rect> LayoutGrid::ShownSeparatorRects() const {
    std::vector<Rect> rects;
    // Starts at 1 because the flag belongs to the boundary before a spec, and the first spec has
    // none.
    for (int i = 1; i < Columns(); ++i)
        if (columns_[i].flags & LAYOUTSPEC::kShowSeparator) rects.push_back(ColumnSeparatorRect(i));
    for (int j = 1; j < Rows(); ++j)
        if (rows_[j].flags & LAYOUTSPEC::kShowSeparator) rects.push_back(RowSeparatorRect(j));
    return rects;
}

void LayoutGrid::DrawSeparators(Dc& dc, const Rect& clip) const {
    for (const Rect& r : ShownSeparatorRects())
        if (!r.IsEmpty() && !r.Intersect(clip).IsEmpty()) dc.DrawFocusRect(r);
}
