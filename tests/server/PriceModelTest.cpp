/*
 * Runs the price model without a server, over one shared universe of contracts. Building a model
 * with a seed and a start time plays the day up to that time, AdvanceTo carries it on to an
 * absolute later time, and At reads a contract's quote as it then stands. The tests compare quotes
 * across such steps, across two models or against the universe's reference prices. The last one
 * listens to the trades themselves, during the playback as well as after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Options.h"
#include "PriceModel.h"

namespace {

// Built on the first call and then shared unchanged. Models started at other clock times still use
// it, so the reference prices are the same in all of these tests.
const qs::Universe& TheUniverse() {
    static const qs::Universe universe(3, *qs::ParseClock("2026-12-18T10:30:00"));
    return universe;
}

// Compares a selection of fields: one bid price and one ask volume stand for the whole book.
bool SameQuote(const qs::PriceModel::Quote& a, const qs::PriceModel::Quote& b) {
    return a.last == b.last && a.volume == b.volume && a.openInt == b.openInt && a.bid[0] == b.bid[0] &&
           a.askVol[2] == b.askVol[2] && a.settle == b.settle && a.time == b.time && a.version == b.version;
}

}  // namespace

// Returns the number of contracts, one past the last valid position, when the market has none, so
// compare the result with that before indexing.
std::size_t FirstOfMarket(const qs::Universe& u, std::uint8_t market) {
    for (std::size_t i = 0; i < u.Contracts().size(); ++i)
        if (u.Contracts()[i].market == market) return i;
    return u.Contracts().size();
}

TEST(PriceModel, TradesOnlyInsideSessions) {
    const auto& u = TheUniverse();
    const std::time_t start = *qs::ParseClock("2026-12-18T11:30:00");  // stocks pause at 11:30
    qs::PriceModel model(u, 5, start);
    const std::size_t stock = u.Boards(0x10)[1].first;
    const std::size_t nymex = FirstOfMarket(u, 0x02);  // closed from 03:30 to 22:00
    ASSERT_LT(nymex, u.Contracts().size());
    // Plain auto makes copies, which keep the 11:30 values while the model moves on.
    const auto morning = model.At(stock);
    const auto night = model.At(nymex);
    EXPECT_GT(morning.volume, 0) << "the morning session was played back";
    EXPECT_GT(night.volume, 0) << "the night's session after midnight was played back";
    // 12:30, still in the break. AdvanceTo takes a time, not a step, so the next call, two hours
    // after the same start, means 13:30.
    model.AdvanceTo(start + 60 * 60);
    EXPECT_EQ(model.At(stock).version, morning.version) << "nothing trades in the midday break";
    model.AdvanceTo(start + 2 * 3600);  // into the afternoon session
    EXPECT_GT(model.At(stock).volume, morning.volume);
    EXPECT_EQ(model.At(nymex).version, night.version) << "New York is closed in the Beijing afternoon";
    model.AdvanceTo(start + 11 * 3600);  // 22:30: New York has opened
    EXPECT_GT(model.At(nymex).volume, night.volume);
}

TEST(PriceModel, TheStateIsTheSameHoweverTheClockGotThere) {
    const auto& u = TheUniverse();
    const std::time_t start = *qs::ParseClock("2026-12-18T10:30:00");
    // One model jumps the ten minutes at once, one walks them, and one differs only in its seed.
    qs::PriceModel jump(u, 9, start), steps(u, 9, start), other(u, 10, start);
    jump.AdvanceTo(start + 600);
    for (std::time_t t = start; t <= start + 600; t += 7) steps.AdvanceTo(t);
    // Steps of 7 seconds do not hit 600: the loop's last call is for 595, and this one closes the
    // gap so that both models stand at the same second.
    steps.AdvanceTo(start + 600);
    other.AdvanceTo(start + 600);
    bool differs = false;
    for (std::size_t i = 0; i < jump.Size(); ++i) {
        EXPECT_TRUE(SameQuote(jump.At(i), steps.At(i))) << i;
        differs = differs || !SameQuote(jump.At(i), other.At(i));
    }
    EXPECT_TRUE(differs) << "another seed, another market";
}

TEST(PriceModel, QuotesAreConsistentAfterTrading) {
    const auto& u = TheUniverse();
    const std::time_t start = *qs::ParseClock("2026-12-18T10:30:00");
    qs::PriceModel model(u, 5, start);
    model.AdvanceTo(start + 300);
    int traded = 0;
    for (std::size_t i = 0; i < model.Size(); ++i) {
        const auto& q = model.At(i);
        // A last price of 0 means no trade yet today, so there is no range or trade time to check.
        if (q.last == 0) continue;
        ++traded;
        ASSERT_LE(q.low, q.last) << i;
        ASSERT_GE(q.high, q.last) << i;
        ASSERT_NE(q.time, 0) << i;
        if (q.bid[0] == 0) continue;  // stock indexes have no book
        // The last price may equal the best bid but stays strictly below the best ask, and the
        // levels behind move away from it on both sides.
        ASSERT_LE(q.bid[0], q.last) << i;
        ASSERT_LT(q.last, q.ask[0]) << i;
        ASSERT_GT(q.bid[0], q.bid[1]) << i;
        ASSERT_LT(q.ask[0], q.ask[1]) << i;
        ASSERT_GE(q.settle, q.low) << i;
        ASSERT_LE(q.settle, q.high) << i;
        if (u.Contracts()[i].flags == '1') {
            ASSERT_GE(q.openInt, 0) << i;
            ASSERT_EQ(q.newPos, q.longOpen + q.shortOpen) << i;
        }
    }
    // Guards the loop above, which would also pass if it had skipped nearly every contract.
    EXPECT_GT(traded, 1000);
}

namespace {

// The distance of two prices as a share of a third. The scale is separate because a premium can be
// small or negative: -50 and -40 on a scale of 10000 are 0.001 apart, but would be far apart as a
// share of themselves.
double Apart(std::int64_t a, std::int64_t b, std::int64_t scale) {
    return std::abs(static_cast<double>(a - b)) / static_cast<double>(std::abs(scale));
}

}  // namespace

TEST(PriceModel, AMetalsLinesAndAContinuousSeriesFollowOneReference) {
    const auto& u = TheUniverse();
    const auto& c = u.Contracts();
    for (const char* clock : {"2026-12-18T10:30:00", "2026-12-18T20:15:00"}) {
        qs::PriceModel model(u, 5, *qs::ParseClock(clock));
        for (std::size_t m = 0; m < 7; ++m) {
            // The metals stand in blocks of seven, one block for each line, so the same offset
            // finds one metal in every block: for m = 2 these are 198, 205, 212, 219 and 226.
            const std::size_t premium = 196 + m, months = 203 + m, cash = 210 + m, on = 217 + m, off = 224 + m;
            ASSERT_EQ(c[premium].referencePrice, c[cash].referencePrice - c[months].referencePrice) << m;
            for (std::size_t line : {months, cash, on, off}) ASSERT_NE(model.At(line).last, 0) << clock << " " << line;
            const std::int32_t cashNow = model.At(cash).last;
            // A line is its reference's spread over cash, give or take the moves since its last trade.
            for (std::size_t line : {months, on, off}) {
                // Widened before the product, which can exceed 32 bits, and divided last to keep
                // the precision. With cash at 10100 and references of 10050 for the line and 10000
                // for cash, 10150 is expected.
                const std::int64_t expected = std::int64_t(cashNow) * c[line].referencePrice / c[cash].referencePrice;
                EXPECT_LT(Apart(model.At(line).last, expected, cashNow), 0.004) << clock << " " << c[line].name;
            }
            EXPECT_LT(Apart(model.At(on).last, model.At(off).last, cashNow), 0.005) << "floor lines " << m;
            // The premium has to follow the other two lines as they trade now, not just its own
            // reference. The tolerance is a share of the cash price, as the spread itself is
            // small.
            const std::int32_t spread = model.At(cash).last - model.At(months).last;
            EXPECT_LT(Apart(model.At(premium).last, spread, cashNow), 0.004) << clock << " " << c[premium].name;
            EXPECT_LT(model.At(premium).last, 0) << "cash under three months: a discount";
        }
    }
    // A continuous series is its front month.
    std::size_t continuous = 0;
    while (continuous < c.size() && c[continuous].code != "BR0000") ++continuous;
    // A fixed position in the universe. The check of its code below reports it if the order of the
    // contracts ever changes.
    const std::size_t front = 3107;  // Brent January
    ASSERT_LT(continuous, c.size());
    ASSERT_EQ(c[front].code, "BR2701");
    EXPECT_EQ(c[continuous].referencePrice, c[front].referencePrice);
    qs::PriceModel model(u, 5, *qs::ParseClock("2026-12-18T10:30:00"));
    EXPECT_LT(Apart(model.At(continuous).last, model.At(front).last, model.At(front).last), 0.004);
}

TEST(PriceModel, BeforeTheDaysFirstTradeTheBookIsTheLastKnownQuote) {
    const auto& u = TheUniverse();
    const std::time_t eight = *qs::ParseClock("2026-12-18T08:00:00");  // Shanghai futures open at 09:00
    const std::time_t midnight = *qs::ParseClock("2026-12-18T00:00:00");
    struct Case {
        std::size_t contract;
        std::time_t clock;
        std::time_t lastSessionEnd;  // yesterday's close
    };
    const std::size_t shfe = FirstOfMarket(u, 0x04);
    // The clock lies before each contract's first trade of the day, so the model has nothing to
    // play back and must show yesterday's state. For the metals that state ends at midnight
    // itself.
    const Case cases[] = {
        {shfe, eight, *qs::ParseClock("2026-12-17T15:00:00")},
        {224, midnight, midnight},                 // the metals board before its first trade
        {196, midnight, midnight},                 // a premium: negative prices
        {u.Boards(0x10)[1].first, eight, *qs::ParseClock("2026-12-17T15:00:00")},
    };
    for (const Case& k : cases) {
        const qs::PriceModel model(u, 5, k.clock);
        const auto& q = model.At(k.contract);
        const std::int32_t close = u.Contracts()[k.contract].referencePrice;
        EXPECT_EQ(q.last, 0) << k.contract << ": no trade yet today";
        EXPECT_EQ(q.volume, 0) << k.contract;
        EXPECT_EQ(q.prevClose, close);
        EXPECT_LE(q.bid[0], close) << k.contract;
        EXPECT_GT(q.ask[0], close) << k.contract;
        EXPECT_GT(q.bid[0], q.bid[1]) << k.contract;
        EXPECT_GT(q.bidVol[0], 0) << k.contract;
        // Tested against 0 and not for being positive, because a premium's bid is negative while 0
        // stands for no book.
        EXPECT_NE(q.bid[0], 0) << k.contract;
        EXPECT_EQ(q.time, k.lastSessionEnd) << k.contract;
    }
    const qs::PriceModel model(u, 5, eight);
    EXPECT_EQ(model.At(u.Boards(0x10)[0].first).bid[0], 0) << "an index has no book";
}

namespace {

// Adds up the volume of every trade the model reports, by the half hour
// before the start and the ten minutes after it.
struct VolumeByPeriod : qs::PriceModel::TradeListener {
    std::time_t start = 0;
    std::vector<std::int64_t> played, live;  // by contract
    void OnTrade(std::size_t index, const qs::PriceModel::Quote& quote, std::int32_t volume, std::int32_t,
                 char) override {
        // The half hour includes its first second and the ten minutes their last. A trade at the
        // very second of the start counts in neither, so no trade counts twice.
        if (quote.time >= start - 30 * 60 && quote.time < start) played[index] += volume;
        if (quote.time > start && quote.time <= start + 10 * 60) live[index] += volume;
    }
};

}  // namespace

TEST(PriceModel, APlayedMinuteTradesAsMuchAsALiveMinute) {
    const auto& u = TheUniverse();
    const std::time_t start = *qs::ParseClock("2026-12-18T10:30:00");
    VolumeByPeriod volumes;
    volumes.start = start;
    // Both vectors need a slot for each contract before the model is built, since its constructor
    // already reports the played trades to the listener.
    volumes.played.assign(u.Contracts().size(), 0);
    volumes.live.assign(u.Contracts().size(), 0);
    qs::PriceModel model(u, 5, start, &volumes);
    model.AdvanceTo(start + 10 * 60);
    // Per minute, over the contracts that trade from 10:00 to 10:40: the
    // futures trade three times as often as the others, so both kinds count.
    struct Kind {
        bool futures;
        std::int64_t played = 0, live = 0;
        int contracts = 0;
    };
    Kind kinds[] = {{true}, {false}};
    for (std::size_t i = 0; i < u.Contracts().size(); ++i) {
        const qs::Instrument& c = u.Contracts()[i];
        if (qs::Universe::IsStockIndex(c.market)) continue;
        bool open = true;
        // A contract counts only if its sessions hold every minute from 600 to 639, 10:00 to
        // 10:39. One that opens or pauses in between would trade in one period and not in the
        // other and shift the ratio.
        for (int minute = 600; minute < 640; ++minute) open = open && c.sessions.Contains(minute);
        if (!open) continue;
        Kind& kind = kinds[c.flags == '1' ? 0 : 1];
        kind.played += volumes.played[i];
        kind.live += volumes.live[i];
        ++kind.contracts;
    }
    for (const Kind& kind : kinds) {
        ASSERT_GT(kind.contracts, 20) << kind.futures;
        ASSERT_GT(kind.live, 0) << kind.futures;
        // The periods differ in length, so volumes are compared per minute: 3000 played in 30
        // minutes and 1000 live in 10 are both 100 a minute, a ratio of 1. The bounds allow the
        // same factor either way, as 1 / 1.25 is 0.8.
        const double ratio = (double(kind.played) / 30) / (double(kind.live) / 10);
        EXPECT_GT(ratio, 0.8) << "futures " << kind.futures << ": the playback trades at the live pace";
        EXPECT_LT(ratio, 1.25) << "futures " << kind.futures;
    }
}
