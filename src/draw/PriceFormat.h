#pragma once
// Cell texts of scaled integers. Prices, amounts and counts travel as
// integers with a divisor and a number of decimals chosen by the server; the
// first character of a price text says how it stands against a reference,
// and the table colours the cell by it.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

// A value worked out in 64 bits (a difference, a product of volumes) back in
// the 32 bits of a record: saturated, never INT32_MIN, whose negation fails.
inline std::int32_t Clamp32(std::int64_t v) { return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN + 1, INT32_MAX)); }
// The same for a series that marks a missing point with INT32_MAX: a real
// value stops one short of it.
inline std::int32_t ClampShortOfMissing(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN + 1, INT32_MAX - 1));
}

// The most decimals (or zero-padding digits) a text carries; the server's
// value beyond it would only make unreadable cells.
inline constexpr int kMaxPriceDecimals = 9;

// " --" for value 0 or a divisor not above 0. Otherwise the sign character
// ('+' above ref, ' ' equal, '-' below) and |value| / divisor: decimals < 0
// pads the truncated quotient with zeros to -decimals digits, 0 gives the
// truncated quotient, > 0 that many rounded decimals. Only the low 16 bits of
// decimals count, clamped to -9..9.
std::string FormatPrice(std::int32_t value, std::int32_t ref, std::int32_t divisor, int decimals);

// Like FormatPrice with the value's own sign ('-' below 0, else '+'), and
// "b" appended to a '+' text, "c" to a '-' text.
std::string FormatSignedValue(std::int32_t value, std::int32_t unused, std::int32_t divisor, int decimals);
