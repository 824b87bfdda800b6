/*
 * Drives a chart that joins the bars of two contracts, sending a separate request for each side.
 * OnInitialUpdate copies the set-up, picks the request words and builds the chart. Layout, zoom
 * and scrolling then go through AskFor, which works out what each side lacks, and
 * SendSideRequests, which builds and sends the requests. The sent flag, state and count of a side
 * carry its progress between these calls, index 0 for A and 1 for B, while the chart holds the
 * received counts. Until the chart exists, nothing is asked for.
 */
#include "analysis/QhTechCompView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "analysis/ContractLookup.h"
#include "analysis/DrawArbitrageChart.h"
#include "analysis/DrawIndicatorPane.h"
#include "draw/DrawInfoBox.h"
#include "frame/MainFrame.h"
#include "session/ByteWriter.h"
#include "session/RequestSequence.h"

using namespace platform;

IMPLEMENT_DYNCREATE(CQhTechCompView, CBasePageView)

namespace {

// Goes into the request words of a side that is named by its table index instead of its key, so it
// has to agree with the body SendSideRequests writes for that side.
constexpr std::uint16_t kTableFlag = 0xC000;

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

std::uint16_t PeriodBase(int period) {
    switch (period) {
        case 1: return 0x9B0;
        case 2: return 0x9C0;
        case 3: return 0x930;
        case 4: return 0x940;
        case 5: return 0x950;
        case 6: return 0x960;
        case 7: return 0x970;
        case 9: return 0x980;
        case 10: return 0x990;
        default: return 0x900;
    }
}

}  // namespace

// The last digit tells the two words apart: 1 for a first request, 2 for later ones. Period 5 with
// the flag 0xC000 gives 0x950 | 0xC000 | 1 = 0xC951, and 0xC952 for older bars. Period 8 is
// handled apart because PeriodBase has no case for it and would answer 0x900.
void CQhTechCompView::SetRequestCodes(int period, std::uint16_t flag, int side) {
    if (side < 0 || side > 1) return;
    if (period == 8) {
        wordBarsOnly[side] = std::uint16_t(0x911 | flag);
        wordOlder[side] = std::uint16_t(0x912 | flag);
        return;
    }
    wordBarsOnly[side] = std::uint16_t(PeriodBase(period) | flag | 1);
    wordOlder[side] = std::uint16_t(PeriodBase(period) | flag | 2);
}

void CQhTechCompView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    setup = TheArbitrageParam();
    // Without a confirmed set-up (a saved screen in a new run) there is nothing to show or ask for.
    if (!setup.valid) return;
    SetRequestCodes(setup.period, arbitrage::IsStockSide(setup.keyA.market) ? 0 : kTableFlag, 0);
    SetRequestCodes(setup.period, arbitrage::IsStockSide(setup.keyB.market) ? 0 : kTableFlag, 1);
    chart = new CDrawArbitrageChart(Rect{}, this);
    AddObject(chart->pricePane);
    AddObject(chart->volumePane);
    AddObject(chart->indicatorPane);
    AddObject(chart);
    AddObject(chart->infoBox);
    // State 4 makes a side's first request use wordBarsOnly; SendSideRequests then moves it to 2,
    // and wordOlder serves from there on.
    requestState[0] = requestState[1] = 4;
    requestSent[0] = requestSent[1] = 0;
    chart->SetContract(nullptr, this);
    const LAYOUTSPEC columns[1] = {{LAYOUTSPEC::kStretch, 0, 0}};
    const bool shown = setup.showKLines != 0;
    // The low byte of the flags is the row's percentage. Shown, rows 1 and 2 take 32 and 33 and
    // leave 35 for the stretching row 0; hidden, row 2 claims all 100.
    const LAYOUTSPEC rows[3] = {{LAYOUTSPEC::kStretch, 0, 0},
                                {LAYOUTSPEC::kPercent | (shown ? 32 : 0), 0, 0},
                                {LAYOUTSPEC::kPercent | (shown ? 33 : 100), 0, 0}};
    const LAYOUTCELL cells[3] = {{0, 3, 0, 0, 1, 1}, {0, 3, 0, 1, 1, 1}, {0, 3, 0, 2, 1, 1}};
    SetLayout(1, 3, columns, rows, cells);
}

bool CQhTechCompView::LayoutPage() {
    if (!chart || grid_.Rows() < 3) return true;
    const Rect top = GetCellRect(0, 0), bottom = GetCellRect(0, 2);
    const Rect rect{top.left, top.top, top.right, bottom.bottom};
    if (rect.Height() <= 0) return false;
    chart->MoveTo(rect, this);
    // The chart covers the three cells as one rectangle and divides it itself, so it is told the
    // share of the two lower rows: 192 and 198 of 600 pixels give 0.32 and 0.33.
    const float h = float(rect.Height());
    chart->SetPanelRatios(float(GetCellRect(0, 1).Height()) / h, float(bottom.Height()) / h, this);
    AskFor(chart->GetBarsNeeded());
    return true;
}

// Counts are negative and capped at 0x7FFF to fit 16 bits. With n = 300 and 120 unpaired bars a
// side gets -180, which the request head carries as 65356; a negative unpaired number counts as
// zero.
void CQhTechCompView::AskFor(int n) {
    if (!chart || n <= 0) return;
    requestCount = std::int16_t(-std::min(n, 0x7FFF));
    bool any = false;
    for (int side = 0; side < 2; ++side) {
        // A side whose unpaired bars already cover the need is not asked.
        const int unpaired = chart->Unpaired(side);
        sideCount[side] = unpaired >= n ? 0 : std::int16_t(-std::min(n - std::max(unpaired, 0), 0x7FFF));
        requestSent[side] = 0;
        any = any || sideCount[side] != 0;
    }
    SendSideRequests();
    if (!any) chart->Combine(this);
}

void CQhTechCompView::SendSideRequests() {
    CMainFrame* frame = Frame();
    if (!chart || !frame) return;
    for (int side = 0; side < 2; ++side) {
        std::int32_t& received = side == 0 ? chart->receivedA : chart->receivedB;
        if (requestSent[side]) continue;
        if (received == -1) sideCount[side] = 0;  // the side's history has ended
        // A side not asked keeps its last reply's count: Left pages on while
        // the other side catches up.
        if (sideCount[side] == 0) {
            requestSent[side] = 1;
            continue;
        }
        const CONTRACTKEY& key = side == 0 ? setup.keyA : setup.keyB;
        int index = -1;
        // A side whose contract is not found is marked as sent but keeps its state, so the next
        // AskFor tries it again with the same word.
        if (!FindContractByKey(frame->Tables(), key, &index)) {
            requestSent[side] = 1;
            continue;
        }
        const std::uint16_t word = requestState[side] == 4 ? wordBarsOnly[side] : wordOlder[side];
        requestState[side] = 2;
        std::uint16_t sequence = NextRequestSequence();
        if (side == 0 && (sequence & 1)) sequence = NextRequestSequence();
        if (side == 0) SetLastRequest(sequence);
        else SetSecondRequest(sequence);
        REQUESTHEAD head;
        head.type = word;
        head.sequence = sequence;
        head.count = std::uint16_t(sideCount[side]);
        ByteWriter out(kRequestSize);
        out.Record(head);
        if (arbitrage::IsStockSide(key.market)) out.Record(key);
        else out.U8(key.market).I32(index).U8(side == 0 ? setup.monthA : setup.monthB).U8(0);
        std::vector<std::uint8_t> bytes = out.Take();
        auto& kept = side == 0 ? requestA : requestB;
        std::copy_n(bytes.begin(), std::min(bytes.size(), kept.size()), kept.begin());
        received = 0;
        frame->SendRequest(bytes, this);
        requestSent[side] = 1;
    }
}

void CQhTechCompView::RequestData() {
    if (!chart) return;
    // State 4 and cleared counts start both sides over. A side left at -1 would have its count
    // zeroed in SendSideRequests and never be asked again.
    requestState[0] = requestState[1] = 4;
    chart->receivedA = chart->receivedB = 0;
    AskFor(chart->SetContract(nullptr, this));
}

void CQhTechCompView::ToggleKLinePanes() {
    if (grid_.Rows() < 3) return;
    grid_.Row(0).flags = LAYOUTSPEC::kStretch;
    const bool hidden = (grid_.Row(1).flags & 0xFF) == 0;
    grid_.Row(1).flags = LAYOUTSPEC::kPercent | (hidden ? 32 : 0);
    grid_.Row(2).flags = LAYOUTSPEC::kPercent | (hidden ? 33 : 100);
    RecalcLayout();
    Invalidate(false);
}

bool CQhTechCompView::OnKeyCommand(UINT vk, UINT repeat, UINT flags) {
    if (CBasePageView::OnKeyCommand(vk, repeat, flags)) return true;
    if (!chart) return false;
    switch (vk) {
        case VK_TAB:
            ToggleKLinePanes();
            return true;
        case VK_LEFT: {
            const int n = chart->TakeBarsReceived();
            // Goes further back only after a full reply: 200 bars against a requestCount of -200
            // ask for 200 more, 150 bars ask for nothing.
            if (n > 0 && n >= std::abs(int(requestCount))) AskFor(n);
            return false;
        }
        case VK_UP:
        case VK_DOWN:
            AskFor(chart->Zoom(vk == VK_UP ? 1 : -1, this));
            return false;
        case VK_F8:
            chart->ToggleMode(this);
            return true;
        default:
            return false;
    }
}
