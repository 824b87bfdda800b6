/*
 * Keeps the single pane grid of the process, built on first use.
 */
#include "frame/PaneTable.h"

PaneGridState& ThePaneGrid() {
    static PaneGridState grid;
    return grid;
}

void ResetPaneGrid() { ThePaneGrid() = PaneGridState{}; }
