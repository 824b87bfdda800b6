#pragma once
// The screen-file format (ini form, section "Pane"): reading a layout with
// every check a load makes before the grid is touched, the page descriptor
// of a pane, and the section a save writes. Kept apart from the frame so the
// format can be tried on its own (tests, fuzzing) without a window.

#include <optional>
#include <string>
#include <vector>

#include "frame/PageRecords.h"
#include "platform/Profile.h"

// A screen's rows, panes per row and sizes, as a file gives them.
struct ScreenFileLayout {
    int rows = 0;                 // 1 to 9
    int columns[10] = {};         // panes of each used row, 1 to 9
    std::vector<int> heights;     // one per row; empty for a one-row screen
    std::vector<int> widths[10];  // one per pane of each row with several panes
};

// Checks the whole screen before anything changes: a row count of 1 to 9,
// 1 to 9 panes in each used row, and a size for every pane the lists must
// give. False when the file is missing or any of that is wrong.
bool ReadScreenLayout(const std::string& path, ScreenFileLayout& screen);

// Keeps every height within `height` and every width within `width` (the
// frame's client area): a pane never gets a window, and a back buffer,
// larger than the frame.
void ClampScreenSizes(std::vector<int>& heights, std::vector<int> (&widths)[10], int width, int height);

// The page descriptor of pane (row, column); nullopt when the key is missing
// or its value is not five hexadecimal numbers that fit their fields.
std::optional<PAGEPARAM> ReadScreenPane(const std::string& path, int row, int column);
// The same for the text of a "v" value.
std::optional<PAGEPARAM> ParseScreenPane(const std::string& text);
// "kind param market code0-3 code4-5" in hexadecimal.
std::string FormatScreenPane(const PAGEPARAM& page);

// What a save writes: the grid, its sizes and the pages of its panes.
struct ScreenFileContent {
    int rows = 0;
    std::vector<int> columns;                 // per row
    std::vector<int> heights;                 // per row, several rows only
    std::vector<std::vector<int>> widths;     // per row; used for rows with several panes
    std::vector<std::vector<std::optional<PAGEPARAM>>> panes;  // per row and column; none: no page
};

// The key lines of section "Pane" in the order a save writes them: "row",
// "col", "cy" ("100" for one row), the widths of each row with several
// panes, then "v" row column of every pane; a blank before every list number.
std::vector<platform::ProfileEntry> ScreenSection(const ScreenFileContent& content);

// Writes the section in one atomic replace of the file; other sections stay.
bool WriteScreenFile(const std::string& path, const ScreenFileContent& content);

inline constexpr const char* kScreenSection = "Pane";
