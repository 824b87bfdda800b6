// The K-line chart on its own: layout, zoom, bar replies of both layouts
// with pushes merged, older bars prepended, the cursor keys and the day
// request's bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <ctime>
#include <memory>
#include <vector>

#include "BarPayload.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "analysis/TechAnalysisObj.h"
#include "draw/DrawInfoBox.h"
#include "draw/TableFixture.h"
#include "page/BasePageView.h"
#include "platform/Automation.h"
#include "platform/DataExchange.h"
#include "platform/Messages.h"
#include "resource/IndicatorDialogTemplates.h"
#include "resource/ProfileHelpers.h"
#include "support/Keys.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {


// The six code characters are copied without a terminator, and strncpy fills the rest of the name
// field with zeros. The reference price of 700 matters to the stock test, where bars that arrive
// without prices fall back to it.
CODEINFO Contract(std::uint8_t market, const char* name) {
    CODEINFO c;
    c.market = market;
    std::memcpy(c.code, "CU2701", 6);
    std::strncpy(c.name, name, sizeof c.name);
    c.referencePrice = 700;
    return c;
}

// Holds one chart and the page it talks to. A test calls Make, feeds replies through OnData and
// reads the chart's public fields. The reply helpers carry request number 7, the number Make gives
// the page, so the chart accepts them.
class KLineChartTest : public TableFixture {
protected:
    // Kind '1' gives a futures chart and kind 0 a stock chart, which differ in reply layout and in
    // whether Home and End change the indicator. Period 3 means five-minute bars, 1 one-minute
    // bars and 8 daily bars dated as yyyymmdd.
    void Make(char kind, std::uint8_t market, int period, Rect rect = Rect{0, 0, 800, 500}) {
        const CODEINFO info = Contract(market, "铜");
        chart = std::make_unique<CDrawKLineChart>(rect, &page, &info, 20, period, kind, 0);
        // Replies are matched against the page's last request, so this has to be set before the
        // first OnData.
        page.SetLastRequest(7);
    }
    // The panes and the info box are reached through the chart's raw pointers, so they are deleted
    // before the chart itself goes. The null check lets through a test that never called Make,
    // such as the one for the day request.
    void TearDown() override {
        if (chart) {
            delete chart->pricePane;
            delete chart->volumePane;
            delete chart->indicatorPane;
            delete chart->infoBox;
            chart.reset();
        }
        TableFixture::TearDown();
    }
    // A futures-layout first reply: n bars one minute apart from `start`.
    static Payload FuturesFirst(std::uint16_t type, int n, std::int32_t start, std::int32_t dayVolume, int step = 60) {
        Payload p = FirstReply(type, 7, dayVolume, 1, n, n);
        // Bars are 28 bytes apart from offset 322, so bar 2 sits at 378. Prices rise by one per
        // bar from 500, and 10 is the bar's own volume, to which later pushes add.
        for (int i = 0; i < n; ++i) p.Bar(322 + 28 * std::size_t(i), start + step * i, 500 + i, 5, 10, 1000);
        return p;
    }
    // The older-bars layout starts its bars at offset 36 and is given no day volume. Prices from
    // 400 keep these bars distinct from those of a first reply.
    static Payload Older(std::uint16_t type, int n, std::int32_t start, int step = 60) {
        Payload p = BarsReply(type, 7, n, n);
        for (int i = 0; i < n; ++i) p.Bar(36 + 28 * std::size_t(i), start + step * i, 400 + i, 5, 10, 1000);
        return p;
    }
    // The volume passed here is the day's running total, not that of one trade; the chart works
    // out what to add by subtracting the total it saw last. The open interest lies apart from the
    // quote fields and ends up in the bar's extra field.
    static Payload FuturesPush(std::int32_t time, std::int32_t last, std::int32_t volume, std::int32_t oi) {
        Payload p = OneQuotePush(7);
        p.I32(36 + 16, last);
        p.I32(36 + 20, last);
        p.I32(36 + 24, last);
        p.I32(36 + 28, last);
        p.I32(36 + 32, volume);
        p.I32(36 + 36, time);
        p.I32(126 + 8, oi);
        return p;
    }

    CBasePageView page;
    std::unique_ptr<CDrawKLineChart> chart;
};

TEST_F(KLineChartTest, PanelRectsOfAThreeHundredPixelChart) {
    Make('1', 0x41, 3, Rect{0, 0, 600, 300});
    EXPECT_EQ(chart->indicatorRect.bottom, 280);
    // 278 × 0.28 is 77.84, and adding 0.5 before truncating gives 78. The panels are laid out
    // upwards from the bottom, so the indicator's top at 202 fixes the volume panel, which in turn
    // fixes the price panel.
    EXPECT_EQ(chart->indicatorRect.Height(), 78);  // trunc(278 × 0.28 + 0.5)
    EXPECT_EQ(chart->volumeRect.bottom, chart->indicatorRect.top - 1);
    EXPECT_EQ(chart->volumeRect.Height(), 67);  // trunc(278 × 0.24 + 0.5)
    // The price panel reaches into the volume panel: with the volume's top at 134 its bottom is
    // 134 - 1 + 10 = 143.
    EXPECT_EQ(chart->priceRect.bottom, chart->volumeRect.top - 1 + 10);
    EXPECT_EQ(chart->priceRect.top, chart->titleHeight);
    // The second ratio belongs to the indicator. At 1.0 it takes the whole height under the title,
    // and the price panel must shrink to zero height instead of turning negative.
    chart->SetPanelRatios(0.24f, 1.0f, nullptr);
    EXPECT_EQ(chart->priceRect.Height(), 0);
    EXPECT_EQ(chart->indicatorRect.top, chart->titleHeight);
}

TEST_F(KLineChartTest, ZoomStopsAtBothEnds) {
    Make('1', 0x41, 3);
    EXPECT_EQ(chart->zoomIndex, 5);
    EXPECT_EQ(chart->pricePane->barSpacing, 8);
    // Two steps lead from index 5 to 7, the widest, and bar spacing goes from 8 to 10.
    EXPECT_GT(chart->Zoom(2, nullptr), 0);
    EXPECT_EQ(chart->pricePane->barSpacing, 10);
    // A return of 0 tells the caller that nothing changed, so the index stays at 7.
    EXPECT_EQ(chart->Zoom(1, nullptr), 0);
    EXPECT_EQ(chart->zoomIndex, 7);
    // A step far past the lower end is cut off at the narrowest spacing of one pixel. The
    // indicator pane is read here and the price pane above, since both must follow the zoom.
    chart->Zoom(-20, nullptr);
    EXPECT_EQ(chart->indicatorPane->barSpacing, 1);
    EXPECT_EQ(chart->periodTitle, "5分钟");
}

TEST_F(KLineChartTest, FuturesFirstReplyThenPushesMergeAndStartBars) {
    Make('1', 0x41, 3);
    const std::int32_t t0 = std::int32_t(Local(2026, 12, 18, 9, 50));
    // Three bars 300 seconds apart from 9:50 put the last one at 10:00:00, with a day volume of
    // 5000 to count on from.
    chart->OnData(FuturesFirst(0x8953, 3, t0, 5000, 300).bytes, &page);
    ASSERT_EQ(chart->BarCount(), 3);
    // Reading the count also clears it, so the second call returns 0.
    EXPECT_EQ(chart->TakeBarsReceived(), 3);
    EXPECT_EQ(chart->TakeBarsReceived(), 0);
    EXPECT_EQ(chart->lastVolume, 5000);
    // The cursor index already points at the last bar while the cursor itself is still hidden.
    EXPECT_EQ(chart->cursorBar, 2);
    EXPECT_EQ(chart->cursorShown, 0);
    // Last bar 10:00:00; a push at 10:04:59 updates it, one at 10:05:00 starts one.
    chart->OnData(FuturesPush(std::int32_t(Local(2026, 12, 18, 10, 4, 59)), 530, 5006, 4321).bytes, &page);
    ASSERT_EQ(chart->BarCount(), 3);
    EXPECT_EQ(chart->Bars()[2].close, 530);
    // The bar had 10 and the day total went from 5000 to 5006, so it now holds 16.
    EXPECT_EQ(chart->Bars()[2].volume, 16);
    EXPECT_EQ(chart->Bars()[2].extra, 4321);
    chart->OnData(FuturesPush(std::int32_t(Local(2026, 12, 18, 10, 5, 0)), 531, 5010, 4322).bytes, &page);
    ASSERT_EQ(chart->BarCount(), 4);
    EXPECT_EQ(chart->Bars()[3].time, std::int32_t(Local(2026, 12, 18, 10, 5)));
    // A new bar gets just the difference since the last push, 5010 - 5006 = 4, not the day total.
    EXPECT_EQ(chart->Bars()[3].volume, 4);
    EXPECT_EQ(chart->pricePane->pointCount, 4);
    // Another request's reply is not taken.
    Payload stale = FuturesPush(std::int32_t(Local(2026, 12, 18, 10, 6, 0)), 540, 5020, 1);
    // The request number lies at offset 2, and 8 differs from the 7 that Make set.
    stale.I16(2, 8);
    chart->OnData(stale.bytes, &page);
    EXPECT_EQ(chart->BarCount(), 4);
}

TEST_F(KLineChartTest, OlderBarsKeepTheDayVolumeAndAreNotDoubled) {
    Make('1', 0x41, 1);
    const std::int32_t t0 = std::int32_t(Local(2026, 12, 18, 10, 0));
    chart->OnData(FuturesFirst(0x89B3, 2, t0, 800).bytes, &page);
    // Three bars at 9:57, 9:58 and 9:59 go in front of 10:00 and 10:01. The cursor index moves
    // from 1 to 4 so that it stays on the same bar.
    chart->OnData(Older(0x89B2, 3, t0 - 180).bytes, &page);
    ASSERT_EQ(chart->BarCount(), 5);
    EXPECT_EQ(chart->lastVolume, 800);
    EXPECT_EQ(chart->cursorBar, 4);
    // Sending the same reply again must add nothing, and the loop below checks that times still
    // rise strictly, without duplicates.
    chart->OnData(Older(0x89B2, 3, t0 - 180).bytes, &page);
    EXPECT_EQ(chart->BarCount(), 5);
    for (int i = 1; i < 5; ++i) EXPECT_LT(chart->Bars()[std::size_t(i - 1)].time, chart->Bars()[std::size_t(i)].time);
    // The next push continues from the day volume: one more lot, not the day's.
    chart->OnData(FuturesPush(t0 + 70, 600, 801, 1).bytes, &page);
    EXPECT_EQ(chart->Bars().back().volume, 11);
    // An empty first reply changes nothing.
    chart->OnData(FuturesFirst(0x89B3, 0, t0, 900).bytes, &page);
    EXPECT_EQ(chart->BarCount(), 5);
    // Nothing in this test took the count earlier, yet it reads 0 and not the bars of the replies
    // before.
    EXPECT_EQ(chart->TakeBarsReceived(), 0);
}

TEST_F(KLineChartTest, StockLayoutTakesTheDayVolumeOfTheQuote) {
    Make(0, 0x10, 8);
    // The stock layout has the day volume at 58, the bar count at 116 and the bars from 118, again
    // 28 bytes each, so the second one is at 146.
    Payload p(118 + 28 * 2);
    p.I16(0, 0x920);
    p.I16(2, 7);
    p.I32(58, 123400);
    p.I16(116, 2);
    p.Bar(118, 20261217, 0, 5, 10, 1000);  // prices missing: the contract's reference
    p.Bar(146, 20261218, 710, 5, 10, 1000);
    chart->OnData(p.bytes, &page);
    ASSERT_EQ(chart->BarCount(), 2);
    EXPECT_EQ(chart->lastVolume, 123400);
    EXPECT_EQ(chart->Bars()[0].open, 700);
    EXPECT_EQ(chart->Bars()[0].close, 700);
    // Stock charts do not cycle their indicator; the key is still theirs.
    EXPECT_TRUE(chart->OnKeyDown(VK_HOME, 1, 4, &page));
    // On a futures chart the same key with index 4 would bring up EXPMA.
    EXPECT_EQ(chart->indicatorPane->indicator->name, "BOLL");
}

TEST_F(KLineChartTest, CursorKeysShowMoveAndHide) {
    Make('1', 0x41, 3);
    chart->OnData(FuturesFirst(0x8953, 100, std::int32_t(Local(2026, 12, 1, 9, 0)), 1, 300).bytes, &page);
    // The first Left just shows the cursor on the last bar, 99; moving starts with the second.
    EXPECT_TRUE(chart->OnKeyDown(VK_LEFT, 1, 0, &page));
    EXPECT_EQ(chart->cursorShown, 1);
    EXPECT_EQ(chart->cursorBar, 99);
    EXPECT_TRUE(chart->OnKeyDown(VK_LEFT, 1, 0, &page));
    EXPECT_EQ(chart->cursorBar, 98);
    EXPECT_EQ(chart->pricePane->cursorBar, 98);
    EXPECT_TRUE(chart->OnKeyDown(VK_RIGHT, 1, 0, &page));
    // The first Right goes from 98 to 99 and this one has nowhere to go, but the key still counts
    // as handled.
    EXPECT_TRUE(chart->OnKeyDown(VK_RIGHT, 1, 0, &page));
    EXPECT_EQ(chart->cursorBar, 99);
    EXPECT_TRUE(chart->OnKeyDown(VK_ESCAPE, 1, 0, &page));
    EXPECT_EQ(chart->cursorShown, 0);
    // With no cursor left to hide, Escape is refused and remains available to the page.
    EXPECT_FALSE(chart->OnKeyDown(VK_ESCAPE, 1, 0, &page));
    // Home with an index in the flags switches a futures chart's indicator.
    ASSERT_EQ(chart->indicatorPane->indicator->name, "BOLL");
    EXPECT_TRUE(chart->OnKeyDown(VK_HOME, 1, 4, &page));
    EXPECT_EQ(chart->indicatorPane->indicator->name, "EXPMA");
    // With the cross-hair off no cursor appears.
    page.ToggleCrossHair();
    chart->OnKeyDown(VK_LEFT, 1, 0, &page);
    EXPECT_EQ(chart->cursorShown, 0);
}

TEST_F(KLineChartTest, LeftAtTheFirstBarIsLeftToThePage) {
    Make('1', 0x41, 3);
    chart->OnData(FuturesFirst(0x8953, 5, std::int32_t(Local(2026, 12, 1, 9, 0)), 1, 300).bytes, &page);
    chart->SetCursor(0, &page);
    // Unlike Right at the last bar, Left at bar 0 reports the key as not handled.
    EXPECT_FALSE(chart->OnKeyDown(VK_LEFT, 1, 0, &page));
}

TEST_F(KLineChartTest, DayRequestBytes) {
    CODEINFO info = Contract(0x10, "x");
    std::memcpy(info.code, "600001", 6);
    // Numbers are little-endian: request 0x1234 becomes 34 12 at offset 2, and the date 20261018,
    // which is 0x0135289A, becomes 9A 28 35 01 at offset 19. The market byte comes at 12, followed
    // by the six code characters without a terminator.
    const std::vector<std::uint8_t> expected = {0x00, 0x0F, 0x34, 0x12, 0x02, 0x00, 0, 0, 0, 0, 0, 0, 0x10,
                                                '6',  '0',  '0',  '0',  '0',  '1',  0x9A, 0x28, 0x35, 0x01, 0, 0, 0};
    EXPECT_EQ(CDrawKLineChart::BuildDayRequest(0x1234, info, 20261018), expected);
}

// The indicator pane of a futures chart cycles through all twenty with End
// and back with Home, each one computed over the bars the chart holds and
// drawn; Home with an index in the flags jumps to it.
TEST_F(KLineChartTest, HomeAndEndCycleThroughTheTwentyIndicators) {
    Make('1', 0x41, 3);
    const std::int32_t t0 = std::int32_t(Local(2026, 12, 18, 9, 0));
    // 120 bars exceed the longest default warm-up in the cycle, the 62 of CR, so there is room for
    // every indicator to produce values.
    chart->OnData(FuturesFirst(0x8953, 120, t0, 5000).bytes, &page);
    ASSERT_EQ(chart->BarCount(), 120);
    ASSERT_EQ(chart->indicatorPane->indicator->name, "BOLL");
    // True as soon as one line holds one real value; a line made up of missing markers does not
    // count. The indicator is read afresh on each call because the keys replace it.
    const auto computed = [&] {
        const CTechAnalysisObj* indicator = chart->indicatorPane->indicator;
        for (const auto& line : indicator->lines)
            if (std::any_of(line.begin(), line.end(), [](std::int32_t v) { return v != kMissingBarValue; })) return true;
        return false;
    };
    std::vector<std::string> forward;
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(chart->OnKeyDown(VK_END, 1, 0, &page));
        forward.push_back(chart->indicatorPane->indicator->name);
        EXPECT_TRUE(computed()) << forward.back();
        // A new recorder per indicator, so that what an earlier one drew cannot satisfy the check.
        RecordingDc dc(800, 500);
        chart->indicatorPane->Draw(&dc, chart->indicatorRect);
        EXPECT_FALSE(dc.Records().empty()) << forward.back();
    }
    // The cycle starts from BOLL, the twentieth, so the first End wraps round to MACD and the
    // twentieth returns to BOLL.
    EXPECT_EQ(forward, (std::vector<std::string>{"MACD", "DMI", "DMA", "EXPMA", "TRIX", "BRAR", "CR", "VR", "OBV",
                                                 "ASI", "EMV", "WVAD", "RSI", "W%R", "SAR", "KDJ", "CCI", "ROC",
                                                 "MIKE", "BOLL"}));
    std::vector<std::string> backward;
    for (int i = 0; i < 20; ++i) {
        // Flags of 0 mean one step back; a non-zero value is taken as the indicator's index, as in
        // the jump to 13 below.
        chart->OnKeyDown(VK_HOME, 1, 0, &page);
        backward.push_back(chart->indicatorPane->indicator->name);
    }
    EXPECT_EQ(backward, (std::vector<std::string>{"MIKE", "ROC", "CCI", "KDJ", "SAR", "W%R", "RSI", "WVAD", "EMV",
                                                  "ASI", "OBV", "VR", "CR", "BRAR", "TRIX", "EXPMA", "DMA", "DMI",
                                                  "MACD", "BOLL"}));
    chart->OnKeyDown(VK_HOME, 1, 13, &page);
    EXPECT_EQ(chart->indicatorPane->indicator->name, "RSI");
}

TEST_F(KLineChartTest, StockChartsDoNotCycle) {
    Make(0, 0x00, 8);
    // The key is reported as handled although the indicator stays the same.
    EXPECT_TRUE(chart->OnKeyDown(VK_END, 1, 0, &page));
    EXPECT_EQ(chart->indicatorPane->indicator->name, "BOLL");
}

// A double click in the indicator pane away from any bar opens the
// indicator's dialog; OK stores the value for the chart's period and the
// pane shows the indicator recomputed with it.
TEST_F(KLineChartTest, DoubleClickInTheIndicatorPaneEditsItsParameters) {
    // Starts from an empty profile, so the dialog opens with the defaults 6 and 12.
    TempFolder::Put("km.cfg", "");
    Automation::SetEnabled(true);
    Make('1', 0x41, 3);
    const std::int32_t t0 = std::int32_t(Local(2026, 12, 18, 9, 0));
    chart->OnData(FuturesFirst(0x8953, 60, t0, 5000).bytes, &page);
    chart->OnKeyDown(VK_HOME, 1, 13, &page);
    ASSERT_EQ(chart->indicatorPane->indicator->name, "RSI");
    // The handler has to be in place before the double click, since the dialog runs inside
    // OnDblClk. Selecting the whole text first makes the typed 3 replace the 6 instead of joining
    // it.
    Automation::OnDialog(IDD_RSI_PARAM, [](Dialog& d) {
        d.SetFocusTo(IDC_PARAM_FIRST);
        d.Item<Edit>(IDC_PARAM_FIRST)->SetSel(0, -1);
        TypeText(d, "3");
        PressKey(d, Qt::Key_Return);
    });
    // The value axis right of the plot holds no bar.
    const Rect plot = chart->indicatorPane->plotRect;
    EXPECT_EQ(chart->HitTest(plot.right + 5, (plot.top + plot.bottom) / 2, &page, 1), 0);
    chart->OnDblClk(0, &page);
    std::string stored;
    // The section is the indicator's name and the key the chart's period title. The second period
    // was not touched and is written with its default of 12.
    ReadProfileString("RSI", "5分钟", stored);
    EXPECT_EQ(stored, "3;12;");
    const CTechAnalysisObj* rsi = chart->indicatorPane->indicator;
    EXPECT_EQ(rsi->params, (std::vector<std::int32_t>{3, 12}));
    // RSI works on changes between bars, so period 3 needs four bars and the first value is at
    // index 3.
    EXPECT_EQ(rsi->lines[0][2], kMissingBarValue);
    EXPECT_NE(rsi->lines[0][3], kMissingBarValue);
    // The automation state is shared between tests, so the handler and the switch are both undone.
    Automation::Reset();
    Automation::SetEnabled(false);
}

}  // namespace
