// Indicator computation over a long history, as a trader meets it when a
// chart of 100,000 bars opens or a pushed bar arrives: each indicator's full
// pass as a ratio to one plain pass over the same bars (reading each bar and
// writing one value per bar), and the pass a push causes (the last bar
// changed and one appended) in microseconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/IndicatorMath.h"

namespace {

using namespace indicators;
using Clock = std::chrono::steady_clock;

constexpr int kBars = 100000;

std::vector<IndicatorBar> MakeBars() {
    std::vector<IndicatorBar> bars;
    bars.reserve(kBars);
    std::uint32_t x = 12345;
    auto next = [&x](int span) {
        x = x * 1664525u + 1013904223u;
        return int((x >> 8) % std::uint32_t(span));
    };
    std::int32_t close = 500000;
    std::int32_t cumulative = 0;
    for (int i = 0; i < kBars; ++i) {
        const std::int32_t open = close + next(2001) - 1000;
        close = std::max(1000, open + next(6001) - 3000);
        const std::int32_t high = std::max(open, close) + next(1500);
        const std::int32_t low = std::min(open, close) - next(1500);
        const std::int32_t volume = 1 + next(500);
        cumulative += volume;
        // Ticks read their price from `open` and volume from `volume`, a
        // few seconds apart over many days.
        bars.push_back(IndicatorBar{1797000000 + i * 7, open, high, low, close, volume, cumulative});
    }
    return bars;
}

const std::vector<IndicatorBar>& Bars100k() {
    static const std::vector<IndicatorBar> bars = MakeBars();
    return bars;
}

void PlainPass(const std::vector<IndicatorBar>& bars, std::vector<std::int32_t>& out) {
    for (std::size_t i = 0; i < bars.size(); ++i)
        out[i] = std::int32_t((std::int64_t(bars[i].high) + bars[i].low + bars[i].close) / 3);
    benchmark::ClobberMemory();
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void BM_Indicator(benchmark::State& state, std::string name, std::vector<int> params, std::uint8_t flags) {
    setenv("TZ", "CST-8", 1);
    const std::vector<IndicatorBar>& bars = Bars100k();
    const IndicatorMathInfo* info = FindIndicatorMath(name == "Spread" ? "Ratio" : name);
    std::vector<std::vector<std::int32_t>> values(std::size_t(info->lineCount), std::vector<std::int32_t>(kBars));
    std::vector<std::span<std::int32_t>> spans(values.begin(), values.end());
    std::vector<std::int32_t> plain(kBars);
    IndicatorState indicatorState;
    double indicatorSeconds = 0, plainSeconds = 0, pushSeconds = 0;
    for (auto _ : state) {
        std::vector<int> p = params;
        auto t0 = Clock::now();
        ComputeIndicator(name, bars, 0, kBars, p, spans, indicatorState, flags);
        benchmark::ClobberMemory();
        indicatorSeconds += Seconds(t0);
        t0 = Clock::now();
        PlainPass(bars, plain);
        plainSeconds += Seconds(t0);
        t0 = Clock::now();
        ComputeIndicator(name, bars, kBars - 2, kBars, p, spans, indicatorState, flags);
        benchmark::ClobberMemory();
        pushSeconds += Seconds(t0);
    }
    const double n = double(state.iterations());
    state.counters["ms_full_pass"] = indicatorSeconds * 1000 / n;
    state.counters["ratio_to_plain_pass"] = plainSeconds > 0 ? indicatorSeconds / plainSeconds : 0;
    state.counters["us_push_pass"] = pushSeconds * 1e6 / n;
}

void RegisterAll() {
    for (const IndicatorMathInfo& info : IndicatorMathCatalog()) {
        const std::uint8_t flags = std::string(info.name) == "TICK" ? std::uint8_t('1') : std::uint8_t(1);
        benchmark::RegisterBenchmark(("Indicator/" + std::string(info.name)).c_str(), BM_Indicator, info.name,
                                     info.defaults, flags)
            ->Unit(benchmark::kMillisecond);
    }
}

const bool registered = (RegisterAll(), true);

}  // namespace
