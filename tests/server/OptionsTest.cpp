/*
 * Checks the command line parser on its own, without a server: a full line whose values must land
 * in the option fields, then the defaults and a table of lines that must come back with an error
 * text.
 */
#include <gtest/gtest.h>

#include "Options.h"

TEST(Options, CommandLineValues) {
    const auto line = qs::ParseCommandLine({"--listen", "127.0.3.4:9001", "--seed", "99", "--speed", "2.5",
                                            "--clock", "2026-12-18T10:30:00", "--users", "u.txt",
                                            "--fault-close-after", "3", "--fault-garbage", "--fault-delay-ms", "250"});
    ASSERT_EQ(line.error, "");
    EXPECT_EQ(line.options.host, "127.0.3.4");
    EXPECT_EQ(line.options.port, 9001);
    EXPECT_EQ(line.options.seed, 99u);
    EXPECT_DOUBLE_EQ(line.options.speed, 2.5);
    EXPECT_EQ(line.options.clockStart, *qs::ParseClock("2026-12-18T10:30:00"));
    EXPECT_EQ(line.options.usersFile, "u.txt");
    EXPECT_EQ(line.options.faults.closeAfterMessages, 3);
    EXPECT_TRUE(line.options.faults.garbageBetween);
    // A switch that was not on the line stays off, even beside other faults that were given.
    EXPECT_FALSE(line.options.faults.splitWrites);
    EXPECT_EQ(line.options.faults.delayMs, 250);
}

TEST(Options, DefaultsAndErrors) {
    const auto plain = qs::ParseCommandLine({});
    EXPECT_EQ(plain.options.host, "127.0.0.1");
    EXPECT_EQ(plain.options.port, 8001);
    std::tm tm{};
    localtime_r(&plain.options.clockStart, &tm);
    // Only the time of day is compared, 630 minutes after local midnight, so the default date may
    // be any.
    EXPECT_EQ(tm.tm_hour * 60 + tm.tm_min, 10 * 60 + 30);
    // Each line breaks one rule: an address without a port, port 0, a seed that is no number,
    // speed 0, month 13, a clock without its T, an unknown option, an option without its value.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--listen", "nocolon"}, {"--listen", "1.2.3.4:0"}, {"--seed", "x"}, {"--speed", "0"},
             {"--clock", "2026-13-01T00:00:00"}, {"--clock", "2026-12-18 10:30"}, {"--bogus"}, {"--seed"}})
        EXPECT_NE(qs::ParseCommandLine(args).error, "") << args[0];
}
