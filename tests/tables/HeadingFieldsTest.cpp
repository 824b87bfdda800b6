/*
 * Checks the table of heading fields, the parsing and formatting of the field numbers in a heading
 * set, and the reading, writing and deletion of sets in the settings file. The first two tests
 * work in memory. The others run in the working folder of HeadingFixture and call
 * ReloadHeadingSets before they look at HeadingSets, so that they judge what the file holds and
 * not what the shared list held before.
 */
#include <gtest/gtest.h>

#include "HeadingFixture.h"
#include "resource/SysControl.h"
#include "tables/HeadingFields.h"

namespace {

TEST(HeadingFieldTableTest, HoldsTheFortyEightFieldsInIdentifierOrder) {
    FillHeadingFieldTable();
    const CColumnArray& table = HeadingFieldTable();
    ASSERT_EQ(table.GetSize(), kHeadingFieldCount);
    struct Row {
        int id;
        const char* title;
        int chars;
        std::uint16_t flags;
        std::uint16_t alignment;
        int colorIndex;
    };
    // A field's position in the table is its id. The rows are samples that include both ends, 0
    // and 47.
    for (const Row& row : {Row{0, "名称", 8, 0x8a80, 1, 2}, Row{2, " 成交", 9, 0x4a80, 2, -1},
                           Row{3, " 涨跌", 6, 0x6a80, 2, -1}, Row{14, " 增仓", 8, 0xca80, 2, -1},
                           Row{18, " 时间", 8, 0x0a80, 2, 32}, Row{34, " 商品", 8, 0x8a80, 1, 2},
                           Row{41, " 升贴水卖", 10, 0x4a80, 2, -1}, Row{47, "条件2", 8, 0x8a80, 1, 2}}) {
        const CTableHeading* h = table.GetAt(row.id);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->fieldId, row.id);
        EXPECT_EQ(h->title, row.title) << row.id;
        EXPECT_EQ(h->charWidth, row.chars) << row.id;
        EXPECT_EQ(h->flags, row.flags) << row.id;
        EXPECT_EQ(h->alignment, row.alignment) << row.id;
        EXPECT_EQ(h->colorIndex, row.colorIndex) << row.id;
        EXPECT_EQ(h->width, 0);
        EXPECT_EQ(h->textColor, SysColor(4));
        EXPECT_EQ(h->pen.style, platform::PS_NULL);
    }
    for (int id = 1; id <= 41; ++id) EXPECT_EQ(table.GetAt(id)->title[0], ' ') << id;
    EXPECT_EQ(table.GetAt(kHeadingFieldCount), nullptr);
}

TEST(HeadingSetTest, ValuesSplitIntoTheFieldsTheyName) {
    struct Case {
        const char* value;
        std::vector<int> fields;
    };
    // Commas, semicolons, blanks, tabs and line ends all separate numbers. Only 1 to 47 are
    // accepted: 0, 48, 99 and -1 are dropped although the table has a field 0. "12abc" counts as
    // 12 and "x" as nothing.
    for (const Case& c : {Case{"3,4;99 2", {3, 4, 2}}, Case{" 1 2 6 7", {1, 2, 6, 7}},
                          Case{"0 48 -1 47\t5\r\n6", {47, 5, 6}}, Case{"", {}}, Case{" ", {}},
                          Case{"x 12abc", {12}}}) {
        EXPECT_EQ(ParseHeadingSet(c.value), c.fields) << c.value;
    }
    EXPECT_EQ(FormatHeadingSet({1, 2, 6, 7}), " 1 2 6 7");
    EXPECT_EQ(FormatHeadingSet({}), "");
}

class HeadingSetFileTest : public HeadingFixture {};

TEST_F(HeadingSetFileTest, SetsAreReadWholeInFileOrder) {
    std::string longSet;
    // The numbers run from 1 to 47 and then from 1 to 13, 162 characters in all. The repeated ones
    // count too, hence 60 fields below.
    for (int i = 0; i < 60; ++i) longSet += ' ' + std::to_string(1 + i % 47);
    ASSERT_GT(longSet.size(), 126u);
    WriteSettings("期货= 1 2 6 7\r\n长的=" + longSet + "\r\n空= \r\n");
    ReloadHeadingSets();
    const HeadingSetList& sets = HeadingSets();
    ASSERT_EQ(sets.names, (std::vector<std::string>{"期货", "长的", "空"}));
    EXPECT_EQ(ParseHeadingSet(sets.values[1]).size(), 60u);
    EXPECT_TRUE(ParseHeadingSet(sets.values[2]).empty());
}

TEST_F(HeadingSetFileTest, WritingAndDeletingChangeOnlyTheirKey) {
    WriteSettings("甲= 1\r\n乙= 2\r\n");
    EXPECT_TRUE(WriteHeadingSet("甲", " 3 4"));
    EXPECT_TRUE(DeleteHeadingSet("乙"));
    ReloadHeadingSets();
    EXPECT_EQ(HeadingSets().names, std::vector<std::string>{"甲"});
    // The set was written as " 3 4"; reading it back drops the leading blank.
    EXPECT_EQ(HeadingSets().values, std::vector<std::string>{"3 4"});
    std::string other;
    EXPECT_EQ(ReadProfileString("其他", "y", other), 1);
    EXPECT_EQ(other, "2");
}

TEST_F(HeadingSetFileTest, MissingSettingsFileGivesNoSets) {
    // Stale entries show that a reload without a file clears the lists instead of keeping them.
    HeadingSets().names = {"old"};
    HeadingSets().values = {" 1"};
    ReloadHeadingSets();
    EXPECT_TRUE(HeadingSets().names.empty());
    EXPECT_TRUE(HeadingSets().values.empty());
    EXPECT_FALSE(WriteHeadingSet("a", " 1"));
    EXPECT_FALSE(DeleteHeadingSet("a"));
    EXPECT_FALSE(platform::FileExists(kSettingsFile));
}

}  // namespace
