/*
 * Sets up a page of futures quotes, either a list of chosen contracts or the fixed metals board.
 * The page parameter decides which contracts become rows; each is stored with its contract index
 * in place of its code, then the matching table is built and asks for data. Rows, row count and
 * first row are set before the table is built, and a page without rows gets neither table nor
 * timer. OpenSelected reads the index back from the selected row to hand that contract to the
 * frame.
 */
#include "tables/QhReportPageView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/MainFrame.h"
#include "resource/ProfileHelpers.h"
#include "tables/QhQuoteTable.h"
#include "tables/QhQuoteTable2.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CQhReportPageView, CReportPageView)

namespace {

constexpr int kRowsMarket = 0x1, kRowsVariety = 0x2, kRowsLayout = 0x3, kRowsFixed = 0x7;
constexpr std::uint8_t kQuotePopup = 1;
constexpr std::uint8_t kOpenKLine = 3;
constexpr std::uint8_t kTradedFlags = 0x31;
constexpr std::size_t kVarietyKeyBytes = 4;

// The metals board: off-floor, on-floor, then premium or discount, seven metals each.
constexpr int kFixedRows[][2] = {{224, 230}, {217, 223}, {196, 202}};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

}  // namespace

// The contract's real code is lost in the copy, while market and name stay. Whoever needs the code
// must go back to the contract table by index, as OpenSelected does.
CODEINFO CQhReportPageView::RowRecord(const CODEINFO& info, int contractIndex) {
    CODEINFO row = info;
    const std::int32_t index = contractIndex;
    std::memcpy(row.code, &index, sizeof index);
    return row;
}

// Works in two steps: entry n of the layout list names a section and a heading set, as in "Mine
// 2", and that section's values are the contract indices. The order of the section and its
// duplicates are kept.
std::vector<int> CQhReportPageView::LayoutContracts() {
    std::vector<int> listed;
    std::vector<std::string> layouts;
    GetProfileSectionValues("自定版面", layouts);
    std::int32_t n = 0;
    std::memcpy(&n, pageParam_.code, sizeof n);
    if (n < 0 || n >= int(layouts.size())) return listed;
    char section[64] = {};
    int heading = 0;
    if (std::sscanf(layouts[std::size_t(n)].c_str(), "%63s%d", section, &heading) < 1) return listed;
    // Puts the heading set into the top byte, where BuildListTable reads it later; 0x00000300 with
    // set 2 becomes 0x02000300. A missing number leaves set 0.
    pageParam_.param = (pageParam_.param & 0x00FFFFFF) | (std::int32_t(std::uint8_t(heading)) << 24);
    std::vector<std::string> values;
    GetProfileSectionValues(section, values);
    const int count = int(Frame()->Tables().Contracts().size());
    for (const std::string& value : values) {
        char* end = nullptr;
        const long k = std::strtol(value.c_str(), &end, 10);
        // Text without leading digits is skipped; otherwise strtol's 0 would list contract 0.
        if (end != value.c_str() && k >= 0 && k < count) listed.push_back(int(k));
    }
    return listed;
}

std::vector<int> CQhReportPageView::ListedContracts() {
    std::vector<int> listed;
    const CMainFrame* frame = Frame();
    if (!frame) return listed;
    const auto& contracts = frame->Tables().Contracts();
    const int count = int(contracts.size());
    // Bits 8 to 11 choose how rows are picked: 0x02000300 gives 3, the layout rows.
    switch ((pageParam_.param >> 8) & 0xF) {
        case kRowsMarket:
            for (int k = 0; k < count; ++k)
                if (contracts[std::size_t(k)].market == pageParam_.market) listed.push_back(k);
            break;
        case kRowsVariety:
            // The four bytes are the market and the first three code bytes, so the page parameter
            // must begin with the same layout as a contract.
            for (int k = 0; k < count; ++k)
                if (std::memcmp(&contracts[std::size_t(k)], &pageParam_, kVarietyKeyBytes) == 0) listed.push_back(k);
            break;
        case kRowsLayout: return LayoutContracts();
        case kRowsFixed:
            // A contract table too short for the board gives no rows rather than
            // reading past its end.
            if (count <= kFixedRows[0][1]) break;
            // The order decides the group of each row: 217 follows seven metals, becomes request
            // row 7 and so lands in group 1, row 0. The first range must also keep the highest
            // index, as the length test looks at that one only.
            for (const auto& range : kFixedRows)
                for (int k = range[0]; k <= range[1]; ++k) listed.push_back(k);
            break;
        default: break;
    }
    return listed;
}

void CQhReportPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    popupKind_ = kQuotePopup;
    clientRect = GetLogicalClientRect();
    const CMainFrame* frame = Frame();
    if (!frame) return;
    for (int k : ListedContracts()) rows.push_back(RowRecord(frame->Tables().Contracts()[std::size_t(k)], k));
    rowCount = int(rows.size());
    // Must come before the clamp, whose upper bound would otherwise be -1, below its lower bound.
    if (rowCount == 0) return;
    firstRow = std::clamp(int(pageParam_.firstRow), 0, rowCount - 1);
    if (pageParam_.kind == kListKind) BuildListTable();
    else if (pageParam_.kind == kMetalsKind) BuildMetalsTable();
    else return;
    StartTimer();
}

void CQhReportPageView::BuildListTable() {
    auto* list = new CQhQuoteTable(clientRect);
    list->striped = 1;
    list->keepsChangeTimes = 1;
    list->headingSet = std::uint8_t(std::uint32_t(pageParam_.param) >> 24);
    list->originY = clientRect.top;
    table = list;
    visibleRows = GetVisibleRowCount(clientRect);
    list->BuildColumns(this, visibleRows);
    ResetScrollBar();
    AddObject(list);
    asksFirstRows = false;
    RequestData();
}

void CQhReportPageView::BuildMetalsTable() {
    auto* board = new CQhQuoteTable2(clientRect);
    board->striped = 1;
    board->keepsChangeTimes = 1;
    board->originY = clientRect.top;
    table = board;
    visibleRows = GetVisibleRowCount(clientRect);
    board->BuildColumns(this, visibleRows);
    AddObject(board);
    asksFirstRows = true;
    RequestFirstRows();
}

bool CQhReportPageView::OpenSelected(int how) {
    CMainFrame* frame = Frame();
    if (!frame) return false;
    // With entry text pending, the call counts as handled but opens nothing.
    if (!frame->EntryText().empty()) return true;
    if (rows.empty()) return false;
    const int k = CQhQuoteTable::ContractIndexOf(rows[std::size_t(SelectedRow())]);
    const auto& records = frame->Tables().ContractRecords();
    const auto& contracts = frame->Tables().Contracts();
    if (k < 0 || k >= int(records.size()) || k >= int(contracts.size())) return false;
    // All bits of the mask have to be set: 0x33 passes, 0x30 does not.
    if ((records[std::size_t(k)].flags & kTradedFlags) != kTradedFlags) return false;
    if (contracts[std::size_t(k)].code[3] == 'A') return false;
    // The entry is binary, four index bytes and then how, and may contain zeros, so it has to be
    // read by length and not as a C string.
    std::string entry(sizeof(std::int32_t) + 1, '\0');
    const std::int32_t index = k;
    std::memcpy(entry.data(), &index, sizeof index);
    entry[sizeof index] = char(std::uint8_t(how));
    frame->SetEntryText(entry, kOpenKLine);
    return true;
}
