/*
 * Checks the pure part of the download settings: reading dates and switch texts, checking date
 * ranges, widening two-digit years and building the request's bytes. Today's date is passed in as
 * a parameter where it matters, so the results do not depend on the day the tests run. The panel
 * tests feed choices to the builders, which return false with a message when the dates are
 * refused.
 */
#include "download/DownloadRequest.h"

#include <gtest/gtest.h>

#include "download/DownloadPanels.h"

namespace {

// Noon keeps a clock change from moving the time into a neighbouring day, and tm_isdst = -1 leaves
// it to mktime whether summer time applies.
std::time_t At(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(DownloadDates, ParseDate) {
    // Years before 1990, months outside 1 to 12, day 32 and text that is no date all give
    // 19800101. Leading zeros are not needed: 2026/5/3 reads as 20260503.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"2026/12/18", 20261218}, {"1990/01/01", 19900101}, {"1989/12/31", 19800101}, {"2026/13/01", 19800101},
        {"2026/00/10", 19800101}, {"2026/05/32", 19800101}, {"x", 19800101}, {"", 19800101}, {"2026/5/3", 20260503},
    };
    for (const auto& [text, date] : cases) EXPECT_EQ(ParseDate(text), date) << text;
}

TEST(DownloadDates, RangeCheck) {
    const std::time_t today = At(2026, 12, 18);
    EXPECT_TRUE(IsDateRangeValid("2026/12/01", "2026/12/18", today));
    EXPECT_TRUE(IsDateRangeValid("2026/12/18", "2026/12/18", today));
    // A range is refused when it ends after today or before its own start; a single day that is
    // today passes.
    EXPECT_FALSE(IsDateRangeValid("2026/12/01", "2026/12/19", today));
    EXPECT_FALSE(IsDateRangeValid("2026/12/10", "2026/12/01", today));
    EXPECT_TRUE(IsDateRangeValid("1970/01/01", "2026/12/01", today));  // both before 1990: 19800101
}

TEST(DownloadDates, TwoDigitYears) {
    const std::time_t today = At(2026, 12, 18);
    // With today in 2026 the window ends 20 years ahead: 46 is still 2046, but 47 becomes 1947. A
    // negative value, for no number, gives 1980.
    const std::vector<std::pair<int, int>> cases = {{7, 2007}, {75, 1975}, {26, 2026}, {31, 2031},
                                                    {46, 2046}, {47, 1947}, {99, 1999}, {0, 2000}, {-1, 1980}};
    for (const auto& [digits, year] : cases) EXPECT_EQ(NearestYear(digits, today), year) << digits;
}

TEST(DownloadParts, BytesOfTextsAndKeys) {
    DownloadParts parts;
    EXPECT_TRUE(parts.Request().empty());
    parts.AddText(0x0304);
    std::array<char, 7> key{0x21, '0', '0', '0', '1', ' ', ' '};
    parts.AddKeys(0x0130, 20261201, 20261218, {key});
    // A ten-byte head ends in the part count, 2. A part is its type, first and last date, key
    // count and 7 bytes a key, low byte first: 51 29 35 01 is 0x01352951, or 20261201. A text part
    // has zero dates and one zero key, 19 bytes in all.
    const std::vector<std::uint8_t> expected = {
        0xFF, 0xDF, 0x00, 0x40, 0, 0, 0, 0, 0x02, 0x00,
        0x04, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0,
        0x30, 0x01, 0x51, 0x29, 0x35, 0x01, 0x62, 0x29, 0x35, 0x01, 0x01, 0x00, 0x21, '0', '0', '0', '1', ' ', ' ',
    };
    EXPECT_EQ(parts.Request(), expected);
    EXPECT_EQ(parts.Count(), 2);
}

TEST(DownloadParts, PanelsAndTheirMessages) {
    const std::time_t today = At(2026, 12, 18);
    DownloadParts parts;
    std::string error;
    DayChoice day;
    day.dayBars = true;
    // One day after the given today, so the range check refuses it.
    day.first = "2026/12/19";
    day.last = "2026/12/19";
    EXPECT_FALSE(BuildDayParts(day, parts, error, today));
    EXPECT_EQ(error, " 日 线 日 期 不 对 ！");
    day.first = day.last = "2026/12/18";
    ASSERT_TRUE(BuildDayParts(day, parts, error, today));
    EXPECT_EQ(parts.Length(), 68u);
    KindChoice kind;
    kind.kind = 0x0200;
    kind.first = "2026/12/10";
    kind.last = "2026/12/01";
    EXPECT_FALSE(BuildKindParts(kind, parts, error, today));
    EXPECT_EQ(error, " 分 时 数 据 日 期 不 对 ！");
    kind.first = kind.last = "2026/12/18";
    // An empty contract list is not an error: the build still succeeds.
    kind.checks[8] = true;  // the listed contracts, none listed
    ASSERT_TRUE(BuildKindParts(kind, parts, error, today));
    EXPECT_EQ(parts.Count(), 1);
}

TEST(DownloadSettings, SwitchTextsRoundTrip) {
    EXPECT_EQ(SwitchText({true, false, true}), "1,0,1");
    // Four values for five switches: the missing last one is read as false.
    EXPECT_EQ(ParseSwitches("1,0,1,1", 5), (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(ParseSwitches("", 3), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(SwitchText(ParseSwitches("0,1,0,0,0,0,0,1,1", 9)), "0,1,0,0,0,0,0,1,1");
}

}  // namespace
