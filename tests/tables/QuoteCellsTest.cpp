// The texts of the quote tables' cells, from hand-made records.
#include <gtest/gtest.h>

#include "tables/QhQuoteTable.h"
#include "tables/QhQuoteTable2.h"
#include "tables/ReportQuoteTable.h"

namespace {

// Prices are whole numbers in hundredths once paired with the divisor of Row, so a last of 7550
// reads as 75.50. Each test takes a fresh copy and changes only what its case is about.
CQhQuoteTable::Values FuturesValues() {
    CQhQuoteTable::Values v;
    v.open = 7500, v.last = 7550, v.high = 7600, v.low = 7450, v.volume = 1000, v.curVol = 7;
    v.bid[0] = 7549, v.ask[0] = 7551;
    // The three references differ on purpose: last 7550 is 0.50 above 7500 and 0.70 above 7480, so
    // a change taken from the wrong one gives a different text.
    v.prevClose = 7480, v.prevSettle = 7500, v.settle = 7520;
    // Open interest grew by 300 (5300 less 5000). With the volume of 1000, the 650 here equals the
    // opening figure that PositionsOf derives, which lets the filled and pushed forms be compared.
    v.openInt = 5300, v.prevOpenInt = 5000, v.newPos = 650;
    return v;
}

// The divisor has to be ten to the power of decimals, here 100 for 2. signedPrices stays at its
// default, and the tests of premium lines set it themselves.
CQhQuoteTable::RowFormat Row(std::uint8_t market, bool withInterest = true) {
    CQhQuoteTable::RowFormat row;
    row.decimals = 2;
    row.divisor = 100;
    row.market = market;
    row.withInterest = withInterest;
    return row;
}

}  // namespace

// The first character of a price cell marks its place against the reference of 1000 and is not a
// minus: the low of 990 reads "-9.90", and the open, equal to the reference, gets a space. The
// change is 1050 - 1000 = 50, or 5% of 1000. Volumes are divided by the lot (123400 / 100 = 1234),
// while the bid volume of 300 is shown undivided.
TEST(ReportQuoteCells, PricesVolumesAndChangesFollowTheRecord) {
    CReportQuoteTable::Values v;
    v.open = 1000, v.last = 1050, v.high = 1060, v.low = 990, v.volume = 123400, v.curVol = 500, v.lot = 100;
    v.bid[0] = 1049, v.bidVol[0] = 300;
    const CReportQuoteTable::RowFormat row{1000, 100, 2};
    struct Case {
        int field;
        const char* text;
    };
    for (const Case& c : {Case{1, " 10.00"}, Case{2, "+10.50"}, Case{3, "+0.50"}, Case{4, "+1234"}, Case{5, "+5"},
                          Case{7, "-9.90"}, Case{8, "+10.49"}, Case{10, "+5.00"}, Case{19, "+300"}})
        EXPECT_EQ(CReportQuoteTable::CellText(c.field, v, row), std::string(c.text)) << c.field;
    // A field with no value gives no text at all, which is a different result from the " --" of a
    // field that has nothing to show yet.
    EXPECT_FALSE(CReportQuoteTable::CellText(11, v, row)) << "a field stock records do not carry";
}

// Only the volume is set, so the dashes in field 4 come from the lot that was not given and not
// from a missing volume. Fields 2, 3 and 10 need a last price.
TEST(ReportQuoteCells, NoTradeAndNoLotShowDashes) {
    CReportQuoteTable::Values v;
    v.volume = 500;
    const CReportQuoteTable::RowFormat row{1000, 100, 2};
    for (int field : {2, 3, 4, 5, 10}) EXPECT_EQ(CReportQuoteTable::CellText(field, v, row), std::string(" --")) << field;
}

// The two records differ only in the pushed flag, so a difference in text could come only from
// separate rules for the two sources. Market 0x01 is included because it shows no opening and
// closing figures.
TEST(FuturesQuoteCells, FillAndPushAgreeOnThePositionColumns) {
    const CQhQuoteTable::Values filled = FuturesValues();
    CQhQuoteTable::Values pushed = filled;
    pushed.pushed = true;
    for (std::uint8_t market : {std::uint8_t(0x01), std::uint8_t(0x10), std::uint8_t(0x12), std::uint8_t(0x15)})
        for (int field : {14, 16, 17})
            EXPECT_EQ(CQhQuoteTable::CellText(field, filled, Row(market)), CQhQuoteTable::CellText(field, pushed, Row(market)))
                << int(market) << " field " << field;
}

// In a position market, opening is (volume + interest change) / 2 and closing is (volume -
// interest change) / 2. For 1000 and 300 that gives 650 and 350, and for 1000 and -100 it gives
// 450 and 550. When the volume is smaller than the change, both stay 0 but the interest change is
// still reported.
TEST(FuturesQuoteCells, PositionChangesByTheFillsRule) {
    struct Case {
        std::uint8_t market;
        bool withInterest;
        std::int32_t volume, openInt, prevOpenInt;
        CQhQuoteTable::Positions expected;
    };
    const Case cases[] = {
        {0x10, true, 1000, 5300, 5000, {300, 650, 350}},
        {0x11, true, 1000, 4900, 5000, {-100, 450, 550}},
        {0x01, true, 1000, 5300, 5000, {300, 0, 0}},  // not a position market
        {0x10, true, 100, 5300, 5000, {300, 0, 0}},   // volume below the interest change
        {0x10, false, 1000, 5300, 5000, {0, 0, 0}},   // no open interest
        {0x10, true, 0, 5300, 5000, {0, 0, 0}},       // no trade yet
    };
    for (const Case& c : cases) {
        // newPos keeps its 650 in every case, so the expected 450 of the second case shows that
        // the opening figure is worked out from volume and interest.
        CQhQuoteTable::Values v = FuturesValues();
        v.volume = c.volume, v.openInt = c.openInt, v.prevOpenInt = c.prevOpenInt;
        const auto p = CQhQuoteTable::PositionsOf(v, Row(c.market, c.withInterest));
        EXPECT_EQ(p.interest, c.expected.interest) << int(c.market) << " " << c.volume;
        EXPECT_EQ(p.opening, c.expected.opening) << int(c.market) << " " << c.volume;
        EXPECT_EQ(p.closing, c.expected.closing) << int(c.market) << " " << c.volume;
    }
}

// The market decides the reference of the change: 7550 - 7500 for 0x01, but 7550 - 7480 for 0x15.
TEST(FuturesQuoteCells, ReferenceAndPushOnlyFields) {
    CQhQuoteTable::Values v = FuturesValues();
    EXPECT_EQ(CQhQuoteTable::CellText(3, v, Row(0x01)), std::string("+0.50")) << "against the previous settlement";
    EXPECT_EQ(CQhQuoteTable::CellText(3, v, Row(0x15)), std::string("+0.70")) << "against the previous close";
    EXPECT_EQ(CQhQuoteTable::CellText(12, v, Row(0x01)), std::string("+75.20"));
    v.pushed = true;
    // From here the volume of 1000 is shown in lots of 10, hence 100.
    v.lot = 10;
    EXPECT_FALSE(CQhQuoteTable::CellText(12, v, Row(0x01))) << "a push carries no settlement";
    EXPECT_FALSE(CQhQuoteTable::CellText(42, v, Row(0x01)));
    EXPECT_EQ(CQhQuoteTable::CellText(4, v, Row(0x01)), std::string("+100")) << "volumes divided by the lot";
    // A last price of 0 means no trade, so the change fields show dashes instead of a fall of
    // 75.00.
    v.last = 0;
    EXPECT_EQ(CQhQuoteTable::CellText(3, v, Row(0x01)), std::string(" --"));
    EXPECT_EQ(CQhQuoteTable::CellText(10, v, Row(0x01)), std::string(" --"));
}

// With signedPrices set, the minus belongs to the price and a letter follows the number. Without
// it the minus is only the mark against the reference, and the digits carry no sign of their own.
TEST(FuturesQuoteCells, APremiumLineShowsSignedBidAndAsk) {
    CQhQuoteTable::Values v = FuturesValues();
    v.bid[0] = -2750;
    CQhQuoteTable::RowFormat row = Row(0x15);
    row.signedPrices = true;
    EXPECT_EQ(CQhQuoteTable::CellText(8, v, row), std::string("-27.50c"));
    row.signedPrices = false;
    EXPECT_EQ(CQhQuoteTable::CellText(8, v, row), std::string("-27.50"));
}

// A discount line around -30: every price cell keeps its own sign, so the
// high reads above the low and the ask above the bid.
TEST(FuturesQuoteCells, EveryPriceOfAPremiumLineIsSigned) {
    CQhQuoteTable::Values v;
    v.open = -3010, v.last = -2985, v.high = -2950, v.low = -3020, v.volume = 40;
    // One positive price stands among negative ones: 150 ends in "b" and the others in "c". The
    // letter follows the sign of the price and not its place against the reference, since -2985
    // lies above -3000 and still ends in "c".
    v.bid[0] = -2990, v.ask[0] = -2980, v.bid[1] = -2995, v.ask[1] = -2975, v.bid[2] = 150, v.ask[2] = -2970;
    v.prevClose = -3000, v.prevSettle = -3005, v.settle = -2990;
    CQhQuoteTable::RowFormat row = Row(0x15);
    row.signedPrices = true;
    struct Case {
        int field;
        const char* text;
    };
    // Field 3 is a difference, -2985 - (-3000) = 15, so it carries its own sign and no letter.
    for (const Case& c : {Case{1, "-30.10c"}, Case{2, "-29.85c"}, Case{6, "-29.50c"}, Case{7, "-30.20c"},
                          Case{8, "-29.90c"}, Case{9, "-29.80c"}, Case{11, "-30.05c"}, Case{12, "-29.90c"},
                          Case{21, "-29.95c"}, Case{23, "-29.75c"}, Case{25, "+1.50b"}, Case{27, "-29.70c"},
                          Case{33, "-30.00c"}, Case{3, "+0.15"}})
        EXPECT_EQ(CQhQuoteTable::CellText(c.field, v, row), std::string(c.text)) << c.field;
}

// The entry count sits at byte 34 and the entries start at 36, with one extension for each entry.
// A single missing byte refuses the whole push, and so does a count of 0, however many bytes
// follow.
TEST(FuturesQuoteCells, OnlyWholePushesAreTaken) {
    std::vector<std::uint8_t> push(36 + 2 * (sizeof(QUOTEPUSH) + sizeof(QHPUSHEXT)), 0);
    push[34] = 2;
    EXPECT_TRUE(CQhQuoteTable::IsWholePush(push));
    push.pop_back();
    EXPECT_FALSE(CQhQuoteTable::IsWholePush(push));
    push[34] = 0;
    EXPECT_FALSE(CQhQuoteTable::IsWholePush(push));
}

TEST(MetalsBoardCells, EachLineSetsOnlyItsOwnColumns) {
    // The third and fourth values serve two pairs of columns: 295000 fills field 38 in group 1 and
    // field 40 in group 2. The group therefore has to be known before a value can be placed.
    const CQhQuoteTable2::Line line{300000, 290000, 295000, 296000, 0};
    // Request row 9 is metal 2 on its second line: the on-floor bid and ask only.
    const int group = 9 / CQhQuoteTable2::kMetals;
    for (int field : {6, 7, 18, 35, 36, 37, 40, 41}) EXPECT_FALSE(CQhQuoteTable2::CellText(field, group, line, 2)) << field;
    EXPECT_EQ(CQhQuoteTable2::CellText(38, group, line, 2), std::string("+2950.00"));
    EXPECT_EQ(CQhQuoteTable2::CellText(39, group, line, 2), std::string("+2960.00"));
    EXPECT_EQ(CQhQuoteTable2::CellText(6, 0, line, 2), std::string("+3000.00"));
    EXPECT_EQ(CQhQuoteTable2::CellText(40, 2, line, 2), std::string("+2950.00b"));
}

TEST(MetalsBoardCells, ThePremiumLineKeepsItsSign) {
    // The same -3010 gets its letter only in group 2.
    const CQhQuoteTable2::Line discount{0, 0, -3010, -2990, 0};
    EXPECT_EQ(CQhQuoteTable2::CellText(40, 2, discount, 2), std::string("-30.10c"));
    EXPECT_EQ(CQhQuoteTable2::CellText(41, 2, discount, 2), std::string("-29.90c"));
    EXPECT_EQ(CQhQuoteTable2::CellText(38, 1, discount, 2), std::string("-30.10")) << "an on-floor line as before";
}

TEST(ReportQuoteCells, AnIndexPushSetsNoBookField) {
    CReportQuoteTable::Values v;
    v.last = 312345, v.high = 313000, v.volume = 900000, v.lot = 100;
    // Read as a price, the packed counts are 600 * 65536 + 500 = 39322100, or 393221.00 at a
    // divisor of 100. That is what the stock row at the end shows, and what an index must not
    // show.
    v.bid[0] = 600 << 16 | 500;  // the rising and falling counts of the group
    CReportQuoteTable::RowFormat index{310000, 100, 2};
    index.index = true;
    for (int field : {8, 9, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28})
        EXPECT_FALSE(CReportQuoteTable::PushedCellText(field, v, index)) << field;
    EXPECT_EQ(CReportQuoteTable::PushedCellText(2, v, index), std::string("+3123.45"));
    EXPECT_EQ(CReportQuoteTable::PushedCellText(6, v, index), std::string("+3130.00"));
    const CReportQuoteTable::RowFormat stock{310000, 100, 2};
    EXPECT_EQ(CReportQuoteTable::PushedCellText(8, v, stock), std::string("+393221.00")) << "a stock's bid is its bid";
}

// Prices the server chose far apart: the change is taken in 64 bits and held
// to the 32-bit range rather than wrapping.
TEST(QuoteCellsOverflow, ChangesOfFarApartPricesAreHeld) {
    CReportQuoteTable::Values stock;
    // The difference is 4,000,000,000. Wrapped to 32 bits it would turn into -294,967,296 and show
    // a rise as a fall; held, it stops at 2147483647.
    stock.last = 2'000'000'000;
    const CReportQuoteTable::RowFormat far{-2'000'000'000, 100, 2};
    EXPECT_EQ(CReportQuoteTable::CellText(3, stock, far), std::string("+21474836.47"));
    stock.last = -2'000'000'000;
    const CReportQuoteTable::RowFormat above{2'000'000'000, 100, 2};
    EXPECT_EQ(CReportQuoteTable::CellText(3, stock, above), std::string("-21474836.48"));

    CQhQuoteTable::Values futures;
    // Market 0x15 takes its change from prevClose, so the difference here is 4,200,000,000.
    futures.last = 2'100'000'000, futures.prevClose = -2'100'000'000, futures.volume = 1;
    EXPECT_EQ(CQhQuoteTable::CellText(3, futures, Row(0x15)), std::string("+21474836.47"));
}

TEST(QuoteCellsOverflow, TheMetalsBoardHoldsItsDecimalsToAThirtyTwoBitUnit) {
    // The 200 decimals are cut to 9, because 1,000,000,000 is the largest power of ten that fits a
    // signed 32-bit number. The value 1,500,000,000 then reads 1.5 with nine places.
    const CQhQuoteTable2::Line line{1'500'000'000, 0, 0, 0, 0};
    EXPECT_EQ(CQhQuoteTable2::CellText(6, 0, line, 200), std::string("+1.500000000"));
}
