#pragma once
// Colour-scheme files (".clr"): no header, a run of 8-byte records, each a
// 32-bit identifier and a 32-bit COLORREF, little-endian. The record count
// is the file length divided by 8; a trailing partial record is ignored.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Types.h"

struct ColorRecord {
    int id = 0;
    platform::Color color = 0;
};

// The first `limit` whole records of the bytes of a file.
std::vector<ColorRecord> ParseColorRecords(std::string_view bytes, std::size_t limit);
// The same read from a file (a program path); false when it cannot be opened.
bool ReadColorFile(const std::string& path, std::size_t limit, std::vector<ColorRecord>& records);
// Writes the records over the file in one atomic replace. The bytes of an
// existing longer file beyond the records written stay behind them, as they
// would if the records were written over the old file in place.
bool WriteColorFile(const std::string& path, const std::vector<ColorRecord>& records);
