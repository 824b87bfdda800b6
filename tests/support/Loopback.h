#pragma once
// A loopback address of its own for each test, so tests that listen on the
// quote server's port run in parallel without meeting. MW_LOOPBACK_SALT moves
// the whole set, for several checkouts testing on one machine at once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

inline std::string LoopbackForTest(const std::string& prefix = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* salt = std::getenv("MW_LOOPBACK_SALT");
    const std::size_t h = std::hash<std::string>{}(std::string(salt ? salt : "") + prefix + info->test_suite_name() +
                                                   "." + info->name());
    return "127." + std::to_string(1 + h % 250) + "." + std::to_string((h >> 8) % 256) + "." +
           std::to_string(1 + (h >> 16) % 250);
}
