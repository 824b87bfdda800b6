/*
 * Takes the lead value either from a reply of type 0x07xx or from pushed quotes and turns it into
 * price, change and percent through FillLead. OnData fills the cells without a drawing context and
 * then asks for one repaint, however many entries matched.
 */
#include "draw/DrawLeadTable.h"

#include <algorithm>

#include "draw/PriceFormat.h"
#include "page/BasePageView.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"
#include "tables/QuoteRecords.h"

using namespace platform;

namespace {

constexpr std::size_t kLeadValueOffset = 46;

constexpr TableRowTitle kTitles[] = {{"领先", 0x4a00}, {"涨跌", 0x6a00}, {"幅度", 0x8a00}};


// The top four bits of the type are ignored, so 0x8500 counts as a push too.
bool IsPush(std::uint16_t type) { return (type & 0x0FFF) == 0x0500; }

}  // namespace

CDrawLeadTable::CDrawLeadTable(const Rect& rect) : CDrawTable(rect) { style |= 0x9000; }

bool CDrawLeadTable::Setup(CBasePageView* page) {
    return SetupTitledColumn("12345678", 0x0300, kTitles, 3, SysFont(7), page);
}

void CDrawLeadTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (!IsCurrentReply(reply, page)) return;
    const std::uint16_t type = ReplyType(reply);
    bool any = false;
    if ((type & 0xFF00) == 0x0700) {
        const auto value = ByteReader(reply).I32(kLeadValueOffset);
        if (!value) return;
        FillLead(*value, nullptr);
        any = true;
    } else if (IsPush(type)) {
        for (const QUOTEPUSH& entry : ReadQuotePush(reply)) {
            if (entry.row != key) continue;
            FillLead(entry.last, nullptr);
            any = true;
        }
    }
    if (any) RepaintAfterData(page);
}

void CDrawLeadTable::FillLead(std::int32_t v, Dc* dc) {
    if (rowContracts.empty()) return;
    const CODEINFO& c = rowContracts[0];
    int decimals = 0;
    const int divisor = BoardDivisor(c.market, decimals);
    const std::int32_t ref = c.referencePrice;
    SetCellText(0, 0, FormatPrice(v, ref, divisor, decimals), dc);
    SetCellText(0, 1, v > 0 ? FormatPrice(Clamp32(std::int64_t(v) - ref), 0, divisor, decimals) : " --", dc);
    // The reference serves as divisor: 2010 against 2000 gives 10 * 100 = 1000, and 1000 over 2000
    // is 0.50 percent. The product is formed in 64 bits because a difference above about 21.4
    // million would overflow 32.
    const std::string percent = v > 0 ? FormatPrice(Clamp32((std::int64_t(v) - ref) * 100), 0, ref, 2) : " --";
    SetCellText(0, 2, percent + "%", dc);
}
