/*
 * Common part of the quote tables: it sorts incoming data into full replies and pushes, moves the
 * cursor and scrolls columns sideways. OnData hands the bytes to FillRows or UpdateRows, which
 * derived tables override. Scrolling hides columns 1 to columnOffset while column 0 stays in
 * place; GetCellRect applies this shift. RelayoutAndRepaint redoes the layout and redraws, and
 * SetPushedCell calls for it through its relayout flag when a single cell's repaint is not enough.
 */
#include "tables/ReportTable.h"

#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "platform/Messages.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"
#include "tables/HeadingFields.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CReportTable, CDrawTable)

namespace {

constexpr std::uint16_t kQuoteReplyType = 0x0300;
constexpr std::uint16_t kQuotePushType = 0x0500;
constexpr std::uint16_t kTypeHighByte = 0xFF00;
constexpr int kTableFont = 18;
constexpr int kGridColor = 68;

}  // namespace

CReportTable::CReportTable() { style |= kReportStyle; }

CReportTable::CReportTable(const Rect& position) : CDrawTable(position) { style |= kReportStyle; }

CReportTable::~CReportTable() = default;

void CReportTable::OnData(ReplyBytes reply, CBasePageView* page) {
    // The first test takes replies and the second pushes; data that passes neither leaves the
    // table unchanged.
    if (AcceptsReply(reply, page, kQuoteReplyType, kTypeHighByte)) {
        FillRows(reply, page);
        SetChangeTimes(0);  // a full refresh highlights nothing
    } else if (AcceptsReply(reply, page, kQuotePushType, kTypeHighByte)) {
        UpdateRows(reply, page);
    }
}

void CReportTable::FillRows(ReplyBytes, CBasePageView*) {}

void CReportTable::UpdateRows(ReplyBytes, CBasePageView*) {}

// At the first row Up, and at the last row of a full page Down, are the
// page's: it scrolls the list under the cursor.
bool CReportTable::OnKeyDown(UINT vk, UINT, UINT, CBasePageView* page) {
    if (cells.empty() || filledRows <= 0 || !(style & kRowCursor) || cursorRow < 0 || cursorRow >= filledRows)
        return false;
    int row = cursorRow;
    switch (vk) {
        case VK_UP:
            if (row == 0) return false;
            --row;
            break;
        case VK_DOWN:
            // With 20 rows per page and 5 filled, Down on row 4 is taken but the cursor stays.
            // With all 20 filled, Down on row 19 goes to the page, which scrolls.
            if (row + 1 < filledRows) ++row;
            else if (filledRows >= rowsPerPage) return false;
            break;
        case VK_LEFT:
        case VK_RIGHT: {
            if (groups < 2) return false;
            const int total = rowsPerPage * groups;
            // Adding total before the second remainder keeps a step left positive: with 10 rows in
            // 2 groups, row 3 goes to -7 and so to 13. If just 12 rows are filled, the next line
            // brings 13 back to row 3.
            row = ((row + (vk == VK_RIGHT ? rowsPerPage : -rowsPerPage)) % total + total) % total;
            if (row >= filledRows) row %= rowsPerPage;
            break;
        }
        default: return false;
    }
    MoveCursorTo(row, page);
    return true;
}

bool CReportTable::GetCellRect(int column, int row, Rect& out) {
    // A scrolled-out column still exists, so it gives an empty rectangle and true; false is left
    // for cells the base class does not find.
    if (column >= 1 && column <= columnOffset) {
        out = Rect{};
        return true;
    }
    if (!CDrawTable::GetCellRect(column, row, out)) return false;
    if (column > columnOffset) {
        // Later columns move left by the hidden widths: with columns 1 and 2 hidden, 60 and 80
        // wide, column 3 moves by 140.
        int hidden = 0;
        for (int c = 1; c <= columnOffset; ++c)
            if (const CTableHeading* heading = columnHeadings.GetAt(c)) hidden += heading->width;
        out.Offset(-hidden, 0);
    }
    return true;
}

void CReportTable::ScrollColumnsRight(CBasePageView* page) {
    if (!page || columns < 2) return;
    Rect last;
    if (!GetCellRect(columns - 1, firstRow, last)) return;
    // A column under the page's scroll bar is as hidden as one beyond the edge.
    const int visibleRight = page->GetLogicalClientRect().right - coveredRight;
    // Moves one column at a time, while the last column still ends beyond the visible edge. Of 5
    // columns at most 3 are hidden, so column 4 stays beside the names.
    if (last.right > visibleRight && columnOffset < columns - 2) ++columnOffset;
    RelayoutAndRepaint(page);
}

void CReportTable::ScrollColumnsLeft(CBasePageView* page) {
    if (columnOffset > 0) --columnOffset;
    RelayoutAndRepaint(page);
}

int CReportTable::FieldOf(int column) const {
    const CTableHeading* heading = columnHeadings.GetAt(column);
    // -1 matches no field, so a column without a heading gets no text from CellText.
    return heading ? heading->fieldId : -1;
}

void CReportTable::BuildHeadingColumns(const std::vector<int>& fields, int firstField, CBasePageView* page,
                                       int visibleRows) {
    const CColumnArray& table = HeadingFieldTable();
    CColumnArray columnList;
    if (const CTableHeading* first = table.GetAt(firstField)) columnList.Add(*first);
    // Ids the table does not know are left out and later columns close up, so a column's field
    // must be asked from FieldOf, not taken from its place in the list.
    for (int id : fields)
        if (const CTableHeading* field = table.GetAt(id)) columnList.Add(*field);
    CTableHeading rowHeading;
    rowHeading.Set(0, "", CTableHeading::kPercent, DT_RIGHT, SysColor(4), -1);
    CColumnArray rowList;
    rowList.Add(rowHeading);
    TABLESETUP setup;
    setup.columns = columnList.GetSize();
    setup.rowsPerPage = visibleRows;
    setup.font = SysFont(kTableFont);
    setup.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(kGridColor)};
    setup.columnHeadings = &columnList;
    setup.rowHeadings = &rowList;
    setup.page = page;
    Setup(setup);
    // The page decides how many rows it lists; the rows share its height.
    rowsPerPage = std::max(1, visibleRows);
    ResizeCells();
    MoveTo(position, page);
}

void CReportTable::RelayoutAndRepaint(CBasePageView* page) {
    if (!page) return;
    MoveTo(page->GetLogicalClientRect(), page);
    Rect name;
    // Bounds start at the right edge of the name column, so new values do not repaint the names.
    CDrawTable::GetCellRect(0, firstRow, name);
    bounds = position;
    if (!name.IsEmpty()) bounds.left = name.right;
    page->InvalidateObject(this);
}

void CReportTable::SetPushedCell(int column, int row, const std::string& text, CBasePageView* page, bool& relayout) {
    std::string old;
    GetCellText(column, row, old);
    // An unchanged text ends here, without a write or a repaint.
    if (old == text) return;
    // True means that the cell needs a new layout. From then on the caller's flag also suppresses
    // single repaints, as the final layout covers the whole table.
    if (SetCellText(column, row, text, MeasuringContext())) {
        relayout = true;
        return;
    }
    if (!relayout && page) page->InvalidateObject(this);  // SetCellText left the cell in bounds
}

platform::Dc* CReportTable::MeasuringContext() {
    // Created on first use and kept for later measurements; the font is selected again only when
    // it differs from the table's.
    if (!measure_) measure_ = std::make_unique<RecordingDc>(1, 1);
    if (font && measure_->GetCurrentFont() != font) measure_->SelectObject(font);
    return measure_.get();
}
