#include <gtest/gtest.h>

#include "frame/InfoStatusBar.h"
#include "platform/Application.h"
#include "platform/Dc.h"
#include "platform/Font.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

class CountingBar : public CInfoStatusBar {
public:
    int paintedTexts = 0;
    using CNewStatusBar::BarFont;

protected:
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
        ASSERT_TRUE(parent.Create(nullptr, Rect{0, 0, 900, 100}, WS_POPUP | WS_VISIBLE));
        ASSERT_TRUE(bar.Create(&parent));
        bar.MoveWindow(Rect{0, 70, 900, 100});
    }

    Wnd parent;
    CountingBar bar;
};

}  // namespace

TEST_F(StatusBarTest, SeparatorPaneStretchesOnlyInFirstPlace) {
    const UINT ids[] = {0, ID_INDICATOR_RECEIVE, 0, ID_INDICATOR_CLOCK};
    ASSERT_TRUE(bar.SetIndicators(ids, 4));
    const int quarter = Application::ScreenSize().cx / 4;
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
    EXPECT_EQ(second.left, first.right + 2);
    EXPECT_EQ(last.right, bar.GetClientRect().right - 2);
    EXPECT_EQ(bar.HitTest(Point{second.left + 1, second.top + 1}), 1);
    EXPECT_EQ(bar.HitTest(Point{-5, 0}), -1);
}

TEST_F(StatusBarTest, IndicatorWithoutAStringFails) {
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
    Application::PumpEvents(0.05);
    bar.paintedTexts = 0;

    bar.SetPaneText(1, "接收: 1");
    Application::PumpEvents(0.05);
    EXPECT_EQ(bar.paintedTexts, 0);

    bar.ShowClock(9, 5, 3);
    EXPECT_EQ(bar.GetPaneText(2), "09:05:03");
    Application::PumpEvents(0.05);
    EXPECT_GT(bar.paintedTexts, 0);
}
