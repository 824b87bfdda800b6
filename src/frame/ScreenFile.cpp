/*
 * Turns the text of a screen file into checked numbers, and a grid back into the same kind of
 * text. A layout is read key by key through SplitNumbers and ReadList, and the first bad value
 * fails the whole layout. Pane descriptors are read separately, one key at a time, so a bad one
 * costs that pane alone. Saving builds the key lines in memory first and then hands them over in
 * one replace. The functions keep no state between calls.
 */
#include "frame/ScreenFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/PaneTable.h"

using namespace platform;

namespace {

// As many as the arrays of ScreenFileLayout have elements; an eleventh number fails the list.
constexpr int kMaxListNumbers = 10;
constexpr int kOneRowHeight = 100;
constexpr int kMaxSize = 1000000;
constexpr const char* kSeparators = " ,\t\n\r";

// The numbers of a list separated by blanks, commas, tabs or line feeds;
// nullopt when a piece is not a decimal number or the list is too long.
std::optional<std::vector<int>> SplitNumbers(const std::string& text) {
    std::vector<int> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(kSeparators, i);
        if (start == std::string::npos) break;
        // The last piece has no separator after it, so find_first_of gives npos and min turns that
        // into the text's length: " 3 2" yields "3", then "2".
        const std::size_t end = std::min(text.find_first_of(kSeparators, start), text.size());
        const std::string piece = text.substr(start, end - start);
        char* stop = nullptr;
        const long value = std::strtol(piece.c_str(), &stop, 10);
        // A piece such as "12x" stops strtol at the x and fails. A number too large for a long
        // comes back as the type's limit, which the range test rejects too.
        if (*stop != '\0' || value < -kMaxSize || value > kMaxSize) return std::nullopt;
        numbers.push_back(int(value));
        if (int(numbers.size()) > kMaxListNumbers) return std::nullopt;
        i = end;
    }
    return numbers;
}

// A missing key reads as empty text and gives an empty list, not nullopt, so callers must compare
// the count with what they need.
std::optional<std::vector<int>> ReadList(const std::string& path, const std::string& key, int low, int high) {
    const auto numbers = SplitNumbers(FindPrivateProfileString(kScreenSection, key, path).value_or(""));
    if (!numbers) return std::nullopt;
    for (int n : *numbers)
        if (n < low || n > high) return std::nullopt;
    return numbers;
}

// Keys and lists are built by appending: GCC 12 warns falsely about
// operator+ on temporaries here.
std::string WidthKey(int row) {
    std::string key = "cx";
    key += std::to_string(row);
    return key;
}

// Row and column are single digits here, at most 8, so two panes cannot share a key: row 1, column
// 2 is "v12".
std::string PaneKey(int row, int column) {
    std::string key = "v";
    key += std::to_string(row);
    key += std::to_string(column);
    return key;
}

std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) {
        text += ' ';
        text += std::to_string(n);
    }
    return text;
}

// Compares plain ranges because isxdigit is undefined for a negative char.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// One hexadecimal number of at most `maxValue`, without sign or prefix.
std::optional<std::uint32_t> ParseHex(const std::string& piece, std::uint32_t maxValue) {
    // The digit test has to come first: strtoul alone would take blanks, a sign or "0x". Eight
    // digits at most keep the value within 32 bits, so "000000001" fails on its length.
    if (piece.empty() || piece.size() > 8 || !std::all_of(piece.begin(), piece.end(), IsHexDigit)) return std::nullopt;
    const unsigned long value = std::strtoul(piece.c_str(), nullptr, 16);
    if (value > maxValue) return std::nullopt;
    return std::uint32_t(value);
}

}  // namespace

// The result is filled in while the checks run, so after false it may be half filled and the
// caller must drop it.
bool ReadScreenLayout(const std::string& path, ScreenFileLayout& screen) {
    const auto rowText = FindPrivateProfileString(kScreenSection, "row", path);
    if (!rowText || rowText->empty()) return false;
    const auto rows = SplitNumbers(*rowText);
    if (!rows || rows->size() != 1 || (*rows)[0] < 1 || (*rows)[0] > PaneGridState::kMaxRows) return false;
    screen.rows = (*rows)[0];
    // Zero is allowed in the list because entries after the used rows may be 0: with two rows, "2
    // 1 0 0" passes. The loop below asks for at least 1 in each used row.
    const auto columns = ReadList(path, "col", 0, PaneGridState::kMaxColumns);
    if (!columns || int(columns->size()) < screen.rows) return false;
    for (int r = 0; r < screen.rows; ++r) {
        if ((*columns)[r] < 1) return false;
        screen.columns[r] = (*columns)[r];
    }
    const auto heights = ReadList(path, "cy", 0, kMaxSize);
    // One row fills the frame's height by itself, so its "cy" may be missing or short; with
    // several rows each needs a height.
    if (!heights || (screen.rows > 1 && int(heights->size()) < screen.rows)) return false;
    screen.heights = *heights;
    for (int r = 0; r < screen.rows; ++r) {
        // A row with a single pane needs no width list, and its entry in widths stays empty.
        if (screen.columns[r] <= 1) continue;
        const auto widths = ReadList(path, WidthKey(r), 0, kMaxSize);
        if (!widths || int(widths->size()) < screen.columns[r]) return false;
        screen.widths[r] = *widths;
    }
    // The one height a save writes for a single row is a fixed number, not a measured size, so it
    // is not passed on.
    if (screen.rows == 1) screen.heights.clear();
    return true;
}

// The inner max keeps the upper bound at 0 or more, since std::clamp is undefined when the upper
// bound is below the lower. In a client area 600 high, a stored height of 1000000 becomes 600.
void ClampScreenSizes(std::vector<int>& heights, std::vector<int> (&widths)[10], int width, int height) {
    for (int& h : heights) h = std::clamp(h, 0, std::max(height, 0));
    for (auto& row : widths)
        for (int& w : row) w = std::clamp(w, 0, std::max(width, 0));
}

std::optional<PAGEPARAM> ParseScreenPane(const std::string& text) {
    // Kind and param are 32-bit, the market one byte, the code's two parts
    // 32 and 16 bits; a larger number is a file we never wrote.
    constexpr std::uint32_t kLimits[5] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFu, 0xFFFFFFFFu, 0xFFFFu};
    std::uint32_t values[5] = {};
    std::size_t i = 0;
    for (int n = 0; n < 5; ++n) {
        const std::size_t start = text.find_first_not_of(" \t", i);
        if (start == std::string::npos) return std::nullopt;
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        const auto value = ParseHex(text.substr(start, end - start), kLimits[n]);
        if (!value) return std::nullopt;
        values[n] = *value;
        i = end;
    }
    // Anything but blanks after the fifth number fails the text, so a line with a sixth number is
    // not read as a shorter one.
    if (text.find_first_not_of(" \t", i) != std::string::npos) return std::nullopt;
    PAGEPARAM page;
    // Negative values travel as their 32-bit pattern: ffffffff reads back as -1, and
    // FormatScreenPane prints -1 as ffffffff.
    page.kind = std::int32_t(values[0]);
    page.param = std::int32_t(values[1]);
    page.market = std::uint8_t(values[2]);
    const std::uint32_t code = values[3];
    const std::uint16_t tail = std::uint16_t(values[4]);
    // The code's bytes are copied in the machine's own order, as FormatScreenPane does, so both
    // must change together. On a little-endian machine "600000" is stored as 30303036 and 3030.
    std::memcpy(page.code, &code, 4);
    std::memcpy(page.code + 4, &tail, 2);
    return page;
}

std::optional<PAGEPARAM> ReadScreenPane(const std::string& path, int row, int column) {
    const auto text = FindPrivateProfileString(kScreenSection, PaneKey(row, column), path);
    if (!text) return std::nullopt;
    return ParseScreenPane(*text);
}

std::string FormatScreenPane(const PAGEPARAM& page) {
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, page.code, 4);
    std::memcpy(&high, page.code + 4, 2);
    // Ample room: the longest text has 8, 8, 2, 8 and 4 digits with four blanks between them, 34
    // characters and the final zero.
    char text[80];
    std::snprintf(text, sizeof text, "%x %x %x %x %x", unsigned(page.kind), unsigned(page.param),
                  unsigned(page.market), unsigned(low), unsigned(high));
    return text;
}

std::vector<ProfileEntry> ScreenSection(const ScreenFileContent& content) {
    const int rows = content.rows;
    // Rows past the end of the list count as having no panes, so short content leaves out keys
    // instead of reading beyond the vector.
    auto columnsOf = [&](int r) { return r < int(content.columns.size()) ? content.columns[std::size_t(r)] : 0; };
    std::vector<ProfileEntry> entries;
    entries.push_back({"row", std::to_string(rows)});
    if (rows == 1) {
        entries.push_back({"col", JoinNumbers({columnsOf(0)})});
        entries.push_back({"cy", JoinNumbers({kOneRowHeight})});
    } else {
        std::vector<int> columns;
        for (int r = 0; r < rows; ++r) columns.push_back(columnsOf(r));
        entries.push_back({"col", JoinNumbers(columns)});
        entries.push_back({"cy", JoinNumbers(content.heights)});
    }
    // Width keys are written for the rows where ReadScreenLayout asks for them, those with more
    // than one pane.
    for (int r = 0; r < rows; ++r)
        if (columnsOf(r) > 1 && r < int(content.widths.size()))
            entries.push_back({WidthKey(r), JoinNumbers(content.widths[std::size_t(r)])});
    for (int r = 0; r < rows && r < int(content.panes.size()); ++r) {
        const auto& row = content.panes[std::size_t(r)];
        // A pane without a page gets no key, which ReadScreenPane reports as nullopt on the next
        // load.
        for (int c = 0; c < columnsOf(r) && c < int(row.size()); ++c)
            if (const auto& page = row[std::size_t(c)]) entries.push_back({PaneKey(r, c), FormatScreenPane(*page)});
    }
    return entries;
}

bool WriteScreenFile(const std::string& path, const ScreenFileContent& content) {
    return ReplacePrivateProfileSection(kScreenSection, ScreenSection(content), path);
}
