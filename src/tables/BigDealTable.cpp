/*
 * Shows an index's trading day as rows of one or five minutes. OnData takes either a full minute
 * list, which Fill writes from row 0, or a batch of pushes, which UpdateRows merges into the rows
 * already there. Amounts and volumes arrive as running totals, so each row shows the total and
 * also its growth since the totals last written. Those totals and the last row's growth stay in
 * members, which lets pushes continue where the fill stopped. BuildColumns must run before data
 * arrives, as it sets the session times used for labels and for the range check.
 */
#include "tables/BigDealTable.h"

#include <algorithm>
#include <limits>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Dc.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CBigDealTable, CDrawTable)

namespace {

// Null when there is no main frame or it is of another class, so callers test the result.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// Differences are computed in 64 bits and saturate here instead of wrapping when narrowed.
std::int32_t ClampFull32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

CBigDealTable::CBigDealTable() { style |= kDealStyle; }

CBigDealTable::CBigDealTable(const Rect& position) : CDrawTable(position) { style |= kDealStyle; }

CBigDealTable::~CBigDealTable() = default;

const char* CBigDealTable::IndexTitle(int pageKind) {
    switch (pageKind) {
        case 16: return "上证30";
        case 17:
        case 18:
        case 21:
        case 22:
        case 23: return "上证指数";
        case 19:
        case 28: return "A股指数";
        case 20:
        case 29: return "B股指数";
        case 25: return "深综合指";
        case 26:
        case 27:
        case 30:
        case 31:
        case 32: return "深证指数";
        default: return "";
    }
}

// Counts minute 0, each full five minutes and a last partial step: 6 records (minutes 0 to 5) give
// 2 rows, 7 give 3 and 241 give 49.
int CBigDealTable::FiveMinuteRows(int records) { return records > 1 ? (records - 2) / 5 + 2 : std::max(0, records); }

void CBigDealTable::BuildColumns(CBasePageView* page) {
    const CMainFrame* frame = Frame();
    int indexKind = 0;
    if (page) {
        const PAGEPARAM& p = page->PageParam();
        kind = p.kind;
        times = DealSessionTimes::For(frame, p.market);
        // The code field may fill its array without a terminator, so it is copied by size, then
        // cut at the first zero and stripped of trailing blanks.
        std::string code(p.code, sizeof p.code);
        code = code.substr(0, code.find('\0'));
        while (!code.empty() && code.back() == ' ') code.pop_back();
        if (frame) indexKind = frame->Tables().PageKindForCode(code, false, 0);
    }
    // The order is fixed by the column numbers in SetMinute and SetRowFlows: 6 and 8 are running
    // totals, 7 and 9 the growth within the row.
    const DealColumn columns[] = {
        {"时间", 0x8300, 1, 65},      {IndexTitle(indexKind), 0x60B, 2, -1}, {"涨跌值", 0x860B, 2, -1},
        {"涨跌幅", 0x860A, 2, -1},    {"涨数", 0x606, 2, 5},                 {"跌数", 0x606, 2, 6},
        {"累计成交值", 0x60C, 2, 71}, {"成交值", 0x60C, 2, 64},              {"累计成交量", 0x60C, 2, 84},
        {"成交量", 0x60C, 2, 83},
    };
    SetupDealTable(*this, columns, 1, page);
}

// Fails without a frame, a page or a known contract; Fill and UpdateRows then leave the table
// untouched.
bool CBigDealTable::FormatOfPage(CBasePageView* page, Format& out) const {
    const CMainFrame* frame = Frame();
    if (!frame || !page) return false;
    const PAGEPARAM& p = page->PageParam();
    const CODEINFO* info = frame->FindCodeRecord(std::string_view(p.code, sizeof p.code), p.market, 1);
    if (!info) return false;
    out.reference = info->referencePrice;
    out.divisor = frame->GetBoardDivisor(p.market);
    out.decimals = CContractTables::GetBoardDecimals(p.market);
    return true;
}

void CBigDealTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (AcceptsReply(reply, page, kIndexMinuteRequest)) {
        if (const auto records = ReadIndexMinuteReply(reply)) Fill(*records, page);
    } else if (AcceptsReply(reply, page, kDealPush)) UpdateRows(ReadQuotePush(reply), page);
}

void CBigDealTable::SetMinute(int row, int minute, std::int32_t value, std::int32_t amount, std::int32_t volume,
                              std::int16_t rising, std::int16_t falling, const Format& f) {
    // A value of 0 means no price here, so the change is 0 and not minus the reference.
    const std::int64_t change = value ? std::int64_t(value) - f.reference : 0;
    writer_.Set(*this, 0, row, times.Label(minute));
    writer_.Set(*this, 1, row, FormatPrice(value, f.reference, f.divisor, f.decimals));
    writer_.Set(*this, 2, row, FormatPrice(ClampFull32(change), 0, f.divisor, f.decimals));
    // The reference serves as divisor: value 10200 against reference 10000 is a change of 200, and
    // 20000 over 10000 gives 2 percent.
    writer_.Set(*this, 3, row, FormatPrice(value && f.reference ? ClampFull32(change * 100) : 0, 0, f.reference, f.decimals));
    writer_.Set(*this, 4, row, FormatPrice(rising, 0, 1, 0));
    writer_.Set(*this, 5, row, FormatPrice(falling, 0, 1, 0));
    writer_.Set(*this, 6, row, FormatPrice(amount, 0, 10000, f.decimals));
    writer_.Set(*this, 8, row, FormatPrice(volume, 0, 100, 0));
}

void CBigDealTable::SetRowFlows(int row, std::int32_t amount, std::int32_t volume, const Format& f) {
    writer_.Set(*this, 7, row, FormatPrice(amount, 0, 10000, f.decimals));
    writer_.Set(*this, 9, row, FormatPrice(volume, 0, 100, 0));
    // Remembered so that a later push for the same row can add to these flows.
    rowAmount = amount;
    rowVolume = volume;
    lastRow = row;
}

void CBigDealTable::Fill(std::span<const INDEXMINUTE> records, CBasePageView* page) {
    Format format;
    if (!FormatOfPage(page, format)) return;
    const int n = int(records.size());
    const int rows = PerMinute() ? n : FiveMinuteRows(n);
    EnsureRows(*this, rows);
    filledRows = rows;
    // With the totals at zero, the first row's flow is its whole running total.
    lastAmount = lastVolume = 0;
    lastRow = -1;
    std::int32_t value = format.reference;
    int row = 0;
    for (int i = 0; i < n; ++i) {
        const INDEXMINUTE& r = records[std::size_t(i)];
        // A minute without a value repeats the last known one, or the reference if none came
        // before; skipped minutes update it too.
        if (r.value != 0) value = r.value;
        // In five-minute mode minutes 0, 5, 10 and so on are written, plus the newest record,
        // whatever its minute.
        if (!PerMinute() && i % 5 != 0 && i != n - 1) continue;
        SetMinute(row, i, value, r.amount, r.volume, r.rising, r.falling, format);
        // The flows cover everything since the previous written row.
        SetRowFlows(row, ClampFull32(std::int64_t(r.amount) - lastAmount), ClampFull32(std::int64_t(r.volume) - lastVolume),
                    format);
        lastAmount = r.amount;
        lastVolume = r.volume;
        ++row;
    }
    ShowLastPage(*this, page);
}

void CBigDealTable::UpdateRows(std::span<const QUOTEPUSH> entries, CBasePageView* page) {
    Format format;
    if (entries.empty() || !FormatOfPage(page, format)) return;
    // Must agree with the rows Fill makes: minute 5 is row 1, and minutes 6 to 10 share row 2,
    // which is rewritten until minute 10 closes it.
    const auto rowOf = [this](int m) { return PerMinute() || m == 0 ? m : (m - 1) / 5 + 1; };
    // Minutes outside the day have no row.
    const auto inDay = [this](int m) { return m >= 0 && m <= times.tradingMinutes; };
    const int pageRows = PageRowsOf(*this);
    const int visibleFirst = firstRow;
    const QUOTEPUSH& newest = entries.back();
    // Makes room for the newest entry first; the check in the loop covers an entry whose row lies
    // even further down.
    if (inDay(newest.minute) && rowOf(newest.minute) + 1 > filledRows) {
        EnsureRows(*this, rowOf(newest.minute) + 1);
        filledRows = rowOf(newest.minute) + 1;
    }
    std::int32_t value = format.reference;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const QUOTEPUSH& e = entries[k];
        if (e.last != 0) value = e.last;
        const bool counts = PerMinute() || e.minute % 5 == 0 || k + 1 == entries.size();
        // Skipped entries leave the stored totals alone, so their trade is counted in the next row
        // written.
        if (!counts || !inDay(e.minute)) continue;
        const int row = rowOf(e.minute);
        if (row >= filledRows) {
            EnsureRows(*this, row + 1);
            filledRows = row + 1;
        }
        SetMinute(row, e.minute, value, e.amount, e.volume, PushedRising(e), PushedFalling(e), format);
        const std::int64_t amount = std::int64_t(e.amount) - lastAmount;
        const std::int64_t volume = std::int64_t(e.volume) - lastVolume;
        // Taken before SetRowFlows overwrites lastRow. If row 2 holds a flow of 200 at total 1200
        // and a push brings total 1300, the same row becomes 200 + 100 = 300; a new row would
        // start at 100.
        const bool sameRow = row == lastRow;
        SetRowFlows(row, ClampFull32(sameRow ? rowAmount + amount : amount), ClampFull32(sameRow ? rowVolume + volume : volume),
                    format);
        lastAmount = e.amount;
        lastVolume = e.volume;
    }
    const int last = LastPageStart(filledRows, pageRows);
    // Follows the data only when the last page starts exactly one page below the view, so a reader
    // who has scrolled further back is not moved.
    if (last == visibleFirst + pageRows) ScrollTo(page, 0, last);
    bounds = position;
    if (page) page->InvalidateObject(this);
}
