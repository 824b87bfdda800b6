/*
 * Decodes counted record replies, sends the matching requests, and holds the setup, cell writing
 * and paging for deal tables. A reply has a 16-bit count at byte 34 and packed records from byte
 * 36. Paging moves by whole pages and wraps at both ends; the page size comes from the table's
 * rows and groups, so it changes with the layout.
 */
#include "tables/DealRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "draw/DrawTable.h"
#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Messages.h"
#include "platform/Pen.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"
#include "session/ByteReader.h"
#include "session/ByteWriter.h"
#include "session/RequestSequence.h"

using namespace platform;

namespace {

constexpr std::size_t kCountOffset = 34;
constexpr std::size_t kRecordsOffset = 36;

// No value means the count could not be read, while a zero or negative count gives an empty list,
// so callers can tell a broken reply from one without rows.
template <class T>
std::optional<std::vector<T>> ReadCounted(std::span<const std::uint8_t> reply) {
    const ByteReader in(reply);
    std::vector<T> rows;
    const auto count = in.I16(kCountOffset);
    if (!count) return std::nullopt;
    if (*count <= 0) return rows;
    // The announced count is cut to what the reply can hold, since the loop dereferences each
    // record without a test.
    const std::size_t n = in.ClampCount(kRecordsOffset, sizeof(T), std::size_t(*count));
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) rows.push_back(*in.Record<T>(kRecordsOffset + i * sizeof(T)));
    return rows;
}

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

}  // namespace

std::optional<std::vector<TICKRECORD>> ReadDealReply(std::span<const std::uint8_t> reply) {
    return ReadCounted<TICKRECORD>(reply);
}

std::optional<std::vector<INDEXMINUTE>> ReadIndexMinuteReply(std::span<const std::uint8_t> reply) {
    return ReadCounted<INDEXMINUTE>(reply);
}

// For an index, bid1 carries two 16-bit counts, rising in the low half and falling in the high
// half: 0x00050003 gives 3 and 5.
std::int16_t PushedRising(const QUOTEPUSH& entry) { return std::int16_t(std::uint32_t(entry.bid1) & 0xFFFF); }

std::int16_t PushedFalling(const QUOTEPUSH& entry) { return std::int16_t(std::uint32_t(entry.bid1) >> 16); }

DealSessionTimes DealSessionTimes::For(const CMainFrame* frame, std::uint8_t market) {
    DealSessionTimes times;
    if (!frame) return times;
    const MARKETINFO& info = frame->GetMarketInfo(market);
    // The low four bits of the market select the board; a number beyond the table falls back to
    // board 0.
    const std::size_t board = (market & 0x0F) < kBoardCount ? (market & 0x0F) : 0;
    const BOARDINFO b = GetBoard(info, board);
    times.firstLength = std::int16_t(b.session1End - b.session1Start);
    times.firstStart = b.session1Start;
    times.secondStart = b.session2Start + 1;
    times.tradingMinutes = b.tradingMinutes;
    return times;
}

// With sessions 9:30 to 11:30 and from 13:00, firstLength is 120 and secondStart 781. Minute 120
// is still 11:30, and minute 121 is 781, shown as 13:01.
std::string DealSessionTimes::Label(int minute) const {
    constexpr int kDay = 24 * 60;
    const int clock = minute <= firstLength ? firstStart + minute : secondStart + (minute - firstLength - 1);
    // Adding a day before the second remainder keeps negative times valid: -30 becomes 1410, or
    // 23:30.
    const int t = (clock % kDay + kDay) % kDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", t / 60, t % 60);
    return text;
}

int LastPageStart(int filledRows, int pageRows) {
    if (filledRows <= 0 || pageRows <= 0) return 0;
    // Subtracting one avoids an empty last page: with 20 rows a page, 45 rows give 40, and 40 rows
    // give 20.
    return (filledRows - 1) / pageRows * pageRows;
}

// With 45 rows and pages of 20, page up from row 0 wraps to 40 and page down from 40 wraps to 0.
// Other keys give no value, which differs from a valid row 0.
std::optional<int> PagingRow(UINT vk, int firstRow, int pageRows, int filledRows) {
    switch (vk) {
        case VK_PRIOR: return firstRow - pageRows < 0 ? LastPageStart(filledRows, pageRows) : firstRow - pageRows;
        case VK_NEXT: return firstRow + pageRows < filledRows ? firstRow + pageRows : 0;
        case VK_END: return LastPageStart(filledRows, pageRows);
        case VK_HOME: return 0;
        default: return std::nullopt;
    }
}

void SendDealRequest(CBasePageView* page, std::uint16_t type) {
    CMainFrame* frame = Frame();
    if (!frame || !page) return;
    const std::uint16_t sequence = NextRequestSequence();
    // Stored before the send, so the page knows the number by the time a reply can arrive.
    page->SetLastRequest(sequence);
    REQUESTHEAD head;
    head.type = type;
    head.sequence = sequence;
    head.count = 1;
    ByteWriter out(sizeof(STANDARDREQUEST));
    out.Record(head).Bytes(&page->PageParam(), sizeof(CONTRACTKEY));
    std::vector<std::uint8_t> request = out.Take();
    frame->SendRequest(request, page);
}

void SetupDealTable(CDrawTable& table, std::span<const DealColumn> columns, int groups, CBasePageView* page) {
    CColumnArray columnList;
    for (const DealColumn& c : columns) {
        CTableHeading heading;
        heading.Set(0, c.title, c.flags, c.alignment, SysColor(4), c.colorIndex);
        heading.pen = TablePen{PS_DOT, 1, 1, SysColor(69)};
        columnList.Add(heading);
    }
    CTableHeading rowHeading;
    rowHeading.Set(0, "", CTableHeading::kPercent, DT_RIGHT, SysColor(4), -1);
    rowHeading.pen = TablePen{PS_SOLID, 1, 1, SysColor(69)};
    CColumnArray rowList;
    rowList.Add(rowHeading);
    TABLESETUP setup;
    setup.columns = int(columns.size());
    setup.rowsPerPage = 0;
    setup.groups = groups;
    setup.font = SysFont(18);
    setup.gridPen = TablePen{kPenInsideFrame, 1, 1, SysColor(68)};
    // The setup points at arrays local to this function, so it is valid only during the Setup
    // call.
    setup.columnHeadings = &columnList;
    setup.rowHeadings = &rowList;
    setup.page = page;
    table.Setup(setup);
}

DealCellWriter::DealCellWriter() = default;

DealCellWriter::~DealCellWriter() = default;

// A text no longer than the longest yet written to its column replaces the cell string directly. A
// longer one goes through SetCellText with the table's font selected and raises the mark, so after
// 1234.50 a 99.10 takes the short way.
void DealCellWriter::Set(CDrawTable& table, int column, int row, const std::string& text) {
    const int index = table.CellIndex(column, row);
    if (index < 0 || column < 0) return;
    if (std::size_t(column) >= longest_.size()) longest_.resize(std::size_t(column) + 1, 0);
    if (text.size() <= longest_[std::size_t(column)] && std::size_t(index) < table.cells.size()) {
        table.cells[std::size_t(index)] = text;
        return;
    }
    if (!dc_) dc_ = std::make_unique<RecordingDc>(1, 1);
    if (table.font && dc_->GetCurrentFont() != table.font) dc_->SelectObject(table.font);
    table.SetCellText(column, row, text, dc_.get());
    longest_[std::size_t(column)] = text.size();
}

// Only ever grows the table. The rows held come from the cell count divided by the columns, hence
// the test for zero columns.
void EnsureRows(CDrawTable& table, int rows) {
    if (table.columns <= 0) return;
    const int held = table.CellCount() / table.columns;
    if (rows > held) table.GrowRows(rows - held);
}

// At least 1, so that paging has a step to move by while rowsPerPage is still 0.
int PageRowsOf(const CDrawTable& table) { return std::max(1, table.rowsPerPage * std::max(1, table.groups)); }

void ShowLastPage(CDrawTable& table, CBasePageView* page) {
    table.firstColumn = 0;
    table.firstRow = LastPageStart(table.filledRows, PageRowsOf(table));
    // Without grid columns the table takes the whole client area; otherwise it keeps its position.
    if (page && page->Grid().Columns() == 0) table.MoveTo(page->GetLogicalClientRect(), page);
    else table.MoveTo(table.position, page);
    table.bounds = table.position;
    if (page) page->InvalidateObject(&table);
}

// False leaves the key to the caller, either because there is no table or because the key does not
// page.
bool DealPagingKey(CDrawTable* table, CBasePageView* page, UINT vk) {
    if (!table) return false;
    const std::optional<int> row = PagingRow(vk, table->firstRow, PageRowsOf(*table), table->filledRows);
    if (!row) return false;
    table->ScrollTo(page, 0, *row);
    return true;
}

void LayoutDealTable(CDrawTable* table, CBasePageView* page) {
    if (!table || !page || page->Grid().Columns() > 0) return;
    table->MoveTo(page->GetLogicalClientRect(), page);
}
