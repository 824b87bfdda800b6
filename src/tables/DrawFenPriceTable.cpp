/*
 * Builds the day's volume per price from deals that carry cumulative volume, and shows it as table
 * rows. A full deal reply empties the distribution and folds its records in from the start; pushed
 * quotes fold into what is there, continuing from lastVolume. Both paths end in Show, which
 * formats the distribution into cells and brings the last page into view. Deals must come in time
 * order, since each counts as the difference from the one before.
 */
#include "tables/DrawFenPriceTable.h"

#include <algorithm>
#include <limits>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CDrawFenPriceTable, CDrawTable)

namespace {

constexpr DealColumn kColumns[] = {{"成交价", 0x632, 2, -1}, {"分手", 0x632, 2, 83}};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

}  // namespace

CDrawFenPriceTable::CDrawFenPriceTable() { style |= kDealStyle; }

CDrawFenPriceTable::CDrawFenPriceTable(const Rect& position) : CDrawTable(position) { style |= kDealStyle; }

CDrawFenPriceTable::~CDrawFenPriceTable() = default;

void CDrawFenPriceTable::BuildColumns(CBasePageView* page) { SetupDealTable(*this, kColumns, kGroups, page); }

void CDrawFenPriceTable::OnData(ReplyBytes reply, CBasePageView* page) {
    // A reply too short for its count leaves the distribution as it is, while a count of 0 gives
    // an empty list and clears it.
    if (AcceptsReply(reply, page, kDealRequest)) {
        if (const auto records = ReadDealReply(reply)) Rebuild(*records, page);
    } else if (AcceptsReply(reply, page, kDealPush)) UpdateRows(ReadQuotePush(reply), page);
}

void CDrawFenPriceTable::Fold(std::int32_t price, std::int32_t cumulativeVolume) {
    // Cumulative volumes of 10, 25 and 40 at prices 500, 501 and 500 trade 10, 15 and 15, so 500
    // ends with 25 and 501 with 15. The difference is taken in 64 bits so that it cannot overflow
    // before the clamp.
    const std::int32_t traded = std::int32_t(std::clamp<std::int64_t>(
        std::int64_t(cumulativeVolume) - lastVolume, std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
    lastVolume = cumulativeVolume;
    // Finds the first row priced at or below price: among 503, 501 and 500, a price of 502 stops
    // at 501 and is inserted before it.
    const auto at = std::lower_bound(distribution.begin(), distribution.end(), price,
                                     [](const PriceVolume& p, std::int32_t v) { return p.price > v; });
    if (at != distribution.end() && at->price == price) {
        at->volume = std::int32_t(std::clamp<std::int64_t>(std::int64_t(at->volume) + traded,
                                                           std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
        return;
    }
    // Kept as an index because reserve invalidates the iterator.
    const std::size_t index = std::size_t(at - distribution.begin());
    if (distribution.size() == distribution.capacity()) distribution.reserve(distribution.capacity() + kGrowth);
    distribution.insert(distribution.begin() + std::ptrdiff_t(index), PriceVolume{price, traded});
}

void CDrawFenPriceTable::Rebuild(std::span<const TICKRECORD> records, CBasePageView* page) {
    distribution.clear();
    // Starting from 0, the first record counts with its whole cumulative volume.
    lastVolume = 0;
    for (const TICKRECORD& r : records) Fold(r.price, r.volume);
    Show(page);
}

void CDrawFenPriceTable::UpdateRows(std::span<const QUOTEPUSH> entries, CBasePageView* page) {
    if (entries.empty()) return;
    for (const QUOTEPUSH& e : entries) Fold(e.last, e.volume);
    Show(page);
}

void CDrawFenPriceTable::Show(CBasePageView* page) {
    const CMainFrame* frame = Frame();
    if (!frame || !page) return;
    const PAGEPARAM& p = page->PageParam();
    const CODEINFO* info = frame->FindCodeRecord(std::string_view(p.code, sizeof p.code), p.market, 1);
    if (!info) return;
    const std::int32_t reference = info->referencePrice;
    const std::int32_t divisor = frame->GetBoardDivisor(p.market);
    const int decimals = CContractTables::GetStockDecimals(*info);
    const int n = int(distribution.size());
    EnsureRows(*this, n);
    filledRows = n;
    for (int i = 0; i < n; ++i) {
        const PriceVolume& row = distribution[std::size_t(i)];
        writer_.Set(*this, 0, i, FormatPrice(row.price, reference, divisor, decimals));
        writer_.Set(*this, 1, i, FormatPrice(row.volume, 0, 100, 0));
    }
    ShowLastPage(*this, page);
}
