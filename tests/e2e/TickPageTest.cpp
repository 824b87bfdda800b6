// The tick page against the in-process server: the first request's bytes,
// the ticks ending at the quote, older pages running into the previous
// trading day, pushed trades becoming ticks with their volume and side, and
// a re-login asking again from scratch.
#include "SessionFixture.h"

#include <cstring>

#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawTickChart.h"
#include "analysis/QhTickPageView.h"
#include "platform/Messages.h"

namespace {

constexpr std::uint32_t kBrent = 3107;

class TickPageTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
    }
    CQhTickPageView* Open() {
        PAGEPARAM p;
        p.market = 0x01;
        std::memcpy(p.code, "BR2701", 6);
        p.kind = CQhTickPageView::kPageKind;
        EXPECT_TRUE(frame->ShowPage(&p));
        return dynamic_cast<CQhTickPageView*>(frame->GetActiveView());
    }
    std::vector<qs::MarketHistory::Deal> Deals() {
        std::vector<qs::MarketHistory::Deal> out;
        server->Call([&](qs::Server& s) { out = s.History().Deals(kBrent); });
        return out;
    }
};

TEST_F(TickPageTest, FirstRequestTicksPagingIntoYesterdayPushesAndARelogin) {
    options.clockStart = *qs::ParseClock("2026-12-18T00:20:00");
    StartServer();
    ASSERT_TRUE(LogIn());
    CQhTickPageView* page = Open();
    ASSERT_TRUE(page) << (frame->GetActiveView() ? frame->GetActiveView()->GetRuntimeClass()->className : "none");
    ASSERT_TRUE(page->Chart()) << page->contractIndex << " " << int(page->contractKind);
    CDrawTickChart& chart = *page->Chart();
    EXPECT_EQ(page->contractKind, '1');
    // Word 0x89A3, the page's number, minus the ticks wanted, market 0x01, Brent's index, two zeros.
    const auto& r = page->Request();
    const std::int16_t count = page->requestCount;
    ASSERT_LT(count, 0);
    const std::uint8_t expected[19] = {0xA3, 0x89, std::uint8_t(page->LastRequest()), std::uint8_t(page->LastRequest() >> 8),
                                       std::uint8_t(count), std::uint8_t(std::uint16_t(count) >> 8), 0, 0, 0, 0, 0, 0,
                                       0x01, 0x23, 0x0C, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(r.begin(), r.end()), std::vector<std::uint8_t>(expected, expected + 19));
    ASSERT_TRUE(PumpUntil([&] { return chart.TickCount() > 0; }));
    const auto deals = Deals();
    ASSERT_FALSE(deals.empty());
    EXPECT_EQ(chart.Ticks().back().close, deals.back().volume);
    EXPECT_EQ(chart.lastVolume, deals.back().volume);

    // Left at the first tick while the last reply was a full batch: older ticks, until yesterday's.
    for (int round = 0; chart.Ticks().front().time >= deals.front().time; ++round) {
        ASSERT_LT(round, 40);
        const int before = chart.TickCount();
        chart.SetCursor(0, page);
        page->OnKeyCommand(platform::VK_LEFT, 1, 0);
        ASSERT_TRUE(PumpUntil([&] { return chart.TickCount() > before; }, 5)) << round;
    }
    const auto& ticks = chart.Ticks();
    for (std::size_t i = 1; i < ticks.size(); ++i) ASSERT_LE(ticks[i - 1].time, ticks[i].time) << i;

    // The market trades: every trade one tick, with its volume and a side.
    const int held = chart.TickCount();
    server->Call([](qs::Server& s) { s.GetClock().Advance(60); });
    const std::size_t traded = Deals().size() - deals.size();
    ASSERT_GT(traded, 0u);
    ASSERT_TRUE(PumpUntil([&] { return chart.TickCount() >= held + int(traded); }));
    const auto now = Deals();
    const BARRECORD& last = chart.Ticks().back();
    EXPECT_EQ(last.close, now.back().volume);
    EXPECT_EQ(last.volume, now.back().volume - now[now.size() - 2].volume);
    const char side = char(std::uint32_t(last.low) >> 24);
    EXPECT_TRUE(side == 'B' || side == 'S' || side == '-') << int(side);

    // What the frame does after a re-login: the ticks again, from the first word.
    const std::uint16_t number = page->LastRequest();
    page->RequestData();
    EXPECT_NE(page->LastRequest(), number);
    EXPECT_EQ(page->Request()[0], 0xA3);
    EXPECT_EQ(chart.TickCount(), 0);
    ASSERT_TRUE(PumpUntil([&] { return chart.TickCount() > 0; }));
    EXPECT_EQ(chart.Ticks().back().close, Deals().back().volume);
}

}  // namespace
