// What a trader feels of the futures quote boards: how many pushed entries a
// full table absorbs per second, the time from a push's bytes to the table's
// invalidation, the full repaint of a 3 x 3 screen of quote tables (also into
// real images, as a ratio to nine prepared-text tables of the same cells),
// and how much of a full table a push of ten contracts repaints.
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "../PreparedTextFloor.h"
#include "platform/Application.h"
#include "platform/Bitmap.h"
#include "platform/Messages.h"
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

// A push of n entries for rows 0, stride, 2 x stride, ...; step moves every
// price so each push changes cells.
std::vector<std::uint8_t> MakePush(int n, int step, int stride = 1) {
    REPLYHEAD head;
    head.type = 0x8500;
    head.sequence = kSequence;
    ByteWriter out;
    out.Record(head).I16(std::int16_t(n));
    for (int i = 0; i < n; ++i) {
        QUOTEPUSH e{};
        e.row = std::int16_t(i * stride);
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

using Clock = std::chrono::steady_clock;

double Nanos(Clock::duration d) { return double(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()); }

// One pane of a screen: a page window of the pane's size holding one full
// table, so relayouts after pushes keep the table at the pane's size. The
// page deletes itself with its window.
struct Pane {
    static constexpr int kWidth = 420, kHeight = 240, kRows = 12;
    CReportPageView* page;
    std::unique_ptr<CQhQuoteTable> table;
    platform::Bitmap bitmap;
    std::unique_ptr<platform::Dc> dc;
    QImage floorImage{kWidth, kHeight, QImage::Format_RGB32};
    std::unique_ptr<PreparedTextFloor> floor;

    explicit Pane(int step) : page(MakePage().release()) {
        page->Create(nullptr, platform::Rect{0, 0, kWidth, kHeight}, platform::WS_POPUP);
        table = MakeTable(page, page->GetLogicalClientRect(), kRows);
        table->OnData(MakePush(kRows, step), page);
        platform::RecordingDc drawn(kWidth, kHeight);
        table->Draw(&drawn, Screen());
        platform::LogFont font;
        table->font->GetLogFont(font);
        floor = std::make_unique<PreparedTextFloor>(drawn.Records(), font);
        bitmap.CreateBitmap(kWidth, kHeight);
        dc = drawn.CreateCompatibleDc();
        dc->SelectObject(&bitmap);
    }
    ~Pane() { page->DestroyWindow(); }
    static platform::Rect Screen() { return {0, 0, kWidth, kHeight}; }
};

void BM_ScreenOfNineTablesToPreparedFloor(benchmark::State& state) {
    EnsureRuntime();
    std::vector<std::unique_ptr<Pane>> panes;
    for (int p = 0; p < 9; ++p) panes.push_back(std::make_unique<Pane>(p));
    double ours = 0, prepared = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (auto& pane : panes) pane->table->Draw(pane->dc.get(), Pane::Screen());
        const auto t1 = Clock::now();
        for (auto& pane : panes) pane->floor->DrawPrepared(pane->floorImage);
        const auto t2 = Clock::now();
        ours += Nanos(t1 - t0), prepared += Nanos(t2 - t1);
    }
    const double n = double(state.iterations()) * 1e6;
    state.counters["screen_ms"] = ours / n;
    state.counters["floor_ms"] = prepared / n;
    state.counters["screen_to_floor"] = ours / prepared;
}
BENCHMARK(BM_ScreenOfNineTablesToPreparedFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A page that keeps the rectangles its table repaints, widened to its right
// edge as the quote page widens them.
class RepaintNotingPage : public CReportPageView {
public:
    std::vector<platform::Rect> repainted;
    void InvalidateObject(CDrawObj* object) override {
        platform::Rect r = object->bounds;
        r.right = std::max(r.right, GetLogicalClientRect().right);
        repainted.push_back(r);
    }
};

// The share of the table's area that the rectangles cover.
double ShareOf(const std::vector<platform::Rect>& rects, const platform::Rect& table) {
    const int w = table.Width(), h = table.Height();
    std::vector<bool> covered(std::size_t(w) * std::size_t(h), false);
    for (const platform::Rect& rect : rects) {
        const platform::Rect r = rect.Intersect(table);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) covered[std::size_t(y - table.top) * w + (x - table.left)] = true;
    }
    return double(std::count(covered.begin(), covered.end(), true)) / double(covered.size());
}

// A full futures table of 30 rows takes pushes of ten contracts spread over
// it; the counters compare the repainted share with the ten rows' share.
void BM_PushOfTenContractsRepaints(benchmark::State& state) {
    EnsureRuntime();
    auto* page = new RepaintNotingPage;  // deletes itself with its window
    page->SetLastRequest(kSequence);
    page->Create(nullptr, platform::Rect{0, 0, 1200, 700}, platform::WS_POPUP);
    auto table = MakeTable(page, page->GetLogicalClientRect(), kRows);
    table->OnData(MakePush(kRows, 0), page);
    constexpr int kPushed = 10;
    const std::vector<std::uint8_t> pushes[] = {MakePush(kPushed, 1, 3), MakePush(kPushed, 2, 3)};
    double share = 0;
    int i = 0;
    for (auto _ : state) {
        page->repainted.clear();
        table->OnData(pushes[i++ & 1], page);
        state.PauseTiming();
        share += ShareOf(page->repainted, table->position);
        state.ResumeTiming();
    }
    state.counters["repainted_share"] = share / double(state.iterations());
    state.counters["pushed_rows_share"] = double(kPushed) / kRows;
    state.counters["repainted_to_rows"] = share / double(state.iterations()) / (double(kPushed) / kRows);
    page->DestroyWindow();
}
BENCHMARK(BM_PushOfTenContractsRepaints);

}  // namespace
