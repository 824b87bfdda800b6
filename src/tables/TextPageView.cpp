/*
 * Shows a single text object on a page and drives it with one quote request for a fixed set of
 * contracts. RequestData rebuilds the rows, then sends their keys under a fresh sequence number;
 * with no rows or no frame it gives the text an empty answer instead. Enter on the bulletin runs
 * the same path again, while other keys are turned into scrolling. Printing uses the same text
 * object, page by page.
 */
#include "tables/TextPageView.h"

#include <cstring>

#include "draw/DrawText.h"
#include "frame/MainFrame.h"
#include "platform/Messages.h"
#include "platform/Print.h"
#include "resource/SysControl.h"
#include "session/ByteWriter.h"
#include "session/RequestSequence.h"
#include "tables/ScrollKeys.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CTextPageView, CBasePageView)

namespace {

constexpr int kPageFont = 5, kPageColor = 53;
constexpr int kTextFont = 6, kTextColor = 54;
constexpr std::int32_t kIndexRowsBit = 0x8000;

// The metals board, as the futures page lists it: off-floor, on-floor, then
// premium or discount, seven metals each.
constexpr int kFixedRows[][2] = {{224, 230}, {217, 223}, {196, 202}};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

}  // namespace

CTextPageView::CTextPageView() = default;

void CTextPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    titleFont_ = SysFont(kPageFont);
    titleColor_ = SysColor(kPageColor);
    text_ = new CDrawText(GetLogicalClientRect(), SysFont(kTextFont), SysColor(kTextColor));
    AddObject(text_);
    RequestData();
}

void CTextPageView::BuildRows() {
    rows.clear();
    const CMainFrame* frame = Frame();
    if (!frame) return;
    const auto& contracts = frame->Tables().Contracts();
    // A contract table too short for the board gives no rows rather than
    // reading past its end.
    if (int(contracts.size()) <= kFixedRows[0][1]) return;
    // Three ranges of seven give the 21 rows. The first range ends highest, at 230, so the single
    // size check above covers the other two as well.
    for (const auto& range : kFixedRows) {
        for (int k = range[0]; k <= range[1]; ++k) {
            // A copy, because the next lines overwrite the first four code bytes with the row's
            // index; the shared contract table must keep its codes.
            CODEINFO row = contracts[std::size_t(k)];
            const std::int32_t index = k;
            std::memcpy(row.code, &index, sizeof index);
            rows.push_back(row);
        }
    }
}

std::vector<std::uint8_t> CTextPageView::BuildRequest(std::uint16_t sequence) const {
    ByteWriter out(sizeof(REQUESTHEAD) + rows.size() * sizeof(CONTRACTKEY));
    REQUESTHEAD head;
    head.type = (pageParam_.kind & kIndexRowsBit) ? kFuturesQuoteRequest : kQuoteRequest;
    head.sequence = sequence;
    head.count = std::uint16_t(rows.size());
    out.Record(head);
    // Sends just the leading bytes of each row, so CODEINFO must begin with the same layout as
    // CONTRACTKEY: the market, then the code bytes that now hold the index.
    for (const CODEINFO& row : rows) out.Bytes(&row, sizeof(CONTRACTKEY));
    return out.Take();
}

void CTextPageView::RequestData() {
    BuildRows();
    CMainFrame* frame = Frame();
    if (rows.empty() || !frame) {
        // Nothing to ask: the bulletin still shows.
        if (text_) text_->OnData({}, this);
        return;
    }
    const std::uint16_t sequence = NextRequestSequence();
    // Stored before sending, so the number is in place by the time an answer can arrive.
    SetLastRequest(sequence);
    std::vector<std::uint8_t> request = BuildRequest(sequence);
    frame->SendRequest(request, this);
}

bool CTextPageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    if (vk == VK_RETURN) {
        if (pageParam_.param != kBulletinParam) return false;
        RequestData();
        return true;
    }
    const std::optional<ScrollCodes> codes = ScrollCodesForKey(vk);
    if (!codes) return false;
    OnScroll(codes->horizontal, codes->vertical);
    return true;
}

bool CTextPageView::OnScrollCommand(UINT code, UINT pos, Wnd* bar) {
    View::OnVScroll(code, pos, bar);
    return true;
}

void CTextPageView::OnPageSize(int width, int height, bool resized) {
    if (!resized) SetScrollSizes(MM_TEXT, Size{width, height});
}

// The framework ends a job of unknown length after page 1; the text decides
// itself when it has printed its last line.
void CTextPageView::OnPrepareDC(Dc& dc, PrintInfo* info) {
    // Read before the base call, which can change the flag. Page 1 is then forced to continue, and
    // later pages get back the value they came in with.
    const bool continuing = info ? info->continuePrinting : false;
    View::OnPrepareDC(dc, info);
    if (info) info->continuePrinting = info->currentPage == 1 ? true : continuing;
}

void CTextPageView::OnPrint(Dc& dc, PrintInfo* info) {
    if (text_) text_->DrawPage(&dc, info);
}
