// The ratio chart's pairing and the tick chart's push path:
// - pairing 10,000 daily bars per side (one day in ten missing on B) as a
//   ratio to one plain pass over both arrays;
// - a pushed trade's bytes to its new tick handed to both panes and the
//   repaint asked for, in microseconds, on a chart holding 20,000 ticks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "analysis/DrawArbitrageChart.h"
#include "analysis/DrawIndicatorPane.h"
#include "analysis/DrawTickChart.h"
#include "analysis/QhTechCompView.h"
#include "draw/DrawInfoBox.h"
#include "platform/Application.h"
#include "resource/SysControl.h"

namespace {

using Clock = std::chrono::steady_clock;

// The statics are set up on the first call only, so each benchmark can call this at its start.
// argc, name and argv are static as well, so they live as long as the application object that was
// given them.
void EnsureRuntime() {
    static int argc = 1;
    static char name[] = "bench_analysis";
    static char* argv[] = {name, nullptr};
    // The last argument 0 keeps a Qt platform already chosen in the environment, while the 1 on
    // the next line replaces whatever TZ was set. In POSIX notation CST-8 means eight hours ahead
    // of UTC. Both are set before the application object is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TZ", "CST-8", 1);
    static platform::Application app(argc, argv);
    static bool resources = (ResetSysResources(), true);
    (void)resources;
}

constexpr int kSideBars = 10000;

// Makes one side's daily bars. Times follow i, not the output position, so bars kept on both sides
// carry equal times. With skipEvery 10, days 9, 19, 29 and so on are left out and 10,000 days give
// 9,000 bars; 0 keeps them all.
std::vector<BARRECORD> Side(int n, int skipEvery) {
    std::vector<BARRECORD> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        if (skipEvery && i % skipEvery == skipEvery - 1) continue;
        const std::int32_t close = 5000 + (i * 37) % 900;
        out.push_back(BARRECORD{1000000000 + 86400 * i, close, close + 10, close - 10, close, 100 + i % 50, 0});
    }
    return out;
}

// The panes are held by raw pointer and freed by hand here. This has to come before the chart
// itself goes, since the pointers are read from it.
void Release(CDrawKLineChart& chart) {
    delete chart.pricePane;
    delete chart.volumePane;
    delete chart.indicatorPane;
    delete chart.infoBox;
}

// Each round builds a new chart, so Combine starts from freshly loaded sides. The framework's own
// time covers both the pairing and the plain pass; the separate clock readings are what split them
// for the ratio.
void BM_PairingAgainstOnePass(benchmark::State& state) {
    EnsureRuntime();
    const std::vector<BARRECORD> a = Side(kSideBars, 0), b = Side(kSideBars, 10);
    CQhTechCompView page;
    page.setup.valid = 1;
    page.setup.period = 8;
    double pairing = 0, plain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto chart = std::make_unique<CDrawArbitrageChart>(platform::Rect{0, 0, 800, 500}, &page);
        chart->divisorA = chart->divisorB = 100;
        chart->priceDivisor = 10000;
        chart->outputDivisor = 100;
        chart->PrependSideBars(a, CDrawArbitrageChart::kSideA);
        chart->PrependSideBars(b, CDrawArbitrageChart::kSideB);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        chart->Combine(nullptr);
        const auto t1 = Clock::now();
        std::int64_t sum = 0;
        for (const BARRECORD& r : a) sum += r.time + r.close;
        for (const BARRECORD& r : b) sum += r.time + r.close;
        benchmark::DoNotOptimize(sum);
        const auto t2 = Clock::now();
        pairing += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
        state.PauseTiming();
        // Side b has 9,000 of the 10,000 days, so a good run clears this limit of 8,000. A Combine
        // that pairs too little would otherwise look fast.
        if (chart->BarCount() < kSideBars * 8 / 10) state.SkipWithError("pairs missing");
        Release(*chart);
        chart.reset();
        state.ResumeTiming();
    }
    state.counters["ratio_to_one_pass"] = plain > 0 ? pairing / plain : 0;
}
BENCHMARK(BM_PairingAgainstOnePass)->Unit(benchmark::kMillisecond);

// Builds a push of 162 bytes: a 36-byte head, one 90-byte entry from offset 36 and a 36-byte
// extension from offset 126. Numbers go in low byte first, so 0x8500 is stored as 00 85.
std::vector<std::uint8_t> Push(std::int32_t time, std::int32_t last, std::int32_t volume) {
    std::vector<std::uint8_t> p(36 + 90 + 36, 0);
    const auto put16 = [&](std::size_t at, std::uint16_t v) {
        p[at] = std::uint8_t(v);
        p[at + 1] = std::uint8_t(v >> 8);
    };
    const auto put32 = [&](std::size_t at, std::int32_t v) {
        for (int k = 0; k < 4; ++k) p[at + std::size_t(k)] = std::uint8_t(std::uint32_t(v) >> (8 * k));
    };
    put16(0, 0x8500);
    // The sequence has to equal the number the benchmark gives to SetLastRequest, 9.
    put16(2, 9);
    put16(34, 1);
    put32(36 + 28, last);
    put32(36 + 32, volume);
    put32(36 + 36, time);
    put32(36 + 40, last - 1);
    put32(36 + 64, last + 1);
    put32(126 + 8, 50000);
    put32(126 + 12, 49000);
    return p;
}

void BM_PushedTradeToInvalidation(benchmark::State& state) {
    EnsureRuntime();
    CBasePageView page;
    page.SetLastRequest(9);
    CODEINFO info;
    info.market = 0x01;
    auto chart = std::make_unique<CDrawTickChart>(platform::Rect{0, 0, 1200, 600}, &page, &info, '1', 0);
    std::vector<BARRECORD> ticks(20000);
    for (std::size_t i = 0; i < ticks.size(); ++i)
        ticks[i] = BARRECORD{1800000000 + std::int32_t(i), 6200 + std::int32_t(i % 40), 0, 0, std::int32_t(i + 1), 1,
                             50000};
    chart->AppendTicks(ticks, nullptr);
    // Matches the cumulative volume of the last prepared tick. The pushes then count on from
    // 20,001 and from a time later than all prepared ticks, so each one reads as a new trade of
    // one lot more.
    chart->lastVolume = 20000;
    std::int32_t volume = 20000, time = 1800100000;
    for (auto _ : state) {
        state.PauseTiming();
        ++time;
        ++volume;
        const std::vector<std::uint8_t> push = Push(time, 6200 + time % 40, volume);
        state.ResumeTiming();
        chart->OnData(push, &page);
    }
    // Guards the figure: if some pushes were dropped without making a tick, the time per push
    // would be too low.
    if (chart->TickCount() < 20000 + int(state.iterations())) state.SkipWithError("a trade made no tick");
    delete chart->pricePane;
    delete chart->volumePane;
    delete chart->infoBox;
}
BENCHMARK(BM_PushedTradeToInvalidation)->Unit(benchmark::kMicrosecond);

}  // namespace
