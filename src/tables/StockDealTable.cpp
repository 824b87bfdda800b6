/*
 * Lists the trades of one contract and extends the list as pushes arrive. A deal reply rewrites
 * the rows from 0 and sets filledRows; each pushed entry then takes the next row. Both paths write
 * through SetTrade, which gets the size of a trade by subtracting lastVolume from the cumulative
 * volume, so trades must be written in order. BuildColumns comes first, since it sets the session
 * times that label the minutes.
 */
#include "tables/StockDealTable.h"

#include <algorithm>
#include <limits>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CStockDealTable, CDrawTable)

namespace {

// The order here fixes the column numbers 0 to 5 that SetTrade writes to.
constexpr DealColumn kColumns[] = {
    {"时间", 0x8300, 1, 65},   {"成交价", 0x611, 2, -1}, {"涨跌值", 0x8611, 2, -1},
    {"买入价", 0x611, 2, -1}, {"卖出价", 0x611, 2, -1}, {"现手", 0x611, 2, -1},
};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// Subtracts in 64 bits and clamps, as two 32-bit values can differ by more than 32 bits hold:
// -2147483648 less 1 stays -2147483648.
std::int32_t Difference(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(a) - b, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

CStockDealTable::CStockDealTable() { style |= kDealStyle; }

CStockDealTable::CStockDealTable(const Rect& position) : CDrawTable(position) { style |= kDealStyle; }

CStockDealTable::~CStockDealTable() = default;

void CStockDealTable::BuildColumns(CBasePageView* page) {
    if (page) times = DealSessionTimes::For(Frame(), page->PageParam().market);
    SetupDealTable(*this, kColumns, kGroups, page);
}

// False without a frame, a page or a code record; Fill and UpdateRows then leave the table as it
// was.
bool CStockDealTable::FormatOfPage(CBasePageView* page, Format& out) const {
    const CMainFrame* frame = Frame();
    if (!frame || !page) return false;
    const PAGEPARAM& p = page->PageParam();
    const CODEINFO* info = frame->FindCodeRecord(std::string_view(p.code, sizeof p.code), p.market, 1);
    if (!info) return false;
    out.reference = info->referencePrice;
    out.divisor = frame->GetBoardDivisor(p.market);
    out.decimals = CContractTables::GetStockDecimals(*info);
    return true;
}

void CStockDealTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (AcceptsReply(reply, page, kDealRequest)) {
        if (const auto records = ReadDealReply(reply)) Fill(*records, page);
    } else if (AcceptsReply(reply, page, kDealPush)) UpdateRows(ReadQuotePush(reply), page);
}

void CStockDealTable::SetTrade(int row, int minute, std::int32_t price, std::int32_t volume, std::int32_t bid,
                               std::int32_t ask, const Format& f) {
    writer_.Set(*this, 0, row, times.Label(minute));
    writer_.Set(*this, 1, row, FormatPrice(price, f.reference, f.divisor, f.decimals));
    // The change is already a difference, so it is formatted against 0 and not against the
    // reference price.
    writer_.Set(*this, 2, row, FormatPrice(Difference(price, f.reference), 0, f.divisor, f.decimals));
    writer_.Set(*this, 3, row, FormatPrice(bid, f.reference, f.divisor, f.decimals));
    writer_.Set(*this, 4, row, FormatPrice(ask, f.reference, f.divisor, f.decimals));
    // The side goes into the sign character, which colours the cell.
    std::string hands = FormatPrice(Difference(volume, lastVolume), 0, 100, 0);
    // The bid is tested first, so a trade where bid and ask are equal to the price gets the minus
    // sign.
    if (!hands.empty()) hands[0] = price == bid ? '-' : price == ask ? '+' : ' ';
    writer_.Set(*this, 5, row, hands);
    // After a cumulative 12000, a trade at 12500 counts as 500. Without this line each row would
    // show the running total.
    lastVolume = volume;
}

// The records are read as they came; a record without a price shows the
// price that applies, and the reply itself stays as the frame handed it.
void CStockDealTable::Fill(std::span<const TICKRECORD> records, CBasePageView* page) {
    Format format;
    if (!FormatOfPage(page, format)) return;
    const int n = int(records.size());
    EnsureRows(*this, n);
    filledRows = n;
    // The first row has no trade before it and takes its whole volume; a value left from an
    // earlier list would be subtracted from it.
    lastVolume = 0;
    std::int32_t price = format.reference;
    for (int i = 0; i < n; ++i) {
        const TICKRECORD& r = records[std::size_t(i)];
        // The last known price carries on: records with 0, 1010, 0 show the reference price, 1010
        // and 1010.
        if (r.price != 0) price = r.price;
        SetTrade(i, r.minute, price, r.volume, r.Bid(), r.Ask(), format);
    }
    ShowLastPage(*this, page);
}

void CStockDealTable::UpdateRows(std::span<const QUOTEPUSH> entries, CBasePageView* page) {
    Format format;
    if (entries.empty() || !FormatOfPage(page, format)) return;
    const int pageRows = PageRowsOf(*this);
    // Taken before the new trades go in, to tell below where the reader stood.
    const int visibleFirst = firstRow;
    EnsureRows(*this, filledRows + int(entries.size()));
    std::int32_t price = format.reference;
    for (const QUOTEPUSH& e : entries) {
        if (e.last != 0) price = e.last;
        SetTrade(filledRows++, e.minute, price, e.volume, e.bid1, e.ask1, format);
    }
    // A reader on the last page follows the new trades onto the next one.
    const int last = LastPageStart(filledRows, pageRows);
    // With 20 rows a page and the view at 40, the table scrolls only when the last page now starts
    // at 60; a reader further back stays in place.
    if (last == visibleFirst + pageRows) ScrollTo(page, 0, last);
    bounds = position;
    if (page) page->InvalidateObject(this);
}
