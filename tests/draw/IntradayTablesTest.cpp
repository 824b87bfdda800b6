// The quote detail and tick tables beside the intraday chart: 委比, the last
// deal's volume, deal volumes and sides, the deal nature, and the stock rows.
#include <gtest/gtest.h>

#include <cstring>

#include "TableFixture.h"
#include "draw/DrawQuoteDetailTable.h"
#include "draw/DrawTickTable.h"

using namespace platform;

namespace {

// Tables whose contract facts are fixed, as the contract tables would give them.
class TestTicks : public CDrawTickTable {
public:
    explicit TestTicks(char kindByte) : CDrawTickTable(Rect{0, 0, 300, 400}), kind_(kindByte) {}

protected:
    // The override also sets the table's kind. '1' makes it a futures table with five columns, 0 a
    // stock table with three.
    int ContractDivisor(int& decimals) override {
        decimals = 2;
        kind = kind_;
        return 100;
    }
    // Minutes since midnight, with index 0 at 570, which is 9:30.
    int MinuteIndexToClock(int index) override { return 570 + index; }

private:
    char kind_;
};

class TestDetail : public CDrawQuoteDetailTable {
public:
    TestDetail() : CDrawQuoteDetailTable(Rect{0, 0, 300, 400}) {}
    // Set by a test and returned as the average volume that the volume ratio divides by.
    std::int32_t average = 0;

protected:
    int ContractDivisor(int& decimals) override {
        decimals = 2;
        kind = 0;
        return 100;
    }
    std::int32_t AverageVolume() override { return average; }
    int TradingMinutes() override { return 240; }
};

CODEINFO Contract(std::int32_t reference) {
    CODEINFO c;
    c.market = 0x11;
    std::memcpy(c.code, "600000", 6);
    c.referencePrice = reference;
    return c;
}

TICKRECORD Deal(char side, std::int32_t price, std::int32_t volume, std::int32_t change) {
    TICKRECORD r{};
    // A futures deal carries its side as a character in the minute field. The step through an
    // unsigned byte keeps the character code from being sign-extended.
    r.minute = std::int16_t(std::uint8_t(side));
    r.price = price;
    r.volume = volume;
    r.change = change;
    return r;
}

std::string Cell(const CDrawTable& t, int column, int row) {
    std::string text;
    t.GetCellText(column, row, text);
    return text;
}

// The tests of static functions use the suite name IntradayTables and no fixture; googletest does
// not allow TEST and TEST_F to share one suite name.
class IntradayTablesTest : public TableFixture {};

}  // namespace

TEST(IntradayTables, OrderRatioIsTheImbalanceInHundredthsOfAPercent) {
    struct Case {
        std::int64_t bids, asks;
        const char* text;
    };
    // (300 - 100) / 400 gives 50 percent. The last case needs 64 bits, since 3000000000 alone
    // exceeds a signed 32-bit integer.
    const Case cases[] = {{300, 100, "+50.00%"}, {100, 300, "-50.00%"}, {0, 0, " --"}, {250, 250, " --"},
                          {3000000000LL, 1000000000LL, "+50.00%"}};
    for (const Case& c : cases) EXPECT_EQ(CDrawQuoteDetailTable::OrderRatioText(c.bids, c.asks), c.text) << c.bids;
}

TEST(IntradayTables, TheLastDealIsTheDifferenceOfTheLastTwoCumulativeVolumes) {
    std::vector<std::uint8_t> reply(36 + 11 * 18, 0);
    // Records are 18 bytes long with the cumulative volume 6 bytes in. Those left at 0 count as
    // not filled.
    const auto put = [&](int record, std::int32_t volume) { std::memcpy(&reply[36 + record * 18 + 6], &volume, 4); };
    EXPECT_EQ(CDrawQuoteDetailTable::LastDealVolume(reply, 36), 0);
    put(0, 500);
    EXPECT_EQ(CDrawQuoteDetailTable::LastDealVolume(reply, 36), 500) << "a single deal counts whole";
    put(0, 450);
    put(1, 500);
    EXPECT_EQ(CDrawQuoteDetailTable::LastDealVolume(reply, 36), 50);
    // Cut at 40 bytes, the reply ends before the first volume, which takes bytes 42 to 45.
    EXPECT_EQ(CDrawQuoteDetailTable::LastDealVolume(std::span<const std::uint8_t>(reply).first(40), 36), 0);
}

TEST(IntradayTables, TickNatureFollowsVolumeAndOpenInterest) {
    struct Case {
        char side;
        std::int32_t v, d;
        const char* nature;
    };
    // Equal v and d come first, so even 0 and 0 mean both sides opened; d = -v means both closed
    // and d = 0 a change of hands. When d is larger than v, as with 3 and 5, there is no answer.
    // Otherwise the side and the sign of d decide, and a blank side gives dashes.
    const Case cases[] = {{'+', 0, 0, "双开"},  {'+', 6, 6, "双开"},  {'-', 6, -6, "双平"}, {'+', 5, 0, "换手"},
                          {'+', 3, 5, "--"},    {'-', 8, 2, "空开"},  {'-', 8, -2, "多平"}, {'+', 8, -2, "空平"},
                          {'+', 8, 2, "多开"},  {' ', 8, 2, "--"}};
    for (const Case& c : cases) EXPECT_EQ(CDrawTickTable::TickNature(c.side, c.v, c.d), c.nature) << c.v << " " << c.d;
}

TEST_F(IntradayTablesTest, FuturesDealsShowVolumesPerLotWithTheirSideAndSkipWhatDidNotTrade) {
    TestTicks ticks('1');
    const CODEINFO c = Contract(5000);
    ticks.SetCodeRecords(std::span<const CODEINFO>(&c, 1), nullptr);
    ticks.Setup(nullptr);
    ASSERT_EQ(ticks.columns, 5);
    ticks.lot = 1;
    ticks.AddTick(Deal('+', 5010, 30, 4), ticks.filledRows, nullptr);
    // Passing filledRows as the row appends the deal. This one repeats the cumulative 30 and is
    // skipped, so the next deal lands in row 1 with 42 - 30 = 12.
    ticks.AddTick(Deal('-', 5000, 30, 0), ticks.filledRows, nullptr);
    ticks.AddTick(Deal('-', 4990, 42, -12), ticks.filledRows, nullptr);
    ASSERT_EQ(ticks.filledRows, 2) << "a cumulative volume that did not grow adds no futures deal";
    EXPECT_EQ(Cell(ticks, 1, 0), "+50.10");
    EXPECT_EQ(Cell(ticks, 2, 0), "+30");
    EXPECT_EQ(Cell(ticks, 4, 0), "多开");
    EXPECT_EQ(Cell(ticks, 2, 1), "-12");
    EXPECT_EQ(Cell(ticks, 3, 1), "-12");
    EXPECT_EQ(Cell(ticks, 4, 1), "双平");
    ticks.AddTick(Deal('+', 4990, 5, 0), ticks.filledRows, nullptr);
    EXPECT_EQ(Cell(ticks, 2, 2), "+5") << "a falling volume (a new day) restarts from 0";
}

TEST_F(IntradayTablesTest, StockDealsShowTheClockOfTheMinuteAndTheSideFromTheBook) {
    TestTicks ticks(0);
    const CODEINFO c = Contract(1000);
    ticks.SetCodeRecords(std::span<const CODEINFO>(&c, 1), nullptr);
    ticks.Setup(nullptr);
    ASSERT_EQ(ticks.columns, 3);
    ticks.lot = 100;
    TICKRECORD r{};
    // For a stock the field is a minute index and not a side: 570 + 61 = 631 minutes is 10:31.
    r.minute = 61;
    r.price = 1010;
    r.volume = 12345;
    r.time = 1010;  // the bid
    r.change = 1020;
    ticks.AddTick(r, ticks.filledRows, nullptr);
    EXPECT_EQ(Cell(ticks, 0, 0), "10:31");
    // 12345 / 100 is cut down to 123. The minus comes from the price being equal to the bid.
    EXPECT_EQ(Cell(ticks, 2, 0), "-123") << "at the bid, in lots";
}

TEST_F(IntradayTablesTest, StockRowsShowChangePercentAndVolumeRatio) {
    TestDetail detail;
    const CODEINFO c = Contract(1000);
    detail.SetCodeRecords(std::span<const CODEINFO>(&c, 1), nullptr);
    detail.Setup(nullptr);
    ASSERT_FALSE(detail.IsFutures());
    QUOTEPUSH q{};
    // Minutes count from 0, so 59 means 60 minutes traded. The ratio is 1440000000 / 14400000 =
    // 100, shown as 1.00.
    q.minute = 59;
    q.last = 1100;
    q.volume = 60000;
    q.amount = 660000;  // whole currency units
    q.lot = 0;
    detail.average = 240000;
    detail.FillStock(q, nullptr);
    EXPECT_EQ(Cell(detail, 0, 9), "+1.00");
    EXPECT_EQ(Cell(detail, 0, 10), "+10.00%");
    EXPECT_EQ(Cell(detail, 0, 11), "+600") << "a lot of 0 divides by 100";
    EXPECT_EQ(Cell(detail, 0, 26), "+1.00") << "60000 x 240 x 100 / (60 x 240000)";
    EXPECT_EQ(Cell(detail, 0, 22), "+11.00") << "amount x divisor / volume";
    q.last = 0;
    // With minute -1 no trading minute has passed, which would put a 0 in the divisor of the
    // volume ratio; the cell shows dashes instead.
    q.minute = -1;
    detail.FillStock(q, nullptr);
    EXPECT_EQ(Cell(detail, 0, 9), " --");
    EXPECT_EQ(Cell(detail, 0, 10), " --");
    EXPECT_EQ(Cell(detail, 0, 26), " --") << "minute -1";
}
