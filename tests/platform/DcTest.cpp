/*
 * Pins down how the drawing contexts paint, down to single pixels. The Canvas tests draw through
 * ImageDc on a small QImage and read the colours back, while the Dc tests use RecordingDc, which
 * keeps a list of records besides its pixels. Pens, brushes, fonts and bitmaps are selected by
 * pointer and have to outlive their use by the context. The Font tests cover the mapping of face
 * names and the conversion of sizes.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/Font.h"
#include "platform/ImageDc.h"
#include "platform/Pen.h"
#include "platform/RecordingDc.h"

using namespace platform;

namespace {

constexpr Color kRed = RGB(255, 0, 0);
constexpr Color kBlue = RGB(0, 0, 255);
constexpr Color kWhite = RGB(255, 255, 255);

// A small white surface with a few coloured blocks, so raster operations
// meet more than one destination colour.
struct Canvas : ::testing::Test {
    QImage image{40, 30, QImage::Format_RGB32};
    void SetUp() override {
        image.fill(Qt::white);
        ImageDc dc(image);
        // Right and bottom edges are exclusive: this block covers x 0 to 19 and y 0 to 14, the
        // next one x 20 to 39 and y 15 to 29. The other two quarters stay white, and several tests
        // rely on that.
        dc.FillSolidRect(Rect{0, 0, 20, 15}, RGB(10, 200, 30));
        dc.FillSolidRect(Rect{20, 15, 40, 30}, RGB(90, 40, 160));
    }
};

}  // namespace

TEST_F(Canvas, XorTwiceRestoresEveryPixel) {
    // A deep copy, taken before anything is drawn, so later painting cannot reach it.
    QImage before = image.copy();
    ImageDc dc(image);
    Pen pen(PS_SOLID, 1, RGB(200, 100, 50));
    Brush brush(RGB(30, 60, 90));
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    // Applying the same XOR twice cancels out: a pen channel of 200 over 255 gives 55, and 200
    // over 55 gives 255 again. The focus and inverted rectangles undo themselves in the same way.
    dc.SetROP2(R2_XORPEN);
    const Point path[] = {{2, 2}, {35, 4}, {30, 27}, {3, 20}};
    for (int pass = 0; pass < 2; ++pass) {
        // LineTo moves the current position, so each pass has to start from the same point to hit
        // the same pixels.
        dc.MoveTo(1, 28);
        dc.LineTo(38, 1);
        dc.Polyline(path);
        dc.Rectangle(Rect{5, 5, 25, 22});
        dc.DrawFocusRect(Rect{3, 3, 30, 20});
        dc.InvertRect(Rect{8, 8, 12, 12});
        // Without this check the test would also pass if nothing were drawn at all.
        if (pass == 0) {
            EXPECT_NE(image, before);
        }
    }
    EXPECT_EQ(image, before);
}

// Each case starts from white again. XOR of red with white gives (0, 255, 255), and R2_NOTXORPEN
// inverts that back to red, so over white it looks the same as a plain copy.
TEST_F(Canvas, RasterOperationsGiveTheirPixel) {
    struct Case {
        int rop;
        Color expected;  // pen RGB(255, 0, 0) over white
    } cases[] = {
        {R2_COPYPEN, kRed},
        {R2_XORPEN, RGB(0, 255, 255)},
        {R2_NOTXORPEN, kRed},
        {R2_NOT, RGB(0, 0, 0)},
        {R2_NOP, kWhite},
    };
    for (const Case& c : cases) {
        image.fill(Qt::white);
        ImageDc dc(image);
        Pen pen(PS_SOLID, 1, kRed);
        dc.SelectObject(&pen);
        dc.SetROP2(c.rop);
        dc.MoveTo(0, 10);
        dc.LineTo(30, 10);
        EXPECT_EQ(dc.GetPixel(5, 10), c.expected) << "rop " << c.rop;
        // The row below stays white, so a pen of width 1 covers one row only.
        EXPECT_EQ(dc.GetPixel(5, 11), kWhite) << "rop " << c.rop;
    }
}

// From (2, 5) to (12, 5) the pixels 2 to 11 are painted and 12 is not, yet the current position
// becomes (12, 5), so a following line starts there. The cases run right, down, left and
// diagonally. No pen is selected, so the default black one draws.
TEST_F(Canvas, LineToLeavesOutTheEndPixel) {
    struct Case {
        Point from, to;
    } cases[] = {{{2, 5}, {12, 5}}, {{7, 2}, {7, 12}}, {{12, 5}, {2, 5}}, {{2, 2}, {12, 12}}};
    for (const Case& c : cases) {
        image.fill(Qt::white);
        ImageDc dc(image);
        dc.MoveTo(c.from);
        dc.LineTo(c.to);
        EXPECT_EQ(dc.GetPixel(c.from.x, c.from.y), RGB(0, 0, 0));
        EXPECT_EQ(dc.GetPixel(c.to.x, c.to.y), kWhite);
        EXPECT_EQ(dc.GetCurrentPosition(), c.to);
    }
}

TEST_F(Canvas, DottedPenFillsItsGapsWhenOpaque) {
    ImageDc dc(image);
    Pen pen(PS_DOT, 1, kRed);
    dc.SelectObject(&pen);
    dc.SetBkColor(kBlue);
    // Both rows lie in the violet block from SetUp, so a transparent gap shows RGB(90, 40, 160)
    // rather than white.
    const int row[] = {20, 22};
    for (int mode : {OPAQUE, TRANSPARENT}) {
        int y = mode == OPAQUE ? row[0] : row[1];
        dc.SetBkMode(mode);
        dc.MoveTo(22, y);
        dc.LineTo(34, y);
    }
    for (int x = 22; x < 34; ++x) {
        // The dots repeat every six pixels, three on and three off: x 22 to 24 are red, 25 to 27
        // are the gap, and 28 starts the next dot.
        bool on = (x - 22) % 6 < 3;
        EXPECT_EQ(dc.GetPixel(x, row[0]), on ? kRed : kBlue) << x;
        EXPECT_EQ(dc.GetPixel(x, row[1]), on ? kRed : RGB(90, 40, 160)) << x;
    }
}

TEST_F(Canvas, RectangleIsExclusiveAndFilledInsideThePen) {
    ImageDc dc(image);
    Pen pen(PS_SOLID, 1, kBlue);
    Brush brush(kRed);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    // The pen frames x 10 to 19 and y 10 to 17, which makes (19, 17) the last blue corner; the
    // brush fills only what lies within that frame.
    dc.Rectangle(Rect{10, 10, 20, 18});
    EXPECT_EQ(dc.GetPixel(10, 10), kBlue);
    EXPECT_EQ(dc.GetPixel(19, 17), kBlue);
    EXPECT_EQ(dc.GetPixel(20, 17), RGB(90, 40, 160));  // outside: the block drawn in SetUp
    EXPECT_EQ(dc.GetPixel(15, 14), kRed);
    dc.DrawFocusRect(Rect{2, 2, 8, 8});
    // This area is in the white lower left quarter, so inverting it gives black.
    dc.InvertRect(Rect{0, 25, 5, 30});
    EXPECT_EQ(dc.GetPixel(1, 26), RGB(0, 0, 0));
}

TEST_F(Canvas, MemoryDcBitBltCopiesPixels) {
    ImageDc screen(image);
    auto memory = screen.CreateCompatibleDc();
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(screen, 10, 8));
    // The returned bitmap has to be selected again at the end: bitmap is declared after memory and
    // dies first, while memory would still have it selected.
    Bitmap* original = memory->SelectObject(&bitmap);
    ASSERT_NE(original, nullptr);
    memory->FillSolidRect(Rect{0, 0, 10, 8}, kBlue);
    memory->SetPixel(3, 2, kRed);
    // The copy is shifted by (25, 2), so the red pixel at (3, 2) arrives at (28, 4), and x 35 is
    // the first column past the ten copied ones.
    EXPECT_TRUE(screen.BitBlt(25, 2, 10, 8, memory.get(), 0, 0, SRCCOPY));
    EXPECT_EQ(screen.GetPixel(25, 2), kBlue);
    EXPECT_EQ(screen.GetPixel(28, 4), kRed);
    EXPECT_EQ(screen.GetPixel(35, 2), kWhite);
    // SRCINVERT twice is no change.
    screen.BitBlt(0, 0, 10, 8, memory.get(), 0, 0, SRCINVERT);
    // The source pixel is pure blue, so XOR changes only the blue channel, from 30 to 225.
    EXPECT_EQ(screen.GetPixel(0, 0), RGB(10, 200, 255 ^ 30));
    screen.BitBlt(0, 0, 10, 8, memory.get(), 0, 0, SRCINVERT);
    EXPECT_EQ(screen.GetPixel(0, 0), RGB(10, 200, 30));
    EXPECT_EQ(memory->SelectObject(original), &bitmap);
}

TEST_F(Canvas, ClipAndSavedStates) {
    ImageDc dc(image);
    int saved = dc.SaveDC();
    dc.SetTextColor(kRed);
    dc.IntersectClipRect(Rect{5, 5, 15, 15});
    Rect box;
    EXPECT_EQ(dc.GetClipBox(box), SIMPLEREGION);
    EXPECT_EQ(box, (Rect{5, 5, 15, 15}));
    // The fill asks for the whole surface, but only x and y from 5 to 14 are painted.
    dc.FillSolidRect(Rect{0, 0, 40, 30}, kBlue);
    EXPECT_EQ(dc.GetPixel(5, 5), kBlue);
    // Reading outside the clip gives kNoColor, so the true colour of this pixel can be checked
    // only after RestoreDC lifts the clip.
    EXPECT_EQ(dc.GetPixel(4, 5), kNoColor);
    ASSERT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(4, 5), RGB(10, 200, 30));
    // The only saved state has been used up, so a relative restore has nothing to go back to.
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST(Dc, MappingModeScalesLogicalUnits) {
    RecordingDc dc(200, 200);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(200, 200);
    dc.SetViewportOrg(10, 0);
    Point p{20, 30};
    // Device is logical times 200 / 100 plus the viewport origin: x is 20 * 2 + 10 = 50 and y is
    // 30 * 2 = 60.
    dc.LPtoDP(&p);
    EXPECT_EQ(p, (Point{50, 60}));
    dc.DPtoLP(&p);
    EXPECT_EQ(p, (Point{20, 30}));
    dc.FillSolidRect(Rect{0, 0, 10, 10}, kRed);
    EXPECT_EQ(dc.GetPixel(9, 9), kRed);  // logical pixel 9 covers device pixels 28..29
    // With MM_TEXT and a zero origin GetPixel takes device pixels. The logical square of 10 covers
    // device x 10 to 29 and y 0 to 19, so x 9 and x 30 lie just outside.
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    EXPECT_EQ(dc.GetPixel(29, 19), kRed);
    EXPECT_EQ(dc.GetPixel(30, 19), kWhite);
    EXPECT_EQ(dc.GetPixel(9, 19), kWhite);
}

TEST(Dc, DrawTextPlacement) {
    RecordingDc dc;
    auto font = Font::Create("宋体", -16);
    dc.SelectObject(font.get());
    Size extent = dc.GetTextExtent("12345");
    ASSERT_GT(extent.cx, 0);

    Rect calc{10, 20, 10, 20};
    // DT_CALCRECT keeps the top left corner, grows the rectangle to the text's extent and draws
    // nothing, hence no record.
    int height = dc.DrawText("12345", calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc, (Rect{10, 20, 10 + extent.cx, 20 + extent.cy}));
    EXPECT_EQ(height, extent.cy);
    EXPECT_TRUE(dc.Records().empty());

    Rect cell{100, 50, 300, 90};
    dc.DrawText("12345", cell, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    ASSERT_EQ(dc.Records().size(), 1u);
    const Rect& drawn = dc.Records()[0].rect;
    EXPECT_EQ(drawn.right, 300);
    EXPECT_EQ(drawn.left, 300 - extent.cx);
    // Half of the space left over in the cell's height of 40 goes above the text.
    EXPECT_EQ(drawn.top, 50 + (40 - extent.cy) / 2);

    dc.Clear();
    // Two spare pixels leave room for one word but not two, so the text breaks into three lines.
    Rect narrow{0, 0, extent.cx + 2, 100};
    int lines = dc.DrawText("12345 12345 12345", narrow, DT_WORDBREAK | DT_CENTER);
    EXPECT_EQ(lines, 3 * extent.cy);
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"12345", "12345", "12345"}));
    EXPECT_EQ(dc.Records()[2].rect.top, 2 * extent.cy);

    dc.Clear();
    Rect prefixed{0, 0, 200, 30};
    // A single & marks the next letter and is dropped from the text, while && stands for one real
    // &.
    dc.DrawText("&File && Co", prefixed, DT_SINGLELINE);
    EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"File & Co"}));
}

TEST(Dc, RecordsTextWithItsColoursAndFont) {
    RecordingDc dc;
    auto font = Font::Create("楷体_GB2312", -24, FW_BOLD);
    dc.SelectObject(font.get());
    dc.SetTextColor(kRed);
    dc.SetBkColor(kBlue);
    dc.SetBkMode(OPAQUE);
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    dc.TextOut(200, 10, "连接");
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.TextOut(10, 100, "断开");
    ASSERT_EQ(dc.Records().size(), 2u);
    const DrawRecord& first = dc.Records()[0];
    EXPECT_EQ(first.text, "连接");
    EXPECT_EQ(first.color, kRed);
    EXPECT_EQ(first.bkColor, kBlue);
    EXPECT_EQ(first.bkMode, OPAQUE);
    EXPECT_EQ(first.fontFace, "楷体_GB2312");
    EXPECT_EQ(first.fontHeight, -24);
    EXPECT_EQ(first.rect.right, 200);
    // TA_RIGHT makes x 200 the exclusive right edge, so 199 is the last column of the cell. Its
    // top corner shows the background colour, whereas the transparent text below leaves its corner
    // white.
    EXPECT_EQ(dc.GetPixel(first.rect.right - 1, first.rect.top), kBlue);  // the opaque cell
    EXPECT_EQ(dc.Records()[1].bkMode, TRANSPARENT);
    EXPECT_EQ(dc.GetPixel(10, 100), kWhite);
}

TEST(Dc, RecordsShapesWithPenAndBrush) {
    RecordingDc dc;
    Pen pen(PS_DOT, 1, kBlue);
    dc.SelectObject(&pen);
    // A null brush or null pen is recorded as kNoColor, which tells an outline without filling
    // from a filling without outline.
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(1, 2, 30, 40);
    dc.SelectStockObject(NULL_PEN);
    Brush brush(kRed);
    dc.SelectObject(&brush);
    const Point triangle[] = {{10, 3}, {16, 14}, {4, 14}};
    dc.Polygon(triangle);
    // FillRect takes its brush as an argument and ends at x 4, so the red at (10, 10) comes from
    // the polygon.
    dc.FillRect(Rect{0, 0, 5, 5}, brush);
    ASSERT_EQ(dc.Records().size(), 3u);
    EXPECT_EQ(dc.Records()[0].kind, DrawRecord::Rect);
    EXPECT_EQ(dc.Records()[0].color, kBlue);
    EXPECT_EQ(dc.Records()[0].fillColor, kNoColor);
    EXPECT_EQ(dc.Records()[1].kind, DrawRecord::Polygon);
    EXPECT_EQ(dc.Records()[1].color, kNoColor);
    EXPECT_EQ(dc.Records()[1].fillColor, kRed);
    EXPECT_EQ(dc.Records()[1].points.size(), 3u);
    EXPECT_EQ(dc.GetPixel(10, 10), kRed);
    EXPECT_EQ(dc.Records()[2].kind, DrawRecord::Fill);
}

// A face that is not known ends up with the same family as System instead of failing.
TEST(Font, FacesMapToTheFamiliesOfThisMachine) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"宋体", "AR PL UMing CN"},
        {"楷体_GB2312", "AR PL UKai CN"},
        {"System", "WenQuanYi Micro Hei"},
        {"MS Sans Serif", "WenQuanYi Micro Hei"},
        {"No Such Face", "WenQuanYi Micro Hei"},
    };
    for (const Case& c : cases) EXPECT_EQ(Font::Create(c.face, -16)->RealisedFamily(), c.family) << c.face;
}

TEST(Font, PointFontAndDescriptions) {
    Font font;
    LogFont description;
    EXPECT_FALSE(font.GetLogFont(description));
    RecordingDc dc;
    EXPECT_EQ(dc.SelectObject(&font), nullptr);  // an empty font selects nothing
    // The size is in tenths of a point: 120 is 12 points, or 16 pixels at 96 dpi. The height is
    // negative because it measures the characters, not the whole cell.
    ASSERT_TRUE(font.CreatePointFont(120, "宋体"));
    ASSERT_TRUE(font.GetLogFont(description));
    EXPECT_EQ(description.height, -16);
    EXPECT_EQ(description.face, "宋体");
    // The stock font is still the previous one, so the refused selection above changed nothing.
    EXPECT_EQ(dc.SelectObject(&font), Font::Stock(SYSTEM_FONT));
    TextMetrics metrics = dc.GetTextMetrics();
    EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
    EXPECT_GE(metrics.height, 16);
}
