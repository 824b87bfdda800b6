/*
 * Shows high, low and the contract's reference price in one column. OnData drops replies that are
 * not current, then takes the two values from a 0x07xx reply at fixed offsets or from a push entry
 * whose row equals key, and hands them to FillHighLow for formatting; a repaint follows when
 * something was found.
 */
#include "draw/DrawHighLowTable.h"

#include "draw/PriceFormat.h"
#include "page/BasePageView.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"
#include "tables/QuoteRecords.h"

using namespace platform;

namespace {

constexpr std::size_t kHighOffset = 38;
constexpr std::size_t kLowOffset = 42;

constexpr TableRowTitle kTitles[] = {{"最高", 0x4a00}, {"最低", 0x4a00}, {"昨收", 0x4a00}};

}  // namespace

CDrawHighLowTable::CDrawHighLowTable(const Rect& rect) : CDrawTable(rect) { style |= 0x9000; }

bool CDrawHighLowTable::Setup(CBasePageView* page) {
    return SetupTitledColumn("1234567", 0x0200, kTitles, 2, SysFont(3), page);
}

void CDrawHighLowTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (!IsCurrentReply(reply, page)) return;
    const std::uint16_t type = ReplyType(reply);
    bool any = false;
    if ((type & 0xFF00) == 0x0700) {
        const ByteReader in(reply);
        const auto high = in.I32(kHighOffset);
        const auto low = in.I32(kLowOffset);
        // A reply too short for both values leaves the cells as they were.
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
    // Divisor, decimals and reference price come from the first contract, so nothing can be
    // formatted before it is set.
    if (rowContracts.empty()) return;
    const CODEINFO& c = rowContracts[0];
    int decimals = 0;
    const int divisor = BoardDivisor(c.market, decimals);
    const std::int32_t ref = c.referencePrice;
    SetCellText(0, 0, FormatPrice(high, ref, divisor, decimals), dc);
    SetCellText(0, 1, FormatPrice(low, ref, divisor, decimals), dc);
    SetCellText(0, 2, FormatPrice(ref, ref, divisor, decimals), dc);
}
