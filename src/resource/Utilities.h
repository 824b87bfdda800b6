#pragma once
// Small shared helpers on values and texts: a comparison by type code, numbered
// file names that are not taken yet, fixed-width text fields without their
// trailing blanks, and number texts with thousands separators.

#include <string>
#include <string_view>

// -1, 0 or 1 as a is smaller, equal or greater, the values read by `type`:
// -8 double, -7 float, -6 uint16, -5 int16, -4/-2 uint32, -3/-1 int32, n >= 1
// texts of at most n bytes compared as a prefix match; other codes give 0.
int CompareTypedValues(const void* a, const void* b, short type);

// folder\prefix<N>.extension for the first N (counting on from the last call)
// that names no existing file; null without a folder or when the name would
// exceed 127 characters. The text stays valid until the next call.
const char* MakeUniqueFileName(const char* folder, const char* prefix, const char* extension);

// The first `width` bytes of source without trailing blanks, zero-terminated
// (the copy stops at a zero byte of the source); dest holds width + 1 bytes.
char* CopyTrimRight(char* dest, const char* source, int width);
// The same as a string, for callers that do not need a fixed buffer.
std::string TrimRightField(const char* source, std::size_t width);

// Moves the string one place to the right and puts c first.
void InsertChar(char* text, char c);

// "1234567" -> "1,234,567", "-1234.5" -> "-1,234.5", "1234.567891" ->
// "1,234.567,891". The buffer must have room for the separators.
void InsertThousandsSeparators(char* text, char separator);
// The same on a string.
std::string WithThousandsSeparators(std::string_view text, char separator);
