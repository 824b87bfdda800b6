#pragma once
// Reading a quote table the way a trader reads it: by heading field and row.

#include <string>

#include "tables/ReportTable.h"

// The column showing `field`, or -1 when the table shows no such column.
inline int ColumnOf(CReportTable& table, int field) {
    for (int c = 0; c < table.columns; ++c)
        if (table.FieldOf(c) == field) return c;
    return -1;
}

inline std::string Cell(CReportTable& table, int column, int row) {
    std::string text;
    table.GetCellText(column, row, text);
    return text;
}
