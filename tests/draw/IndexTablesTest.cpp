// The lead, high/low and index tables beside the index and K-line charts,
// filled from hand-made replies and pushes: the index rows with the reply
// head's market totals, the first count kept, 委比 in 64 bits, and short or
// lying replies that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "analysis/BarPayload.h"
#include "draw/DrawHighLowTable.h"
#include "draw/DrawIndexTable.h"
#include "draw/DrawLeadTable.h"
#include "page/BasePageView.h"

using namespace platform;

namespace {

// Every board divides prices by 100 with two decimals.
template <class Table>
class Fixed : public Table {
public:
    Fixed() : Table(Rect{0, 0, 200, 400}) {}

protected:
    // A fixed divisor lets the expected cells be worked out by hand: 301234 becomes 3012.34 in
    // each market.
    int BoardDivisor(std::uint8_t, int& decimals) override {
        decimals = 2;
        return 100;
    }
};

CODEINFO Index(std::uint8_t market, const char* code, const char* name, std::int32_t reference) {
    CODEINFO c;
    c.market = market;
    // Copies exactly six bytes, so the code must have at least that many. The name is padded with
    // blanks and cut to its field, without a terminating zero.
    std::memcpy(c.code, code, 6);
    std::memset(c.name, ' ', sizeof c.name);
    std::memcpy(c.name, name, std::min(std::strlen(name), sizeof c.name));
    c.referencePrice = reference;
    return c;
}

std::string Cell(const CDrawTable& t, int row) {
    std::string text;
    t.GetCellText(0, row, text);
    return text;
}

std::vector<std::string> Cells(const CDrawTable& t) {
    std::vector<std::string> out;
    // Stops at filledRows, so a comparison with a full list also checks how many rows the table
    // filled.
    for (int row = 0; row < t.filledRows; ++row) out.push_back(Cell(t, row));
    return out;
}

// The number that the page holds as its last request. A reply must repeat it at byte 2 to be
// accepted.
constexpr std::uint16_t kSequence = 41;

// An index block written at `at`: open, high, low, value, volume, amount,
// the three counts, bid and ask volumes, the wide code count.
struct Block {
    // The fields cover 56 bytes; bytes 38 to 53 stay as the payload had them. The code count
    // exists twice, at 28 and at 54.
    std::int32_t open = 0, high = 0, low = 0, value = 0, volume = 0, amount = 0;
    std::int16_t advancing = 0, declining = 0, codes = 0;
    std::int32_t bids = 0, asks = 0;
    std::int16_t wideCodes = 0;
    void WriteTo(Payload& p, std::size_t at) const {
        p.I32(at, open);
        p.I32(at + 4, high);
        p.I32(at + 8, low);
        p.I32(at + 12, value);
        p.I32(at + 16, volume);
        p.I32(at + 20, amount);
        p.I16(at + 24, advancing);
        p.I16(at + 26, declining);
        p.I16(at + 28, codes);
        p.I32(at + 30, bids);
        p.I32(at + 34, asks);
        p.I16(at + 54, wideCodes);
    }
};

// The head's market totals: (value, volume, amount) of the other group at 4,
// of group 0x10 at 16.
void Totals(Payload& p, std::size_t at, std::int32_t value, std::int32_t volume, std::int32_t amount) {
    p.I32(at, value);
    p.I32(at + 4, volume);
    p.I32(at + 8, amount);
}

Payload IndexReply(std::uint16_t type, const Block& block, std::int32_t index2, std::int32_t index3) {
    // 98 bytes are the 42 before the block plus its 56. Bytes 4 to 27 are left for Totals, which a
    // test calls afterwards.
    Payload p(98);
    p.I16(0, std::int16_t(type));
    p.I16(2, std::int16_t(kSequence));
    p.I32(34, index2);
    p.I32(38, index3);
    block.WriteTo(p, 42);
    return p;
}

// A push of entries (row, block); the block's value is also the entry's last price.
Payload Push(std::uint16_t type, const std::vector<std::pair<std::int16_t, Block>>& entries, int claimed = -1) {
    // Entries start at byte 36 and take 90 bytes each, with the row number first and the block 16
    // bytes in.
    Payload p(36 + 90 * entries.size());
    p.I16(0, std::int16_t(type));
    p.I16(2, std::int16_t(kSequence));
    // A claimed count of 0 or more replaces the true one, so a push can announce more entries than
    // it holds; -1 keeps it honest.
    p.I16(34, std::int16_t(claimed < 0 ? int(entries.size()) : claimed));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        p.I16(36 + 90 * i, entries[i].first);
        entries[i].second.WriteTo(p, 36 + 90 * i + 16);
    }
    return p;
}

class IndexTablesTest : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Makes the replies built with kSequence answers to the page's current request; without it
        // they would count as foreign.
        page.SetLastRequest(kSequence);
    }
    void MakeIndexTable(std::uint8_t group) {
        // The group is merged into the market of the first index only: 0x10 gives 0x11 and 0x20
        // gives 0x21. The reference prices stand for 3000.00, 2000.00 and 1000.00, from which the
        // changes are reckoned.
        const std::vector<CODEINFO> rows = {Index(group | 0x01, "000001", "上证指数", 300000),
                                            Index(0x11, "000010", "上证180", 200000),
                                            Index(0x21, "399001", "深证成指", 100000)};
        table.Setup(&page);
        table.SetCodeRecords(rows, &page);
    }
    static Block FirstBlock() {
        Block b;
        b.open = 299000;
        b.high = 302000;
        b.low = 298000;
        b.value = 999;   // the head's totals stand in for these three
        b.volume = 1;
        b.amount = 1;
        b.advancing = 500;
        b.declining = 300;
        b.codes = 900;
        b.bids = 3000;
        b.asks = 1000;
        return b;
    }

    CBasePageView page;
    Fixed<CDrawIndexTable> table;
};

}  // namespace

TEST_F(IndexTablesTest, RowTitlesNameTheThreeIndexesAndIndexOnesShortName) {
    MakeIndexTable(0x10);
    ASSERT_EQ(table.rowHeadings.GetSize(), CDrawIndexTable::kRows);
    EXPECT_EQ(table.rowHeadings.GetAt(0)->title, "上证指数");
    EXPECT_EQ(table.rowHeadings.GetAt(1)->title, "涨　　跌");
    EXPECT_EQ(table.rowHeadings.GetAt(2)->title, "上证180");
    EXPECT_EQ(table.rowHeadings.GetAt(4)->title, "深证成指");
    EXPECT_EQ(table.rowHeadings.GetAt(10)->title, "委比");
    // The titles of the open, high and low rows begin with the short name taken from the first
    // index, here the first two characters of its name.
    EXPECT_EQ(table.rowHeadings.GetAt(11)->title, "上证开盘");
    EXPECT_EQ(table.rowHeadings.GetAt(13)->title, "上证最低");
    EXPECT_EQ(table.rowHeadings.GetAt(16)->title, "下跌家数");
    EXPECT_EQ(table.rowHeadings.GetAt(15)->colorIndex, 18);
    // The table's key is 1, so push entries numbered 1, 2 and 3 belong to its three indexes.
    EXPECT_EQ(table.key, 1);
}

TEST_F(IndexTablesTest, AnIndexReplyFillsTheRowsWithTheGroupTotalsOfTheHead) {
    MakeIndexTable(0x10);
    Payload reply = IndexReply(0x0600, FirstBlock(), 210000, 0);
    Totals(reply, 4, 111111, 2, 3);                  // the other group's: not read
    Totals(reply, 16, 301234, 5000000, 123456789);  // group 0x10's
    table.OnData(reply.bytes, &page);
    // The sign tells the direction against the reference price and does not make a number
    // negative: an open of 299000 below 300000 reads -2990.00. The change is 301234 - 300000 =
    // 1234, so +12.34. Index three has no value and shows dashes. The order ratio is 2000 / 4000 =
    // 50 percent, and 900 - 500 - 300 leaves 100 unchanged.
    const std::vector<std::string> expected = {
        "+3012.34", "+12.34", "+2100.00", "+100.00", " --", " --",
        "+1234567.9", "+5000000", "+3000", "+1000", "+2000+50.00%",
        "-2990.00", "+3020.00", "-2980.00", " 500  500", " 100  100", " 300  300"};
    EXPECT_EQ(Cells(table), expected);
}

TEST_F(IndexTablesTest, TheOtherGroupReadsTheTotalsAtByteFourAndTheWideCodeCount) {
    MakeIndexTable(0x20);
    Block b = FirstBlock();
    b.wideCodes = 1000;
    Payload reply = IndexReply(0x0953, b, 0, 0);
    Totals(reply, 4, 300500, 7000, 4000);
    // These ones are decoys: reading the totals at byte 16 would show up in each of the rows
    // checked below.
    Totals(reply, 16, 1, 1, 1);
    table.OnData(reply.bytes, &page);
    EXPECT_EQ(Cell(table, 0), "+3005.00");
    EXPECT_EQ(Cell(table, 7), "+7000");
    // The amount is divided by 100 and shown with one decimal, so 4000 gives 40.0.
    EXPECT_EQ(Cell(table, 6), "+40.0");
    EXPECT_EQ(Cell(table, 15), " 200  200") << "1000 codes less 500 up and 300 down";
}

TEST_F(IndexTablesTest, PushesKeepTheFirstCountsAndFillIndexesTwoAndThree) {
    MakeIndexTable(0x10);
    Payload reply = IndexReply(0x0600, FirstBlock(), 210000, 0);
    Totals(reply, 16, 301234, 5000000, 123456789);
    // This first reply sets the counts that stay in the left half of the three count rows; the
    // push below only changes the right half.
    table.OnData(reply.bytes, &page);

    Block index1 = FirstBlock();
    index1.advancing = 510;
    index1.declining = 290;
    index1.bids = 2000;
    index1.asks = 2000;
    Block index2;
    index2.value = 205000;
    Block index3;
    index3.value = 99000;
    // One push updates all three indexes. The first takes its value and volume from the totals in
    // the head, the other two from their own blocks.
    Payload push = Push(0x0500, {{1, index1}, {2, index2}, {3, index3}});
    Totals(push, 16, 301500, 5100000, 123500000);
    table.OnData(push.bytes, &page);
    EXPECT_EQ(Cell(table, 0), "+3015.00");
    EXPECT_EQ(Cell(table, 1), "+15.00");
    EXPECT_EQ(Cell(table, 2), "+2050.00");
    EXPECT_EQ(Cell(table, 3), "+50.00");
    EXPECT_EQ(Cell(table, 4), "-990.00");
    EXPECT_EQ(Cell(table, 5), "-10.00");
    EXPECT_EQ(Cell(table, 7), "+5100000");
    EXPECT_EQ(Cell(table, 10), " --") << "equal bid and ask volumes";
    // 500 comes from the reply and 510 from the push. The unchanged count is worked out again as
    // 900 - 510 - 290 = 100.
    EXPECT_EQ(Cell(table, 14), " 500  510");
    EXPECT_EQ(Cell(table, 16), " 300  290");
    EXPECT_EQ(Cell(table, 15), " 100  100");
}

TEST_F(IndexTablesTest, OrderRatioOfLargeVolumesIsComputedInSixtyFourBits) {
    struct Case {
        std::int64_t bids, asks;
        const char* text;
    };
    // In the first case the sum is 3000000000, more than a signed 32-bit integer holds: 1000000000
    // / 3000000000 = 33.33 percent. Equal volumes, including two zeros, show dashes, so a sum of 0
    // is never used as a divisor.
    const Case cases[] = {{2000000000, 1000000000, "+1000000000+33.33%"},
                          {1000, 3000, "-2000-50.00%"},
                          {2000000000, 2000000000, " --"},
                          {0, 0, " --"}};
    for (const Case& c : cases) EXPECT_EQ(CDrawIndexTable::OrderRatioText(c.bids, c.asks), c.text) << c.bids;

    MakeIndexTable(0x10);
    Block b = FirstBlock();
    b.bids = 2000000000;
    // A difference of 1 in almost 4000000000 rounds to 0.00 percent, but the row still shows the
    // signed difference and not the dashes for equal volumes.
    b.asks = 2000000000 - 1;
    table.OnData(IndexReply(0x0600, b, 0, 0).bytes, &page);
    EXPECT_EQ(Cell(table, 10), "+1+0.00%");
}

TEST_F(IndexTablesTest, ShortLyingOrForeignRepliesChangeNothing) {
    MakeIndexTable(0x10);
    Payload reply = IndexReply(0x0600, FirstBlock(), 210000, 0);
    Totals(reply, 16, 301234, 5000000, 123456789);
    table.OnData(reply.bytes, &page);
    // Taken after a valid reply, so a refused one would show itself by overwriting filled cells.
    // The open of 1 and the single rising stock below differ from it on purpose.
    const std::vector<std::string> before = Cells(table);

    Block other = FirstBlock();
    other.open = 1;
    other.advancing = 1;
    Payload changed = IndexReply(0x0600, other, 1, 1);
    Payload wrongSequence = changed;
    wrongSequence.I16(2, kSequence + 1);
    table.OnData(wrongSequence.bytes, &page);
    // One byte short of the 98 a full reply has, so the last field is incomplete and nothing at
    // all is taken.
    table.OnData(std::span<const std::uint8_t>(changed.bytes).first(97), &page);
    table.OnData(IndexReply(0x0912, other, 1, 1).bytes, &page);
    // Rows 4 and 0 match none of the table's indexes, which are 1 to 3.
    table.OnData(Push(0x0500, {{4, other}, {0, other}}).bytes, &page);
    Payload lying = Push(0x0500, {{1, other}}, 5);
    // The push claims five entries but has only 80 of the 90 bytes its single one needs.
    lying.bytes.resize(36 + 80);  // the one entry does not fit either
    table.OnData(lying.bytes, &page);
    EXPECT_EQ(Cells(table), before);

    // Seven entries are claimed and one is whole. That one is used: its open of 1 divided by 100
    // reads 0.01, with a minus because it lies below the reference price.
    table.OnData(Push(0x0500, {{1, other}}, 7).bytes, &page);
    EXPECT_EQ(Cell(table, 11), "-0.01") << "the entries that fit are taken";
}

TEST_F(IndexTablesTest, LeadShowsValueChangeAndPercentOrDashes) {
    Fixed<CDrawLeadTable> lead;
    lead.Setup(&page);
    const CODEINFO c = Index(0x11, "000001", "领先指标", 200000);
    // A single code record leaves the table at key 0, which is the row number its pushes must
    // carry.
    lead.SetCodeRecords(std::span<const CODEINFO>(&c, 1), &page);
    struct Case {
        std::int32_t value;
        const char *lead, *change, *percent;
    };
    // 210000 against 200000 is a change of 10000, or 5.00 percent. A value equal to the reference
    // is still shown, with a blank sign, and only its change becomes dashes; a value of 0 counts
    // as none and blanks all three rows.
    const Case cases[] = {{210000, "+2100.00", "+100.00", "+5.00%"},
                          {190000, "-1900.00", "-100.00", "-5.00%"},
                          {200000, " 2000.00", " --", " --%"},
                          {0, " --", " --", " --%"}};
    for (const Case& k : cases) {
        Payload reply(50);
        reply.I16(0, 0x0701);
        reply.I16(2, std::int16_t(kSequence));
        reply.I32(46, k.value);
        lead.OnData(reply.bytes, &page);
        EXPECT_EQ(Cells(lead), (std::vector<std::string>{k.lead, k.change, k.percent})) << k.value;
    }
    Block pushed;
    pushed.value = 204000;
    // The empty block for row 1 comes first, so a table that took any entry would lose its value.
    lead.OnData(Push(0x0500, {{1, Block{}}, {0, pushed}}).bytes, &page);
    EXPECT_EQ(Cell(lead, 0), "+2040.00") << "only the entry at the table's key";
    // The temporary payload lives until the end of this statement, long enough for the span passed
    // to OnData.
    lead.OnData(std::span<const std::uint8_t>(Payload(49).bytes), &page);
    EXPECT_EQ(Cell(lead, 0), "+2040.00");
}

TEST_F(IndexTablesTest, HighLowShowsTheDaysRangeAndThePreviousClose) {
    Fixed<CDrawHighLowTable> highLow;
    highLow.Setup(&page);
    const CODEINFO c = Index(0x11, "000001", "上证指数", 300000);
    highLow.SetCodeRecords(std::span<const CODEINFO>(&c, 1), &page);
    EXPECT_EQ(highLow.rowsPerPage, 2);
    Payload reply(50);
    reply.I16(0, 0x0700);
    reply.I16(2, std::int16_t(kSequence));
    // The high stands at byte 38 and the low at 42 in this reply. The third row is not read from
    // it but shows the reference price, with a blank sign.
    reply.I32(38, 305000);
    reply.I32(42, 295000);
    highLow.OnData(reply.bytes, &page);
    EXPECT_EQ(Cells(highLow), (std::vector<std::string>{"+3050.00", "-2950.00", " 3000.00"}));
    Block pushed;
    pushed.high = 306000;
    pushed.low = 299000;
    highLow.OnData(Push(0x0500, {{0, pushed}}).bytes, &page);
    EXPECT_EQ(Cell(highLow, 0), "+3060.00");
    EXPECT_EQ(Cell(highLow, 1), "-2990.00");
    // The low ends at byte 45, so with 45 bytes its last one is missing. The high is complete but
    // is not taken either, or the row would fall back to 3050.00.
    highLow.OnData(std::span<const std::uint8_t>(reply.bytes).first(45), &page);
    EXPECT_EQ(Cell(highLow, 0), "+3060.00");
}
