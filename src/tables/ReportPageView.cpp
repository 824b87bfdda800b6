/*
 * Builds a list of contracts, shows a window of it in one table and requests quotes for the rows
 * in that window. OnInitialUpdate creates the table, fills rows from a profile section or the
 * market codes, and sends the first request. Keys, the scroll bar and a changed page height then
 * move or resize the window, described by firstRow and visibleRows, and end in a new request
 * through SendQuoteRequest. The table pointer stays null for other page kinds, so the methods test
 * it before use. A timer drives the end of the change highlights.
 */
#include "tables/ReportPageView.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "frame/MainFrame.h"
#include "platform/Brush.h"
#include "platform/Codec.h"
#include "platform/Dc.h"
#include "resource/ProfileHelpers.h"
#include "resource/SysControl.h"
#include "session/ByteWriter.h"
#include "session/RequestSequence.h"
#include "tables/ReportQuoteTable.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CReportPageView, CBasePageView)

namespace {

constexpr std::int32_t kStockReportKind = 114;
// Tested in two places: in the page's kind to choose the request type, and in its param to tell
// whether the rows hold contract indexes.
constexpr std::int32_t kIndexRowsBit = 0x8000;
constexpr std::uint16_t kQuoteRequest = 0x0300;
constexpr std::uint16_t kFuturesQuoteRequest = 0x8300;
constexpr int kRowsBoard = 0x100, kRowsBlock = 0x200, kRowsOwnList = 0x300, kRowsAll = 0x500;
constexpr std::size_t kBlockNameBytes = 5;
constexpr int kMinPageSize = 10;
constexpr std::uint8_t kEntryByCode = 1;

// Null when there is no main frame or it is of another class, so callers test the result.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

std::string TrimmedCode(const CODEINFO& info) {
    // The field need not end in a zero byte, so the string is built with its size, cut at the
    // first zero if there is one, and then stripped of trailing spaces: "700   " becomes "700".
    std::string code(info.code, sizeof info.code);
    code = code.substr(0, code.find('\0'));
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return code;
}

}  // namespace

CReportPageView::CReportPageView() = default;

CReportPageView::~CReportPageView() = default;

// ---- building ----

void CReportPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    clientRect = GetLogicalClientRect();
    if (pageParam_.kind != kStockReportKind) return;
    auto* quotes = new CReportQuoteTable(clientRect);
    quotes->keepsChangeTimes = 1;
    table = quotes;
    // The row count must be known before the columns are built, because BuildColumns sizes the
    // table's cells with it.
    visibleRows = GetVisibleRowCount(clientRect);
    quotes->BuildColumns(this, visibleRows);
    AddObject(quotes);
    BuildStockRows();
    // An empty list ends here without request or timer. The clamp below also needs at least one
    // row: with none its upper bound would be -1, under its lower bound, which std::clamp does not
    // allow.
    if (rowCount == 0) return;
    firstRow = std::clamp(int(pageParam_.firstRow), 0, rowCount - 1);
    ResetScrollBar();
    RequestData();
    StartTimer();
}

void CReportPageView::BuildStockRows() {
    // Bits 8 to 11 of the param choose the source: 0x8200 and 0x0200 both mean a block. A value
    // without a branch below, such as 0x400, leaves the list empty.
    const int kind = pageParam_.param & 0xF00;
    if (kind == kRowsBlock) {
        std::vector<std::string> blocks;
        GetProfileSectionValues("Block", blocks);
        // For a block list the market field holds the block's number, counted from 1: 3 takes
        // blocks[2], and 0 means the section is named in the code field.
        const int n = pageParam_.market;
        if (n == 0) {
            // The chooser's block: its section name is in the code field.
            std::string section(pageParam_.code, sizeof pageParam_.code);
            AppendListedCodes(section.substr(0, section.find('\0')));
            rowCount = int(rows.size());
            return;
        }
        if (n > int(blocks.size())) return;
        // The section is named by the value's first five characters; they are
        // kept in the descriptor too, but as a name in their own right, not
        // as the unterminated code field.
        const std::string name = CutGbk(blocks[std::size_t(n - 1)], kBlockNameBytes);
        // Clearing the whole field first leaves no bytes of an earlier, longer code behind the
        // name.
        std::memset(pageParam_.code, 0, sizeof pageParam_.code);
        std::memcpy(pageParam_.code, name.data(), name.size());
        AppendListedCodes(name);
    } else if (kind == kRowsOwnList) {
        AppendListedCodes("自选股");
    } else if (kind == kRowsBoard || kind == kRowsAll) {
        AppendBoard(pageParam_.market, kind == kRowsAll);
    }
    rowCount = int(rows.size());
}

void CReportPageView::AppendListedCodes(const std::string& section) {
    const CMainFrame* frame = Frame();
    if (!frame) return;
    std::vector<std::string> codes;
    GetProfileSectionValues(section, codes);
    // Rows follow the section's order and a code listed twice gives two rows. Codes without a
    // contract record are skipped, so the list can be shorter than the section.
    for (const std::string& code : codes) {
        if (code.empty()) continue;
        if (const CODEINFO* info = frame->FindCodeRecord(code, 0, 1)) rows.push_back(*info);
    }
}

// One board lists the per-market table's records of that board; all
// contracts are every stock record, the indexes of the groups left out.
void CReportPageView::AppendBoard(std::uint8_t market, bool allBoards) {
    const CMainFrame* frame = Frame();
    if (!frame) return;
    const auto& codes = frame->Tables().MarketCodes();
    if (allBoards) {
        // The low four bits of the market byte are the board within its group: 0x11 is kept, while
        // 0x10 and 0x20 are dropped.
        for (const CODEINFO& info : codes)
            if (info.market & 0x0F) rows.push_back(info);
        return;
    }
    const int first = frame->GetBoardFirstIndex(market);
    const int count = frame->GetBoardCodeCount(market);
    // The range is cut at both ends, so a negative first index or a count running past the table
    // reads no record outside it.
    for (int i = std::max(0, first); i < first + count && i < int(codes.size()); ++i) rows.push_back(codes[std::size_t(i)]);
}

// Before the initial update this only notes the row; the rows built there
// then start from it (clamped to the list).
void CReportPageView::RestoreFirstListedRow(int row) {
    // Both copies are written: OnInitialUpdate starts from the descriptor's, while FirstListedRow
    // already answers from firstRow.
    pageParam_.firstRow = row;
    firstRow = std::max(0, row);
}

// ---- requests ----

void CReportPageView::SendQuoteRequest(int count, bool firstRowsOnly) {
    CMainFrame* frame = Frame();
    if (!frame || !table) return;
    const std::uint16_t sequence = NextRequestSequence();
    SetLastRequest(sequence);
    // The span is not checked, so callers must make sure that firstRow is not negative and that
    // firstRow + count stays within rows. Both callers limit the count before they come here.
    const std::span<const CODEINFO> listed(rows.data() + firstRow, std::size_t(count));
    // The table gets its contracts before the request leaves, since answers are matched to them by
    // row position. With firstRowsOnly it is given just the first seven, though the request names
    // all count rows, so count must then be at least 7.
    if (firstRowsOnly) table->SetMetalNames(listed.first(7), this);
    else table->SetCodeRecords(listed, this);
    ByteWriter out(sizeof(REQUESTHEAD) + std::size_t(count) * sizeof(CONTRACTKEY));
    REQUESTHEAD head;
    head.type = (pageParam_.kind & kIndexRowsBit) ? kFuturesQuoteRequest : kQuoteRequest;
    head.sequence = sequence;
    head.count = std::uint16_t(count);
    out.Record(head);
    // Sends the leading bytes of the record as its key, which relies on CODEINFO beginning with
    // the same layout as CONTRACTKEY.
    for (const CODEINFO& row : listed) out.Bytes(&row, sizeof(CONTRACTKEY));
    std::vector<std::uint8_t> request = out.Take();
    frame->SendRequest(request, this);
}

void CReportPageView::RequestData() {
    if (rows.empty() || !table) return;
    // Near the end the window is cut short: with 50 rows, 20 visible and firstRow 45, min(50, 65)
    // - 45 asks for 5 rows.
    const int n = std::min(rowCount, firstRow + visibleRows) - firstRow;
    if (n <= 0) return;
    SendQuoteRequest(n, false);
}

void CReportPageView::RequestFirstRows() {
    // This request is all or nothing: of 50 rows, firstRow 29 still leaves the 21 needed, while 30
    // leaves 20 and sends nothing.
    if (!table || firstRow < 0 || rowCount - firstRow < kFirstRowsCount) return;
    SendQuoteRequest(kFirstRowsCount, true);
}

// ---- the change highlight ----

void CReportPageView::StartTimer() {
    // The shared clock is set first because the next line stamps the table's cells with it.
    CDrawTable::SetNow(std::time(nullptr));
    if (table) table->SetChangeTimes(CDrawTable::Now());
    SetTimer(kChangeTimer, kChangeTimerMs);
}

void CReportPageView::OnTimer(UINT id) {
    if (id != kChangeTimer) {
        CBasePageView::OnTimer(id);
        return;
    }
    // The clock has to move on before the table is asked which highlights have ended.
    CDrawTable::SetNow(std::time(nullptr));
    // Only the cells whose highlight ended repaint, not the page.
    if (table) table->RepaintEndedHighlights(this);
}

// ---- keys and scrolling ----

int CReportPageView::SelectedRow() const {
    if (!table) return 0;
    // The cursor counts from the top of the window: cursor row 3 with firstRow 40 is list row 43.
    // The fallback 0 is returned for an empty list as well, so callers must test rows before
    // indexing with it.
    const int row = table->cursorRow + firstRow;
    return row >= 0 && row < rowCount ? row : 0;
}

// Enter hands the frame the row's contract by its code; the frame then opens
// it as the key goes on. The rows of a stock table always carry codes, even
// where the descriptor's bit 15 says the list was chosen by index (the digit
// shortcuts), so the code is never read as a contract index.
void CReportPageView::PrepareEntry() {
    CMainFrame* frame = Frame();
    // Text already in the entry is left alone, so what the user typed wins over the cursor row.
    if (!frame || !frame->EntryText().empty() || rows.empty()) return;
    frame->SetEntryText(TrimmedCode(rows[std::size_t(SelectedRow())]), kEntryByCode);
}

bool CReportPageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    // The base class gets the key first; this page acts on what is left over.
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    if (!table) return false;
    switch (vk) {
        case VK_RETURN: PrepareEntry(); return false;
        case VK_PRIOR: return OnScrollCommand(SB_PAGEUP, 0, nullptr);
        case VK_NEXT: return OnScrollCommand(SB_PAGEDOWN, 0, nullptr);
        case VK_LEFT: table->ScrollColumnsLeft(this); return true;
        case VK_RIGHT: table->ScrollColumnsRight(this); return true;
        case VK_UP:
            // The thumb and firstRow move by one together. At the first row the thumb is held at 0
            // and no request goes out.
            scrollBar.position = std::max(0, scrollBar.position - 1);
            if (firstRow == 0) return true;
            --firstRow;
            AfterRowMove();
            return true;
        case VK_DOWN:
            scrollBar.position = std::min(scrollBar.maximum, scrollBar.position + 1);
            // The last row stays listed: an empty page would have nothing to scroll back with.
            if (firstRow + 1 >= rowCount) return true;
            ++firstRow;
            AfterRowMove();
            return true;
        default: return false;
    }
}

void CReportPageView::ResetScrollBar() {
    // With 20 visible rows, a list of 20 hides the bar (19 >= 20 fails) and one of 21 shows it.
    scrollBar.maximum = std::max(0, rowCount - 1);
    scrollBar.page = visibleRows;
    scrollBar.position = std::clamp(firstRow, 0, scrollBar.maximum);
    scrollBar.shown = rowCount - 1 >= visibleRows;
    // Tells the table how much of its right side the bar hides, which ScrollColumnsRight takes off
    // the visible width.
    if (table) table->coveredRight = scrollBar.shown ? kScrollBarWidth : 0;
}

void CReportPageView::ShowLastPage() {
    // For 50 rows and 20 visible, 49 - 20 + 1 = 30, so rows 30 to 49 fill the page. The thumb goes
    // to the end of its range, 49, not to firstRow.
    firstRow = std::max(0, scrollBar.maximum - visibleRows + 1);
    scrollBar.position = scrollBar.maximum;
}

bool CReportPageView::OnScrollCommand(UINT code, UINT pos, Wnd*) {
    if (!table) return false;
    // A bar set up for another page size is rebuilt and the list starts again at its first row
    // before the command is applied.
    if (scrollBar.page != visibleRows) {
        firstRow = 0;
        ResetScrollBar();
    }
    const int maximum = scrollBar.maximum;
    switch (code) {
        case SB_LINEUP:
            scrollBar.position = std::max(0, scrollBar.position - 1);
            firstRow = std::max(0, firstRow - 1);
            break;
        case SB_LINEDOWN:
            // With maximum 49 and 20 visible rows, position 28 still steps to 29 (48 < 49); from
            // 29 the last page is shown.
            if (scrollBar.position + visibleRows < maximum) {
                ++scrollBar.position;
                ++firstRow;
            } else {
                ShowLastPage();
            }
            break;
        case SB_PAGEUP:
            scrollBar.position = std::max(0, scrollBar.position - visibleRows);
            firstRow = std::max(0, firstRow - visibleRows);
            break;
        case SB_PAGEDOWN:
            // A full page is taken while another still fits behind it: with maximum 49 and 20
            // visible rows, position 8 moves to 28, while position 9 goes to the last page.
            if (scrollBar.position + 2 * visibleRows < maximum) {
                scrollBar.position += visibleRows;
                firstRow += visibleRows;
            } else {
                ShowLastPage();
            }
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // The caller's position is held to the list. At the maximum the last row alone is
            // listed.
            scrollBar.position = std::clamp(int(pos), 0, maximum);
            firstRow = scrollBar.position;
            break;
        default: return false;
    }
    AfterRowMove();
    return true;
}

void CReportPageView::AfterRowMove() {
    if (asksFirstRows) RequestFirstRows();
    else RequestData();
    Invalidate(false);
}

// ---- layout and painting ----

bool CReportPageView::LayoutPage() {
    if (Grid().Columns() > 0 || !table) return true;
    clientRect = GetLogicalClientRect();
    // A window collapsed below 10 units keeps its last layout, so no row count is worked out from
    // it and no request is sent.
    if (clientRect.Width() < kMinPageSize || clientRect.Height() < kMinPageSize) return true;
    const int visible = GetVisibleRowCount(clientRect);
    // A request follows when the number of visible rows changes; a change of width alone just
    // moves the table.
    if (visible != visibleRows) {
        visibleRows = visible;
        // The new row count must be in place before ResizeCells works out the cells.
        table->rowsPerPage = visible;
        table->ResizeCells();
        ResetScrollBar();
        if (asksFirstRows) RequestFirstRows();
        else RequestData();
    }
    table->MoveTo(clientRect, this);
    return true;
}

Rect CReportPageView::ScrollBarRect() const {
    const Rect client = GetLogicalClientRect();
    return Rect{client.right - kScrollBarWidth, client.top, client.right, client.bottom};
}

// The bar goes over the table: a table wider than its pane runs under it.
void CReportPageView::OnDraw(Dc& dc) {
    CBasePageView::OnDraw(dc);
    if (dc.IsPrinting() || !scrollBar.shown || scrollBar.maximum <= 0) return;
    const Rect track = ScrollBarRect();
    dc.FillSolidRect(track, SysColor(24));
    const int height = track.Height();
    const int span = scrollBar.maximum + 1;
    // The thumb takes the page's share of the track but stays at least 12 units high: on a track
    // of 400 with 50 rows and a page of 20 it is 160. At position 49 its top lies 240 down, so it
    // ends exactly at the track's bottom.
    const int thumbHeight = std::max(kScrollBarWidth, height * std::min(scrollBar.page, span) / span);
    const int top = track.top + (height - thumbHeight) * scrollBar.position / std::max(1, scrollBar.maximum);
    dc.FillSolidRect(Rect{track.left + 2, top, track.right - 2, top + thumbHeight}, SysColor(68));
}

void CReportPageView::OnLButtonDown(UINT flags, Point p) {
    Point logical = p;
    // The bar's rectangle is in logical units, so the click is converted for the test; the base
    // class still gets the original point.
    DPtoLPPoint(logical);
    if (scrollBar.shown && ScrollBarRect().Contains(logical)) {
        const Rect track = ScrollBarRect();
        // Clicks above this line page up, the others page down: on a track of 400 with 50 rows and
        // position 20 it lies 160 below the top.
        const int thumbCentre = track.top + track.Height() * scrollBar.position / std::max(1, scrollBar.maximum + 1);
        OnScrollCommand(logical.y < thumbCentre ? SB_PAGEUP : SB_PAGEDOWN, 0, nullptr);
        return;
    }
    CBasePageView::OnLButtonDown(flags, p);
}

void CReportPageView::InvalidateObject(CDrawObj* object) {
    if (!object) return;
    // Works on a copy, so the object's own bounds are not widened. The conversion to device units
    // comes before the comparison with the client rectangle and the call to InvalidateRect.
    Rect r = object->bounds;
    LPtoDPRect(r);
    // A changed cell repaints the rest of its row, to the page's right edge
    // however wide the page is.
    r.right = std::max(r.right, GetClientRect().right);
    InvalidateRect(&r, false);
}

// ---- the own list ----

bool CReportPageView::RowsAreContractIndexes() const { return (pageParam_.param & kIndexRowsBit) != 0; }

bool CReportPageView::OnAddToSelect() {
    // Without contract indexes in the rows, the bytes read below would be code characters.
    if (Selection().empty() || rows.empty() || !RowsAreContractIndexes()) return false;
    auto* selected = dynamic_cast<CReportTable*>(Selection().front());
    if (!selected || selected != table || selected->cursorRow < 0) return false;
    std::int32_t index = 0;
    // The index lies over the first four code bytes. Copying it avoids reading an int at an
    // unaligned address.
    std::memcpy(&index, rows[std::size_t(SelectedRow())].code, sizeof index);
    std::vector<std::string> keys;
    GetProfileSectionKeys("选", keys);
    // The first number no key uses: counting the keys would reuse a number
    // still taken after an entry was deleted.
    int key = 0;
    while (std::find(keys.begin(), keys.end(), std::to_string(key)) != keys.end()) ++key;
    // With keys 0, 1 and 3 in use the entry is written under 2. A failed write is reported as
    // false.
    return WriteProfileString("选", std::to_string(key), std::to_string(index)) != 0;
}
