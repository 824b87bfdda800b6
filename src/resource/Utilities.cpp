/*
 * Compares raw values, names new files and reshapes short texts. Comparison and trimming share a
 * zero search that stops at the field width, so fixed-width fields need no terminator. The
 * functions that write number texts or trimmed fields into a caller's buffer build the result in a
 * string first and then copy it out. Only MakeUniqueFileName keeps state between calls: its
 * counter and the buffer it returns.
 */
#include "resource/Utilities.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/Files.h"

namespace {

// Copying the bytes out lets a and b point at unaligned places inside a record.
template <class T>
int CompareAs(const void* a, const void* b) {
    T x{}, y{};
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // Unordered floating-point values (NaN) fall through both tests: equal.
    if (x > y) return 1;
    if (x < y) return -1;
    return 0;
}

std::size_t ZeroWithin(const char* text, std::size_t n) {
    const void* zero = std::memchr(text, 0, n);
    return zero ? std::size_t(static_cast<const char*>(zero) - text) : n;
}

int CompareTexts(const char* a, const char* b, std::size_t n) {
    // An empty b is smaller than anything, even an empty a; otherwise a text
    // equals every longer text it begins.
    if (b[0] == 0) return -1;
    // Cutting both to the shorter length gives the prefix match: "ABC" against "AB" compares two
    // bytes and gives 0. An empty a against a non-empty b compares none and also gives 0.
    n = std::min(ZeroWithin(a, n), ZeroWithin(b, n));
    const int c = std::memcmp(a, b, n);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// Counting from the end suits whole numbers: in "1234567" separators fall where 6 and 3 digits
// remain. Counting from the start suits decimals: "567891" breaks after 3. The test i > 0 prevents
// a leading separator.
std::string GroupDigits(std::string_view digits, bool fromEnd, char separator) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t counted = fromEnd ? n - i : i;
        if (i > 0 && counted % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

}  // namespace

int CompareTypedValues(const void* a, const void* b, short type) {
    switch (type) {
        case -8: return CompareAs<double>(a, b);
        case -7: return CompareAs<float>(a, b);
        case -6: return CompareAs<std::uint16_t>(a, b);
        case -5: return CompareAs<std::int16_t>(a, b);
        case -4:
        case -2: return CompareAs<std::uint32_t>(a, b);
        case -3:
        case -1: return CompareAs<std::int32_t>(a, b);
        default: break;
    }
    if (type < 1) return 0;
    return CompareTexts(static_cast<const char*>(a), static_cast<const char*>(b), std::size_t(type));
}

// The counter and buffer are shared by all callers, so a caller must copy a name it wants to keep.
// The file is not created here, and a number once tried is not tried again during the run.
const char* MakeUniqueFileName(const char* folder, const char* prefix, const char* extension) {
    static char buffer[128];
    static unsigned long counter = 0;
    if (!folder) return nullptr;
    std::string base = folder;
    if (!base.empty() && base.back() != '\\') base += '\\';
    if (prefix) base += prefix;
    const std::string suffix = extension && *extension ? std::string(".") + extension : std::string();
    for (;;) {
        const std::string name = base + std::to_string(counter++) + suffix;
        if (name.size() > sizeof buffer - 1) return nullptr;
        if (platform::FileExists(name)) continue;
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        return buffer;
    }
}

char* CopyTrimRight(char* dest, const char* source, int width) {
    if (width < 0) width = 0;
    // The text is taken before dest is cleared, so source and dest may be the same buffer. It has
    // at most width bytes, which leaves the last byte zero.
    const std::string text = TrimRightField(source, std::size_t(width));
    std::memset(dest, 0, std::size_t(width) + 1);
    std::memcpy(dest, text.data(), text.size());
    return dest;
}

std::string TrimRightField(const char* source, std::size_t width) {
    std::size_t n = ZeroWithin(source, width);
    while (n > 0 && source[n - 1] == ' ') --n;
    return std::string(source, n);
}

void InsertChar(char* text, char c) {
    const std::size_t n = std::strlen(text);
    // The regions overlap, which memmove allows. The n + 1 bytes include the terminator, so the
    // buffer needs room for n + 2.
    std::memmove(text + 1, text, n + 1);
    text[0] = c;
}

std::string WithThousandsSeparators(std::string_view text, char separator) {
    std::string out;
    // The sign is set aside so that it does not count as a digit; otherwise "-123" would become
    // "-,123".
    if (!text.empty() && text[0] == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    out += GroupDigits(text.substr(0, point), true, separator);
    if (point == std::string_view::npos) return out;
    out += '.';
    out += GroupDigits(text.substr(point + 1), false, separator);
    return out;
}

void InsertThousandsSeparators(char* text, char separator) {
    // The result is complete before the buffer it was read from is overwritten.
    const std::string out = WithThousandsSeparators(text, separator);
    std::memcpy(text, out.c_str(), out.size() + 1);
}
