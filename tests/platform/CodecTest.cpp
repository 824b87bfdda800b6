/*
 * Checks conversion between GBK, UTF-8 and UTF-16, and string helpers that must treat a
 * double-byte character as one unit.
 */
#include <gtest/gtest.h>

#include "platform/Codec.h"

using namespace platform;

TEST(Codec, RoundTripsChineseThroughUnicode) {
    const std::string gbk = "连接";  // GBK bytes (the execution charset)
    // Pins the bytes of the literal, so a build with another execution charset fails here.
    ASSERT_EQ(gbk, std::string("\xC1\xAC\xBD\xD3"));
    const char8_t* utf8 = u8"连接";
    EXPECT_EQ(GbkToUtf8(gbk), std::string(reinterpret_cast<const char*>(utf8)));
    EXPECT_EQ(Utf8ToGbk(GbkToUtf8(gbk)), gbk);
    EXPECT_EQ(Utf16ToGbk(GbkToUtf16(gbk)), gbk);
    EXPECT_EQ(GbkToUtf16(gbk), std::u16string(u"连接"));
}

TEST(Codec, InvalidBytesBecomeReplacementsWithoutStopping) {
    // The literal is split because B is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(GbkToUtf16(std::string("A\xFF" "B")), std::u16string(u"A\uFFFDB"));
    EXPECT_EQ(GbkToUtf16(std::string("A\xC1")), std::u16string(u"A\uFFFD"));  // cut double-byte character
}

TEST(Codec, CutNeverSplitsADoubleByteCharacter) {
    const std::string text = "ab连接";  // 2 + 4 bytes
    // Byte 3 is the first half of 连, so the cut falls back to 2 bytes; likewise 5 falls back to 4.
    EXPECT_EQ(CutGbk(text, 3), "ab");
    EXPECT_EQ(CutGbk(text, 4), "ab连");
    EXPECT_EQ(CutGbk(text, 5), "ab连");
    EXPECT_EQ(CutGbk(text, 100), text);
    EXPECT_EQ(CutGbk(text, 0), "");
}

TEST(Codec, EqualsNoCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsNoCase("RegServer", "REGSERVER"));
    EXPECT_FALSE(EqualsNoCase("RegServer", "RegServe"));
    // 0xC1 0x41 and 0xC1 0x61 are different characters: the trail byte is not a letter.
    EXPECT_FALSE(EqualsNoCase(std::string("\xC1\x41"), std::string("\xC1\x61")));
    EXPECT_TRUE(EqualsNoCase("数Num", "数NUM"));
}
