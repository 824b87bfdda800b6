// How long the chooser of a large board takes to paint: 1,500 contract names
// in the chooser's eight checkerboard columns, painted over the visible
// screen, as a ratio to filling the same area once. The list tests every
// item against the clip, so the ratio shows what a long board costs beyond
// the rows on screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/DrawList.h"
#include "platform/Application.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"

namespace {

constexpr int kContracts = 1500;
constexpr platform::Rect kScreen{0, 0, 1024, 700};

void EnsureRuntime() {
    static int argc = 1;
    static char name[] = "bench_draw";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static platform::Application app(argc, argv);
    static bool resources = (ResetSysResources(), true);
    (void)resources;
}

std::vector<std::string> BoardNames() {
    const char* stems[] = {"华东电力", "杭州百货", "海南发展", "河北港口", "福建种业", "上海科技"};
    std::vector<std::string> names;
    for (int i = 0; i < kContracts; ++i) names.push_back(std::string(stems[i % 6]).substr(0, 6) + std::to_string(i % 100));
    return names;
}

void BM_PaintChooserOfALargeBoard(benchmark::State& state) {
    EnsureRuntime();
    CDrawList list(kScreen, 8, -1, SysFont(3), SysColor(2),
                   CDrawList::kInv | CDrawList::kCen | CDrawList::kVce | CDrawList::kRhf);
    list.SetItems(BoardNames(), nullptr);
    platform::RecordingDc dc(kScreen.right, kScreen.bottom);
    const auto fillStart = std::chrono::steady_clock::now();
    constexpr int kFills = 200;
    for (int i = 0; i < kFills; ++i) {
        dc.FillSolidRect(kScreen, 0x202020);
        dc.Clear();
    }
    const double fill =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - fillStart).count()) /
        kFills;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        list.Draw(&dc, kScreen);
        dc.Clear();
    }
    const double paint =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()) /
        double(state.iterations());
    state.counters["ratio_to_fill"] = paint / fill;
}
BENCHMARK(BM_PaintChooserOfALargeBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
