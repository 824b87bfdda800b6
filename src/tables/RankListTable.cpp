/*
 * Shows one page of a server-sorted ranking and keeps it current. BuildColumns has to run before
 * data arrives, as it fixes subType, which decides the last column's heading and how its text is
 * computed. OnData then hands a ranking reply to FillFromReply, which replaces contracts, average
 * volumes and cells, and a push to UpdateRows, which rewrites cells of rows already there. Both
 * write through SetRow, which formats with the contracts and averages of the last ranking reply.
 */
#include "tables/RankListTable.h"

#include <algorithm>
#include <cstring>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Messages.h"
#include "resource/SysControl.h"
#include "tables/RankingRows.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CRankListTable, CReportTable)

namespace {

constexpr std::uint16_t kRankingHighByte = 0x0800;
constexpr std::uint16_t kPushHighByte = 0x0500;
constexpr std::uint16_t kTypeHighByte = 0xFF00;
constexpr int kTableFont = 18;
constexpr int kGridColor = 68;
constexpr int kHeadingTextColor = 4;

struct Column {
    const char* title;
    std::uint16_t flags;
    int colorIndex;
};

// A column's position here is the number SetRow passes to CellText, so reordering the entries
// would put values under the wrong titles.
constexpr Column kQuoteColumns[] = {
    {"名称", 0x8A80, 2},   {"开盘", 0x4A89, -1}, {"成交", 0x4A89, -1}, {"涨跌", 0x6A89, -1},
    {"总手", 0x0A89, 84},  {"现手", 0x0A87, 83}, {"最高", 0x4A89, -1}, {"最低", 0x4A89, -1},
    {"买入", 0x4A89, -1},  {"卖出", 0x4A89, -1},
};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// Values has no place for the amount, so callers hand record.amount to SetRow separately. The
// record interleaves prices and volumes, which are regrouped here into one array each.
CReportQuoteTable::Values FromRecord(const RANKQUOTE& r) {
    return CReportQuoteTable::Values{r.curVol, r.open, r.high, r.low, r.last, r.volume,
                                     {r.bid1, r.bid2, r.bid3}, {r.bidVol1, r.bidVol2, r.bidVol3},
                                     {r.ask1, r.ask2, r.ask3}, {r.askVol1, r.askVol2, r.askVol3}, r.lot};
}

}  // namespace

CRankListTable::ValueColumn CRankListTable::ValueColumnOf(char subType) {
    switch (subType) {
        case '@':
        case 'B': return {" 涨幅%", 0x8A8B, -1};
        case 'A': return {"震幅", 0x8A8B, -1};
        case 'C': return {"量比", 0x609, 18};
        case 'D':
        case 'E': return {"强弱度", 0x8A8B, -1};
        case 'F': return {"多头停损", 0x8A8B, -1};
        case 'G': return {"空头停损", 0x8A8B, -1};
        case 'H': return {"总值", 0x60B, 18};
        case 'I': return {"委比", 0x8A8B, -1};
        default: return {"", 0x8A8B, -1};
    }
}

// Computes the value from quote fields alone, because neither a ranking record nor a push carries
// it ready-made.
std::string CRankListTable::RankingText(char subType, const CReportQuoteTable::Values& v, std::int32_t amount,
                                        const CReportQuoteTable::RowFormat& row, int minute,
                                        std::int32_t averageVolume) {
    switch (subType) {
        case '@':
        case 'B': return GainText(v.last, row.reference);
        case 'A': return AmplitudeText(v.high, v.low, row.reference);
        case 'C': return VolumeRatioText(v.volume, averageVolume, minute);
        case 'H': return FormatPrice(amount, 0, 10000, 2);
        case 'I':
            // The cast on the first term makes the whole sum 64-bit: three volumes of
            // 1,000,000,000 add up to more than an int32 can hold.
            return OrderRatioText(std::int64_t(v.bidVol[0]) + v.bidVol[1] + v.bidVol[2],
                                  std::int64_t(v.askVol[0]) + v.askVol[1] + v.askVol[2]);
        default: return std::string();
    }
}

void CRankListTable::BuildColumns(char type, CBasePageView* page, int pageRows) {
    subType = type;
    CColumnArray columnList;
    for (const Column& c : kQuoteColumns) {
        CTableHeading heading;
        // Colour index 2 doubles as the mark of the name column, the only one aligned left; giving
        // that index to another column would move its text too.
        heading.Set(0, c.title, c.flags, c.colorIndex == 2 ? DT_LEFT : DT_RIGHT, SysColor(kHeadingTextColor),
                    c.colorIndex);
        columnList.Add(heading);
    }
    const ValueColumn value = ValueColumnOf(type);
    CTableHeading valueHeading;
    valueHeading.Set(0, value.title, value.flags, DT_RIGHT, SysColor(kHeadingTextColor), value.colorIndex);
    // Added behind the ten quote columns, this heading gets index 10, which is kValueColumn, and
    // completes the 11 of kColumns.
    columnList.Add(valueHeading);
    CTableHeading rowHeading;
    rowHeading.Set(0, "", CTableHeading::kPercent, DT_RIGHT, SysColor(4), -1);
    CColumnArray rowList;
    rowList.Add(rowHeading);
    TABLESETUP setup;
    setup.columns = kColumns;
    setup.rowsPerPage = pageRows;
    setup.groups = 1;
    setup.font = SysFont(kTableFont);
    setup.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(kGridColor)};
    setup.columnHeadings = &columnList;
    setup.rowHeadings = &rowList;
    setup.page = page;
    Setup(setup);
    rowsPerPage = std::max(1, pageRows);
    ResizeCells();
    MoveTo(position, page);
}

void CRankListTable::OnData(ReplyBytes reply, CBasePageView* page) {
    if (AcceptsReply(reply, page, kRankingHighByte, kTypeHighByte)) {
        FillFromReply(reply, page);
        SetChangeTimes(0);  // a full refresh highlights nothing
    } else if (AcceptsReply(reply, page, kPushHighByte, kTypeHighByte)) {
        UpdateRows(reply, page);
    }
}

// A row without a contract gets the default format, and without a main frame the divisor keeps its
// default, so callers need no check of their own.
CReportQuoteTable::RowFormat CRankListTable::FormatOf(int row) const {
    CReportQuoteTable::RowFormat format;
    if (row < 0 || row >= int(rowContracts.size())) return format;
    const CODEINFO& info = rowContracts[std::size_t(row)];
    format.reference = info.referencePrice;
    format.decimals = CContractTables::GetStockDecimals(info);
    if (const CMainFrame* frame = Frame()) format.divisor = frame->GetBoardDivisor(info.market);
    return format;
}

// Writes columns 1 to 10 and leaves the name in column 0 alone. Only the pushed path passes
// relayout on; a full fill lays the table out afterwards in any case.
void CRankListTable::SetRow(int row, const CReportQuoteTable::Values& values, std::int32_t amount, int minute,
                            CBasePageView* page, bool pushed, bool& relayout) {
    const CReportQuoteTable::RowFormat format = FormatOf(row);
    const std::int32_t average = row < int(averageVolumes.size()) ? averageVolumes[std::size_t(row)] : 0;
    for (int c = 1; c < kColumns; ++c) {
        const std::string text = c == kValueColumn
                                     ? RankingText(subType, values, amount, format, minute, average)
                                     : CReportQuoteTable::CellText(c, values, format).value_or(std::string());
        if (pushed) SetPushedCell(c, row, text, page, relayout);
        else SetCellText(c, row, text, MeasuringContext());
    }
}

void CRankListTable::FillFromReply(ReplyBytes reply, CBasePageView* page) {
    // An unreadable reply leaves the old page standing, whereas a readable one with no rows sets
    // replyRows to 0, after which every push entry is skipped.
    const std::optional<RankingList> list = ReadRankingList(reply);
    if (!list) return;
    const CMainFrame* frame = Frame();
    std::vector<CODEINFO> rows;
    averageVolumes.clear();
    for (const RANKQUOTE& record : list->rows) {
        rows.push_back(RankingRowContract(frame, record.market, record.code));
        averageVolumes.push_back(AverageVolumeOf(frame, record.market, record.code));
    }
    replyRows = int(rows.size());
    // Has to come before the loop, because SetRow formats each row from rowContracts. The loop
    // indexes list->rows up to filledRows, so filledRows must not exceed the number of records
    // handed over here.
    SetCodeRecords(rows, page);
    bool relayout = false;
    for (int r = 0; r < filledRows; ++r) {
        const RANKQUOTE& record = list->rows[std::size_t(r)];
        SetRow(r, FromRecord(record), record.amount, list->minute, page, false, relayout);
    }
    RelayoutAndRepaint(page);
}

void CRankListTable::UpdateRows(ReplyBytes reply, CBasePageView* page) {
    bool relayout = false;
    for (const QUOTEPUSH& entry : ReadQuotePush(reply)) {
        // With 20 reply rows of which 18 are filled, an entry for row 18 or 19 is skipped, as is a
        // negative row.
        if (entry.row < 0 || entry.row >= std::min(replyRows, filledRows)) continue;
        SetRow(entry.row, CReportQuoteTable::FromPush(entry), entry.amount, entry.minute, page, true, relayout);
    }
    // The flag gathers over all entries, so one push causes at most one relayout here.
    if (relayout) RelayoutAndRepaint(page);
}
