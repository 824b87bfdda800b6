// Names padded with blanks (the dialogs' eight-byte block and layout names)
// find, write and delete the same keys and sections as the trimmed names.
#include <gtest/gtest.h>

#include "platform/Profile.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

TEST(ProfilePaddedNamesTest, PaddedAndTrimmedNamesAreOneName) {
    TempFolder temp;
    TempFolder::Put("a.ini", "[Block]\r\n甲=AA\r\n[AA]\r\nx=1\r\n");
    EXPECT_EQ(GetPrivateProfileString("Block", "甲      ", "", "a.ini"), "AA");
    EXPECT_EQ(GetPrivateProfileString("  Block ", "  甲", "", "a.ini"), "AA");
    ASSERT_TRUE(WritePrivateProfileString("Block", "甲      ", "BB", "a.ini"));
    ASSERT_TRUE(WritePrivateProfileString("Block", "乙      ", "CC", "a.ini"));
    ASSERT_TRUE(WritePrivateProfileString(" 新 ", " k ", "v", "a.ini"));
    EXPECT_EQ(TempFolder::Contents("a.ini"), "[Block]\r\n甲=BB\r\n乙=CC\r\n[AA]\r\nx=1\r\n[新]\r\nk=v\r\n");
    ASSERT_TRUE(WritePrivateProfileString("Block", " 乙 ", std::nullopt, "a.ini"));
    ASSERT_TRUE(WritePrivateProfileString("AA   ", std::nullopt, std::nullopt, "a.ini"));
    ASSERT_TRUE(ReplacePrivateProfileSection("新  ", {{"  a  ", "1"}}, "a.ini"));
    EXPECT_EQ(TempFolder::Contents("a.ini"), "[Block]\r\n甲=BB\r\n[新]\r\na=1\r\n");
    EXPECT_FALSE(ReplacePrivateProfileSection("新", {{"   ", "1"}}, "a.ini"));
}

}  // namespace
