// The stock groups' breadth minute by minute: counts against the reference,
// the lead, the advance/decline line and the group totals, worked out here by
// hand from a few trades and from a short played day.
#include <gtest/gtest.h>

#include <cmath>

#include "MarketHistory.h"
#include "Options.h"
#include "PriceModel.h"

namespace {

const qs::Universe& TheUniverse() {
    static const qs::Universe universe(3, *qs::ParseClock("2026-12-18T10:30:00"));
    return universe;
}

std::time_t At(const char* clock) { return *qs::ParseClock(std::string("2026-12-18T") + clock); }

}  // namespace

TEST(MarketBreadth, ALeadOfZeroIsSentAsPlusOrMinusOne) {
    struct Case {
        std::int64_t sum, codes;
        int lead;
    };
    const Case cases[] = {
        {0, 100, 1},               // nothing moved: a true 0
        {-40, 100, -1},            // below half a unit, falling
        {12500 * 100, 100, 125},   // 1.25 % on average
        {-7000 * 100 * 3, 3, -7000},
        {1000000LL * 1000, 10, 32767},  // clamped to the field
        {500, 0, 0},               // no members, no lead
    };
    for (const Case& c : cases) EXPECT_EQ(qs::MarketBreadth::Lead(c.sum, c.codes), c.lead) << c.sum;
}

TEST(MarketBreadth, CountsLeadAndTheLineFollowAFewTradesByHand) {
    const auto& u = TheUniverse();
    qs::MarketBreadth breadth(u);
    const auto& boards = u.Boards(0x10);
    const std::size_t a = boards[1].first, b = boards[1].first + 1, fund = boards[3].first;
    const std::int32_t refA = u.Contracts()[a].referencePrice, refB = u.Contracts()[b].referencePrice;
    const std::int64_t codes = std::int64_t(boards[1].count + boards[2].count + boards[3].count);
    // Minute 0: a up, b down; minute 2: a falls back under its close of minute 1 (still above its reference).
    breadth.OnTrade(a, At("09:30:10"), refA + 20, 1000, 30000, 500, 700);
    breadth.OnTrade(b, At("09:30:20"), refB - 10, 300, 9000, 100, 200);
    breadth.OnTrade(a, At("09:30:40"), refA + 30, 1500, 45000, 600, 700);
    breadth.OnTrade(a, At("09:32:05"), refA + 5, 2500, 70000, 600, 900);
    // An index trade is no member's.
    breadth.OnTrade(boards[0].first, At("09:32:06"), 3000000, 1, 1, 0, 0);
    const auto m = breadth.Minutes(0x10, 4);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].codes, codes);
    EXPECT_EQ(m[0].rising, 1);
    EXPECT_EQ(m[0].falling, 1);
    EXPECT_EQ(m[0].adl, 0) << "one up, one down";
    EXPECT_EQ(m[0].volume, 1800);
    EXPECT_EQ(m[0].amount, 54000);
    EXPECT_EQ(m[0].bidVolumes, 700);
    EXPECT_EQ(m[0].askVolumes, 900);
    const std::int64_t sum0 = (30LL * 1000000 / refA) + (-10LL * 1000000 / refB);
    EXPECT_EQ(m[0].lead, qs::MarketBreadth::Lead(sum0, codes));
    EXPECT_EQ(m[1].adl, 0) << "a quiet minute keeps the line";
    EXPECT_EQ(m[1].volume, 1800);
    EXPECT_EQ(m[2].adl, -1) << "a fell against its close of minute 1";
    EXPECT_EQ(m[2].rising, 1);
    EXPECT_EQ(m[2].volume, 2800);
    EXPECT_EQ(m[2].askVolumes, 1100);
    EXPECT_EQ(m[3].adl, -1);
    // On an axis from 09:00 the half hour before the stocks open is the opening state.
    const qs::Sessions early{540, 720, 780, 1020};
    const auto on = breadth.MinutesOn(0x10, early, 33);
    ASSERT_EQ(on.size(), 33u);
    EXPECT_EQ(on[29].volume, 0);
    EXPECT_EQ(on[29].rising, 0);
    EXPECT_EQ(on[29].codes, codes);
    EXPECT_EQ(on[30].volume, 1800);
    EXPECT_EQ(on[32].adl, -1);
    // A fund at its reference counts as neither.
    breadth.OnTrade(fund, At("09:33:00"), u.Contracts()[fund].referencePrice, 100, 10, 0, 0);
    const auto now = breadth.Now(0x10);
    EXPECT_EQ(now.rising + now.falling, 2);
    EXPECT_EQ(breadth.Minutes(0x20, 4)[3].rising, 0) << "the other group saw nothing";
    EXPECT_EQ(breadth.Minutes(0x10, 1000).size(), std::size_t(breadth.Points(0x10)));
}

// A short played day: the live record against the quotes, the line against
// every member's minute closes in the market history.
TEST(MarketBreadth, APlayedMorningAgreesWithTheQuotesAndTheMinuteCloses) {
    const auto& u = TheUniverse();
    qs::MarketHistory history(u);
    const std::time_t start = At("09:41:00");
    qs::PriceModel prices(u, 7, start, &history);
    prices.AdvanceTo(start + 45);
    const std::uint8_t group = 0x20;
    const auto& boards = u.Boards(group);
    const std::size_t first = boards[1].first, last = boards[3].first + boards[3].count;
    const int n = 12;  // minutes 0 .. 11 (09:30 .. 09:41)
    const auto minutes = history.Breadth().Minutes(group, n);
    ASSERT_EQ(minutes.size(), std::size_t(n));
    int rising = 0, falling = 0;
    std::int64_t bids = 0, asks = 0, volume = 0;
    double change = 0;
    std::vector<int> line(n, 0);
    for (std::size_t i = first; i < last; ++i) {
        const auto& q = prices.At(i);
        const std::int32_t ref = u.Contracts()[i].referencePrice;
        rising += q.last > ref, falling += q.last != 0 && q.last < ref;
        bids += q.bidVol[0] + q.bidVol[1] + q.bidVol[2];
        asks += q.askVol[0] + q.askVol[1] + q.askVol[2];
        volume += q.volume;
        if (q.last != 0) change += double(q.last - ref) * 10000.0 / ref;
        std::int32_t before = ref;
        const auto closes = history.Minutes(i, n);
        ASSERT_EQ(closes.back().amount, q.amount) << "the minute amount adds up as the model's";
        for (int m = 0; m < n; ++m) {
            const std::int32_t close = closes[std::size_t(m)].price != 0 ? closes[std::size_t(m)].price : before;
            line[std::size_t(m)] += close > before ? 1 : (close < before ? -1 : 0);
            before = close;
        }
    }
    const auto& now = minutes.back();
    EXPECT_EQ(now.rising, rising);
    EXPECT_EQ(now.falling, falling);
    EXPECT_EQ(now.codes, int(last - first));
    EXPECT_EQ(now.bidVolumes, bids);
    EXPECT_EQ(now.askVolumes, asks);
    EXPECT_EQ(now.volume, volume);
    EXPECT_NEAR(now.lead, change / double(last - first), 1.0);
    int adl = 0;
    for (int m = 0; m < n; ++m) {
        adl += line[std::size_t(m)];
        EXPECT_EQ(minutes[std::size_t(m)].adl, adl) << "minute " << m;
        EXPECT_LE(minutes[std::size_t(m)].rising + minutes[std::size_t(m)].falling, minutes[std::size_t(m)].codes);
        if (m > 0) {
            EXPECT_GE(minutes[std::size_t(m)].volume, minutes[std::size_t(m - 1)].volume);
        }
    }
}

// An index is quoted in thousandths and carries its group's totals: volume in
// lots and amount in ten thousands of what the members traded.
TEST(MarketBreadth, AnIndexCarriesItsGroupsTotalsInLotsAndTenThousands) {
    const auto& u = TheUniverse();
    qs::MarketHistory history(u);
    const std::time_t start = At("10:05:00");
    qs::PriceModel prices(u, 11, start, &history);
    prices.AdvanceTo(start + 30);
    for (std::uint8_t group : {std::uint8_t(0x10), std::uint8_t(0x20)}) {
        const auto& boards = u.Boards(group);
        EXPECT_EQ(boards[0].divisor, 1000);
        std::int64_t shares = 0, currency = 0;
        for (std::size_t i = boards[1].first; i < boards[3].first + boards[3].count; ++i) {
            shares += prices.At(i).volume;
            currency += prices.At(i).amount;
        }
        ASSERT_GT(shares, 0);
        for (std::size_t i = boards[0].first; i < boards[0].first + boards[0].count; ++i) {
            EXPECT_EQ(prices.At(i).volume, shares / 100) << i;
            EXPECT_EQ(prices.At(i).amount, currency / 10000) << i;
            EXPECT_EQ(u.CodeRecord(i).decimals, 3);
        }
        const std::int32_t ref = u.Contracts()[boards[0].first].referencePrice;
        EXPECT_GE(ref, (group == 0x10 ? 3000 : 11000) * 1000);
        EXPECT_LT(ref, (group == 0x10 ? 3100 : 11100) * 1000);
        // The index's minutes carry the group's totals at each minute's close.
        const auto& axis = history.AxisSessions(group);
        const int n = qs::MarketBreadth::PointOfClock(axis, 10 * 60 + 5) + 1;
        const auto minutes = history.Minutes(boards[0].first, n);
        const auto breadth = history.Breadth().MinutesOn(group, axis, n);
        ASSERT_EQ(minutes.size(), std::size_t(n));
        EXPECT_EQ(minutes.back().volume, shares / 100);
        for (int m = 0; m < n; ++m) {
            EXPECT_EQ(minutes[std::size_t(m)].volume, breadth[std::size_t(m)].volume / 100) << m;
            EXPECT_EQ(minutes[std::size_t(m)].amount, breadth[std::size_t(m)].amount / 10000) << m;
        }
    }
}
