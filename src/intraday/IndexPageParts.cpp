/*
 * Holds the helpers that index pages use to request, select and show contracts. The request
 * functions number a request and record that number on the page before sending it, so that a reply
 * can be matched to the latest one. Other helpers pick records from the frame's tables, measure
 * text and invalidate rectangles given in page coordinates. MergeChartPushes updates several
 * series from one push, and DrawIndexHeadline shows the newest point of a series above its chart.
 */
#include "intraday/IndexPageParts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/MainFrame.h"
#include "intraday/DrawMinuteMarketChart.h"
#include "intraday/Headline.h"
#include "platform/Dc.h"
#include "platform/DcScopes.h"
#include "resource/SysControl.h"
#include "session/ByteWriter.h"
#include "session/ContractTables.h"
#include "session/RequestSequence.h"

using namespace platform;

namespace intraday {

namespace {

constexpr std::uint16_t kKeyedMinutes = 0x0D00;

}  // namespace

// Null when there is no main frame or it has another class; both request functions then send
// nothing and leave the page's last request number alone.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(FrameWnd::MainFrame()); }

void SendKeyedMinuteRequest(CBasePageView& page, std::span<const CODEINFO> contracts) {
    CMainFrame* frame = Frame();
    if (!frame || contracts.empty()) return;
    const std::uint16_t sequence = NextRequestSequence();
    page.SetLastRequest(sequence);
    REQUESTHEAD head;
    head.type = kKeyedMinutes;
    head.sequence = sequence;
    head.count = std::uint16_t(contracts.size());
    ByteWriter out(sizeof(REQUESTHEAD) + contracts.size() * sizeof(CONTRACTKEY));
    out.Record(head);
    // Each key is the market byte followed by the code, in the order of the contracts. A chart's
    // place in that order is therefore its key's place in the request.
    for (const CODEINFO& c : contracts) out.U8(c.market).Bytes(c.code, sizeof c.code);
    std::vector<std::uint8_t> request = out.Take();
    frame->SendRequest(request, &page);
}

void SendContractRequest(CBasePageView& page, std::uint16_t type, const PAGEPARAM& key) {
    CMainFrame* frame = Frame();
    if (!frame) return;
    const std::uint16_t sequence = NextRequestSequence();
    page.SetLastRequest(sequence);
    REQUESTHEAD head;
    head.type = type;
    head.sequence = sequence;
    head.count = 1;
    ByteWriter out(sizeof(REQUESTHEAD) + sizeof(CONTRACTKEY));
    out.Record(head).U8(key.market).Bytes(key.code, sizeof key.code);
    std::vector<std::uint8_t> request = out.Take();
    frame->SendRequest(request, &page);
}

// The result is a view into the table's own vector, so it must not be used after that vector
// changes.
std::span<const CODEINFO> BoardRecords(const CContractTables& tables, std::uint8_t market) {
    const std::vector<CODEINFO>& all = tables.Contracts();
    const auto first = std::find_if(all.begin(), all.end(), [market](const CODEINFO& c) { return c.market == market; });
    if (first == all.end()) return {};
    const std::size_t start = std::size_t(first - all.begin());
    // A negative count is raised to 0 before the conversion, which would otherwise turn it into a
    // huge unsigned number.
    const std::size_t counted = std::size_t(std::max(0, tables.GetBoardCodeCount(market)));
    // The board's records are one run of its market byte: a count beyond
    // it would take another board's.
    std::size_t n = 0;
    while (n < counted && start + n < all.size() && all[start + n].market == market) ++n;
    return std::span<const CODEINFO>(all).subspan(start, n);
}

// Missing records are left out and the rest move up, so a position in the result does not tell
// which index it is.
std::vector<CODEINFO> IndexTableRecords(const CMainFrame& frame, std::uint8_t market) {
    const bool group10 = (market & 0xF0) == 0x10;
    std::vector<CODEINFO> records;
    for (const CODEINFO* c : {frame.GetMarketIndexRecord(market), frame.FindIndexRecord(group10 ? 19 : 28),
                              frame.FindIndexRecord(group10 ? 20 : 29)})
        if (c) records.push_back(*c);
    return records;
}

const CODEINFO* PageContract(const CMainFrame& frame, const CBasePageView& page) {
    const PAGEPARAM& key = page.PageParam();
    return frame.FindCodeRecord(std::string_view(key.code, sizeof key.code), key.market, 1);
}

CDrawMinuteMarketChart* NewMarketChart(CBasePageView& page, const CODEINFO* index) {
    // The float constant matters: 5 / 12 in integers would be 0.
    return new CDrawMinuteMarketChart(page.GetLogicalClientRect(), 5.0f / 12, index, &page);
}

// Without a device context the height is 0, so a caller gets no room for the title rather than a
// failure.
int TitleHeight(CBasePageView& page, Font* font) {
    std::unique_ptr<Dc> dc = page.GetDC();
    if (!dc) return 0;
    FontScope scope(*dc, font);
    const TextMetrics m = dc->GetTextMetrics();
    return m.height + m.externalLeading + 2;
}

int TextWidth(CBasePageView& page, Font* font, const std::string& text) {
    std::unique_ptr<Dc> dc = page.GetDC();
    if (!dc) return 0;
    FontScope scope(*dc, font);
    return dc->GetTextExtent(text).cx;
}

// The rectangle is taken by value because the conversion to device coordinates overwrites it; the
// caller's copy stays in page coordinates.
void InvalidateLogical(CBasePageView& page, Rect rect) {
    if (!page.IsWindow()) return;
    page.LPtoDPRect(rect);
    page.InvalidateRect(&rect, false);
}

void MergeChartPushes(ReplyBytes reply, std::span<IndexSeries> series, const std::function<void(int, int)>& give) {
    const int charts = int(series.size());
    std::vector<int> before(series.size());
    std::vector<bool> changed(series.size());
    // Counts are saved before any merge, since merging can add points. A chart with 30 points is
    // then handed on from index 29, and an empty one from 0.
    for (std::size_t k = 0; k < series.size(); ++k) before[k] = series[k].count;
    for (const IndexPushEntry& e : ReadIndexPush(reply)) {
        // The row comes from the push, so it is checked before it is used as an index.
        if (e.row < 0 || e.row >= charts) continue;
        if (MergeIndexPush(series[std::size_t(e.row)], e)) changed[std::size_t(e.row)] = true;
    }
    // Runs after all entries are merged, so a chart named by several rows is given once.
    for (int k = 0; k < charts; ++k)
        if (changed[std::size_t(k)]) give(k, std::max(0, before[std::size_t(k)] - 1));
}

void DrawIndexHeadline(Dc* dc, const Rect& chart, const CODEINFO& contract, const IndexSeries& s, int nameX, int valueX,
                       int changeX) {
    int lineTop = chart.top;
    {
        FontScope font(dc, SysFont(9));
        const TextMetrics m = dc->GetTextMetrics();
        // The line sits directly above the chart, by the name font's height. The value and the
        // change start at this same top although their font differs.
        lineTop = chart.top - m.height - m.externalLeading;
        dc->SetTextColor(SysColor(2));
        dc->TextOut(nameX, lineTop, std::string(NameOf(contract)));
    }
    if (s.count <= 0) return;
    Font* valueFont = SysFont(20);
    const std::int32_t v = s.value[std::size_t(s.count - 1)];
    const std::int32_t ref = s.reference;
    const Color color = SysColor(MoveColorId(v, ref));
    dc->SetTextColor(color);
    DrawHeadlineNumber(dc, valueX, lineTop, SplitThousandths(v), valueFont);
    // The direction comes from the full thousandths, the amount from hundredths. With v at 3125670
    // and a reference of 3120000, the value shows 3125 and 67, and the change is 5670 / 10 = 567,
    // shown as 5 and 67 with an upward triangle. The difference is taken in 64 bits so that it
    // cannot overflow.
    DrawHeadlineChange(dc, changeX, lineTop, (std::int64_t(v) - ref) / 10, v > ref ? 1 : v < ref ? -1 : 0, valueFont,
                       color);
}

void InvalidateHeadlines(CBasePageView& page, std::span<const Rect> charts, int height) {
    // The strip ends at the chart's top edge, so the chart itself is not repainted.
    for (const Rect& r : charts) InvalidateLogical(page, Rect{r.left, r.top - height, r.right, r.top});
}

std::string_view NameOf(const CODEINFO& c) {
    const std::string_view name(c.name, sizeof c.name);
    // A name that fills the whole field has no zero byte; find then returns npos and substr keeps
    // everything. The view points into c and must not outlive it.
    return name.substr(0, name.find('\0'));
}

}  // namespace intraday
