#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "draw/PriceFormat.h"

namespace {

struct Case {
    bool signedValue;
    std::int32_t value;
    std::int32_t ref;
    std::int32_t divisor;
    int decimals;
    const char* expected;
};

const Case kCases[] = {
    // No value, or no usable divisor.
    {false, 0, 100, 100, 2, " --"},
    {false, 500, 0, 0, 2, " --"},
    {false, 500, 0, -1, 2, " --"},
    {true, 0, 0, 100, 2, " --"},
    {true, 150, 0, 0, 2, " --"},
    // Sign characters against the reference; digits of the value itself.
    {false, 1234, 1200, 100, 2, "+12.34"},
    {false, 1200, 1200, 100, 2, " 12.00"},
    {false, -5, 0, 1, 0, "-5"},
    {false, 1100, 1200, 100, 2, "-11.00"},
    {false, -1234, -2000, 100, 2, "+12.34"},
    // Truncating integer quotient, rounding decimals.
    {false, 1999, 0, 1000, 0, "+1"},
    {false, 1999, 0, 1000, 2, "+2.00"},
    // Negative decimals pad with zeros.
    {false, 7, 0, 1, -3, "+007"},
    {false, 20261218, 0, 1, -8, "+20261218"},
    {false, 93005, 0, 1, -8, "+00093005"},
    // Decimals are clamped to 9 either way; only their low 16 bits count.
    {false, 1, 0, 1, 40, "+1.000000000"},
    {false, 1, 0, 1, -40, "+000000001"},
    {false, 5, 0, 1, 0x10000, "+5"},
    // INT_MIN has a magnitude; large divisors stay in range.
    {false, INT_MIN, 0, 1, 0, "-2147483648"},
    {false, INT_MIN, 0, INT_MAX, 0, "-1"},
    {false, INT_MAX, 0, INT_MAX, 3, "+1.000"},
    {true, INT_MIN, 0, 1, 0, "-2147483648c"},
    // Signed values carry their own sign and a trailing letter.
    {true, -150, 0, 100, 2, "-1.50c"},
    {true, 150, 999, 100, 2, "+1.50b"},
    {true, 7, 0, 1, -2, "+07b"},
};

TEST(PriceFormatTest, FormatsEveryCase) {
    for (const Case& c : kCases) {
        const std::string text = c.signedValue ? FormatSignedValue(c.value, c.ref, c.divisor, c.decimals)
                                               : FormatPrice(c.value, c.ref, c.divisor, c.decimals);
        EXPECT_EQ(text, c.expected) << "value " << c.value << " ref " << c.ref << " divisor " << c.divisor
                                    << " decimals " << c.decimals;
    }
}

}  // namespace
