#include "draw/DrawHighLowTable.h"

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"
#include "session/ContractTables.h"
#include "tables/QuoteRecords.h"

using namespace platform;

namespace {

constexpr std::size_t kHighOffset = 38;
constexpr std::size_t kLowOffset = 42;

}  // namespace

CDrawHighLowTable::CDrawHighLowTable(const Rect& rect) : CDrawTable(rect) { style |= 0x9000; }

bool CDrawHighLowTable::Setup(CBasePageView* page) {
    striped = 0;
    CColumnArray columns;
    CTableHeading column;
    column.Set(0, "1234567", 0x0200, DT_CENTER, 0, -1);
    columns.Add(column);
    CColumnArray rows;
    for (const char* title : {"最高", "最低", "昨收"}) {
        CTableHeading row;
        row.Set(0, title, 0x4a00, DT_RIGHT, 0, -1);
        rows.Add(row);
    }
    TABLESETUP s;
    s.columns = 1;
    s.rowsPerPage = 2;
    s.groups = 2;
    s.font = SysFont(3);
    s.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(69)};
    s.columnHeadings = &columns;
    s.rowHeadings = &rows;
    s.page = page;
    const bool done = CDrawTable::Setup(s);
    filledRows = 3;
    return done;
}

int CDrawHighLowTable::BoardDivisor(std::uint8_t market, int& decimals) {
    decimals = CContractTables::GetBoardDecimals(market);
    const auto* frame = dynamic_cast<CMainFrame*>(FrameWnd::MainFrame());
    return frame ? frame->GetBoardDivisor(market) : 1;
}

void CDrawHighLowTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (rowContracts.empty() || !page || reply.size() < sizeof(REPLYHEAD)) return;
    if (ReplySequence(reply) != page->LastRequest()) return;
    const std::uint16_t type = ReplyType(reply);
    bool any = false;
    if ((type & 0xFF00) == 0x0700) {
        const ByteReader in(reply);
        const auto high = in.I32(kHighOffset);
        const auto low = in.I32(kLowOffset);
        if (!high || !low) return;
        FillHighLow(*high, *low, nullptr);
        any = true;
    } else if ((type & 0x0FFF) == 0x0500) {
        for (const QUOTEPUSH& entry : ReadQuotePush(reply)) {
            if (entry.row != key) continue;
            FillHighLow(entry.high, entry.low, nullptr);
            any = true;
        }
    }
    if (any) RepaintAfterData(page);
}

void CDrawHighLowTable::FillHighLow(std::int32_t high, std::int32_t low, Dc* dc) {
    if (rowContracts.empty()) return;
    const CODEINFO& c = rowContracts[0];
    int decimals = 0;
    const int divisor = BoardDivisor(c.market, decimals);
    const std::int32_t ref = c.referencePrice;
    SetCellText(0, 0, FormatPrice(high, ref, divisor, decimals), dc);
    SetCellText(0, 1, FormatPrice(low, ref, divisor, decimals), dc);
    SetCellText(0, 2, FormatPrice(ref, ref, divisor, decimals), dc);
}
