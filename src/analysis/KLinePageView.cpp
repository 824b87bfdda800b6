/*
 * Runs a page with one contract's chart: keys, layouts and changes of contract or period end up as
 * bar requests built in one shared buffer. Needs enter through AskForBars, AskForOlderBars or
 * StartOver, which write the count and clear requestSent before SendBarRequest picks the word from
 * requestState and sends. WindowProc hands replies to OnBarReply, which frees the slot held by
 * outstanding_ and issues what was put off meanwhile. The chart must exist before anything is
 * asked.
 */
#include "analysis/KLinePageView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "analysis/BarSeries.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawKLineChart.h"
#include "draw/DrawNameTable.h"
#include "frame/MainFrame.h"
#include "platform/Messages.h"
#include "session/RequestSequence.h"

using namespace platform;

namespace {

// The seven body bytes start here and end the buffer exactly: 12 + 7 = 19, which is kRequestSize.
constexpr std::size_t kBodyOffset = 12;
constexpr std::uint16_t kFuturesWords = 0x8000;

void Put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
}

}  // namespace

CMainFrame* CKLinePageView::Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

Rect CKLinePageView::Span(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

const CODEINFO* CKLinePageView::FindContract(const CONTRACTKEY& key) {
    CMainFrame* frame = Frame();
    return frame ? frame->FindCodeRecord(std::string_view(key.code, sizeof key.code), key.market, 1) : nullptr;
}

bool CKLinePageView::StartWithDescribedContract(CODEINFO& contract) {
    CBasePageView::OnInitialUpdate();
    CMainFrame* frame = Frame();
    if (!frame) return false;
    const CODEINFO* found =
        frame->FindCodeRecord(std::string_view(pageParam_.code, sizeof pageParam_.code), pageParam_.market, 1);
    if (!found) return false;
    contract = *found;
    return true;
}

void CKLinePageView::AddStockChartAndName(const CODEINFO& contract, int indicator, int period) {
    chart = new CDrawKLineChart(Rect{}, this, &contract, indicator, period, 0, 0);
    for (CDrawObj* object : {static_cast<CDrawObj*>(chart->pricePane), static_cast<CDrawObj*>(chart->volumePane),
                             static_cast<CDrawObj*>(chart->indicatorPane), static_cast<CDrawObj*>(chart)})
        AddObject(object);
    nameTable = new CDrawNameTable(Rect{0, 0, kSideColumn, 30});
    nameTable->Setup(this);
    nameTable->SetCodeRecords(std::span<const CODEINFO>(&contract, 1), this);
    AddObject(nameTable);
}

// Wraps instead of clamping: 11 becomes 1, not 10, which lets F8 step from the last period back to
// the first.
int CKLinePageView::LimitPeriod(int period) const { return period < 1 || period > 10 ? 1 : period; }

void CKLinePageView::SetRequestCodes(int period) {
    const std::uint16_t futures = IsFuturesPage() ? kFuturesWords : 0;
    wordFirst = bars::RequestWord(period, bars::kFirstReply) | futures;
    wordBarsOnly = bars::RequestWord(period, bars::kBarsOnly) | futures;
    wordOlder = bars::RequestWord(period, bars::kOlderBars) | futures;
}

// Packs three bytes under a top byte that is kept: period 2, series 1 and indicator 3 give
// 0x030102 in the lower 24 bits.
void CKLinePageView::StoreParam(int period, int indicator, int series) {
    pageParam_.param = std::int32_t((std::uint32_t(pageParam_.param) & 0xFF000000u) | std::uint32_t(period & 0xFF) |
                                    (std::uint32_t(series & 0xFF) << 8) | (std::uint32_t(indicator & 0xFF) << 16));
}

void CKLinePageView::InstallGrid(int row1Percent, int row2Percent, int sideWidth) {
    const LAYOUTSPEC columns[2] = {{LAYOUTSPEC::kStretch, 0, 0}, {0, sideWidth, sideWidth}};
    const LAYOUTSPEC rows[3] = {{LAYOUTSPEC::kStretch, 0, 0},
                                {LAYOUTSPEC::kPercent | row1Percent, 0, 0},
                                {LAYOUTSPEC::kPercent | row2Percent, 0, 0}};
    const LAYOUTCELL cells[4] = {{3, 1, 0, 0, 1, 1}, {3, 1, 1, 0, 1, 3}, {3, 1, 0, 1, 1, 1}, {3, 1, 0, 2, 1, 1}};
    SetLayout(2, 3, columns, rows, cells);
}

std::int16_t CKLinePageView::RequestCount() const {
    std::int16_t n = 0;
    std::memcpy(&n, &request[4], 2);
    return n;
}

// The count travels negated: 300 is stored as -300, bytes D4 FE. The clamp keeps the negation
// inside 16 bits, and whoever reads RequestCount must take the absolute value.
void CKLinePageView::SetRequestCount(int n) { Put16(&request[4], std::uint16_t(std::int16_t(-std::clamp(n, 0, 0x7FFF)))); }

bool CKLinePageView::WriteRequestBody(std::uint8_t* body) {
    body[0] = pageParam_.market;
    std::memcpy(body + 1, pageParam_.code, sizeof pageParam_.code);
    return true;
}

void CKLinePageView::SendBarRequest() {
    if (requestSent || requestState == kNoRequests || !chart) return;
    CMainFrame* frame = Frame();
    if (!frame) return;
    std::uint8_t body[7] = {};
    // A contract the tables no longer hold is not asked for under another's name.
    if (!WriteRequestBody(body)) return;
    std::int32_t word = wordOlder;
    if (requestState == kFirstDue) word = HasSeries() ? wordBarsOnly : wordFirst;
    else if (requestState == kPeriodChanged) word = wordBarsOnly;
    // The due state is used up only once the body is written; a body that fails above leaves it
    // for the next try.
    requestState = kFollowing;
    std::uint16_t sequence = NextRequestSequence();
    if (IsFuturesPage() && (sequence & 1)) sequence = NextRequestSequence();
    SetLastRequest(sequence);
    Put16(&request[0], std::uint16_t(word));
    Put16(&request[2], sequence);
    std::memcpy(&request[kBodyOffset], body, sizeof body);
    std::vector<std::uint8_t> bytes(request.begin(), request.end());
    frame->SendRequest(bytes, this);
    requestSent = 1;
    outstanding_ = true;
    barSequence_ = sequence;
}

// A need that must wait is kept as a flag, not a number: n may be stale when the reply comes, so
// OnBarReply asks the chart again. The buffer's count is left alone too, since AskForOlderBars
// compares it with what arrived.
void CKLinePageView::AskForBars(int n) {
    if (n <= 0 || requestState == kNoRequests) return;
    if (outstanding_) {
        needDeferred_ = true;
        return;
    }
    SetRequestCount(n);
    requestSent = 0;
    SendBarRequest();
}

// Clearing outstanding_ abandons the request in flight: its late reply is then ignored or fails
// the sequence check. With nothing needed the state stays set, so the next AskForBars still sends
// the word that belongs to it.
void CKLinePageView::StartOver(int needed, int state) {
    requestState = state;
    outstanding_ = olderDeferred_ = needDeferred_ = false;
    if (needed <= 0) return;
    SetRequestCount(needed);
    requestSent = 0;
    SendBarRequest();
}

void CKLinePageView::AskForOlderBars() {
    if (outstanding_) {
        olderDeferred_ = true;
        return;
    }
    const int n = chart->TakeBarsReceived();
    // Fewer bars than asked for end the paging: 300 asked and 180 received stops here, while 300
    // received asks for 300 more.
    if (n <= 0 || n < std::abs(int(RequestCount()))) return;
    SetRequestCount(n);
    requestSent = 0;
    SendBarRequest();
}

void CKLinePageView::OnBarReply(ReplyBytes reply) {
    if (!outstanding_ || reply.size() < 4) return;
    // The mask drops the futures bit, so 0x8911 and 0x0911 both pass as bar replies; the sequence
    // then tells the current request's reply from an earlier one's.
    const std::uint16_t type = CDrawObj::ReplyType(reply) & 0x0FFF;
    if ((type & 0xFF00) != 0x0900 || CDrawObj::ReplySequence(reply) != barSequence_) return;
    outstanding_ = false;
    // Left is served first and takes a layout's or zoom's need with it, so one reply leads to one
    // follow-up at most.
    if (olderDeferred_) {
        olderDeferred_ = needDeferred_ = false;
        AskForOlderBars();
    } else if (needDeferred_) {
        needDeferred_ = false;
        AskForBars(chart->GetBarsNeeded());
    }
}

LRESULT CKLinePageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CBasePageView::WindowProc(msg, wParam, lParam);
    // The base page has handled the message by now, and the follow-up is sized from the chart's
    // state after that. wParam is the length and lParam points to the bytes.
    if (msg == MwMessage() && lParam && chart)
        OnBarReply(ReplyBytes(reinterpret_cast<const std::uint8_t*>(lParam), std::size_t(wParam)));
    return result;
}

void CKLinePageView::RequestData() {
    if (!chart || chart->contract.empty() || requestState == kNoRequests) return;
    // A copy, because the source sits inside the chart that SetContract is about to change.
    const CODEINFO record = chart->contract[0];
    const int n = chart->SetContract(&record, this);
    OnChartRestart(record);
    StartOver(std::max(n, chart->GetBarsNeeded()), kFirstDue);
}

int CKLinePageView::SideColumnWidth(int sizeClass, int width) const {
    if (sizeClass == 0) return 0;
    // Class 1 resets a width outside 195..350 to 195, so both 100 and 400 become 195 while 250
    // stays.
    if (sizeClass == 1 && (width < kSideColumn || width > kSideColumnMax)) return kSideColumn;
    return width;
}

void CKLinePageView::HideObject(CDrawObj* object, const Rect& chartRect) {
    if (!object) return;
    object->position = object->bounds = Rect{chartRect.right, chartRect.top, chartRect.right, chartRect.top};
}

bool CKLinePageView::LayoutPage() {
    if (!chart || grid_.Columns() < 2 || grid_.Rows() < 3) return true;
    const int sizeClass = GetPaneSizeClass();
    const int width = SideColumnWidth(sizeClass, grid_.Column(1).size);
    // The grid is recalculated before any cell is read, or the chart would be placed by the old
    // column width.
    if (width != grid_.Column(1).size) {
        grid_.Column(1).size = width;
        grid_.Recalc(GetLogicalClientRect());
    }
    const Rect chartRect = Span(GetCellRect(0, 0), GetCellRect(0, 2));
    if (chartRect.Height() <= 0) return true;
    chart->MoveTo(chartRect, this);
    const float height = float(chartRect.Height());
    chart->SetPanelRatios(float(GetCellRect(0, 1).Height()) / height, float(GetCellRect(0, 2).Height()) / height,
                          this);
    // Asked after the move, so that the chart counts its missing bars at the new size.
    if (requestState != kNoRequests) AskForBars(chart->GetBarsNeeded());
    const Rect column = GetCellRect(1, 0);
    if (column.Width() <= 0) HideSideObjects(chartRect);
    else PlaceSideObjects(Span(column, GetCellRect(1, 2)), sizeClass);
    return true;
}

bool CKLinePageView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    CMainFrame* frame = Frame();
    // Typing 08 and Enter counts as F8; vk is rewritten before the base page sees it.
    if (vk == VK_RETURN && TurnsEntryIntoF8() && frame && frame->EntryText() == "08") {
        frame->ClearEntry();
        vk = VK_F8;
    }
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    if (!chart) return false;
    switch (vk) {
        case VK_PRIOR:
        case VK_NEXT: {
            if (!frame) return false;
            const std::string_view code(pageParam_.code, sizeof pageParam_.code);
            const CODEINFO* other = vk == VK_PRIOR ? frame->PrevCodeRecord(code, pageParam_.market, 1)
                                                   : frame->NextCodeRecord(code, pageParam_.market, 1);
            if (!other) return false;
            SetStock(other);
            return true;
        }
        // Left, Up and Down act but still report false, so to the caller they look unhandled.
        case VK_LEFT:
            AskForOlderBars();
            return false;
        case VK_UP:
        case VK_DOWN:
            AskForBars(chart->Zoom(vk == VK_UP ? 1 : -1, this));
            return false;
        case VK_F8:
            SetPeriod(Period() + 1);
            return true;
        default:
            return false;
    }
}

void CKLinePageView::SetStock(const CONTRACTKEY& key) {
    if (const CODEINFO* record = FindContract(key)) SetStock(record);
}

void CKLinePageView::SetStock(const CODEINFO* record) {
    if (!record || !chart) return;
    const CODEINFO copy = *record;
    pageParam_.market = copy.market;
    std::memcpy(pageParam_.code, copy.code, sizeof pageParam_.code);
    const int n = chart->SetContract(&copy, this);
    SetSideContracts(copy);
    StartOver(n, kFirstDue);
    Invalidate(false);
}

void CKLinePageView::SetPeriod(int period) {
    if (!chart) return;
    period = LimitPeriod(period);
    // The words must fit the new period before StartOver, which may send at once.
    SetRequestCodes(period);
    pageParam_.param = (pageParam_.param & ~0xFF) | period;
    const int n = chart->SetPeriod(period, nullptr, this);
    StartOver(n, kPeriodChanged);
    Invalidate(false);
}
