/*
 * Lays out and paints a grid of text cells held row by row in one flat array, with parallel arrays
 * for change times and text measures. Setup copies the headings, sizes the cells and fits the
 * table to its position; SetCellText then stores texts and may ask for a new layout by returning
 * true. GetCellRect turns a cell into a rectangle for painting, hit tests and repaints, so these
 * agree with the last layout. Repaints go through bounds, which must hold the area before
 * InvalidateObject is called. Draw also updates state: it fills empty cells and clears ended
 * highlights.
 */
#include "draw/DrawTable.h"

#include <algorithm>
#include <ctime>
#include <deque>
#include <iterator>
#include <optional>
#include <string_view>

#include "app/MWClientApp.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Brush.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "platform/Font.h"
#include "platform/Messages.h"
#include "platform/Pen.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"
#include "session/ContractTables.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CDrawTable, CDrawObj)

namespace {

// The clock shared by the tables. It stands still between calls of SetNow, so highlights end only
// when someone moves it forward.
std::int64_t g_tableNow = std::time(nullptr);

constexpr Color kCursorLineColor = 0xFFFF00;
constexpr int kMarkWidth = 9;  // room right of a text for the arrow of kMark

// Tables measure texts in their page's context; before a page exists (and in
// tests) a small recording context of our own measures the same way.
std::unique_ptr<Dc> MeasuringDc(CBasePageView* page) {
    // A page that gives no context falls through to the recording one, so callers can use the
    // result without a null test.
    if (page)
        if (auto dc = page->GetDC()) return dc;
    return std::make_unique<RecordingDc>(1, 1);
}

// A table pen as a drawing pen: the inside-frame style draws solid lines.
Pen MakePen(const TablePen& pen, bool vertical) {
    // A vertical line takes its thickness from widthX and a horizontal one from widthY, which
    // matches the room the layout leaves for grid lines.
    const int style = pen.style == kPenInsideFrame ? PS_SOLID : pen.style;
    return Pen(style, vertical ? pen.widthX : pen.widthY, pen.color);
}

bool IsVisiblePen(const TablePen& pen) { return pen.style != PS_NULL; }

std::string TrimmedName(const CODEINFO& info) {
    // The field has a fixed size and may be full without a terminator, so the length is given
    // explicitly. The text is then cut at the first zero byte, if there is one, and loses its
    // trailing spaces: "AB  " gives "AB".
    std::string name(info.name, sizeof info.name);
    name = name.substr(0, name.find('\0'));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace

// How one cell is coloured and which way its marks point.
struct CDrawTable::CellStyle {
    Color color = 0;
    bool down = false;  // the triangle points down
};

// What one paint resolves once for all its cells: the scheme's colours, a
// pen and brush per colour of the marks, and the decimal font.
struct CDrawTable::PaintState {
    // A pen and brush that belong to one colour. The drawing context gets pointers to them, so a
    // marker must outlive its selection.
    struct Marker {
        Color color;
        Pen pen;
        Brush brush;
    };

    Color name = SysColor(2);
    Color highlight = SysColor(7);
    Color up = SysColor(5);
    Color down = SysColor(6);
    Color flat = SysColor(18);
    Color stripes[2] = {SysColor(24), SysColor(25)};
    Color headingText = SysColor(4);
    Color rowTitleText = SysColor(56);
    Font* tableFont = nullptr;

    // Looks up a scheme colour once per paint and remembers it. Ids outside 0 to 127 have no slot
    // and are asked for again on each call.
    Color Indexed(int id) {
        if (id < 0 || id >= int(std::size(indexed))) return SysColor(id);
        if (!indexed[std::size_t(id)]) indexed[std::size_t(id)] = SysColor(id);
        return *indexed[std::size_t(id)];
    }
    // Returns the marker of a colour, adding one at first use. The reference stays valid when
    // later colours are added, because a deque does not move its elements on emplace_back; a
    // vector could.
    Marker& MarkerOf(Color color) {
        for (Marker& m : markers)
            if (m.color == color) return m;
        return markers.emplace_back(Marker{color, Pen(PS_SOLID, 1, color), Brush(color)});
    }
    // The shared decimal font is redefined by every request, so one paint
    // asks once, when its first cell needs it.
    Font* Decimals(Dc& dc) {
        // The flag is separate from the pointer so that a null answer is remembered too and not
        // asked for again in this paint.
        if (!decimalsAsked) {
            decimals = TheSysControl().GetDecimalFont(tableFont ? tableFont : dc.GetCurrentFont());
            decimalsAsked = true;
        }
        return decimals;
    }

private:
    std::optional<Color> indexed[128];
    std::deque<Marker> markers;  // stays put while selected
    Font* decimals = nullptr;
    bool decimalsAsked = false;
};

CDrawTable::CDrawTable() = default;

CDrawTable::CDrawTable(const Rect& rect) : CDrawObj(rect) {}

CDrawTable::~CDrawTable() = default;

std::int64_t CDrawTable::Now() { return g_tableNow; }

void CDrawTable::SetNow(std::int64_t seconds) { g_tableNow = seconds; }

Cursor CDrawTable::GetHandleCursor(int) { return Cursor::Program; }

// ---- cells ----

int CDrawTable::CellIndex(int column, int row) const {
    // Turns a column and row into the flat index, or -1 when the place is outside the table. With
    // 5 columns, column 2 of row 3 is 2 + 3 * 5 = 17. The product is taken in 64 bits so that a
    // large row cannot wrap round into a valid index.
    if (column < 0 || row < 0 || column >= columns) return -1;
    const long long index = column + static_cast<long long>(row) * columns;
    return index < CellCount() ? int(index) : -1;
}

// The reverse of CellIndex: with 5 columns, 17 gives column 17 % 5 = 2 and row 17 / 5 = 3. A bad
// index sets both to -1, which CellIndex and GetCellRect reject in turn.
void CDrawTable::CellPosition(int index, int& column, int& row) const {
    if (index < 0 || index >= CellCount() || columns <= 0) {
        column = row = -1;
        return;
    }
    column = index % columns;
    row = index / columns;
}

// Drops the texts and stamps and starts with blank cells. A stamp of 0 means that no highlight is
// running.
void CDrawTable::ResizeCells() {
    const std::size_t count = std::size_t(std::max(0, rowsPerPage * groups * columns));
    cells.assign(count, std::string());
    if (keepsChangeTimes) changeTimes.assign(count, 0);
}

// Adds blank rows at the end and keeps the texts already there, unlike ResizeCells. The stamps
// grow with the cells because both use the same index. Zero or negative n does nothing, which
// LayoutRows relies on.
void CDrawTable::GrowRows(int n) {
    if (n <= 0 || columns <= 0) return;
    cells.resize(cells.size() + std::size_t(n) * std::size_t(columns));
    if (keepsChangeTimes) changeTimes.resize(cells.size(), 0);
}

// Stores a text, stamps the change and returns true when the column's minimum width grew. The new
// width takes effect only at the next layout, so the caller must run one, as SetRowNames does with
// FitToContent.
bool CDrawTable::SetCellText(int column, int row, const std::string& text, Dc* dc) {
    const int index = CellIndex(column, row);
    if (index < 0) return false;
    std::unique_ptr<Dc> own;
    if (!dc) {
        own = MeasuringDc(nullptr);
        dc = own.get();
    }
    // The table font is selected only into the context made here. A caller that passes its own
    // context must have selected the font already, or the width is measured in the wrong one.
    FontScope scope(*dc, own ? font : nullptr);
    const CTableHeading* heading = CellHeading(column, row);
    CTableHeading* columnHeading = columnHeadings.GetAt(column);
    bool grew = false;
    if (heading && columnHeading) {
        const Size extent = dc->GetTextExtent(text);
        // Adds room for the marks to the text width. A text of 40 by 12 needs 40 + 9 + 2 = 51 with
        // the arrow, or 40 + 12 + 2 = 54 with the triangle, whose room equals the text height.
        const int needed = extent.cx + (heading->Has(CTableHeading::kMark) ? kMarkWidth : 0) +
                           (heading->Has(CTableHeading::kTriangle) ? extent.cy : 0) + 2;
        if (columnHeading->minWidth < needed && ((style & kHeadingRow) || columnHeading->Has(CTableHeading::kWiden))) {
            columnHeading->minWidth = needed;
            grew = true;
        }
    }
    cells[std::size_t(index)] = text;
    if (keepsChangeTimes && std::size_t(index) < changeTimes.size()) changeTimes[std::size_t(index)] = Now();
    // Leaves the cell's rectangle in bounds for a repaint by the caller. A row scrolled out of
    // view leaves it empty.
    GetCellRect(column, row, bounds);
    return grew;
}

// A place outside the table leaves out as it was, so the caller should set a default first.
void CDrawTable::GetCellText(int column, int row, std::string& out) const {
    const int index = CellIndex(column, row);
    if (index >= 0) out = cells[std::size_t(index)];
}

// Gives the stamps one common time and returns how many there are, or 0 if the table keeps none. A
// time of 0 ends the highlights; the current time starts them.
int CDrawTable::SetChangeTimes(std::int64_t time) {
    if (!keepsChangeTimes) return 0;
    std::fill(changeTimes.begin(), changeTimes.end(), time);
    return int(changeTimes.size());
}

// Ended cells side by side in a row repaint as one rectangle.
int CDrawTable::RepaintEndedHighlights(CBasePageView* page) {
    // Counts the cells whose highlight has run out and asks for their repaint. The stamps stay set
    // here; CellColor clears them when the cell is painted, so a cell that is not painted is
    // counted again next time. Without a page the cells are only counted.
    if (!keepsChangeTimes) return 0;
    const std::int64_t now = Now();
    const int count = std::min(int(changeTimes.size()), CellCount());
    int ended = 0;
    Rect pending;
    const auto flush = [&] {
        if (pending.IsEmpty() || !page) return;
        bounds = pending;
        page->InvalidateObject(this);
        pending = Rect{};
    };
    for (int i = 0; i < count; ++i) {
        const std::int64_t stamp = changeTimes[std::size_t(i)];
        if (stamp == 0 || now < stamp + kHighlightSeconds) continue;
        int c = 0, r = 0;
        CellPosition(i, c, r);
        Rect cell;
        // Rows without data and rows out of view have nothing to repaint, so they are left out of
        // the count as well.
        if (r >= filledRows || !GetCellRect(c, r, cell) || cell.IsEmpty()) continue;
        ++ended;
        // Cells come in index order, so neighbours in a row follow one another and the rectangle
        // can simply be stretched to the right. A gap or a new row sends the collected area first.
        if (!pending.IsEmpty() && pending.top == cell.top && pending.bottom == cell.bottom && pending.right == cell.left) {
            pending.right = cell.right;
            continue;
        }
        flush();
        pending = cell;
    }
    flush();
    return ended;
}

// Rows without a heading of their own use the first one, so a single heading can describe the
// whole table. The result is null only when there is no first heading either.
const CTableHeading* CDrawTable::RowHeading(int index) const {
    const CTableHeading* heading = rowHeadings.GetAt(index);
    return heading ? heading : rowHeadings.GetAt(0);
}

// In a row heading the width field holds the height of the row. Without headings the height is 0.
int CDrawTable::RowHeight(int index) const {
    const CTableHeading* heading = RowHeading(index);
    return heading ? heading->width : 0;
}

// In a table with row titles the row decides alignment, colour and marks; otherwise the column
// does. Column widths still come from columnHeadings in both cases.
const CTableHeading* CDrawTable::CellHeading(int column, int row) const {
    return (style & kRowTitles) ? RowHeading(row) : columnHeadings.GetAt(column);
}

// ---- set-up and layout ----

bool CDrawTable::Setup(const TABLESETUP& s) {
    // Flags are added to those already set, so a style chosen before Setup survives it and a
    // second Setup cannot remove one.
    style |= s.style;
    columns = std::max(0, s.columns);
    rowsPerPage = std::max(0, s.rowsPerPage);
    groups = std::max(1, s.groups);
    font = s.font;
    gridPen = s.gridPen;

    auto dc = MeasuringDc(s.page);
    FontScope scope(*dc, font);
    const int fontHeight = dc->GetTextMetrics().height;

    rowHeadings.RemoveAll();
    rowTitleWidth = 0;
    const int rowCount = s.rowHeadings ? s.rowHeadings->GetSize() : 0;
    for (int i = 0; i < rowCount; ++i) {
        CTableHeading row = *s.rowHeadings->GetAt(i);
        // A row lower than the font is raised to the font height plus 4: at a font height of 16, a
        // row of 10 becomes 20. The minimum is raised with it.
        if (row.width < fontHeight) row.width = row.minWidth = fontHeight + 4;
        if (style & kRowTitles) rowTitleWidth = std::max(rowTitleWidth, dc->GetTextExtent(row.title).cx);
        rowHeadings.Add(row);
    }
    if (rowCount > 1) {
        style |= kHeadingPerRow;
        // With several row headings their number decides the rows per group, rounded up so that
        // none is left out: 7 headings in 2 groups give (7 + 1) / 2 = 4.
        rowsPerPage = (rowCount + groups - 1) / groups;
    }

    columnHeadings.RemoveAll();
    const int columnCount = s.columnHeadings ? s.columnHeadings->GetSize() : 0;
    for (int i = 0; i < columnCount; ++i) {
        CTableHeading column = *s.columnHeadings->GetAt(i);
        const int titleWidth = dc->GetTextExtent(column.title).cx;
        // A column is made wide enough for its title, with one unit to spare. LayoutColumns starts
        // from minWidth, so the minimum must be raised too or the next layout would undo this.
        if (column.width < titleWidth) column.width = column.minWidth = titleWidth + 1;
        columnHeadings.Add(column);
    }

    const int rowHeight = RowHeight(0);
    // With one shared heading the rows come from the height: 200 units at 20 per row give 10. At
    // least one row remains, even with no height to divide by.
    if (!(style & kHeadingPerRow)) rowsPerPage = std::max(1, rowHeight > 0 ? position.Height() / rowHeight : 1);
    headingHeight = (style & kHeadingRow) ? rowHeight : 0;

    // The cells must have their size before MoveTo, because the layout it runs may append rows to
    // them.
    ResizeCells();
    MoveTo(position, s.page);
    return true;
}

// Finds the area of the value cells of the first group inside the whole table. With 1-unit lines,
// side borders, 2 groups and titles 30 wide, 0 to 202 becomes 1 to 201, then 1 to 100 for the
// group, then 32 to 100 after the titles.
Rect CDrawTable::GetContentRect(const Rect& outer) const {
    Rect r = outer;
    if (style & kLeftBorder) r.left += gridPen.widthX;
    if (style & kTopBorder) r.top += gridPen.widthY;
    if (style & kRightBorder) r.right -= gridPen.widthX;
    if (style & kBottomBorder) r.bottom -= gridPen.widthY;
    if (style & kHeadingRow) r.top += gridPen.widthY + headingHeight;
    // A group count left at 0 lays the table out as one group.
    r.right = r.left + (r.right - r.left) / std::max(1, groups) - gridPen.widthX;
    if (style & kRowTitles) r.left += rowTitleWidth + gridPen.widthX;
    return r;
}

// Undoes GetContentRect step by step in reverse order, so a change to one needs the same change in
// the other. Content from 32 to 100 in the example there leads back to 0 to 202. The remainder of
// an uneven division by groups is lost.
Rect CDrawTable::GetOuterRect(const Rect& content) const {
    Rect r = content;
    if (style & kRowTitles) r.left -= rowTitleWidth + gridPen.widthX;
    r.right = r.left + (content.right + gridPen.widthX - r.left) * groups;
    if (style & kHeadingRow) r.top -= gridPen.widthY + headingHeight;
    if (style & kBottomBorder) r.bottom += gridPen.widthY;
    if (style & kRightBorder) r.right += gridPen.widthX;
    if (style & kTopBorder) r.top -= gridPen.widthY;
    if (style & kLeftBorder) r.left -= gridPen.widthX;
    return r;
}

// Keeps the top left corner of rect but may change the size: the content is laid out in the room
// given, and the size it reports back is turned into the outer rectangle.
bool CDrawTable::MoveTo(const Rect& rect, CBasePageView* page) {
    const Rect content = GetContentRect(rect);
    Size size{content.Width(), content.Height()};
    CalcColumnWidths(size);
    const Rect outer = GetOuterRect(Rect{content.left, content.top, content.left + size.cx, content.top + size.cy});
    return CDrawObj::MoveTo(Rect{rect.left, rect.top, rect.left + outer.Width(), rect.top + outer.Height()}, page);
}

// Does the same layout as MoveTo but sets position directly, without the base class's move and
// without a page.
void CDrawTable::FitToContent(const Rect& rect) {
    const Rect content = GetContentRect(rect);
    Size size{content.Width(), content.Height()};
    CalcColumnWidths(size);
    const Rect outer = GetOuterRect(Rect{content.left, content.top, content.left + size.cx, content.top + size.cy});
    position = Rect{rect.left, rect.top, rect.left + outer.Width(), rect.top + outer.Height()};
}

// Treats size as the room offered on entry and the room taken on return. Except in the two modes
// tested here, the width is handed back unchanged even if the columns use more or less.
bool CDrawTable::CalcColumnWidths(Size& size) {
    LayoutRows(size.cx, size.cy);
    const int used = LayoutColumns(size.cx);
    if (widthMode == kWidthFollowsColumns) size.cx = used;
    else if (widthMode == kWidthAtLeastColumns) size.cx = std::max(size.cx, used);
    return true;
}

// Sets row heights and the row count for the given height. One shared heading gives as many equal
// rows as fit; separate headings keep their count and get their heights one by one.
void CDrawTable::LayoutRows(int& width, int& height) {
    CTableHeading* first = rowHeadings.GetAt(0);
    if (!first) return;
    const bool perRow = (style & kHeadingPerRow) && rowHeadings.GetSize() > 1;
    if (!perRow) {
        if ((style & kHeadingPerRow) && first->Has(CTableHeading::kPercent)) {
            first->width = std::max(first->minWidth, height / std::max(1, rowsPerPage));
        } else {
            const int n = std::max(1, first->width > 0 ? height / first->width : 1);
            // More rows per page need more cells: with 10 rows and room for 15, 5 are added. If
            // filledRows is already larger the difference turns negative and GrowRows ignores it.
            // A smaller n only lowers rowsPerPage and keeps the texts.
            if (n > rowsPerPage) GrowRows(n - std::max(filledRows, rowsPerPage));
            rowsPerPage = n;
        }
        height = std::max(height, first->width * rowsPerPage);
        return;
    }
    int tallest = 0;
    for (int g = 0; g < groups; ++g) {
        int sum = 0;
        CTableHeading* fill = nullptr;
        for (int j = 0; j < rowsPerPage; ++j) {
            CTableHeading* row = rowHeadings.GetAt(g * rowsPerPage + j);
            if (!row) break;
            if (row->Has(CTableHeading::kPercent)) row->width = std::max(row->width, row->Percentage() * width / 100);
            if (row->Has(CTableHeading::kEqualShare)) row->width = std::max(row->width, height / std::max(1, rowsPerPage));
            if (row->Has(CTableHeading::kFill)) fill = row;
            else sum += row->width;
        }
        // The filling row comes last because it takes what the other rows of its group leave,
        // though not less than its minimum.
        if (fill) {
            fill->width = std::max(fill->minWidth, height - sum);
            sum += fill->width;
        }
        // Groups stand side by side, so the tallest one decides the height of the table.
        tallest = std::max(tallest, sum);
    }
    height = tallest;
}

// Widths of the value columns for the inner width W; returns what they use.
int CDrawTable::LayoutColumns(int width) {
    const int n = columnHeadings.GetSize();
    int spare = 0;
    // The second column's flag decides for the table whether spare room is shared out among the
    // columns after the first. With width 400, minimums adding up to 250 and 4 columns, the share
    // is 150 / 3 = 50.
    if (n >= 2 && columnHeadings.GetAt(1)->Has(CTableHeading::kWiden)) {
        int minimums = 0;
        for (int c = 0; c < n; ++c) minimums += columnHeadings.GetAt(c)->minWidth;
        spare = std::max(0, (width - minimums) / (n - 1));
    }
    int sum = 0;
    CTableHeading* fill = nullptr;
    for (int c = 0; c < n; ++c) {
        CTableHeading& column = *columnHeadings.GetAt(c);
        // Starting again from the minimum makes the result independent of the previous layout, so
        // a column can shrink again after the table gets narrower.
        column.width = column.minWidth;
        if (column.Has(CTableHeading::kPercent)) {
            column.width = std::max(column.width, column.Percentage() * width / 100);
        } else if (column.Has(CTableHeading::kEqualShare)) {
            if (!column.Has(CTableHeading::kWiden)) column.width = std::max(column.width, width / n);
            else if (c > 0) column.width = column.minWidth + spare;
        }
        if (column.Has(CTableHeading::kFill)) {
            fill = &column;
            continue;
        }
        // When the width is fixed, a column that does not fit is hidden by width 0, and DrawCell
        // skips it. A later, narrower one may still fit: at width 100, columns of 60, 50 and 30
        // become 60, 0 and 30.
        if (widthMode == kWidthKept && sum + column.width > width) column.width = 0;
        sum += column.width;
    }
    if (fill) {
        fill->width = std::max(fill->minWidth, width - sum);
        sum += fill->width;
    }
    return sum;
}

// Gives the place of a cell on the page, counting row from the start of the data and not from the
// first visible row. Returns false with an empty rectangle for cells scrolled off or outside the
// groups; the loops in Draw and HitTest stop on that.
bool CDrawTable::GetCellRect(int column, int row, Rect& out) {
    const int r = row - firstRow;
    if (column < 0 || column >= columns || r < 0 || rowsPerPage <= 0 || r >= groups * rowsPerPage ||
        !columnHeadings.GetAt(column)) {
        out = Rect{};
        return false;
    }
    const int group = r / rowsPerPage;
    const int inGroup = r % rowsPerPage;
    const Rect content = GetContentRect(position);
    int x = content.left + group * (position.Width() / groups);
    for (int c = 0; c < column; ++c) x += columnHeadings.GetAt(c)->width;
    int y = content.top;
    for (int j = 0; j < inGroup; ++j) y += RowHeight(group * rowsPerPage + j);
    out = Rect{x, y, x + columnHeadings.GetAt(column)->width, y + RowHeight(group * rowsPerPage + inGroup)};
    return true;
}

// ---- contracts of the rows ----

void CDrawTable::SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page) {
    SetRowNames(records, nullptr, 0, page);
}

void CDrawTable::SetMetalNames(std::span<const CODEINFO> records, CBasePageView* page) {
    // Names are matched by position and not by the record's code, so the records must arrive in
    // this order. Rows past the end of the list stay blank.
    static const char* const kMetalNames[] = {"伦铜", "伦铝", "伦铅", "伦锌", "伦锡", "伦镍", "伦合金"};
    SetRowNames(records, kMetalNames, int(std::size(kMetalNames)), page);
}

void CDrawTable::SetRowNames(std::span<const CODEINFO> records, const char* const* names, int nameCount,
                             CBasePageView* page) {
    // Replaces the contracts and drops the old cell texts. A null names means that the names come
    // from the records.
    rowContracts.assign(records.begin(), records.end());
    ResizeCells();
    const CTableHeading* first = columnHeadings.GetAt(0);
    // Only a table with a heading row and this colour in its first column shows names there.
    // Others leave filledRows alone, so it has to be set elsewhere before their cells are drawn.
    if (first && first->colorIndex == 2 && (style & kHeadingRow)) {
        // Records beyond the table's room get no row, though rowContracts still holds them.
        filledRows = std::min(int(records.size()), rowsPerPage * groups);
        auto dc = MeasuringDc(nullptr);
        FontScope scope(*dc, font);
        for (int r = 0; r < filledRows; ++r) {
            if (!names) SetCellText(0, r, TrimmedName(records[std::size_t(r)]), dc.get());
            else if (r < nameCount) SetCellText(0, r, names[r], dc.get());
        }
    }
    // The names may have raised the minimum of the first column, so the layout runs again before
    // the repaint.
    FitToContent(position);
    RepaintAfterData(page);
}

// ---- cursor, keys and pointer ----

void CDrawTable::RepaintCursorRow(int column, int row, CBasePageView* page) {
    Rect rect;
    if (!page || !GetCellRect(column, row, rect)) return;
    // The cursor shows across the whole row, so the repaint runs to the
    // visible right edge of the page.
    rect.right = std::max(rect.right, page->GetLogicalClientRect().right);
    bounds = rect;
    page->InvalidateObject(this);
}

// Moves the cursor to a cell and returns its index; an index outside the table removes the cursor
// and returns -1. The old row is repainted before the cursor moves, since its place is lost
// afterwards.
int CDrawTable::SelectCell(int index, CBasePageView* page) {
    if (!(style & kRowCursor)) return -1;
    RepaintCursorRow(cursorColumn, cursorRow, page);
    if (index < 0 || index >= CellCount()) {
        cursorColumn = cursorRow = -1;
        return -1;
    }
    CellPosition(index, cursorColumn, cursorRow);
    RepaintCursorRow(cursorColumn, cursorRow, page);
    return index;
}

void CDrawTable::SelectCellAt(int column, int row, CBasePageView* page) { SelectCell(CellIndex(column, row), page); }

// Returns the index of the row's first cell plus 1, so that 0 can mean no hit: with 5 columns, a
// point in row 2 gives 11. The whole row counts as one target, and rows without data are no hit. A
// nonzero selected also moves the cursor there.
int CDrawTable::HitTest(int x, int y, CBasePageView* page, int selected) {
    if (!(style & kRowCursor) || columns <= 0) return 0;
    for (int i = std::max(0, firstRow * columns); i < CellCount(); ++i) {
        int c = 0, r = 0;
        CellPosition(i, c, r);
        Rect rect;
        if (!GetCellRect(c, r, rect)) break;
        if (!rect.Contains(Point{x, y})) continue;
        if (r >= filledRows) return 0;
        const int rowStart = r * columns;
        if (selected) SelectCell(rowStart, page);
        return rowStart + 1;
    }
    return 0;
}

void CDrawTable::OnDblClk(int hit, CBasePageView* page) {
    if (!hit || !page) return;
    // A double click acts as the Enter key, so the page handles both in one place.
    page->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
}

// Moves the cursor among the filled rows and returns true when the key was used. False leaves the
// key to the caller, as when there is no cursor or a sideways key meets a single group.
bool CDrawTable::OnKeyDown(UINT vk, UINT, UINT, CBasePageView* page) {
    if (cells.empty() || filledRows <= 0 || !(style & kRowCursor) || cursorRow < 0) return false;
    int row = cursorRow;
    switch (vk) {
        case VK_UP: row = row > 0 ? row - 1 : filledRows - 1; break;
        case VK_DOWN: row = row + 1 < filledRows ? row + 1 : 0; break;
        case VK_LEFT:
            if (groups < 2) return false;
            // In the first group the cursor stays where it is, but the key still counts as used.
            if (row - rowsPerPage >= 0) row -= rowsPerPage;
            break;
        case VK_RIGHT:
            if (groups < 2) return false;
            row += rowsPerPage;
            // Past the last filled row the cursor goes back to the same line of the first group:
            // with 25 rows and 10 per group, row 17 moves to 27 and so to 7.
            if (row >= filledRows) row %= rowsPerPage;
            break;
        default: return false;
    }
    MoveCursorTo(row, page);
    return true;
}

// Repaints the row left and the row entered, then scrolls the page until the cursor cell is in
// view. The column stays the same.
void CDrawTable::MoveCursorTo(int row, CBasePageView* page) {
    RepaintCursorRow(cursorColumn, cursorRow, page);
    cursorRow = row;
    RepaintCursorRow(cursorColumn, cursorRow, page);
    Rect rect;
    if (page && GetCellRect(cursorColumn, cursorRow, rect))
        page->EnsureRectVisible(rect.left, rect.top, rect.right, rect.bottom);
}

void CDrawTable::ScrollTo(CBasePageView* page, int column, int row) {
    firstColumn = std::clamp(column, 0, std::max(0, columns));
    firstRow = std::clamp(row, 0, std::max(0, filledRows));
    RepaintAfterData(page);
}

// ---- drawing ----

void CDrawTable::Draw(Dc* dc, const Rect& clip) {
    // Paints the frame first and then the cells from the first visible one, so that cell contents
    // lie on top of background and lines. Background mode and text colour are put back for the
    // next object drawn in this context.
    if (!dc) return;
    FontScope scope(*dc, font);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const Color text = dc->GetTextColor();
    PaintState paint;
    paint.tableFont = font;
    PrepareMeasures();
    DrawFrame(*dc, clip, paint);
    if (filledRows > 0) {
        for (int i = std::max(0, CellIndex(firstColumn, firstRow)); i < CellCount(); ++i) {
            int c = 0, r = 0;
            CellPosition(i, c, r);
            Rect cell;
            // Cells are in row order, so the first one past the data or the visible rows ends the
            // loop.
            if (r >= filledRows || !GetCellRect(c, r, cell)) break;
            DrawCell(*dc, i, cell, clip, paint);
        }
    }
    dc->SetBkMode(mode);
    dc->SetTextColor(text);
}

// Measures hold while the table font's description holds; a table without
// a font of its own measures in whatever the context has, every paint.
void CDrawTable::PrepareMeasures() {
    LogFont description;
    const bool kept = font && font->GetLogFont(description) && measuredFont_ && *measuredFont_ == description;
    if (!kept) {
        measures_.clear();
        measuredFont_.reset();
        if (font && font->GetLogFont(description)) measuredFont_ = description;
    }
    // MeasureCell uses the cell index here without a range check, so the two arrays must have the
    // same length before cells are drawn.
    measures_.resize(cells.size());
}

void CDrawTable::DrawFrame(Dc& dc, const Rect& clip, PaintState& paint) {
    Rect area = position;
    // A striped table draws its frame from originY, keeping the size.
    if (striped) area.Offset(0, originY - area.top);
    if (style & kFillBackground) dc.FillSolidRect(area, SysColor(55));
    const bool pen = IsVisiblePen(gridPen);
    const Color color = gridPen.color;
    const int wx = gridPen.widthX, wy = gridPen.widthY;
    if (style & kLeftBorder) {
        if (pen) dc.FillSolidRect(Rect{area.left, area.top, area.left + wx, area.bottom}, color);
        // The area shrinks by the border even if the pen is invisible, since GetContentRect leaves
        // that room too. Otherwise headings and cells would be out of line.
        area.left += wx;
    }
    if (style & kTopBorder) {
        if (pen) dc.FillSolidRect(Rect{area.left, area.top, area.right, area.top + wy}, color);
        area.top += wy;
    }
    if (style & kRightBorder) {
        if (pen) dc.FillSolidRect(Rect{area.right - wx, area.top, area.right, area.bottom}, color);
        area.right -= wx;
    }
    if (style & kBottomBorder) {
        if (pen) dc.FillSolidRect(Rect{area.left, area.bottom - wy, area.right, area.bottom}, color);
        area.bottom -= wy;
    }
    if (area.Intersect(clip).IsEmpty()) return;
    const int groupWidth = area.Width() / groups;
    DrawHeadings(dc, area, groupWidth, paint);
    DrawRowTitles(dc, area, groupWidth, paint);
}

void CDrawTable::DrawHeadings(Dc& dc, const Rect& area, int groupWidth, PaintState& paint) {
    const int headedGroups = (style & kGroupBars) ? groups : 1;
    for (int g = 0; g < headedGroups; ++g) {
        const int groupLeft = area.left + g * groupWidth;
        // The bar lies in the strip that GetContentRect keeps free at the right end of the group
        // before it.
        if (g > 0) dc.FillSolidRect(Rect{groupLeft - gridPen.widthX, area.top, groupLeft, area.bottom}, gridPen.color);
        int x = groupLeft + ((style & kRowTitles) ? rowTitleWidth + gridPen.widthX : 0);
        for (int c = 0; c < columnHeadings.GetSize(); ++c) {
            // Columns scrolled out sideways are skipped and take no room, while column 0 stays: an
            // offset of 2 leaves out columns 1 and 2.
            if (c >= 1 && c <= columnOffset) continue;
            const CTableHeading& heading = *columnHeadings.GetAt(c);
            Rect band{x, area.top, x + heading.width, area.top + headingHeight};
            if (headingHeight > 0 && heading.width > 0) {
                dc.SetTextColor(paint.headingText);
                dc.DrawText(heading.title, band, heading.alignment | DT_SINGLELINE | DT_VCENTER);
            }
            x += heading.width;
            if (c + 1 < columnHeadings.GetSize() && heading.pen.style != PS_NULL) {
                Pen pen = MakePen(heading.pen, true);
                Pen* previous = dc.SelectObject(&pen);
                dc.MoveTo(x, area.top);
                dc.LineTo(x, area.bottom);
                // The pen lives only in this block, so the context must let go of it before the
                // block ends.
                if (previous) dc.SelectObject(previous);
            }
        }
    }
}

void CDrawTable::DrawRowTitles(Dc& dc, const Rect& area, int groupWidth, PaintState& paint) {
    if (!(style & kRowTitles) || rowsPerPage <= 0 || rowHeadings.IsEmpty()) return;
    int top = area.top;
    if ((style & kHeadingRow) && (style & kRowTitleBar)) top += headingHeight + gridPen.widthY;
    for (int g = 0; g < groups; ++g) {
        const int groupLeft = area.left + g * groupWidth;
        if (style & kRowTitleBar)
            dc.FillSolidRect(Rect{groupLeft + rowTitleWidth, top, groupLeft + rowTitleWidth + gridPen.widthX, area.bottom},
                             gridPen.color);
        int y = top;
        for (int j = 0; j < rowsPerPage; ++j) {
            const int row = g * rowsPerPage + j;
            // Row numbers only rise from here, so the later groups have no titles to draw either.
            if (row >= filledRows) return;
            // The list was found not to be empty above, so the fallback to the first heading gives
            // a result for every row.
            const CTableHeading& heading = *RowHeading(row);
            Rect titleRect{groupLeft, y, groupLeft + rowTitleWidth, y + heading.width};
            dc.SetTextColor(paint.rowTitleText);
            dc.DrawText(heading.title, titleRect, DT_SINGLELINE | DT_VCENTER);
            y += heading.width;
            if (j + 1 < rowsPerPage && heading.pen.style != PS_NULL) {
                Pen pen = MakePen(heading.pen, false);
                Pen* previous = dc.SelectObject(&pen);
                dc.MoveTo(groupLeft, y);
                dc.LineTo(groupLeft + groupWidth, y);
                if (previous) dc.SelectObject(previous);
            }
        }
    }
}

// Fills the whole row from the first column to the right edge of the clip, not just one cell. It
// must therefore run before the row's texts are drawn. The colour follows the row number, so a row
// keeps its stripe when scrolled.
void CDrawTable::DrawStripe(Dc& dc, int row, const Rect& cell, const Rect& clip, const PaintState& paint) {
    const Rect stripe{cell.left, cell.top, std::max(cell.left, clip.right), cell.bottom};
    dc.FillSolidRect(stripe, paint.stripes[row % 2]);
    if ((style & kRowCursor) && row == cursorRow)
        dc.FillSolidRect(Rect{stripe.left, stripe.bottom - 1, stripe.right, stripe.bottom}, kCursorLineColor);
}

void CDrawTable::DrawCell(Dc& dc, int index, const Rect& cell, const Rect& clip, PaintState& paint) {
    int column = 0, row = 0;
    CellPosition(index, column, row);
    // Only the height is compared with the clip, because the stripe reaches past column 0. This
    // must come before the next test, or a repaint of the right-hand columns alone would lose the
    // stripe.
    if (striped && column == 0 && cell.top < clip.bottom && cell.bottom > clip.top) DrawStripe(dc, row, cell, clip, paint);
    if (cell.Intersect(clip).IsEmpty()) return;
    std::string& text = cells[std::size_t(index)];
    // The placeholder is written into the stored cell and not just shown. MeasureCell cuts off the
    // first character, which throws on an empty string.
    if (text.empty()) text = kEmptyCell;
    const CTableHeading* heading = CellHeading(column, row);
    if (!heading || !heading->Has(CTableHeading::kShown)) return;
    if (widthMode != kWidthFollowsColumns && cell.Width() == 0) return;

    const CellMeasure& measure = MeasureCell(dc, index, text, *heading);
    Rect textRect = GetTextRect(measure, *heading, cell);
    const CellStyle look = CellColor(index, column, text, *heading, paint);
    dc.SetTextColor(look.color);
    // Must come before the text is drawn, because the mark may move textRect to make room for
    // itself.
    if (heading->Has(CTableHeading::kTriangle) && text != kEmptyCell) DrawTriangleMark(dc, look, textRect, paint);
    const std::string& shown = measure.shown;
    DrawCellText(dc, shown, *heading, textRect, paint);
    // The arrow gets the stored text, since the sign may have been cut from the shown one. A shown
    // text that is empty or starts with a space has no arrow.
    if (heading->Has(CTableHeading::kMark) && !shown.empty() && shown[0] != ' ') DrawArrow(dc, text, textRect, paint);
}

bool CDrawTable::UsesSmallDecimals(const CTableHeading& heading) const {
    return heading.Has(CTableHeading::kSmallDecimals) && g_decimalUnderline;
}

// A text is measured when it is first painted after a change.
const CDrawTable::CellMeasure& CDrawTable::MeasureCell(Dc& dc, int index, const std::string& text,
                                                       const CTableHeading& heading) {
    CellMeasure& m = measures_[std::size_t(index)];
    // The first character of a stored text is its sign and is shown only with kKeepSign: "+12.5"
    // appears as "12.5".
    const std::string_view shown =
        heading.Has(CTableHeading::kKeepSign) ? std::string_view(text) : std::string_view(text).substr(1);
    const bool smallDecimals = UsesSmallDecimals(heading);
    // A kept measure serves only for the same shown text, the same decimal style and a known font.
    // Comparing the text here means that SetCellText has no measure to reset.
    if (m.valid && measuredFont_ && m.smallDecimals == smallDecimals && m.shown == shown) return m;
    m.shown.assign(shown);
    m.extent = dc.GetTextExtent(shown);
    // In the small decimal style the width of the point is taken off, so that alignment uses the
    // narrower text.
    if (smallDecimals && shown.find('.') != std::string_view::npos) m.extent.cx -= dc.GetTextExtent(".").cx;
    m.smallDecimals = smallDecimals;
    m.valid = true;
    return m;
}

// Places the text by its measured size and centres it vertically. In a cell from 100 to 160, a
// text 30 wide starts at 115 when centred, and at 160 - 30 - 9 = 121 when right-aligned with an
// arrow. A text wider than the cell is not cut here.
Rect CDrawTable::GetTextRect(const CellMeasure& measure, const CTableHeading& heading, const Rect& cell) const {
    const Size extent = measure.extent;
    int left = cell.left;
    const int align = heading.alignment & (DT_CENTER | DT_RIGHT);
    if (align == DT_RIGHT) left = cell.right - extent.cx - (heading.Has(CTableHeading::kMark) ? kMarkWidth : 0);
    else if (align == DT_CENTER) left = cell.left + (cell.Width() - extent.cx) / 2;
    const int top = cell.top + (cell.Height() - extent.cy) / 2;
    return Rect{left, top, left + extent.cx, top + extent.cy};
}

// Picks the colour in order of rank: a running highlight, then the heading's fixed colour, then
// the sign of the text. A colorIndex of -1 means that there is no fixed colour and the sign
// decides.
CDrawTable::CellStyle CDrawTable::CellColor(int index, int column, const std::string& text,
                                            const CTableHeading& heading, PaintState& paint) {
    const bool minus = !text.empty() && text[0] == '-';
    if (keepsChangeTimes && std::size_t(index) < changeTimes.size() && changeTimes[std::size_t(index)] != 0) {
        std::int64_t& stamp = changeTimes[std::size_t(index)];
        if (Now() < stamp + kHighlightSeconds)
            return CellStyle{column == 0 ? paint.name : paint.highlight, heading.colorIndex == -1 && minus};
        // The highlight has ended, so the stamp is cleared and RepaintEndedHighlights stops
        // reporting this cell.
        stamp = 0;
    }
    if (heading.colorIndex != -1) return CellStyle{paint.Indexed(heading.colorIndex), false};
    if (!text.empty() && text[0] == '+') return CellStyle{paint.up, false};
    if (minus) return CellStyle{paint.down, true};
    return CellStyle{paint.flat, false};
}

// On a striped table, unchanged values are drawn without a triangle or arrow head.
bool CDrawTable::IsNeutral(Color color, const PaintState& paint) const { return striped && color == paint.flat; }

void CDrawTable::DrawTriangleMark(Dc& dc, const CellStyle& look, Rect& textRect, PaintState& paint) {
    const int w = textRect.Height() / 2;
    int x = textRect.left - w;
    if (triangleSide == 0) {
        x = textRect.right - w;
        // The mark takes the right end of the text's place and the text moves left by its own
        // height. For a text ending at 200 and 16 high, the mark stands at 192 and the text ends
        // at 184. This comes before the neutral test so that texts line up with or without a mark.
        textRect.Offset(-textRect.Height(), 0);
    }
    if (IsNeutral(look.color, paint)) return;
    PaintState::Marker& marker = paint.MarkerOf(look.color);
    Pen* previousPen = dc.SelectObject(&marker.pen);
    Brush* previousBrush = dc.SelectObject(&marker.brush);
    CSysControl::DrawTriangle(dc, x, textRect.top + w - 1, w - 2, !look.down);
    if (previousPen) dc.SelectObject(previousPen);
    if (previousBrush) dc.SelectObject(previousBrush);
}

void CDrawTable::DrawCellText(Dc& dc, const std::string& text, const CTableHeading& heading, const Rect& textRect,
                              PaintState& paint) {
    const UINT format = heading.alignment | DT_SINGLELINE;
    Rect area = textRect;
    if (!UsesSmallDecimals(heading)) {
        dc.DrawText(text, area, format);
        return;
    }
    // If there is no decimal font, the cell gets no text at all; the plain style is not used
    // instead.
    if (Font* decimals = paint.Decimals(dc)) TheSysControl().DrawNumberText(dc, text, -1, area, format, decimals);
}

// The side of a deal, or the direction of a change, beside the text: an
// arrow head over a 3-unit stem.
void CDrawTable::DrawArrow(Dc& dc, const std::string& text, const Rect& textRect, PaintState& paint) {
    // A text without a sign gets an upward arrow in the flat colour.
    const char sign = text.empty() ? ' ' : text[0];
    const Color color = sign == '+' ? paint.up : sign == '-' ? paint.down : paint.flat;
    const bool up = sign != '-';
    const int x = textRect.right;
    if (!IsNeutral(color, paint)) {
        PaintState::Marker& marker = paint.MarkerOf(color);
        Pen* previousPen = dc.SelectObject(&marker.pen);
        Brush* previousBrush = dc.SelectObject(&marker.brush);
        CSysControl::DrawTriangle(dc, x + 4, up ? textRect.top + 5 : textRect.bottom - 5, 4, up);
        if (previousPen) dc.SelectObject(previousPen);
        if (previousBrush) dc.SelectObject(previousBrush);
    }
    // The stem leaves 5 units for the head at the end it points to. For a text from 100 to 116 it
    // runs from 105 to 115 going up and from 101 to 111 going down. It ends 6 units right of the
    // text, within kMarkWidth.
    const Rect stem = up ? Rect{x + 3, textRect.top + 5, x + 6, textRect.bottom - 1}
                         : Rect{x + 3, textRect.top + 1, x + 6, textRect.bottom - 5};
    dc.FillSolidRect(stem, color);
}

int CDrawTable::BoardDivisor(std::uint8_t market, int& decimals) {
    decimals = CContractTables::GetBoardDecimals(market);
    const auto* frame = dynamic_cast<CMainFrame*>(FrameWnd::MainFrame());
    // Without a main frame the divisor is 1, so a caller can divide by it without a test and
    // values stay unscaled.
    return frame ? frame->GetBoardDivisor(market) : 1;
}

// Builds a table with one value column and a title beside each row. The sample serves as the
// column's title, so Setup makes the column at least as wide as that text.
bool CDrawTable::SetupTitledColumn(const char* sample, std::uint16_t columnFlags,
                                   std::span<const TableRowTitle> titles, int titleGroups, Font* tableFont,
                                   CBasePageView* page) {
    striped = 0;
    // Setup copies the headings, so these local lists need to last only until it returns.
    CColumnArray columnSet;
    CTableHeading column;
    column.Set(0, sample, columnFlags, DT_CENTER, 0, -1);
    columnSet.Add(column);
    CColumnArray rows;
    for (const TableRowTitle& title : titles) {
        CTableHeading row;
        row.Set(0, title.title, title.flags, DT_RIGHT, 0, title.color);
        rows.Add(row);
    }
    const int n = int(titles.size());
    TABLESETUP s;
    s.columns = 1;
    // Rounds up so that the last group may be short: 7 titles in 2 groups give 4 rows each.
    // titleGroups must not be 0.
    s.rowsPerPage = (n + titleGroups - 1) / titleGroups;
    s.groups = titleGroups;
    s.font = tableFont;
    s.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(69)};
    s.columnHeadings = &columnSet;
    s.rowHeadings = &rows;
    s.page = page;
    // The qualified name runs this class's Setup even if a derived class has its own.
    const bool done = CDrawTable::Setup(s);
    // The rows count as filled before any value arrives, so the titles show at once.
    filledRows = n;
    return done;
}

bool CDrawTable::IsCurrentReply(ReplyBytes reply, const CBasePageView* page) const {
    // The length is tested first, because the sequence number is read from the reply's head. A
    // reply to an earlier request than the page's last one is refused, so old data cannot
    // overwrite new.
    if (rowContracts.empty() || !page || reply.size() < sizeof(REPLYHEAD)) return false;
    return ReplySequence(reply) == page->LastRequest();
}

// Takes the divisor of the first row's contract to stand for the table. Without a main frame or
// contracts it returns 1, with decimals at 0.
int CDrawTable::FirstRowContractDivisor(int& decimals) {
    decimals = 0;
    auto* frame = dynamic_cast<CMainFrame*>(FrameWnd::MainFrame());
    if (!frame || rowContracts.empty()) return 1;
    CONTRACTKEY key;
    key.market = rowContracts[0].market;
    std::copy(std::begin(rowContracts[0].code), std::end(rowContracts[0].code), key.code);
    int flags = -1;
    const int divisor = frame->GetContractDivisor(key, &decimals, &flags);
    // The -1 set before the call shows whether flags were filled in; if not, kind keeps its
    // earlier value.
    if (flags >= 0) kind = static_cast<char>(flags);
    return divisor;
}
