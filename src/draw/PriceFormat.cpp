/*
 * Turns scaled integers into cell texts in two steps: the magnitude is divided and formatted
 * without a sign, then one sign character goes in front. The two public functions differ in where
 * that sign comes from.
 */
#include "draw/PriceFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kNoValue = " --";

int ClampDecimals(int decimals) {
    // The cast keeps the low 16 bits, so 65534 arrives as -2.
    return std::clamp(int(static_cast<std::int16_t>(decimals)), -kMaxPriceDecimals, kMaxPriceDecimals);
}

// The digits of |value| / divisor. The magnitude is taken in 64 bits so that
// INT_MIN has one; divisor > 0 and |decimals| <= kMaxPriceDecimals here.
std::string Magnitude(std::int32_t value, std::int32_t divisor, int decimals) {
    const long long a = std::llabs(static_cast<long long>(value));
    if (decimals <= 0) {
        std::string digits = std::to_string(a / divisor);
        const std::size_t width = std::size_t(-decimals);
        // Value 42, divisor 1 and decimals -6 give "000042"; a longer quotient is not cut.
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        return digits;
    }
    char digits[32];
    // Value 12345, divisor 100 and decimals 2 give "123.45".
    std::snprintf(digits, sizeof digits, "%.*f", std::min(decimals, kMaxPriceDecimals), double(a) / double(divisor));
    return digits;
}

// The sign character followed by the digits.
std::string Signed(char sign, std::string digits) {
    digits.insert(digits.begin(), sign);
    return digits;
}

}  // namespace

std::string FormatPrice(std::int32_t value, std::int32_t ref, std::int32_t divisor, int decimals) {
    if (value == 0 || divisor <= 0) return kNoValue;
    // Value 1050, ref 1000, divisor 100 and decimals 2 give "+10.50".
    const char sign = value > ref ? '+' : value == ref ? ' ' : '-';
    return Signed(sign, Magnitude(value, divisor, ClampDecimals(decimals)));
}

std::string FormatSignedValue(std::int32_t value, std::int32_t, std::int32_t divisor, int decimals) {
    if (value == 0 || divisor <= 0) return kNoValue;
    const bool negative = value < 0;
    std::string text = Signed(negative ? '-' : '+', Magnitude(value, divisor, ClampDecimals(decimals)));
    text.push_back(negative ? 'c' : 'b');
    return text;
}
