/*
 * Shows two index charts, each a price panel over a volume panel, fed from series that the page
 * itself owns. Opening the page copies both index records, sets up the panels and sends one
 * request for both. Replies come in through WindowProc to TakeReply, which updates a series, and
 * GiveSeries then passes it to that chart's panels. The headlines are drawn by the page from the
 * same series, so they need their own repaint after each change. Without both records the page
 * sends nothing and ignores replies.
 */
#include "intraday/BigMainIndexPageView.h"

#include <algorithm>
#include <cmath>

#include "frame/MainFrame.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteVolume.h"
#include "intraday/Headline.h"
#include "intraday/IndexPageParts.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "resource/SysControl.h"
#include "session/ContractTables.h"

using namespace platform;
using namespace intraday;

IMPLEMENT_DYNCREATE(CBigMainIndexPageView, CBasePageView)

namespace {

constexpr std::uint16_t kKeyedMinutes = 0x0D00;
constexpr std::uint8_t kGroups[CBigMainIndexPageView::kCharts] = {0x10, 0x20};

}  // namespace

void CBigMainIndexPageView::OnInitialUpdate() {
    CBasePageView::OnInitialUpdate();
    alternateBackground_ = true;
    for (int k = 0; k < kCharts; ++k) {
        pricePanels_[std::size_t(k)] = new CDrawMinuteIndexPrice(Rect{}, Rect{70, 10, 60, 10}, true);
        volumePanels_[std::size_t(k)] = new CDrawMinuteVolume(Rect{}, Rect{70, 0, 60, 0});
        // A starting scale of 1 with no decimals, replaced once a day reply brings a lot size
        // above 0.
        volumePanels_[std::size_t(k)]->divisor = 1;
        volumePanels_[std::size_t(k)]->decimals = 0;
        AddObject(pricePanels_[std::size_t(k)]);
        AddObject(volumePanels_[std::size_t(k)]);
    }
    const LAYOUTSPEC columns[1] = {{LAYOUTSPEC::kStretch, 0, 0}};
    const LAYOUTSPEC rows[2] = {{LAYOUTSPEC::kPercent | 50, 0, 0}, {LAYOUTSPEC::kPercent | 50, 0, 0}};
    const LAYOUTCELL cells[2] = {{3, 1, 0, 0, 1, 1}, {3, 1, 0, 1, 1, 1}};
    if (CMainFrame* frame = Frame()) {
        const CODEINFO* first = frame->GetMarketIndexRecord(kGroups[0]);
        const CODEINFO* second = frame->GetMarketIndexRecord(kGroups[1]);
        // Both records or none: the charts and the request work on the pair, so loaded_ stays
        // false if either is missing. The records are copied, not pointed to.
        if (first && second) {
            records_ = {*first, *second};
            loaded_ = true;
        }
    }
    // The panels exist by this point, as LayoutPage needs them. InitCharts must come before the
    // request, so that a reply finds its series allocated.
    SetLayout(1, 2, columns, rows, cells);
    InitCharts();
    RequestData();
}

void CBigMainIndexPageView::InitCharts() {
    CMainFrame* frame = Frame();
    if (!loaded_ || !frame) return;
    for (std::size_t k = 0; k < std::size_t(kCharts); ++k) {
        const CODEINFO& c = records_[k];
        IndexSeries& s = series_[k];
        // The divisor is kept at 1 or more, so a board without one cannot lead to a division by
        // zero.
        pricePanels_[k]->divisor = std::max(1, frame->GetBoardDivisor(c.market));
        pricePanels_[k]->decimals = CContractTables::GetBoardDecimals(c.market);
        // One point more than there are minutes: 240 trading minutes give 241 points.
        const int points = frame->GetTradingMinutes(c.market) + 1;
        pricePanels_[k]->SetPointCount(points);
        volumePanels_[k]->SetPointCount(points);
        // The arrays are allocated anew only when the number of points changes, but old values are
        // cleared every time.
        if (s.PointCount() != points) s.Allocate(points);
        s.Clear();
        s.reference = c.referencePrice;
        // Gives the panels the reference value before the first minutes arrive; no arrays are set.
        SERIESDATA empty;
        empty.ref = s.reference;
        pricePanels_[k]->SetData(&empty, this);
        volumePanels_[k]->SetData(&empty, this);
    }
    if (IsWindow()) Invalidate(false);
}

void CBigMainIndexPageView::RequestData() {
    if (loaded_) SendKeyedMinuteRequest(*this, records_);
}

bool CBigMainIndexPageView::LayoutPage() {
    // Until the grid has its two rows there are no cells to measure, so the rectangles stay as
    // they are.
    if (grid_.Columns() < 1 || grid_.Rows() < 2) return true;
    for (int k = 0; k < kCharts; ++k) {
        Rect r = GetCellRect(0, k);
        r.top += kHeadlineHeight;
        r.right -= 5;
        r.bottom -= 5;
        chartRects_[std::size_t(k)] = r;
        Rect price, volume;
        if (r.Height() > 9) {
            // The price panel takes about six tenths of the height and overlaps the volume panel
            // by 10 pixels. At a height of 300, split is 174: price covers 0 to 194 and volume 184
            // to 300. At 9 pixels or less both panels get an empty rectangle.
            const int split = int(std::trunc(0.6 * (r.Height() - 10) + 0.5));
            price = Rect{r.left, r.top, r.right, r.top + split + 20};
            volume = Rect{r.left, r.top + split + 10, r.right, r.bottom};
        }
        pricePanels_[std::size_t(k)]->MoveTo(price, this);
        volumePanels_[std::size_t(k)]->MoveTo(volume, this);
    }
    if (IsWindow()) Invalidate(false);
    return true;
}

LRESULT CBigMainIndexPageView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The base class handles the message first; then the page reads the reply from the address in
    // lParam, with its length in wParam.
    const LRESULT result = CBasePageView::WindowProc(msg, wParam, lParam);
    if (msg == MwMessage() && lParam)
        TakeReply(ReplyBytes(reinterpret_cast<const std::uint8_t*>(lParam), std::size_t(wParam)));
    return result;
}

void CBigMainIndexPageView::GiveSeries(int k, int first) {
    const IndexSeries& s = series_[std::size_t(k)];
    const std::int32_t* priceArrays[] = {s.value.data()};
    // The volume panel gets the index values as its second array, next to the volumes. Both
    // pointer arrays are locals, so d.arrays is valid only while this method runs.
    const std::int32_t* volumeArrays[] = {s.volume.data(), s.value.data()};
    SERIESDATA d;
    d.count = s.count;
    d.first = first;
    d.ref = s.reference;
    d.nArrays = 1;
    d.arrays = priceArrays;
    pricePanels_[std::size_t(k)]->SetData(&d, this);
    d.nArrays = 2;
    d.arrays = volumeArrays;
    volumePanels_[std::size_t(k)]->SetData(&d, this);
}

void CBigMainIndexPageView::TakeReply(ReplyBytes reply) {
    // The size test must come first, since the sequence and type are read from the head. A reply
    // whose sequence differs from the last request belongs to an older one and is dropped.
    if (!loaded_ || reply.size() < sizeof(REPLYHEAD) || CDrawObj::ReplySequence(reply) != LastRequest()) return;
    const std::uint16_t type = CDrawObj::ReplyType(reply);
    if (type == kKeyedMinutes) {
        const auto keyed = ReadKeyedMinuteReply(reply, INT16_MAX);
        // The position picks the chart, so a value of 2 or more would index past the arrays.
        if (!keyed || keyed->position >= kCharts) return;
        // A lot of 0 keeps the divisor the panel already has, so volumes are not divided by zero.
        if (keyed->lot > 0) {
            volumePanels_[std::size_t(keyed->position)]->divisor = keyed->lot;
            volumePanels_[std::size_t(keyed->position)]->decimals = 0;
        }
        ApplyIndexDay(series_[std::size_t(keyed->position)], keyed->day, IndexLower::None);
        GiveSeries(keyed->position, 0);
    } else if ((type & 0xFF00) == 0x0500) {
        // Only the high byte decides here, so 0x0501 and 0x05FF both count as pushes. The callback
        // passes on the changed chart and the first index to update, where a day reply starts from
        // 0.
        MergeChartPushes(reply, series_, [this](int k, int first) { GiveSeries(k, first); });
    } else {
        // Other types change no series, so they skip the headline repaint below.
        return;
    }
    InvalidateHeadlines();
}

void CBigMainIndexPageView::InvalidateHeadlines() {
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // namespace function.
    intraday::InvalidateHeadlines(*this, chartRects_, kHeadlineHeight);
}

void CBigMainIndexPageView::DrawContents(Dc* dc) {
    if (!loaded_ || !dc) return;
    dc->SetBkMode(TRANSPARENT);
    for (std::size_t k = 0; k < std::size_t(kCharts); ++k) {
        const Rect& r = chartRects_[k];
        // The columns scale with the width left after the indent. For a chart 870 wide, w is 800
        // and the three texts start 20, 220 and 370 pixels from the left edge.
        const int w = r.Width() - kHeadlineIndent;
        DrawIndexHeadline(dc, r, records_[k], series_[k], r.left + 20, r.left + kHeadlineIndent + w * 3 / 16,
                          r.left + kHeadlineIndent + w * 6 / 16);
    }
}
