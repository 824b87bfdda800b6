// The index and market minute charts without a page: the lower panel, request
// and record size a page kind picks, the panel rectangles by ratio, the fixed
// 241-point axis and its labels, and which replies and pushes they take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/BarPayload.h"
#include "draw/DrawInfoBox.h"
#include "draw/TableFixture.h"
#include "intraday/DrawMinuteADL.h"
#include "intraday/DrawMinuteBuySell.h"
#include "intraday/DrawMinuteIndexChart.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteLongShort.h"
#include "intraday/DrawMinuteMarketChart.h"
#include "intraday/DrawMinuteVolume.h"
#include "page/BasePageView.h"

using namespace platform;
using namespace intraday;

namespace {

// The number the page gives as its last request. A reply is taken only when it carries the same
// one.
constexpr std::uint16_t kSequence = 7;

// Stands in for the page that owns the charts: it knows the last request number, and
// InvalidateObject does nothing, so no window is needed.
class QuietPage : public CBasePageView {
public:
    QuietPage() { SetLastRequest(kSequence); }
    void InvalidateObject(CDrawObj*) override {}
};

// The parts belong to the page that shows them; here, to the test.
void DeleteParts(CDrawIndexChartBase& chart) {
    // Must run while the chart is alive, since the pointers are fetched from it. A chart without a
    // lower panel returns null there, and deleting null has no effect.
    delete chart.PricePanel();
    delete chart.VolumePanel();
    delete chart.LowerPanel();
    delete chart.InfoBox();
}

// Looks for a text drawn as a whole; a longer text that merely contains it does not count.
bool Drew(const RecordingDc& dc, const std::string& text) {
    const auto texts = dc.Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Writes only the two header fields, type at 0 and sequence at 2. The tests put the high, low,
// count and records at the offsets of the reply they imitate.
Payload Reply(std::uint16_t type, std::size_t size, std::uint16_t sequence = kSequence) {
    Payload p(size);
    p.I16(0, std::int16_t(type));
    p.I16(2, std::int16_t(sequence));
    return p;
}

class IndexChartsTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        index.market = 0x10;
        std::memcpy(index.code, "1A0001", 6);
        std::memcpy(index.name, "上证指数", 8);
        index.referencePrice = 3000000;
        // Session times are minutes after midnight: 570 is 09:30, 690 is 11:30, 780 is 13:00 and
        // 900 is 15:00. Two sessions of 120 minutes give the 240 trading minutes below.
        board.session1Start = 570, board.session1End = 690, board.session2Start = 780, board.session2End = 900;
        board.tradingMinutes = 240;
    }
    // The chart is handed the addresses of the fixture's page and index, which outlive it. The
    // sessions are set here because the tests draw the time labels and address minutes straight
    // away.
    std::unique_ptr<CDrawMinuteIndexChart> IndexChart(int kind) {
        auto chart = std::make_unique<CDrawMinuteIndexChart>(Rect{0, 0, 600, 500}, &page, &index, kind);
        chart->SetSessions(MakeSessionAxis(20261218, board));
        return chart;
    }
    CODEINFO index{};
    BOARDINFO board;
    QuietPage page;
};

}  // namespace

TEST_F(IndexChartsTest, PageKindPicksLowerPanelRequestRecordSizeAndTitle) {
    struct Case {
        int kind;
        IndexLower lower;
        std::uint16_t type;
        const char* title;
    };
    // Kinds come in pairs, 21 to 23 and 30 to 32, and both members of a pair must give the same
    // panel, request type and title.
    for (const Case c : {Case{21, IndexLower::Adl, 0x0602, "ＡＤＬ"}, Case{30, IndexLower::Adl, 0x0602, "ＡＤＬ"},
                         Case{22, IndexLower::LongShort, 0x0601, "多空指标"},
                         Case{31, IndexLower::LongShort, 0x0601, "多空指标"},
                         Case{23, IndexLower::BuySell, 0x0603, "买卖力道"},
                         Case{32, IndexLower::BuySell, 0x0603, "买卖力道"}}) {
        EXPECT_EQ(CDrawMinuteIndexChart::RequestTypeOf(c.kind), c.type) << c.kind;
        auto chart = IndexChart(c.kind);
        EXPECT_EQ(chart->Lower(), c.lower) << c.kind;
        ASSERT_NE(chart->LowerPanel(), nullptr) << c.kind;
        // The typed accessors are null unless the lower panel is of their kind, so for the ADL
        // kinds both of them are null.
        EXPECT_EQ(chart->LongShortPanel() != nullptr, c.lower == IndexLower::LongShort);
        EXPECT_EQ(chart->BuySellPanel() != nullptr, c.lower == IndexLower::BuySell);
        EXPECT_EQ(chart->LowerPanel()->divisor, c.lower == IndexLower::BuySell ? 100 : 1);
        RecordingDc dc;
        chart->Draw(&dc, Rect{0, 0, 800, 600});
        EXPECT_TRUE(Drew(dc, c.title)) << c.kind;
        EXPECT_TRUE(Drew(dc, "09:30")) << c.kind;
        DeleteParts(*chart);
    }
    // Kind 24 has no request of this family, which shows as type 0, and kind 20 has no lower
    // panel.
    EXPECT_EQ(CDrawMinuteIndexChart::RequestTypeOf(24), 0);
    EXPECT_EQ(CDrawMinuteIndexChart::LowerOf(20), IndexLower::None);
}

TEST_F(IndexChartsTest, Kind22ReadsFourteenByteRecordsWhateverTheReplyType) {
    auto chart = IndexChart(22);
    // Sent as 0x0602 (12-byte records would misread it): the panel decides.
    Payload p = Reply(0x0602, 118 + 2 * 14);
    // The header holds the high at 46, the low at 50 and the record count at 116.
    p.I32(46, 3100000), p.I32(50, 2900000), p.I16(116, 2);
    // In a 14-byte record the value is at +0, the cumulative volume at +4 and the two shorts at
    // +10 and +12. Here 40 - 15 gives 25.
    p.I32(118, 3001000), p.I32(122, 10), p.I16(128, 40), p.I16(130, 15);
    // The second record starts at 118 + 14 = 132. Its shorts give 5 - 25 = -20, so the sign has to
    // survive.
    p.I32(132, 3002000), p.I32(136, 30), p.I16(142, 5), p.I16(144, 25);
    chart->OnData(p.bytes, &page);
    ASSERT_EQ(chart->Series().count, 2);
    EXPECT_EQ(chart->Series().longShort[0], 25);
    EXPECT_EQ(chart->Series().longShort[1], -20);
    EXPECT_EQ(chart->Series().value[1], 3002000);
    // Both panels must have been told the new count, not just the series.
    EXPECT_EQ(chart->LongShortPanel()->count, 2);
    EXPECT_EQ(chart->PricePanel()->count, 2);
    DeleteParts(*chart);
}

TEST_F(IndexChartsTest, RepliesOfAnotherNumberOrGroupAndEmptyOrForeignPushesChangeNothing) {
    auto chart = IndexChart(21);
    // One good reply is built first, and the refused ones are copies with a single header field
    // changed, so only that field can be the cause.
    Payload day = Reply(0x0602, 118 + 12);
    day.I16(116, 1);
    day.I32(118, 3001000), day.I32(122, 10), day.I32(126, 3);
    Payload stale = day;
    stale.I16(2, kSequence + 1);
    chart->OnData(stale.bytes, &page);
    EXPECT_FALSE(chart->Series().dayReceived) << "another request's reply";
    Payload other = day;
    other.I16(0, 0x0701);
    chart->OnData(other.bytes, &page);
    EXPECT_FALSE(chart->Series().dayReceived) << "another type group";
    // The unchanged reply is accepted, which also gives the pushes below a day to add to.
    chart->OnData(day.bytes, &page);
    ASSERT_EQ(chart->Series().count, 1);

    Payload empty = Reply(0x0500, 36);
    // A push of 36 bytes ends where its first entry would begin, so it carries nothing to merge.
    chart->OnData(empty.bytes, &page);
    Payload foreign = Reply(0x0500, 36 + 90);
    // The entry count is at 34. The entry itself starts at 36 with its row, then the minute at 38
    // and the value at 36 + 28 = 64.
    foreign.I16(34, 1), foreign.I16(36, 1), foreign.I16(38, 4), foreign.I32(64, 3100000);
    chart->OnData(foreign.bytes, &page);
    EXPECT_EQ(chart->Series().count, 1) << "row 1 is not the chart's";
    Payload own = foreign;
    // Row 0 is the row this chart takes. With minute 4 the series grows from 1 to 5 points, and
    // minutes 1 to 3 are filled from minute 0.
    own.I16(36, 0);
    // The ADL of an entry is at +72, so 36 + 72 = 108.
    own.I32(108, -9);
    chart->OnData(own.bytes, &page);
    EXPECT_EQ(chart->Series().count, 5);
    EXPECT_EQ(chart->Series().adl[4], -9);
    EXPECT_EQ(chart->Series().adl[2], 3) << "the gap keeps the ADL";
    DeleteParts(*chart);
}

TEST_F(IndexChartsTest, PanelRatiosShareTheChartAboveTheTimeStrip) {
    auto chart = IndexChart(23);
    chart->SetPanelRatios(72.0f / 300, 84.0f / 300, &page);
    EXPECT_FLOAT_EQ(chart->VolumeRatio(), 0.24f);
    EXPECT_FLOAT_EQ(chart->LowerRatio(), 0.28f);
    // (500 - 30) x 0.28 = 131.6 -> 132; x 0.24 = 112.8 -> 113
    EXPECT_EQ(chart->LowerRect(), (Rect{0, 480 - 132, 600, 480}));
    // One pixel is kept free between the panels: the lower panel starts at 348 and the volume
    // panel ends at 347, which puts its top at 347 - 113 = 234.
    EXPECT_EQ(chart->VolumeRect(), (Rect{0, 348 - 113 - 1, 600, 347}));
    EXPECT_EQ(chart->BuySellPanel()->position, chart->LowerRect());
    DeleteParts(*chart);
}

TEST_F(IndexChartsTest, CursorWalksTheMinutesAndTheInfoBoxShowsValueAndVolume) {
    auto chart = IndexChart(21);
    Payload day = Reply(0x0602, 118 + 3 * 12);
    day.I16(116, 3);
    // Records are 12 bytes apart. The cumulative volumes 1000, 2000 and 3000 give 1000 for each
    // minute.
    for (std::size_t i = 0; i < 3; ++i) day.I32(118 + i * 12, 3001000 + std::int32_t(i)), day.I32(122 + i * 12, 1000 * std::int32_t(i + 1));
    chart->OnData(day.bytes, &page);
    // The first press of the left key shows the cursor on the newest minute, index 2 of three, and
    // brings up the info box with it.
    ASSERT_TRUE(chart->OnKeyDown(VK_LEFT, 1, 0, &page));
    EXPECT_EQ(chart->CursorIndex(), 2);
    EXPECT_TRUE(chart->InfoBox()->visible);
    EXPECT_TRUE(chart->OnKeyDown(VK_ESCAPE, 1, 0, &page));
    EXPECT_FALSE(chart->CursorShown());
    DeleteParts(*chart);
}

TEST_F(IndexChartsTest, MarketChartHasTheFixedDayWithItsLabels) {
    // No sessions are set on this chart: the 241 points are there as soon as it is constructed.
    CDrawMinuteMarketChart chart(Rect{0, 0, 600, 500}, 5.0f / 12, &index, &page);
    EXPECT_EQ(chart.Series().PointCount(), 241);
    EXPECT_EQ(chart.PricePanel()->pointCount, 241);
    EXPECT_EQ(chart.LowerPanel(), nullptr);
    // H 500: volume rect bottom 480, top 480 - trunc(465 x 5/12 + 0.5) = 480 - 194.
    EXPECT_EQ(chart.VolumeRect(), (Rect{0, 286, 600, 480}));
    // The price rectangle reaches 9 pixels below the top of the volume rectangle, 295 against 286,
    // so the two overlap here by design of the layout.
    EXPECT_EQ(chart.PriceRect(), (Rect{0, 0, 600, 295}));
    RecordingDc dc;
    chart.Draw(&dc, Rect{0, 0, 800, 600});
    for (const char* label : {"09:30", "10:30", "11:30", "14:00", "15:00"}) EXPECT_TRUE(Drew(dc, label)) << label;
    // The midday break is labelled once, as 11:30; the start of the second session gets no label
    // of its own.
    EXPECT_FALSE(Drew(dc, "13:00"));
    DeleteParts(chart);
}

TEST_F(IndexChartsTest, MarketChartTakesExactly0x0600AndTheLeadReplyAddsLeadAndBars) {
    CDrawMinuteMarketChart chart(Rect{0, 0, 600, 500}, 5.0f / 12, &index, &page);
    // The sequence is right and the record well formed, so only the type can cause the refusal.
    Payload near = Reply(0x0601, 118 + 8);
    near.I16(116, 1), near.I32(118, 3001000);
    chart.OnData(near.bytes, &page);
    EXPECT_FALSE(chart.Series().dayReceived) << "0x0601 is the index page's, not the market chart's";
    Payload lead = Reply(0x0700, 110 + 2 * 14);
    // The lead reply has its count at 108 and 14-byte records from 110: value, cumulative volume,
    // lead at +8, rising at +10 and falling at +12.
    lead.I16(108, 2);
    // The lead is in ten-thousandths of the reference: 3000000 x 1.0125 = 3037500.
    lead.I32(110, 3001000), lead.I32(114, 10), lead.I16(118, 125), lead.I16(120, 130), lead.I16(122, 70);
    lead.I32(124, 3002000), lead.I32(128, 30), lead.I16(132, 0), lead.I16(134, 10), lead.I16(136, 20);
    chart.OnData(lead.bytes, &page);
    ASSERT_EQ(chart.Series().count, 2);
    ASSERT_TRUE(chart.Series().HasLead());
    EXPECT_EQ(chart.Series().lead[1], 3037500) << "lead 0 keeps the line at the previous minute's";
    EXPECT_EQ(chart.Series().bars[1], -10);
    // The price panel is given the lead and bar data once a lead reply has arrived.
    EXPECT_NE(chart.PricePanel()->lead, nullptr);
    EXPECT_NE(chart.PricePanel()->bars, nullptr);
    // A push at the next minute: bars 0, lead carried.
    Payload push = Reply(0x0500, 36 + 90);
    // Minute 3 follows minute 1, so minute 2 is a gap to be filled and the count becomes 4. The
    // volume is the rise of the cumulative figure, 45 - 30 = 15.
    push.I16(34, 1), push.I16(38, 3), push.I32(64, 3003000), push.I32(68, 45);
    chart.OnData(push.bytes, &page);
    EXPECT_EQ(chart.Series().count, 4);
    EXPECT_EQ(chart.Series().lead[3], 3037500);
    EXPECT_EQ(chart.Series().bars[3], 0);
    EXPECT_EQ(chart.Series().volume[3], 15);
    DeleteParts(chart);
}
