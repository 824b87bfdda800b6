// The index pages against the in-process server's own answers: the ADL page
// of the Shanghai composite shows the index minute by minute as the server's
// market history holds it, with the group's running ADL, and the breadth the
// server counts stays consistent; a played minute arrives as a push.
#include "SessionFixture.h"

#include "intraday/DaPanADMPageView.h"
#include "intraday/DrawMinuteIndexChart.h"
#include "resource/ResourceIds.h"

namespace {

class IndexPagesServedTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        StartServer();
        ASSERT_TRUE(LogIn());
    }
};

TEST_F(IndexPagesServedTest, TheAdlPageShowsTheServersIndexAndBreadth) {
    constexpr platform::UINT kShanghaiAdlPage = 32773;  // "ＡＤＬ" of the Shanghai composite, page kind 21
    ASSERT_TRUE(frame->ExecuteCommand(kShanghaiAdlPage));
    auto* page = dynamic_cast<CDaPanADMPageView*>(frame->GetActiveView());
    ASSERT_TRUE(page && page->Chart());
    const CDrawMinuteIndexChart& chart = *page->Chart();
    ASSERT_TRUE(PumpUntil([&] { return chart.Series().count > 0; }));

    std::vector<qs::MarketHistory::Minute> minutes;
    std::vector<qs::MarketBreadth::Minute> breadth;
    const auto serverDay = [&](int n) {
        server->Call([&](qs::Server& s) {
            const std::size_t index = s.GetUniverse().Boards(0x10)[0].first;
            minutes = s.History().Minutes(index, n);
            breadth = s.History().Breadth().MinutesOn(0x10, s.History().AxisSessions(0x10), n);
        });
    };
    const intraday::IndexSeries& series = chart.Series();
    serverDay(series.count);
    ASSERT_EQ(int(minutes.size()), series.count);
    ASSERT_EQ(int(breadth.size()), series.count);
    // A minute before the first trade shows the reference, as the chart carries it.
    std::int32_t shown = series.reference;
    for (int i = 0; i < series.count; ++i) {
        const auto at = std::size_t(i);
        if (minutes[at].price > 0) shown = minutes[at].price;
        EXPECT_EQ(series.value[at], shown) << "minute " << i;
        EXPECT_EQ(series.adl[at], breadth[at].adl) << "minute " << i;
        EXPECT_LE(breadth[at].rising + breadth[at].falling, breadth[at].codes) << "minute " << i;
    }
    EXPECT_GT(breadth.back().rising + breadth.back().falling, 0) << "the group has traded by now";

    // A played minute reaches the chart as a push on its own minute.
    const int before = series.count;
    server->GetClock().Advance(60);
    ASSERT_TRUE(PumpUntil([&] { return chart.Series().count == before + 1; }));
    serverDay(before + 1);
    EXPECT_EQ(series.adl[std::size_t(before)], breadth[std::size_t(before)].adl);
}

}  // namespace
