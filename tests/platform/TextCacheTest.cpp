/*
 * Holds the text cache to the general text path it stands in for, and then checks its bookkeeping.
 * The drawing test runs the same calls on two fresh recording contexts, one with prepared text and
 * one without, and compares pixels and draw records; another test compares measurements. The rest
 * read hits, misses, texts and fonts through the cache's static functions. The cache outlives any
 * one context or test, so the tests that expect exact counts after drawing or measuring clear it
 * first.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DrawRecord.h"
#include "platform/Font.h"
#include "platform/ImageDc.h"
#include "platform/RecordingDc.h"
#include "platform/TextCache.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 60;

// Draws the same calls twice, through the text cache and through the
// general path, onto recording contexts over equal pages.
struct Painted {
    QImage image;
    std::vector<DrawRecord> records;
};

Painted Paint(bool prepared, const std::function<void(Dc&)>& draw) {
    // A context of its own for each run keeps the font, colours, alignment and mapping set by one
    // run out of the next.
    RecordingDc dc(kWidth, kHeight);
    dc.SetPreparedText(prepared);
    dc.FillSolidRect(Rect{0, 0, kWidth, kHeight}, RGB(30, 40, 50));
    // A light quarter on a dark page gives the text two backgrounds, so a filled background or an
    // edge blended against the wrong colour would show.
    dc.FillSolidRect(Rect{0, 0, kWidth / 2, kHeight / 2}, RGB(240, 230, 200));
    draw(dc);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The pixels are copied out because the context ends with this function, while the
            // image must outlive it for the comparison.
            const Color c = dc.GetPixel(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return {image, dc.Records()};
}

void ExpectSameRecords(const std::vector<DrawRecord>& a, const std::vector<DrawRecord>& b) {
    // The loop below runs to the size of a and would read past the end of a shorter b. A fatal
    // failure leaves only this helper, so the caller goes on to its next case.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].text, b[i].text) << i;
        EXPECT_EQ(a[i].rect, b[i].rect) << i;
        EXPECT_EQ(a[i].color, b[i].color) << i;
        EXPECT_EQ(a[i].bkColor, b[i].bkColor) << i;
        EXPECT_EQ(a[i].bkMode, b[i].bkMode) << i;
        EXPECT_EQ(a[i].fontFace, b[i].fontFace) << i;
        EXPECT_EQ(a[i].fontHeight, b[i].fontHeight) << i;
    }
}

struct TextCase {
    const char* name;
    LogFont font;
    std::function<void(Dc&)> draw;
};

std::vector<TextCase> TextCases() {
    // The two flags after the weight are italic and underline. As in the Windows font description,
    // a negative height is that of the characters and a positive one that of the whole cell.
    const LogFont song{-13, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"};
    const LogFont kai{-22, 0, FW_BOLD, false, false, DEFAULT_CHARSET, "楷体_GB2312"};
    const LogFont system{16, 8, FW_NORMAL, false, false, GB2312_CHARSET, "System"};
    const LogFont italic{-18, 0, FW_NORMAL, true, false, DEFAULT_CHARSET, "宋体"};
    const LogFont underlined{-11, 0, FW_NORMAL, false, true, DEFAULT_CHARSET, "宋体"};
    return {
        {"TextOutAlignments", song,
         [](Dc& dc) {
             dc.SetTextColor(RGB(200, 20, 20));
             dc.TextOut(5, 5, "1234.5 成交");
             // From here the point given to TextOut is no longer the top left corner: (230, 40) is
             // the right end of the baseline, and (120, 58) further down is the middle of the
             // bottom edge.
             dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
             dc.TextOut(230, 40, "-12.34");
             dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
             dc.TextOut(120, 58, "伦铜");
         }},
        {"CurrentPositionAdvances", kai,
         [](Dc& dc) {
             // In this mode TextOut ignores the coordinates it is given: each string starts where
             // the one before ended, beginning at (3, 10). A wrong advance from the cache would
             // shift the second and third strings.
             dc.SetTextAlign(TA_UPDATECP);
             dc.MoveTo(3, 10);
             dc.TextOut(0, 0, "开盘");
             dc.TextOut(0, 0, " 7500");
             dc.SetTextColor(RGB(0, 255, 255));
             dc.TextOut(0, 0, "名称");
         }},
        {"OpaqueAndClippedLines", system,
         [](Dc& dc) {
             dc.SetBkMode(OPAQUE);
             dc.SetBkColor(RGB(10, 90, 10));
             dc.SetTextColor(RGB(255, 255, 0));
             // The text starts at (8, 8), above and to the left of this rectangle, so its
             // beginning is cut off, while the opaque flag fills the rectangle itself.
             const Rect cut{10, 10, 60, 22};
             dc.ExtTextOut(8, 8, ETO_CLIPPED | ETO_OPAQUE, &cut, "clipped text 剪切");
             dc.TextOut(100, 30, "opaque 背景");
         }},
        {"DrawTextFormats", song,
         [](Dc& dc) {
             dc.SetBkMode(TRANSPARENT);
             dc.SetTextColor(RGB(255, 255, 255));
             Rect right{0, 0, 230, 20};
             dc.DrawText("+1234.5", right, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
             // Seven characters 13 high need far more than this box of 30 by 10, so the centred
             // title overflows it and both paths have to cut it alike.
             Rect narrow{20, 25, 50, 35};
             dc.DrawText("一个太长的标题", narrow, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
             Rect bottom{100, 20, 200, 58};
             dc.DrawText("底部", bottom, DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP);
             Rect ellipsis{150, 0, 200, 20};
             dc.DrawText("ellipsis wanted", ellipsis, DT_SINGLELINE | DT_END_ELLIPSIS);
             Rect lines{0, 30, 100, 60};
             dc.DrawText("two\r\nlines &x", lines, DT_LEFT);
         }},
        {"ItalicOverhangsItsBox", italic,
         [](Dc& dc) {
             dc.SetTextColor(RGB(250, 120, 0));
             // A slanted f can reach past its own advance width, so aligning it right puts ink at
             // the box's edge. A cached picture cut to the measured width would lose that part.
             Rect box{10, 10, 60, 40};
             dc.DrawText("fff", box, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
             dc.TextOut(80, 20, "jfj 斜体");
         }},
        {"UnderlinedFontAndRasterOperations", underlined,
         [](Dc& dc) {
             dc.SetTextColor(RGB(255, 0, 255));
             dc.TextOut(4, 4, "34 下划");
             // The raster operation changes between texts with the same font and colour, so the
             // prepared path has to treat the context's current state as the general path does.
             dc.SetROP2(R2_XORPEN);
             dc.TextOut(4, 30, "xor 异或");
             dc.SetROP2(R2_NOTXORPEN);
             dc.TextOut(120, 30, "not xor");
         }},
        {"MappedAndClippedContext", song,
         [](Dc& dc) {
             // This moves logical (0, 0) to device (20, 5). The clip set next is given in the
             // moved units and so covers device x from 20 to 170 and y from 5 to 35; swapping the
             // two calls would place it elsewhere.
             dc.SetWindowOrg(-20, -5);
             dc.IntersectClipRect(Rect{0, 0, 150, 30});
             dc.SetTextColor(RGB(0, 200, 0));
             dc.TextOut(0, 0, "translated 平移");
             Rect cell{100, 10, 160, 30};
             dc.DrawText("98765.43", cell, DT_RIGHT | DT_SINGLELINE);
             dc.SetMapMode(MM_ANISOTROPIC);
             // Two logical units now span three device units, a scale of 1.5, so this case covers
             // text that is not drawn at its plain size.
             dc.SetWindowExt(2, 2);
             dc.SetViewportExt(3, 3);
             dc.TextOut(40, 20, "scaled");
         }},
    };
}

}  // namespace

// The cache changes the cost of text, never its pixels or its records.
TEST(TextCache, PreparedTextDrawsWhatTheGeneralPathDraws) {
    for (const TextCase& c : TextCases()) {
        SCOPED_TRACE(c.name);
        Font font(c.font);
        const auto draw = [&](Dc& dc) {
            dc.SelectObject(&font);
            c.draw(dc);
        };
        const Painted prepared = Paint(true, draw);
        const Painted general = Paint(false, draw);
        EXPECT_TRUE(prepared.image == general.image);
        // Two blank pages would also be equal, so the result is compared with a page that has only
        // the background.
        EXPECT_NE(prepared.image, Paint(true, [](Dc&) {}).image) << "the case drew nothing";
        ExpectSameRecords(prepared.records, general.records);
    }
}

TEST(TextCache, MeasuresAsTheGeneralPath) {
    // A page of one pixel is enough, since measuring draws nothing. The first context leaves the
    // switch alone: prepared text is the default, which the hit counts in the next test rely on as
    // well.
    RecordingDc cached(1, 1), general(1, 1);
    general.SetPreparedText(false);
    for (const LogFont& description : {LogFont{-13, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"},
                                       LogFont{-24, 0, FW_BOLD, false, false, DEFAULT_CHARSET, "楷体_GB2312"}}) {
        Font font(description);
        cached.SelectObject(&font);
        general.SelectObject(&font);
        for (const char* text : {"", "1234.5", " 成交", "a\tb", "x&y", "名称 Name"}) {
            SCOPED_TRACE(text);
            EXPECT_EQ(cached.GetTextExtent(text), general.GetTextExtent(text));
            // By now the text has been measured once, so this checks that a repeated request gives
            // the same answer.
            EXPECT_EQ(cached.GetTextExtent(text), cached.GetTextExtent(text));
            // DT_CALCRECT writes the measured size back into the rectangle, so each context needs
            // its own copy, and the copies are compared as well as the returned heights.
            Rect a{0, 0, 10, 10}, b = a;
            EXPECT_EQ(cached.DrawText(text, a, DT_CALCRECT | DT_SINGLELINE),
                      general.DrawText(text, b, DT_CALCRECT | DT_SINGLELINE));
            EXPECT_EQ(a, b);
        }
    }
}

TEST(TextCache, RepeatedTextIsPreparedOnce) {
    TextCache::Clear();
    RecordingDc dc(100, 30);
    Font font(LogFont{-13, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"});
    dc.SelectObject(&font);
    for (int i = 0; i < 5; ++i) {
        dc.TextOut(0, 0, "7512");
        Rect cell{0, 0, 100, 30};
        dc.DrawText("7512", cell, DT_RIGHT | DT_SINGLELINE);
        dc.GetTextExtent("7512");
    }
    const TextCache::Stats stats = TextCache::GetStats();
    // Five rounds of three calls make 15 lookups. The first prepares the text and the other 14
    // find it, so drawing, formatted drawing and measuring share one entry.
    EXPECT_EQ(stats.misses, 1u);
    EXPECT_EQ(stats.hits, 14u);
    // A newly built description with equal fields finds the entry, so the cache goes by the font's
    // description and not by the Font object.
    EXPECT_EQ(TextCache::TextsOf(LogFont{-13, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"}), 1u);
}

TEST(TextCache, StaysAtItsBoundAndKeepsTheRecentlyUsed) {
    TextCache::Clear();
    const LogFont description{-12, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"};
    Font font(description);
    RecordingDc dc(1, 1);
    dc.SelectObject(&font);
    dc.GetTextExtent("kept");
    // The numbers far exceed the bound, while "kept" is asked for again after every thousand of
    // them. It survives only if each use renews its place; dropping texts by age alone would lose
    // it.
    for (int i = 0; i < 100000; ++i) {
        dc.GetTextExtent(std::to_string(i));
        if (i % 1000 == 0) dc.GetTextExtent("kept");
    }
    EXPECT_EQ(TextCache::TextsOf(description), TextCache::kTextsPerFont);
    EXPECT_EQ(TextCache::GetStats().texts, TextCache::kTextsPerFont);

    // The count is taken before the probes, so a text still held leaves it unchanged and a dropped
    // one raises it by one. "0" was used once, at the very start, and must be gone.
    const std::uint64_t misses = TextCache::GetStats().misses;
    dc.GetTextExtent("kept");
    dc.GetTextExtent("99999");
    EXPECT_EQ(TextCache::GetStats().misses, misses);
    dc.GetTextExtent("0");
    EXPECT_EQ(TextCache::GetStats().misses, misses + 1);
}

TEST(TextCache, FontsBeyondTheBoundAreDroppedAndStillDraw) {
    TextCache::Clear();
    RecordingDc dc(60, 30);
    const LogFont first{-13, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"};
    Font firstFont(first);
    dc.SelectObject(&firstFont);
    const Size before = dc.GetTextExtent("7512");
    for (int height = 1; height <= int(TextCache::kFonts) + 10; ++height) {
        // Bold keeps these fonts distinct from the first one, which has normal weight, even when
        // the height reaches 13. With ten more fonts than the bound, the first is the least
        // recently used and has to go.
        Font other(LogFont{-height, 0, FW_BOLD, false, false, DEFAULT_CHARSET, "宋体"});
        RecordingDc measuring(1, 1);
        measuring.SelectObject(&other);
        measuring.GetTextExtent("7512");
    }
    EXPECT_EQ(TextCache::GetStats().fonts, TextCache::kFonts);
    EXPECT_EQ(TextCache::TextsOf(first), 0u);
    // The context still holding the dropped font finds it again.
    EXPECT_EQ(dc.GetTextExtent("7512"), before);
    // Measuring through the context that still has the font selected put it back in the cache,
    // with this single text.
    EXPECT_EQ(TextCache::TextsOf(first), 1u);
}

TEST(TextCache, ResettingTheFontsClearsIt) {
    RecordingDc dc(1, 1);
    Font font(LogFont{-13, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"});
    dc.SelectObject(&font);
    dc.GetTextExtent("7512");
    // The zeros checked below would prove nothing if the cache were already empty.
    ASSERT_GT(TextCache::GetStats().texts, 0u);
    ResetSysResources();
    EXPECT_EQ(TextCache::GetStats().texts, 0u);
    EXPECT_EQ(TextCache::GetStats().fonts, 0u);
    TheSysControl().Clear();
}
