// The K-line chart's costs beside their bare floors:
// - painting a 10,000-bar chart (KLINE, VOL and a BOLL or MACD pane at
//   spacing 1; the argument is the third pane's indicator index) beside the
//   same candles, bars and curves drawn by bare painter calls;
// - each of the six indicators over 100,000 bars beside one plain pass over
//   the closes;
// - a pushed quote's bytes to the merged bar's repaint strip beside only
//   reading the push.
// The drawing goes to a recording context, which paints for real and logs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/BarSeries.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/PriceIndicators.h"
#include "platform/Application.h"
#include "platform/Pen.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"

namespace {

void EnsureRuntime() {
    static int argc = 1;
    static char name[] = "bench_analysis";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static platform::Application app(argc, argv);
    static bool resources = (ResetSysResources(), true);
    (void)resources;
}

std::vector<BARRECORD> Bars(int n) {
    std::vector<BARRECORD> out(static_cast<std::size_t>(n));
    std::uint32_t x = 12345;
    std::int32_t close = 100000;
    for (int i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        const std::int32_t open = close;
        close = std::max<std::int32_t>(1000, close + std::int32_t(x % 2001) - 1000);
        out[std::size_t(i)] = {1800000000 + 60 * i, open, std::max(open, close) + 50, std::min(open, close) - 50,
                               close, std::int32_t(1000 + x % 5000), 0};
    }
    return out;
}

constexpr int kChartBars = 10000;
const platform::Rect kPane{0, 0, 10090, 200};
const platform::Rect kMargins{2, 2, 70, 10};

constexpr int kBoll = 20;
constexpr int kMacd = 1;

struct Chart {
    std::vector<BARRECORD> bars = Bars(kChartBars);
    CDrawIndicatorPane price{kPane, kMargins, "KLINE", 0};
    CDrawIndicatorPane volume{kPane, kMargins, "VOL", 0};
    CDrawIndicatorPane lower;
    explicit Chart(int lowerIndex = kBoll) : lower(kPane, kMargins, lowerIndex, 0) {
        const BARSET set{kChartBars, 0, bars.data()};
        for (CDrawIndicatorPane* p : {&price, &volume, &lower}) {
            p->SetBarSpacing(1, nullptr);
            p->SetBars(&set, nullptr);
        }
    }
};

void BM_ChartPaint(benchmark::State& state) {
    EnsureRuntime();
    Chart chart(int(state.range(0)));
    platform::RecordingDc dc(kPane.right, kPane.bottom);
    for (auto _ : state) {
        dc.Clear();
        for (CDrawIndicatorPane* p : {&chart.price, &chart.volume, &chart.lower}) p->Draw(&dc, kPane);
    }
}
BENCHMARK(BM_ChartPaint)->Arg(kBoll)->Arg(kMacd)->Unit(benchmark::kMillisecond);

// The same segments by bare calls: each pane's bars and its curves as
// polylines; BOLL's pane has OHLC bars and three curves, MACD's one bar per
// slot, a zero line and two curves.
void BM_BarePainterCalls(benchmark::State& state) {
    EnsureRuntime();
    const bool macd = state.range(0) == kMacd;
    Chart chart(int(state.range(0)));
    const int n = std::min(kChartBars - chart.price.firstVisible, chart.price.gridCount);
    platform::RecordingDc dc(kPane.right, kPane.bottom);
    platform::Pen pen(platform::PS_SOLID, 1, 0x0000FF);
    std::vector<platform::Point> curve(static_cast<std::size_t>(n));
    for (auto _ : state) {
        dc.Clear();
        dc.SelectObject(&pen);
        for (int pane = 0; pane < 3; ++pane) {
            if (pane == 2 && macd) {
                dc.MoveTo(chart.price.pointPos[0], 100);
                dc.LineTo(chart.price.pointPos[std::size_t(n - 1)], 100);
            }
            for (int i = 0; i < n; ++i) {
                const int x = chart.price.pointPos[std::size_t(i)];
                dc.MoveTo(x, 20);
                dc.LineTo(x, 120);
                if (pane == 2 && macd) continue;
                if (pane == 2) {
                    dc.MoveTo(x - 1, 50);
                    dc.LineTo(x, 50);
                    dc.MoveTo(x, 60);
                    dc.LineTo(x + 1, 60);
                } else {
                    dc.Rectangle(x, 50, x + 1, 60);
                }
            }
            const int lines = pane == 0 ? 3 : pane == 1 ? 2 : macd ? 2 : 3;
            for (int k = 0; k < lines; ++k) {
                for (int i = 0; i < n; ++i) curve[std::size_t(i)] = {chart.price.pointPos[std::size_t(i)], 30 + k + i % 7};
                dc.Polyline(curve);
            }
        }
    }
}
BENCHMARK(BM_BarePainterCalls)->Arg(kBoll)->Arg(kMacd)->Unit(benchmark::kMillisecond);

constexpr int kIndicatorBars = 100000;

void BM_PlainPass(benchmark::State& state) {
    const auto bars = Bars(kIndicatorBars);
    std::vector<std::int32_t> out(bars.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < bars.size(); ++i) out[i] = bars[i].close / 2;
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMicrosecond);

template <class Indicator>
void BM_Indicator(benchmark::State& state) {
    EnsureRuntime();
    const auto bars = Bars(kIndicatorBars);
    Indicator indicator;
    indicator.ResizeLines(kIndicatorBars);
    for (auto _ : state) {
        indicator.Compute(bars.data(), 0, kIndicatorBars);
        benchmark::DoNotOptimize(indicator.lines[0].data());
    }
}
BENCHMARK(BM_Indicator<CTechAnalysisKLine>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Indicator<CTechAnalysisVolume>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Indicator<CTechAnalysisEXPMA>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Indicator<CTechAnalysisBOLL>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Indicator<CTechAnalysisSAR>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Indicator<CTechAnalysisMIKE>)->Unit(benchmark::kMicrosecond);

// A futures push of one entry and its extension, the last price within the range.
std::vector<std::uint8_t> PushBytes(std::int32_t time, std::int32_t last, std::int32_t volume) {
    std::vector<std::uint8_t> p(36 + 90 + 36, 0);
    const auto put = [&](std::size_t at, std::int32_t v) { std::memcpy(&p[at], &v, 4); };
    p[0] = 0x00;
    p[1] = 0x85;
    p[34] = 1;
    put(36 + 16, last);
    put(36 + 20, last);
    put(36 + 24, last);
    put(36 + 28, last);
    put(36 + 32, volume);
    put(36 + 36, time);
    return p;
}

void BM_PushParse(benchmark::State& state) {
    const auto push = PushBytes(1800000000, 100000, 10);
    for (auto _ : state) benchmark::DoNotOptimize(bars::ReadQuotePushEntries(push, true));
}
BENCHMARK(BM_PushParse)->Unit(benchmark::kMicrosecond);

void BM_PushToInvalidation(benchmark::State& state) {
    EnsureRuntime();
    Chart chart;
    std::vector<BARRECORD> held = chart.bars;
    std::int32_t lastVolume = 1;
    std::int32_t volume = 1;
    const std::int32_t time = held.back().time + 10;
    for (auto _ : state) {
        const auto push = PushBytes(time, held.back().close, ++volume);
        for (const bars::PushedQuote& q : bars::ReadQuotePushEntries(push, true))
            bars::MergeQuote(held, lastVolume, 1, q, nullptr);
        const BARSET set{int(held.size()), int(held.size()) - 1, held.data()};
        for (CDrawIndicatorPane* p : {&chart.price, &chart.volume, &chart.lower}) p->SetBars(&set, nullptr);
        benchmark::DoNotOptimize(chart.price.bounds);
    }
}
BENCHMARK(BM_PushToInvalidation)->Unit(benchmark::kMicrosecond);

}  // namespace
