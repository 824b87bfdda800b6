/*
 * Turns quote records into the cell texts of the stock list. Replies and pushes have different
 * layouts, so both are first copied into Values, and CellText then serves the two alike, with the
 * RowFormat that FormatOf draws from the row's contract. FillRows writes a whole reply by position
 * and lays the table out once, while UpdateRows goes to the row that each push entry names and
 * writes through SetPushedCell. The row's contracts must be set before either arrives, since they
 * limit the rows and give the reference price.
 */
#include "tables/ReportQuoteTable.h"

#include <algorithm>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "tables/HeadingFields.h"

IMPLEMENT_DYNCREATE(CReportQuoteTable, CReportTable)

namespace {

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(platform::FrameWnd::MainFrame()); }

// last - reference of two prices the server chose, which may lie further
// apart than 32 bits hold: taken in 64 bits and held to the 32-bit range.
std::int32_t Difference(std::int32_t last, std::int32_t reference) {
    return std::int32_t(std::clamp<std::int64_t>(std::int64_t(last) - reference, INT32_MIN, INT32_MAX));
}

std::int32_t Percent(std::int32_t last, std::int32_t reference) {
    // Multiplies by 100 but does not divide; the caller passes the reference as divisor. Last 1100
    // against reference 1000 gives 10000, which over 1000 reads 10.00.
    const std::int64_t v = (std::int64_t(last) - reference) * 100;
    return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The fields a book of bids and asks fills.
bool IsBookField(int field) { return field == 8 || field == 9 || (field >= 19 && field <= 28); }

// An index's market byte is its group's own (board 0 of 0x10 or 0x20).
bool IsMarketIndex(std::uint8_t market) { return market == 0x10 || market == 0x20; }

}  // namespace

CReportQuoteTable::Values CReportQuoteTable::FromReply(const QUOTEDATA& r) {
    // The values are matched by position, so their order must follow the members of Values. Most
    // share one type, and two swapped prices would still compile. FromPush depends on the same
    // order.
    return Values{r.curVol, r.open, r.high, r.low, r.last, r.volume,
                  {r.bid1, r.bid2, r.bid3}, {r.bidVol1, r.bidVol2, r.bidVol3},
                  {r.ask1, r.ask2, r.ask3}, {r.askVol1, r.askVol2, r.askVol3}, r.lot};
}

CReportQuoteTable::Values CReportQuoteTable::FromPush(const QUOTEPUSH& e) {
    return Values{e.curVol, e.open, e.high, e.low, e.last, e.volume,
                  {e.bid1, e.bid2, e.bid3}, {e.bidVol1, e.bidVol2, e.bidVol3},
                  {e.ask1, e.ask2, e.ask3}, {e.askVol1, e.askVol2, e.askVol3}, e.lot};
}

std::optional<std::string> CReportQuoteTable::CellText(int field, const Values& v, const RowFormat& row) {
    const auto price = [&](std::int32_t value) { return FormatPrice(value, row.reference, row.divisor, row.decimals); };
    const auto count = [](std::int32_t value) { return FormatPrice(value, 0, 1, 0); };
    switch (field) {
        case 1: return price(v.open);
        case 2: return price(v.last);
        // Without a trade the change is zero, not the whole reference price as a fall.
        case 3: return FormatPrice(v.last ? Difference(v.last, row.reference) : 0, 0, row.divisor, row.decimals);
        // Volumes are shown in lots: 12300 with a lot of 100 reads 123. The order volumes of
        // fields 19 to 28 are shown undivided.
        case 4: return FormatPrice(v.volume, 0, v.lot, 0);
        case 5: return FormatPrice(v.curVol, 0, v.lot, 0);
        case 6: return price(v.high);
        case 7: return price(v.low);
        case 8: return price(v.bid[0]);
        case 9: return price(v.ask[0]);
        case 10:
            // A last price of 0 would otherwise read as a fall of 100 percent.
            if (!v.last) return FormatPrice(0, 0, row.divisor, row.decimals);
            return FormatPrice(Percent(v.last, row.reference), 0, row.reference, 2);
        case 19: return count(v.bidVol[0]);
        case 20: return count(v.askVol[0]);
        case 21: return price(v.bid[1]);
        case 22: return count(v.bidVol[1]);
        case 23: return price(v.ask[1]);
        case 24: return count(v.askVol[1]);
        case 25: return price(v.bid[2]);
        case 26: return count(v.bidVol[2]);
        case 27: return price(v.ask[2]);
        case 28: return count(v.askVol[2]);
        // No value tells the caller to leave the cell as it is, which differs from writing an
        // empty text.
        default: return std::nullopt;
    }
}

std::optional<std::string> CReportQuoteTable::PushedCellText(int field, const Values& v, const RowFormat& row) {
    if (row.index && IsBookField(field)) return std::nullopt;
    return CellText(field, v, row);
}

CReportQuoteTable::RowFormat CReportQuoteTable::FormatOf(int row) const {
    RowFormat format;
    // A row without a contract gets the defaults: reference 0, divisor 1 and no decimals. The
    // divisor also stays 1 when there is no main frame.
    if (row < 0 || row >= int(rowContracts.size())) return format;
    const CODEINFO& info = rowContracts[std::size_t(row)];
    format.reference = info.referencePrice;
    format.decimals = CContractTables::GetStockDecimals(info);
    format.index = IsMarketIndex(info.market);
    if (const CMainFrame* frame = Frame()) format.divisor = frame->GetBoardDivisor(info.market);
    return format;
}

void CReportQuoteTable::FillRows(ReplyBytes reply, CBasePageView* page) {
    const std::vector<QUOTEDATA> records = ReadQuoteReply(reply);
    // Records and contracts are paired by position, so the shorter list decides: 18 records for 20
    // contracts fill 18 rows.
    const int n = std::min(int(records.size()), int(rowContracts.size()));
    filledRows = n;
    for (int r = 0; r < n; ++r) {
        const Values values = FromReply(records[std::size_t(r)]);
        const RowFormat format = FormatOf(r);
        // Starts at column 1 because column 0 holds the contract names, which quotes do not
        // change.
        for (int c = 1; c < columns; ++c)
            if (const auto text = CellText(FieldOf(c), values, format)) SetCellText(c, r, *text, MeasuringContext());
    }
    RelayoutAndRepaint(page);
}

void CReportQuoteTable::UpdateRows(ReplyBytes reply, CBasePageView* page) {
    bool relayout = false;
    for (const QUOTEPUSH& entry : ReadQuotePush(reply)) {
        // An entry for a row outside the list is skipped and the rest of the push still applies.
        if (entry.row < 0 || entry.row >= int(rowContracts.size())) continue;
        const Values values = FromPush(entry);
        const RowFormat format = FormatOf(entry.row);
        for (int c = 1; c < columns; ++c)
            if (const auto text = PushedCellText(FieldOf(c), values, format))
                SetPushedCell(c, entry.row, *text, page, relayout);
    }
    // However many cells outgrow their columns, the table is laid out once, after the last entry.
    if (relayout) RelayoutAndRepaint(page);
}

void CReportQuoteTable::BuildColumns(CBasePageView* page, int visibleRows) {
    const HeadingSetList& sets = HeadingSets();
    // A set the list no longer holds falls back to the first, so the page
    // keeps its price columns rather than showing names alone.
    const std::size_t set = headingSet < sets.values.size() ? headingSet : 0;
    // The second range test covers an empty list, where even set 0 does not exist; the table then
    // has its first column alone.
    const std::vector<int> fields = set < sets.values.size() ? ParseHeadingSet(sets.values[set]) : std::vector<int>{};
    BuildHeadingColumns(fields, 0, page, visibleRows);
}
