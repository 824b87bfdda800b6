/*
 * Turns quote records into the texts of a two-column detail table, in a futures or a stock layout
 * chosen by the kind byte. SetCodeRecords takes a new contract, refreshes divisor and reference
 * price, and rebuilds the rows if the layout changed. OnData then picks the quote out of a day
 * reply or a push and hands it to FillStock or FillFutures. Both set lot_ and reference_ before
 * they format, because the small text helpers read these members.
 */
#include "draw/DrawQuoteDetailTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"

using namespace platform;

namespace {

// The row order must match the texts array in FillFutures index by index. Untitled rows carry the
// figure that belongs to a titled one: row 11 is the ask volume for the ask price in row 1.
constexpr TableRowTitle kFutures[CDrawQuoteDetailTable::kFuturesRows] = {
    {"委比", 0x8a00, -1}, {"卖一", 0x0a00, -1}, {"成交", 0x4a00, -1}, {"买一", 0x0a00, -1},
    {"外盘", 0x0a00, 50}, {"总量", 0x0a00, 64}, {"多开", 0x4a00, 57}, {"空开", 0x4a00, 57},
    {"持仓", 0x4a00, 57}, {"单仓", 0xca00, -1}, {"", 0x0a00, -1},     {"", 0x0a00, 64},
    {"涨跌", 0x6a00, -1}, {"", 0x0a00, 64},     {"内盘", 0x0a00, 51}, {"现量", 0x0a00, 64},
    {"多平", 0x4a00, 57}, {"空平", 0x4a00, 57}, {"增仓", 0xca00, -1},
};

// Paired by index with the texts array in FillStock, which also skips row 22 by its number, so
// moving a row means changing both places.
constexpr TableRowTitle kStock[CDrawQuoteDetailTable::kStockRows] = {
    {"委比", 0x8a00, -1}, {"卖三", 0x4a00, -1}, {"卖二", 0x4a00, -1}, {"卖一", 0x4a00, -1},
    {"买入", 0x4a00, -1}, {"买一", 0x4a00, -1}, {"买二", 0x4a00, -1}, {"买三", 0x4a00, -1},
    {"成交", 0x4a00, -1}, {"涨跌", 0x6a00, -1}, {"幅度", 0x8a00, -1}, {"总量", 0x0a00, 64},
    {"现量", 0x0a00, 64}, {"外盘", 0x0a00, 50}, {"", 0x0a00, -1},     {"", 0x0a00, 64},
    {"", 0x0a00, 64},     {"", 0x0a00, 64},     {"卖出", 0x4a00, -1}, {"", 0x0a00, 64},
    {"", 0x0a00, 64},     {"", 0x0a00, 64},     {"均价", 0x4a00, -1}, {"开盘", 0x4a00, -1},
    {"最高", 0x4a00, -1}, {"最低", 0x4a00, -1}, {"量比", 0x4a00, 64}, {"内盘", 0x0a00, 51},
};

constexpr std::size_t kDetailQuoteOffset = 232;
constexpr std::size_t kDetailDealsOffset = 36;
// The futures extension is read directly behind the first quote of the push, so this offset holds
// for a push with one entry.
constexpr std::size_t kPushExtOffset = 36 + sizeof(QUOTEPUSH);


// Null when there is no main frame or it is of another class; callers then fall back to 0.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

}  // namespace

CDrawQuoteDetailTable::CDrawQuoteDetailTable(const Rect& rect) : CDrawTable(rect) { style |= 0x9f00; }

bool CDrawQuoteDetailTable::Setup(CBasePageView* page) {
    // The layout follows kind, so kind must be up to date before Setup runs.
    const std::span<const TableRowTitle> titles =
        IsFutures() ? std::span<const TableRowTitle>(kFutures) : std::span<const TableRowTitle>(kStock);
    filledRows = int(titles.size());
    return SetupTitledColumn("12345678", 0x0300, titles, 2, SysFont(3), page);
}

int CDrawQuoteDetailTable::ContractDivisor(int& decimals) { return FirstRowContractDivisor(decimals); }

std::int32_t CDrawQuoteDetailTable::AverageVolume() {
    CMainFrame* frame = Frame();
    if (!frame || rowContracts.empty()) return 0;
    const CODEINFO& c = rowContracts[0];
    for (const CODEINFO& entry : frame->Tables().MarketCodes())
        if (entry.market == c.market && std::memcmp(entry.code, c.code, sizeof c.code) == 0) return entry.averageVolume;
    return 0;
}

int CDrawQuoteDetailTable::TradingMinutes() {
    CMainFrame* frame = Frame();
    return frame && !rowContracts.empty() ? frame->GetTradingMinutes(rowContracts[0].market) : 0;
}

void CDrawQuoteDetailTable::UpdateContract(CBasePageView* page) {
    // The layout is noted first because ContractDivisor may change kind. Only a switch between
    // futures and stock needs new row titles.
    const bool wasFutures = IsFutures();
    divisor_ = ContractDivisor(decimals_);
    reference_ = rowContracts.empty() ? 0 : rowContracts[0].referencePrice;
    if (wasFutures != IsFutures()) Setup(page);
}

void CDrawQuoteDetailTable::SetCodeRecords(std::span<const CODEINFO> records, CBasePageView* page) {
    CDrawTable::SetCodeRecords(records, page);
    UpdateContract(page);
    filledRows = IsFutures() ? kFuturesRows : kStockRows;
    // Clears the former contract's figures, so that they do not stand under the new one until its
    // first quote arrives.
    for (std::string& cell : cells) cell.clear();
}

std::string CDrawQuoteDetailTable::OrderRatioText(std::int64_t bids, std::int64_t asks) {
    // A sum of 0 must be caught before the division. With 300 bid and 100 asked, 200 * 10000 / 400
    // gives 5000, which is 50 percent.
    if (bids + asks == 0 || bids == asks) return " --";
    return FormatPrice(Clamp32((bids - asks) * 10000 / (bids + asks)), 0, 100, 2) + "%";
}

std::int32_t CDrawQuoteDetailTable::LastDealVolume(ReplyBytes reply, std::size_t dealsOffset) {
    const ByteReader in(reply);
    std::int32_t later = 0;
    bool found = false;
    // Runs from the newest slot back, skipping slots that are zero or cannot be read. Cumulative
    // volumes ending in 500, 620, 0 give 620 - 500 = 120. A single non-zero volume is returned as
    // it is, and none at all gives 0.
    for (int i = 10; i >= 0; --i) {
        const auto volume = in.I32(dealsOffset + std::size_t(i) * sizeof(TICKRECORD) + offsetof(TICKRECORD, volume));
        if (!volume || *volume == 0) continue;
        if (!found) {
            later = *volume;
            found = true;
            continue;
        }
        return Clamp32(std::int64_t(later) - *volume);
    }
    return later;
}

std::string CDrawQuoteDetailTable::AgainstReference(std::int32_t value) const {
    return FormatPrice(value, reference_, divisor_, decimals_);
}

std::string CDrawQuoteDetailTable::PerLot(std::int64_t value) const { return FormatPrice(Clamp32(value), 0, lot_, 0); }

std::string CDrawQuoteDetailTable::Change(std::int32_t value) const {
    if (value <= 0) return " --";
    // The subtraction is done in 64 bits and then clamped, so extreme prices cannot overflow.
    return FormatPrice(Clamp32(std::int64_t(value) - reference_), 0, divisor_, decimals_);
}

void CDrawQuoteDetailTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (!IsCurrentReply(reply, page)) return;
    const std::uint16_t original = ReplyType(reply);
    // The top four bits are masked off to choose the branch, while the futures case below still
    // tests them in the unmasked type.
    const std::uint16_t type = original & 0x0FFF;
    const ByteReader in(reply);
    // Refreshed before any IsFutures test, since this call also brings kind up to date.
    divisor_ = ContractDivisor(decimals_);
    if (type == 0x0401 || type == 0x0403) {
        // A day reply carries the stock layout of the quote: the futures
        // rows wait for the first futures push.
        auto quote = in.Record<QUOTEPUSH>(kDetailQuoteOffset);
        if (!quote || IsFutures()) return;
        // Only the local copy of the quote is changed: its current volume is replaced by the one
        // worked out from the deals list.
        quote->curVol = LastDealVolume(reply, kDetailDealsOffset);
        FillStock(*quote, nullptr);
    } else if ((type & 0xFF00) == 0x0500) {
        const auto entries = ReadQuotePush(reply);
        if (IsFutures()) {
            const auto ext = in.Record<QHPUSHEXT>(kPushExtOffset);
            if (original != 0x8500 || entries.empty() || !ext) return;
            FillFutures(entries[0], *ext, nullptr);
        } else {
            bool any = false;
            for (const QUOTEPUSH& entry : entries) {
                // A push may carry quotes for several contracts, and key tells which are this
                // table's. If more than one matches, the last one stays; if none does, nothing is
                // repainted.
                if (entry.row != key) continue;
                FillStock(entry, nullptr);
                any = true;
            }
            if (!any) return;
        }
    } else {
        return;
    }
    RepaintAfterData(page);
}

void CDrawQuoteDetailTable::FillFutures(const QUOTEPUSH& q, const QHPUSHEXT& x, Dc* dc) {
    if (!IsFutures()) return;
    lot_ = q.lot > 0 ? q.lot : 100;
    const std::uint8_t market = rowContracts.empty() ? 0 : rowContracts[0].market;
    reference_ = market > 0x10 ? x.prevClose : x.prevSettle;
    // The first operand is widened so that the whole sum is done in 64 bits.
    const std::int64_t bids = std::int64_t(q.bidVol1) + q.bidVol2 + q.bidVol3;
    const std::int64_t asks = std::int64_t(q.askVol1) + q.askVol2 + q.askVol3;
    // Same order as kFutures. The last entry is the change in open interest against the previous
    // figure, again in 64 bits.
    const std::string texts[kFuturesRows] = {
        OrderRatioText(bids, asks), AgainstReference(q.ask1), AgainstReference(q.last), AgainstReference(q.bid1),
        PerLot(q.outerVol),         PerLot(q.volume),         PerLot(x.longOpen),       PerLot(x.shortOpen),
        PerLot(x.openInt),          PerLot(x.newPos),         PerLot(bids - asks),      PerLot(q.askVol1),
        Change(q.last),             PerLot(q.bidVol1),        PerLot(q.innerVol),       PerLot(q.curVol),
        PerLot(x.longClose),        PerLot(x.shortClose),     PerLot(std::int64_t(x.openInt) - x.prevOpenInt),
    };
    for (int row = 0; row < kFuturesRows; ++row) SetCellText(0, row, texts[row], dc);
}

void CDrawQuoteDetailTable::FillStock(const QUOTEPUSH& q, Dc* dc) {
    if (IsFutures()) return;
    lot_ = q.lot > 0 ? q.lot : 100;
    reference_ = rowContracts.empty() ? 0 : rowContracts[0].referencePrice;
    const std::int64_t bids = std::int64_t(q.bidVol1) + q.bidVol2 + q.bidVol3;
    const std::int64_t asks = std::int64_t(q.askVol1) + q.askVol2 + q.askVol3;
    std::string percent = " --";
    if (q.last > 0 && reference_ != 0)
        percent = FormatPrice(Clamp32((std::int64_t(q.last) - reference_) * 100), 0, reference_, 2) + "%";
    std::string average;
    if (kind == 0) {
        // The divisor brings the average to the scale of the other prices: amount 21000, volume
        // 2000 and divisor 100 give 1050, shown as 10.50.
        const std::int64_t price = q.volume != 0 ? std::int64_t(q.amount) * divisor_ / q.volume : 0;
        average = AgainstReference(Clamp32(price));
    }
    std::string ratio = " --";
    const std::int32_t a = AverageVolume();
    // The ratio sets the volume so far against the average day's share for the minutes elapsed.
    // Volume 3000 at minute 59 of 240, with an average of 6000, gives 3000 * 240 * 100 / (60 *
    // 6000) = 200, shown as 2.00. Adding 1 to the minute keeps minute 0 from dividing by zero.
    if (a > 0 && q.minute >= 0) {
        const long double v = (long double)q.volume * TradingMinutes() * 100 / ((long double)(q.minute + 1) * a);
        // The upper limit is applied before the cast, because converting a floating value too
        // large for the integer type is undefined.
        ratio = FormatPrice(Clamp32(std::int64_t(std::trunc(std::min(v, (long double)INT32_MAX)))), 0, 100, 2);
    }
    const std::string texts[kStockRows] = {
        OrderRatioText(bids, asks), AgainstReference(q.ask3), AgainstReference(q.ask2), AgainstReference(q.ask1),
        AgainstReference(q.bid1),   AgainstReference(q.bid1), AgainstReference(q.bid2), AgainstReference(q.bid3),
        AgainstReference(q.last),   Change(q.last),           percent,                  PerLot(q.volume),
        PerLot(q.curVol),           PerLot(q.outerVol),       PerLot(bids - asks),      PerLot(q.askVol3),
        PerLot(q.askVol2),          PerLot(q.askVol1),        AgainstReference(q.ask1), PerLot(q.bidVol1),
        PerLot(q.bidVol2),          PerLot(q.bidVol3),        average,                  AgainstReference(q.open),
        AgainstReference(q.high),   AgainstReference(q.low),  ratio,                    PerLot(q.innerVol),
    };
    for (int row = 0; row < kStockRows; ++row)
        if (row != 22 || kind == 0) SetCellText(0, row, texts[row], dc);
}
