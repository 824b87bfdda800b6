/*
 * Lays strings out in a grid, draws them and moves a current cell by mouse or keyboard. SetItems
 * measures the texts and sizes the grid; until then the constructor's estimates from the font
 * stand in. Items are a plain sequence, and CellPosition and CellIndex translate between an index
 * and the column and row in which the current cell is kept. The selection is a separate list of
 * indices that matters with kMul. Mouse and key moves repaint both the cell left and the cell
 * entered, so the current cell changes between two RepaintCell calls.
 */
#include "draw/DrawList.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "page/BasePageView.h"
#include "platform/Brush.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Messages.h"
#include "platform/Metrics.h"
#include "platform/Pen.h"
#include "platform/RecordingDc.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CDrawList, CDrawObj)

namespace {

// The marker icon: a right-pointing arrow head in the program's red with a
// dark outline, drawn into the icon square left of the current text.
constexpr Color kMarkerFill = RGB(255, 0, 0);
constexpr Color kMarkerOutline = RGB(128, 0, 0);
// The red frame of the current row reaches this far above and below its text.
constexpr int kFrameMargin = 2;
constexpr int kRowHeightExtra = 4;      // rows of a RHF list after measuring
constexpr int kInitialRowExtra = 6;     // rows of a RHF list before measuring
constexpr int kTextHeightExtra = 2;     // text height before measuring
constexpr int kSelectionClearKey = 'C';

// Lists measure in their page's context; without one, a small recording
// context measures the same way.
std::unique_ptr<Dc> MeasuringDc(CBasePageView* page) {
    if (page)
        if (auto dc = page->GetDC()) return dc;
    return std::make_unique<RecordingDc>(1, 1);
}

// The Alt bit of a key's flags word, as system keys carry it.
constexpr UINT kAltDownFlag = 0x2000;

// Either sign is enough: the flag in the message or the high bit of GetKeyState, which is set
// while the key is down.
bool AltDown(UINT flags) { return (flags & kAltDownFlag) != 0 || (GetKeyState(VK_MENU) & 0x8000) != 0; }

}  // namespace

CDrawList::CDrawList() = default;

CDrawList::CDrawList(const Rect& pos, int columnCount, int rowCount, Font* listFont, Color color, std::uint16_t listStyle)
    : CDrawObj(pos) {
    columns = columnCount;
    rows = rowCount;
    // One dimension has to be fixed, as the other is derived from it and the item count.
    if (columns < 1 && rows < 1) columns = 1;
    font = listFont;
    textColor = color;
    style = std::uint16_t(style | listStyle);
    textHeight = FontHeight() + kTextHeightExtra;
    cellWidth = columns < 1 ? position.Width() : position.Width() / columns;
    cellHeight = rows < 1 ? textHeight : position.Height() / rows;
    cellHeight = std::max(cellHeight, textHeight);
    if (style & kRhf) cellHeight = FontHeight() + kInitialRowExtra;
    if (style & kVce) verticalOffset = (cellHeight - textHeight) / 2;
    if (style & kCur) {
        icon = true;
        iconWidth = GetSystemMetrics(SM_CXICON);
        horizontalOffset += iconWidth;
    }
}

int CDrawList::FontHeight() const {
    LogFont description;
    if (!font || !font->GetLogFont(description)) return 0;
    // A negative height is the Windows way to ask for a character height, so the sign is dropped.
    return std::abs(description.height);
}

// ---- geometry ----

int CDrawList::GridColumns() const {
    if (columns > 0) return columns;
    // The partly filled last column counts too: 10 items in 4 rows give 9 / 4 + 1 = 3 columns.
    return rows > 0 ? (Count() - 1) / rows + 1 : 1;
}

int CDrawList::GridRows() const {
    if (rows > 0) return rows;
    return (Count() - 1) / GridColumns() + 1;
}

std::optional<CDrawList::Cell> CDrawList::CellPosition(int index) const {
    // An index equal to the count is accepted and gives the cell just after the last item, which
    // OnKeyDown needs; TextRect rules it out itself.
    if (index < 0 || index > Count()) return std::nullopt;
    // With kCol the items run down the columns: in 4 rows, index 7 is column 1, row 3. Otherwise
    // they run along the rows: in 3 columns, index 7 is column 1, row 2.
    if (style & kCol) {
        const int r = GridRows();
        return Cell{index / r, index % r};
    }
    const int c = GridColumns();
    return Cell{index % c, index / c};
}

// The reverse of CellPosition: column 1, row 2 in 3 columns is 1 + 2 * 3 = 7. The result can lie
// past the last item and has to be checked against the count before use.
int CDrawList::CellIndex(int column, int row) const {
    return (style & kCol) ? row + column * GridRows() : column + row * GridColumns();
}

Rect CDrawList::CellRect(int column, int row) const {
    Rect cell{position.left + column * cellWidth, position.top + row * cellHeight, 0, 0};
    cell.right = cell.left + cellWidth;
    cell.bottom = cell.top + cellHeight;
    if ((style & kCur) && horizontalOffset < iconWidth) cell.left -= iconWidth - horizontalOffset;
    return cell;
}

// With kCur the text starts at least an icon's width into the cell, because DrawMarker puts the
// arrow directly to its left.
int CDrawList::TextLeftInset() const {
    return (style & kCur) ? std::max(horizontalOffset, iconWidth) : horizontalOffset;
}

Rect CDrawList::TextRect(int index) const {
    const auto cell = CellPosition(index);
    if (!cell || index >= Count()) return {};
    const int left = position.left + cell->column * cellWidth + TextLeftInset();
    const int top = position.top + cell->row * cellHeight + verticalOffset;
    const int width = std::size_t(index) < textWidths_.size() ? textWidths_[std::size_t(index)] : 0;
    return Rect{left, top, left + width, top + textHeight};
}

// kCen centers the widest text and gives the others the same left edge: a cell of 100 with a
// widest text of 60 starts them at 20. The icon room that the constructor added to
// horizontalOffset is lost here and comes back through TextLeftInset.
void CDrawList::FitOffsets() {
    verticalOffset = (style & kVce) ? (cellHeight - textHeight) / 2 : 0;
    horizontalOffset = (style & kCen) ? (cellWidth - widestText) / 2 : 0;
    bounds = position;
}

// ---- filling and sizing ----

int CDrawList::SetItems(const std::vector<std::string>& strings, CBasePageView* page) {
    items.insert(items.end(), strings.begin(), strings.end());
    {
        auto dc = MeasuringDc(page);
        Font* previous = font ? dc->SelectObject(font) : nullptr;
        textWidths_.clear();
        widestText = 0;
        for (const std::string& text : items) {
            textWidths_.push_back(dc->GetTextExtent(text).cx);
            widestText = std::max(widestText, textWidths_.back());
        }
        const TextMetrics metrics = dc->GetTextMetrics();
        textHeight = metrics.height + metrics.externalLeading;
        if (previous) dc->SelectObject(previous);
    }
    const int c = GridColumns();
    const int r = GridRows();
    cellHeight = position.Height() / r;
    // kCdf makes a column exactly as wide as the widest text; otherwise it gets an equal share of
    // the width, though not less than that text.
    cellWidth = (style & kCdf) ? widestText : std::max(position.Width() / c, widestText);
    position.right = position.left + c * cellWidth;
    cellHeight = (style & kRhf) ? textHeight + kRowHeightExtra : std::max(cellHeight, textHeight);
    position.bottom = position.top + r * cellHeight;
    FitOffsets();
    currentColumn = 0;
    currentRow = 0;
    if (page) {
        // A grid larger than the page brings in scroll bars, which take from
        // the other direction's room: the grid is fitted to what is left.
        const Rect client = page->GetLogicalClientRect();
        Size fitted{client.Width(), client.Height()};
        bool overflows = false;
        if (position.Width() > client.Width()) {
            fitted.cy -= GetSystemMetrics(SM_CYHSCROLL);
            overflows = true;
        }
        if (position.Height() > client.Height()) {
            fitted.cx -= GetSystemMetrics(SM_CXVSCROLL);
            overflows = true;
        }
        if (overflows) SetSize(fitted, page);
    }
    return Count();
}

// The size is a wish, since a cell does not get smaller than its text: 300 for 4 columns gives 75
// each, but with a widest text of 90 the grid becomes 360 wide. The page is told the resulting
// size, not the one asked for.
bool CDrawList::SetSize(Size size, CBasePageView* page) {
    const int c = GridColumns();
    const int r = GridRows();
    cellHeight = (style & kRhf) ? textHeight + kRowHeightExtra : std::max(size.cy / r, textHeight);
    cellWidth = (style & kCdf) ? widestText : std::max(size.cx / c, widestText);
    position.right = position.left + c * cellWidth;
    position.bottom = position.top + r * cellHeight;
    FitOffsets();
    if (page) {
        page->OnPageSize(position.Width(), position.Height(), false);
        page->InvalidateObject(this);
    }
    return true;
}

// ---- current cell and selection ----

bool CDrawList::IsSelected(int index) const {
    return std::find(selection.begin(), selection.end(), unsigned(index)) != selection.end();
}

// Gives -1 for a kMul list, for a negative column and for an empty cell after the last item.
int CDrawList::GetCurrentIndex() const {
    if ((style & kMul) || currentColumn < 0) return -1;
    const int index = CellIndex(currentColumn, currentRow);
    return index >= 0 && index < Count() ? index : -1;
}

void CDrawList::GetItemText(int index, std::string& out) const {
    out = index >= 0 && index < Count() ? items[std::size_t(index)] : std::string();
}

// In a kMul list a second call for the same item takes it out of the selection again. Without a
// page or with an index out of range nothing changes and -1 comes back.
int CDrawList::Select(int index, CBasePageView* page) {
    if (!page || index < 0 || index >= Count()) return -1;
    if (style & kMul) {
        auto it = std::find(selection.begin(), selection.end(), unsigned(index));
        if (it != selection.end()) selection.erase(it);
        else selection.push_back(unsigned(index));
    }
    RepaintCell(Cell{currentColumn, currentRow}, page);
    const Cell cell = *CellPosition(index);
    currentColumn = cell.column;
    currentRow = cell.row;
    RepaintCell(cell, page);
    return index;
}

void CDrawList::ClearSelection(CBasePageView* page) {
    selection.clear();
    if (page) page->Invalidate(false);
}

// Has to cover what Draw paints for the current cell, or parts of the old marker would stay on
// screen. With the icon that is the cell and the arrow; without it the frame runs across the page
// from -1 on, above and below the text.
Rect CDrawList::MarkerRect(Cell cell, CBasePageView* page) const {
    Rect area = CellRect(cell.column, cell.row);
    if (icon) {
        area.left = std::min(area.left, position.left + cell.column * cellWidth + TextLeftInset() - iconWidth);
        return area;
    }
    const int textTop = position.top + cell.row * cellHeight + verticalOffset;
    const Rect client = page ? page->GetLogicalClientRect() : position;
    area.left = std::min(area.left, -1);
    area.right = std::max(area.right, client.right);
    area.top = std::min(area.top, textTop - kFrameMargin);
    area.bottom = std::max(area.bottom, textTop + textHeight + kFrameMargin + 1);
    return area;
}

void CDrawList::RepaintCell(Cell cell, CBasePageView* page) {
    if (!page || cell.column < 0) return;
    // InvalidateObject is handed the object, not an area, so bounds is lent the marker's area for
    // the call and then set back to the grid.
    bounds = MarkerRect(cell, page);
    page->InvalidateObject(this);
    bounds = position;
}

// The text itself is tested, not the rest of its cell. The result is the index plus 1, so that 0
// can mean a miss. With selected set, a hit goes through Select and toggles a kMul item; otherwise
// just the current cell moves.
int CDrawList::HitTest(int x, int y, CBasePageView* page, int selected) {
    for (int i = 0; i < Count(); ++i) {
        if (!TextRect(i).Contains(Point{x, y})) continue;
        if (selected) {
            Select(i, page);
        } else if (const Cell cell = *CellPosition(i); !(cell == Cell{currentColumn, currentRow})) {
            RepaintCell(Cell{currentColumn, currentRow}, page);
            currentColumn = cell.column;
            currentRow = cell.row;
            RepaintCell(cell, page);
        }
        return i + 1;
    }
    return 0;
}

void CDrawList::OnDblClk(int hit, CBasePageView* page) {
    if (hit && page) page->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
}

bool CDrawList::OnKeyDown(UINT vk, UINT, UINT flags, CBasePageView* page) {
    // Done before the cell moves, so that the old marker's area is repainted too.
    RepaintCell(Cell{currentColumn, currentRow}, page);
    if (items.empty()) return false;
    const int c = GridColumns();
    const int r = GridRows();
    // The cell just after the last item: where the partly filled last row
    // (or column) ends.
    const Cell end = *CellPosition(Count());
    int& column = currentColumn;
    int& row = currentRow;
    switch (vk) {
        case VK_RETURN:
            if (!(style & kMul)) return false;
            Select(CellIndex(column, row), page);
            return true;
        case VK_LEFT:
            if (--column < 0) column = c - 1;
            // Wrapping back can land past the last item. With 8 items in 3 columns the end cell is
            // column 2, row 2: Left from column 0 of row 2 wraps to column 2 and is pulled back to
            // 1. With 9 items the end is in row 3, below the grid, and nothing is corrected.
            if (row >= end.row && column >= end.column) column = std::max(end.column - 1, 0);
            break;
        case VK_UP:
            if (--row < 0) row = r - 1;
            if (column >= end.column && row >= end.row) row = std::max(end.row - 1, 0);
            break;
        case VK_RIGHT:
            // Going forward, the empty part counts as the edge: with those 8 items, Right from
            // column 1 of row 2 goes to column 0.
            if (++column >= c || (row >= end.row && column >= end.column)) column = 0;
            break;
        case VK_DOWN:
            if (++row >= r || (column >= end.column && row >= end.row)) row = 0;
            break;
        case kSelectionClearKey:
        case kSelectionClearKey + ('a' - 'A'):
            if (!(style & kMul) || !AltDown(flags)) return false;
            ClearSelection(page);
            return true;
        default: return false;
    }
    RepaintCell(Cell{column, row}, page);
    if (page) {
        const Rect cell = CellRect(column, row);
        page->EnsureRectVisible(cell.left, cell.top, cell.right, cell.bottom);
    }
    return true;
}

// ---- drawing ----

Cursor CDrawList::GetHandleCursor(int) { return Cursor::Program; }

void CDrawList::DrawMarker(Dc* dc, const Rect& text) const {
    const int left = text.left - iconWidth;
    // As high as the text, but at least 6 and at most iconWidth unless that is smaller still, and
    // centered on the text: width 32 and text height 40 give 32, starting 4 below the top.
    const int size = std::min(iconWidth, std::max(6, text.Height()));
    const int top = text.top + (text.Height() - size) / 2;
    const Point arrow[] = {{left + 3, top + 2}, {left + iconWidth - 3, top + size / 2}, {left + 3, top + size - 2}};
    Pen pen(PS_SOLID, 1, kMarkerOutline);
    Brush brush(kMarkerFill);
    Pen* oldPen = dc->SelectObject(&pen);
    Brush* oldBrush = dc->SelectObject(&brush);
    dc->Polygon(arrow);
    // Pen and brush are locals, so they must leave the context before they are destroyed.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CDrawList::Draw(Dc* dc, const Rect& clip) {
    if (!dc) return;
    Font* previousFont = font ? dc->SelectObject(font) : nullptr;
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const Color previousColor = dc->SetTextColor(textColor);
    for (int i = 0; i < Count(); ++i) {
        Rect text = TextRect(i);
        if (text.Intersect(clip).IsEmpty()) continue;
        Color color = textColor;
        if (style & kInv) {
            const Cell cell = *CellPosition(i);
            // A checkerboard: cells whose column and row add up to an even number take
            // alternateColor, beginning with the first item. The selection colors below override
            // it.
            color = (cell.column + cell.row) % 2 == 0 ? alternateColor : textColor;
        }
        if ((style & kMul) && IsSelected(i)) {
            dc->FillSolidRect(text, selectedBackground);
            color = selectedTextColor;
        }
        dc->SetTextColor(color);
        dc->DrawText(items[std::size_t(i)], text, DT_SINGLELINE);
    }
    const int current = currentColumn < 0 ? -1 : CellIndex(currentColumn, currentRow);
    if (current >= 0 && current < Count()) {
        const Rect text = TextRect(current);
        if (icon) {
            DrawMarker(dc, text);
        } else {
            Pen pen(PS_SOLID, 1, kCurrentFrameColor);
            Pen* oldPen = dc->SelectObject(&pen);
            // The hollow brush keeps the frame from painting over the texts, which are already
            // drawn.
            GdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
            dc->Rectangle(-1, text.top - kFrameMargin, clip.right - 1, text.bottom + kFrameMargin);
            dc->SelectObject(oldPen);
            dc->SelectObject(oldBrush);
        }
    }
    dc->SetTextColor(previousColor);
    dc->SetBkMode(previousMode);
    if (previousFont) dc->SelectObject(previousFont);
}
