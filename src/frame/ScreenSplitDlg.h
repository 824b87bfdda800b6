#pragma once
// The screen-split dialog: the pane counts of the first four rows.

#include <array>

#include "platform/Dialog.h"

class CScreenSplitDlg : public platform::Dialog {
public:
    explicit CScreenSplitDlg(platform::Wnd* parent);

    // The rows of the new grid: the leading rows with panes (at least one).
    int RowCount() const;

    // The staging array: panes per row; the dialog edits rows 1 to 4.
    std::array<int, 9> columns{1, 0, 0, 0, 0, 0, 0, 0, 0};

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
};
