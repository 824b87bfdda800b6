#pragma once
// The program's texts are GBK bytes; Unicode exists only where text meets the
// screen, the keyboard or the file system. This is the one place that converts.

#include <string>
#include <string_view>

namespace platform {

// GBK (GB18030 accepted) to UTF-8 / UTF-16. Invalid bytes become U+FFFD.
std::string GbkToUtf8(std::string_view gbk);
std::u16string GbkToUtf16(std::string_view gbk);
// UTF-8 / UTF-16 to GBK. Characters GBK lacks become '?'.
std::string Utf8ToGbk(std::string_view utf8);
std::string Utf16ToGbk(std::u16string_view utf16);

// A lead byte of a double-byte GBK character.
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// At most maxBytes bytes of text, never ending inside a double-byte character.
std::string CutGbk(std::string_view text, std::size_t maxBytes);

// Case-insensitive comparison of ASCII letters; other bytes compare as they are.
bool EqualsNoCase(std::string_view a, std::string_view b);

}  // namespace platform
