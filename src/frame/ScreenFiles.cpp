// Screens: whole pane layouts kept in ini-form ".scr" files (section
// "Pane"), the default screen loaded once the contract table is there, and
// the screen-split command that re-divides the grid into blank panes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frame/MainFrame.h"
#include "frame/ScreenSplitDlg.h"
#include "page/BasePageView.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

using namespace platform;

namespace {

constexpr const char* kSection = "Pane";
constexpr const char* kDefaultScreen = ".\\default.scr";
constexpr const char* kScreenFilter = "屏幕文件 (*.scr)|*.scr||";
constexpr const char* kScreenExt = "scr";
constexpr int kMaxListNumbers = 10;
constexpr int kOneRowHeight = 100;
constexpr int kPaneCreationMs = 50;

// The numbers of a list separated by blanks, commas, tabs or line feeds;
// nullopt when a piece is not a decimal number or the list is too long.
std::optional<std::vector<int>> SplitNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(" ,\t\n\r", i);
        if (start == std::string::npos) break;
        const std::size_t end = std::min(text.find_first_of(" ,\t\n\r", start), text.size());
        const std::string piece = text.substr(start, end - start);
        char* stop = nullptr;
        const long value = std::strtol(piece.c_str(), &stop, 10);
        if (*stop != '\0' || value < -1000000 || value > 1000000) return std::nullopt;
        numbers.push_back(int(value));
        if (int(numbers.size()) > kMaxListNumbers) return std::nullopt;
        i = end;
    }
    return numbers;
}

std::optional<std::vector<int>> ReadList(const std::string& path, const std::string& key, int low, int high) {
    const auto numbers = SplitNumbers(FindPrivateProfileString(kSection, key, path).value_or(""));
    if (!numbers) return std::nullopt;
    for (int n : *numbers)
        if (n < low || n > high) return std::nullopt;
    return numbers;
}

std::string WidthKey(int row) { return "cx" + std::to_string(row); }

std::string PaneKey(int row, int column) { return "v" + std::to_string(row) + std::to_string(column); }

std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += " " + std::to_string(n);
    return text;
}

std::string FormatPane(const PAGEPARAM& p) {
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, p.code, 4);
    std::memcpy(&high, p.code + 4, 2);
    char text[80];
    std::snprintf(text, sizeof text, "%x %x %x %x %x", unsigned(p.kind), unsigned(p.param), unsigned(p.market),
                  unsigned(low), unsigned(high));
    return text;
}

void ScanPane(const std::string& text, PAGEPARAM& p) {
    unsigned kind = 0, param = 0, market = 0, low = 0, high = 0;
    if (std::sscanf(text.c_str(), "%x %x %x %x %x", &kind, &param, &market, &low, &high) != 5) return;
    p.kind = std::int32_t(kind);
    p.param = std::int32_t(param);
    p.market = std::uint8_t(market);
    const std::uint32_t code = low;
    const std::uint16_t tail = std::uint16_t(high);
    std::memcpy(p.code, &code, 4);
    std::memcpy(p.code + 4, &tail, 2);
}

}  // namespace

PAGEPARAM& CMainFrame::ScreenCell(int row, int column) {
    static PAGEPARAM cells[10][10];
    return cells[std::clamp(row, 0, 9)][std::clamp(column, 0, 9)];
}

// Checks the whole screen before anything changes: a row count of 1 to 9,
// 1 to 9 panes in each used row, and a size for every pane the lists must
// give. A screen with no rows or an empty row would leave the frame without
// any page.
bool CMainFrame::ReadScreenFile(const std::string& path, ScreenLayout& screen) {
    const auto rowText = FindPrivateProfileString(kSection, "row", path);
    if (!rowText || rowText->empty()) return false;
    const auto rows = SplitNumbers(*rowText);
    if (!rows || rows->size() != 1 || (*rows)[0] < 1 || (*rows)[0] > PaneGridState::kMaxRows) return false;
    screen.rows = (*rows)[0];
    const auto columns = ReadList(path, "col", 0, PaneGridState::kMaxColumns);
    if (!columns || int(columns->size()) < screen.rows) return false;
    for (int r = 0; r < screen.rows; ++r) {
        if ((*columns)[r] < 1) return false;
        screen.columns[r] = (*columns)[r];
    }
    const auto heights = ReadList(path, "cy", 0, 1000000);
    if (!heights || (screen.rows > 1 && int(heights->size()) < screen.rows)) return false;
    screen.heights = *heights;
    for (int r = 0; r < screen.rows; ++r) {
        if (screen.columns[r] <= 1) continue;
        const auto widths = ReadList(path, WidthKey(r), 0, 1000000);
        if (!widths || int(widths->size()) < screen.columns[r]) return false;
        screen.widths[r] = *widths;
    }
    if (screen.rows == 1) screen.heights.clear();
    return true;
}

bool CMainFrame::LoadScreenFile(const std::string& path) {
    ScreenLayout screen;
    if (!ReadScreenFile(path, screen)) return false;
    PaneGridState& grid = ThePaneGrid();
    grid.zoomed = false;
    grid.zoomRow = grid.zoomColumn = -1;
    StopPushes();
    if (!DestroyPaneViews()) return false;
    for (int r = 0; r < screen.rows; ++r)
        for (int c = 0; c < screen.columns[r]; ++c)
            if (auto text = FindPrivateProfileString(kSection, PaneKey(r, c), path)) ScanPane(*text, ScreenCell(r, c));
    outerSplitter_.reset();
    for (auto& splitter : rowSplitters_) splitter.reset();
    grid.rows = screen.rows;
    std::fill(grid.columns.begin(), grid.columns.end(), 0);
    std::copy(screen.columns, screen.columns + screen.rows, grid.columns.begin());
    CreateSplitters();
    const bool built = BuildGrid(&screen);
    AfterGridBuilt();
    grid.cycleRow = grid.cycleColumn = 0;
    if (built) SetTimer(kPaneCreationTimer, kPaneCreationMs);
    return built;
}

bool CMainFrame::SaveScreenFile(const std::string& path) {
    const PaneGridState& grid = ThePaneGrid();
    WritePrivateProfileString(kSection, std::nullopt, std::nullopt, path);
    bool ok = WritePrivateProfileString(kSection, "row", std::to_string(grid.rows), path);
    if (grid.rows == 1) {
        ok = ok && WritePrivateProfileString(kSection, "col", JoinNumbers({grid.columns[0]}), path);
        ok = ok && WritePrivateProfileString(kSection, "cy", JoinNumbers({kOneRowHeight}), path);
    } else {
        std::vector<int> columns(grid.columns.begin(), grid.columns.begin() + grid.rows);
        std::vector<int> heights;
        for (int r = 0; r < grid.rows; ++r) {
            int current = 0, minimum = 0;
            if (outerSplitter_) outerSplitter_->GetRowInfo(r, current, minimum);
            heights.push_back(current);
        }
        ok = ok && WritePrivateProfileString(kSection, "col", JoinNumbers(columns), path);
        ok = ok && WritePrivateProfileString(kSection, "cy", JoinNumbers(heights), path);
    }
    for (int r = 0; r < grid.rows; ++r) {
        if (grid.columns[r] <= 1) continue;
        std::vector<int> widths;
        for (int c = 0; c < grid.columns[r]; ++c) {
            int current = 0, minimum = 0;
            if (CMwSplitWnd* row = RowSplitter(r)) row->GetColumnInfo(c, current, minimum);
            widths.push_back(current);
        }
        ok = ok && WritePrivateProfileString(kSection, WidthKey(r), JoinNumbers(widths), path);
    }
    for (int r = 0; r < grid.rows; ++r)
        for (int c = 0; c < grid.columns[r]; ++c)
            if (CBasePageView* page = PaneView(r, c))
                ok = ok && WritePrivateProfileString(kSection, PaneKey(r, c), FormatPane(page->PageParam()), path);
    return ok;
}

void CMainFrame::OnLoadScreen() {
    FileDialogOptions options;
    options.filter = kScreenFilter;
    options.defaultExt = kScreenExt;
    if (auto path = GetOpenFileName(options, this)) LoadScreenFile(*path);
}

void CMainFrame::OnSaveScreen() {
    FileDialogOptions options;
    options.filter = kScreenFilter;
    options.defaultExt = kScreenExt;
    options.overwritePrompt = true;
    if (auto path = GetSaveFileName(options, this)) SaveScreenFile(*path);
}

void CMainFrame::LoadDefaultScreen() { LoadScreenFile(kDefaultScreen); }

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
    RestoreZoom();
    CScreenSplitDlg dialog(this);
    if (dialog.DoModal() != IDOK) return;
    ApplyScreenSplit(dialog.columns.data());
}
