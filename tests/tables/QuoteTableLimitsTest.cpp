// The quote tables against values no sane server sends: contract decimals
// beyond a 32-bit divisor, and a repaint on a page wider than any fixed edge.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/MainFrame.h"
#include "platform/Application.h"
#include "platform/Dc.h"
#include "session/ByteWriter.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"
#include "tables/QhQuoteTable.h"
#include "tables/ReportPageView.h"

using namespace platform;

namespace {

// A contract list of one contract with the given decimals.
std::vector<std::uint8_t> ContractList(std::uint8_t decimals) {
    CODERECORD r;
    r.market = 0x01;
    std::memcpy(r.code, "BR2701", 6);
    r.decimals = decimals;
    r.flags = '1';
    ByteWriter out;
    out.Record(REPLYHEAD{0x8100}).I32(1797523200).I16(1).I16(0).Record(r);
    return out.Take();
}

TEST(QuoteTableLimitsTest, ContractDecimalsAreHeldToAThirtyTwoBitDivisor) {
    TempFolder folder;
    folder.CopyData("default.clr");
    auto* frame = OpenTestFrame<CMainFrame>();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->Tables().LoadContractList(ContractList(200)), CContractTables::ListResult::Replaced);
    CODEINFO row = frame->Tables().Contracts()[0];
    const std::int32_t index = 0;
    std::memcpy(row.code, &index, sizeof index);
    const CQhQuoteTable::RowFormat format = CQhQuoteTable::FormatOfContract(0, row);
    EXPECT_EQ(format.decimals, 9);
    EXPECT_EQ(format.divisor, 1'000'000'000);
    ASSERT_EQ(frame->Tables().LoadContractList(ContractList(4)), CContractTables::ListResult::Replaced);
    EXPECT_EQ(CQhQuoteTable::FormatOfContract(0, row).divisor, 10'000) << "sane decimals as they are";
    CloseTestFrame(frame);
}

// Records the clip box of every paint.
class ClipRecordingPage : public CReportPageView {
public:
    std::vector<Rect> clips;

protected:
    void OnDraw(Dc& dc) override {
        Rect clip;
        dc.GetClipBox(clip);
        clips.push_back(clip);
    }
};

TEST(QuoteTableLimitsTest, AChangedCellRepaintsItsRowToThePagesRightEdge) {
    for (const int width : {800, 3000}) {
        // A view deletes itself when its window is destroyed.
        auto* page = new ClipRecordingPage;
        ASSERT_TRUE(page->Create(nullptr, Rect{0, 0, width, 300}, WS_POPUP | WS_VISIBLE));
        ASSERT_EQ(page->GetClientRect().right, width);
        CDrawObj cell(Rect{100, 40, 180, 60});
        cell.bounds = cell.position;
        Application::PumpEvents(0.05);
        page->UpdateWindow();
        page->clips.clear();
        page->InvalidateObject(&cell);
        page->UpdateWindow();
        ASSERT_FALSE(page->clips.empty()) << width;
        EXPECT_EQ(page->clips.back(), (Rect{100, 40, width, 60})) << width;
        page->DestroyWindow();
    }
}

}  // namespace
