// Screens: whole pane layouts kept in ini-form ".scr" files (section
// "Pane"), the default screen loaded once the contract table is there, and
// the screen-split command that re-divides the grid into blank panes.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "frame/MainFrame.h"
#include "frame/ScreenFile.h"
#include "frame/ScreenSplitDlg.h"
#include "page/BasePageView.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

using namespace platform;

namespace {

constexpr const char* kDefaultScreen = ".\\default.scr";
constexpr const char* kScreenFilter = "屏幕文件 (*.scr)|*.scr||";
constexpr const char* kScreenExt = "scr";
constexpr const char* kScreenSaveFailed = "屏幕文 件生成失败!";
constexpr int kPaneCreationMs = 50;

}  // namespace

// One static table shared by all callers, handed out by reference so that they can write to it. An
// index out of range is pulled to the nearest edge: row 12 uses row 9.
PAGEPARAM& CMainFrame::ScreenCell(int row, int column) {
    static PAGEPARAM cells[10][10];
    return cells[std::clamp(row, 0, 9)][std::clamp(column, 0, 9)];
}

// Reads into a local layout first, so the caller's screen stays as it was when a check fails.
bool CMainFrame::ReadScreenFile(const std::string& path, ScreenLayout& screen) {
    ScreenFileLayout layout;
    if (!ReadScreenLayout(path, layout)) return false;
    screen.rows = layout.rows;
    std::copy(std::begin(layout.columns), std::end(layout.columns), screen.columns);
    screen.heights = std::move(layout.heights);
    std::move(std::begin(layout.widths), std::end(layout.widths), screen.widths);
    return true;
}

// The file is checked in full before the running grid is touched, so a missing or bad file returns
// false with the old panes still in place. After that the order matters: old views go first, then
// the splitters, then the new counts are set, and the grid is built from those.
bool CMainFrame::LoadScreenFile(const std::string& path) {
    ScreenLayout screen;
    if (!ReadScreenFile(path, screen)) return false;
    // Sizes beyond the frame would only give panes windows and back buffers
    // no screen shows.
    const Rect client = GetClientRect();
    ClampScreenSizes(screen.heights, screen.widths, client.Width(), client.Height());
    PaneGridState& grid = ThePaneGrid();
    grid.zoomed = false;
    grid.zoomRow = grid.zoomColumn = -1;
    StopPushes();
    // A refusal here ends the load before the cells, the splitters or the row and column counts
    // change.
    if (!DestroyPaneViews()) return false;
    // A descriptor that is missing or malformed is skipped without failing the load; the other
    // panes still get theirs.
    for (int r = 0; r < screen.rows; ++r)
        for (int c = 0; c < screen.columns[r]; ++c)
            if (const auto page = ReadScreenPane(path, r, c)) ScreenCell(r, c) = *page;
    outerSplitter_.reset();
    for (auto& splitter : rowSplitters_) splitter.reset();
    grid.rows = screen.rows;
    // Rows beyond the new screen must read as 0 panes. Going from three rows to two would
    // otherwise leave the third row's old count behind.
    std::fill(grid.columns.begin(), grid.columns.end(), 0);
    std::copy(screen.columns, screen.columns + screen.rows, grid.columns.begin());
    CreateSplitters();
    const bool built = BuildGrid(&screen);
    AfterGridBuilt();
    // The pane-creation timer walks the grid with this pair, so it has to start again at the first
    // pane before the timer is set.
    grid.cycleRow = grid.cycleColumn = 0;
    if (built) SetTimer(kPaneCreationTimer, kPaneCreationMs);
    return built;
}

// The whole section goes in one write: a save that is cut short leaves the
// old screen, never half of each.
bool CMainFrame::SaveScreenFile(const std::string& path) {
    const PaneGridState& grid = ThePaneGrid();
    ScreenFileContent content;
    // Heights are pushed for several rows only; widths and pages get one entry per row here, to be
    // indexed by row below.
    content.rows = grid.rows;
    content.columns.assign(grid.columns.begin(), grid.columns.begin() + grid.rows);
    content.widths.resize(std::size_t(grid.rows));
    content.panes.resize(std::size_t(grid.rows));
    for (int r = 0; r < grid.rows; ++r) {
        int current = 0, minimum = 0;
        if (grid.rows > 1 && outerSplitter_) outerSplitter_->GetRowInfo(r, current, minimum);
        if (grid.rows > 1) content.heights.push_back(current);
        for (int c = 0; c < grid.columns[r]; ++c) {
            // Cleared for each pane, so that a row height or the previous pane's width is not
            // saved as this one's when there is no splitter to ask. The only pane of a row gets 0,
            // which ScreenSection leaves out.
            current = 0;
            if (grid.columns[r] > 1)
                if (CMwSplitWnd* row = RowSplitter(r)) row->GetColumnInfo(c, current, minimum);
            content.widths[std::size_t(r)].push_back(current);
            CBasePageView* page = PaneView(r, c);
            // A pane without a view is recorded as nullopt, which keeps the column positions of
            // the panes after it.
            content.panes[std::size_t(r)].push_back(page ? std::optional(page->PageParam()) : std::nullopt);
        }
    }
    if (WriteScreenFile(path, content)) return true;
    AfxMessageBox(kScreenSaveFailed, MB_OK);
    return false;
}

void CMainFrame::OnLoadScreen() {
    FileDialogOptions options;
    options.filter = kScreenFilter;
    options.defaultExt = kScreenExt;
    // Without a chosen path nothing is loaded and the current screen stays.
    if (auto path = GetOpenFileName(options, this)) LoadScreenFile(*path);
}

void CMainFrame::OnSaveScreen() {
    FileDialogOptions options;
    options.filter = kScreenFilter;
    options.defaultExt = kScreenExt;
    options.overwritePrompt = true;
    if (auto path = GetSaveFileName(options, this)) SaveScreenFile(*path);
}

// The path is relative, so the process's current directory decides which file is found. Without
// one the load returns false and the grid stays as it is.
void CMainFrame::LoadDefaultScreen() { LoadScreenFile(kDefaultScreen); }

// Takes the leading rows with panes and stops at the first count of 0 or less: {2, 3, 0, 4, ...}
// makes two rows of 2 and 3 panes, and the 4 is ignored. With no usable row the grid becomes one
// pane.
bool CMainFrame::ApplyScreenSplit(const int counts[9]) {
    int rows = 0;
    while (rows < PaneGridState::kMaxRows && counts[rows] > 0) ++rows;
    int columns[10] = {};
    std::copy(counts, counts + rows, columns);
    if (rows == 0) {
        rows = 1;
        columns[0] = 1;
    }
    StageGrid(rows, columns);
    return RebuildPaneGrid();
}

void CMainFrame::OnScreenSplit() {
    // The zoom is undone before the dialog opens, so it stays undone even when the user cancels.
    RestoreZoom();
    CScreenSplitDlg dialog(this);
    if (dialog.DoModal() != IDOK) return;
    ApplyScreenSplit(dialog.columns.data());
}
