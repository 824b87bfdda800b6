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
    const LAYOUTSPEC columns[3] = {{LAYOUTSPEC::kStretch, 0, 0}, {LAYOUTSPEC::kPercent | 33, 0, 0},
                                   {LAYOUTSPEC::kPercent | 33, 0, 0}};
    const LAYOUTSPEC rows[2] = {{LAYOUTSPEC::kPercent | 50, 0, 0}, {LAYOUTSPEC::kPercent | 50, 0, 0}};
    LAYOUTCELL cells[kCharts];
    for (int k = 0; k < kCharts; ++k) cells[k] = LAYOUTCELL{3, 1, k % 3, k / 3, 1, 1};
    if (CMainFrame* frame = Frame()) {
        // Records 3 to 8 of the board, counting its first as 0: only when the
        // board really holds them.
        const std::span<const CODEINFO> board = BoardRecords(frame->Tables(), pageParam_.market);
        if (board.size() >= kFirstRecord + kCharts) {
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
    if (!loaded_ || !frame) return;
    for (int k = 0; k < kCharts; ++k) {
        const CODEINFO& c = records_[std::size_t(k)];
        IndexSeries& s = series_[std::size_t(k)];
        CDrawMinuteIndexPrice* panel = panels_[std::size_t(k)];
        panel->divisor = std::max(1, frame->GetBoardDivisor(c.market));
        panel->decimals = CContractTables::GetBoardDecimals(c.market);
        const int points = frame->GetTradingMinutes(c.market) + 1;
        panel->SetPointCount(points);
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
    if (loaded_) SendKeyedMinuteRequest(*this, records_);
}

bool CBigMulIndexPageView::LayoutPage() {
    if (grid_.Columns() < 3 || grid_.Rows() < 2) return true;
    for (int k = 0; k < kCharts; ++k) {
        Rect r = GetCellRect(k % 3, k / 3);
        r.top += kHeadlineHeight;
        r.right -= 5;
        chartRects_[std::size_t(k)] = r;
        panels_[std::size_t(k)]->MoveTo(r.Height() > 0 && r.Width() > 0 ? r : Rect{}, this);
    }
    if (IsWindow()) Invalidate(false);
    return true;
}

LRESULT CBigMulIndexPageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CBasePageView::WindowProc(msg, wParam, lParam);
    if (msg == MwMessage() && lParam)
        TakeReply(ReplyBytes(reinterpret_cast<const std::uint8_t*>(lParam), std::size_t(wParam)));
    return result;
}

void CBigMulIndexPageView::TakeReply(ReplyBytes reply) {
    if (!loaded_ || reply.size() < sizeof(REPLYHEAD) || CDrawObj::ReplySequence(reply) != LastRequest()) return;
    const std::uint16_t type = CDrawObj::ReplyType(reply);
    if (type == kKeyedMinutes) {
        const auto keyed = ReadKeyedMinuteReply(reply, INT16_MAX);
        if (!keyed || keyed->position >= kCharts) return;
        const std::size_t k = std::size_t(keyed->position);
        IndexSeries& s = series_[k];
        ApplyIndexDay(s, keyed->day, IndexLower::None, true);
        const std::int32_t* arrays[] = {s.value.data()};
        SERIESDATA d;
        d.count = s.count;
        d.ref = s.reference;
        d.nArrays = 1;
        d.arrays = arrays;
        panels_[k]->SetData(&d, this);
    } else if ((type & 0xFF00) == 0x0500) {
        std::array<int, kCharts> before{};
        std::array<bool, kCharts> changed{};
        for (int k = 0; k < kCharts; ++k) before[std::size_t(k)] = series_[std::size_t(k)].count;
        for (const IndexPushEntry& e : ReadIndexPush(reply)) {
            if (e.row < 0 || e.row >= kCharts) continue;
            if (MergeIndexPush(series_[std::size_t(e.row)], e)) changed[std::size_t(e.row)] = true;
        }
        for (std::size_t k = 0; k < std::size_t(kCharts); ++k) {
            if (!changed[k]) continue;
            const std::int32_t* arrays[] = {series_[k].value.data()};
            SERIESDATA d;
            d.count = series_[k].count;
            d.first = std::max(0, before[k] - 1);
            d.ref = series_[k].reference;
            d.nArrays = 1;
            d.arrays = arrays;
            panels_[k]->SetData(&d, this);
        }
    } else {
        return;
    }
    InvalidateHeadlines();
}

void CBigMulIndexPageView::InvalidateHeadlines() {
    for (const Rect& r : chartRects_)
        InvalidateLogical(*this, Rect{r.left, r.top - kHeadlineHeight, r.right, r.top});
}

void CBigMulIndexPageView::DrawContents(Dc* dc) {
    if (!loaded_ || !dc) return;
    dc->SetBkMode(TRANSPARENT);
    Font* valueFont = SysFont(20);
    for (std::size_t k = 0; k < std::size_t(kCharts); ++k) {
        const Rect& r = chartRects_[k];
        const int w = r.Width();
        const IndexSeries& s = series_[k];
        int lineTop = r.top;
        {
            FontScope font(dc, SysFont(9));
            const TextMetrics m = dc->GetTextMetrics();
            lineTop = r.top - m.height - m.externalLeading;
            dc->SetTextColor(SysColor(2));
            dc->TextOut(r.left + 10, lineTop, std::string(NameOf(records_[k])));
        }
        if (s.count <= 0) continue;
        const std::int32_t v = s.value[std::size_t(s.count - 1)];
        const std::int32_t ref = s.reference;
        const Color color = SysColor(MoveColorId(v, ref));
        dc->SetTextColor(color);
        DrawHeadlineNumber(dc, r.left + kHeadlineIndent + (w - kHeadlineIndent) * 8 / 16, lineTop, SplitThousandths(v),
                           valueFont);
        DrawHeadlineChange(dc, r.left + kHeadlineIndent + (w - kHeadlineIndent) * 15 / 16, lineTop,
                           (std::int64_t(v) - ref) / 10, v > ref ? 1 : v < ref ? -1 : 0, valueFont, color);
    }
}
