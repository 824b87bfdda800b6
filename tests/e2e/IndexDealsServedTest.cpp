// The index minute lists against the in-process server's own answers: F1
// and F2 on an index's deal pages fill a row per elapsed minute (or per five)
// with the index's values and its group's breadth, and pushes follow.
#include "SessionFixture.h"

#include <cstring>

#include "draw/PriceFormat.h"
#include "tables/BigDealTable.h"
#include "tables/BigDealTablePageView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

std::string Cell(const CDrawTable& table, int column, int row) {
    std::string text;
    table.GetCellText(column, row, text);
    return text;
}

// Each page key opens another view in the frame, so the test asks for the active page again after
// every press instead of keeping the earlier pointer.
class IndexDealsServedTest : public SessionTest {
protected:
    void SetUp() override {
        // The data folder and the stored login have to be in place before the server starts and
        // LogIn runs.
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        StartServer();
        ASSERT_TRUE(LogIn());
    }

    // Null when the active view is of another class, so callers assert the result before using its
    // table.
    CBigDealTablePageView* Active() { return dynamic_cast<CBigDealTablePageView*>(frame->GetActiveView()); }

    // Sends press and release to the active page's widget, or to the frame's when the active view
    // is not a page.
    void Press(int key) {
        auto* page = dynamic_cast<CBasePageView*>(frame->GetActiveView());
        QWidget* target = page ? page->Widget() : frame->Widget();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
};

TEST_F(IndexDealsServedTest, F1OnAnIndexFillsARowPerMinuteFromTheServer) {
    const auto& codes = frame->Tables().MarketCodes();
    const CODEINFO& index = codes[std::size_t(frame->GetBoardFirstIndex(0x20))];
    PAGEPARAM p;
    p.kind = 38;
    p.market = index.market;
    std::memcpy(p.code, index.code, 6);
    ASSERT_TRUE(frame->ShowPage(&p));
    Press(Qt::Key_F1);
    CBigDealTablePageView* page = Active();
    ASSERT_TRUE(page && page->table);
    ASSERT_EQ(std::int32_t(page->PageParam().kind), 37);
    CBigDealTable& t = *page->table;
    ASSERT_TRUE(PumpUntil([&] { return t.filledRows > 0; }));
    // The server's day so far, on the index board's axis (Shenzhen: from 09:30).
    std::vector<qs::MarketHistory::Minute> minutes;
    std::vector<qs::MarketBreadth::Minute> breadth;
    server->Call([&](qs::Server& s) {
        const std::size_t contract = s.GetUniverse().Boards(0x20)[0].first;
        // 10 * 60 + 30 is 10:30 as a minute of the day, 630. PointOfClock gives a position from 0,
        // and the + 1 turns it into a number of minutes.
        const int n = qs::MarketBreadth::PointOfClock(s.History().AxisSessions(0x20), 10 * 60 + 30) + 1;
        minutes = s.History().Minutes(contract, n);
        breadth = s.History().Breadth().MinutesOn(0x20, s.History().AxisSessions(0x20), n);
    });
    // Fatal on a mismatch, because the loop below uses table rows as indexes into the server's
    // vectors.
    ASSERT_EQ(t.filledRows, int(minutes.size()));
    const std::int32_t ref = index.referencePrice;
    for (int r : {0, 10, t.filledRows - 1}) {
        const auto& m = minutes[std::size_t(r)];
        EXPECT_EQ(Cell(t, 1, r), FormatPrice(m.price, ref, 1000, 2)) << r;
        EXPECT_EQ(Cell(t, 4, r), FormatPrice(breadth[std::size_t(r)].rising, 0, 1, 0)) << r;
        EXPECT_EQ(Cell(t, 5, r), FormatPrice(breadth[std::size_t(r)].falling, 0, 1, 0)) << r;
        EXPECT_EQ(Cell(t, 8, r), FormatPrice(m.volume, 0, 100, 0)) << r;
    }
    EXPECT_NE(Cell(t, 4, t.filledRows - 1), FormatPrice(0, 0, 1, 0)) << "the group has risers by 10:30";
    // The next minute arrives as a push.
    const int rows = t.filledRows;
    // The row count is taken before the clock moves, so the 60 seconds must add exactly one row.
    server->GetClock().Advance(60);
    ASSERT_TRUE(PumpUntil([&] { return t.filledRows == rows + 1; }));
    // F2: every fifth minute and the last.
    Press(Qt::Key_F2);
    CBigDealTablePageView* five = Active();
    ASSERT_TRUE(five && five->table);
    ASSERT_EQ(std::int32_t(five->PageParam().kind), 38);
    ASSERT_TRUE(PumpUntil([&] { return five->table->filledRows > 0; }));
    // With N = rows + 1 minutes the rows are 0, 5, 10 and so on, plus the last. N = 62 gives 60 /
    // 5 + 2 = 14: thirteen fifths from 0 to 60, and 61. N = 61 gives 59 / 5 + 2 = 13, as the last
    // minute is itself a fifth and is not repeated.
    EXPECT_EQ(five->table->filledRows, (rows + 1 - 2) / 5 + 2);
}

}  // namespace
