/*
 * Builds a table of one name column and three level columns over two rows, and fills it with six
 * price levels. Setup gives the grid its shape, fonts and pens and writes the row names into
 * column 0; SetValues then writes columns 1 to 3 and places the cursor.
 */
#include "analysis/DrawSupportTable.h"

#include "draw/ColumnArray.h"
#include "draw/PriceFormat.h"
#include "draw/TableHeading.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "resource/SysControl.h"

using namespace platform;

CDrawSupportTable::CDrawSupportTable(const Rect& rect) : CDrawTable(rect) { style |= 0x7f50; }

bool CDrawSupportTable::Setup(CBasePageView* page) {
    striped = 0;
    Font* font = SysFont(18);
    CColumnArray columns;
    CTableHeading heading;
    heading.Set(0, "项目", 0x8300, DT_CENTER, 0, 2);
    columns.Add(heading);
    for (const char* title : {"初 级", "中 级", "强 力"}) {
        heading.Set(0, title, 0x461c, DT_RIGHT, 0, -1);
        columns.Add(heading);
    }
    // Stands when the page, the font or the DC is absent. Otherwise the font decides: a height of
    // 14 with no external leading gives 14 + 0 + 4 = 18.
    int rowHeight = 16;
    if (page && font) {
        if (auto dc = page->GetDC()) {
            Font* previous = dc->SelectObject(font);
            const TextMetrics m = dc->GetTextMetrics();
            rowHeight = m.height + m.externalLeading + 4;
            // The old font goes back in before the DC is released.
            dc->SelectObject(previous);
        }
    }
    CColumnArray rows;
    CTableHeading row;
    row.Set(rowHeight, "", 0x0400, DT_RIGHT, 0, -1);
    row.pen = TablePen{kPenInsideFrame, 1, 1, SysColor(69)};
    rows.Add(row);
    TABLESETUP s;
    s.columns = 4;
    s.rowsPerPage = 2;
    s.groups = 1;
    s.font = font;
    s.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(69)};
    // Both heading arrays are locals, so these pointers hold no longer than this call.
    s.columnHeadings = &columns;
    s.rowHeadings = &rows;
    s.page = page;
    if (!CDrawTable::Setup(s)) return false;
    filledRows = 2;
    SetCellText(0, 0, "压力", nullptr);
    SetCellText(0, 1, "支撑", nullptr);
    return true;
}

void CDrawSupportTable::SetValues(const std::int32_t levels[6], std::int32_t reference, int flag, int divisor,
                                  int decimals, Dc* dc) {
    if (!levels) return;
    Font* previous = dc && font ? dc->SelectObject(font) : nullptr;
    // Index 4 lands in column 4 % 3 + 1 = 2 of row 4 / 3 = 1.
    for (int i = 0; i < 6; ++i) SetCellText(i % 3 + 1, i / 3, FormatPrice(levels[i], reference, divisor, decimals), dc);
    cursorRow = flag ? 1 : 0;
    cursorColumn = 0;
    if (previous) dc->SelectObject(previous);
}
