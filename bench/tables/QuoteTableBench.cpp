// What a trader feels of the futures quote boards: how many pushed entries a
// full table absorbs per second, the time from a push's bytes to the table's
// invalidation, and the full repaint of a 3 x 3 screen of quote tables.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Application.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"
#include "session/ByteWriter.h"
#include "tables/HeadingFields.h"
#include "tables/QhQuoteTable.h"
#include "tables/ReportPageView.h"

namespace {

constexpr int kRows = 30;
constexpr std::uint16_t kSequence = 77;
const std::vector<int> kFields = {2, 3, 10, 8, 19, 9, 20, 4, 5, 13, 14, 1, 6, 7, 11, 12, 18, 33};

void EnsureRuntime() {
    static int argc = 1;
    static char name[] = "bench_tables";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static platform::Application app(argc, argv);
    static bool resources = (ResetSysResources(), FillHeadingFieldTable(), true);
    (void)resources;
}

// A page the table takes replies for; it needs no window to take them.
std::unique_ptr<CReportPageView> MakePage() {
    auto page = std::make_unique<CReportPageView>();
    page->SetLastRequest(kSequence);
    return page;
}

std::unique_ptr<CQhQuoteTable> MakeTable(CBasePageView* page, const platform::Rect& area, int rows) {
    auto table = std::make_unique<CQhQuoteTable>(area);
    table->striped = 1;
    table->keepsChangeTimes = 1;
    table->BuildHeadingColumns(kFields, 0, page, rows);
    std::vector<CODEINFO> records(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::memcpy(records[std::size_t(r)].name, "布油2701", 8);
        const std::int32_t index = 3107 + r;
        std::memcpy(records[std::size_t(r)].code, &index, sizeof index);
    }
    table->SetCodeRecords(records, nullptr);
    return table;
}

// A push of n entries; step moves every price so each push changes cells.
std::vector<std::uint8_t> MakePush(int n, int step) {
    REPLYHEAD head;
    head.type = 0x8500;
    head.sequence = kSequence;
    ByteWriter out;
    out.Record(head).I16(std::int16_t(n));
    for (int i = 0; i < n; ++i) {
        QUOTEPUSH e{};
        e.row = std::int16_t(i);
        e.last = 7500 + step + i, e.open = 7480, e.high = 7600 + step, e.low = 7400;
        e.volume = 10000 + step, e.curVol = 3 + step % 5, e.amount = 1797580800 + step * 60;
        e.bid1 = e.last - 1, e.ask1 = e.last + 1, e.bidVol1 = 10 + step, e.askVol1 = 12 + step, e.lot = 1;
        out.Record(e);
    }
    for (int i = 0; i < n; ++i) {
        QHPUSHEXT x{};
        x.prevClose = 7450, x.prevSettle = 7460, x.openInt = 50000 + step, x.prevOpenInt = 49000;
        out.Record(x);
    }
    return out.Take();
}

void BM_FuturesPushesAbsorbed(benchmark::State& state) {
    EnsureRuntime();
    auto page = MakePage();
    auto table = MakeTable(page.get(), platform::Rect{0, 0, 1200, 700}, kRows);
    const std::vector<std::uint8_t> pushes[] = {MakePush(kRows, 0), MakePush(kRows, 1)};
    int i = 0;
    for (auto _ : state) table->OnData(pushes[i++ & 1], page.get());
    state.counters["entries/s"] = benchmark::Counter(double(state.iterations()) * kRows, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FuturesPushesAbsorbed);

void BM_PushBytesToInvalidation(benchmark::State& state) {
    EnsureRuntime();
    auto page = MakePage();
    auto table = MakeTable(page.get(), platform::Rect{0, 0, 1200, 700}, kRows);
    const std::vector<std::uint8_t> pushes[] = {MakePush(1, 0), MakePush(1, 1)};
    int i = 0;
    for (auto _ : state) table->OnData(pushes[i++ & 1], page.get());
}
BENCHMARK(BM_PushBytesToInvalidation);

void BM_RepaintScreenOfNineTables(benchmark::State& state) {
    EnsureRuntime();
    auto page = MakePage();
    constexpr int kPaneWidth = 420, kPaneHeight = 240, kPaneRows = 12;
    std::vector<std::unique_ptr<CQhQuoteTable>> tables;
    for (int p = 0; p < 9; ++p) {
        const platform::Rect area{(p % 3) * kPaneWidth, (p / 3) * kPaneHeight, (p % 3 + 1) * kPaneWidth,
                                  (p / 3 + 1) * kPaneHeight};
        tables.push_back(MakeTable(page.get(), area, kPaneRows));
        tables.back()->OnData(MakePush(kPaneRows, p), page.get());
    }
    platform::RecordingDc dc(3 * kPaneWidth, 3 * kPaneHeight);
    const platform::Rect screen{0, 0, 3 * kPaneWidth, 3 * kPaneHeight};
    for (auto _ : state) {
        for (auto& table : tables) table->Draw(&dc, screen);
        dc.Clear();
    }
}
BENCHMARK(BM_RepaintScreenOfNineTables);

}  // namespace
