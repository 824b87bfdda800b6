// The one-day chart beside a stock's K-line chart, fed by hand-made replies:
// today's series from a first bar reply, pushes with gap minutes, a past day
// from the page's own day request that freezes pushes, and short or lying
// replies that leave it as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "analysis/BarPayload.h"
#include "draw/TableFixture.h"
#include "intraday/DrawMinuteDayChart.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteVolume.h"
#include "page/BasePageView.h"
#include "platform/RecordingDc.h"

using namespace platform;

namespace {

// Every hand-made reply carries this number at offset 2, and SetUp gives the same number to the
// page as its last request. A reply whose number differs is expected to leave the chart as it was.
constexpr std::uint16_t kSequence = 77;
constexpr std::int32_t kToday = 20261218;

// Pins the trade date, so the tests can tell today's series from a past day without depending on
// the day they run.
class TestDayChart : public CDrawMinuteDayChart {
public:
    using CDrawMinuteDayChart::CDrawMinuteDayChart;
    std::int32_t tradeDate = kToday;

protected:
    std::int32_t TradeDate() const override { return tradeDate; }
};

using MinuteList = std::vector<std::pair<std::int32_t, std::int32_t>>;  // price, cumulative volume

// A first bar reply in the futures layout: quote high and low, the lot, the
// minute records and no bars; `claimed` minutes announced.
Payload FirstReply(std::uint16_t type, const MinuteList& minutes, int claimed = -1) {
    // The records start at offset 314 and take 8 bytes each, a price and then the volume traded
    // since the day began, so the payload ends exactly after the last real record.
    Payload p(314 + 8 * minutes.size());
    p.I16(0, std::int16_t(type));
    p.I16(2, std::int16_t(kSequence));
    p.I32(240, 1100);
    p.I32(244, 950);
    p.I16(308, 100);
    // A negative claim announces the true number of records. Passing 30 with three records makes
    // the announced count larger than the payload can hold.
    p.I16(310, std::int16_t(claimed < 0 ? int(minutes.size()) : claimed));
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        p.I32(314 + 8 * i, minutes[i].first);
        p.I32(318 + 8 * i, minutes[i].second);
    }
    return p;
}

Payload DayReply(std::int32_t date, std::int32_t reference, const MinuteList& minutes) {
    // The head is 44 bytes and each record takes 20, of which only the first two words are set
    // here: price and cumulative volume.
    Payload p(44 + 20 * minutes.size());
    p.I16(0, std::int16_t(0x0F00));
    p.I16(2, std::int16_t(kSequence));
    p.I32(34, date);
    p.I32(38, reference);
    p.I16(42, std::int16_t(minutes.size()));
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        p.I32(44 + 20 * i, minutes[i].first);
        p.I32(48 + 20 * i, minutes[i].second);
    }
    return p;
}

// One pushed entry: row 0, the minute, last, cumulative volume, day amount, high, low.
Payload Push(std::int16_t minute, std::int32_t last, std::int32_t volume, std::int32_t amount) {
    // The entry begins at offset 36, so the minute lies 2 bytes into it and the prices start 20
    // bytes in.
    Payload p(36 + 90);
    p.I16(0, 0x0500);
    p.I16(2, std::int16_t(kSequence));
    p.I16(34, 1);
    p.I16(38, minute);
    p.I32(36 + 20, 1200);
    p.I32(36 + 24, 900);
    p.I32(36 + 28, last);
    p.I32(36 + 32, volume);
    p.I32(36 + 36, amount);
    return p;
}

class MinuteDayChartTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Must match the number in the replies, or OnData would ignore them.
        page.SetLastRequest(kSequence);
        Make(0x11);
    }
    void Make(std::uint8_t market) {
        // A test may call Make again for another market, so the panels of the earlier chart are
        // released first.
        Drop();
        contract.market = market;
        std::memcpy(contract.code, "600000", 6);
        contract.referencePrice = 1000;
        chart = std::make_unique<TestDayChart>(Rect{0, 0, 300, 217}, nullptr, &contract);
        intraday::SessionAxis axis;
        // Three points in the first session and six in all: valid minutes run from 0 to 5, which
        // is the limit that the oversized replies and the late push run into.
        axis.session1Points = 3;
        axis.pointCount = 6;
        chart->SetSessions(axis);
        chart->SetContract(&contract, nullptr);
    }
    void Drop() {
        if (!chart) return;
        // The panels are reached through the chart, so they have to be deleted before it is reset.
        // Before the first Make there is no chart and the early return applies.
        delete chart->PricePanel();
        delete chart->VolumePanel();
        chart.reset();
    }
    void TearDown() override {
        Drop();
        TableFixture::TearDown();
    }
    // The series arrays can be longer than the filled part, so comparisons stop at count. The
    // array must hold at least count values.
    std::vector<std::int32_t> Head(const std::vector<std::int32_t>& v) const {
        return std::vector<std::int32_t>(v.begin(), v.begin() + chart->count);
    }

    CBasePageView page;
    CODEINFO contract{};
    // Declared after contract, whose address the chart is given, so the chart is destroyed first.
    std::unique_ptr<TestDayChart> chart;
};

}  // namespace

TEST_F(MinuteDayChartTest, PanelsShareTheHeightWithoutATimeStrip) {
    // (217 - 17) x 0.4 = 80 pixels of volume above the last pixel row.
    EXPECT_EQ(chart->volumeRect, (Rect{0, 216 - 80, 300, 216}));
    // The price panel reaches 10 pixels further down by its bottom margin: 145 - 10 = 135, so its
    // plot ends one pixel above the volume panel's top at 136.
    EXPECT_EQ(chart->priceRect, (Rect{0, 0, 300, 136 - 1 + 10}));
    EXPECT_EQ(chart->PricePanel()->margins, (Rect{50, 16, 1, 10}));
    EXPECT_EQ(chart->date, kToday);
}

TEST_F(MinuteDayChartTest, TodayFromTheFirstReplyWithGapMinutesAndTheRunningAverage) {
    // The gap minute repeats the price 1000, and its zero volume does not become the new base:
    // minute 2 trades 300 - 100 = 200. The last minute has a price but no cumulative volume, so it
    // counts as 0 traded, not -300, and the average stays.
    chart->OnData(FirstReply(0x0913, {{1000, 100}, {0, 0}, {1010, 300}, {1020, 0}}).bytes, &page);
    ASSERT_EQ(chart->count, 4);
    EXPECT_EQ(Head(chart->price), (std::vector<std::int32_t>{1000, 1000, 1010, 1020}));
    EXPECT_EQ(Head(chart->volume), (std::vector<std::int32_t>{100, 0, 200, 0}));
    // (1000 x 100 + 1010 x 200) / 300 = 1006.67
    EXPECT_EQ(Head(chart->average), (std::vector<std::int32_t>{1000, 1000, 1007, 1007}));
    EXPECT_EQ(chart->VolumePanel()->divisor, 100) << "the lot";
    EXPECT_EQ(chart->PricePanel()->count, 4);

    chart->OnData(FirstReply(0x0912, {{2000, 5}}).bytes, &page);
    EXPECT_EQ(chart->count, 4) << "older bars carry no minutes";
    Payload other = FirstReply(0x0913, {{2000, 5}});
    // The type is one that was accepted above, so only the changed number can be the reason for
    // ignoring this reply.
    other.I16(2, kSequence + 1);
    chart->OnData(other.bytes, &page);
    EXPECT_EQ(chart->price[0], 1000) << "another request's reply";
}

TEST_F(MinuteDayChartTest, MinutesComeOnlyFromTheFuturesLayoutAndThePayload) {
    chart->OnData(FirstReply(0x0920, {{1000, 100}, {1001, 200}, {1002, 300}}, 30).bytes, &page);
    EXPECT_EQ(chart->count, 3) << "a count beyond the payload";
    // A later first reply replaces the series, here growing it from three minutes to six.
    chart->OnData(FirstReply(0x0920, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}).bytes, &page);
    EXPECT_EQ(chart->count, 6) << "no more than the day's points";
    chart->OnData(std::span<const std::uint8_t>(FirstReply(0x0920, {}).bytes).first(312), &page);
    EXPECT_EQ(chart->count, 6) << "too short for its minute count";

    // Only the low digit of the market changes from the 0x11 used by SetUp. The new chart starts
    // empty, so a count of 0 shows that the reply added nothing.
    Make(0x10);
    chart->OnData(FirstReply(0x0920, {{1000, 100}}).bytes, &page);
    EXPECT_EQ(chart->count, 0) << "a board-0 stock's first reply has the stock layout";
    // The same records with the top bit set in the type are read, although the contract has not
    // changed.
    chart->OnData(FirstReply(0x8920, {{1000, 100}}).bytes, &page);
    EXPECT_EQ(chart->count, 1) << "a futures word has the futures layout";
}

TEST_F(MinuteDayChartTest, PushesUpdateTheLastMinuteOrFillTheGapUpToTheirs) {
    chart->OnData(FirstReply(0x0920, {{1000, 100}, {1010, 300}}).bytes, &page);
    chart->OnData(Push(1, 1020, 400, 412000).bytes, &page);
    EXPECT_EQ(Head(chart->price), (std::vector<std::int32_t>{1000, 1020}));
    // The volume of the updated minute is taken again from the minute before it: 400 - 100 = 300
    // replaces the earlier 200.
    EXPECT_EQ(Head(chart->volume), (std::vector<std::int32_t>{100, 300}));
    // amount x divisor / volume: 412000 x 1000 / 400
    EXPECT_EQ(chart->average[1], 1030000);

    chart->OnData(Push(1, 0, 400, 400000).bytes, &page);
    EXPECT_EQ(chart->price[1], 1020) << "a last price of 0 updates only the average";
    EXPECT_EQ(chart->volume[1], 300);
    EXPECT_EQ(chart->average[1], 1000000);

    // Minutes 2 and 3 are filled with the price and average of minute 1 and no volume, so minute 4
    // receives only 450 - 400 = 50.
    chart->OnData(Push(4, 1030, 450, 460000).bytes, &page);
    ASSERT_EQ(chart->count, 5);
    EXPECT_EQ(Head(chart->price), (std::vector<std::int32_t>{1000, 1020, 1020, 1020, 1030}));
    EXPECT_EQ(Head(chart->volume), (std::vector<std::int32_t>{100, 300, 0, 0, 50}));
    EXPECT_EQ(chart->average[2], 1000000);
    EXPECT_EQ(chart->average[3], 1000000);

    chart->OnData(Push(6, 1040, 500, 500000).bytes, &page);
    EXPECT_EQ(chart->count, 5) << "a minute past the day's points";
}

TEST_F(MinuteDayChartTest, APastDayFromItsOwnRequestFreezesPushesAndShowsItsDate) {
    chart->OnData(FirstReply(0x0920, {{1000, 100}}).bytes, &page);
    const Payload past = DayReply(20261215, 900, {{910, 10}, {0, 0}, {905, 30}});
    chart->OnData(past.bytes, &page);
    EXPECT_EQ(chart->date, kToday) << "the login's server block carries the same type";
    chart->ExpectDayReply(kSequence);
    // The very bytes ignored a moment ago are accepted once the chart has been told to expect a
    // day reply with this number.
    chart->OnData(past.bytes, &page);
    EXPECT_EQ(chart->date, 20261215);
    EXPECT_EQ(Head(chart->price), (std::vector<std::int32_t>{910, 910, 905}));
    // (910 x 10 + 905 x 20) / 30 = 906.67, rounded to 907. The quiet minute keeps 910.
    EXPECT_EQ(Head(chart->average), (std::vector<std::int32_t>{910, 910, 907}));
    // The reference comes from the reply, not from the contract, which has 1000.
    EXPECT_EQ(chart->PricePanel()->reference, 900);
    // One reply uses up the expectation.
    EXPECT_FALSE(chart->AwaitsDayReply());

    // Minute 5 lies within the six points, so only the past date can keep this push out.
    chart->OnData(Push(5, 1200, 900, 900000).bytes, &page);
    EXPECT_EQ(chart->count, 3) << "today's pushes leave a past day alone";
    RecordingDc dc;
    chart->Draw(&dc, chart->position);
    EXPECT_NE(FindText(dc.Records(), "20261215"), nullptr);

    // Setting the contract again, even the same one, drops the past day and returns to an empty
    // today.
    chart->SetContract(&contract, nullptr);
    EXPECT_EQ(chart->date, kToday);
    EXPECT_EQ(chart->count, 0);
}

TEST_F(MinuteDayChartTest, APastDayWithMoreRecordsThanPointsFillsOnlyThePoints) {
    chart->ExpectDayReply(kSequence);
    MinuteList many;
    // Prices 900 to 908 for nine minutes: the sixth and last point must hold 905, and the three
    // records after it are dropped.
    for (int i = 0; i < 9; ++i) many.push_back({900 + i, 10 * (i + 1)});
    Payload reply = DayReply(20261216, 900, many);
    chart->OnData(reply.bytes, &page);
    EXPECT_EQ(chart->count, 6);
    EXPECT_EQ(chart->price[5], 905);
}
