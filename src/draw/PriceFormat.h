#pragma once
// Cell texts of scaled integers. Prices, amounts and counts travel as
// integers with a divisor and a number of decimals chosen by the server; the
// first character of a price text says how it stands against a reference,
// and the table colours the cell by it.

#include <cstdint>
#include <string>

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
