/*
 * Checks how CDrawText shows and prints the text of ring.txt, and how CDrawTitle draws a caption.
 * The file has to exist before the object is made, and OnData has to lay out the lines before
 * anything is drawn or printed. The results are read back as text records of a RecordingDc, with
 * their words, order, colour and position. Two byte limits apply, one to the whole text and one to
 * a single line, and neither may split a double-byte character.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "draw/DrawText.h"
#include "draw/DrawTitle.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/Print.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

class DrawTextTest : public TableFixture {
protected:
    void WriteRing(const std::string& bytes) {
        // Binary mode keeps line ends and double-byte characters byte for byte. The stream closes
        // when the function returns, so the file is complete before a CDrawText looks for it.
        std::ofstream out(NativePath("ring.txt"), std::ios::binary);
        out << bytes;
    }
    // The default clip reaches far below the 600-unit surface, so it does not cut a long text
    // short.
    std::vector<DrawRecord> Drawn(CDrawText& text, Rect clip = Rect{0, 0, 800, 30000}) {
        RecordingDc dc(800, 600);
        text.Draw(&dc, clip);
        return RecordsOf(dc.Records(), DrawRecord::Text);
    }
    int CharacterHeight() {
        RecordingDc dc(1, 1);
        // Measures the font that the tests also hand to CDrawText, so the expected positions
        // follow the actual font and not fixed numbers.
        dc.SelectObject(SysFont(6));
        return dc.GetTextMetrics().height;
    }
};

TEST_F(DrawTextTest, WithoutTheFileNothingIsDrawnOrPrinted) {
    // The pass without a file has to come first, because the second one leaves an empty file
    // behind.
    for (bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty file" : "no file");
        if (empty) WriteRing("");
        CDrawText text(Rect{0, 0, 600, 400}, SysFont(6), SysColor(54));
        text.OnData({}, nullptr);
        EXPECT_TRUE(Drawn(text).empty());
        RecordingDc dc;
        PrintInfo info;
        info.printRect = Rect{0, 0, 800, 1000};
        text.DrawPage(&dc, &info);
        // The flag starts out true, so DrawPage itself has to clear it; a print loop would
        // otherwise go on without text.
        EXPECT_FALSE(info.continuePrinting);
        EXPECT_TRUE(dc.Texts().empty());
    }
}

TEST_F(DrawTextTest, NothingShowsBeforeTheFirstLayout) {
    WriteRing("line one\nline two\n");
    CDrawText text(Rect{0, 0, 600, 400}, SysFont(6), SysColor(54));
    ASSERT_TRUE(text.HasText());
    EXPECT_TRUE(Drawn(text).empty());
    text.OnData({}, nullptr);
    const auto drawn = Drawn(text);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "line one");
    EXPECT_EQ(drawn[1].text, "line two");
    EXPECT_EQ(drawn[0].color, SysColor(54));
    // The final newline opens a third, empty line, which adds to the height but draws no text.
    EXPECT_EQ(text.lineCount, 3);
    EXPECT_EQ(text.lineHeight, CharacterHeight() + 8);
    EXPECT_EQ(text.position.Height(), 3 * text.lineHeight);
}

// Only the first 2,000 bytes are laid out and drawn, and the cut never
// splits a double-byte character.
TEST_F(DrawTextTest, ShowsTheFirst2000BytesOnAWholeCharacter) {
    std::string bytes = "x";
    while (bytes.size() < 3000) bytes += "中文行内容\n";  // 11 bytes a line after the first byte
    WriteRing(bytes);
    CDrawText text(Rect{0, 0, 600, 400}, SysFont(6), SysColor(54));
    text.OnData({}, nullptr);
    std::string shown;
    // A newline is added after each drawn line, including the last, so 2000 shown bytes give at
    // most 2001 here. The comparison with the file leaves out that extra one.
    for (const DrawRecord& r : Drawn(text)) shown += r.text + "\n";
    ASSERT_LT(shown.size(), 2002u);
    EXPECT_GE(shown.size(), 1990u);
    const std::string last = Drawn(text).back().text;
    EXPECT_EQ(CutGbk(last, last.size()), last) << "the last line ends on a whole character";
    EXPECT_EQ(bytes.compare(0, shown.size() - 1, shown, 0, shown.size() - 1), 0);
}

// A file shorter than the shown part is read only as far as it goes, and a
// lone lead byte at its end is not shown.
TEST_F(DrawTextTest, AShortFileEndsTheScanWithItsLastWholeCharacter) {
    WriteRing(std::string("ab\r\n\xD6\xD0") + "\xCE");
    CDrawText text(Rect{0, 0, 600, 400}, SysFont(6), SysColor(54));
    text.OnData({}, nullptr);
    const auto drawn = Drawn(text);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, "ab ") << "a carriage return before the line feed becomes a blank";
    EXPECT_EQ(drawn[1].text, "\xD6\xD0");
}

TEST_F(DrawTextTest, LongLinesAreCutAt255BytesOnAWholeCharacter) {
    // The b shifts the double-byte characters by one: 1 + 127 * 2 = 255, so the limit falls right
    // behind a whole character and the last byte kept is its second.
    WriteRing(std::string(300, 'a') + "\n" + "b" + [] {
        std::string s;
        for (int i = 0; i < 150; ++i) s += "中";
        return s;
    }());
    CDrawText text(Rect{0, 0, 600, 400}, SysFont(6), SysColor(54));
    text.OnData({}, nullptr);
    const auto drawn = Drawn(text);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, std::string(255, 'a'));
    EXPECT_EQ(drawn[1].text.size(), 255u);
    EXPECT_EQ(drawn[1].text.back(), "中"[1]);
}

// Rows of a box frame are drawn one pixel less than the character height
// apart; the line before its bottom row steps back to the normal height.
TEST_F(DrawTextTest, BoxFramesAreDrawnTight) {
    WriteRing("title\n┌─┬─┐\n│甲│乙│\n├─┼─┤\n└─┴─┘\nafter\nend\n");
    CDrawText text(Rect{0, 0, 600, 400}, SysFont(6), SysColor(54));
    text.OnData({}, nullptr);
    const auto drawn = Drawn(text);
    ASSERT_EQ(drawn.size(), 7u);
    // With a character height of 16, tight is 15 and normal 24, which puts the lines at 0, 15, 30,
    // 45, 69, 93 and 117.
    const int tight = CharacterHeight() - 1;
    const int normal = CharacterHeight() + 8;
    const int expected[] = {0, tight, 2 * tight, 3 * tight, 3 * tight + normal, 3 * tight + 2 * normal,
                            3 * tight + 3 * normal};
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        EXPECT_EQ(drawn[k].rect.top, expected[k]) << drawn[k].text;
        EXPECT_EQ(drawn[k].rect.left, 1);
    }
}

TEST_F(DrawTextTest, OnlyLinesMeetingTheClipAreDrawn) {
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += "line " + std::to_string(i) + "\n";
    WriteRing(bytes);
    CDrawText text(Rect{0, 0, 600, 400}, SysFont(6), SysColor(54));
    text.OnData({}, nullptr);
    const int h = text.lineHeight;
    const auto drawn = Drawn(text, Rect{0, 10 * h + 1, 800, 12 * h - 1});
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().text, "line 10");
    EXPECT_EQ(drawn.back().text, "line 11");
}

// Printing lays the lines out in pages of the print rectangle's height and
// stops with the page that holds the last line.
TEST_F(DrawTextTest, PrintsPagesUntilTheLastShownLine) {
    std::string bytes;
    for (int i = 0; i < 25; ++i) bytes += "row " + std::to_string(i) + "\n";
    WriteRing(bytes);
    CDrawText text(Rect{0, 0, 600, 400}, SysFont(6), SysColor(54));
    text.OnData({}, nullptr);
    PrintInfo info;
    // The three spare units are too few for an eleventh line, so 25 rows fill pages of 10, 10 and
    // 5.
    info.printRect = Rect{50, 20, 700, 20 + 10 * text.lineHeight + 3};
    std::vector<std::vector<std::string>> pages;
    // The limit of 10 pages ends the loop even if the flag were never cleared. A fresh surface for
    // each page keeps their texts apart.
    for (info.currentPage = 1; info.continuePrinting && info.currentPage < 10; ++info.currentPage) {
        RecordingDc dc;
        text.DrawPage(&dc, &info);
        pages.push_back(dc.Texts());
    }
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].front(), "row 0");
    EXPECT_EQ(pages[0].size(), 10u);
    EXPECT_EQ(pages[1].front(), "row 10");
    EXPECT_EQ(pages[2].back(), "row 24");
    RecordingDc dc;
    // Page 1 can be drawn again after the last page, since the page number picks the first line.
    // Positions start from the print rectangle, 20 plus one line down and 50 + 1 across, and the
    // text is black instead of colour 54.
    info.currentPage = 1;
    text.DrawPage(&dc, &info);
    const auto records = RecordsOf(dc.Records(), DrawRecord::Text);
    EXPECT_EQ(records[1].rect.top, 20 + text.lineHeight);
    EXPECT_EQ(records[1].rect.left, 51);
    EXPECT_EQ(records[1].color, 0u);
}

TEST_F(DrawTextTest, TitleDrawsItsCaptionInItsColourAndFormat) {
    CDrawTitle title(Rect{10, 10, 210, 40}, "上证领先指标", SysFont(2), SysColor(72), DT_CENTER | DT_SINGLELINE);
    RecordingDc dc;
    title.Draw(&dc, Rect{0, 0, 800, 600});
    const auto texts = RecordsOf(dc.Records(), DrawRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "上证领先指标");
    EXPECT_EQ(texts[0].color, SysColor(72));
    EXPECT_GT(texts[0].rect.left, 10) << "centred";
    // A device context starts out OPAQUE, so any other mode here would have been left behind by
    // Draw.
    EXPECT_EQ(dc.GetBkMode(), OPAQUE) << "the background mode is restored";
    CDrawTitle empty;
    EXPECT_TRUE(empty.caption.empty());
}

}  // namespace
