/*
 * Shows nine rankings in a 3 x 3 grid and asks for all of them with one request. A position k
 * stands for column k % 3 and row k / 3 throughout: the categories, the tables, the caption strips
 * and the layout cells share that index. The initial update adds the tables and sets the grid
 * before the first request and the timer. Left and Right move the selection round the positions,
 * and Enter offers the selected record's code as entry text.
 */
#include "tables/SpecialReportPageView11.h"

#include "frame/MainFrame.h"
#include "platform/Dc.h"
#include "platform/Brush.h"
#include "resource/SysControl.h"
#include "session/ByteWriter.h"
#include "session/RequestSequence.h"
#include "tables/RankTable.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CSpecialReportPageView11, CBasePageView)

namespace {

constexpr std::uint16_t kTopSixRequest = 0x080A;
constexpr std::uint16_t kNineCategories = 0xFFF7;  // -9
constexpr std::uint8_t kEntryByCode = 1;

// The bits do not follow the grid: position 1 has bit value 4 and position 3 has 2, so a bit must
// be looked up by position, not computed as 1 << k. Together the nine values make 0x1FF, the mask
// that RequestData sends.
struct Category {
    std::uint32_t bit;
    const char* caption;
};

// Row by row through the grid.
constexpr Category kCategories[] = {
    {1, "今日涨幅排名"},   {4, "5分钟涨幅排名"}, {16, "今日委比前六名"},
    {2, "今日跌幅排名"},   {8, "5分钟跌幅排名"}, {32, "今日委比后六名"},
    {64, "今日震幅排名"},  {128, "今日量比排名"}, {256, "今日总金额排名"},
};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

std::string TrimmedCode(const CODEINFO& info) {
    std::string code(info.code, sizeof info.code);
    code = code.substr(0, code.find('\0'));
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return code;
}

}  // namespace

CSpecialReportPageView11::CSpecialReportPageView11() = default;

CSpecialReportPageView11::~CSpecialReportPageView11() = default;

// A position outside 0 to 8 gives 0, which names no category, instead of reading past the array.
std::uint32_t CSpecialReportPageView11::CategoryOf(int k) { return k >= 0 && k < kTables ? kCategories[k].bit : 0; }

const char* CSpecialReportPageView11::CaptionOf(int k) { return k >= 0 && k < kTables ? kCategories[k].caption : ""; }

void CSpecialReportPageView11::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    for (int k = 0; k < kTables; ++k) {
        tables[std::size_t(k)] = new CRankTable(CategoryOf(k));
        tables[std::size_t(k)]->BuildColumns(this);
        AddObject(tables[std::size_t(k)]);
    }
    Select(tables[0]);
    activeTable = 0;
    previousTable = -1;
    // Column and row 0 take what the other two leave; those take a third each.
    const LAYOUTSPEC specs[3] = {{LAYOUTSPEC::kStretch, 0, 0}, {LAYOUTSPEC::kPercent | 33, 0, 0},
                                 {LAYOUTSPEC::kPercent | 33, 0, 0}};
    LAYOUTCELL cells[kTables];
    for (int k = 0; k < kTables; ++k) {
        cells[k].reserved0 = 3;
        // Position 5 lands in column 2, row 1; LayoutPage reads the cells back by the same rule.
        cells[k].column = k % 3;
        cells[k].row = k / 3;
    }
    SetLayout(3, 3, specs, specs, cells);
    RequestData();
    SetTimer(kRefreshTimer, kRefreshTimerMs);
}

void CSpecialReportPageView11::RequestData() {
    CMainFrame* frame = Frame();
    if (!frame) return;
    const std::uint16_t sequence = NextRequestSequence();
    SetLastRequest(sequence);
    REQUESTHEAD head;
    head.type = kTopSixRequest;
    head.sequence = sequence;
    head.count = kNineCategories;
    ByteWriter out(sizeof(STANDARDREQUEST));
    // One row count serves all nine categories in the mask.
    out.Record(head).U8(pageParam_.market).U16(std::uint16_t(rowsPerTable)).U32(kCategoryMask);
    std::vector<std::uint8_t> request = out.Take();
    frame->SendRequest(request, this);
}

bool CSpecialReportPageView11::LayoutPage() {
    if (Grid().Columns() == 0) return true;
    for (int k = 0; k < kTables; ++k) {
        CRankTable* table = tables[std::size_t(k)];
        if (!table) continue;
        const Rect cell = GetCellRect(k % 3, k / 3);
        Rect caption = cell;
        // A cell from 100 to 300 gives a strip from 100 to 120 and a table from 120 to 300. A cell
        // no taller than captionHeight becomes all caption, and its table gets a zero rectangle.
        caption.bottom = std::min(cell.bottom, cell.top + captionHeight);
        captionRects[std::size_t(k)] = caption;
        Rect rest{cell.left, caption.bottom, cell.right, cell.bottom};
        if (rest.IsEmpty()) rest = Rect{};
        table->area = rest;
        table->MoveTo(rest, this);
    }
    Invalidate(false);
    return true;
}

void CSpecialReportPageView11::DrawContents(Dc* dc) {
    CBasePageView::DrawContents(dc);
    if (!dc) return;
    // The font, background mode and text colour are kept and put back after the loop, so the
    // caller gets its Dc back with its own settings.
    Font* old = dc->SelectObject(SysFont(9));
    const int mode = dc->SetBkMode(TRANSPARENT);
    const Color text = dc->SetTextColor(SysColor(2));
    // A one-pixel frame is what a solid pen of width 1 draws around the strip.
    const Brush frame(SysColor(68));
    for (int k = 0; k < kTables; ++k) {
        Rect strip = captionRects[std::size_t(k)];
        // A strip has no area until LayoutPage has given it a cell.
        if (strip.IsEmpty()) continue;
        dc->FrameRect(strip, frame);
        dc->DrawText(CaptionOf(k), strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    dc->SetTextColor(text);
    dc->SetBkMode(mode);
    if (old) dc->SelectObject(old);
}

void CSpecialReportPageView11::OnTimer(UINT id) {
    if (id != kRefreshTimer) {
        CBasePageView::OnTimer(id);
        return;
    }
    // A hidden page skips its turn, but the timer runs on and the next tick tests again.
    if (IsWindowVisible()) RequestData();
}

// k indexes tables unchecked, so callers must keep it within 0 to kTables - 1.
void CSpecialReportPageView11::Activate(int k) {
    previousTable = activeTable;
    activeTable = k;
    Select(tables[std::size_t(k)]);
}

void CSpecialReportPageView11::PrepareEntry() {
    CMainFrame* frame = Frame();
    // Needs exactly one selected object, and leaves text already entered as it is.
    if (!frame || Selection().size() != 1 || !frame->EntryText().empty()) return;
    const CRankTable* table = tables[std::size_t(activeTable)];
    if (const CODEINFO* record = table ? table->GetSelectedRecord() : nullptr)
        frame->SetEntryText(TrimmedCode(*record), kEntryByCode);
}

bool CSpecialReportPageView11::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    switch (vk) {
        // The selection wraps at both ends: Left from 0 goes to 8, and Right from 8 goes to 0.
        case VK_LEFT: Activate(activeTable == 0 ? kTables - 1 : activeTable - 1); return true;
        case VK_RIGHT: Activate(activeTable == kTables - 1 ? 0 : activeTable + 1); return true;
        case VK_RETURN: PrepareEntry(); return false;
        default: return false;
    }
}
