/*
 * Shows the ticks of one futures contract beside its name, quote and deal tables, and asks for as
 * many ticks as the chart needs. OnInitialUpdate builds the objects and sets state 1; each request
 * then passes through AskFor and SendTickRequest, whether it starts from layout, a key, a new
 * contract or RequestData. The contract's key lives in pageParam_ and is looked up again for each
 * request. requestSent, requestState and requestCount are shared by these methods and decide
 * whether a request goes out, with which word and for how many ticks. If the contract is not found
 * on opening, the chart stays null and no ticks are asked for.
 */
#include "analysis/QhTickPageView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "analysis/ContractLookup.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawTickChart.h"
#include "draw/DrawInfoBox.h"
#include "draw/DrawNameTable.h"
#include "draw/DrawQuoteDetailTable.h"
#include "draw/DrawTickTable.h"
#include "frame/MainFrame.h"
#include "session/ByteWriter.h"
#include "session/RequestSequence.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CQhTickPageView, CBasePageView)

namespace {

constexpr int kRightColumn = 195;
constexpr int kRightColumnMax = 350;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

// The smallest rectangle that holds both; used twice, it joins the three left cells into the
// chart's area.
Rect Span(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

CQhTickPageView::CQhTickPageView() { alternateBackground_ = true; }

// Builds the key from pageParam_ at each call, so a change made by SetStock takes effect with the
// next look-up.
const CODEINFO* CQhTickPageView::LookUpContract(int* index) const {
    CMainFrame* frame = Frame();
    if (!frame) return nullptr;
    CONTRACTKEY key;
    key.market = pageParam_.market;
    std::memcpy(key.code, pageParam_.code, sizeof key.code);
    return FindContractByKey(frame->Tables(), key, index);
}

void CQhTickPageView::SetRequestCodes() {
    wordFirst = 0x89A3;
    wordOlder = 0x89A2;
    wordBarsOnly = 0x89A1;
}

void CQhTickPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    CMainFrame* frame = Frame();
    int index = -1;
    const CODEINFO* found = LookUpContract(&index);
    // Leaving here, or below on a zero kind, keeps chart null. The tables are created together
    // with the chart, so the other methods test only the chart before using them.
    if (!frame || !found || index < 0 || std::size_t(index) >= frame->Tables().ContractRecords().size()) return;
    contractIndex = index;
    contractKind = char(frame->Tables().ContractRecords()[std::size_t(index)].flags);
    if (contractKind == 0) return;
    const CODEINFO contract = *found;
    const int period = pageParam_.param & 0xFF;
    SetRequestCodes();
    chart = new CDrawTickChart(GetLogicalClientRect(), this, &contract, contractKind, period);
    nameTable = new CDrawNameTable(Rect{0, 0, kRightColumn, 30});
    detailTable = new CDrawQuoteDetailTable(Rect{0, 0, kRightColumn, 300});
    dealList = new CDrawTickTable(Rect{0, 0, kRightColumn, 200});
    AddObject(chart->pricePane);
    AddObject(chart->volumePane);
    AddObject(chart);
    const std::span<const CODEINFO> one(&contract, 1);
    nameTable->kind = contractKind;
    nameTable->Setup(this);
    nameTable->SetCodeRecords(one, this);
    AddObject(nameTable);
    detailTable->kind = contractKind;
    detailTable->SetCodeRecords(one, this);
    detailTable->Setup(this);
    AddObject(detailTable);
    dealList->kind = contractKind;
    dealList->SetCodeRecords(one, this);
    dealList->Setup(this);
    AddObject(dealList);
    AddObject(chart->infoBox);
    chart->kind = chart->pricePane->kind = chart->volumePane->kind = chart->infoBox->kind = contractKind;
    requestSent = 0;
    requestState = 1;
    // Column 1 starts with no width and gets one in LayoutPage; its cell spans all three rows. Row
    // 1 takes 28 percent, row 2 none, and the stretching row 0 the rest.
    const LAYOUTSPEC columns[2] = {{LAYOUTSPEC::kStretch, 0, 0}, {0, 0, 0}};
    const LAYOUTSPEC rows[3] = {{LAYOUTSPEC::kStretch, 0, 0}, {LAYOUTSPEC::kPercent | 28, 0, 0},
                                {LAYOUTSPEC::kPercent | 0, 0, 0}};
    const LAYOUTCELL cells[4] = {{3, 1, 0, 0, 1, 1}, {3, 1, 1, 0, 1, 3}, {3, 1, 0, 1, 1, 1}, {3, 1, 0, 2, 1, 1}};
    SetLayout(2, 3, columns, rows, cells);
}

// State 1 sends wordFirst, 4 wordBarsOnly and 3 nothing at all; otherwise wordOlder goes out.
// requestSent is set only at the end, so a failed look-up leaves the request due for the next
// call.
void CQhTickPageView::SendTickRequest() {
    if (!chart || requestSent || requestState == 3) return;
    CMainFrame* frame = Frame();
    if (!frame) return;
    int index = -1;
    if (!LookUpContract(&index) || index < 0) return;
    contractIndex = index;
    std::uint16_t word = wordOlder;
    if (requestState == 1) word = wordFirst;
    else if (requestState == 4) word = wordBarsOnly;
    // The opening states serve for one request; in state 2 the following ones ask for older ticks.
    if (requestState == 1 || requestState == 4) requestState = 2;
    const std::uint16_t sequence = NextRequestSequence();
    SetLastRequest(sequence);
    REQUESTHEAD head;
    head.type = word;
    head.sequence = sequence;
    head.count = std::uint16_t(requestCount);
    ByteWriter out(kRequestSize);
    out.Record(head).U8(pageParam_.market).I32(contractIndex).U8(0).U8(0);
    std::vector<std::uint8_t> bytes = out.Take();
    std::copy_n(bytes.begin(), std::min(bytes.size(), request.size()), request.begin());
    frame->SendRequest(bytes, this);
    requestSent = 1;
}

// A need of zero or less changes nothing, and state 0 keeps the current state. The count is stored
// negative and capped to fit 16 bits: a need of 240 becomes -240, or 65296 in the request head.
// Clearing requestSent is what lets SendTickRequest act again.
void CQhTickPageView::AskFor(int needed, int state) {
    if (needed <= 0) return;
    if (state) requestState = state;
    requestCount = std::int16_t(-std::min(needed, 0x7FFF));
    requestSent = 0;
    SendTickRequest();
}

void CQhTickPageView::RequestData() {
    if (!chart) return;
    int index = -1;
    const CODEINFO* contract = LookUpContract(&index);
    if (!contract) return;
    const CODEINFO copy = *contract;
    const int needed = chart->SetContract(&copy, this);
    // State 1 also lifts a state 3, which would otherwise block the request.
    AskFor(needed > 0 ? needed : chart->GetBarsNeeded(), 1);
}

bool CQhTickPageView::LayoutPage() {
    if (!chart || grid_.Columns() < 2 || grid_.Rows() < 3) return true;
    const int sizeClass = GetPaneSizeClass();
    int width = grid_.Column(1).size;
    // Size class 0 drops the right column. In classes 1 and 20 a width outside 195 to 350 falls
    // back to 195, so 120 and 400 both become 195 while 260 stays; other classes keep what the
    // grid has.
    if (sizeClass == 0) width = 0;
    else if ((sizeClass == 1 || sizeClass == 20) && (width < kRightColumn || width > kRightColumnMax))
        width = kRightColumn;
    dealList->widthMode = CDrawTable::kWidthAtLeastColumns;
    // The cells read below come from the grid, so a new width must be worked into it first.
    if (grid_.Column(1).size != width) {
        grid_.Column(1).size = width;
        grid_.Recalc(GetLogicalClientRect());
    }
    const Rect chartRect = Span(Span(GetCellRect(0, 0), GetCellRect(0, 1)), GetCellRect(0, 2));
    chart->MoveTo(chartRect, this);
    // The lower panel's share is row 1's height over the whole chart, 168 of 600 pixels being
    // 0.28; the floor of 1 prevents a division by zero.
    chart->SetPanelRatio(float(GetCellRect(0, 1).Height()) / float(std::max(1, chartRect.Height())), this);
    const Rect right = GetCellRect(1, 0);
    if (right.IsEmpty()) {
        // Without a column the tables shrink to an empty rectangle at the chart's top right corner
        // and so take up no space on the page.
        for (CDrawObj* table : {static_cast<CDrawObj*>(nameTable), static_cast<CDrawObj*>(detailTable),
                                static_cast<CDrawObj*>(dealList)})
            table->position = table->bounds = Rect{chartRect.right, chartRect.top, chartRect.right, chartRect.top};
    } else {
        // Each top is read back from the table just moved, so the order of the moves matters. With
        // heights of 30 and 300 in a column from 0 to 600, the deal list gets 330 to 600; in a
        // shorter column its height stops at zero instead of turning negative.
        int top = right.top;
        nameTable->MoveTo(Rect{right.left, top, right.right, top + nameTable->position.Height()}, this);
        top = nameTable->position.bottom;
        detailTable->MoveTo(Rect{right.left, top, right.right, top + detailTable->position.Height()}, this);
        top = detailTable->position.bottom;
        dealList->MoveTo(Rect{right.left, top, right.right, std::max(top, right.bottom)}, this);
    }
    // Passing state 0 keeps the request's stage: the first layout sends the first request, later
    // ones ask for older ticks.
    if (requestState != 3) AskFor(chart->GetBarsNeeded(), 0);
    return true;
}

bool CQhTickPageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    if (!chart) return false;
    switch (vk) {
        case VK_PRIOR:
        case VK_NEXT: {
            CMainFrame* frame = Frame();
            if (!frame) return false;
            // The length is given because the code field need not end in a zero byte.
            const std::string_view code(pageParam_.code, sizeof pageParam_.code);
            const CODEINFO* other = vk == VK_PRIOR ? frame->PrevCodeRecord(code, pageParam_.market, 1)
                                                   : frame->NextCodeRecord(code, pageParam_.market, 1);
            if (!other) return false;
            SetStock(other);
            return true;
        }
        case VK_LEFT: {
            const int n = chart->TakeBarsReceived();
            // Only a reply as large as the request suggests older ticks remain: 240 received for a
            // count of -240 ask for 240 more, 100 do not.
            if (n > 0 && n >= std::abs(int(requestCount))) AskFor(n, 0);
            return false;
        }
        case VK_UP:
        case VK_DOWN:
            AskFor(chart->Zoom(vk == VK_UP ? 1 : -1, this), 0);
            return false;
        default:
            return false;
    }
}

// A key without a record leaves the page on its present contract.
void CQhTickPageView::SetStock(const CONTRACTKEY& key) {
    CMainFrame* frame = Frame();
    if (!frame) return;
    if (const CODEINFO* c = frame->FindCodeRecord(std::string_view(key.code, sizeof key.code), key.market, 1)) SetStock(c);
}

void CQhTickPageView::SetStock(const CODEINFO* contract) {
    if (!contract || !chart) return;
    const CODEINFO copy = *contract;
    // The page's key has to change before AskFor runs, since SendTickRequest looks the contract up
    // by it and would otherwise ask for the previous one's ticks.
    pageParam_.market = copy.market;
    std::memcpy(pageParam_.code, copy.code, sizeof pageParam_.code);
    const int needed = chart->SetContract(&copy, this);
    const std::span<const CODEINFO> one(&copy, 1);
    nameTable->SetCodeRecords(one, this);
    detailTable->SetCodeRecords(one, this);
    dealList->SetCodeRecords(one, this);
    Invalidate(false);
    AskFor(needed, 1);
}
