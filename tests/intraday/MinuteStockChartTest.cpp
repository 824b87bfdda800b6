// The contract chart without a page: its panel rectangles, the time labels
// of the session axis, and the cursor keys over a day reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "draw/DrawInfoBox.h"
#include "draw/TableFixture.h"
#include "intraday/DrawMinuteBuySell.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteStockChart.h"
#include "intraday/DrawMinuteVolRatio.h"
#include "intraday/DrawMinuteVolume.h"
#include "page/BasePageView.h"
#include "platform/Messages.h"

using namespace platform;

namespace {

// A page without a window that counts what it is asked to repaint.
class CountingPage : public CBasePageView {
public:
    // Stands in for the repaint call, so the chart can be handed a page while no window exists.
    void InvalidateObject(CDrawObj*) override { ++invalidations; }
    int invalidations = 0;
};

class MinuteStockChartTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        contract.market = 0x01;
        std::memcpy(contract.code, "BR2701", 6);
        contract.referencePrice = 5000;
        chart = std::make_unique<CDrawMinuteStockChart>(Rect{0, 0, 600, 500}, nullptr, &contract);
        // 09:00 to 11:30 and 13:30 to 15:00, which gives the 241 points that the time labels and
        // the cursor's time rely on.
        BOARDINFO board;
        board.session1Start = 540, board.session1End = 690, board.session2Start = 810, board.session2End = 900;
        board.tradingMinutes = 240;
        chart->SetSessions(intraday::MakeSessionAxis(20261218, board));
    }
    void TearDown() override {
        // The parts belong to the page that shows them; here, to the test.
        delete chart->PricePanel();
        // Each part is fetched through the chart, so all of them must be deleted before the chart
        // is reset.
        delete chart->VolumePanel();
        delete chart->VolumeRatioPanel();
        delete chart->BuySellPanel();
        delete chart->InfoBox();
        chart.reset();
        TableFixture::TearDown();
    }
    CODEINFO contract{};
    // Declared after contract, whose address it receives, so that it is destroyed first.
    std::unique_ptr<CDrawMinuteStockChart> chart;
};

}  // namespace

TEST_F(MinuteStockChartTest, PanelRectanglesShareTheHeightByRatioAboveTheTimeStrip) {
    // The 30 pixels are the 20 of the time strip, which starts at 480, and 10 more that the ratios
    // do not share.
    chart->SetPanelRatios(2.0f / 9, 11.0f / 45, nullptr, CDrawMinuteStockChart::kModeBuySell);
    // (500 - 30) x 11/45 = 114.9 -> 115; x 2/9 = 104.4 -> 104
    EXPECT_EQ(chart->LowerRect(), (Rect{0, 480 - 115, 600, 480}));
    // One pixel stays free between the panels: the lower one starts at 365 and the volume ends at
    // 364. The price panel then runs 10 pixels past its own end, to 260 - 1 + 10 = 269.
    EXPECT_EQ(chart->VolumeRect(), (Rect{0, 365 - 104 - 1, 600, 364}));
    EXPECT_EQ(chart->PriceRect().bottom, chart->VolumeRect().top - 1 + 10);
    EXPECT_EQ(chart->BuySellPanel()->position, chart->LowerRect());
    // The two lower panels share one place, and the mode decides which gets it. The other is given
    // an empty rectangle.
    EXPECT_TRUE(chart->VolumeRatioPanel()->position.IsEmpty());
    // With no lower panel the volume moves down to the time strip: 470 x 5/12 = 195.8, rounded to
    // 196.
    chart->SetPanelRatios(5.0f / 12, 0, nullptr, CDrawMinuteStockChart::kModeNone);
    EXPECT_TRUE(chart->LowerRect().IsEmpty());
    EXPECT_EQ(chart->VolumeRect(), (Rect{0, 480 - 196, 600, 480}));
}

TEST_F(MinuteStockChartTest, TimeLabelsOfTheNineToThreeDayAndTheLowerPanelsTitle) {
    chart->SetPanelRatios(2.0f / 9, 11.0f / 45, nullptr, CDrawMinuteStockChart::kModeVolumeRatio);
    RecordingDc dc;
    chart->Draw(&dc, Rect{0, 0, 800, 600});
    const auto texts = dc.Texts();
    for (const char* label : {"09:00", "10:00", "11:00", "14:00", "15:00", "量比指标"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(label)), texts.end()) << label;
}

TEST_F(MinuteStockChartTest, CursorKeysWalkTheFilledMinutesAndEscapeHidesIt) {
    std::vector<std::uint8_t> day(322, 0);
    // Type 0x0401, low byte first, so each record below is a price and a cumulative volume.
    day[0] = 0x01, day[1] = 0x04;
    day[34] = 5;
    day[320] = 1;
    // Prices 5000 to 5004 with volumes 10 to 50. The records are copied as they lie in memory,
    // which gives the right byte order only on a little-endian machine.
    for (int i = 0; i < 5; ++i) {
        const std::int32_t record[2] = {5000 + i, 10 * (i + 1)};
        const auto* b = reinterpret_cast<const std::uint8_t*>(record);
        day.insert(day.end(), b, b + sizeof record);
    }
    CountingPage page;
    // Left counts as handled even when there is no minute to show, so the return value alone does
    // not tell whether a cursor appeared.
    EXPECT_TRUE(chart->OnKeyDown(VK_LEFT, 1, 0, &page));
    EXPECT_FALSE(chart->CursorShown()) << "nothing to show before a day";
    chart->OnData(day, &page);
    ASSERT_EQ(chart->Series().count, 5);
    // With a day loaded but no cursor, Escape and End are still refused and only Left brings the
    // cursor up. The order of these calls matters, since the first Left changes what the other
    // keys do.
    EXPECT_FALSE(chart->OnKeyDown(VK_ESCAPE, 1, 0, &page)) << "no cursor: Escape is passed on";
    EXPECT_FALSE(chart->OnKeyDown(VK_END, 1, 0, &page)) << "no cursor: End is the page's";
    ASSERT_TRUE(chart->OnKeyDown(VK_LEFT, 1, 0, &page));
    EXPECT_EQ(chart->CursorIndex(), 4) << "Left without a cursor shows the last filled minute";
    EXPECT_TRUE(chart->InfoBox()->visible);
    std::string time;
    chart->InfoBox()->GetCellText(0, 1, time);
    // Minute 4 after the 09:00 open of 18 December.
    EXPECT_EQ(time, "+12180904") << "MMDDhhmm of minute 4 (the sign character is not drawn)";
    chart->OnKeyDown(VK_RIGHT, 1, 0, &page);
    EXPECT_EQ(chart->CursorIndex(), 4) << "not past the last filled minute";
    chart->OnKeyDown(VK_HOME, 1, 0, &page);
    EXPECT_EQ(chart->CursorIndex(), 0);
    // At minute 0 Left stays where it is and does not wrap to the last minute.
    chart->OnKeyDown(VK_LEFT, 1, 0, &page);
    EXPECT_EQ(chart->CursorIndex(), 0);
    // The same key that was passed on earlier is now handled, because there is a cursor to hide.
    // The info box goes with it.
    EXPECT_TRUE(chart->OnKeyDown(VK_ESCAPE, 1, 0, &page));
    EXPECT_FALSE(chart->CursorShown());
    EXPECT_FALSE(chart->InfoBox()->visible);
}
