// A K-line chart on a test page against the in-process server: the futures
// first reply with today's bar from the live quote, paging back to the end
// of the history without gap or duplicate, and pushes merged into the last
// bar as the market trades.
#include <cstring>

#include "BarHistory.h"
#include "SessionFixture.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "draw/DrawInfoBox.h"
#include "session/RequestSequence.h"

namespace {

constexpr std::uint32_t kBrent = 3107;

class KLineEndToEndTest : public SessionTest {
protected:
    void Place() {
        page.SetPane(0, 1);
        ThePaneGrid().Slot(0, 1).view = &page;
        const qs::Universe universe(options.seed, options.clockStart);
        const qs::Instrument& c = universe.Contracts()[kBrent];
        CODEINFO info;
        info.market = c.market;
        std::memset(info.code, ' ', sizeof info.code);
        std::memcpy(info.code, c.code.data(), std::min(c.code.size(), sizeof info.code));
        chart = new CDrawKLineChart(platform::Rect{0, 0, 900, 500}, &page, &info, 20, 8, '1', 0);
        for (CDrawObj* o : std::initializer_list<CDrawObj*>{chart, chart->pricePane, chart->volumePane,
                                                           chart->indicatorPane, chart->infoBox})
            page.AddObject(o);
    }
    void TearDown() override {
        ThePaneGrid().Slot(0, 1).view = nullptr;
        SessionTest::TearDown();
    }
    // A bar request of the futures page for Brent; its number becomes the page's.
    void Ask(std::uint16_t word, std::int16_t count) {
        const std::uint16_t sequence = NextRequestSequence();
        page.SetLastRequest(sequence);
        Bytes request(19, 0);
        std::memcpy(&request[0], &word, 2);
        std::memcpy(&request[2], &sequence, 2);
        std::memcpy(&request[4], &count, 2);
        request[12] = 0x01;
        std::memcpy(&request[13], &kBrent, 4);
        ASSERT_GT(frame->SendRequest(request, &page), 0);
    }
    CBasePageView page;
    CDrawKLineChart* chart = nullptr;
};

TEST_F(KLineEndToEndTest, FirstReplyPagingToTheEndAndPushesOnTheTestClock) {
    StartServer();
    ASSERT_TRUE(LogIn());
    Place();
    Ask(0x8920, -60);
    ASSERT_TRUE(PumpUntil([&] { return chart->BarCount() == 60; }));
    EXPECT_EQ(chart->TakeBarsReceived(), 60);
    const BARRECORD today = chart->Bars().back();
    EXPECT_EQ(today.time, *qs::ParseClock("2026-12-18T01:00:00"));
    EXPECT_GT(chart->lastVolume, 0);
    EXPECT_EQ(today.volume, chart->lastVolume) << "today's bar is the live quote";
    EXPECT_EQ(chart->pricePane->pointCount, 60);

    // Left at the first bar: the page asks for older bars until a short reply.
    int pages = 0;
    for (;;) {
        const int before = chart->BarCount();
        Ask(0x8912, -250);
        ASSERT_TRUE(PumpUntil([&] { return chart->TakeBarsReceived() > 0 || chart->BarCount() != before; }, 5) ||
                    pages > 0);
        if (chart->BarCount() - before < 250) break;
        ASSERT_LT(++pages, 10);
    }
    const auto& bars = chart->Bars();
    EXPECT_GT(bars.size(), 700u);
    for (std::size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].time, bars[i].time) << i;
    EXPECT_EQ(chart->Bars().back().time, today.time);

    // The market trades on: the pushes of the bar subscription merge into today's bar.
    const std::int32_t volume = chart->Bars().back().volume;
    server->GetClock().Advance(120);
    ASSERT_TRUE(PumpUntil([&] { return chart->Bars().back().volume > volume; }));
    // A merged day bar takes the push's trade time, still of its day.
    EXPECT_GT(chart->Bars().back().time, today.time);
    EXPECT_LT(chart->Bars().back().time, today.time + 86400);
    EXPECT_EQ(chart->Bars().size(), bars.size());
}

}  // namespace
