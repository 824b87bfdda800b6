/*
 * Shows a grid of index charts, three across and two down, for consecutive records of the page's
 * board. Opening the page copies the records, prepares one price panel and one series per chart,
 * and requests all of them together. WindowProc hands each reply to TakeReply, which merges it
 * into the page's series and gives the changed one to its panel. The page draws the headlines
 * itself from the records and series. Until the board holds enough records, nothing is requested
 * or drawn.
 */
#include "intraday/BigMulIndexPageView.h"

#include <algorithm>

#include "frame/MainFrame.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/Headline.h"
#include "intraday/IndexPageParts.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "resource/SysControl.h"
#include "session/ContractTables.h"

using namespace platform;
using namespace intraday;

IMPLEMENT_DYNCREATE(CBigMulIndexPageView, CBasePageView)

namespace {

// Counted from 0, so the board's first three records are left out.
constexpr std::size_t kFirstRecord = 3;
constexpr std::uint16_t kKeyedMinutes = 0x0D00;

}  // namespace

void CBigMulIndexPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    alternateBackground_ = true;
    for (CDrawMinuteIndexPrice*& panel : panels_) {
        panel = new CDrawMinuteIndexPrice(Rect{}, Rect{60, 10, 0, 10}, false);
        AddObject(panel);
    }
    // The second and third columns take 33 percent each, and the stretching first one gets what is
    // left.
    const LAYOUTSPEC columns[3] = {{LAYOUTSPEC::kStretch, 0, 0}, {LAYOUTSPEC::kPercent | 33, 0, 0},
                                   {LAYOUTSPEC::kPercent | 33, 0, 0}};
    const LAYOUTSPEC rows[2] = {{LAYOUTSPEC::kPercent | 50, 0, 0}, {LAYOUTSPEC::kPercent | 50, 0, 0}};
    LAYOUTCELL cells[kCharts];
    // Charts run left to right, then down: chart 4 goes to column 1 of row 1. LayoutPage uses the
    // same formula, so the two must change together.
    for (int k = 0; k < kCharts; ++k) cells[k] = LAYOUTCELL{3, 1, k % 3, k / 3, 1, 1};
    if (CMainFrame* frame = Frame()) {
        // Records 3 to 8 of the board, counting its first as 0: only when the
        // board really holds them.
        const std::span<const CODEINFO> board = BoardRecords(frame->Tables(), pageParam_.market);
        if (board.size() >= kFirstRecord + kCharts) {
            // Copies the records, so the page keeps its own after the span is gone.
            records_.assign(board.begin() + kFirstRecord, board.begin() + kFirstRecord + kCharts);
            loaded_ = true;
        }
    }
    SetLayout(3, 2, columns, rows, cells);
    InitCharts();
    RequestData();
}

void CBigMulIndexPageView::InitCharts() {
    CMainFrame* frame = Frame();
    // Without records there is nothing to index, and the panels keep the state they were built
    // with.
    if (!loaded_ || !frame) return;
    for (int k = 0; k < kCharts; ++k) {
        const CODEINFO& c = records_[std::size_t(k)];
        IndexSeries& s = series_[std::size_t(k)];
        CDrawMinuteIndexPrice* panel = panels_[std::size_t(k)];
        // A board divisor of 0 or less becomes 1, which keeps the panel from dividing by zero.
        panel->divisor = std::max(1, frame->GetBoardDivisor(c.market));
        panel->decimals = CContractTables::GetBoardDecimals(c.market);
        const int points = frame->GetTradingMinutes(c.market) + 1;
        panel->SetPointCount(points);
        // Allocates only for a new number of points; Clear then drops the old minutes in either
        // case, before the new reference is set.
        if (s.PointCount() != points) s.Allocate(points);
        s.Clear();
        s.reference = c.referencePrice;
        SERIESDATA empty;
        empty.ref = s.reference;
        panel->SetData(&empty, this);
    }
    if (IsWindow()) Invalidate(false);
}

void CBigMulIndexPageView::RequestData() {
    // One request carries all the records, so their order fixes the position that a reply names.
    if (loaded_) SendKeyedMinuteRequest(*this, records_);
}

bool CBigMulIndexPageView::LayoutPage() {
    // Returns before reading cells that a grid of fewer columns or rows does not have.
    if (grid_.Columns() < 3 || grid_.Rows() < 2) return true;
    for (int k = 0; k < kCharts; ++k) {
        Rect r = GetCellRect(k % 3, k / 3);
        // The headline's strip is cut off the top of the cell, so the stored rectangle is the
        // chart alone and the headline lies above it.
        r.top += kHeadlineHeight;
        r.right -= 5;
        chartRects_[std::size_t(k)] = r;
        // A cell too small for the headline and margin would give a negative size, so the panel
        // gets an empty rectangle instead.
        panels_[std::size_t(k)]->MoveTo(r.Height() > 0 && r.Width() > 0 ? r : Rect{}, this);
    }
    if (IsWindow()) Invalidate(false);
    return true;
}

LRESULT CBigMulIndexPageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The base class sees the message before the page does, and its result is returned whatever
    // the page makes of the reply.
    const LRESULT result = CBasePageView::WindowProc(msg, wParam, lParam);
    if (msg == MwMessage() && lParam)
        TakeReply(ReplyBytes(reinterpret_cast<const std::uint8_t*>(lParam), std::size_t(wParam)));
    return result;
}

void CBigMulIndexPageView::GiveSeries(int k, int first) {
    const IndexSeries& s = series_[std::size_t(k)];
    // A local array of one pointer into the series: d.arrays must not be used after this method
    // returns.
    const std::int32_t* arrays[] = {s.value.data()};
    SERIESDATA d;
    d.count = s.count;
    d.first = first;
    d.ref = s.reference;
    d.nArrays = 1;
    d.arrays = arrays;
    panels_[std::size_t(k)]->SetData(&d, this);
}

void CBigMulIndexPageView::TakeReply(ReplyBytes reply) {
    // Short replies are dropped before their head is read, and so are those that do not answer the
    // latest request.
    if (!loaded_ || reply.size() < sizeof(REPLYHEAD) || CDrawObj::ReplySequence(reply) != LastRequest()) return;
    const std::uint16_t type = CDrawObj::ReplyType(reply);
    if (type == kKeyedMinutes) {
        const auto keyed = ReadKeyedMinuteReply(reply, INT16_MAX);
        // An unreadable reply or a position beyond the charts is dropped before it can index
        // series_.
        if (!keyed || keyed->position >= kCharts) return;
        ApplyIndexDay(series_[std::size_t(keyed->position)], keyed->day, IndexLower::None, true);
        // A day reply replaces the whole series, so the panel is updated from index 0.
        GiveSeries(keyed->position, 0);
    } else if ((type & 0xFF00) == 0x0500) {
        // A push may touch several charts; the callback runs with a chart and its first changed
        // index, so the panel can start there.
        MergeChartPushes(reply, series_, [this](int k, int first) { GiveSeries(k, first); });
    } else {
        return;
    }
    // SetData serves the panels alone; the headline texts belong to the page and would keep the
    // old value without this.
    InvalidateHeadlines();
}

void CBigMulIndexPageView::InvalidateHeadlines() {
    // Without the namespace the call would find this method itself, which takes no arguments, and
    // not compile.
    intraday::InvalidateHeadlines(*this, chartRects_, kHeadlineHeight);
}

void CBigMulIndexPageView::DrawContents(Dc* dc) {
    if (!loaded_ || !dc) return;
    dc->SetBkMode(TRANSPARENT);
    for (std::size_t k = 0; k < std::size_t(kCharts); ++k) {
        const Rect& r = chartRects_[k];
        // Positions are sixteenths of the width after the indent: with w at 320 the second text
        // lies 160 and the third 300 pixels past the indent.
        const int w = r.Width() - kHeadlineIndent;
        DrawIndexHeadline(dc, r, records_[k], series_[k], r.left + 10, r.left + kHeadlineIndent + w * 8 / 16,
                          r.left + kHeadlineIndent + w * 15 / 16);
    }
}
