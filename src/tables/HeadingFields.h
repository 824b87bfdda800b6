#pragma once
// The quote fields a quote list can show as columns, and the user's heading
// sets: named lists of field identifiers kept in the settings section
// [抬头]. Field 0 (the name) is never stored in a set; every quote list puts
// it first.

#include <string>
#include <string_view>
#include <vector>

#include "draw/ColumnArray.h"

inline constexpr int kHeadingFieldCount = 48;
inline constexpr const char* kHeadingSection = "抬头";

// The field table, element i holding field i; empty until it is built.
CColumnArray& HeadingFieldTable();
// Fills the field table (again) with the 48 fields in identifier order.
void FillHeadingFieldTable();

// The field identifiers of a set's value, in order: the value splits at
// blanks, commas, tabs and newlines, each piece counts as the number it
// starts with, and only 1 .. 47 are kept.
std::vector<int> ParseHeadingSet(std::string_view value);
// A blank before each identifier (" 1 2 6"); empty for no identifiers.
std::string FormatHeadingSet(const std::vector<int>& fields);

// The heading sets of the run, names and values in the order of [抬头].
struct HeadingSetList {
    std::vector<std::string> names;
    std::vector<std::string> values;
};
HeadingSetList& HeadingSets();
// Replaces the lists by what [抬头] of km.cfg holds now; values are read
// whole, however long. Both lists end empty when the file is missing.
void ReloadHeadingSets();
// Writes one set's value; false when km.cfg is missing or cannot be written.
bool WriteHeadingSet(const std::string& name, const std::string& value);
// Removes one set's key; false when km.cfg is missing or cannot be written.
bool DeleteHeadingSet(const std::string& name);
