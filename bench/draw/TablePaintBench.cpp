// How long a full quote table takes to paint: a 30-row, 20-column table with
// every other cell freshly changed (highlighted). Once as a ratio to filling
// the same area (into a recording context, which paints for real and also
// logs, so an upper bound of the screen's); once into a real image side by
// side with the toolkit's own routes to the same cells: a QTableView over a
// QStandardItemModel, bare QPainter::drawText per cell, and the floor,
// prepared QStaticText per cell.
#include <benchmark/benchmark.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "../PreparedTextFloor.h"
#include "draw/DrawTable.h"
#include "platform/Application.h"
#include "platform/Bitmap.h"
#include "platform/Font.h"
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

using Clock = std::chrono::steady_clock;

double Nanos(Clock::duration d) { return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()); }

// The table's cells as a QTableView shows them: the texts the table draws
// (the sign dropped), its colours, right-aligned and centred, its widths.
struct TableViewRoute {
    QStandardItemModel model{kRows, kColumns};
    QTableView view;

    // contentTop: the top of the first row, below the heading band.
    TableViewRoute(const platform::RecordingDc& drawn, const QFont& font, int contentTop) {
        for (const platform::DrawRecord& r : drawn.Records()) {
            if (r.kind != platform::DrawRecord::Text) continue;
            const int c = (r.rect.right - 1) / kColumnWidth;
            const int row = r.rect.top < contentTop ? -1 : (r.rect.top - contentTop) / kRowHeight;
            auto* item = new QStandardItem(QString::fromStdU16String(platform::GbkToUtf16(r.text)));
            item->setForeground(platform::ToQColor(r.color));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row < 0) model.setHorizontalHeaderItem(c, item);
            else model.setItem(row, c, item);
        }
        view.setModel(&model);
        view.setFont(font);
        view.verticalHeader()->hide();
        view.horizontalHeader()->setMinimumSectionSize(1);
        view.verticalHeader()->setMinimumSectionSize(1);
        view.horizontalHeader()->setDefaultSectionSize(kColumnWidth);
        view.verticalHeader()->setDefaultSectionSize(kRowHeight);
        view.horizontalHeader()->setFixedHeight(kRowHeight);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.resize(kArea.right, kArea.bottom);
        view.show();
    }
    void Draw(QImage& image) { view.render(&image); }
};

// All four routes in every iteration, so the machine's load weighs on each
// alike; the counters are milliseconds per paint and ratios to the floor.
void BM_TableRoutesToPreparedFloor(benchmark::State& state) {
    EnsureRuntime();
    auto table = MakeFullTable();
    platform::LogFont font;
    table->font->GetLogFont(font);
    platform::RecordingDc drawn(kArea.right, kArea.bottom);
    table->Draw(&drawn, kArea);
    const PreparedTextFloor floor(drawn.Records(), font);
    platform::Rect first;
    table->GetCellRect(0, 0, first);
    TableViewRoute tableView(drawn, floor.Font(), first.top);

    platform::Bitmap bitmap;
    bitmap.CreateBitmap(kArea.right, kArea.bottom);
    auto dc = drawn.CreateCompatibleDc();
    dc->SelectObject(&bitmap);
    QImage image(kArea.right, kArea.bottom, QImage::Format_RGB32);
    image.fill(Qt::black);

    double ours = 0, view = 0, bare = 0, prepared = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        table->Draw(dc.get(), kArea);
        auto t1 = Clock::now();
        tableView.Draw(image);
        auto t2 = Clock::now();
        floor.DrawBare(image);
        auto t3 = Clock::now();
        floor.DrawPrepared(image);
        auto t4 = Clock::now();
        ours += Nanos(t1 - t0), view += Nanos(t2 - t1), bare += Nanos(t3 - t2), prepared += Nanos(t4 - t3);
    }
    const double n = double(state.iterations()) * 1e6;
    state.counters["table_ms"] = ours / n;
    state.counters["qtableview_ms"] = view / n;
    state.counters["drawtext_ms"] = bare / n;
    state.counters["static_ms"] = prepared / n;
    state.counters["table_to_floor"] = ours / prepared;
    state.counters["qtableview_to_floor"] = view / prepared;
    state.counters["drawtext_to_floor"] = bare / prepared;
    state.counters["qtableview_to_table"] = view / ours;
}
BENCHMARK(BM_TableRoutesToPreparedFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The table alone into a real image: the absolute figure behind the ratios.
void BM_PaintTableIntoImage(benchmark::State& state) {
    EnsureRuntime();
    auto table = MakeFullTable();
    platform::RecordingDc probe(1, 1);
    platform::Bitmap bitmap;
    bitmap.CreateBitmap(kArea.right, kArea.bottom);
    auto dc = probe.CreateCompatibleDc();
    dc->SelectObject(&bitmap);
    for (auto _ : state) table->Draw(dc.get(), kArea);
}
BENCHMARK(BM_PaintTableIntoImage)->Unit(benchmark::kMicrosecond);

}  // namespace
