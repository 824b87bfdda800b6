/*
 * Checks which cells a futures quote table asks its page to repaint when pushes arrive and when
 * highlights end. SetUp builds a page and a table of 30 rows, fills them with one push and clears
 * the traces of it. A test then sends another push through OnData, reads the rectangles the page
 * has noted and maps them back to rows with RowsOf. Highlights are ended by calling the page's
 * timer handler directly, with the table's clock set back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <vector>

#include "draw/TableFixture.h"
#include "platform/Messages.h"
#include "session/ByteWriter.h"
#include "tables/HeadingFields.h"
#include "tables/QhQuoteTable.h"
#include "tables/ReportPageView.h"

using namespace platform;

namespace {

constexpr std::uint16_t kSequence = 77;
constexpr int kRows = 30;

// A quote page that notes what its table asks it to repaint.
class RepaintNotingPage : public CReportPageView {
public:
    std::vector<Rect> repainted;
    // Only the bounds are kept and the base class is not called, so nothing is really invalidated
    // and each request can be counted.
    void InvalidateObject(CDrawObj* object) override { repainted.push_back(object->bounds); }
    using CReportPageView::OnTimer;
};

// A futures push for the given rows; step moves every price and volume.
std::vector<std::uint8_t> MakePush(const std::vector<int>& rows, int step) {
    // Step 0 gives the same entry for a row each time, which lets a test repeat the data of SetUp
    // exactly. The sequence is the one SetUp gives the page as its last request.
    REPLYHEAD head;
    head.type = 0x8500;
    head.sequence = kSequence;
    ByteWriter out;
    out.Record(head).I16(std::int16_t(rows.size()));
    for (int row : rows) {
        QUOTEPUSH e{};
        e.row = std::int16_t(row);
        e.last = 7500 + step + row, e.open = 7480, e.high = 7600 + step, e.low = 7400;
        e.volume = 10000 + step, e.curVol = 3, e.amount = 1797580800, e.lot = 1;
        e.bid1 = e.last - 1, e.ask1 = e.last + 1, e.bidVol1 = 10 + step, e.askVol1 = 12;
        out.Record(e);
    }
    // The extensions follow in a loop of their own because the layout puts them behind the last
    // entry, not beside each one.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QHPUSHEXT x{};
        x.prevClose = 7450, x.prevSettle = 7460, x.openInt = 50000, x.prevOpenInt = 49000;
        out.Record(x);
    }
    return out.Take();
}

class QuoteRepaintTest : public TableFixture {
protected:
    // The heading fields are filled before the columns are built from them, and the code records
    // are set before the first push.
    void SetUp() override {
        TableFixture::SetUp();
        FillHeadingFieldTable();
        page = new RepaintNotingPage;
        ASSERT_TRUE(page->Create(nullptr, Rect{0, 0, 1200, 700}, WS_POPUP));
        page->SetLastRequest(kSequence);
        table = std::make_unique<CQhQuoteTable>(page->GetLogicalClientRect());
        table->striped = 1;
        table->keepsChangeTimes = 1;
        table->BuildHeadingColumns({2, 3, 10, 8, 19, 9, 20, 4, 5, 13, 14, 1, 6, 7}, 0, page, kRows);
        std::vector<CODEINFO> records(kRows);
        for (int r = 0; r < kRows; ++r) {
            std::memcpy(records[std::size_t(r)].name, "布油2701", 8);
            // The code field holds a 32-bit number here instead of text, a different one for each
            // row.
            const std::int32_t index = 3107 + r;
            std::memcpy(records[std::size_t(r)].code, &index, sizeof index);
        }
        table->SetCodeRecords(records, page);
        page->table = table.get();
        std::vector<int> all(kRows);
        for (int r = 0; r < kRows; ++r) all[std::size_t(r)] = r;
        table->OnData(MakePush(all, 0), page);
        // The first fill changed cells too, so their change times and the noted rectangles are
        // cleared. What a test finds afterwards comes from its own push.
        table->SetChangeTimes(0);
        ASSERT_EQ(table->filledRows, kRows);
        page->repainted.clear();
    }
    void TearDown() override {
        // The page is detached from the table before its window goes, because the fixture owns the
        // table and frees it later.
        page->table = nullptr;
        page->DestroyWindow();
        TableFixture::TearDown();
    }

    // The rows the rectangles lie in; each must be exactly cells of one row.
    std::set<int> RowsOf(const std::vector<Rect>& rects) {
        // Top and bottom must match a row exactly, so a rectangle over two rows or the whole table
        // is refused. Sideways it may span several cells, from column 1 on. A rectangle without a
        // row adds -1, which also spoils the comparison of the sets.
        std::set<int> rows;
        for (const Rect& rect : rects) {
            int found = -1;
            for (int r = 0; r < kRows && found < 0; ++r) {
                Rect first, last;
                table->GetCellRect(1, r, first);
                table->GetCellRect(table->columns - 1, r, last);
                if (rect.top == first.top && rect.bottom == first.bottom && rect.left >= first.left &&
                    rect.right <= last.right)
                    found = r;
            }
            EXPECT_GE(found, 0) << "not cells of one row: " << rect.left << "," << rect.top;
            rows.insert(found);
        }
        return rows;
    }

    RepaintNotingPage* page = nullptr;
    std::unique_ptr<CQhQuoteTable> table;
};

}  // namespace

// A push repaints the cells it changed, not the table; when their highlight
// ends, the timer repaints those cells once more, and after a paint nothing.
TEST_F(QuoteRepaintTest, PushesAndEndedHighlightsRepaintOnlyTheChangedCells) {
    const std::vector<int> pushed = {2, 9, 17};
    // The changes are stamped ten seconds in the past, so the timer can find the highlights over
    // without the test having to wait.
    CDrawTable::SetNow(std::time(nullptr) - 10);
    table->OnData(MakePush(pushed, 1), page);
    ASSERT_FALSE(page->repainted.empty());
    EXPECT_EQ(RowsOf(page->repainted), std::set<int>(pushed.begin(), pushed.end()));
    // A changed cell leaves a time other than 0, so counting these gives the number of changed
    // cells independently of the page.
    int stamped = 0;
    for (std::int64_t t : table->changeTimes) stamped += t != 0;
    EXPECT_EQ(int(page->repainted.size()), stamped) << "one repaint per changed cell";

    page->repainted.clear();
    page->OnTimer(CReportPageView::kChangeTimer);
    EXPECT_EQ(RowsOf(page->repainted), std::set<int>(pushed.begin(), pushed.end()));
    // This is an upper bound only, as neighbouring cells of a row may be repainted together.
    EXPECT_LE(page->repainted.size(), std::size_t(stamped));

    // Painting the table settles the ended highlights, so the next timer call has nothing left to
    // ask for.
    RecordingDc dc(1200, 700);
    table->Draw(&dc, page->GetLogicalClientRect());
    page->repainted.clear();
    page->OnTimer(CReportPageView::kChangeTimer);
    EXPECT_TRUE(page->repainted.empty());
}

// A push repeating what the table shows repaints nothing.
TEST_F(QuoteRepaintTest, AnUnchangedPushRepaintsNothing) {
    table->OnData(MakePush({4, 5}, 0), page);
    EXPECT_TRUE(page->repainted.empty());
}
