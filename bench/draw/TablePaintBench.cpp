// How long a full quote table takes to paint: a 30-row, 20-column table with
// every other cell freshly changed (highlighted), as a ratio to filling the
// same area once. The drawing goes to a recording context, which paints for
// real and also logs, so the ratio is an upper bound of the screen's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "draw/DrawTable.h"
#include "platform/Application.h"
#include "platform/RecordingDc.h"
#include "resource/SysControl.h"

namespace {

constexpr int kRows = 30;
constexpr int kColumns = 20;
constexpr int kColumnWidth = 40;
constexpr int kRowHeight = 20;
constexpr platform::Rect kArea{0, 0, kColumns * kColumnWidth + 1, kRows * kRowHeight + kRowHeight + 1};

// Fonts and painting need the GUI runtime; one for the whole run.
void EnsureRuntime() {
    static int argc = 1;
    static char name[] = "bench_draw";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static platform::Application app(argc, argv);
    static bool resources = (ResetSysResources(), true);
    (void)resources;
}

std::unique_ptr<CDrawTable> MakeFullTable() {
    auto table = std::make_unique<CDrawTable>(kArea);
    table->keepsChangeTimes = 1;
    table->widthMode = CDrawTable::kWidthKept;
    CColumnArray columns;
    for (int c = 0; c < kColumns; ++c) {
        CTableHeading heading;
        heading.Set(kColumnWidth, " 成交", 0x4a80, 2, 0, c % 4 == 0 ? 33 : -1);
        heading.minWidth = kColumnWidth;
        columns.Add(heading);
    }
    CColumnArray rows;
    CTableHeading row;
    row.Set(kRowHeight, "", 0, 0, 0, -1);
    rows.Add(row);
    TABLESETUP s;
    s.style = CDrawTable::kHeadingRow | CDrawTable::kRowCursor;
    s.columns = kColumns;
    s.font = SysFont(23);
    s.gridPen = TablePen{platform::PS_SOLID, 1, 1, 0x808080};
    s.columnHeadings = &columns;
    s.rowHeadings = &rows;
    table->Setup(s);
    CDrawTable::SetNow(1000);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            table->SetCellText(c, r, (r + c) % 3 == 0 ? "-12.34" : "+1234.5", nullptr);
    for (int i = 0; i < table->CellCount(); i += 2) table->changeTimes[std::size_t(i)] = 0;
    table->filledRows = kRows;
    return table;
}

double NanosPerFill(platform::RecordingDc& dc, int times) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) {
        dc.FillSolidRect(kArea, 0x202020);
        dc.Clear();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / times;
}

void BM_PaintTableWithHighlights(benchmark::State& state) {
    EnsureRuntime();
    auto table = MakeFullTable();
    platform::RecordingDc dc(kArea.right, kArea.bottom);
    const double fill = NanosPerFill(dc, 200);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        table->Draw(&dc, kArea);
        dc.Clear();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double paint = double(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) /
                         double(state.iterations());
    state.counters["ratio_to_fill"] = paint / fill;
}
BENCHMARK(BM_PaintTableWithHighlights)->Unit(benchmark::kMicrosecond);

}  // namespace
