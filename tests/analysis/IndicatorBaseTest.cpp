// The indicator base: the factory and its cycle, the stored parameter lists
// of km.cfg, the line buffers and the base range rule.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/PriceIndicators.h"
#include "analysis/TechAnalysisObj.h"
#include "platform/Files.h"
#include "resource/ProfileHelpers.h"
#include "resource/SysControl.h"
#include "support/TempFolder.h"

namespace {

using Obj = std::unique_ptr<CTechAnalysisObj>;

// A MACD-shaped indicator: the base with three parameters, as the factory
// would give it once its class is registered.
class ThreeParams : public CTechAnalysisObj {
public:
    ThreeParams() {
        // The third argument is the number of lines. The parameters set next are the defaults that
        // the loading tests expect wherever a stored list is short or empty.
        Create("MACD", 3, 3, 1);
        params = {12, 26, 9};
    }
};

void WriteSettings(const std::string& body) {
    // Binary mode keeps the line ends as written. The stream is a temporary, closed at the end of
    // the statement, so the text is in the file before the test loads it. The path is relative, so
    // a TempFolder must exist first.
    std::ofstream(platform::NativePath(".\\km.cfg"), std::ios::binary) << body;
}

TEST(IndicatorFactory, IndexByNameIgnoresCaseAndKnowsOnlyTheTwenty) {
    EXPECT_EQ(GetIndicatorIndex("MACD"), 1);
    EXPECT_EQ(GetIndicatorIndex("macd"), 1);
    EXPECT_EQ(GetIndicatorIndex("MaCd"), 1);
    EXPECT_EQ(GetIndicatorIndex("w%r"), 14);
    EXPECT_EQ(GetIndicatorIndex("BOLL"), 20);
    // KLINE and VOL can be created by name, but they have no place in the cycle, so their index is
    // -1. MACDX shows that the whole name has to match, not just its beginning.
    for (const char* other : {"KLINE", "VOL", "TICK", "Ratio", "Spread", "", "MACDX"})
        EXPECT_EQ(GetIndicatorIndex(other), -1) << other;
}

TEST(IndicatorFactory, CycleWrapsBothWays) {
    struct Case {
        int index, next, prev;
    };
    // An index outside 1 to 20 is treated like 20: the next is 1 and the previous 19. The result
    // is therefore a valid index whatever comes in.
    for (const Case& c : {Case{1, 2, 20}, Case{19, 20, 18}, Case{20, 1, 19}, Case{0, 1, 19}, Case{21, 1, 19},
                          Case{-1, 1, 19}, Case{2, 3, 1}}) {
        EXPECT_EQ(NextIndicatorIndex(c.index), c.next) << c.index;
        EXPECT_EQ(PrevIndicatorIndex(c.index), c.prev) << c.index;
    }
}

TEST(IndicatorFactory, CreatesRegisteredClassesByIndexAndName) {
    Obj expma(CreateIndicator(4, 0));
    ASSERT_NE(expma, nullptr);
    EXPECT_EQ(expma->name, "EXPMA");
    // Index 14 is W%R, so the next one created is 15, SAR. By name it works alike: MIKE is
    // followed by BOLL, the last of the cycle.
    Obj sar(CreateNextIndicator(14));
    ASSERT_NE(sar, nullptr);
    EXPECT_EQ(sar->name, "SAR");
    Obj boll(CreateNextIndicatorByName("mike"));
    ASSERT_NE(boll, nullptr);
    EXPECT_EQ(boll->name, "BOLL");
    Obj kline(CreateIndicatorByName("kline", 3));
    ASSERT_NE(kline, nullptr);
    EXPECT_NE(dynamic_cast<CTechAnalysisKLine*>(kline.get()), nullptr);
    EXPECT_EQ(kline->creationFlags, 3);
    // Creation by index does not wrap like the cycle: 0 and 23 give a null pointer, which the
    // caller has to check.
    EXPECT_EQ(CreateIndicator(0, 0), nullptr);
    EXPECT_EQ(CreateIndicator(23, 0), nullptr);
    EXPECT_EQ(CreateIndicatorByName("NOPE", 0), nullptr);
}

TEST(IndicatorFactory, VolumeFlagsChooseAveragesAndVisibility) {
    Obj plain(CreateIndicatorByName("VOL", '1'));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->paneFlags, 18);
    EXPECT_EQ(plain->lines.size(), 2u);
    EXPECT_EQ(plain->params, (std::vector<std::int32_t>{5, 10}));

    // The bit 0x80 asks for volume without averages. It is taken out of the stored flags, so
    // creationFlags holds only '1' again, and the pane flags stay those of the plain volume.
    Obj bare(CreateIndicatorByName("vol", 0x80 | '1'));
    auto* volume = dynamic_cast<CTechAnalysisVolume*>(bare.get());
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->noAverages, 1);
    EXPECT_TRUE(bare->lines.empty());
    EXPECT_EQ(bare->creationFlags, '1');
    EXPECT_EQ(bare->paneFlags, 18);

    // Here the pane flags become 0xFFFF instead of 18, which marks the pane as hidden.
    Obj hidden(CreateIndicatorByName("VOL", 0x41));
    EXPECT_EQ(hidden->paneFlags, 0xFFFF);
}

TEST(IndicatorLines, ColoursSkipFortyTwoToFortySeven) {
    ThreeParams obj;
    obj.Create("X", 0, 6, 0);
    const int ids[] = {38, 39, 40, 41, 48, 49};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(obj.lineColors[std::size_t(i)], SysColor(ids[i])) << i;
    EXPECT_EQ(obj.periodKey, "日线");
}

TEST(IndicatorLines, ResizeKeepsValuesAndNewOnesStartMissing) {
    ThreeParams obj;
    // The argument is the number of bars in each line, not the number of lines. Growing marks the
    // new places as missing and shrinking cuts the tail, so values already computed for the
    // leading bars survive.
    obj.ResizeLines(3);
    obj.lines[0] = {1, 2, 3};
    obj.ResizeLines(5);
    EXPECT_EQ(obj.lines[0], (std::vector<std::int32_t>{1, 2, 3, kMissingBarValue, kMissingBarValue}));
    EXPECT_EQ(obj.lines[2], std::vector<std::int32_t>(5, kMissingBarValue));
    obj.ResizeLines(2);
    EXPECT_EQ(obj.lines[0], (std::vector<std::int32_t>{1, 2}));
    obj.ResizeLines(0);
    EXPECT_EQ(obj.barCapacity, 0);
    EXPECT_TRUE(obj.lines[0].empty());
}

TEST(IndicatorRange, BaseRuleWidensSkipsMissingAndScalesFlatLines) {
    struct Case {
        std::vector<std::int32_t> values;
        std::int32_t max, min;
    };
    // The missing marker must not enter the range, or it would swamp the real values. A flat line
    // gets room below it: 1000 / 2 = 500, and for the negative one −1000 − 500 = −1500.
    const Case cases[] = {
        {{3, kMissingBarValue, -4, 9}, 9, -4},
        {{1000, 1000, 1000}, 1000, 500},
        // Half of a negative maximum lies above it; the axis would turn over.
        {{-1000, -1000}, -1000, -1500},
    };
    for (const Case& c : cases) {
        CTechAnalysisObj obj;
        obj.Create("X", 0, 1, 0);
        obj.ResizeLines(int(c.values.size()));
        obj.lines[0] = c.values;
        obj.CalcMinMax(nullptr, 0, int(c.values.size()), true);
        std::int32_t mn = 0, mx = 0;
        // GetMinMax takes the minimum first, the reverse of the order in Case.
        obj.GetMinMax(&mn, &mx);
        EXPECT_EQ(mx, c.max);
        EXPECT_EQ(mn, c.min);
    }
    CTechAnalysisObj obj;
    obj.Create("X", 0, 1, 0);
    obj.ResizeLines(4);
    obj.CalcMinMax(nullptr, 0, 4, true);  // nothing computed: all missing
    EXPECT_FALSE(obj.HasScale());
    obj.CalcMinMax(nullptr, 2, 9, true);  // outside the buffers: unchanged
    EXPECT_FALSE(obj.HasScale());
}

TEST(IndicatorWarmup, LargestParameter) {
    ThreeParams obj;
    // The longest of 12, 26 and 9 decides. An indicator without parameters needs no warm-up and
    // gives 0.
    EXPECT_EQ(obj.GetWarmup(), 26);
    CTechAnalysisObj none;
    EXPECT_EQ(none.GetWarmup(), 0);
}

class StoredParams : public ::testing::Test {
protected:
    // The folder gives each test its own km.cfg, so no stored list passes from one test to
    // another.
    TempFolder folder;
};

TEST_F(StoredParams, BaseListsOverwriteTheLeadingParameters) {
    // The cases differ in small ways. A short list leaves the third parameter at 9, and a fourth
    // number is dropped. An empty entry counts as no entry, so the period key stays as it was. A
    // lone semicolon is an entry without numbers: the parameters stay, but the key changes.
    WriteSettings("[MACD]\r\n日线=12;27;\r\n周线=1;2;3;7;\r\n月线=\r\n60分钟=;\r\n");
    struct Case {
        const char* key;
        std::vector<std::int32_t> params;
        const char* periodKey;
    };
    for (const Case& c : {Case{"日线", {12, 27, 9}, "日线"}, Case{"周线", {1, 2, 3}, "周线"},
                          Case{"月线", {12, 26, 9}, "日线"}, Case{"60分钟", {12, 26, 9}, "60分钟"},
                          Case{"1分钟", {12, 26, 9}, "日线"}}) {
        // A new object for each case brings back the defaults, so no list builds on the one
        // before.
        ThreeParams obj;
        obj.LoadParams(c.key);
        EXPECT_EQ(obj.params, c.params) << c.key;
        EXPECT_EQ(obj.periodKey, c.periodKey) << c.key;
    }
}

TEST_F(StoredParams, AverageListsSetTheNumberOfLines) {
    WriteSettings("[KLINE]\r\n日线=8;13;21;34;55;\r\n周线=\r\n月线=;\r\n1分钟=7;\r\n"
                  "5分钟=1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;\r\n");
    {
        CTechAnalysisKLine kline;
        // The bar capacity is set before loading. The load then changes the number of lines from
        // three to five, and the new ones must get the same 40 places.
        kline.ResizeLines(40);
        kline.LoadParams("日线");
        EXPECT_EQ(kline.params, (std::vector<std::int32_t>{8, 13, 21, 34, 55}));
        EXPECT_EQ(kline.lineNames, "8PMA;13PMA;21PMA;34PMA;55PMA;");
        ASSERT_EQ(kline.lines.size(), 5u);
        const int ids[] = {38, 39, 40, 41, 48};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(kline.lineColors[std::size_t(i)], SysColor(ids[i]));
            EXPECT_EQ(kline.lines[std::size_t(i)].size(), 40u);
        }
        EXPECT_EQ(kline.name, "KLINE");
        EXPECT_EQ(kline.periodKey, "日线");
    }
    {
        CTechAnalysisKLine kline;
        // An empty entry keeps the default averages of 5, 10 and 20. The lone semicolon under 月线
        // removes them all, where the base class would have kept its parameters.
        kline.LoadParams("周线");
        EXPECT_EQ(kline.params, (std::vector<std::int32_t>{5, 10, 20}));
        kline.LoadParams("月线");
        EXPECT_TRUE(kline.params.empty());
        EXPECT_TRUE(kline.lines.empty());
    }
    {
        CTechAnalysisKLine kline;
        kline.LoadParams("1分钟");
        EXPECT_EQ(kline.params, (std::vector<std::int32_t>{7}));
        EXPECT_EQ(kline.lineNames, "7PMA;");
        // A list longer than any dialog writes is cut at sixteen averages.
        kline.LoadParams("5分钟");
        EXPECT_EQ(kline.params.size(), 16u);
        EXPECT_EQ(kline.lines.size(), 16u);
    }
}

TEST_F(StoredParams, LoadAndSaveForTheDialogs) {
    // The file may be empty but has to exist, because saving does not create it.
    WriteSettings("");
    std::int32_t values[3] = {12, 26, 9};
    EXPECT_EQ(LoadIndicatorParams("MACD", "日线", values, 3), 0);
    const std::int32_t saved[4] = {3, -4, 5, 6};
    SaveIndicatorParams("MACD", "日线", saved, 4);
    // Four numbers were stored, but the array has room for three. The last argument limits what is
    // written, and the return value counts what was read.
    EXPECT_EQ(LoadIndicatorParams("MACD", "日线", values, 3), 3);
    EXPECT_EQ(values[1], -4);
    std::string text;
    ASSERT_TRUE(ReadProfileString("MACD", "日线", text));
    EXPECT_EQ(text, "3;-4;5;6;");
    // Saving a count of 0 clears the list, as the next load shows by returning 0. It must then
    // leave the array alone, so a caller's defaults stay valid.
    SaveIndicatorParams("MACD", "日线", saved, 0);
    values[0] = 77;
    EXPECT_EQ(LoadIndicatorParams("MACD", "日线", values, 3), 0);
    EXPECT_EQ(values[0], 77);
}

TEST(StoredParamsMissingFile, NothingIsWrittenWithoutTheSettingsFile) {
    // The folder is new and no settings are written to it, so the save finds no km.cfg and must
    // not create one.
    TempFolder folder;
    const std::int32_t saved[1] = {3};
    SaveIndicatorParams("MACD", "日线", saved, 1);
    EXPECT_FALSE(platform::FileExists(".\\km.cfg"));
}

TEST_F(StoredParams, GarbageListsReadAsNumbersOrZero) {
    // The empty place between two semicolons is skipped, so four places give three parameters.
    // Text reads as 0. The last number does not fit in 32 bits, and only its place in the list is
    // checked, not its value.
    WriteSettings("[KLINE]\r\n日线=abc;;-3;99999999999;\r\n");
    CTechAnalysisKLine kline;
    kline.ResizeLines(10);
    kline.LoadParams("日线");
    ASSERT_EQ(kline.params.size(), 3u);
    EXPECT_EQ(kline.params[0], 0);
    EXPECT_EQ(kline.params[1], -3);
    // Averages of a period below 1 are missing, not garbage.
    std::vector<BARRECORD> bars(10, BARRECORD{0, 5, 6, 4, 5, 1, 0});
    kline.Compute(bars.data(), 0, 10);
    // The first two averages have the periods 0 and -3. Neither spans any bars, and dividing by 0
    // has to be avoided, so their lines are filled with the missing marker.
    EXPECT_EQ(kline.lines[0], std::vector<std::int32_t>(10, kMissingBarValue));
    EXPECT_EQ(kline.lines[1], std::vector<std::int32_t>(10, kMissingBarValue));
}

}  // namespace
