// The figures the quote pages show against the in-process server, where they
// depend on what the session kept: the changes of a list after a restart
// with the cached contract list, the code lists and heading sets across the
// data that does or does not rebuild the tables.
#include "SessionFixture.h"

#include <filesystem>

#include "draw/PriceFormat.h"
#include "resource/ProfileHelpers.h"
#include "tables/HeadingFields.h"
#include "tables/ReportPageView.h"
#include "tables/ReportTable.h"

namespace {

class QuoteFiguresTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        ReloadHeadingSets();
    }

    // Closes the terminal and starts it again in the same working folder.
    void Restart() {
        CloseTestFrame(frame);
        RegisterAppResources();
        platform::Automation::SetEnabled(true);
        platform::Automation::OnDialog(IDD_LOGIN, [](platform::Dialog& d) { d.OnCmdMsg(IDC_LOGIN_CONNECT, nullptr); });
        frame = new SessionFrame;
        ASSERT_TRUE(frame->Create("e2e"));
        frame->KillTimer(CMainFrame::kLoginTimer);
    }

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

    static int ColumnOf(CReportTable& table, int field) {
        for (int c = 0; c < table.columns; ++c)
            if (table.FieldOf(c) == field) return c;
        return -1;
    }
    static std::string Cell(CReportTable& table, int column, int row) {
        std::string text;
        table.GetCellText(column, row, text);
        return text;
    }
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

TEST_F(QuoteFiguresTest, AfterARestartTheOwnListShowsChangesAgainstTheServersReference) {
    StartServer();
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(std::filesystem::exists(folder.Path() + "/kmcode.dat"));
    Restart();
    RecordRequests({qs::kContractList});
    ASSERT_TRUE(LogIn());
    ASSERT_TRUE(PumpUntil([&] { return !RecordedTypes().empty(); }));
    PumpUntil([] { return false; }, 0.2);
    std::int32_t listStamp = 0;
    server->Call([&](qs::Server& s) { listStamp = std::int32_t(s.GetUniverse().ListStamp()); });
    EXPECT_EQ(frame->Tables().Stamp(), listStamp) << "the cached list is current: the server sends no new one";

    CReportPageView* page = ShowOwnList();
    ASSERT_TRUE(page);
    CReportTable& table = *page->table;
    // Row 2 of the own list is 600000, an A share (divisor 100, 2 decimals).
    const int index = frame->FindCode("600000", 0, 1, true);
    ASSERT_GE(index, 0);
    ASSERT_EQ(std::string(page->rows[2].code, 6), "600000");
    const std::int32_t last = ServerLast(std::size_t(index)), reference = ServerReference(std::size_t(index));
    ASSERT_NE(last, 0) << "the stock must have traded by 10:30";
    EXPECT_EQ(int(page->rows[2].referencePrice), reference);
    EXPECT_EQ(Cell(table, ColumnOf(table, 3), 2), FormatPrice(last - reference, 0, 100, 2));
    EXPECT_EQ(Cell(table, ColumnOf(table, 10), 2), FormatPrice((last - reference) * 100, 0, reference, 2));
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
    const int bookFields[] = {8, 9, 19, 20};
    for (int field : bookFields) ASSERT_GE(ColumnOf(table, field), 0) << field;
    CDrawTable::SetNow(5000);
    server->GetClock().Advance(6);
    ASSERT_TRUE(PumpUntil([&] {
        return std::any_of(table.changeTimes.begin(), table.changeTimes.end(), [](auto t) { return t != 0; });
    }));
    PumpUntil([] { return false; }, 0.3);
    const int first = frame->FindCode("000001", 0x10, 1, true);
    ASSERT_GE(first, 0);
    for (int r = 0; r < table.filledRows; ++r) {
        for (int field : bookFields) EXPECT_EQ(Cell(table, ColumnOf(table, field), r), " --") << "row " << r << " field " << field;
        EXPECT_EQ(Cell(table, ColumnOf(table, 2), r).substr(1),
                  FormatPrice(ServerLast(std::size_t(first + r)), 0, 100, 2).substr(1))
            << "the push still sets the index's own fields, row " << r;
    }
}

}  // namespace
