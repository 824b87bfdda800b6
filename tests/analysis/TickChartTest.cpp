// The tick chart on its own: ticks made from pushed quotes per contract
// kind, the first reply's layout, older ticks in front, pushes with their
// extension, a new trading day, kind 0 told once, lying replies, titles and
// the day labels of the time axis.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "BarPayload.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawTickChart.h"
#include "draw/DrawInfoBox.h"
#include "draw/TableFixture.h"
#include "page/BasePageView.h"
#include "platform/Automation.h"
#include "platform/MessageBox.h"

using namespace platform;

namespace {

CODEINFO Contract() {
    CODEINFO c;
    c.market = 0x01;
    std::memcpy(c.code, "BR2701", 6);
    std::strncpy(c.name, "布伦特", sizeof c.name);
    c.referencePrice = 6200;
    return c;
}

class TickChartTest : public TableFixture {
protected:
    void Make(char kind) {
        Release();
        const CODEINFO info = Contract();
        chart = std::make_unique<CDrawTickChart>(Rect{0, 0, 800, 400}, &page, &info, kind, 0);
        page.SetLastRequest(9);
    }
    // The page would own the panes and the box; here the test does.
    void Release() {
        if (!chart) return;
        delete chart->pricePane;
        delete chart->volumePane;
        delete chart->infoBox;
        chart.reset();
    }
    void TearDown() override {
        Release();
        Automation::Reset();
        Automation::SetEnabled(false);
        TableFixture::TearDown();
    }
    static TICKQUOTE Quote(std::int32_t last, std::int32_t volume, std::int32_t bid, std::int32_t ask,
                           std::int32_t time = 1'800'000'000) {
        TICKQUOTE q;
        q.open = q.high = q.low = q.last = last;
        q.volume = volume;
        q.time = time;
        q.bid = bid;
        q.ask = ask;
        return q;
    }
    // A one-entry push of row 0 with its futures extension.
    static Payload Push(std::int32_t time, std::int32_t last, std::int32_t volume, std::int32_t bid, std::int32_t ask,
                        std::int32_t openInt, std::int32_t prevOpenInt, std::int32_t newPos, std::int16_t row = 0) {
        Payload p = OneQuotePush(9);
        p.I16(36, row);
        p.I32(36 + 28, last);
        p.I32(36 + 32, volume);
        p.I32(36 + 36, time);
        p.I32(36 + 40, bid);
        p.I32(36 + 64, ask);
        p.I32(126 + 8, openInt);
        p.I32(126 + 12, prevOpenInt);
        p.I32(126 + 16, newPos);
        return p;
    }
    // A first reply: quote volume, bid and ask; m minute records; n ticks a second apart.
    static Payload First(std::int32_t volume, std::int32_t bid, std::int32_t ask, int m, int n, int claimed = -1) {
        Payload p = FirstReply(0x89A3, 9, volume, m, n, claimed < 0 ? n : claimed);
        p.I32(260, bid);
        p.I32(284, ask);
        for (int i = 0; i < n; ++i)
            p.Bar(314 + 8 * std::size_t(m) + 28 * std::size_t(i), 1'800'000'000 + i, 6200 + i, 0, 5, 9000);
        return p;
    }
    static Payload Ticks(std::uint16_t type, int n, std::int32_t start, int claimed = -1) {
        Payload p = BarsReply(type, 9, n, claimed < 0 ? n : claimed);
        for (int i = 0; i < n; ++i) p.Bar(36 + 28 * std::size_t(i), start + i, 6100 + i, 0, 3, 9000);
        return p;
    }

    CBasePageView page;
    std::unique_ptr<CDrawTickChart> chart;
};

TEST_F(TickChartTest, TicksFromQuotesByKind) {
    struct Case {
        char kind;
        std::int32_t lastVolume, prevBid, prevAsk;
        BARRECORD before;
        TICKQUOTE q;
        bool made;
        std::int32_t open, volume, high;
        char side;
    } cases[] = {
        // '1': volume 1,250 after 1,200 at the previous bid: 50 at 'B'.
        {'1', 1200, 6250, 6253, {}, Quote(6250, 1250, 6249, 6252), true, 6250, 50, 0, 'B'},
        {'1', 1200, 6250, 6253, {}, Quote(6251, 1200, 6249, 6252), false, 0, 0, 0, 0},
        // Between the previous bid and ask: no side; at or above the ask: 'S'.
        {'2', 100, 6250, 6253, {}, Quote(6251, 110, 6249, 6252), true, 6251, 10, 0, '-'},
        {'2', 100, 6250, 6253, {}, Quote(6253, 110, 6249, 6254), true, 6253, 10, 0, 'S'},
        // A crossed previous book gives no side.
        {'1', 100, 6255, 6250, {}, Quote(6240, 101, 6239, 6241), true, 6240, 1, 0, '-'},
        // '@': the same bid and ask add nothing; a new ask is a tick of bid and ask.
        {'@', 0, 0, 0, {0, 6250, 0, 0, 0, 6253, 0}, Quote(6251, 300, 6250, 6253), false, 6250, 6253, 0, 0},
        {'@', 0, 0, 0, {0, 6250, 0, 0, 0, 6253, 0}, Quote(6251, 300, 6250, 6254), true, 6250, 6254, 0, 0},
        {'@', 0, 0, 0, {}, Quote(6251, 300, 0, 6254), false, 0, 0, 0, 0},
        // 'A': the mid price in integer division, the bid in high.
        {'A', 0, 0, 0, {}, Quote(6251, 300, 6250, 6253), true, 6252, 6253, 6250, 0},
        // A falling day volume is a new day: the first trade counts whole.
        {'1', 90000, 6250, 6253, {}, Quote(6251, 30, 6250, 6252), true, 6251, 30, 0, '-'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.q.volume << " " << c.q.ask);
        Make(c.kind);
        chart->lastVolume = c.lastVolume;
        chart->prevBid = c.prevBid;
        chart->prevAsk = c.prevAsk;
        BARRECORD r = c.before;
        EXPECT_EQ(chart->MakeTickRecord(r, c.q), c.made);
        if (!c.made) {
            EXPECT_EQ(r.time, c.before.time);
            continue;
        }
        EXPECT_EQ(r.open, c.open);
        EXPECT_EQ(r.volume, c.volume);
        EXPECT_EQ(r.close, c.q.volume);
        EXPECT_EQ(r.time, c.q.time);
        if (c.kind == 'A') {
            EXPECT_EQ(r.high, c.high);
        }
        if (c.side) {
            EXPECT_EQ(char(std::uint32_t(r.low) >> 24), c.side);
        }
        EXPECT_EQ(chart->prevAsk, c.q.ask);
    }
}

TEST_F(TickChartTest, FirstReplyThenPushesBecomeTicksWithTheirExtension) {
    Make('1');
    EXPECT_EQ(chart->pricePane->barSpacing, 4);  // the tick zoom starts at spacing 4
    chart->OnData(First(5000, 6210, 6212, 3, 4).bytes, &page);
    ASSERT_EQ(chart->TickCount(), 4);
    EXPECT_EQ(chart->Ticks()[0].open, 6200);
    EXPECT_EQ(chart->lastVolume, 5000);
    EXPECT_EQ(chart->prevBid, 6210);
    EXPECT_EQ(chart->TakeBarsReceived(), 4);
    EXPECT_EQ(chart->cursorBar, 3);
    chart->OnData(Push(1'800'000'100, 6212, 5020, 6211, 6213, 9012, 8000, 7).bytes, &page);
    ASSERT_EQ(chart->TickCount(), 5);
    const BARRECORD& t = chart->Ticks().back();
    EXPECT_EQ(t.volume, 20);
    EXPECT_EQ(t.close, 5020);
    EXPECT_EQ(t.extra, 9012);
    EXPECT_EQ(t.high, 12);  // against the tick before it, open interest 9,000
    EXPECT_EQ(t.low & 0xFFFF, 7);
    EXPECT_EQ(char(std::uint32_t(t.low) >> 24), 'S');
    // Another row's entry, or another request's push, adds nothing.
    chart->OnData(Push(1'800'000'101, 6213, 5030, 6211, 6213, 9012, 8000, 1, 3).bytes, &page);
    Payload stale = Push(1'800'000'101, 6213, 5030, 6211, 6213, 9012, 8000, 1);
    stale.I16(2, 8);
    chart->OnData(stale.bytes, &page);
    EXPECT_EQ(chart->TickCount(), 5);
}

TEST_F(TickChartTest, OlderTicksGoInFrontAndKeepTheVolumeThePushesCountFrom) {
    Make('1');
    chart->OnData(First(5000, 6210, 6212, 0, 2).bytes, &page);
    chart->SetCursor(1, &page);
    chart->OnData(Ticks(0x89A2, 3, 1'799'990'000).bytes, &page);
    ASSERT_EQ(chart->TickCount(), 5);
    EXPECT_EQ(chart->Ticks()[0].time, 1'799'990'000);
    EXPECT_EQ(chart->cursorBar, 4);
    EXPECT_EQ(chart->lastVolume, 5000);
    chart->OnData(Ticks(0x89A1, 1, 1'799'980'000).bytes, &page);
    EXPECT_EQ(chart->lastVolume, 0);
    // Then the first push only tells the day's volume.
    chart->OnData(Push(1'800'000'100, 6212, 5020, 6211, 6213, 9012, 8000, 7).bytes, &page);
    EXPECT_EQ(chart->TickCount(), 6);
    EXPECT_EQ(chart->lastVolume, 5020);
}

TEST_F(TickChartTest, LyingAndShortRepliesAreReadOnlyAsFarAsTheyGo) {
    Make('1');
    chart->OnData(First(5000, 6210, 6212, 2, 2, 500).bytes, &page);
    EXPECT_EQ(chart->TickCount(), 2);
    Payload shortFirst(200);
    shortFirst.I16(0, std::int16_t(0x89A3));
    shortFirst.I16(2, 9);
    chart->OnData(shortFirst.bytes, &page);
    chart->OnData(Ticks(0x89A2, 0, 0, -5).bytes, &page);
    Payload lyingMinutes = First(5000, 6210, 6212, 0, 1);
    lyingMinutes.I16(310, 30000);
    chart->OnData(lyingMinutes.bytes, &page);
    Payload shortPush = Push(1, 6212, 5020, 6211, 6213, 9012, 8000, 7);
    shortPush.bytes.resize(60);
    chart->OnData(shortPush.bytes, &page);
    EXPECT_EQ(chart->TickCount(), 2);
}

TEST_F(TickChartTest, KindZeroIsToldOnceAndTakesNoPushedTicks) {
    int boxes = 0;
    std::string text;
    Automation::SetEnabled(true);
    Automation::OnMessageBox([&](const MessageBoxCall& call) {
        ++boxes;
        text = call.text;
        return IDOK;
    });
    Make(0);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(text, "Error Tick Tu ");
    chart->lastVolume = 100;
    for (int i = 1; i <= 3; ++i) chart->OnData(Push(i, 6212, 100 + i, 6211, 6213, 0, 0, 0).bytes, &page);
    EXPECT_EQ(chart->TickCount(), 0);
    EXPECT_EQ(boxes, 1);
}

TEST_F(TickChartTest, TitlesByKind) {
    const struct {
        char kind;
        const char* tail;
    } titles[] = {{'1', " TICK 即时走势 均价、成交量、持仓量"}, {'@', " TICK 即时走势 叫买线、叫卖线"},
                  {'2', " TICK 即时走势 均价、成交量"}};
    for (const auto& t : titles) {
        Make(t.kind);
        RecordingDc dc(800, 400);
        chart->DrawTitleStrip(&dc);
        EXPECT_NE(FindText(dc.Records(), std::string("布伦特") + t.tail), nullptr) << t.kind;
    }
}

TEST_F(TickChartTest, DayLabelsAndTickTimes) {
    Make('1');
    const std::int32_t day1 = std::int32_t(Local(2026, 12, 17, 14, 59));
    const std::int32_t day2 = std::int32_t(Local(2026, 12, 18, 9, 1));
    Payload p(36 + 28 * 3);
    p.I16(0, std::int16_t(0x89A1));
    p.I16(2, 9);
    p.I16(34, 3);
    p.Bar(36, day1, 6200, 0, 1, 1);
    p.Bar(64, day1 + 30, 6200, 0, 1, 1);
    p.Bar(92, day2, 6200, 0, 1, 1);
    chart->OnData(p.bytes, &page);
    std::string label;
    EXPECT_EQ(chart->FindDayBoundary(0, label), 0);
    EXPECT_EQ(label, "17");
    EXPECT_EQ(chart->FindDayBoundary(1, label), 2);
    EXPECT_EQ(label, "18");
    EXPECT_EQ(chart->FindDayBoundary(3, label), -2);
    EXPECT_EQ(CDrawTickChart::MakeTickTime(day2), 12180901);
}

}  // namespace
