#pragma once
// The pane grid's shared state: up to nine rows of up to nine panes, each
// slot with the page it shows and its history of descriptors, plus the row
// and column counts and the zoom. The frame changes it; pages read it (their
// size class) and clear their slot when they go.

#include <array>
#include <vector>

#include "frame/PageRecords.h"

class CBasePageView;

struct PANESLOT {
    CBasePageView* view = nullptr;
    std::vector<PAGEPARAM> history;  // oldest first, at most kHistoryDepth
    int savedRowHeight = 0;          // before a zoom; kept in column 0 of the row
    int savedColumnWidth = 0;        // before a zoom
};

struct PaneGridState {
    static constexpr int kMaxRows = 9;
    static constexpr int kMaxColumns = 9;
    static constexpr int kHistoryDepth = 10;

    std::array<PANESLOT, kMaxRows * kMaxColumns> slots;
    int rows = 1;
    std::array<int, 10> columns{1};
    bool zoomed = false;
    int zoomRow = -1;  // the zoomed pane, -1 when none
    int zoomColumn = -1;
    int cycleRow = 0;  // shared by the pane-creation and re-request timers
    int cycleColumn = 0;

    static int SlotIndex(int row, int column) { return row * kMaxColumns + column; }
    PANESLOT& Slot(int row, int column) { return slots[SlotIndex(row, column)]; }
    bool SinglePane() const { return rows <= 1 && columns[0] <= 1; }
    int ColumnsOf(int row) const { return row >= 0 && row < int(columns.size()) ? columns[row] : 0; }
};

PaneGridState& ThePaneGrid();
// Back to one empty pane with no histories (tests).
void ResetPaneGrid();
