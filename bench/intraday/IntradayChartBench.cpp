// What a trader feels of the intraday chart: a full day's repaint of its
// price, volume and buy/sell panels as a ratio to issuing the same drawing
// calls bare, and the time from a push's bytes to the chart's
// invalidation. Painting goes to a recording context, which paints for real
// and also logs (cleared every round in both loops).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "draw/DrawInfoBox.h"
#include "intraday/DrawMinuteBuySell.h"
#include "intraday/DrawMinutePrice.h"
#include "intraday/DrawMinuteStockChart.h"
#include "intraday/DrawMinuteVolRatio.h"
#include "intraday/DrawMinuteVolume.h"
#include "page/BasePageView.h"
#include "platform/Application.h"
#include "platform/RecordingDc.h"
#include "platform/Pen.h"
#include "resource/SysControl.h"

namespace {

// Two timings of the intraday drawing code, both on made-up data. The first hands a synthetic day
// to three panels, paints them once to log their drawing calls, times a replay of that log, and
// then times the panels' own Draw on the same context. The second fills a chart with 120 minutes
// through OnData, then times OnData on one-entry pushes while a stub page counts the
// invalidations. Both call EnsureRuntime first, so the application object exists before a panel or
// chart is built.
constexpr int kPoints = 241;
constexpr platform::Rect kPage{0, 0, 800, 600};

// Function statics run this set-up once, however often the library calls a benchmark. argc and
// argv are static too, so they live as long as the application object that was given them.
void EnsureRuntime() {
    static int argc = 1;
    static char name[] = "bench_intraday";
    static char* argv[] = {name, nullptr};
    // The last argument 0 keeps a platform already chosen in the environment. The variable has to
    // be set before the application object is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static platform::Application app(argc, argv);
    // The comma expression makes the call part of an initialiser, so the resources are reset once,
    // after the application exists.
    static bool resources = (ResetSysResources(), true);
    (void)resources;
}

// Synthetic series with fixed formulas, so each run draws the same picture. Price stays within
// 49700 to 50300, the very limits the repaint benchmark passes as min and max; volume stays within
// 100 to 499, buy and sell within 500 to 799.
struct Day {
    std::vector<std::int32_t> price, average, volume, buy, sell;
    Day() {
        for (int i = 0; i < kPoints; ++i) {
            price.push_back(50000 + int(300 * std::sin(i / 13.0)));
            average.push_back(50000 + int(100 * std::sin(i / 40.0)));
            volume.push_back(100 + (i * 37) % 400);
            buy.push_back(500 + (i * 53) % 300);
            sell.push_back(500 + (i * 29) % 300);
        }
    }
};

// The clock can't be deduced from a nested time_point, so callers have to name it.
template <class Clock>
double NanosSince(typename Clock::time_point start) {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

void BM_FullDayChartRepaint(benchmark::State& state) {
    EnsureRuntime();
    const Day day;
    CDrawMinutePrice price(platform::Rect{0, 0, 600, 330}, platform::Rect{70, 10, 70, 10}, true);
    CDrawMinuteVolume volume(platform::Rect{0, 321, 600, 450}, platform::Rect{70, 0, 70, 0});
    CDrawMinuteBuySell buySell(platform::Rect{0, 451, 600, 580}, platform::Rect{70, 0, 70, 0});
    const std::int32_t* priceArrays[] = {day.price.data(), day.average.data()};
    const std::int32_t* volumeArrays[] = {day.volume.data(), day.price.data()};
    const std::int32_t* buySellArrays[] = {day.buy.data(), day.sell.data()};
    SERIESDATA d;
    d.count = kPoints;
    d.ref = 50000;
    d.max = 50300;
    d.min = 49700;
    d.nArrays = 2;
    d.arrays = priceArrays;
    // One SERIESDATA serves all three panels: only its arrays pointer changes between the SetData
    // calls, while count, limits and reference stay as set above.
    price.SetData(&d, nullptr);
    d.arrays = volumeArrays;
    volume.SetData(&d, nullptr);
    d.arrays = buySellArrays;
    buySell.SetData(&d, nullptr);
    platform::RecordingDc dc(kPage.Width(), kPage.Height());

    // The reference: the very lines, polylines, pixels, fills and texts one
    // repaint issues, recorded once and replayed as bare calls with a pen
    // or colour switch only where the colour changes. The ratio is what the
    // panels' own work (scaling, clipping, labels) adds to the drawing.
    price.Draw(&dc, kPage);
    volume.Draw(&dc, kPage);
    buySell.Draw(&dc, kPage);
    // The log is copied before Clear empties it, and the replay runs from the copy while the
    // context logs the replayed calls anew.
    const std::vector<platform::DrawRecord> records = dc.Records();
    dc.Clear();
    const auto replay = [&] {
        // Starting from no colour makes the first coloured line create a pen. Records coloured
        // red, red, blue, red would cost three CreatePen calls, not four.
        platform::Color current = platform::kNoColor;
        platform::Pen pen;
        // The earlier pen is kept and selected again at the end, so the context isn't left
        // pointing at the local pen once the lambda returns.
        platform::Pen* previous = dc.SelectObject(&pen);
        for (const platform::DrawRecord& r : records) {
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
        // Clearing here matches the Clear in the measured loop: both sides pay for it, and the log
        // doesn't grow from round to round.
        dc.Clear();
    };
    // The bare calls are timed by hand ahead of the state loop, so the library's own figure covers
    // the panels alone.
    const int times = 50;
    const auto bareStart = std::chrono::steady_clock::now();
    for (int t = 0; t < times; ++t) replay();
    const double bare = NanosSince<std::chrono::steady_clock>(bareStart) / times;

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        price.Draw(&dc, kPage);
        volume.Draw(&dc, kPage);
        buySell.Draw(&dc, kPage);
        dc.Clear();
    }
    // Both sides are averages per repaint, so 50 replays can be compared with whatever number of
    // iterations the library picks. A bare 200 us against a paint of 300 us gives 1.5.
    const double paint = NanosSince<std::chrono::steady_clock>(start) / double(state.iterations());
    state.counters["ratio_to_bare_calls"] = paint / bare;
}
BENCHMARK(BM_FullDayChartRepaint)->Unit(benchmark::kMicrosecond);

// A page that only counts what it is asked to repaint.
class CountingPage : public CBasePageView {
public:
    void InvalidateObject(CDrawObj*) override { ++invalidations; }
    long invalidations = 0;
};

// A zeroed message with type and sequence in its first four bytes, low byte first: type 0x0401 and
// sequence 7 give 01 04 07 00. The size must be at least 4.
std::vector<std::uint8_t> Reply(std::uint16_t type, std::uint16_t sequence, std::size_t size) {
    std::vector<std::uint8_t> b(size, 0);
    b[0] = std::uint8_t(type & 0xFF), b[1] = std::uint8_t(type >> 8);
    b[2] = std::uint8_t(sequence & 0xFF), b[3] = std::uint8_t(sequence >> 8);
    return b;
}

void BM_PushToChartInvalidation(benchmark::State& state) {
    EnsureRuntime();
    CountingPage page;
    // The same number 7 goes into both messages below as their sequence.
    page.SetLastRequest(7);
    CODEINFO contract{};
    contract.market = 0x01;
    std::memcpy(contract.code, "BR2701", 6);
    contract.referencePrice = 50000;
    CDrawMinuteStockChart chart(platform::Rect{0, 0, 600, 580}, &page, &contract);
    BOARDINFO board;
    // The two sessions last 690 - 570 = 120 and 900 - 780 = 120 minutes, which add up to the 240
    // of tradingMinutes.
    board.session1Start = 570, board.session1End = 690, board.session2Start = 780, board.session2End = 900;
    board.tradingMinutes = 240;
    chart.SetSessions(intraday::MakeSessionAxis(20261218, board));
    // A morning of 120 minutes.
    auto day = Reply(0x0401, 7, 322 + 120 * 8);
    // The record count's low byte, which is enough for 120. It has to agree with the 120 records
    // of 8 bytes that the buffer was sized for.
    day[34] = 120;
    for (int i = 0; i < 120; ++i) {
        // Volumes rise to 120000 in record 119, where the pushes below take over.
        const std::int32_t record[2] = {50000 + i, 1000 * (i + 1)};
        std::memcpy(&day[322 + 8 * std::size_t(i)], record, sizeof record);
    }
    chart.OnData(day, &page);
    auto push = Reply(0x0500, 7, 36 + sizeof(QUOTEPUSH));
    // One entry, placed at byte 36 right after the count.
    push[34] = 1;
    QUOTEPUSH entry{};
    entry.minute = 119;
    entry.high = 50300;
    entry.low = 49700;
    std::int32_t volume = 120000;
    for (auto _ : state) {
        // The price uses the volume before it is raised: the first push has 120000 & 63 = 0, so
        // 50000 with volume 120003, the next 50003 with 120006. No two neighbouring pushes are
        // alike, and the price stays within 50000 to 50063, inside the entry's high and low.
        entry.last = 50000 + (volume & 63);
        entry.volume = volume += 3;
        std::memcpy(&push[36], &entry, sizeof entry);
        chart.OnData(push, &page);
    }
    benchmark::DoNotOptimize(page.invalidations);
    // A total since the page was created, so it also holds what the set-up and the first reply
    // invalidated.
    state.counters["invalidations"] = double(page.invalidations);
    // The chart's parts belong to the page that shows them.
    delete chart.PricePanel();
    delete chart.VolumePanel();
    delete chart.VolumeRatioPanel();
    delete chart.BuySellPanel();
    delete chart.InfoBox();
}
BENCHMARK(BM_PushToChartInvalidation)->Unit(benchmark::kMicrosecond);

}  // namespace
