/*
 * Pins down the results of the small text, number and file name helpers, including their odd
 * cases. Each test feeds literal input to one or two helpers and needs no shared setup; only the
 * file name test touches the disk, in a temporary folder that it removes at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Files.h"
#include "resource/Utilities.h"

namespace {

// An empty second text gives -1 even against an empty first one, while a first text that is a
// prefix of the second counts as equal. With n = 2, "ABD" equals "ABC". Bytes compare as unsigned,
// so 0xB0 ranks above 'A'.
TEST(Utilities, CompareTypedTexts) {
    const struct {
        const char* a;
        const char* b;
        short n;
        int expected;
    } cases[] = {
        {"AB", "ABC", 7, 0}, {"ABC", "", 7, -1}, {"", "ABC", 7, 0}, {"", "", 7, -1},
        {"ABD", "ABC", 7, 1}, {"ABB", "ABC", 7, -1}, {"ABD", "ABC", 2, 0}, {"\xB0\xA1", "A", 7, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareTypedValues(c.a, c.b, c.n), c.expected) << c.a << " / " << c.b;
}

// A negative selector picks the number type. The same bits 0xFFFF are 65535 under -6 and -1 under
// -5, so the order against 1 flips; -4 and -3 do likewise for 32 bits. NaN gives 0, and so do the
// selectors 0 and -9, although their values differ.
TEST(Utilities, CompareTypedNumbers) {
    const std::uint16_t big = 0xFFFF, one = 1;
    EXPECT_EQ(CompareTypedValues(&big, &one, -6), 1);
    EXPECT_EQ(CompareTypedValues(&big, &one, -5), -1);
    const std::uint32_t u = 0x80000000u, v = 1;
    EXPECT_EQ(CompareTypedValues(&u, &v, -4), 1);
    EXPECT_EQ(CompareTypedValues(&u, &v, -3), -1);
    const double nan = std::nan(""), d = 1.0;
    EXPECT_EQ(CompareTypedValues(&nan, &d, -8), 0);
    EXPECT_EQ(CompareTypedValues(&d, &d, -8), 0);
    const float f1 = 1.5f, f2 = 2.5f;
    EXPECT_EQ(CompareTypedValues(&f1, &f2, -7), -1);
    EXPECT_EQ(CompareTypedValues(&u, &v, 0), 0);
    EXPECT_EQ(CompareTypedValues(&u, &v, -9), 0);
}

TEST(Utilities, CopyTrimRightAndInsertChar) {
    char out[7];
    EXPECT_STREQ(CopyTrimRight(out, "600   ", 6), "600");
    EXPECT_STREQ(CopyTrimRight(out, "      ", 6), "");
    EXPECT_STREQ(CopyTrimRight(out, "ab\0cd ", 6), "ab");
    // All six bytes are copied, past the inner zero, and the trailing space at index 5 is trimmed
    // to zero.
    EXPECT_EQ(out[5], 0);
    char text[8] = "bcd";
    InsertChar(text, 'a');
    EXPECT_STREQ(text, "abcd");
}

TEST(Utilities, ThousandsSeparators) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"1234567", "1,234,567"}, {"-1234.5", "-1,234.5"}, {"1234.567891", "1,234.567,891"},
        {"999", "999"},           {"1000.1234", "1,000.123,4"}, {"123456", "123,456"}, {"-12", "-12"}, {"", ""},
    };
    for (const auto& c : cases) {
        // The separators are inserted in place, so the buffer needs room for the longer result.
        char buffer[32];
        std::strcpy(buffer, c.in);
        InsertThousandsSeparators(buffer, ',');
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
}

TEST(Utilities, UniqueFileNamesNeverRepeatAndSkipExistingFiles) {
    std::string pattern = (std::filesystem::temp_directory_path() / "unique-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    const std::string gbkFolder = folder.string();
    const std::string first = MakeUniqueFileName(gbkFolder.c_str(), "pk", "tmp");
    const std::string second = MakeUniqueFileName(gbkFolder.c_str(), "pk", "tmp");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(gbkFolder + "\\pk", 0), 0u);
    EXPECT_EQ(first.substr(first.size() - 4), ".tmp");
    // The next number's file exists: it is skipped.
    const std::string next = second.substr(0, second.size() - 4);
    // Start of the number at the end of the name; adding one to that number predicts the name that
    // would come next.
    const std::size_t digits = next.find_last_not_of("0123456789") + 1;
    const std::string taken = "pk" + std::to_string(std::stoul(next.substr(digits)) + 1) + ".tmp";
    std::ofstream(folder / taken) << "x";
    const std::string third = MakeUniqueFileName(gbkFolder.c_str(), "pk", "tmp");
    EXPECT_EQ(third.find(taken), std::string::npos);
    EXPECT_EQ(MakeUniqueFileName(nullptr, "pk", "tmp"), nullptr);
    EXPECT_EQ(MakeUniqueFileName(std::string(130, 'a').c_str(), "", ""), nullptr);
    const std::string bare = MakeUniqueFileName(gbkFolder.c_str(), nullptr, nullptr);
    // The search starts behind the folder, whose own path may contain a dot.
    EXPECT_EQ(bare.find('.', gbkFolder.size()), std::string::npos);
    std::filesystem::remove_all(folder);
}

}  // namespace
