/*
 * Exercises the shared registry of colours and fonts, its scheme files and its number and triangle
 * drawing. The registry lives as long as the process, so the fixture clears it before and after
 * each test and gives each test its own working folder. Tests usually write a default.clr there
 * and call ResetSysResources, which loads it; loading, editing and saving then act on those
 * entries. Colours are looked up by identifier, but scheme files and the working copy address them
 * by position. Drawing goes to a RecordingDc, whose records are compared with expected text and
 * points.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/DrawRecord.h"
#include "platform/Pen.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"
#include "support/KilledSave.h"

using namespace platform;

namespace {

using Records = std::vector<CSysControl::ColorEntry>;

// Each test runs in a fresh working folder with an empty registry.
class SysControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char pattern[] = "/tmp/syscontrol-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        char previous[PATH_MAX];
        // The old working folder must be read before chdir, so that TearDown can return to it.
        ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
        previous_ = previous;
        ASSERT_EQ(::chdir(folder_.c_str()), 0);
        TheSysControl().Clear();
    }
    void TearDown() override {
        TheSysControl().Clear();
        // Leaves the folder before deleting it, since later tests need a working folder that
        // exists.
        ASSERT_EQ(::chdir(previous_.c_str()), 0);
        std::filesystem::remove_all(folder_);
    }

    static void WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes) {
        // Opening truncates, so the file holds exactly these bytes. The temporary stream closes at
        // the end of the statement, which makes them readable for the next call.
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    static std::vector<unsigned char> ReadBytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Writes eight bytes per record, identifier then colour, lowest byte first. {5, RGB(255, 0,
    // 0)} becomes 05 00 00 00 FF 00 00 00.
    static std::vector<unsigned char> Encode(const Records& records) {
        std::vector<unsigned char> out;
        for (const auto& r : records)
            for (std::uint32_t v : {std::uint32_t(r.id), r.color})
                for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return out;
    }
    // n records with identifiers base, base + 1, ... and colours colour + k.
    static Records Scheme(int n, int base, Color colour) {
        Records out;
        // Red is the low byte of a colour, so adding k changes red alone while k is small. Each
        // record gets its own colour, and a shifted position would show.
        for (int k = 0; k < n; ++k) out.push_back({base + k, colour + Color(k)});
        return out;
    }

    CSysControl& registry = TheSysControl();
    std::string folder_;
    std::string previous_;
};

TEST_F(SysControlTest, MissingIdentifierIsMinusOne) {
    // Nothing is loaded yet, so the lookup finds no entry and returns the value with all bits set,
    // which is -1 as a signed number.
    EXPECT_EQ(registry.SysColor(1), 0xFFFFFFFFu);
    WriteBytes("default.clr", Encode({{1, RGB(1, 2, 3)}, {5, RGB(255, 0, 0)}, {1, RGB(9, 9, 9)}}));
    registry.ResetSysResources();
    EXPECT_EQ(SysColor(1), RGB(1, 2, 3));  // the first entry wins
    EXPECT_EQ(SysColor(5), RGB(255, 0, 0));
    EXPECT_EQ(SysColor(6), 0xFFFFFFFFu);
}

TEST_F(SysControlTest, ResetWithoutDefaultSchemeLeavesNoColours) {
    registry.ResetSysResources();
    EXPECT_TRUE(registry.Colors().empty());
    EXPECT_EQ(registry.SysColor(0), kNoColor);
    // The fonts do not depend on default.clr and are made even when the colours are missing.
    EXPECT_EQ(registry.Fonts().size(), 17u);
}

TEST_F(SysControlTest, FontTable) {
    registry.ResetSysResources();
    struct Case {
        int id;
        const char* face;
        int height;
        int weight;
    } cases[] = {
        {1, "宋体", -16, FW_NORMAL}, {2, "楷体_GB2312", -24, FW_BOLD}, {3, "宋体", -15, FW_NORMAL},
        {6, "宋体", -16, FW_NORMAL}, {7, "楷体_GB2312", -18, FW_BOLD}, {18, "System", -8, FW_NORMAL},
        {19, "宋体", -15, FW_NORMAL}, {23, "宋体", -13, FW_NORMAL},
    };
    for (const Case& c : cases) {
        Font* font = SysFont(c.id);
        ASSERT_NE(font, nullptr) << c.id;
        LogFont description;
        ASSERT_TRUE(font->GetLogFont(description));
        EXPECT_EQ(description.face, c.face) << c.id;
        EXPECT_EQ(description.height, c.height) << c.id;
        EXPECT_EQ(description.weight, c.weight) << c.id;
    }
    // The identifiers have gaps: 10 lies inside the range used above, yet there is no font for it.
    EXPECT_EQ(SysFont(10), nullptr);
    EXPECT_EQ(SysFont(24), nullptr);
}

TEST_F(SysControlTest, CreateFontByName) {
    LogFont description;
    // With an empty name the size and the style bits are ignored too: neither the 40 nor the 7
    // shows in the result, which is a plain 宋体 of height -15.
    auto plain = CSysControl::CreateFontByName("", 40, 7, 0);
    ASSERT_TRUE(plain->GetLogFont(description));
    EXPECT_EQ(description.face, "宋体");
    EXPECT_EQ(description.height, -15);
    EXPECT_FALSE(description.italic || description.underline || description.weight != FW_NORMAL);

    ASSERT_TRUE(CSysControl::CreateFontByName("黑体", 20, 1 | 2 | 4, 0)->GetLogFont(description));
    EXPECT_EQ(description.height, -20);
    EXPECT_TRUE(description.italic && description.underline && description.weight == FW_BOLD);

    // An unknown method gives a font object that is empty, not a null pointer. Null is the answer
    // to a face name that is too long.
    EXPECT_TRUE(CSysControl::CreateFontByName("宋体", 20, 0, 2)->IsEmpty());
}

// A face holds at most 31 bytes and its terminating zero: a longer one makes
// no font, and the table leaves its identifier out.
TEST_F(SysControlTest, CreateFontByNameReportsAFontItCannotMake) {
    const std::string longest(31, 'F'), tooLong(32, 'F');
    for (int method : {0, 1}) {
        EXPECT_NE(CSysControl::CreateFontByName(longest, 16, 0, method), nullptr) << method;
        EXPECT_EQ(CSysControl::CreateFontByName(tooLong, 16, 0, method), nullptr) << method;
    }
    // Sixteen characters of two bytes each make 32, one over the limit. A limit counted in
    // characters would let this name through.
    EXPECT_EQ(CSysControl::CreateFontByName("华文新魏华文新魏华文新魏华文新魏", 16, 0, 0), nullptr) << "16 GBK characters";
}

TEST_F(SysControlTest, DecimalFontFromAHandle) {
    Font font(LogFont{-16, 0, FW_BOLD, false, false, DEFAULT_CHARSET, "宋体"});
    Font other(LogFont{-12, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"});
    // Declared after both fonts and so destroyed before them, while the font it has selected still
    // exists.
    RecordingDc dc(100, 100);
    dc.SelectObject(&font);
    // handle refers to font, which was selected before this call, not to other. The height -14 and
    // the bold weight below confirm it: -16 moved two towards zero, where other would have given
    // -10 and normal weight.
    GdiObject* handle = dc.SelectObject(static_cast<GdiObject*>(&other));  // the previous object
    Font* decimal = registry.GetDecimalFontFromHandle(handle);
    ASSERT_NE(decimal, nullptr);
    EXPECT_EQ(decimal, registry.GetDecimalFont(&font)) << "the one shared decimal font";
    LogFont description;
    ASSERT_TRUE(decimal->GetLogFont(description));
    EXPECT_EQ(description.height, -14);
    EXPECT_EQ(description.weight, FW_BOLD);
    EXPECT_TRUE(description.underline);
    Pen pen;
    EXPECT_EQ(registry.GetDecimalFontFromHandle(&pen), nullptr) << "not a font";
    EXPECT_EQ(registry.GetDecimalFontFromHandle(nullptr), nullptr);
}

TEST_F(SysControlTest, DecimalFontIsTwoPixelsSmallerAndUnderlined) {
    struct Case {
        LogFont from;
        const char* face;
        int height;
    } cases[] = {
        {{-16, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"}, "宋体", -14},
        {{16, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"}, "宋体", 14},
        {{12, 6, FW_NORMAL, false, false, DEFAULT_CHARSET, "system"}, "宋体", -10},
        {{0, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "楷体_GB2312"}, "宋体", -14},  // the system font's size
    };
    // Every call redefines and returns the same object, so a pointer kept from an earlier call
    // shows the latest font. Read its description before asking for another.
    Font* shared = nullptr;
    for (const Case& c : cases) {
        Font font(c.from);
        Font* decimal = registry.GetDecimalFont(&font);
        ASSERT_NE(decimal, nullptr);
        if (shared) {
            EXPECT_EQ(decimal, shared);  // one object, redefined
        }
        shared = decimal;
        LogFont description;
        ASSERT_TRUE(decimal->GetLogFont(description));
        EXPECT_EQ(description.face, c.face);
        EXPECT_EQ(description.height, c.height);
        EXPECT_TRUE(description.underline);
    }
    // A font without a definition has nothing to derive from and is answered like a null pointer.
    Font empty;
    EXPECT_EQ(registry.GetDecimalFont(&empty), nullptr);
    EXPECT_EQ(registry.GetDecimalFont(nullptr), nullptr);
}

TEST_F(SysControlTest, LoadSchemeByPosition) {
    WriteBytes("default.clr", Encode(Scheme(12, 100, RGB(0, 0, 1))));
    registry.ResetSysResources();
    // An unapplied change at position 10, just past the ten records of short.clr, to show what
    // loading does with it.
    registry.SetWorkingColor(10, RGB(7, 7, 7));
    WriteBytes("short.clr", Encode(Scheme(10, 500, RGB(0, 1, 0))));
    ASSERT_EQ(registry.LoadColorFile("short.clr"), 0);
    const auto& colours = registry.Colors();
    ASSERT_EQ(colours.size(), 12u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(colours[k].id, 100 + k);  // identifiers stay; colours come by position
        EXPECT_EQ(colours[k].color, RGB(0, 1, 0) + Color(k));
    }
    // The file did not reach this position, yet the colour changed: loading applies the whole
    // working copy, including the earlier edit. Position 11 was not edited and keeps its default.
    EXPECT_EQ(colours[10].color, RGB(7, 7, 7));
    EXPECT_EQ(colours[11].color, RGB(0, 0, 1) + 11);

    std::vector<unsigned char> partial = Encode(Scheme(3, 1, RGB(9, 0, 0)));
    // 20 bytes are 2 * 8 + 4. The incomplete third record is dropped, so position 2 keeps the
    // colour from short.clr.
    partial.resize(20);  // two records and half a third
    WriteBytes("partial.clr", partial);
    ASSERT_EQ(registry.LoadColorFile("partial.clr"), 0);
    EXPECT_EQ(colours[0].color, RGB(9, 0, 0));
    EXPECT_EQ(colours[1].color, RGB(9, 0, 0) + 1);
    EXPECT_EQ(colours[2].color, RGB(0, 1, 0) + 2);

    // A missing file gives -1 and leaves the colours as they were.
    EXPECT_EQ(registry.LoadColorFile("missing.clr"), -1);
    EXPECT_EQ(colours[0].color, RGB(9, 0, 0));
}

TEST_F(SysControlTest, LongSchemeUsesSixtyFourRecords) {
    WriteBytes("default.clr", Encode(Scheme(70, 0, 0)));
    registry.ResetSysResources();
    // The default scheme is read whole; the limit of 64 records applies to LoadColorFile.
    ASSERT_EQ(registry.Colors().size(), 70u);
    WriteBytes("long.clr", Encode(Scheme(70, 0, RGB(0, 0, 100))));
    ASSERT_EQ(registry.LoadColorFile("long.clr"), 0);
    EXPECT_EQ(registry.Colors()[63].color, RGB(0, 0, 100) + 63);
    // Position 64 is the first beyond the limit and keeps its default colour, 0 + 64.
    EXPECT_EQ(registry.Colors()[64].color, 64u);
    EXPECT_EQ(registry.WorkingColor(63).id, 63);
}

TEST_F(SysControlTest, SaveKeepsTheTailOfALongerFile) {
    Records three = {{1, RGB(1, 2, 3)}, {5, RGB(4, 5, 6)}, {66, RGB(7, 8, 9)}};
    WriteBytes("default.clr", Encode(three));
    registry.ResetSysResources();
    struct Case {
        std::size_t oldLength;
        // Three records take 24 bytes, so a file of 100 keeps 76 and one of 25 keeps 1. Files of
        // 24 bytes or fewer have no tail.
        std::size_t tail;  // bytes of the old file left behind the records
    } cases[] = {{100, 76}, {25, 1}, {24, 0}, {8, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldLength);
        WriteBytes("mine.clr", std::vector<unsigned char>(c.oldLength, 0xAB));
        ASSERT_TRUE(registry.SaveColorFile("mine.clr"));
        std::vector<unsigned char> expected = Encode(three);
        expected.insert(expected.end(), c.tail, 0xAB);
        EXPECT_EQ(ReadBytes("mine.clr"), expected);
    }
    ASSERT_TRUE(registry.SaveColorFile("new.clr"));
    EXPECT_EQ(ReadBytes("new.clr"), Encode(three));
    EXPECT_FALSE(registry.SaveColorFile("missing/new.clr"));
}

TEST_F(SysControlTest, AKilledSaveLeavesTheOldSchemeOrTheNewOne) {
    const Records three = {{1, RGB(1, 2, 3)}, {5, RGB(4, 5, 6)}, {66, RGB(7, 8, 9)}};
    WriteBytes("default.clr", Encode(three));
    registry.ResetSysResources();
    const Records old = Scheme(4, 1, RGB(0, 0, 200));
    std::vector<unsigned char> saved = Encode(three);
    const std::vector<unsigned char> oldBytes = Encode(old);
    // The old file has four records, 32 bytes. A finished save replaces the first 24 and keeps the
    // last 8, so the new content is three new records and one old.
    saved.insert(saved.end(), oldBytes.begin() + 24, oldBytes.end());
    for (const auto& c : killed_save::kSteps) {
        SCOPED_TRACE(int(c.step));
        // Each round starts again from the old file, since a step that got far enough has replaced
        // it.
        WriteBytes("mine.clr", oldBytes);
        ASSERT_EQ(killed_save::Run(c.step, [this] { return registry.SaveColorFile("mine.clr"); }),
                  killed_save::End::Killed);
        // Whichever step is cut short, the file must equal one of the two complete versions, never
        // a mixture.
        EXPECT_EQ(ReadBytes("mine.clr"), c.newContent ? saved : oldBytes);
        EXPECT_EQ(killed_save::Temporaries(folder_).size(), c.leftover ? 1u : 0u);
        // Ageing has to come before the removal. Removing the leftover also keeps the count of
        // temporaries right for the next round.
        killed_save::AgeTemporaries(folder_);
        EXPECT_EQ(RemoveLeftoverTemporaries("."), c.leftover ? 1 : 0);
    }
}

TEST_F(SysControlTest, WorkingCopyAppliesByPosition) {
    WriteBytes("default.clr", Encode(Scheme(3, 1, 0)));
    registry.ResetSysResources();
    registry.SetWorkingColor(1, RGB(50, 60, 70));
    // Position 1 holds identifier 2. Its colour stays at the default 0 + 1 until the working copy
    // is applied.
    EXPECT_EQ(registry.SysColor(2), 1u);
    registry.ApplyWorkingColors();
    EXPECT_EQ(registry.SysColor(2), RGB(50, 60, 70));
}

TEST_F(SysControlTest, DialogNamesInOrder) {
    auto names = CSysControl::ColorNames();
    ASSERT_EQ(names.size(), 41u);
    EXPECT_EQ(names[0].id, 1);
    EXPECT_STREQ(names[10].name, "坐标纵轴");
    // Position and identifier differ: entry 10 has identifier 17, and the last of the 41 entries
    // has 65.
    EXPECT_EQ(names[10].id, 17);
    EXPECT_EQ(names[40].id, 65);
}

TEST_F(SysControlTest, ShippedSchemesListTheSameIdentifiers) {
    // Three steps up from this source file lead to the project's root. SetUp has changed the
    // working folder, so __FILE__ must be an absolute path for the data to be found.
    const std::string data = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data";
    std::vector<unsigned char> reference = ReadBytes(data + "/default.clr");
    // 53 records of eight bytes. Only the first 41, as many as the dialog has names, are compared
    // between the schemes.
    ASSERT_EQ(reference.size(), 53u * 8);
    for (const char* name : {"black.clr", "white.clr", "INTALNATION.clr"}) {
        std::vector<unsigned char> scheme = ReadBytes(data + "/" + name);
        ASSERT_EQ(scheme.size(), reference.size()) << name;
        for (std::size_t k = 0; k < 41; ++k)
            EXPECT_EQ(scheme[k * 8], reference[k * 8]) << name << " record " << k;
    }
    auto names = CSysControl::ColorNames();
    // Name k must belong to record k, because colours are exchanged by position. Comparing the
    // lowest byte is enough, as these identifiers are small.
    for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(reference[k * 8], names[k].id) << k;
}

TEST_F(SysControlTest, DrawNumberTextSplitsAtThePoint) {
    RecordingDc dc;
    auto font = Font::Create("宋体", -16);
    dc.SelectObject(font.get());
    Font* decimal = registry.GetDecimalFont(font.get());
    const Rect cell{0, 0, 200, 30};
    // -1 means the whole string. The point is not drawn as text: the number splits into "12" in
    // the current font and "34" in the smaller one.
    int width = registry.DrawNumberText(dc, "12.34", -1, cell, DT_RIGHT | DT_SINGLELINE | DT_VCENTER, decimal);
    ASSERT_EQ(dc.Texts(), (std::vector<std::string>{"12", "34"}));
    const DrawRecord& integer = dc.Records()[0];
    const DrawRecord& decimals = dc.Records()[1];
    EXPECT_EQ(integer.fontHeight, -16);
    EXPECT_EQ(decimals.fontHeight, -14);
    // The decimals end at the right edge of the cell and the integer part ends where they begin,
    // so the pieces meet without a gap.
    EXPECT_EQ(integer.rect.right, decimals.rect.left);
    EXPECT_EQ(decimals.rect.right, cell.right);
    EXPECT_EQ(width, integer.rect.Width() + decimals.rect.Width());
    // The decimal font was selected for the second piece, so the caller's font has to be put back
    // afterwards.
    EXPECT_EQ(dc.GetCurrentFont(), font.get());

    dc.Clear();
    // Without DT_SINGLELINE the text is drawn in one piece, point included, even though a decimal
    // font is given.
    registry.DrawNumberText(dc, "12.34", -1, cell, DT_RIGHT, decimal);
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"12.34"}));
    dc.Clear();
    // A length of 4 cuts "12.345" to "12.3", and without a decimal font it is not split.
    registry.DrawNumberText(dc, "12.345", 4, cell, DT_SINGLELINE, nullptr);
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"12.3"}));
}

TEST_F(SysControlTest, DrawTriangleGeometry) {
    RecordingDc dc;
    CSysControl::DrawTriangle(dc, 50, 40, 7, true);
    CSysControl::DrawTriangle(dc, 50, 40, 7, false);
    ASSERT_EQ(dc.Records().size(), 2u);
    // With size 7 the tip is at 40 - 7 = 33 and the base at 40 + 4 = 44, six pixels to either side
    // of 50. This fits an equilateral triangle, where 7 * 0.866 rounds to 6 and 7 / 2 to 4. The
    // second triangle mirrors it about y = 40.
    EXPECT_EQ(dc.Records()[0].points, (std::vector<Point>{{50, 33}, {56, 44}, {44, 44}}));
    EXPECT_EQ(dc.Records()[1].points, (std::vector<Point>{{50, 47}, {56, 36}, {44, 36}}));
    EXPECT_EQ(dc.Records()[0].kind, DrawRecord::Polygon);
}

}  // namespace
