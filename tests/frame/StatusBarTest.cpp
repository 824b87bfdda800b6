/*
 * Drives an info status bar through its public calls and checks pane layout, hit testing, font
 * fallback, repainting and the colours and icons it paints. The fixture makes a parent window and
 * a bar inside it, with no scheme loaded and two indicator strings registered, because a pane's
 * string must exist before SetIndicators asks for it. Painting is observed in two ways: by pumping
 * events and counting the pane texts drawn, or by painting straight into a recording device
 * context and reading back its records. The scheme held by TheSysControl() is shared by the tests,
 * so it is cleared before a test starts and again after the one that loads colours.
 */
#include <gtest/gtest.h>

#include "frame/InfoStatusBar.h"
#include "platform/Application.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/RecordingDc.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// Opens the bar for inspection without changing what it paints: BarFont becomes public, OnPaint
// can be aimed at a chosen Dc, and text drawing is counted.
class CountingBar : public CInfoStatusBar {
public:
    int paintedTexts = 0;
    using CNewStatusBar::BarFont;
    void PaintInto(Dc& dc) { OnPaint(dc); }

protected:
    // Counts first and then forwards to the base class, so the recorded output is still that of
    // the info bar itself.
    void DrawPaneText(Dc& dc, Rect rect, const std::string& text, UINT style) override {
        ++paintedTexts;
        CInfoStatusBar::DrawPaneText(dc, rect, text, style);
    }
};

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheSysControl().Clear();  // no colours, no fonts: the bar falls back to the system font
        RegisterString(ID_INDICATOR_RECEIVE, "1234567890");
        RegisterString(ID_INDICATOR_CLOCK, "20:30:30");
        // The parent has to exist before the bar is created in it. ASSERT stops the set-up here,
        // since the later steps would work on a window that was not made.
        ASSERT_TRUE(parent.Create(nullptr, Rect{0, 0, 900, 100}, WS_POPUP | WS_VISIBLE));
        ASSERT_TRUE(bar.Create(&parent));
        bar.MoveWindow(Rect{0, 70, 900, 100});
    }

    Wnd parent;
    CountingBar bar;
};

}  // namespace

TEST_F(StatusBarTest, SeparatorPaneStretchesOnlyInFirstPlace) {
    // An id of 0 makes a separator pane. The two zeros stand at places 0 and 2 so that the same id
    // can be compared in first place and further along.
    const UINT ids[] = {0, ID_INDICATOR_RECEIVE, 0, ID_INDICATOR_CLOCK};
    ASSERT_TRUE(bar.SetIndicators(ids, 4));
    const int quarter = Application::ScreenSize().cx / 4;
    // The id starts at 1, so that finding 0 for pane 2 later proves the call wrote it.
    UINT id = 1, style = 0;
    int width = 0;
    bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(style, SBPS_NOBORDERS | SBPS_STRETCH);
    bar.GetPaneInfo(2, id, style, width);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(style, 0u);
    EXPECT_EQ(width, quarter);

    // The stretching pane takes what the fixed panes leave.
    const Rect first = bar.GetItemRect(0), second = bar.GetItemRect(1), last = bar.GetItemRect(3);
    // Neighbouring panes are 2 pixels apart, and the last pane also ends 2 pixels short of the
    // client edge.
    EXPECT_EQ(second.left, first.right + 2);
    EXPECT_EQ(last.right, bar.GetClientRect().right - 2);
    EXPECT_EQ(bar.HitTest(Point{second.left + 1, second.top + 1}), 1);
    EXPECT_EQ(bar.HitTest(Point{-5, 0}), -1);
}

TEST_F(StatusBarTest, IndicatorWithoutAStringFails) {
    // SetUp registers strings for the receive and clock indicators only, so 61234 has none and the
    // whole call reports failure.
    const UINT ids[] = {0, 61234};
    EXPECT_FALSE(bar.SetIndicators(ids, 2));
}

TEST_F(StatusBarTest, WithoutItsFontTheBarUsesTheSystemFont) {
    EXPECT_EQ(SysFont(3), nullptr);
    EXPECT_EQ(bar.BarFont(), Font::Stock(SYSTEM_FONT));
    EXPECT_GT(bar.CalcHeight(), 10);
}

TEST_F(StatusBarTest, UnchangedTextIsNotRepaintedAndTheClockHasTwoDigits) {
    const UINT ids[] = {0, ID_INDICATOR_RECEIVE, ID_INDICATOR_CLOCK};
    ASSERT_TRUE(bar.SetIndicators(ids, 3));
    bar.SetPaneText(1, "接收: 1");
    // Lets the repaint caused by the first text happen before the counter is reset; otherwise it
    // would be counted against the second, identical SetPaneText.
    Application::PumpEvents(0.05);
    bar.paintedTexts = 0;

    bar.SetPaneText(1, "接收: 1");
    Application::PumpEvents(0.05);
    EXPECT_EQ(bar.paintedTexts, 0);

    // The time goes to the clock pane, which is pane 2 here, with each part padded to two digits.
    // The text differs from the one registered for the pane, so this time a repaint must follow.
    bar.ShowClock(9, 5, 3);
    EXPECT_EQ(bar.GetPaneText(2), "09:05:03");
    Application::PumpEvents(0.05);
    EXPECT_GT(bar.paintedTexts, 0);
}

// The bar's background, its filled panes, its border and the info bar's
// text take the scheme's colours when they paint, so a scheme loaded after
// the bar was made shows at its next paint.
TEST_F(StatusBarTest, PaintsInTheColoursOfTheSchemeInForce) {
    TempFolder folder;
    for (const char* f : {"default.clr", "white.clr"}) folder.CopyData(f);
    TheSysControl().ResetSysResources();
    CountingBar framed;
    ASSERT_TRUE(framed.Create(&parent, CBRS_BOTTOM | CBRS_BORDER_TOP));
    framed.MoveWindow(Rect{0, 40, 900, 70});
    const UINT ids[] = {0, ID_INDICATOR_RECEIVE};
    ASSERT_TRUE(framed.SetIndicators(ids, 2));
    // Reads the id, style and width of a pane and writes them back with only the fill flag added,
    // so the layout from SetIndicators stays as it was.
    for (int i = 0; i < 2; ++i) {
        UINT id = 0, style = 0;
        int width = 0;
        framed.GetPaneInfo(i, id, style, width);
        framed.SetPaneInfo(i, id, style | SBPS_FILLBACK, width);
    }
    framed.SetPaneText(1, "接收: 7");

    struct Scheme {
        const char* file;
        Color background, text, border;
    };
    for (const Scheme& scheme : {Scheme{"default.clr", RGB(0x30, 0x30, 0x30), RGB(0xDC, 0xDC, 0xDC), RGB(0x50, 0x50, 0x50)},
                                 Scheme{"white.clr", RGB(0xD4, 0xD0, 0xC8), RGB(0, 0, 0), RGB(0xA0, 0xA0, 0xA0)}}) {
        ASSERT_EQ(TheSysControl().LoadColorFile(scheme.file), 0);
        RecordingDc dc(900, 30);
        framed.PaintInto(dc);
        // Records keep the order of drawing, so the front fill is the one painted beneath the
        // others.
        const auto fills = dc.RecordsOf(DrawRecord::Fill);
        ASSERT_FALSE(fills.empty());
        EXPECT_EQ(fills.front().color, scheme.background) << scheme.file << ": the whole bar first";
        const Rect pane = framed.GetItemRect(1);
        bool paneFilled = false, borderDrawn = false;
        for (const DrawRecord& fill : fills) {
            // The fill of the whole bar has the same colour, but it starts at the bar's corner,
            // which lies in pane 0. Asking for a top left corner inside pane 1 therefore finds the
            // pane's own fill.
            paneFilled = paneFilled || (fill.color == scheme.background && pane.Contains(fill.rect.TopLeft()));
            // A border line is recognised as a fill one pixel high in the border colour.
            borderDrawn = borderDrawn || (fill.color == scheme.border && fill.rect.Height() == 1);
        }
        EXPECT_TRUE(paneFilled) << scheme.file;
        EXPECT_TRUE(borderDrawn) << scheme.file;
        // Without this flag the loop would pass when the text was never drawn at all.
        bool textFound = false;
        for (const DrawRecord& text : dc.RecordsOf(DrawRecord::Text)) {
            if (text.text != "接收: 7") continue;
            textFound = true;
            EXPECT_EQ(text.color, scheme.text) << scheme.file;
        }
        EXPECT_TRUE(textFound) << scheme.file;
    }
    // Drops the colours again, because the control object outlives this test.
    TheSysControl().Clear();
}

// An icon pane shows the icon its text names, "D" added unless it pops out,
// at the text rectangle's top left; no text. A name without an icon shows nothing.
TEST_F(StatusBarTest, IconPanesShowTheIconTheirTextNames) {
    // The two icons differ in shape and colour, so the recorded pixels tell which name was looked
    // up. This one has pixels at (0,0) and (1,1), the other a single pixel at (0,0).
    RegisterIcon("灯D", IconDef{{"a.", ".a"}, {{'a', RGB(1, 2, 3)}}});
    RegisterIcon("灯", IconDef{{"b"}, {{'b', RGB(4, 5, 6)}}});
    const UINT ids[] = {0, ID_INDICATOR_RECEIVE, ID_INDICATOR_CLOCK};
    ASSERT_TRUE(bar.SetIndicators(ids, 3));
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(1, id, style, width);
    bar.SetPaneInfo(1, id, style | SBPS_ICON, width);
    bar.SetPaneText(1, "灯");
    bar.GetPaneInfo(2, id, style, width);
    bar.SetPaneInfo(2, id, style | SBPS_ICON | SBPS_POPOUT, width);
    bar.SetPaneText(2, "灯");

    RecordingDc dc(900, 30);
    bar.PaintInto(dc);
    const Rect plain = bar.GetItemRect(1), popout = bar.GetItemRect(2);
    std::vector<std::pair<Point, Color>> pixels;
    for (const DrawRecord& pixel : dc.RecordsOf(DrawRecord::Pixel)) pixels.push_back({pixel.points.at(0), pixel.color});
    // The text rectangle starts 2 pixels right of and 1 below the pane's corner, so icon pixel
    // (1,1) lands at left + 3, top + 2.
    const std::vector<std::pair<Point, Color>> expected = {
        {Point{plain.left + 2, plain.top + 1}, RGB(1, 2, 3)},
        {Point{plain.left + 3, plain.top + 2}, RGB(1, 2, 3)},
        {Point{popout.left + 2, popout.top + 1}, RGB(4, 5, 6)},
    };
    EXPECT_EQ(pixels, expected);
    for (const std::string& text : dc.Texts()) EXPECT_NE(text, "灯");

    // No icon is registered under this name, so pane 1 adds no pixel and the single pixel left
    // comes from pane 2.
    bar.SetPaneText(1, "无此图标");
    RecordingDc again(900, 30);
    bar.PaintInto(again);
    EXPECT_EQ(again.RecordsOf(DrawRecord::Pixel).size(), 1u) << "only the pushed-out pane's icon";
}
