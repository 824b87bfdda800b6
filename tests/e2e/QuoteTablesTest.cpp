// The quote pages against the in-process server: requests byte by byte for
// both key forms, the fill and the pushes applied to the right rows with
// only changed cells highlighted, stale and truncated pushes ignored, the
// tab bar, going back, and the own list.
#include "ReportCells.h"
#include "SessionFixture.h"

#include <cstring>

#include "QuoteReplies.h"
#include "draw/PriceFormat.h"
#include "frame/PageTabCtrl.h"
#include "resource/ProfileHelpers.h"
#include "session/ByteWriter.h"
#include "tables/HeadingFields.h"
#include "tables/QhQuoteTable.h"
#include "tables/QhReportPageView.h"
#include "tables/ReportQuoteTable.h"

namespace {

// Contract indexes valid on both sides. Layout 1 starts at kBrent and continues with consecutive
// contracts, so its row r is contract kBrent + r; kWti lies 96 further on.
constexpr std::uint32_t kBrent = 3107;
constexpr std::uint32_t kWti = 3203;

// Fixture that captures the raw quote requests while the server still answers them. Tests start
// the server, register the recorder and only then log in, so no request slips by. The captured
// bytes are written on the server's thread and read on the test's, so each access holds
// recordedMutex.
class QuoteTablesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        ReloadHeadingSets();
        // A start time different from the 5000 set later lets a test tell which moment a
        // highlighted cell was stamped at.
        CDrawTable::SetNow(1000);
    }

    CReportPageView* ActivePage() { return dynamic_cast<CReportPageView*>(frame->GetActiveView()); }

    // Shows the current descriptor (or a layout) and waits for the first fill.
    CReportPageView* WaitForFill() {
        // Returns null when the active view is no report page or the page has no table, as with a
        // layout that builds nothing. A reply that does not come in time is a recorded failure,
        // yet the page is still returned.
        CReportPageView* page = ActivePage();
        EXPECT_NE(page, nullptr);
        if (!page || !page->table) return nullptr;
        // The names are there at once; the prices come with the reply.
        EXPECT_TRUE(PumpUntil([&] { return page->table->filledRows > 0 && !Cell(*page->table, 1, 0).empty(); }));
        return page;
    }
    CReportPageView* ShowLayout(int n) {
        EXPECT_TRUE(frame->ShowCustomLayout(n));
        return WaitForFill();
    }

    // Records the quote requests of these types on the server's thread and
    // answers them as the server does.
    void RecordQuoteRequests(std::initializer_list<std::uint16_t> types) {
        server->Call([this, types](qs::Server& s) {
            // The handlers outlive this call, so they share ownership of the key table; a
            // reference to a local would dangle at the first request.
            auto keys = std::make_shared<qs::ContractKeys>(s.GetUniverse());
            for (std::uint16_t type : types) {
                s.Register(type, [this, keys](qs::Server& s, qs::Connection& c, const REQUESTHEAD& head,
                                              const ByteReader& p) {
                    {
                        // The inner block releases the mutex before the request is answered, so
                        // the test thread can read the recorded bytes meanwhile.
                        std::lock_guard lock(recordedMutex);
                        recorded.emplace_back(p.Span().begin(), p.Span().end());
                    }
                    // Recording alone would leave the page without prices, so the handler also
                    // sends the regular answer.
                    qs::AnswerQuoteRequest(s, c, head, p, *keys);
                });
            }
        });
    }

    // Waits until a request of this type has been recorded and returns the latest, as later
    // matches overwrite earlier ones. An earlier request satisfies it at once, so call
    // ForgetRequests() before the action under test. On a timeout the result is empty, which
    // callers catch by checking the size.
    Bytes LastRequest(std::uint16_t type) {
        Bytes found;
        PumpUntil([&] {
            std::lock_guard lock(recordedMutex);
            for (const Bytes& r : recorded)
                if (ByteReader(r).U16(0) == type) found = r;
            return !found.empty();
        });
        return found;
    }
    void ForgetRequests() {
        std::lock_guard lock(recordedMutex);
        recorded.clear();
    }

    // Takes a copy on the server's side, so the test can compare it while the price model moves
    // on.
    qs::PriceModel::Quote ServerQuote(std::size_t contract) {
        qs::PriceModel::Quote q;
        server->Call([&](qs::Server& s) { q = s.Prices().At(contract); });
        return q;
    }
};

TEST_F(QuoteTablesTest, ALayoutAsksByContractIndexAndFillsFromTheReply) {
    StartServer();
    RecordQuoteRequests({qs::kFuturesQuoteRequest});
    ASSERT_TRUE(LogIn());
    CReportPageView* page = ShowLayout(1);
    ASSERT_TRUE(page);
    const Bytes request = LastRequest(qs::kFuturesQuoteRequest);
    const int n = std::min(12, page->visibleRows);
    // A request is a 12-byte head and 7 bytes for each row on view: 12 rows make 12 + 84 = 96
    // bytes. The head holds the sequence number at offset 2, the row count at 4 and the page id at
    // 8.
    ASSERT_EQ(request.size(), 12u + 7u * n);
    const ByteReader in(request);
    EXPECT_EQ(in.U16(2), page->LastRequest());
    EXPECT_EQ(in.U16(4), n);
    EXPECT_EQ(in.U32(8), page->PageId());
    // Each key is a market byte, a four-byte contract index and two characters of the code from
    // position 4. Key 1 therefore has its market at offset 19, its index at 20 and the characters
    // at 24.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(request[12 + 7 * i], 0x01) << "Brent's market byte";
        EXPECT_EQ(in.U32(13 + 7 * i), kBrent + i) << "the contract index";
        EXPECT_EQ(std::memcmp(&request[17 + 7 * i], frame->Tables().Contracts()[kBrent + i].code + 4, 2), 0);
    }
    const auto q = ServerQuote(kBrent);
    CReportTable& table = *page->table;
    EXPECT_EQ(Cell(table, ColumnOf(table, 2), 0), FormatPrice(q.last, q.prevSettle, 100, 2));
    EXPECT_EQ(Cell(table, ColumnOf(table, 13), 0), FormatPrice(q.openInt, 0, 1, 0));
    EXPECT_EQ(Cell(table, ColumnOf(table, 43), 0), "现金交割") << "the server block's delivery text";
    EXPECT_EQ(table.headingSet, 1) << "the layout's heading index";
}

TEST_F(QuoteTablesTest, PushesChangeTheRightRowsAndHighlightOnlyWhatChanged) {
    StartServer();
    ASSERT_TRUE(LogIn());
    CReportPageView* page = ShowLayout(1);
    ASSERT_TRUE(page);
    CReportTable& table = *page->table;
    // Keeps the texts from before the pushes; cells and changeTimes run in parallel, so one index
    // serves both.
    const std::vector<std::string> before = table.cells;
    ASSERT_TRUE(std::all_of(table.changeTimes.begin(), table.changeTimes.end(), [](auto t) { return t == 0; }))
        << "a full refresh highlights nothing";
    CDrawTable::SetNow(5000);
    server->GetClock().Advance(6);
    ASSERT_TRUE(PumpUntil([&] {
        return std::any_of(table.changeTimes.begin(), table.changeTimes.end(), [](auto t) { return t != 0; });
    }));
    // The wait above ends with the first stamped cell. This further 0.3 seconds lets the other
    // rows' pushes arrive before they are compared with the server.
    PumpUntil([] { return false; }, 0.3);
    int changed = 0;
    for (std::size_t i = 0; i < table.cells.size(); ++i) {
        const bool stamped = table.changeTimes[i] != 0;
        // Checks both directions: a changed text must be stamped, and a value pushed again
        // unchanged must not be.
        EXPECT_EQ(stamped, table.cells[i] != before[i]) << "cell " << i;
        if (stamped) {
            EXPECT_EQ(table.changeTimes[i], 5000);
        }
        changed += stamped;
    }
    EXPECT_GT(changed, 0);
    // Every pushed row now shows what the server holds for its contract.
    for (int r = 0; r < table.filledRows; ++r) {
        const auto q = ServerQuote(kBrent + r);
        EXPECT_EQ(Cell(table, ColumnOf(table, 2), r), FormatPrice(q.last, q.prevSettle, 100, 2)) << r;
    }
}

TEST_F(QuoteTablesTest, StaleAndTruncatedPushesAreIgnored) {
    StartServer();
    ASSERT_TRUE(LogIn());
    CReportPageView* page = ShowLayout(2);
    ASSERT_TRUE(page);
    // Stop the server's own pushes so only the hand-made ones arrive.
    frame->StopPushes();
    // Pushes already under way when the stop was sent are still applied here, so that the snapshot
    // below stays valid.
    PumpUntil([] { return false; }, 0.2);
    CReportTable& table = *page->table;
    const std::vector<std::string> before = table.cells;
    // Builds a push for row 0 with a last price of 999999, removes cut bytes from its end and
    // hands it straight to the page. A cut of 1 leaves the entry whole but its extension one byte
    // short.
    const auto push = [&](std::uint16_t sequence, std::size_t cut) {
        QUOTEPUSH entry{};
        entry.row = 0;
        entry.last = 999999;
        entry.lot = 1;
        QHPUSHEXT ext{};
        REPLYHEAD head;
        head.type = qs::kFuturesQuotePush;
        head.sequence = sequence;
        ByteWriter out;
        out.Record(head).I16(1).Record(entry).Record(ext);
        Bytes bytes = out.Take();
        bytes.resize(bytes.size() - cut);
        page->DeliverReply(bytes);
    };
    push(std::uint16_t(page->LastRequest() + 1), 0);
    EXPECT_EQ(table.cells, before) << "another sequence number";
    push(page->LastRequest(), 1);
    EXPECT_EQ(table.cells, before) << "a push missing part of its extension";
    // The valid push comes last because it alters the table. It also shows that the two before
    // were refused for their sequence and length and not for their content: 999999 over 100 reads
    // 9999.99.
    push(page->LastRequest(), 0);
    EXPECT_EQ(Cell(table, ColumnOf(table, 2), 0).substr(1), "9999.99");
}

TEST_F(QuoteTablesTest, TheOwnStockListAsksByCodeAndFills) {
    StartServer();
    RecordQuoteRequests({qs::kQuoteRequest});
    ASSERT_TRUE(LogIn());
    frame->CurrentPageParam() = PAGEPARAM{};
    frame->CurrentPageParam().kind = 114;
    frame->CurrentPageParam().param = 0x300;
    ASSERT_TRUE(frame->ShowPage());
    CReportPageView* page = WaitForFill();
    ASSERT_TRUE(page);
    std::vector<std::string> codes;
    GetProfileSectionValues("自选股", codes);
    const Bytes request = LastRequest(qs::kQuoteRequest);
    // Only rows on view are asked for, so a list longer than the page is cut to visibleRows.
    const int n = std::min(int(codes.size()), page->visibleRows);
    ASSERT_EQ(request.size(), 12u + 7u * n);
    for (int i = 0; i < n; ++i) {
        const CODEINFO* info = frame->FindCodeRecord(codes[std::size_t(i)], 0, 1);
        ASSERT_TRUE(info);
        // Here the 7-byte key is the start of the code record itself, one market byte and six code
        // characters, where the futures request carries a contract index.
        EXPECT_EQ(std::memcmp(&request[12 + 7 * i], info, 7), 0) << "market byte and code of " << codes[std::size_t(i)];
    }
    CReportTable& table = *page->table;
    EXPECT_EQ(table.filledRows, n);
    EXPECT_NE(Cell(table, ColumnOf(table, 2), 0), "");
}

TEST_F(QuoteTablesTest, TheTabBarOpensItsLayoutAndReloadsItsTabs) {
    StartServer();
    ASSERT_TRUE(LogIn());
    std::vector<std::string> layouts;
    GetProfileSectionKeys("自定版面", layouts);
    // SendMessage returns after the message is handled, so the tabs can be counted without
    // pumping.
    frame->SendMessage(WM_RELOAD_LAYOUT_TABS);
    ASSERT_EQ(frame->TabBar().GetItemCount(), int(layouts.size()));
    EXPECT_EQ(frame->TabBar().GetItemText(2), "纽约原油");
    frame->SendMessage(WM_LAYOUT_TAB_CLICKED, 2);
    CReportPageView* page = WaitForFill();
    ASSERT_TRUE(page);
    EXPECT_EQ(CQhQuoteTable::ContractIndexOf(page->rows[0]), int(kWti));
    // The new key goes to the end of the section, so its tab's index equals the number of layouts
    // counted before.
    WriteProfileString("自定版面", "测试版面", "BRENT 0");
    frame->SendMessage(WM_RELOAD_LAYOUT_TABS);
    EXPECT_EQ(frame->TabBar().GetItemCount(), int(layouts.size()) + 1);
    EXPECT_EQ(frame->TabBar().GetItemText(int(layouts.size())), "测试版面");
}

TEST_F(QuoteTablesTest, GoingBackRestoresTheFirstRow) {
    StartServer();
    RecordQuoteRequests({qs::kFuturesQuoteRequest});
    ASSERT_TRUE(LogIn());
    CReportPageView* page = ShowLayout(3);  // 24 crude assessments
    ASSERT_TRUE(page);
    page->MoveWindow(platform::Rect{0, 0, 600, 200});
    page->LayoutPage();  // as the pane grid does on a resize
    ASSERT_LT(page->visibleRows, page->rowCount) << "the window must be too small for the whole list ";
    ASSERT_TRUE(page->OnScrollCommand(platform::SB_LINEDOWN, 0, nullptr));
    ASSERT_TRUE(page->OnScrollCommand(platform::SB_LINEDOWN, 0, nullptr));
    EXPECT_EQ(page->firstRow, 2);
    ShowLayout(1);
    // The requests of the first visit and of layout 1 are dropped, so the one read below can only
    // come from going back.
    ForgetRequests();
    frame->GoBack();
    page = WaitForFill();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->firstRow, 2);
    const Bytes request = LastRequest(qs::kFuturesQuoteRequest);
    ASSERT_GE(request.size(), 19u);
    // Offset 13 is the index of the first key, after the 12-byte head and the market byte. The
    // size check of 19 guarantees one complete key.
    EXPECT_EQ(ByteReader(request).U32(13), 2u) << "the first key is row 2 of the list";
}

TEST_F(QuoteTablesTest, AddingToTheOwnListTakesTheFirstFreeKey) {
    StartServer();
    ASSERT_TRUE(LogIn());
    CReportPageView* page = ShowLayout(1);
    ASSERT_TRUE(page);
    // Keys 0 and 2 are taken, leaving a gap at 1. The first successful add must fill that gap and
    // the next one go to 3.
    WriteProfileString("选", "0", "1");
    WriteProfileString("选", "2", "2");
    frame->OnAddToSelect();
    std::string value;
    EXPECT_EQ(ReadProfileString("选", "1", value), 0) << "nothing without a selected table";
    page->Select(page->table);
    // The cursor's row decides what is added: row 1 of this layout is contract 3107 + 1 = 3108.
    page->table->cursorRow = 1;
    frame->OnAddToSelect();
    ASSERT_EQ(ReadProfileString("选", "1", value), 1);
    EXPECT_EQ(value, std::to_string(kBrent + 1));
    frame->OnAddToSelect();
    ASSERT_EQ(ReadProfileString("选", "3", value), 1) << "the same contract may go in twice";
}

TEST_F(QuoteTablesTest, LayoutsOutOfTheListOrWithoutValidValuesBuildNothing) {
    StartServer();
    RecordQuoteRequests({qs::kFuturesQuoteRequest});
    ASSERT_TRUE(LogIn());
    // The shipped layouts are numbered 0 to 24, so this one becomes 25 and the mixed one 26. Its
    // section EMPTYLAYOUT gets no entries.
    WriteProfileString("自定版面", "空版面", "EMPTYLAYOUT 1");
    WriteProfileString("自定版面", "混合版面", "MIXED 1");
    // A word, an index beyond the contracts and a negative number are skipped. 3108 and 52 remain
    // in the order of the section, not sorted by value.
    WriteProfileString("MIXED", "1", "abc");
    WriteProfileString("MIXED", "2", "999999");
    WriteProfileString("MIXED", "3", "3108");
    WriteProfileString("MIXED", "4", "-1");
    WriteProfileString("MIXED", "5", "52");
    for (int n : {25, 99, -1}) {
        ASSERT_TRUE(frame->ShowCustomLayout(n));
        EXPECT_EQ(ActivePage()->table, nullptr) << n;
    }
    PumpUntil([] { return false; }, 0.2);
    EXPECT_TRUE(RecordedTypes().empty()) << "a blank page asks for nothing";
    CReportPageView* mixed = ShowLayout(26);
    ASSERT_TRUE(mixed);
    ASSERT_EQ(mixed->rowCount, 2) << "only the valid indexes, in order";
    EXPECT_EQ(CQhQuoteTable::ContractIndexOf(mixed->rows[0]), 3108);
    EXPECT_EQ(CQhQuoteTable::ContractIndexOf(mixed->rows[1]), 52);
}

TEST_F(QuoteTablesTest, ABlockPageListsTheSectionItsValueNames) {
    StartServer();
    ASSERT_TRUE(LogIn());
    frame->CurrentPageParam() = PAGEPARAM{};
    frame->CurrentPageParam().kind = 114;
    frame->CurrentPageParam().param = 0x200;
    // The block number picks the section: 1 is written with three digits and gives BK001, which
    // the page also keeps as its code.
    frame->CurrentPageParam().market = 1;
    ASSERT_TRUE(frame->ShowPage());
    CReportPageView* page = WaitForFill();
    ASSERT_TRUE(page);
    std::vector<std::string> codes;
    GetProfileSectionValues("BK001", codes);
    ASSERT_EQ(page->rowCount, int(codes.size()));
    EXPECT_EQ(std::string(page->PageParam().code, 5), "BK001");
    EXPECT_EQ(std::string(page->rows[0].code, 6), codes[0]);
}

TEST_F(QuoteTablesTest, DownOnTheLastRowScrollsAFullPageOnly) {
    StartServer();
    RecordQuoteRequests({qs::kFuturesQuoteRequest});
    ASSERT_TRUE(LogIn());
    CReportPageView* page = ShowLayout(3);
    ASSERT_TRUE(page);
    page->MoveWindow(platform::Rect{0, 0, 600, 200});
    page->LayoutPage();
    page = WaitForFill();
    ASSERT_TRUE(page);
    CReportTable& table = *page->table;
    // From the last filled row the cursor cannot go lower, so Down has to move the list: firstRow
    // goes from 0 to 1 and the new request starts with contract 1.
    table.cursorRow = table.filledRows - 1;
    ForgetRequests();
    ASSERT_TRUE(page->OnKeyCommand(platform::VK_DOWN, 1, 0));
    EXPECT_EQ(page->firstRow, 1);
    const Bytes request = LastRequest(qs::kFuturesQuoteRequest);
    ASSERT_GE(request.size(), 19u);
    EXPECT_EQ(ByteReader(request).U32(13), 1u);

    CReportPageView* small = ShowLayout(21);  // four series: fewer than fit
    ASSERT_TRUE(small);
    small->table->cursorRow = small->table->filledRows - 1;
    // With every row already on view the key still counts as handled, but neither the first row
    // nor the cursor moves.
    ASSERT_TRUE(small->table->OnKeyDown(platform::VK_DOWN, 1, 0, small));
    EXPECT_EQ(small->firstRow, 0);
    EXPECT_EQ(small->table->cursorRow, small->table->filledRows - 1);
}

}  // namespace
