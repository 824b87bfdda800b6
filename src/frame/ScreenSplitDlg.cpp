/*
 * Moves the pane counts between the edit fields and the array, and counts the leading rows in use.
 */
#include "frame/ScreenSplitDlg.h"

#include "platform/DataExchange.h"
#include "resource/DialogTemplates.h"

using namespace platform;

CScreenSplitDlg::CScreenSplitDlg(Wnd* parent) : Dialog(IDD_SCREEN_SPLIT, parent) { RegisterDialogTemplates(); }

void CScreenSplitDlg::DoDataExchange(DataExchange& dx) {
    const UINT rows[] = {IDC_SPLIT_ROW1, IDC_SPLIT_ROW2, IDC_SPLIT_ROW3, IDC_SPLIT_ROW4};
    for (int r = 0; r < 4; ++r) {
        DDX_Text(dx, rows[r], columns[size_t(r)]);
        // The first row needs a pane; any other may be 0, which ends the grid there.
        DDV_MinMaxInt(dx, columns[size_t(r)], r == 0 ? 1 : 0, 9);
    }
}

int CScreenSplitDlg::RowCount() const {
    // Starts at 1 without looking at the first entry: {2, 3, 0, 4} gives 2.
    int rows = 1;
    while (rows < int(columns.size()) && columns[size_t(rows)] != 0) ++rows;
    return rows;
}
