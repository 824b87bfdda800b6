// K-line charts on a test page against the in-process server: both first
// reply layouts, paging back to the end of the history without gap or
// duplicate, pushes on the test clock merged into the last bar or starting
// the next (five-minute futures, a 15-minute stock index, days, weeks and
// months), and the day request of a cursor bar answered with its minutes.
#include <cstring>
#include <ostream>

#include "BarHistory.h"
#include "SessionFixture.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "draw/DrawInfoBox.h"
#include "session/RequestSequence.h"

namespace {

constexpr std::uint32_t kBrent = 3107;

// Keeps the one-day replies that reach the page, as the page's one-day chart would take them.
class DayReplies : public CDrawObj {
public:
    void OnData(ReplyBytes reply, CBasePageView* page) override {
        if (AcceptsReply(reply, page, 0x0F00)) replies.emplace_back(reply.begin(), reply.end());
    }
    std::vector<Bytes> replies;
};

class KLineEndToEndTest : public SessionTest {
protected:
    void Place(std::size_t contract = kBrent, int period = 8, char kind = '1') {
        page.SetPane(0, 1);
        ThePaneGrid().Slot(0, 1).view = &page;
        const qs::Universe universe(options.seed, options.clockStart);
        const qs::Instrument& c = universe.Contracts()[contract];
        info.market = c.market;
        std::memset(info.code, ' ', sizeof info.code);
        std::memcpy(info.code, c.code.data(), std::min(c.code.size(), sizeof info.code));
        chart = new CDrawKLineChart(platform::Rect{0, 0, 900, 500}, &page, &info, 20, period, kind, 0);
        for (CDrawObj* o : std::initializer_list<CDrawObj*>{chart, chart->pricePane, chart->volumePane,
                                                           chart->indicatorPane, chart->infoBox})
            page.AddObject(o);
    }
    void TearDown() override {
        ThePaneGrid().Slot(0, 1).view = nullptr;
        SessionTest::TearDown();
    }
    // A bar request of the futures page (by contract index) or of a stock
    // page (by key); its number becomes the page's.
    void Ask(std::uint16_t word, std::int16_t count, std::uint32_t contract = kBrent) {
        const std::uint16_t sequence = NextRequestSequence();
        page.SetLastRequest(sequence);
        Bytes request(19, 0);
        std::memcpy(&request[0], &word, 2);
        std::memcpy(&request[2], &sequence, 2);
        std::memcpy(&request[4], &count, 2);
        if (word & 0x8000) {
            request[12] = 0x01;
            std::memcpy(&request[13], &contract, 4);
        } else {
            request[12] = info.market;
            std::memcpy(&request[13], info.code, 6);
        }
        ASSERT_GT(frame->SendRequest(request, &page), 0);
    }
    qs::PriceModel::Quote Quote(std::size_t contract) {
        qs::PriceModel::Quote q;
        server->Call([&](qs::Server& s) { q = s.Prices().At(contract); });
        return q;
    }
    // The trades of every contract up to a clock time, as the server's model plays them.
    struct PlayedMarket {
        explicit PlayedMarket(const qs::Options& o, std::time_t to)
            : universe(o.seed, o.clockStart), history(universe), prices(universe, o.seed, o.clockStart, &history) {
            prices.AdvanceTo(to);
        }
        qs::Universe universe;
        qs::MarketHistory history;
        qs::PriceModel prices;
    };
    CODEINFO info;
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

// A five-minute futures chart: a trade at 10:04:59 merges into the bar of
// 10:00, one at 10:05:00 starts the bar of 10:05.
TEST_F(KLineEndToEndTest, FiveMinuteFuturesPushesMergeUntilTheBarEndsThenStartABar) {
    options.clockStart = *qs::ParseClock("2026-12-18T10:04:00");
    const std::time_t before = *qs::ParseClock("2026-12-18T10:04:59"), at = before + 1;
    // A term month that trades in both seconds.
    const PlayedMarket played(options, at);
    std::uint32_t contract = 0;
    qs::MarketHistory::Deal last{}, first{};
    for (std::uint32_t c = kBrent; c < kBrent + 40 && contract == 0; ++c) {
        std::vector<qs::MarketHistory::Deal> deals;
        for (const auto& d : played.history.Deals(c))
            if (d.time >= before) deals.push_back(d);
        if (deals.size() == 2 && deals[0].time == before && deals[1].time == at) {
            contract = c;
            last = deals[0];
            first = deals[1];
        }
    }
    ASSERT_NE(contract, 0u) << "no month trades at both 10:04:59 and 10:05:00";
    StartServer();
    ASSERT_TRUE(LogIn());
    Place(contract, 3, '1');
    Ask(0x8933, -100, contract);
    ASSERT_TRUE(PumpUntil([&] { return chart->BarCount() == 100; }));
    const std::int32_t ten = std::int32_t(*qs::ParseClock("2026-12-18T10:00:00"));
    ASSERT_EQ(chart->Bars().back().time, ten);
    ASSERT_EQ(chart->Bars()[98].time, ten - 300);

    server->GetClock().Advance(59);
    ASSERT_TRUE(PumpUntil([&] { return chart->lastVolume == last.volume; }));
    EXPECT_EQ(chart->BarCount(), 100);
    EXPECT_EQ(chart->Bars().back().time, ten);
    EXPECT_EQ(chart->Bars().back().close, last.price);

    server->GetClock().Advance(1);
    ASSERT_TRUE(PumpUntil([&] { return chart->BarCount() == 101; }));
    const BARRECORD& bar = chart->Bars().back();
    EXPECT_EQ(bar.time, ten + 300);
    EXPECT_EQ(bar.open, first.price);
    EXPECT_EQ(bar.close, first.price);
    EXPECT_EQ(bar.volume, first.volume - last.volume);
    EXPECT_EQ(chart->Bars()[99].close, last.price);
}

// A 15-minute chart of a stock index whose last bar is dated minute 3: the
// pushes of minute 15 merge into it, minute 16 starts the next.
TEST_F(KLineEndToEndTest, FifteenMinuteStockIndexMergesMinuteFifteenAndStartsABarAtSixteen) {
    options.clockStart = *qs::ParseClock("2026-12-18T09:33:30");
    const qs::Universe universe(options.seed, options.clockStart);
    const std::size_t index = universe.Boards(0x20)[0].first;
    StartServer();
    ASSERT_TRUE(LogIn());
    Place(index, 4, 0);
    Ask(0x0943, -50);
    ASSERT_TRUE(PumpUntil([&] { return chart->BarCount() == 50; }));
    EXPECT_EQ(chart->Bars().back().time, 12180933);
    EXPECT_EQ(chart->Bars()[48].time, 12171500) << "yesterday's last";
    EXPECT_EQ(chart->lastVolume, Quote(index).volume);

    server->GetClock().Advance(746);  // 09:45:56
    ASSERT_TRUE(PumpUntil([&] { return chart->lastVolume == Quote(index).volume && chart->Bars().back().time == 12180945; }));
    EXPECT_EQ(chart->BarCount(), 50);
    EXPECT_EQ(chart->Bars().back().close, Quote(index).last);

    server->GetClock().Advance(60);  // 09:46:56
    ASSERT_TRUE(PumpUntil([&] { return chart->BarCount() == 51; }));
    EXPECT_EQ(chart->Bars().back().time, 12180946);
    EXPECT_EQ(chart->Bars().back().close, chart->Bars().back().open);
}

// Enter on a stock chart's cursor bar asks for the minutes of its day, here
// in the MMDDhhmm form of a 15-minute bar, and the server answers them.
TEST_F(KLineEndToEndTest, EnterOnAFifteenMinuteBarAnswersTheMinutesOfItsDay) {
    const qs::Universe universe(options.seed, options.clockStart);
    const std::size_t stock = universe.Boards(0x20)[1].first;
    StartServer();
    ASSERT_TRUE(LogIn());
    Place(stock, 4, 0);
    auto* recorder = new DayReplies;
    page.AddObject(recorder);
    Ask(0x0943, -40);
    ASSERT_TRUE(PumpUntil([&] { return chart->BarCount() == 40; }));
    // The cursor appears on the last bar and walks back to yesterday's last.
    int yesterday = 39;
    while (yesterday > 0 && chart->Bars()[std::size_t(yesterday)].time / 10000 != 1217) --yesterday;
    ASSERT_EQ(yesterday, 35) << "four bars today by 10:30";
    for (int i = 0; i < 1 + 39 - yesterday; ++i) page.OnKeyCommand(platform::VK_LEFT, 1, 0);
    ASSERT_EQ(chart->cursorBar, yesterday);
    ASSERT_EQ(chart->Bars()[std::size_t(yesterday)].time, 12171500);
    EXPECT_TRUE(page.OnKeyCommand(platform::VK_RETURN, 1, 0));
    ASSERT_TRUE(PumpUntil([&] { return !recorder->replies.empty(); }));
    const Bytes& reply = recorder->replies.front();
    const ByteReader in(reply);
    EXPECT_EQ(*in.I32(34), 20261217);
    ASSERT_EQ(*in.I16(42), 241);
    ASSERT_EQ(reply.size(), 44u + 241 * 20);
    std::int32_t reference = 0, close = 0;
    server->Call([&](qs::Server& s) {
        const auto days = qs::DailyBars(s.GetUniverse(), stock, s.Prices().At(stock), s.GetOptions().seed);
        reference = days[days.size() - 3].close;
        close = s.Prices().At(stock).prevClose;
    });
    EXPECT_EQ(*in.I32(38), reference);
    EXPECT_EQ(*in.I32(44 + 240 * 20), close) << "yesterday closes at the previous close";
    std::int32_t volume = 0;
    for (int i = yesterday - 15; i <= yesterday; ++i) volume += chart->Bars()[std::size_t(i)].volume;
    EXPECT_EQ(*in.I32(44 + 240 * 20 + 4), volume) << "the day's cumulative volume is its sixteen 15-minute bars'";

    // The bar subscription's pushes still reach the chart after the day's minutes came.
    const std::int32_t lastBar = chart->Bars().back().time;
    server->GetClock().Advance(16 * 60);
    EXPECT_TRUE(PumpUntil([&] { return chart->Bars().back().time > lastBar; }));
}

// Day, week and month charts: pushes merge into today's bar, which stays of its period.
struct LongPeriodCase {
    std::uint16_t word;
    int period;
    bool stock;
};

void PrintTo(const LongPeriodCase& c, std::ostream* os) { *os << "word 0x" << std::hex << c.word; }

class KLineLongPeriodTest : public KLineEndToEndTest, public ::testing::WithParamInterface<LongPeriodCase> {};

TEST_P(KLineLongPeriodTest, PushesMergeIntoTodaysBar) {
    const LongPeriodCase k = GetParam();
    const qs::Universe universe(options.seed, options.clockStart);
    const std::size_t contract = k.stock ? universe.Boards(0x20)[1].first : kBrent;
    StartServer();
    ASSERT_TRUE(LogIn());
    Place(contract, k.period, k.stock ? 0 : '1');
    Ask(k.word, -30, std::uint32_t(contract));
    ASSERT_TRUE(PumpUntil([&] { return chart->BarCount() == 30; }));
    const BARRECORD today = chart->Bars().back();
    // A stock's week and month are dated their last trading day so far, the
    // futures' at 01:00 of their first day.
    const char* start = k.period == 8 ? "2026-12-18T01:00:00" : k.period == 9 ? "2026-12-14T01:00:00" : "2026-12-01T01:00:00";
    EXPECT_EQ(today.time, k.stock ? 20261218 : std::int32_t(*qs::ParseClock(start)));
    const std::int64_t replyVolume = chart->lastVolume;
    ASSERT_GT(replyVolume, 0);
    server->GetClock().Advance(120);
    ASSERT_TRUE(PumpUntil([&] { return chart->lastVolume != replyVolume && chart->lastVolume == Quote(contract).volume; }));
    const auto q = Quote(contract);
    const BARRECORD merged = chart->Bars().back();
    EXPECT_EQ(chart->BarCount(), 30);
    EXPECT_EQ(merged.open, today.open);
    EXPECT_EQ(merged.close, q.last);
    EXPECT_EQ(merged.high, std::max(today.high, q.high));
    EXPECT_EQ(merged.low, std::min(today.low, q.low));
    // The merged bar counts the day's volume since the reply, a stock in lots.
    const std::int64_t lot = k.stock ? 100 : 1;
    EXPECT_EQ(merged.volume - today.volume, q.volume / lot - replyVolume / lot);
    if (k.period == 8) {
        EXPECT_EQ(merged.volume, q.volume / lot) << "today's bar is the live quote";
    }
}

INSTANTIATE_TEST_SUITE_P(Periods, KLineLongPeriodTest,
                         ::testing::Values(LongPeriodCase{0x8983, 9, false}, LongPeriodCase{0x8993, 10, false},
                                           LongPeriodCase{0x0920, 8, true}, LongPeriodCase{0x0983, 9, true},
                                           LongPeriodCase{0x0993, 10, true}),
                         [](const ::testing::TestParamInfo<LongPeriodCase>& info) {
                             return std::string(info.param.stock ? "Stock" : "Futures") +
                                    (info.param.period == 8 ? "Day" : info.param.period == 9 ? "Week" : "Month");
                         });

}  // namespace
