/*
 * Runs a board on which three quote lines share one table row. Replies and pushes are both cut
 * down to a Line and passed to SetLine, which splits the request row into table row and group.
 * CellText then gives a text only for the fields that group owns, and no field belongs to two
 * groups, so the lines can arrive in any order without overwriting each other.
 */
#include "tables/QhQuoteTable2.h"

#include <algorithm>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "tables/HeadingFields.h"
#include "tables/QhQuoteTable.h"

IMPLEMENT_DYNCREATE(CQhQuoteTable2, CReportTable)

namespace {

constexpr std::uint16_t kFuturesReply = 0x8300;
constexpr std::uint16_t kFuturesPush = 0x8500;
constexpr std::uint16_t kTypeHighByte = 0xFF00;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(platform::FrameWnd::MainFrame()); }

}  // namespace

std::optional<std::string> CQhQuoteTable2::CellText(int field, int group, const Line& line, int decimals) {
    // The reference is one whole unit, so every price above 1 shows the up
    // sign; decimals beyond a 32-bit unit are held to it.
    decimals = std::min(decimals, kMaxPriceDecimals);
    // The unit serves as divisor too: with 2 decimals it is 100, and a raw 12345 stands for
    // 123.45.
    const std::int32_t unit = CContractTables::IntPow(10, decimals);
    const auto price = [&](std::int32_t value) { return FormatPrice(value, unit, unit, decimals); };
    // The premium line lies around zero, mostly below it: its own sign is
    // what a trader reads.
    const auto premium = [&](std::int32_t value) { return FormatSignedValue(value, 0, unit, decimals); };
    switch (group) {
        // High, low and time are taken from this group alone; the other lines carry them as well,
        // but they are dropped.
        case 0:
            switch (field) {
                case 6: return price(line.high);
                case 7: return price(line.low);
                case 18: return CQhQuoteTable::TradeTime(line.time);
                case 36: return price(line.bid);
                case 37: return price(line.ask);
                default: return std::nullopt;
            }
        case 1:
            if (field == 38) return price(line.bid);
            if (field == 39) return price(line.ask);
            return std::nullopt;
        case 2:
            if (field == 40) return premium(line.bid);
            if (field == 41) return premium(line.ask);
            return std::nullopt;
        default: return std::nullopt;
    }
}

// Only the decimals are used; the divisor the call returns is ignored because CellText derives its
// own unit from them. A row without a contract gives 0 decimals, thus a unit of 1.
int CQhQuoteTable2::DecimalsOf(int row) const {
    const CMainFrame* frame = Frame();
    if (!frame || row < 0 || row >= int(rowContracts.size())) return 0;
    int decimals = 0;
    frame->GetDivisorByIndex(CQhQuoteTable::ContractIndexOf(rowContracts[std::size_t(row)]), &decimals);
    return decimals;
}

void CQhQuoteTable2::SetLine(int requestRow, const Line& line, CBasePageView* page, bool pushed, bool& relayout) {
    // Request row 15 gives row 15 % 7 = 1 and group 15 / 7 = 2, so it sets the premium cells of
    // the second metal. The decimals are those of the table row's contract, whichever group the
    // line belongs to.
    const int row = requestRow % kMetals;
    const int group = requestRow / kMetals;
    const int decimals = DecimalsOf(row);
    for (int c = 1; c < columns; ++c) {
        const auto text = CellText(FieldOf(c), group, line, decimals);
        if (!text) continue;
        if (pushed) SetPushedCell(c, row, *text, page, relayout);
        else SetCellText(c, row, *text, MeasuringContext());
    }
}

void CQhQuoteTable2::OnData(ReplyBytes reply, CBasePageView* page) {
    bool relayout = false;
    if (AcceptsReply(reply, page, kFuturesReply, kTypeHighByte)) {
        const std::vector<QHQUOTEDATA> records = ReadFuturesQuoteReply(reply);
        // Held to 21 records, since request row 21 would already be a fourth group.
        const int n = std::min(int(records.size()), kMetals * kLines);
        for (int i = 0; i < n; ++i) {
            const QHQUOTEDATA& r = records[std::size_t(i)];
            // In this branch relayout is never set, as SetLine hands it on only for pushes; the
            // layout below runs regardless.
            SetLine(i, Line{r.high, r.low, r.bid1, r.ask1, r.time}, page, false, relayout);
        }
        filledRows = std::min(n, int(rowContracts.size()));
        SetChangeTimes(0);
        RelayoutAndRepaint(page);
    } else if (AcceptsReply(reply, page, kFuturesPush, kTypeHighByte) && CQhQuoteTable::IsWholePush(reply)) {
        for (const FuturesPushEntry& entry : ReadFuturesPush(reply)) {
            const QUOTEPUSH& q = entry.quote;
            // A negative row has to be stopped here, because its remainder in SetLine would be
            // negative as well.
            if (q.row < 0 || q.row >= kMetals * kLines) continue;
            // amount holds the trade time in a futures push, as in CQhQuoteTable::FromPush.
            SetLine(q.row, Line{q.high, q.low, q.bid1, q.ask1, q.amount}, page, true, relayout);
        }
        if (relayout) RelayoutAndRepaint(page);
    }
}

void CQhQuoteTable2::BuildColumns(CBasePageView* page, int visibleRows) {
    BuildHeadingColumns(ParseHeadingSet(kFieldList), kCommodityField, page, visibleRows);
}
