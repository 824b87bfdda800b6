/*
 * Paints a quote board and a chart info box into recording contexts and checks that remembered
 * text measures and prepared texts save work without changing the picture. The board tests get
 * their table from MakeBoard and send it through Draw; pixels, records or measured strings are
 * then compared with a context whose prepared text is off, with a second fresh table, or with an
 * expected list. The decimal switch and the table clock are shared beyond a single table, so the
 * board pins the clock, and the fixture puts the switch back after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "app/MWClientApp.h"
#include "draw/DrawInfoBox.h"
#include "draw/DrawTable.h"
#include "platform/Font.h"
#include "platform/TextCache.h"

using namespace platform;

namespace {

// Board, clip, contexts and Pixels all take their size from these two constants, so a change here
// keeps them in step; a picture is 520 * 260 = 135200 pixels.
constexpr int kWidth = 520;
constexpr int kHeight = 260;

// Counts what painting measures, and draws as a recording context does.
class MeasureCountingDc : public RecordingDc {
public:
    MeasureCountingDc() : RecordingDc(kWidth, kHeight) {}
    // Painting may measure through a const context, which is why the list is mutable. The call is
    // passed on, so the layout is that of a plain recording context.
    Size GetTextExtent(std::string_view text) const override {
        measured.emplace_back(text);
        return RecordingDc::GetTextExtent(text);
    }
    // Kept in call order with repeats, since the test compares the whole list.
    mutable std::vector<std::string> measured;
};

// A chart's info box for a contract of two decimals.
class TwoDecimalBox : public CDrawInfoBox {
public:
    TwoDecimalBox() : CDrawInfoBox(Rect{10, 10, 130, 250}) {}

protected:
    // Divisor and decimals must agree: 7125 with 100 and 2 gives the 71.25 that the last test
    // looks for.
    int ContractDivisor(int& decimals) override {
        decimals = 2;
        return 100;
    }
};

class TablePaintTest : public TableFixture {
protected:
    // The switch is global; left at 1 it would change how tables in later tests draw their
    // decimals.
    void TearDown() override {
        g_decimalUnderline = savedSwitch_;
        TableFixture::TearDown();
    }

    // Two groups of a quote board with every way a cell can look: signs,
    // fixed colours, triangles, arrows, small decimals, kept signs, empty
    // cells, highlights, stripes and the cursor line.
    std::unique_ptr<CDrawTable> MakeBoard() {
        auto table = std::make_unique<CDrawTable>(Rect{4, 4, kWidth - 4, kHeight - 4});
        table->keepsChangeTimes = 1;
        table->widthMode = CDrawTable::kWidthKept;
        table->striped = 1;
        table->originY = 4;
        struct Column {
            const char* title;
            std::uint16_t flags;
            int colorIndex;
        };
        const Column defs[] = {
            {"名称", CTableHeading::kShown | CTableHeading::kKeepSign, 2},
            {" 成交", CTableHeading::kShown | CTableHeading::kSmallDecimals, -1},
            {" 涨跌", CTableHeading::kShown | CTableHeading::kTriangle, -1},
            {" 现手", CTableHeading::kShown | CTableHeading::kMark, 33},
            {" 时间", CTableHeading::kShown, 32},
        };
        CColumnArray columns;
        for (const Column& def : defs) {
            CTableHeading heading;
            // Colour index 2 picks out the name column, so a further column with that index would
            // get the same fourth argument.
            heading.Set(50, def.title, def.flags, def.colorIndex == 2 ? 1 : 2, 0, def.colorIndex);
            heading.minWidth = 50;
            heading.pen = TablePen{PS_SOLID, 1, 1, RGB(90, 90, 90)};
            columns.Add(heading);
        }
        CColumnArray rows;
        CTableHeading row;
        row.Set(20, "", 0, 0, 0, -1);
        rows.Add(row);
        // The setup holds the addresses of two local arrays, so Setup has to be called while they
        // are in scope.
        TABLESETUP s;
        s.style = CDrawTable::kHeadingRow | CDrawTable::kRowCursor | CDrawTable::kLeftBorder | CDrawTable::kTopBorder |
                  CDrawTable::kRightBorder | CDrawTable::kBottomBorder | CDrawTable::kGroupBars |
                  CDrawTable::kFillBackground;
        s.columns = int(std::size(defs));
        s.groups = 2;
        s.font = SysFont(23);
        s.gridPen = TablePen{PS_SOLID, 1, 1, RGB(120, 120, 120)};
        s.columnHeadings = &columns;
        s.rowHeadings = &rows;
        table->Setup(s);
        // A fixed clock makes the picture independent of the moment the test runs.
        CDrawTable::SetNow(5000);
        const char* const values[] = {"+7512.5", "-12.34", "+3", " 14:05", "-0.5", " 7.00", "+18", "-3"};
        // Row numbers run on through both groups. The value index steps by 3 in a list of 8, so a
        // column meets all eight values within eight rows; row 0, column 1 starts with "-12.34".
        for (int r = 0; r < table->rowsPerPage * table->groups; ++r) {
            table->SetCellText(0, r, r % 3 == 0 ? "布油2701" : "原油", nullptr);
            for (int c = 1; c < table->columns; ++c)
                if ((r + c) % 7 != 0) table->SetCellText(c, r, values[(r * 3 + c) % std::size(values)], nullptr);
        }
        for (int i = 0; i < table->CellCount(); i += 3) table->changeTimes[std::size_t(i)] = 0;
        // Three rows stay outside the filled range, so the paint also covers the end of the data.
        table->filledRows = table->rowsPerPage * table->groups - 3;
        table->cursorRow = 2;
        return table;
    }

    static std::vector<Color> Pixels(const Dc& dc) {
        std::vector<Color> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(dc.GetPixel(x, y));
        return pixels;
    }

    // Read when the fixture object is built, before a test body can change the switch; gtest
    // builds a new object for each test.
    unsigned char savedSwitch_ = g_decimalUnderline;
};

}  // namespace

// The text cache is invisible: a full board paints the same pixels and the
// same records through it as without it, with small decimals off and on.
TEST_F(TablePaintTest, CachedAndUncachedPaintsArePixelEqual) {
    for (unsigned char smallDecimals : {0, 1}) {
        SCOPED_TRACE(int(smallDecimals));
        g_decimalUnderline = smallDecimals;
        // Built anew on each pass, after the switch is set, so nothing kept under the other
        // setting carries over.
        auto table = MakeBoard();
        RecordingDc cached(kWidth, kHeight), uncached(kWidth, kHeight);
        uncached.SetPreparedText(false);
        const Rect clip{0, 0, kWidth, kHeight};
        // The uncached paint goes second, so both see the same highlights.
        table->Draw(&cached, clip);
        table->Draw(&uncached, clip);
        EXPECT_TRUE(Pixels(cached) == Pixels(uncached));
        // Has to stop the test on a mismatch, because the loop indexes both lists by the first
        // one's size.
        ASSERT_EQ(cached.Records().size(), uncached.Records().size());
        for (std::size_t i = 0; i < cached.Records().size(); ++i) {
            const DrawRecord &a = cached.Records()[i], &b = uncached.Records()[i];
            EXPECT_EQ(a.kind, b.kind) << i;
            EXPECT_EQ(a.text, b.text) << i;
            EXPECT_EQ(a.rect, b.rect) << i;
            EXPECT_EQ(a.color, b.color) << i;
        }
        // Two blank pictures would also be equal, so this asks for real content. With small
        // decimals on, "+7512.5" leaves its whole part as a text of its own.
        EXPECT_TRUE(FindText(cached.Records(), smallDecimals ? "7512" : "7512.5"));
        EXPECT_GT(cached.RecordsOf(DrawRecord::Polygon).size(), 4u);
    }
}

// A paint measures the texts that changed since the last one, and all of
// them after the table font changed.
TEST_F(TablePaintTest, TextsAreMeasuredOncePerChange) {
    g_decimalUnderline = 0;
    auto table = MakeBoard();
    const Rect clip{0, 0, kWidth, kHeight};
    MeasureCountingDc dc;
    table->Draw(&dc, clip);
    // The first paint has nothing kept, so its count is the full number of measures a font change
    // must bring back.
    const std::size_t shownCells = dc.measured.size();
    ASSERT_GT(shownCells, 30u);

    struct Step {
        const char* name;
        std::function<void(CDrawTable&)> change;
        std::vector<std::string> measured;
    };
    std::unique_ptr<Font> bigger = Font::Create("宋体", -16);
    // The steps run in order on one table, each building on the last. The leading sign character
    // is not part of the measured text, so "+77" turning into "-77" costs nothing. The direct
    // write bypasses SetCellText, so the paint itself has to notice the new text.
    const std::vector<Step> steps = {
        {"nothing changed", [](CDrawTable&) {}, {}},
        {"one pushed cell", [](CDrawTable& t) { t.SetCellText(4, 1, " 14:06", nullptr); }, {"14:06"}},
        {"the same text again", [](CDrawTable& t) { t.SetCellText(4, 1, " 14:06", nullptr); }, {}},
        {"a cell written directly", [](CDrawTable& t) { t.cells[std::size_t(t.CellIndex(3, 2))] = "+77"; }, {"77"}},
        {"a sign that is not drawn", [](CDrawTable& t) { t.SetCellText(3, 2, "-77", nullptr); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(*table);
        dc.measured.clear();
        table->Draw(&dc, clip);
        EXPECT_EQ(dc.measured, step.measured);
    }
    // Only the pointer changes, without a new Setup. The count can match the first paint because
    // the steps replaced texts in cells that were already filled and added none.
    table->font = bigger.get();
    dc.measured.clear();
    table->Draw(&dc, clip);
    EXPECT_EQ(dc.measured.size(), shownCells);
}

// Measures kept from earlier paints place the texts where fresh measures would.
TEST_F(TablePaintTest, KeptMeasuresPlaceTextsAsFreshOnes) {
    auto table = MakeBoard();
    const Rect clip{0, 0, kWidth, kHeight};
    RecordingDc first(kWidth, kHeight);
    table->Draw(&first, clip);
    table->SetCellText(1, 4, "+99999.5", nullptr);
    RecordingDc kept(kWidth, kHeight);
    table->Draw(&kept, clip);
    auto fresh = MakeBoard();
    fresh->SetCellText(1, 4, "+99999.5", nullptr);
    // Without the same change times the two tables could differ in their highlights.
    fresh->changeTimes = table->changeTimes;
    RecordingDc again(kWidth, kHeight);
    fresh->Draw(&again, clip);
    const auto keptTexts = kept.RecordsOf(DrawRecord::Text), freshTexts = again.RecordsOf(DrawRecord::Text);
    ASSERT_EQ(keptTexts.size(), freshTexts.size());
    for (std::size_t i = 0; i < keptTexts.size(); ++i) {
        EXPECT_EQ(keptTexts[i].text, freshTexts[i].text) << i;
        EXPECT_EQ(keptTexts[i].rect, freshTexts[i].rect) << i;
    }
    EXPECT_TRUE(FindText(kept.Records(), "99999.5"));
}

// Charts draw their info boxes and axis labels through the same contexts, so
// their texts come from the cache too: a repaint prepares nothing anew, and
// shows what the general path shows.
TEST_F(TablePaintTest, InfoBoxesAndAxisLabelsDrawFromTheCache) {
    TwoDecimalBox box;
    ASSERT_TRUE(box.Setup(nullptr, CDrawInfoBox::kContractMinute));
    CODEINFO contract;
    contract.market = 0x44;
    contract.referencePrice = 7100;
    box.SetCodeRecords({&contract, 1}, nullptr);
    // The 7125 here becomes "71.25" in the box, while the "7100.00" checked at the end is the last
    // axis label, 7000 + 25 * 4.
    const std::int32_t point[] = {93005, 7125, 7050, 0, 0, 0, 321};
    box.SetValues(point, nullptr, nullptr);
    box.Show(true, nullptr);
    Font labelFont(LogFont{-12, 0, FW_NORMAL, false, false, DEFAULT_CHARSET, "宋体"});
    const auto paint = [&](Dc& dc) {
        box.Draw(&dc, Rect{0, 0, kWidth, kHeight});
        dc.SelectObject(&labelFont);
        dc.SetTextColor(RGB(200, 200, 0));
        dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
        for (int i = 0; i < 5; ++i) dc.TextOut(kWidth - 4, 40 + 40 * i, std::to_string(7000 + 25 * i) + ".00");
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        Rect time{140, kHeight - 20, 0, 0};
        // The first call only writes the text's extent into the rectangle; the second draws inside
        // it.
        dc.DrawText("09:30", time, DT_CALCRECT | DT_SINGLELINE);
        dc.DrawText("09:30", time, DT_SINGLELINE | DT_CENTER);
    };
    RecordingDc cached(kWidth, kHeight), uncached(kWidth, kHeight);
    uncached.SetPreparedText(false);
    paint(cached);
    // Taken after the first paint has filled the cache, and compared as a difference because
    // earlier tests may have counted misses too.
    const std::uint64_t misses = TextCache::GetStats().misses;
    paint(cached);
    EXPECT_EQ(TextCache::GetStats().misses, misses);
    paint(uncached);
    // The cached context was painted twice and the other once, so a repaint must also leave the
    // picture unchanged.
    EXPECT_TRUE(Pixels(cached) == Pixels(uncached));
    EXPECT_TRUE(FindText(cached.Records(), "71.25"));
    EXPECT_TRUE(FindText(cached.Records(), "7100.00"));
}
