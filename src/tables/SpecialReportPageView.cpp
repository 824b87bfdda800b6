/*
 * Shows one window of rows from a ranking that the server sorts, and keeps total, firstRow and
 * pageRows in step with what comes back. The initial update builds the table and sends the first
 * request; keys, the refresh tick and a changed page height send later ones. Each request stores
 * its sequence number, and a reply must carry that number before TakeReply lets it through to the
 * base window procedure. The keys of the accepted rows stay in listedKeys, from which Enter takes
 * a code for the entry text.
 */
#include "tables/SpecialReportPageView.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "frame/MainFrame.h"
#include "session/ByteReader.h"
#include "session/ByteWriter.h"
#include "session/RequestSequence.h"
#include "tables/QuoteRecords.h"
#include "tables/RankListTable.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CSpecialReportPageView, CBasePageView)

namespace {

constexpr char kNothing = 'J';
constexpr int kMinPageSize = 10;
constexpr std::uint8_t kEntryByCode = 1;
constexpr std::uint8_t kMarketCycle[] = {0x11, 0x12, 0x21, 0x22, 0x13, 0x23};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// The code field has a fixed width and need not end in a NUL, so the string is built from the full
// size, then cut at the first NUL and stripped of trailing spaces.
std::string TrimmedCode(const CONTRACTKEY& key) {
    std::string code(key.code, sizeof key.code);
    code = code.substr(0, code.find('\0'));
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return code;
}

}  // namespace

CSpecialReportPageView::CSpecialReportPageView() = default;

CSpecialReportPageView::~CSpecialReportPageView() = default;

std::uint16_t CSpecialReportPageView::RequestTypeOf(char subType) {
    switch (subType) {
        case '@': return 0x0801;
        case 'A': return 0x0802;
        case 'B': return 0x0804;
        case 'C': return 0x0803;
        case 'H': return 0x0808;
        case 'I': return 0x0809;
        default: return 0;
    }
}

std::uint8_t CSpecialReportPageView::NextMarket(std::uint8_t market) {
    const auto* it = std::find(std::begin(kMarketCycle), std::end(kMarketCycle), market);
    if (it == std::end(kMarketCycle)) return market;
    // The increment comes before the end test, so 0x23, the last entry, wraps to 0x11, while 0x11
    // gives 0x12.
    return ++it == std::end(kMarketCycle) ? kMarketCycle[0] : *it;
}

void CSpecialReportPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    clientRect = GetLogicalClientRect();
    // For this sub-type no table and no timer are made; table stays null, which is why the methods
    // below test it.
    if (SubType() == kNothing) return;
    table = new CRankListTable(clientRect);
    table->keepsChangeTimes = 1;
    pageRows = GetVisibleRowCount(clientRect);
    table->BuildColumns(SubType(), this, pageRows);
    AddObject(table);
    const CMainFrame* frame = Frame();
    total = frame ? frame->GetBoardCodeCount(Market()) : 0;
    // A restored row may lie past the end of the ranking. It is clamped to the last row, or to 0
    // when total is 0, before it goes into the request.
    firstRow = std::clamp(firstRow, 0, std::max(0, total - 1));
    RequestData();
    CDrawTable::SetNow(std::time(nullptr));
    table->SetChangeTimes(CDrawTable::Now());
    ticks = 0;
    SetTimer(kRankingTimer, kRankingTimerMs);
}

void CSpecialReportPageView::RestoreFirstListedRow(int row) {
    pageParam_.firstRow = row;
    firstRow = std::max(0, row);
}

void CSpecialReportPageView::RequestData() {
    CMainFrame* frame = Frame();
    const std::uint16_t type = RequestTypeOf(SubType());
    // The count is cut at the end of the ranking: total 95, firstRow 80 and pageRows 20 give
    // min(95, 100) - 80 = 15. Below 1 nothing is sent and the last sequence number stays.
    const int n = std::min(total, firstRow + pageRows) - firstRow;
    if (!frame || !table || type == 0 || n < 1) return;
    const std::uint16_t sequence = NextRequestSequence();
    // Stored before sending so that TakeReply can match the reply; the reply to a request that
    // this one overtook carries another number and is dropped.
    SetLastRequest(sequence);
    REQUESTHEAD head;
    head.type = type;
    head.sequence = sequence;
    head.count = 1;
    ByteWriter out(sizeof(STANDARDREQUEST));
    out.Record(head).U8(Market()).U16(std::uint16_t(firstRow)).U16(std::uint16_t(n)).U16(0);
    std::vector<std::uint8_t> request = out.Take();
    frame->SendRequest(request, this);
}

int CSpecialReportPageView::LastPageStart() const {
    if (total <= 0 || pageRows <= 0) return 0;
    // Integer division drops the remainder: with 20 rows a page, total 95 gives 94 / 20 * 20 = 80.
    // Total 100 gives 80 as well, not an empty page at 100, because of the - 1.
    return (total - 1) / pageRows * pageRows;
}

// A refresh that finds fewer rows than asked for shrinks the ranking (the
// board lost members or contracts stopped being ranked); one that finds
// none jumps to the new last page and asks again.
bool CSpecialReportPageView::TakeReply(ReplyBytes reply) {
    const ByteReader in(reply);
    // U16 yields an optional, and an empty one is unequal to any number, so a reply without a
    // sequence is dropped too.
    if (in.U16(2) != LastRequest()) return false;
    const std::uint16_t type = in.U16(0).value_or(0);
    if ((type & 0xFF00) != 0x0800) return true;
    const std::optional<RankingList> list = ReadRankingList(reply);
    if (!list) return false;
    const int got = int(list->rows.size());
    const int expected = std::min(total - firstRow, pageRows);
    // With total 95, firstRow 80 and pageRows 20 the page expects 15 rows; 12 received lower total
    // to 92.
    if (got < expected) total -= expected - got;
    // In the same example no rows at all lower total to 80, and the page at 60 is requested. The
    // retries end at the latest when total reaches 0, as RequestData then sends nothing.
    if (got <= 0) {
        firstRow = LastPageStart();
        RequestData();
        return false;
    }
    listedKeys.clear();
    for (const RANKQUOTE& row : list->rows) {
        CONTRACTKEY key;
        key.market = row.market;
        std::memcpy(key.code, row.code, sizeof key.code);
        listedKeys.push_back(key);
    }
    return true;
}

LRESULT CSpecialReportPageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MwMessage()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(lParam);
        // wParam is the length of the reply in bytes. Returning 0 here keeps a rejected reply from
        // the base class and so from the table.
        if (!bytes || !TakeReply(ReplyBytes(bytes, std::size_t(wParam)))) return 0;
    }
    return CBasePageView::WindowProc(msg, wParam, lParam);
}

void CSpecialReportPageView::OnTimer(UINT id) {
    if (id != kRankingTimer) {
        CBasePageView::OnTimer(id);
        return;
    }
    CDrawTable::SetNow(std::time(nullptr));
    if (table && table->keepsChangeTimes) {
        const std::int64_t now = CDrawTable::Now();
        const bool expired = std::any_of(table->changeTimes.begin(), table->changeTimes.end(), [now](std::int64_t t) {
            // A zero entry holds no stamp. Without the first test, 0 plus the highlight time would
            // count as expired and repaint the page every second.
            return t != 0 && t + CDrawTable::kHighlightSeconds <= now;
        });
        if (expired) Invalidate(false);
    }
    if (++ticks < kRefreshTicks) return;
    // The count restarts even while the window is hidden, so a page shown again may wait up to 15
    // seconds for this refresh.
    ticks = 0;
    if (IsWindowVisible()) RequestData();
}

// The row is not checked here: callers pass one below total, or 0 when the ranking is empty.
void CSpecialReportPageView::MoveTo(int row) {
    firstRow = row;
    RequestData();
    Invalidate(false);
}

void CSpecialReportPageView::PrepareEntry() {
    CMainFrame* frame = Frame();
    if (!frame || !frame->EntryText().empty() || listedKeys.empty()) return;
    int row = table ? table->cursorRow : 0;
    // The last page can list fewer rows than the table shows, so a cursor outside listedKeys falls
    // back to the first row.
    if (row < 0 || row >= int(listedKeys.size())) row = 0;
    // By code in the stock tables, whatever the frame's stock mode.
    frame->SetEntryText(TrimmedCode(listedKeys[std::size_t(row)]), kEntryByCode);
}

bool CSpecialReportPageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    if (!table) return false;
    switch (vk) {
        case VK_TAB: {
            // Market() reads this field, so it must change before the board count is looked up and
            // before MoveTo sends the request.
            pageParam_.market = NextMarket(Market());
            const CMainFrame* frame = Frame();
            total = frame ? frame->GetBoardCodeCount(Market()) : 0;
            MoveTo(0);
            return true;
        }
        // Any step that would pass the top wraps: from row 10 with 20 rows a page, Page Up goes to
        // the last page, not to row 0.
        case VK_PRIOR: MoveTo(firstRow - pageRows < 0 ? LastPageStart() : firstRow - pageRows); return true;
        // A first row at the total would list nothing and ask nothing: the first page follows the last.
        case VK_NEXT: MoveTo(firstRow + pageRows >= total ? 0 : firstRow + pageRows); return true;
        case VK_UP:
            if (firstRow > 0) MoveTo(firstRow - 1);
            return true;
        case VK_DOWN:
            if (firstRow + 1 < total) MoveTo(firstRow + 1);
            return true;
        case VK_LEFT: table->ScrollColumnsLeft(this); return true;
        case VK_RIGHT: table->ScrollColumnsRight(this); return true;
        // False leaves Enter unhandled, so it can go further with the entry text already filled
        // in.
        case VK_RETURN: PrepareEntry(); return false;
        default: return false;
    }
}

bool CSpecialReportPageView::LayoutPage() {
    if (Grid().Columns() > 0 || !table) return true;
    clientRect = GetLogicalClientRect();
    // A client area this small keeps the old layout and sends no request for it.
    if (clientRect.Width() < kMinPageSize || clientRect.Height() < kMinPageSize) return true;
    const int visible = GetVisibleRowCount(clientRect);
    // pageRows sets how many rows are asked for, so a new height needs a new request, while a
    // change of width alone only moves the table.
    if (visible != pageRows) {
        pageRows = visible;
        table->rowsPerPage = std::max(1, visible);
        table->ResizeCells();
        RequestData();
    }
    table->MoveTo(clientRect, this);
    return true;
}
