// The tests run in Beijing time, whatever the machine's own zone, so dates
// and minutes computed in local time come out the same everywhere.
#include <gtest/gtest.h>

#include <ctime>

TEST(TimeZone, LocalTimeIsBeijingTime) {
    const std::time_t epoch = 0;
    std::tm local{};
    ASSERT_NE(localtime_r(&epoch, &local), nullptr);
    EXPECT_EQ(local.tm_gmtoff, 8 * 3600);
    EXPECT_EQ(local.tm_hour, 8);
    // No daylight saving moves it in summer.
    const std::time_t july = 1784160000;  // 2026-07-16 00:00 UTC
    ASSERT_NE(localtime_r(&july, &local), nullptr);
    EXPECT_EQ(local.tm_hour, 8);
    EXPECT_EQ(local.tm_isdst, 0);
}
