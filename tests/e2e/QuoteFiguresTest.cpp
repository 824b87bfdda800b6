// The figures the quote pages show against the in-process server, where they
// depend on what the session kept: the changes of a list after a restart
// with the cached contract list, the code lists and heading sets across the
// data that does or does not rebuild the tables.
#include "ReportCells.h"
#include "SessionFixture.h"

#include <filesystem>

#include "draw/PriceFormat.h"
#include "session/ByteWriter.h"
#include "resource/ProfileHelpers.h"
#include "tables/HeadingFields.h"
#include "tables/ReportPageView.h"
#include "tables/QhQuoteTable.h"
#include "tables/ReportTable.h"

namespace {

// Fixture for tests that hold displayed cells against the server's own figures. SetUp() prepares
// only the working folder; each test starts the server and logs in itself, because some must add
// files or profile entries beforehand or go through a second login.
class QuoteFiguresTest : public SessionTest {
protected:
    // The heading sets are reloaded last, since they are held in memory and have to come from the
    // km.cfg just copied into this test's folder.
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        folder.CopyData("KmNews.cfg");
        WriteSettings(kUser, kPassword);
        ReloadHeadingSets();
    }

    // Closes the terminal and starts it again in the same working folder.
    void Restart() {
        CloseTestFrame(frame);
        RegisterAppResources();
        platform::Automation::SetEnabled(true);
        // The login dialog is answered by pressing its connect button without typing anything, so
        // the new frame has to log in with what the dialog already holds.
        platform::Automation::OnDialog(IDD_LOGIN, [](platform::Dialog& d) { d.OnCmdMsg(IDC_LOGIN_CONNECT, nullptr); });
        frame = new SessionFrame;
        ASSERT_TRUE(frame->Create("e2e"));
        // With the login timer stopped, the login waits for the test's own LogIn() call, which
        // leaves room to register request recorders first.
        frame->KillTimer(CMainFrame::kLoginTimer);
    }

    // Fills a zeroed page descriptor, shows it and waits until column 2 of row 0 has text. Returns
    // null when the active view is no report page or has no table; a wait that times out is
    // reported as a failure, but the page is still returned.
    CReportPageView* ShowOwnList() {
        frame->CurrentPageParam() = PAGEPARAM{};
        frame->CurrentPageParam().kind = 114;
        frame->CurrentPageParam().param = 0x300;
        EXPECT_TRUE(frame->ShowPage());
        auto* page = dynamic_cast<CReportPageView*>(frame->GetActiveView());
        if (!page || !page->table) return nullptr;
        EXPECT_TRUE(PumpUntil([&] { return page->table->filledRows > 0 && !Cell(*page->table, 2, 0).empty(); }));
        return page;
    }

    // Reads the raw integer price inside Server::Call, which must have run the lambda by the time
    // it returns, as the local is handed back at once. Scaling is left to FormatPrice.
    std::int32_t ServerLast(std::size_t contract) {
        std::int32_t last = 0;
        server->Call([&](qs::Server& s) { last = s.Prices().At(contract).last; });
        return last;
    }
    std::int32_t ServerReference(std::size_t contract) {
        std::int32_t reference = 0;
        server->Call([&](qs::Server& s) { reference = s.GetUniverse().Contracts()[contract].referencePrice; });
        return reference;
    }
};

// The first login leaves kmcode.dat behind and the second one starts from it. Equal stamps show
// that the cached list was kept, so the changes below depend on reference prices that survived the
// restart.
TEST_F(QuoteFiguresTest, AfterARestartTheOwnListShowsChangesAgainstTheServersReference) {
    StartServer();
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(std::filesystem::exists(folder.Path() + "/kmcode.dat"));
    Restart();
    RecordRequests({qs::kContractList});
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(PumpUntil([&] { return !RecordedTypes().empty(); }));
    // The condition is never true, so this simply pumps messages for 0.2 seconds and gives an
    // answer to the recorded request time to be handled before the stamp is compared.
    PumpUntil([] { return false; }, 0.2);
    std::int32_t listStamp = 0;
    server->Call([&](qs::Server& s) { listStamp = std::int32_t(qs::ContractListStamp(s.GetUniverse(), &s.Prices())); });
    EXPECT_EQ(frame->Tables().Stamp(), listStamp) << "the cached list is current: the server sends no new one";

    CReportPageView* page = ShowOwnList();
    ASSERT_TRUE(page);
    CReportTable& table = *page->table;
    // Row 2 of the own list is 600000, an A share (divisor 100, 2 decimals).
    const int index = frame->FindCode("600000", 0, 1, true);
    ASSERT_GE(index, 0);
    ASSERT_EQ(std::string(page->rows[2].code, 6), "600000");
    // The index found in the terminal's table also addresses the server's prices and contracts, so
    // both sides must number the contracts alike.
    const std::int32_t last = ServerLast(std::size_t(index)), reference = ServerReference(std::size_t(index));
    ASSERT_NE(last, 0) << "the stock must have traded by 10:30";
    EXPECT_EQ(int(page->rows[2].referencePrice), reference);
    // Field 3 is the difference and field 10 the percentage. With a last price of 1050 and a
    // reference of 1000, the first is 50 over 100, or 0.50, and the second 50 * 100 over 1000, or
    // 5.00.
    EXPECT_EQ(Cell(table, ColumnOf(table, 3), 2), FormatPrice(last - reference, 0, 100, 2));
    EXPECT_EQ(Cell(table, ColumnOf(table, 10), 2), FormatPrice((last - reference) * 100, 0, reference, 2));
    // Rules out the placeholder for a missing value, which a comparison of two formatted texts
    // alone could let through.
    EXPECT_NE(Cell(table, ColumnOf(table, 10), 2), " --");
}

TEST_F(QuoteFiguresTest, IndexRowsOfAStockBoardTakeNoBookFromThePushes) {
    StartServer();
    ASSERT_TRUE(LogIn());
    frame->CurrentPageParam() = PAGEPARAM{};
    frame->CurrentPageParam().kind = 114;
    frame->CurrentPageParam().param = 0x100;
    frame->CurrentPageParam().market = 0x10;  // the Shanghai indexes
    ASSERT_TRUE(frame->ShowPage());
    auto* page = dynamic_cast<CReportPageView*>(frame->GetActiveView());
    ASSERT_TRUE(page && page->table);
    CReportTable& table = *page->table;
    ASSERT_TRUE(PumpUntil([&] { return table.filledRows > 0 && !Cell(table, ColumnOf(table, 2), 0).empty(); }));
    // These are field numbers, not column positions. ColumnOf() gives -1 for a field outside the
    // heading set, so each one is confirmed present before its cells are judged.
    const int bookFields[] = {8, 9, 19, 20};
    for (int field : bookFields) ASSERT_GE(ColumnOf(table, field), 0) << field;
    // A cell changed by a push is stamped with this time, so any nonzero entry in changeTimes
    // tells that a push has been applied.
    CDrawTable::SetNow(5000);
    server->GetClock().Advance(6);
    ASSERT_TRUE(PumpUntil([&] {
        return std::any_of(table.changeTimes.begin(), table.changeTimes.end(), [](auto t) { return t != 0; });
    }));
    PumpUntil([] { return false; }, 0.3);
    // The board lists consecutive contracts beginning with this one, so row r is contract first +
    // r: row 3 shows contract first + 3.
    const int first = frame->FindCode("000001", 0x10, 1, true);
    ASSERT_GE(first, 0);
    for (int r = 0; r < table.filledRows; ++r) {
        for (int field : bookFields) EXPECT_EQ(Cell(table, ColumnOf(table, field), r), " --") << "row " << r << " field " << field;
        // The expected text is formatted against 0 instead of the row's reference, so the leading
        // character may differ. Both sides drop it and only the figures are compared.
        EXPECT_EQ(Cell(table, ColumnOf(table, 2), r).substr(1),
                  FormatPrice(ServerLast(std::size_t(first + r)), 0, 1000, 2).substr(1))
            << "the push still sets the index's own fields, row " << r;
    }
}

// The terms file of a fresh working folder belongs to the server's futures
// with delivery months: record k to contract 3107 + k, whatever the day.
TEST_F(QuoteFiguresTest, TheShippedTermsFileBelongsToTheUniversesFutures) {
    CContractTables tables;
    ASSERT_TRUE(tables.LoadTerms(std::string(MW_SOURCE_DIR) + "/data/terms.dat"));
    ASSERT_EQ(tables.Terms().size(), kTermsRecordCount);
    // The universe is built for a given day, so two days in different years check that the pairing
    // of records and contracts does not move with the date.
    for (const char* day : {"2026-12-18T10:30:00", "2027-03-01T10:30:00"}) {
        const qs::Universe universe(qs::Options{}.seed, *qs::ParseClock(day));
        ASSERT_GE(universe.Contracts().size(), kServerBlockFirstIndex + kTermsRecordCount);
        for (std::size_t k = 0; k < kTermsRecordCount; ++k) {
            const TERMSRECORD& t = tables.Terms()[k];
            const std::string& code = universe.Contracts()[kServerBlockFirstIndex + k].code;
            // The first two bytes of a record repeat the first two characters of its contract's
            // code. Record 96, for instance, is held against contract 3107 + 96 = 3203.
            ASSERT_EQ(code.substr(0, 2), std::string(reinterpret_cast<const char*>(t.notInterpreted), 2))
                << "record " << k << " on " << day;
            EXPECT_NE(t.field1[0], 0) << k;
            EXPECT_NE(t.field4[0], 0) << k;
        }
    }
    const TERMSRECORD& wti = tables.Terms()[96];
    EXPECT_EQ(std::string(wti.field1, sizeof wti.field1), std::string("纽约NYMEX\0", 10));
    const TERMSRECORD& gas = tables.Terms()[378];
    // The text takes all 10 bytes of the field, so there is no terminating zero and it must be
    // read by size. The neighbouring fields are compared with their zero included: 4 + 5 + 1 = 10
    // bytes for field1, 4 + 1 + 5 + 1 = 11 for field4, at two bytes per Chinese character.
    EXPECT_EQ(std::string(gas.field2, sizeof gas.field2), "10000MMBtu");
    EXPECT_EQ(std::string(gas.field4, sizeof gas.field4), std::string("美元/MMBtu\0", 11));
}

// Adds a heading set and a layout using it, both before the login. A new entry's index is the
// number of keys counted before it was written: with n sets present they are 0 to n - 1 and the
// new one is n.
TEST_F(QuoteFiguresTest, TheFuturesTableShowsTheTermsOfItsContracts) {
    folder.CopyData("terms.dat");
    std::vector<std::string> sets, layouts;
    GetProfileSectionKeys("抬头", sets);
    WriteProfileString("抬头", "条款", " 2 44 45 46 47");
    GetProfileSectionKeys("自定版面", layouts);
    WriteProfileString("自定版面", "布油条款", "BRENT " + std::to_string(sets.size()));
    // SetUp() loaded the sets before the new entry existed, so without this second load the layout
    // would name an index that is not there.
    ReloadHeadingSets();
    StartServer();
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(frame->ShowCustomLayout(int(layouts.size())));
    auto* page = dynamic_cast<CReportPageView*>(frame->GetActiveView());
    ASSERT_TRUE(page && page->table);
    CReportTable& table = *page->table;
    ASSERT_TRUE(PumpUntil([&] { return table.filledRows > 0 && !Cell(table, ColumnOf(table, 2), 0).empty(); }));
    // The first row must be contract 3107, because the texts expected below are those of terms
    // record 0.
    ASSERT_EQ(CQhQuoteTable::ContractIndexOf(page->rows[0]), int(kServerBlockFirstIndex));
    ASSERT_EQ(ColumnOf(table, 1), -1) << "the columns of the new heading set";
    EXPECT_EQ(Cell(table, ColumnOf(table, 44), 0), "伦敦ICE");
    EXPECT_EQ(Cell(table, ColumnOf(table, 45), 0), "1000桶");
    EXPECT_EQ(Cell(table, ColumnOf(table, 46), 0), "变动0.01");
    EXPECT_EQ(Cell(table, ColumnOf(table, 47), 0), "美元/桶");
}

// A quote reply and the pushes behind it leave both code lists as they are:
// a selection made in them stays.
TEST_F(QuoteFiguresTest, QuoteRepliesLeaveTheCodeListsAlone) {
    StartServer();
    ASSERT_TRUE(LogIn());
    PumpUntil([] { return false; }, 0.2);
    CCodeListBox& stocks = frame->CodeList(1);
    CCodeListBox& futures = frame->CodeList(2);
    ASSERT_GT(stocks.GetCount(), 3000);
    ASSERT_GT(futures.GetCount(), 3000);
    // The selections serve as markers: refilling a list box drops its selection, so one that
    // survives shows that the list was not rebuilt.
    stocks.SetCurSel(3);
    futures.SetCurSel(4);
    ASSERT_TRUE(ShowOwnList());
    CDrawTable::SetNow(5000);
    server->GetClock().Advance(6);
    CReportTable& table = *dynamic_cast<CReportPageView*>(frame->GetActiveView())->table;
    ASSERT_TRUE(PumpUntil([&] {
        return std::any_of(table.changeTimes.begin(), table.changeTimes.end(), [](auto t) { return t != 0; });
    })) << "a push came";
    EXPECT_EQ(stocks.GetCurSel(), 3);
    EXPECT_EQ(futures.GetCurSel(), 4);

    // A new contract list is a new second list.
    const std::vector<std::uint8_t> list = [&] {
        // A contract list made by hand with a single record. Its stamp is one above the stamp
        // held, which makes it differ from the current list.
        REPLYHEAD head;
        head.type = 0x8100;
        ByteWriter out;
        CODERECORD only;
        std::memcpy(only.code, "ZZ0001", 6);
        out.Record(head).I32(std::int32_t(frame->Tables().Stamp() + 1)).I16(1).I16(0).Record(only);
        return out.Take();
    }();
    frame->DispatchPayload(list);
    EXPECT_EQ(futures.GetCurSel(), -1);
    EXPECT_EQ(stocks.GetCurSel(), 3);
}

// The heading sets are read again with the exchange list whenever a contract
// table is built, here from kmcode.dat at the next login.
TEST_F(QuoteFiguresTest, ARebuiltContractTableRereadsTheHeadingSets) {
    StartServer();
    ASSERT_TRUE(LogIn());
    ASSERT_EQ(std::count(HeadingSets().names.begin(), HeadingSets().names.end(), "新抬头"), 0);
    WriteProfileString("抬头", "新抬头", " 2 3 44");
    // Writing the profile changes nothing in memory. Dropping the connection and logging in again
    // makes the terminal build its contract table anew, and the sets are read along with it.
    frame->OnDisconnect();
    ASSERT_TRUE(LogIn());
    const auto& names = HeadingSets().names;
    const auto found = std::find(names.begin(), names.end(), "新抬头");
    ASSERT_NE(found, names.end());
    // Names and values are parallel lists, so the position of the name selects its value; " 2 3
    // 44" parses to the fields 2, 3 and 44.
    EXPECT_EQ(ParseHeadingSet(HeadingSets().values[std::size_t(found - names.begin())]), (std::vector<int>{2, 3, 44}));
}

}  // namespace
