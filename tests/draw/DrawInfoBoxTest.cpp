/*
 * Drives an info box the way a chart would: kind, Setup, SetCodeRecords, then SetValues with one
 * raw integer point. Results are read back as cell text, or as the records a RecordingDc collects
 * from Draw. TestBox stands in for the contract lookup, so the divisor and decimals are known and
 * the expected texts can be worked out by hand. Cell texts start with a mark for the comparison
 * with the reference price, which Draw does not print as part of the text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "draw/DrawInfoBox.h"

using namespace platform;

namespace {

// A box whose contract has a fixed divisor, as the contract table would give it.
class TestBox : public CDrawInfoBox {
public:
    // With the defaults a raw 7125 reads 71.25. The tick test passes 1 and 0 instead, so its
    // numbers stay whole.
    explicit TestBox(int divisorOfContract = 100, int decimalsOfContract = 2)
        : CDrawInfoBox(Rect{0, 0, 120, 400}), divisor_(divisorOfContract), decimals_(decimalsOfContract) {}

    // An untitled row is listed as "-", so the expected lists show where the value rows sit under
    // their headings.
    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (int i = 0; i < rowHeadings.GetSize(); ++i)
            labels.push_back(rowHeadings.GetAt(i)->title.empty() ? "-" : rowHeadings.GetAt(i)->title);
        return labels;
    }
    // GetCellText fills its argument, so "(none)" survives when it leaves the text alone. That
    // tells an untouched cell from one deliberately set to an empty text.
    std::string Cell(int row) const {
        std::string text = "(none)";
        GetCellText(0, row, text);
        return text;
    }

protected:
    int ContractDivisor(int& decimals) override {
        decimals = decimals_;
        return divisor_;
    }

private:
    int divisor_;
    int decimals_;
};

// The reference price is raw, before the divisor: 7000 means 70.00 in a box with divisor 100. The
// code is padded with blanks to six characters and copied without a terminator.
CODEINFO Contract(std::int32_t reference) {
    CODEINFO info;
    info.market = 0x44;
    std::copy_n("CL    ", 6, info.code);
    info.referencePrice = reference;
    return info;
}

class DrawInfoBoxTest : public TableFixture {};

TEST_F(DrawInfoBoxTest, RowsFollowTheChartType) {
    using Labels = std::vector<std::string>;
    struct Case {
        int type;
        char kind;
        Labels labels;
    };
    // In type 4 the time has one value row and each other heading has two, one for either half of
    // the pair, which gives 2 + 5 * 3 = 17 rows.
    const Case cases[] = {
        {0, 0, {"时　　间", "-", "指　　数", "-", "涨　　跌", "-", "成 交 量", "-"}},
        {1, 0, {"时　　间", "-", "最 新 价", "-", "涨　　跌", "-", "均　　价", "-", "成 交 量", "-"}},
        {2, 0, {"时　　间", "-", "开　　盘", "-", "最　　高", "-", "最　　低", "-", "收　　盘", "-", "成 交 量", "-"}},
        {2, 0x31, {"时　　间", "-", "开　　盘", "-", "最　　高", "-", "最　　低", "-", "收　　盘", "-", "成 交 量", "-",
                   "持 仓 量", "-"}},
        {3, '@', {"时　　间", "-", "叫 卖 价", "-", "叫 买 价", "-"}},
        {3, 'A', {"时　　间", "-", "叫 卖 价", "-", "中 间 价", "-", "叫 买 价", "-"}},
        {3, '1', {"时　　间", "-", "最 新 价", "-", "增    仓", "-", "单笔增仓", "-", "总 成 交", "-", "成 交 量", "-",
                  "持 仓 量", "-"}},
        {3, 'x', {"时　　间", "-", "最 新 价", "-", "总 成 交", "-", "成 交 量", "-"}},
        {4, 0, {"时　　间  ", "-", "开　　盘", "-", "-", "最　　高", "-", "-", "最　　低", "-", "-", "收　　盘", "-", "-",
                "成 交 量", "-", "-"}},
    };
    for (const Case& c : cases) {
        TestBox box;
        // Setup chooses the rows from kind as well as type, so kind has to be set first.
        box.kind = c.kind;
        ASSERT_TRUE(box.Setup(nullptr, c.type));
        EXPECT_EQ(box.Labels(), c.labels) << c.type << " " << c.kind;
        EXPECT_EQ(box.filledRows, int(c.labels.size()));
        EXPECT_EQ(box.rowsPerPage, int(c.labels.size()));
        // Masking lets Setup set further style bits without failing the test.
        EXPECT_EQ(box.style & CDrawInfoBox::kInfoBoxStyle, CDrawInfoBox::kInfoBoxStyle);
    }
}

TEST_F(DrawInfoBoxTest, ContractMinutePointFillsItsRows) {
    TestBox box;
    box.Setup(nullptr, CDrawInfoBox::kContractMinute);
    const CODEINFO contract = Contract(7000);
    box.SetCodeRecords({&contract, 1}, nullptr);
    // point[1] is the latest price, point[2] the average and point[6] the volume. The change is
    // worked out, not stored: 7125 - 7000 = 125, shown as 1.25.
    const std::int32_t point[] = {93005, 7125, 7050, 0, 0, 0, 321};
    box.SetValues(point, nullptr, nullptr);
    // The time is padded with zeros to eight digits behind the mark.
    EXPECT_EQ(box.Cell(1), "+00093005");
    EXPECT_EQ(box.Cell(3), "+71.25");
    EXPECT_EQ(box.Cell(5), "+1.25");
    EXPECT_EQ(box.Cell(7), "+70.50");
    EXPECT_EQ(box.Cell(9), "+321");

    // A price of 0 means no deal yet, so price and change both show dashes; plain arithmetic would
    // give 0.00 and a change of -70.00.
    const std::int32_t noTrade[] = {93100, 0, 7050, 0, 0, 0, 0};
    box.SetValues(noTrade, nullptr, nullptr);
    EXPECT_EQ(box.Cell(3), " --");
    EXPECT_EQ(box.Cell(5), " --");
}

TEST_F(DrawInfoBoxTest, KLineAndRatioPointsFillTheirRows) {
    TestBox kline;
    kline.kind = 0x31;
    kline.Setup(nullptr, CDrawInfoBox::kKLine);
    // With a reference of 1 every price would be marked "+". The blank and "-" marks below can
    // therefore come only from point[5], which is 7000.
    const CODEINFO contract = Contract(1);
    kline.SetCodeRecords({&contract, 1}, nullptr);
    const std::int32_t bar[] = {20261218, 7000, 7200, 6900, 7100, 7000, 5000, 888};
    kline.SetValues(bar, nullptr, nullptr);
    // The reference of a bar is its own point[5].
    EXPECT_EQ(kline.Cell(3), " 70.00");
    EXPECT_EQ(kline.Cell(5), "+72.00");
    // The "-" says that 6900 lies below the reference of 7000; the price itself is positive.
    EXPECT_EQ(kline.Cell(7), "-69.00");
    EXPECT_EQ(kline.Cell(9), "+71.00");
    EXPECT_EQ(kline.Cell(11), "+5000");
    EXPECT_EQ(kline.Cell(13), "+888");

    TestBox ratio;
    ratio.Setup(nullptr, CDrawInfoBox::kRatio);
    // The two halves of a ratio have their own divisors: 150 / 100 gives 1.50 in row 3, and 25 /
    // 10 gives 2.5 in row 4.
    ratio.divisor1 = 100;
    ratio.decimals1 = 2;
    ratio.divisor2 = 10;
    ratio.decimals2 = 1;
    ratio.SetCodeRecords({&contract, 1}, nullptr);
    // After the time the values come in pairs: open, high, low, close, volume. Row 13 is the
    // second close, pair[8].
    const std::int32_t pair[] = {1030, 150, 25, 160, 26, 140, 24, 155, 25, 9, 8};
    ratio.SetValues(pair, nullptr, nullptr);
    EXPECT_EQ(ratio.Cell(3), "+1.50");
    EXPECT_EQ(ratio.Cell(4), "+2.5");
    EXPECT_EQ(ratio.Cell(13), "+2.5");
    EXPECT_EQ(ratio.Cell(15), "+9");
    EXPECT_EQ(ratio.Cell(16), "+8");
}

// The charts place the box as a point; filled, it shows every value whole
// inside itself, and it keeps its width when narrower values follow.
TEST_F(DrawInfoBoxTest, ABoxPlacedAsAPointSizesItselfToItsValues) {
    TestBox box;
    box.kind = 0x31;
    box.Setup(nullptr, CDrawInfoBox::kKLine);
    const CODEINFO contract = Contract(1);
    box.SetCodeRecords({&contract, 1}, nullptr);
    // A rectangle of one pixel gives only the place; the size has to come from the values.
    box.MoveTo(Rect{10, 40, 11, 41}, nullptr);
    const std::int32_t bar[] = {20261218, 7000, 7200, 6900, 7100, 7000, 1234567, 400942};
    box.SetValues(bar, nullptr, nullptr);
    box.visible = 1;
    RecordingDc dc;
    box.Draw(&dc, Rect{0, 0, 800, 600});
    const Rect inside = box.position;
    std::vector<std::string> shown;
    // Only the left and right edges are checked, since the width is what follows the values.
    for (const DrawRecord& text : dc.RecordsOf(DrawRecord::Text)) {
        shown.push_back(text.text);
        EXPECT_GE(text.rect.left, inside.left) << text.text;
        EXPECT_LE(text.rect.right, inside.right) << text.text;
    }
    for (const char* value : {"20261218", "70.00", "72.00", "69.00", "71.00", "1234567", "400942"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), value), shown.end()) << value;
    const int width = box.position.Width();
    // These texts are shorter, such as 0.07 and 5, so a box fitted afresh would shrink and jump
    // while the user moves along the chart.
    const std::int32_t smaller[] = {20261217, 7, 7, 6, 7, 7, 5, 4};
    box.SetValues(smaller, nullptr, nullptr);
    EXPECT_EQ(box.position.Width(), width);
}

TEST_F(DrawInfoBoxTest, TickVolumeArrowShowsTheSideOfTheDeal) {
    struct Case {
        char side;
        int colorId;
        bool up;
    };
    // 'S' draws an upward arrow and 'B' a downward one; any other side, as '?' here, falls back to
    // an upward arrow in colour 18.
    for (const Case& c : {Case{'S', 5, true}, Case{'B', 6, false}, Case{'?', 18, true}}) {
        TestBox box(1, 0);
        box.kind = 'x';
        box.Setup(nullptr, CDrawInfoBox::kTick);
        const CODEINFO contract = Contract(100);
        box.SetCodeRecords({&contract, 1}, nullptr);
        // tick[5] carries the side as a character code, tick[2] the volume of the deal and tick[6]
        // the total.
        const std::int32_t tick[] = {100000, 101, 15, 0, 0, c.side, 4000};
        box.SetValues(tick, nullptr, nullptr);
        EXPECT_EQ(box.Cell(5), "+4000");
        box.Show(true, nullptr);
        RecordingDc dc(400, 600);
        box.Draw(&dc, Rect{0, 0, 400, 600});
        const auto arrows = RecordsOf(dc.Records(), DrawRecord::Polygon);
        ASSERT_EQ(arrows.size(), 1u) << c.side;
        EXPECT_EQ(arrows[0].fillColor, SysColor(c.colorId)) << c.side;
        // y grows downwards, so a first point with the smaller y is a tip at the top, an arrow
        // pointing up.
        EXPECT_EQ(arrows[0].points[0].y < arrows[0].points[1].y, c.up) << c.side;
        EXPECT_TRUE(FindText(dc.Records(), "15"));
    }
}

TEST_F(DrawInfoBoxTest, AHiddenBoxOrOneWithoutContractShowsNothing) {
    TestBox box;
    box.Setup(nullptr, CDrawInfoBox::kIndexMinute);
    const std::int32_t point[] = {93005, 7125, 0, 0, 0, 0, 1};
    box.SetValues(point, nullptr, nullptr);
    // No contract was set, so the cell is filled with an empty text, not left at "(none)".
    EXPECT_EQ(box.Cell(3), "");
    RecordingDc dc(400, 600);
    box.Draw(&dc, Rect{0, 0, 400, 600});
    EXPECT_TRUE(dc.Records().empty());
    // Once shown, the box still draws its headings without a contract.
    box.Show(true, nullptr);
    box.Draw(&dc, Rect{0, 0, 400, 600});
    EXPECT_TRUE(FindText(dc.Records(), "时　　间"));
}

}  // namespace
