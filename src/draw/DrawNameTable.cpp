/*
 * Shows one contract in a table of a single cell: Setup builds the one column and row, then
 * SetCodeRecords puts the first record's name into the row heading and its code into the cell.
 */
#include "draw/DrawNameTable.h"

#include <string>

#include "platform/Dc.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

std::string TrimmedField(const char* field, std::size_t size) {
    std::string text(field, size);
    // The count of 2 makes the NUL part of the set to strip, since the literal read as a C string
    // would end after the blank. A field of only blanks and NULs gives an empty text.
    const std::size_t end = text.find_last_not_of(" \0", std::string::npos, 2);
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

}  // namespace

CDrawNameTable::CDrawNameTable(const Rect& rect) : CDrawTable(rect) { style |= 0x9000; }

bool CDrawNameTable::Setup(CBasePageView* page) {
    striped = 0;
    CColumnArray columns;
    CTableHeading column;
    column.Set(0, "123456", 0x0300, DT_CENTER, 0, -1);
    columns.Add(column);
    CColumnArray rows;
    CTableHeading row;
    row.Set(0, "股票名称", 0x8300, DT_LEFT, 0, 56);
    rows.Add(row);
    filledRows = 1;
    TABLESETUP s;
    s.columns = 1;
    s.rowsPerPage = 1;
    s.groups = 1;
    s.font = SysFont(7);
    s.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(69)};
    s.columnHeadings = &columns;
    s.rowHeadings = &rows;
    s.page = page;
    return CDrawTable::Setup(s);
}

void CDrawNameTable::SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page) {
    CDrawTable::SetCodeRecords(records, page);
    // GetAt(0) needs a row heading to exist, so records that arrive before there is one go no
    // further than the base class.
    if (records.empty() || rowHeadings.GetSize() == 0) return;
    rowHeadings.GetAt(0)->title = TrimmedField(records[0].name, sizeof records[0].name);
    SetCellText(0, 0, TrimmedField(records[0].code, sizeof records[0].code), nullptr);
    RepaintAfterData(page);
}
