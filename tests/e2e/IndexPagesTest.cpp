// The index, large-index and four-contract pages against the in-process
// server: the requests each page kind sends, byte by byte, replies written by
// hand at their offsets and sent to the page as the frame routes them,
// pushes, paging and selection keys, double click, and payloads that lie.
#include "SessionFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "analysis/BarPayload.h"
#include "draw/DrawTitle.h"
#include "frame/KeyboardEntry.h"
#include "draw/DrawHighLowTable.h"
#include "draw/DrawIndexTable.h"
#include "draw/DrawLeadTable.h"
#include "intraday/BigMainIndexPageView.h"
#include "intraday/DaPanADMPageView.h"
#include "intraday/DrawMinuteIndexChart.h"
#include "intraday/IndexPageParts.h"
#include "intraday/LeadPageView.h"
#include "platform/Codec.h"
#include "intraday/BigMulIndexPageView.h"
#include "intraday/DaPanPageView.h"
#include "intraday/DrawMinuteBuySell.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteMarketChart.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteVolume.h"
#include "intraday/MultiStockPageView.h"
#include "intraday/StockAnalisysPageView.h"
#include "platform/RecordingDc.h"
#include "resource/ResourceIds.h"

// Last: Qt's keyword macros would clash with the headers above.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {

using platform::Rect;

// Tests call Start themselves: SetUp leaves the server off, so a test can also look at the frame
// before any market data. After Start the index requests are recorded and stay unanswered, and
// whatever a page shows comes from payloads the test delivers.
class IndexPagesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
    }

    // Records the index requests without answering them.
    void RecordIndexRequests() {
        // The handlers capture the fixture and append to its vector, so the fixture has to outlive
        // their use by the server.
        server->Call([this](qs::Server& s) {
            for (std::uint16_t type : {0x0600, 0x0601, 0x0602, 0x0603, 0x0700, 0x0D00})
                s.Register(type, [this](qs::Server&, qs::Connection&, const REQUESTHEAD&, const ByteReader& p) {
                    std::lock_guard lock(recordedMutex);
                    recorded.emplace_back(p.Span().begin(), p.Span().end());
                });
        });
    }
    // Returns a copy made under the lock, so the caller can compare it while further requests are
    // being recorded.
    std::vector<Bytes> Recorded() {
        std::lock_guard lock(recordedMutex);
        return recorded;
    }
    // Counts from the start of the test, since nothing clears the recording: a test opening
    // several pages waits for 1, then 2, and so on.
    bool WaitForRequests(std::size_t n) {
        return PumpUntil([&] { return Recorded().size() >= n; });
    }
    // The recorder goes in between server start and login, so that even the first index request
    // after login is recorded and not answered.
    void Start() {
        StartServer();
        RecordIndexRequests();
        ASSERT_TRUE(LogIn());
    }
    // Opens a page through its menu command. The result is null when the active view is then not a
    // Page, which the tests assert first.
    template <class Page>
    Page* Command(platform::UINT id) {
        frame->SendMessage(platform::WM_COMMAND, id, 0);
        return dynamic_cast<Page*>(frame->GetActiveView());
    }
    // Hands a payload to the page as the frame routes a reply.
    static void Deliver(CBasePageView* page, const Payload& p) {
        // The message carries a bare pointer into the payload, which callers often pass as a
        // temporary; it is valid until this call returns.
        page->SendMessage(CBasePageView::MwMessage(), platform::WPARAM(p.bytes.size()),
                          platform::LPARAM(p.bytes.data()));
    }
    // A key press may open another page in the pane: the release then goes nowhere.
    static void Key(CBasePageView* page, int key) {
        // QPointer turns null when the widget is destroyed, which is what the check after the
        // press relies on.
        QPointer<QWidget> widget(page->Widget());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        if (!widget) return;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }
    static void DoubleClick(CBasePageView* page, platform::Point logical) {
        // Converts in place from logical to device coordinates; the point was passed by value, so
        // the caller's own stays logical.
        page->LPtoDPPoint(logical);
        const QPointF at(logical.x, logical.y);
        QMouseEvent click(QEvent::MouseButtonDblClick, at, page->Widget()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page->Widget(), &click);
    }
    // The index records of a board in the contract table, from its first.
    std::vector<CODEINFO> Board(std::uint8_t market) const {
        // Keeps the table's order, so an index into the result is the record's position within its
        // board.
        std::vector<CODEINFO> out;
        for (const CODEINFO& c : frame->Tables().Contracts())
            if (c.market == market) out.push_back(c);
        return out;
    }
    // Guards the recording, which the server's handlers fill and the test reads.
    std::mutex recordedMutex;
    std::vector<Bytes> recorded;
};

// Hand-written request bytes: type, sequence, count, pane row and column 0,
// the page's identity, then the contract keys.
Bytes ExpectedRequest(std::uint16_t type, std::uint16_t sequence, std::uint32_t pageId,
                      const std::vector<CODEINFO>& keys) {
    // Multi-byte fields go out low byte first. The header is 12 bytes and a key 7, so two keys
    // make 26 bytes and six make 54. The count fills just its low byte here, enough for 255 keys.
    Bytes out = {std::uint8_t(type & 0xFF), std::uint8_t(type >> 8), std::uint8_t(sequence & 0xFF),
                 std::uint8_t(sequence >> 8), std::uint8_t(keys.size()), 0, 0, 0,
                 std::uint8_t(pageId & 0xFF), std::uint8_t(pageId >> 8 & 0xFF), std::uint8_t(pageId >> 16 & 0xFF),
                 std::uint8_t(pageId >> 24)};
    for (const CODEINFO& c : keys) {
        // A key is the market byte and the six code characters, with no terminator.
        out.push_back(c.market);
        for (int i = 0; i < 6; ++i) out.push_back(std::uint8_t(c.code[i]));
    }
    return out;
}

// A 0x0D00 reply: position 34, count 36, quote 46 (high 56, low 60, lot 124),
// records from 126 (price, cumulative); `sent` records really there.
Payload Keyed(std::uint16_t sequence, std::int16_t position, std::int16_t claimed,
              const std::vector<std::pair<std::int32_t, std::int32_t>>& records, std::int16_t lot = 0) {
    // The size follows the records passed in and not `claimed`, so a test can announce 200 records
    // and send one.
    Payload p(126 + records.size() * 8);
    p.I16(0, 0x0D00);
    p.I16(2, std::int16_t(sequence));
    p.I16(34, position);
    p.I16(36, claimed);
    p.I16(124, lot);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Record 2, for example, has its price at 142 and its cumulative volume at 146.
        p.I32(126 + i * 8, records[i].first);
        p.I32(130 + i * 8, records[i].second);
    }
    return p;
}

// A 0x0500 push of entries {row, minute, last, cumulative}.
struct Entry {
    // Signed, so that tests can send negative rows and minutes.
    std::int16_t row, minute;
    std::int32_t last, cumulative;
};
// A 36-byte header, then 90 bytes an entry. The second entry starts at 126, with its last price at
// 154 and its cumulative volume at 158.
Payload Push(std::uint16_t sequence, std::initializer_list<Entry> entries) {
    Payload p(36 + entries.size() * 90);
    p.I16(0, 0x0500);
    p.I16(2, std::int16_t(sequence));
    p.I16(34, std::int16_t(entries.size()));
    std::size_t at = 36;
    for (const Entry& e : entries) {
        p.I16(at, e.row);
        p.I16(at + 2, e.minute);
        // The two fields before the last price differ from it by 5, so a page reading at a wrong
        // offset fails the exact comparisons.
        p.I32(at + 20, e.last + 5);
        p.I32(at + 24, e.last - 5);
        p.I32(at + 28, e.last);
        p.I32(at + 32, e.cumulative);
        at += 90;
    }
    return p;
}

// Looks for a whole drawn string: a text that merely contains the wanted one does not count.
bool Drew(const platform::RecordingDc& dc, const std::string& text) {
    const auto texts = dc.Texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// Opens eight pages in turn and compares the newest recorded request with one built by hand from
// the page's own sequence and identity.
TEST_F(IndexPagesTest, MarketIndexKindsAskForTheirIndexDayWithType0x0600) {
    Start();
    struct Case {
        platform::UINT command;
        std::int32_t kind;
    };
    std::size_t n = 0;
    for (const Case c : {Case{ID_INDEX_PAGE_16, 16}, Case{ID_INDEX_PAGE_17, 17}, Case{ID_INDEX_PAGE_19, 19},
                         Case{ID_INDEX_PAGE_20, 20}, Case{ID_INDEX_PAGE_25, 25}, Case{ID_INDEX_PAGE_26, 26},
                         Case{ID_INDEX_PAGE_28, 28}, Case{ID_INDEX_PAGE_29, 29}}) {
        auto* page = Command<CDaPanPageView>(c.command);
        ASSERT_TRUE(page && page->Chart()) << c.kind;
        const CODEINFO* index = frame->FindIndexRecord(c.kind);
        ASSERT_TRUE(index);
        // The count rises with each page, so back() below is this page's request and not the one
        // before.
        ASSERT_TRUE(WaitForRequests(++n)) << c.kind;
        EXPECT_EQ(Recorded().back(), ExpectedRequest(0x0600, page->LastRequest(), page->PageId(), {*index})) << c.kind;
        // The day's length is known without a reply: 241 points, minutes 0 to 240.
        EXPECT_EQ(page->Chart()->Series().PointCount(), 241);
        EXPECT_EQ(page->Title()->caption.substr(0, 4), std::string(index->name, 4)) << c.kind;
    }
}

// Runs one page through a full day, a truncated day and pushes. The deliveries build on one
// another: the numbers expected after a push depend on the day delivered before it.
TEST_F(IndexPagesTest, MarketIndexPageFillsFromItsDayAndMovesWithPushesOnTheirOwnMinute) {
    Start();
    auto* page = Command<CDaPanPageView>(ID_INDEX_PAGE_17);
    ASSERT_TRUE(page && page->Chart());
    ASSERT_TRUE(WaitForRequests(1));
    const auto& series = page->Chart()->Series();
    const std::uint16_t sequence = page->LastRequest();
    // Row 0, minute 3, under the right sequence: it is dropped solely because no day has come yet.
    Deliver(page, Push(sequence, {{0, 3, 3010000, 100}}));
    EXPECT_EQ(series.count, 0) << "a push before the day changes nothing";
    // A day has its count at 116 and 8-byte records from 118. Value i is 3000000 + i and the
    // cumulative volume (i + 1) * 10, so a minute's own volume is 10.
    Payload day(118 + 250 * 8);
    day.I16(0, 0x0600), day.I16(2, std::int16_t(sequence)), day.I16(116, 250);
    for (std::size_t i = 0; i < 250; ++i) day.I32(118 + i * 8, 3000000 + std::int32_t(i)), day.I32(122 + i * 8, std::int32_t(i + 1) * 10);
    Deliver(page, day);
    ASSERT_EQ(series.count, 241) << "250 records fill the 241 minutes";
    // Record 240 fills the last minute; records 241 to 249 are left out.
    EXPECT_EQ(series.value[240], 3000240);
    // The same day with 30000 announced and bytes for five records. It replaces the earlier day,
    // so the count falls from 241 to 5.
    Payload lying = day;
    lying.I16(116, 30000);
    lying.bytes.resize(118 + 5 * 8);
    Deliver(page, lying);
    EXPECT_EQ(series.count, 5) << "a count beyond the payload takes what is there";
    // The difference is taken against the last cumulative volume of the day, 50 after five
    // records, and not against minute 2's own 30. So 45 changes the minute's volume by -5, from 10
    // to 5.
    Deliver(page, Push(sequence, {{0, 2, 3020000, 45}}));
    EXPECT_EQ(series.value[2], 3020000) << "an earlier minute is replaced";
    EXPECT_EQ(series.volume[2], 10 + (45 - 50)) << "and its volume grows by the difference";
    EXPECT_EQ(series.count, 5);
    // One minute below the range 0 to 240 and one just above it.
    Deliver(page, Push(sequence, {{0, -3, 1, 1}, {0, 241, 1, 1}}));
    EXPECT_EQ(series.count, 5) << "minutes outside the day are not taken";
    // Pushes are matched by the sequence of the page's last request; one more than that is a
    // stranger's.
    Deliver(page, Push(std::uint16_t(sequence + 1), {{0, 9, 1, 1}}));
    EXPECT_EQ(series.count, 5) << "another request's push";
    // With minutes 0 to 4 filled, a push for minute 7 also fills 5 and 6. They take minute 4's
    // value 3000004, not the 3020000 pushed later into minute 2.
    Deliver(page, Push(sequence, {{0, 7, 3030000, 70}}));
    EXPECT_EQ(series.count, 8);
    EXPECT_EQ(series.value[6], 3000004) << "the gap carries the value";
    EXPECT_EQ(page->Chart()->PricePanel()->count, 8);
}

// The same page class serves both exchanges; the board it asks for follows from the command.
TEST_F(IndexPagesTest, SixIndexPagesAskForRecordsThreeToEightOfTheBoardInOneRequest) {
    Start();
    std::size_t n = 0;
    for (const auto& [command, market] : {std::pair{ID_INDEX_PAGE_24, std::uint8_t(0x10)},
                                          std::pair{ID_INDEX_PAGE_33, std::uint8_t(0x20)}}) {
        auto* page = Command<CBigMulIndexPageView>(command);
        ASSERT_TRUE(page && page->HasRecords());
        const std::vector<CODEINFO> board = Board(market);
        ASSERT_GE(board.size(), 9u);
        // Positions 3 to 8 counted from 0, which is why the board needs at least nine records.
        const std::vector<CODEINFO> six(board.begin() + 3, board.begin() + 9);
        ASSERT_TRUE(WaitForRequests(++n));
        const Bytes request = Recorded().back();
        EXPECT_EQ(request.size(), 54u);
        EXPECT_EQ(request, ExpectedRequest(0x0D00, page->LastRequest(), page->PageId(), six));
        // The page keeps the records in request order, so position k in a reply means record k.
        for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(std::memcmp(page->Records()[k].code, six[k].code, 6), 0) << k;
    }
}

// Replies name their chart by a position from 0 to 5 and pushes by a row. The test mixes valid
// ones with ones out of range and checks that only the charts addressed change.
TEST_F(IndexPagesTest, SixIndexRepliesByPositionHeadlinesAndLyingPositions) {
    Start();
    auto* page = Command<CBigMulIndexPageView>(ID_INDEX_PAGE_24);
    ASSERT_TRUE(page && page->HasRecords());
    ASSERT_TRUE(WaitForRequests(1));
    const std::uint16_t sequence = page->LastRequest();
    const std::int32_t reference = page->Series(2).reference;
    Deliver(page, Push(sequence, {{2, 1, 1234567, 10}}));
    EXPECT_EQ(page->Series(2).count, 0) << "a push before the chart's reply";
    // A price of 0 stands for no trade: the first minute takes the reference, and the third
    // carries 1234000 from the second.
    Deliver(page, Keyed(sequence, 2, 3, {{0, 0}, {1234000, 5}, {0, 9}}));
    ASSERT_EQ(page->Series(2).count, 3);
    EXPECT_EQ(page->Series(2).value[0], reference) << "price 0 first: the reference";
    EXPECT_EQ(page->Series(2).value[2], 1234000);
    // Just below the range, just above it, and the smallest 16-bit value.
    for (std::int16_t position : {std::int16_t(-1), std::int16_t(6), std::int16_t(-32768)})
        Deliver(page, Keyed(sequence, position, 1, {{999, 1}}));
    // Chart 2 keeps its three minutes and the other five stay empty, so no stray position landed
    // on a neighbour.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(page->Series(k).count, k == 2 ? 3 : 0) << k;
    // The single price equals the reference, so this chart ends without a change, which the dash
    // drawn below depends on.
    Deliver(page, Keyed(sequence, 5, 200, {{page->Series(5).reference, 1}}));
    EXPECT_EQ(page->Series(5).count, 1) << "200 claimed, 1 sent";
    // Chart 2 had three minutes; minute 4 brings it to five, with minute 3 filled in between. The
    // entries for rows 7 and -1 in the same push are passed over.
    Deliver(page, Push(sequence, {{2, 4, 1234567, 10}, {7, 1, 5, 5}, {-1, 1, 5, 5}}));
    EXPECT_EQ(page->Series(2).count, 5);
    EXPECT_EQ(page->Panel(2)->count, 5);
    platform::RecordingDc dc;
    page->DrawContents(&dc);
    // 1234567 is 1234.567. The whole part and the two decimals are drawn as separate texts, and
    // the decimals are cut to 56, not rounded to 57.
    EXPECT_TRUE(Drew(dc, "1234")) << "1234567 in thousandths";
    EXPECT_TRUE(Drew(dc, "56"));
    EXPECT_TRUE(Drew(dc, "—　")) << "index 5 ends unchanged";
    // The name field is 8 bytes and may fill them all: without a zero byte, find returns npos and
    // substr keeps the whole.
    const std::string name(page->Records()[0].name, 8);
    EXPECT_TRUE(Drew(dc, name.substr(0, name.find('\0')))) << name;
}

// Covers two things on one page: the data path of the second index, and the smallest row height at
// which the panels are still laid out.
TEST_F(IndexPagesTest, MainIndexPageAsksForBothGroupsAndARowUnderTenPixelsHidesItsPanels) {
    Start();
    auto* page = Command<CBigMainIndexPageView>(ID_INDEX_PAGE_34);
    ASSERT_TRUE(page && page->HasRecords());
    ASSERT_TRUE(WaitForRequests(1));
    const CODEINFO* first = frame->Tables().GetMarketIndexRecord(0x10);
    const CODEINFO* second = frame->Tables().GetMarketIndexRecord(0x20);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Recorded()[0], ExpectedRequest(0x0D00, page->LastRequest(), page->PageId(), {*first, *second}));
    EXPECT_EQ(Recorded()[0].size(), 26u);
    const std::uint16_t sequence = page->LastRequest();
    // Position 1 is the second index. Cumulative 100 and then 250 leave 150 for minute 1.
    Deliver(page, Keyed(sequence, 1, 2, {{11000000, 100}, {11010000, 250}}, 100));
    EXPECT_EQ(page->Series(1).count, 2);
    EXPECT_EQ(page->Series(1).volume[1], 150);
    // The lot goes to the panel as a divisor; the series itself keeps the undivided 150.
    EXPECT_EQ(page->VolumePanel(1)->divisor, 100) << "a positive lot divides the volume";
    // The same minute again: its volume grows by 300 - 250, from 150 to 200, and the new price
    // replaces the old.
    Deliver(page, Push(sequence, {{1, 1, 11020000, 300}}));
    EXPECT_EQ(page->Series(1).volume[1], 200);
    EXPECT_EQ(page->Series(1).value[1], 11020000);
    EXPECT_FALSE(page->PricePanel(0)->position.IsEmpty());
    page->Grid().Row(0).flags = 0;
    page->Grid().Row(0).size = 44;  // 44 - 30 headline - 5 = 9 pixels
    // Setting the row's size moves nothing until the layout is computed again.
    page->RecalcLayout();
    EXPECT_TRUE(page->PricePanel(0)->position.IsEmpty());
    EXPECT_TRUE(page->VolumePanel(0)->position.IsEmpty());
    EXPECT_FALSE(page->PricePanel(1)->position.IsEmpty());
    // 45 - 30 - 5 = 10, the smallest height that shows the panels.
    page->Grid().Row(0).size = 45;
    page->RecalcLayout();
    EXPECT_FALSE(page->PricePanel(0)->position.IsEmpty()) << "10 pixels are enough";
}

namespace {

// An own list of n futures in km.cfg, in table order.
std::vector<CODEINFO> WriteOwnList(const CContractTables& tables, std::size_t n) {
    // With neither key nor value the whole section goes, as in the Win32 call, so no entry of the
    // shipped list survives. Needs the contract tables, so call it after Start, and before opening
    // the page that reads the list.
    platform::WritePrivateProfileString("自选股", std::nullopt, std::nullopt, ".\\km.cfg");
    // May hold fewer than n when the table has too few contracts of this market; callers check the
    // size.
    std::vector<CODEINFO> list;
    for (const CODEINFO& c : tables.Contracts())
        if (c.market == 0x01 && list.size() < n) list.push_back(c);
    // Entries are numbered from 1.
    for (std::size_t i = 0; i < list.size(); ++i)
        platform::WritePrivateProfileString("自选股", std::to_string(i + 1), std::string(list[i].code, 6), ".\\km.cfg");
    return list;
}

}  // namespace

// Eight contracts make two full groups, starting at 0 and 4. Turning the page sends a new request
// for the group now visible.
TEST_F(IndexPagesTest, FourContractPagePagesByFourWithWrapAndAsksForTheVisiblePanes) {
    Start();
    const std::vector<CODEINFO> own = WriteOwnList(frame->Tables(), 8);
    ASSERT_EQ(own.size(), 8u);
    auto* page = Command<CMultiStockPageView>(ID_STOCKS_OWN_LIST);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->List().size(), 8u);
    ASSERT_TRUE(WaitForRequests(1));
    const std::vector<CODEINFO> firstFour(own.begin(), own.begin() + 4), lastFour(own.begin() + 4, own.end());
    EXPECT_EQ(Recorded()[0], ExpectedRequest(0x0D00, page->LastRequest(), page->PageId(), firstFour));
    // 12 + 7 * 4 = 40: the request names the four visible contracts, not the list's eight.
    EXPECT_EQ(Recorded()[0].size(), 12u + 7 * 4);
    Key(page, Qt::Key_PageUp);
    EXPECT_EQ(page->FirstPosition(), 4) << "Page Up from 0 goes to the last group of four";
    ASSERT_TRUE(WaitForRequests(2));
    EXPECT_EQ(Recorded()[1], ExpectedRequest(0x0D00, page->LastRequest(), page->PageId(), lastFour));
    Key(page, Qt::Key_PageDown);
    EXPECT_EQ(page->FirstPosition(), 0) << "Page Down from 4 wraps to 0";
    Key(page, Qt::Key_PageDown);
    EXPECT_EQ(page->FirstPosition(), 4);
}

// Panes lie two by two: Left and Right move by 1, Up and Down by 2. A move whose target pane is
// hidden leaves the selection alone.
TEST_F(IndexPagesTest, FourContractPageOfSevenShowsThreePanesOnItsSecondPageAndDownNeedsAVisiblePane) {
    Start();
    WriteOwnList(frame->Tables(), 7);
    auto* page = Command<CMultiStockPageView>(ID_STOCKS_OWN_LIST);
    ASSERT_TRUE(page && page->List().size() == 7u);
    EXPECT_EQ(page->VisibleCount(), 4);
    Key(page, Qt::Key_PageDown);
    EXPECT_EQ(page->VisibleCount(), 3);
    EXPECT_EQ(page->Selected(), 0);
    // Seven contracts leave positions 4, 5 and 6 for the second page, so pane 3 has nothing to
    // show and both its panels are off.
    EXPECT_EQ(page->PricePanel(3)->shown, 0);
    EXPECT_EQ(page->VolumePanel(3)->shown, 0);
    EXPECT_EQ(page->PricePanel(2)->shown, 1);
    Key(page, Qt::Key_Right);
    EXPECT_EQ(page->Selected(), 1);
    // From pane 1 Down would lead to 3, which is hidden.
    Key(page, Qt::Key_Down);
    EXPECT_EQ(page->Selected(), 1) << "pane 3 is not shown";
    // Back to pane 0, from where Down reaches pane 2.
    Key(page, Qt::Key_Left);
    Key(page, Qt::Key_Down);
    EXPECT_EQ(page->Selected(), 2);
    // From 2, Right would again lead to the hidden pane 3.
    Key(page, Qt::Key_Right);
    EXPECT_EQ(page->Selected(), 2) << "not past the last visible pane";
    Key(page, Qt::Key_Up);
    EXPECT_EQ(page->Selected(), 0);
}

// Follows pane 1 through replies and pushes in order, then checks the drawing and the page turn.
// Later expectations rest on the cumulative volume left by the earlier deliveries.
TEST_F(IndexPagesTest, FourContractPageRepliesPushesCaptionsAndLies) {
    Start();
    const std::vector<CODEINFO> own = WriteOwnList(frame->Tables(), 6);
    auto* page = Command<CMultiStockPageView>(ID_STOCKS_OWN_LIST);
    ASSERT_TRUE(page && page->List().size() == 6u);
    ASSERT_TRUE(WaitForRequests(1));
    const std::uint16_t sequence = page->LastRequest();
    // A reference, so it shows the pane's state after each delivery below.
    const auto& pane = page->PaneAt(1);
    Deliver(page, Push(sequence, {{1, 3, 5000, 100}}));
    EXPECT_EQ(pane.series.count, 0) << "a push before the pane's first reply";
    // Valid positions are 0 to 3, one for each pane.
    for (std::int16_t position : {std::int16_t(-1), std::int16_t(4), std::int16_t(-2000)})
        Deliver(page, Keyed(sequence, position, 1, {{5000, 10}}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(page->PaneAt(k).series.count, 0) << k;
    // The prices below are set relative to the reference, so the test does not depend on the
    // contract's actual level.
    const std::int32_t ref = pane.series.reference;
    Deliver(page, Keyed(sequence, 1, 40, {{ref + 100, 10}, {0, 0}, {ref + 300, 30}}, 0));
    ASSERT_EQ(pane.series.count, 3) << "40 claimed, 3 sent";
    EXPECT_EQ(pane.series.price[1], ref + 100) << "a minute without trade keeps the price";
    // The third minute's volume is 30 - 10 = 20: the 0 sent for the minute without trade does not
    // reset the total. The average weighs price by volume, and the + 15 is half of 30, for
    // rounding. Above the reference that is 7000 / 30, so ref + 233.
    EXPECT_EQ(pane.series.average[2], (std::int64_t(ref + 100) * 10 + std::int64_t(ref + 300) * 20 + 15) / 30);
    // Unlike on the market index page, a push for an earlier minute does not change that minute:
    // it goes to minute 2, the last one filled, whose volume grows from 20 by 40 - 30 to 30.
    Deliver(page, Push(sequence, {{1, 1, ref + 500, 40}}));
    EXPECT_EQ(pane.series.count, 3);
    EXPECT_EQ(pane.series.price[2], ref + 500) << "an update lands on the last filled minute";
    EXPECT_EQ(pane.series.volume[2], 30);
    // Minute 5 after three filled ones also fills 3 and 4, so the count goes to 6. The unchanged
    // total of 40 adds no volume.
    Deliver(page, Push(sequence, {{1, 5, 0, 40}}));
    EXPECT_EQ(pane.series.count, 6);
    EXPECT_EQ(pane.series.price[5], ref + 500) << "a new minute without price carries the last";
    // Neither minute lies within the day. The total staying at 40 shows that the entries are
    // dropped whole, not just their prices.
    Deliver(page, Push(sequence, {{1, -1, 7, 50}, {1, 30000, 7, 50}}));
    EXPECT_EQ(pane.series.count, 6);
    EXPECT_EQ(pane.series.lastCumulative, 40);

    // Futures divisor and decimals from the contract: 10^decimals.
    int decimals = 0;
    CONTRACTKEY key;
    key.market = own[1].market;
    std::memcpy(key.code, own[1].code, 6);
    // The frame's answer for the same contract is the yardstick, so the test holds whatever
    // divisor the contract has.
    const int divisor = frame->GetContractDivisor(key, &decimals, nullptr);
    EXPECT_EQ(pane.divisor, divisor);
    EXPECT_EQ(page->PricePanel(1)->decimals, decimals);
    platform::RecordingDc dc;
    page->DrawContents(&dc);
    // The price in hundredths; dividing by 100 again leaves the whole part, which is drawn as a
    // text of its own.
    const std::int64_t shown = std::int64_t(ref + 500) * 100 / divisor;
    EXPECT_TRUE(Drew(dc, std::to_string(shown / 100))) << shown;
    EXPECT_TRUE(Drew(dc, "40")) << "the day's volume over a lot of 1";
    // A price whose hundredfold leaves 32 bits still shows right.
    Deliver(page, Keyed(sequence, 2, 1, {{50000000, 5}}));
    // A fresh recording, so that texts from the first drawing cannot satisfy the check.
    platform::RecordingDc big;
    page->DrawContents(&big);
    const std::int64_t large = std::int64_t(50000000) * 100 / page->PaneAt(2).divisor;
    EXPECT_TRUE(Drew(big, std::to_string(large / 100))) << large;

    // Six contracts: four panes, then two with the other two hidden.
    EXPECT_EQ(page->VisibleCount(), 4);
    Key(page, Qt::Key_PageDown);
    EXPECT_EQ(page->VisibleCount(), 2);
    EXPECT_EQ(page->PricePanel(1)->shown, 1);
    EXPECT_EQ(page->PricePanel(2)->shown, 0);
    EXPECT_EQ(page->VolumePanel(3)->shown, 0);
    ASSERT_TRUE(WaitForRequests(2));
    EXPECT_EQ(Recorded()[1].size(), 12u + 7 * 2);
    // `sequence` still belongs to the first page's request. The page turn sent a new one, so this
    // push is ignored, and the pane now holds another contract with an empty series.
    Deliver(page, Push(sequence, {{1, 9, 7, 7}}));
    EXPECT_EQ(page->PaneAt(1).series.count, 0) << "the earlier request's pushes stop";
}

// The double click ends with the page replaced, so everything needed afterwards is copied from it
// beforehand.
TEST_F(IndexPagesTest, DoubleClickSelectsAPaneAndOpensItsContractTypedUpToItsFirstBlank) {
    Start();
    // The shipped own list: 浙江光电 "0002" is the sixth, its code padded with blanks.
    auto* page = Command<CMultiStockPageView>(ID_STOCKS_OWN_LIST);
    ASSERT_TRUE(page && page->List().size() >= 6u);
    // The second group starts at position 4, which puts the sixth contract, position 5, in pane 1.
    Key(page, Qt::Key_PageDown);
    ASSERT_EQ(page->FirstPosition(), 4);
    // A copy, because the list belongs to the page the double click closes.
    const CODEINFO chosen = page->List()[5];
    ASSERT_EQ(std::string(chosen.code, 6), "0002  ");
    // Typed blanks would show as a changed stock mode, so the mode is noted before the click.
    const bool stockMode = frame->Entry().StockMode();
    const Rect pane = page->PaneRect(1);
    DoubleClick(page, platform::Point{pane.left + 20, pane.top + 20});
    // The page is gone: the entry opened the contract's page (by the entry's
    // stock mode, its intraday or its futures tick page) in its pane.
    EXPECT_EQ(frame->Entry().StockMode(), stockMode) << "no blank was typed";
    auto* opened = dynamic_cast<CBasePageView*>(frame->GetActiveView());
    ASSERT_TRUE(opened);
    EXPECT_EQ(dynamic_cast<CMultiStockPageView*>(opened), nullptr) << "another page took the pane";
    EXPECT_EQ(std::memcmp(opened->PageParam().code, chosen.code, 6), 0);
    EXPECT_EQ(opened->PageParam().market, chosen.market);
    // The code was entered completely; nothing is left over in the entry.
    EXPECT_TRUE(frame->Entry().Text().empty());
}

// One page kind, 256, shows different lists according to its parameter: 0x100 a board, 0x200 a
// named block, 0x500 the commodities. 0x400 comes out empty here.
TEST_F(IndexPagesTest, FourContractListsOfBoardBlockAndCommodities) {
    Start();
    const auto open = [&](std::int32_t param, std::uint8_t market, const char* code) {
        PAGEPARAM p;
        p.kind = 256;
        p.param = param;
        p.market = market;
        // Copies six bytes regardless of the text's length, so shorter codes must be padded with
        // blanks to six.
        std::memcpy(p.code, code, 6);
        // EXPECT and not ASSERT: a fatal assertion returns nothing, which a lambda returning a
        // page does not allow.
        EXPECT_TRUE(frame->ShowPage(&p));
        return dynamic_cast<CMultiStockPageView*>(frame->GetActiveView());
    };
    // A board: from the first record of its market byte, as many as it counts.
    CMultiStockPageView* page = open(0x100, 0x11, "      ");
    ASSERT_TRUE(page);
    const std::vector<CODEINFO> board = Board(0x11);
    ASSERT_EQ(page->List().size(), std::size_t(frame->GetBoardCodeCount(0x11)));
    ASSERT_EQ(page->List().size(), board.size());
    EXPECT_EQ(std::memcmp(page->List()[0].code, board[0].code, 6), 0);
    EXPECT_EQ(page->List().back().market, 0x11);

    // A block named by the whole unterminated code field, and one padded with blanks.
    std::vector<CODEINFO> futures;
    for (const CODEINFO& c : frame->Tables().Contracts())
        if (c.market == 0x01 && futures.size() < 3) futures.push_back(c);
    // Three contracts go into BLOCK6 and the first two into AB, so the list's size tells which
    // section was read. Entries here are numbered from 0.
    for (std::size_t i = 0; i < futures.size(); ++i) {
        platform::WritePrivateProfileString("BLOCK6", std::to_string(i), std::string(futures[i].code, 6), ".\\km.cfg");
        if (i < 2) platform::WritePrivateProfileString("AB", std::to_string(i), std::string(futures[i].code, 6), ".\\km.cfg");
    }
    page = open(0x200, 0, "BLOCK6");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->List().size(), 3u);
    // The section is called AB; the page must drop the padding to find it.
    page = open(0x200, 0, "AB    ");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->List().size(), 2u);

    // Every futures and spot record: a market byte with a board nibble.
    page = open(0x500, 0, "      ");
    ASSERT_TRUE(page);
    std::size_t expected = 0;
    // Adds 1 for a market byte whose low four bits are not all zero: 0x01 and 0x11 count, 0x10 and
    // 0x20 do not.
    for (const CODEINFO& c : frame->Tables().Contracts()) expected += (c.market & 0x0F) != 0;
    EXPECT_EQ(page->List().size(), expected);
    EXPECT_TRUE(std::all_of(page->List().begin(), page->List().end(), [](const CODEINFO& c) { return (c.market & 0x0F) != 0; }));
    // An empty list still opens the page, with no pane visible.
    page = open(0x400, 0, "      ");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->List().empty());
    EXPECT_EQ(page->VisibleCount(), 0);
    EXPECT_EQ(page->PricePanel(0)->shown, 0) << "an empty list hides every pane";
}

// The three indicators differ in request type and in record size, and both exchanges share them:
// 21 and 30, 22 and 31, 23 and 32 ask with the same type.
TEST_F(IndexPagesTest, IndicatorKindsAskForTheirTypeAndReadTheirRecordSize) {
    Start();
    struct Case {
        platform::UINT command;
        std::int32_t kind;
        std::uint16_t type;
    };
    std::size_t n = 0;
    for (const Case c : {Case{ID_INDEX_PAGE_21, 21, 0x0602}, Case{ID_INDEX_PAGE_22, 22, 0x0601},
                         Case{ID_INDEX_PAGE_23, 23, 0x0603}, Case{ID_INDEX_PAGE_30, 30, 0x0602},
                         Case{ID_INDEX_PAGE_31, 31, 0x0601}, Case{ID_INDEX_PAGE_32, 32, 0x0603}}) {
        auto* page = Command<CDaPanADMPageView>(c.command);
        ASSERT_TRUE(page && page->Chart()) << c.kind;
        const CODEINFO* index = frame->FindIndexRecord(c.kind);
        ASSERT_TRUE(index);
        ASSERT_TRUE(WaitForRequests(++n)) << c.kind;
        EXPECT_EQ(Recorded().back(), ExpectedRequest(c.type, page->LastRequest(), page->PageId(), {*index})) << c.kind;
        EXPECT_EQ(page->IndexTable()->rowContracts.size(), 3u) << c.kind;
        // A day of 2 records of the kind's size: the chart reads them whole.
        const std::size_t size = intraday::IndexRecordSize(page->Chart()->Lower());
        Payload day(118 + 2 * size);
        day.I16(0, std::int16_t(c.type)), day.I16(2, std::int16_t(page->LastRequest())), day.I16(116, 2);
        // Written at the kind's own stride, so a chart assuming another size would misread the
        // second record. Cumulative volumes of 10 and 20 give minute 1 a volume of 10.
        for (std::size_t i = 0; i < 2; ++i) day.I32(118 + i * size, index->referencePrice + 1000), day.I32(122 + i * size, 10 * std::int32_t(i + 1));
        Deliver(page, day);
        EXPECT_EQ(page->Chart()->Series().count, 2) << c.kind;
        EXPECT_EQ(page->Chart()->Series().volume[1], 10) << c.kind;
    }
}

// The page's grid rows decide the panel heights: row 1 the volume, row 2 the indicator, each as a
// share of the chart's whole height.
TEST_F(IndexPagesTest, IndicatorPageRowsSetThePanelRatios) {
    Start();
    auto* page = Command<CDaPanADMPageView>(ID_INDEX_PAGE_22);
    ASSERT_TRUE(page && page->Chart());
    CDrawMinuteIndexChart& chart = *page->Chart();
    const float height = float(chart.position.Height());
    // Also keeps the divisions below away from a zero height.
    ASSERT_GT(height, 100);
    EXPECT_FLOAT_EQ(chart.VolumeRatio(), float(page->GetCellRect(0, 1).Height()) / height);
    EXPECT_FLOAT_EQ(chart.LowerRatio(), float(page->GetCellRect(0, 2).Height()) / height);
    // A copy, taken before the layout changes, to compare with afterwards.
    const Rect lowerBefore = chart.LowerRect();
    page->Grid().Row(2).flags = 0;
    page->Grid().Row(2).size = int(height * 0.4f);
    page->RecalcLayout();
    // Compared with the cell's real height and not with 0.4, because the size was cut to whole
    // pixels.
    EXPECT_FLOAT_EQ(chart.LowerRatio(), float(page->GetCellRect(0, 2).Height()) / float(chart.position.Height()));
    EXPECT_GT(chart.LowerRect().Height(), lowerBefore.Height()) << "a taller row, a taller indicator panel";
    EXPECT_EQ(chart.LowerPanel()->position, chart.LowerRect());
    // The title over the index table.
    EXPECT_EQ(page->Title()->position.bottom, page->IndexTable()->position.top);
}

// The first check needs the state before login, so it has to stand ahead of Start.
TEST_F(IndexPagesTest, IndexTableTakesOnlyTheRecordsTheTablesHold) {
    EXPECT_TRUE(intraday::IndexTableRecords(*frame, 0x10).empty()) << "before the market data, none";
    Start();
    const auto records = intraday::IndexTableRecords(*frame, 0x20);
    ASSERT_EQ(records.size(), 3u);
    // Records 1 and 2 are the same as those of page kinds 28 and 29.
    EXPECT_EQ(std::memcmp(records[1].code, frame->FindIndexRecord(28)->code, 6), 0);
    EXPECT_EQ(std::memcmp(records[2].code, frame->FindIndexRecord(29)->code, 6), 0);
}

// Delivers two minutes whose lead, high, low and bar values are all set from the index's
// reference, and checks the series, the tables and their placing.
TEST_F(IndexPagesTest, LeadPagesAskFor0x0700AndShowLeadHighLowAndBars) {
    Start();
    std::size_t n = 0;
    for (const auto& [command, kind] : {std::pair{ID_INDEX_PAGE_18, 18}, std::pair{ID_INDEX_PAGE_27, 27}}) {
        auto* page = Command<CLeadPageView>(command);
        ASSERT_TRUE(page && page->Chart()) << kind;
        const CODEINFO* index = frame->FindIndexRecord(kind);
        ASSERT_TRUE(WaitForRequests(++n));
        EXPECT_EQ(Recorded().back(), ExpectedRequest(0x0700, page->LastRequest(), page->PageId(), {*index}));
        EXPECT_EQ(page->Title()->caption, platform::CutGbk(std::string_view(index->name, 8), 4));
        const std::int32_t ref = index->referencePrice;
        // The count is at 108 and records of 14 bytes start at 110: two 32-bit fields, then three
        // 16-bit ones. The second record starts at 124.
        Payload lead(110 + 2 * 14);
        lead.I16(0, 0x0700), lead.I16(2, std::int16_t(page->LastRequest()));
        lead.I32(38, ref + 5000), lead.I32(42, ref - 3000), lead.I32(46, ref + 2000), lead.I16(108, 2);
        lead.I32(110, ref + 1000), lead.I32(114, 100), lead.I16(118, 125), lead.I16(120, 130), lead.I16(122, 70);
        lead.I32(124, ref + 2000), lead.I32(128, 300), lead.I16(132, 0), lead.I16(134, 10), lead.I16(136, 40);
        Deliver(page, lead);
        const auto& series = page->Chart()->Series();
        ASSERT_EQ(series.count, 2);
        // The first 16-bit field counts hundredths of a percent from the reference: 125 means 1.25
        // percent, a factor of 1.0125. The fraction is cut off.
        EXPECT_EQ(series.lead[0], std::int32_t(std::trunc(1.0125 * ref)));
        // The second record has 0 in that field, and the lead carries over from the minute before.
        EXPECT_EQ(series.lead[1], series.lead[0]);
        // A bar is the second 16-bit field minus the third: 130 - 70 = 60, and 10 - 40 = -30.
        EXPECT_EQ(series.bars[0], 60);
        EXPECT_EQ(series.bars[1], -30);
        EXPECT_NE(page->Chart()->PricePanel()->lead, nullptr);
        std::string high;
        page->HighLowTable()->GetCellText(0, 0, high);
        EXPECT_FALSE(high.empty());
        // The title stands left of the lead table, and the table above the chart.
        EXPECT_LE(page->Title()->position.right, page->LeadTable()->position.left);
        EXPECT_LE(page->LeadTable()->position.bottom, page->Chart()->position.top);
    }
}

// Opens the page for a market byte that no contract uses and checks that it stays without records
// and sends no request.
TEST_F(IndexPagesTest, ASixIndexPageOfAMarketWithoutRecordsAsksForNothing) {
    Start();
    std::map<std::uint8_t, int> counts;
    for (const CODEINFO& c : frame->Tables().Contracts()) ++counts[c.market];
    // Looks upward from 0x0E for a byte absent from the table, so the test does not rely on a
    // fixed one staying unused.
    std::uint8_t unused = 0x0E;
    while (counts.count(unused)) ++unused;
    PAGEPARAM p;
    p.kind = 24;
    p.market = unused;
    std::memset(p.code, ' ', 6);
    ASSERT_TRUE(frame->ShowPage(&p));
    auto* page = dynamic_cast<CBigMulIndexPageView*>(frame->GetActiveView());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->HasRecords()) << "no record of that market byte: no blank-key record either";
    // The condition cannot come true, so this pumps events for the full time limit, giving an
    // unwanted request the chance to arrive.
    PumpUntil([] { return false; }, 0.3);
    EXPECT_TRUE(Recorded().empty());
}

// Works through real mouse events instead of setting the row's size, so it covers the path from
// the separator to the chart's panel.
TEST_F(IndexPagesTest, DraggingTheIndicatorRowSeparatorResizesTheIndicatorPanel) {
    Start();
    auto* page = Command<CDaPanADMPageView>(ID_INDEX_PAGE_23);
    ASSERT_TRUE(page && page->Chart() && page->IsActive());
    const float before = page->Chart()->LowerRatio();
    const int lowerBefore = page->Chart()->LowerRect().Height();
    // The boundary above the indicator row, dragged 40 pixels up by the mouse.
    const Rect boundary = page->RowSeparatorRect(2);
    ASSERT_FALSE(boundary.IsEmpty());
    // A point on the separator, 100 to the left of its middle, then converted to device
    // coordinates for the mouse events.
    platform::Point at{(boundary.left + boundary.right) / 2 - 100, (boundary.top + boundary.bottom) / 2};
    page->LPtoDPPoint(at);
    // dy is measured from the starting point and not from the previous event, so -20 and then -40
    // make a drag of 40 in total.
    const auto mouse = [&](QEvent::Type type, int dy, Qt::MouseButtons buttons) {
        const QPointF p(at.x, at.y + dy);
        QMouseEvent e(type, p, page->Widget()->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(page->Widget(), &e);
    };
    mouse(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    mouse(QEvent::MouseMove, -20, Qt::LeftButton);
    mouse(QEvent::MouseMove, -40, Qt::LeftButton);
    // On release no button is held any more, hence NoButton in the state while LeftButton is still
    // the one reported.
    mouse(QEvent::MouseButtonRelease, -40, Qt::NoButton);
    EXPECT_GT(page->Chart()->LowerRatio(), before);
    // Asks for more than 30 of the 40 pixels dragged, not for an exact match.
    EXPECT_GT(page->Chart()->LowerRect().Height(), lowerBefore + 30);
    EXPECT_EQ(page->Chart()->BuySellPanel()->position, page->Chart()->LowerRect());
}

TEST_F(IndexPagesTest, EndStepsThroughEveryIndexPageKindAndF7AndF3SwitchExchangeAndLead) {
    Start();
    ASSERT_TRUE(Command<CDaPanPageView>(ID_INDEX_PAGE_16));
    // Looked up afresh on every use, because a key may replace the page and leave an earlier
    // pointer dangling.
    const auto active = [&] { return dynamic_cast<CBasePageView*>(frame->GetActiveView()); };
    const auto kindOf = [&]() -> std::int32_t {
        const std::int32_t kind = active()->PageParam().kind;
        return kind;
    };
    // The page class expected for a kind; kinds not named here fall to CDaPanPageView.
    const auto className = [&](std::int32_t kind) -> std::string {
        if (kind == 18 || kind == 27) return "CLeadPageView";
        if ((kind >= 21 && kind <= 23) || (kind >= 30 && kind <= 32)) return "CDaPanADMPageView";
        if (kind == 24 || kind == 33) return "CBigMulIndexPageView";
        if (kind == 34) return "CBigMainIndexPageView";
        return "CDaPanPageView";
    };
    // Starts from kind 16: End goes up by one to 34, and the last round, 35, expects the wrap back
    // to 16.
    for (std::int32_t kind = 17; kind <= 35; ++kind) {
        Key(active(), Qt::Key_End);
        const std::int32_t expected = kind > 34 ? 16 : kind;
        // Must come before kindOf, which uses the active page without a check.
        ASSERT_TRUE(active());
        EXPECT_EQ(kindOf(), expected);
        EXPECT_EQ(active()->GetRuntimeClass()->className, className(expected)) << expected;
    }
    // From 16 to 25, nine kinds further, where the other exchange's pages begin.
    Key(active(), Qt::Key_F7);
    EXPECT_EQ(kindOf(), 25) << "the same page of the other exchange";
    // Pressed on a page of the second exchange, F3 still opens the first one's lead page, 18; F4
    // opens the second one's, 27.
    Key(active(), Qt::Key_F3);
    EXPECT_EQ(kindOf(), 18);
    EXPECT_NE(dynamic_cast<CLeadPageView*>(active()), nullptr);
    Key(active(), Qt::Key_F4);
    EXPECT_EQ(kindOf(), 27);
}
