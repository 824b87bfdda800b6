// What a trader feels of the index pages: the six-index page's repaint of
// its six index curves and headlines as a ratio to issuing the same drawing
// calls bare (the goal is at most 2), and the time from an index push's
// bytes to the index chart's invalidation. Painting goes to a recording
// context, which paints for real and also logs (cleared every round in both
// loops).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "draw/DrawInfoBox.h"
#include "intraday/DrawMinuteADL.h"
#include "intraday/DrawMinuteIndexChart.h"
#include "intraday/DrawMinuteIndexPrice.h"
#include "intraday/DrawMinuteVolume.h"
#include "intraday/Headline.h"
#include "page/BasePageView.h"
#include "platform/Application.h"
#include "platform/Pen.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"

namespace {

constexpr int kPoints = 241;
// Three cells of 400 across and two down fill this area exactly.
constexpr platform::Rect kPage{0, 0, 1200, 800};

// Function statics make the application and the resources once; later calls change nothing. The
// application comes first, because fonts need a running GUI.
void EnsureRuntime() {
    static int argc = 1;
    static char name[] = "bench_intraday";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static platform::Application app(argc, argv);
    // The comma expression gives the static a value, which makes the reset run just once.
    static bool resources = (ResetSysResources(), true);
    (void)resources;
}

double NanosSince(std::chrono::steady_clock::time_point start) {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

// The page's paint: headlines, then its six panels.
void PaintSixIndexes(platform::Dc& dc, std::vector<std::unique_ptr<CDrawMinuteIndexPrice>>& panels,
                     const std::vector<std::vector<std::int32_t>>& values) {
    // Each headline shows the last point of its curve, drawn in the gap above the panel.
    for (std::size_t k = 0; k < panels.size(); ++k) {
        const platform::Rect& r = panels[k]->position;
        const std::int32_t v = values[k].back();
        dc.TextOut(r.left + 10, r.top - 20, "上证指数");
        dc.SetTextColor(SysColor(intraday::MoveColorId(v, 3000000)));
        // Halfway across what is left after the first 60 pixels: with left 0 and width 395 that is
        // 60 + 335 / 2 = 227. The change below goes to 60 + 335 * 15 / 16 = 374.
        intraday::DrawHeadlineNumber(&dc, r.left + 60 + (r.Width() - 60) / 2, r.top - 20, intraday::SplitThousandths(v),
                                     SysFont(20));
        // The value is in thousandths and the change is passed in hundredths: 3,012,340 gives
        // 1,234, or 12.34.
        intraday::DrawHeadlineChange(&dc, r.left + 60 + (r.Width() - 60) * 15 / 16, r.top - 20, (v - 3000000) / 10,
                                     v > 3000000 ? 1 : -1, SysFont(20), SysColor(5));
    }
    for (auto& panel : panels) panel->Draw(&dc, kPage);
}

void BM_SixIndexPageRepaint(benchmark::State& state) {
    EnsureRuntime();
    std::vector<std::unique_ptr<CDrawMinuteIndexPrice>> panels;
    // Sized up front, so that the pointers taken into values and arrays stay good while the panels
    // are painted.
    std::vector<std::vector<std::int32_t>> values(6);
    std::vector<const std::int32_t*> arrays(6);
    for (int k = 0; k < 6; ++k) {
        // The 30 pixels at the top leave room for the headline. Panel 4 is column 1, row 1: left
        // 400, top 430, right 795, bottom 800.
        const platform::Rect cell{400 * (k % 3), 400 * (k / 3) + 30, 400 * (k % 3) + 395, 400 * (k / 3) + 400};
        panels.push_back(std::make_unique<CDrawMinuteIndexPrice>(cell, platform::Rect{60, 10, 0, 10}, false));
        // Swings up to 20,000 either side of the reference; the shift by 7 * k makes the six
        // curves differ.
        for (int i = 0; i < kPoints; ++i) values[std::size_t(k)].push_back(3000000 + int(20000 * std::sin((i + 7 * k) / 17.0)));
        // Taken after the curve is full, since push_back may move the numbers.
        arrays[std::size_t(k)] = values[std::size_t(k)].data();
        SERIESDATA d;
        d.count = kPoints;
        d.ref = 3000000;
        d.nArrays = 1;
        d.arrays = &arrays[std::size_t(k)];
        panels.back()->SetData(&d, nullptr);
    }
    platform::RecordingDc dc(kPage.Width(), kPage.Height());
    // The reference: the very calls one repaint issues, recorded once and
    // replayed bare with a pen switch only where the colour changes.
    PaintSixIndexes(dc, panels, values);
    // A copy, because the context's log is cleared next and the replay writes to that same log.
    const std::vector<platform::DrawRecord> records = dc.Records();
    dc.Clear();
    const auto replay = [&] {
        platform::Color current = platform::kNoColor;
        platform::Pen pen;
        // The old pen is kept and put back at the end, before the local pen goes out of scope.
        platform::Pen* previous = dc.SelectObject(&pen);
        for (const platform::DrawRecord& r : records) {
            // Three lines coloured red, red, white cost two pen changes, not three.
            if ((r.kind == platform::DrawRecord::Line || r.kind == platform::DrawRecord::Polyline) && r.color != current) {
                pen.CreatePen(platform::PS_SOLID, 1, r.color);
                dc.SelectObject(&pen);
                current = r.color;
            }
            switch (r.kind) {
                case platform::DrawRecord::Line:
                    dc.MoveTo(r.points.front());
                    dc.LineTo(r.points.back());
                    break;
                case platform::DrawRecord::Polyline: dc.Polyline(r.points); break;
                case platform::DrawRecord::Polygon: dc.Polygon(r.points); break;
                case platform::DrawRecord::Pixel: dc.SetPixel(r.points.front().x, r.points.front().y, r.color); break;
                case platform::DrawRecord::Fill: dc.FillSolidRect(r.rect, r.color); break;
                case platform::DrawRecord::Text:
                    dc.SetTextColor(r.color);
                    dc.TextOut(r.rect.left, r.rect.top, r.text);
                    break;
                default: break;
            }
        }
        dc.SelectObject(previous);
        // Emptied after each replay, as in the timed loop, so both sides pay for the clearing and
        // the log does not grow.
        dc.Clear();
    };
    const int times = 30;
    const auto bareStart = std::chrono::steady_clock::now();
    for (int t = 0; t < times; ++t) replay();
    const double bare = NanosSince(bareStart) / times;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PaintSixIndexes(dc, panels, values);
        dc.Clear();
    }
    // Time per repaint over time per replay: 6,000 ns against 4,000 ns gives 1.5.
    state.counters["ratio_to_bare_calls"] = NanosSince(start) / double(state.iterations()) / bare;
}
BENCHMARK(BM_SixIndexPageRepaint)->Unit(benchmark::kMicrosecond);

// Counts invalidations instead of acting on them, so the measured path ends where a repaint would
// be asked for.
class CountingPage : public CBasePageView {
public:
    void InvalidateObject(CDrawObj*) override { ++invalidations; }
    long invalidations = 0;
};

// memcpy because the offsets, such as 118, need not be aligned for a 32-bit value. The four bytes
// from `at` must lie inside the buffer.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) { std::memcpy(&b[at], &v, sizeof v); }

void BM_IndexPushToChartInvalidation(benchmark::State& state) {
    EnsureRuntime();
    CountingPage page;
    // Both packets below carry the same 7 in byte 2; change the three together.
    page.SetLastRequest(7);
    CODEINFO index{};
    index.market = 0x10;
    std::memcpy(index.code, "1A0001", 6);
    index.referencePrice = 3000000;
    CDrawMinuteIndexChart chart(platform::Rect{0, 0, 800, 600}, &page, &index, 21);
    BOARDINFO board;
    // Minutes since midnight: 09:30 to 11:30 and 13:00 to 15:00, two sessions of 120 that make up
    // the 240 trading minutes.
    board.session1Start = 570, board.session1End = 690, board.session2Start = 780, board.session2End = 900;
    board.tradingMinutes = 240;
    chart.SetSessions(intraday::MakeSessionAxis(20261218, board));
    // A morning of 120 minutes of 12-byte ADL records.
    std::vector<std::uint8_t> day(118 + 120 * 12, 0);
    day[0] = 0x02, day[1] = 0x06, day[2] = 7;
    // The record count, which must match the 120 records that the buffer is sized for and the loop
    // fills.
    day[116] = 120;
    // Record 1 starts at byte 130 and holds 3,000,010, then 200,000, then -7. The second field is
    // a running total that ends at 12,000,000.
    for (int i = 0; i < 120; ++i) {
        Put32(day, 118 + 12 * std::size_t(i), 3000000 + 10 * i);
        Put32(day, 122 + 12 * std::size_t(i), 100000 * (i + 1));
        Put32(day, 126 + 12 * std::size_t(i), i % 17 - 8);
    }
    // The day is loaded before the clock starts, so the loop measures pushes to a chart that
    // already has its morning.
    chart.OnData(day, &page);
    std::vector<std::uint8_t> push(36 + 90, 0);
    push[0] = 0x00, push[1] = 0x05, push[2] = 7, push[34] = 1;
    // Equal to the index of the last record loaded above, counted from 0.
    push[38] = 119;
    Put32(push, 56, 3010000);
    Put32(push, 60, 2990000);
    // Carries on from the day's last running total.
    std::int32_t volume = 12000000;
    for (auto _ : state) {
        // Uses the total before this round's increase, while the last field uses it after: the
        // first push holds 3,000,768, then 12,000,300, then 12. Each push thus differs from the
        // one before it.
        Put32(push, 64, 3000000 + (volume & 1023));
        Put32(push, 68, volume += 300);
        Put32(push, 108, volume & 31);
        chart.OnData(push, &page);
    }
    benchmark::DoNotOptimize(page.invalidations);
    state.counters["invalidations"] = double(page.invalidations);
    // The caller frees the chart's panels and its info box here, while the chart and the page are
    // still alive.
    delete chart.PricePanel();
    delete chart.VolumePanel();
    delete chart.LowerPanel();
    delete chart.InfoBox();
}
BENCHMARK(BM_IndexPushToChartInvalidation)->Unit(benchmark::kMicrosecond);

}  // namespace
