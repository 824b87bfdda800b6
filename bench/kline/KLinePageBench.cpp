// What a trader feels when a futures K-line page opens: the bytes of a
// 2,000-bar first reply with a full day of minute records, taken by every
// object of the page and painted into a frame, as a ratio to repainting the
// page once it is filled.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "Replies.h"
#include "Universe.h"
#include "analysis/DrawKLineChart.h"
#include "analysis/QhTechAnalisysPageView.h"
#include "frame/MainFrame.h"
#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/Files.h"
#include "platform/RecordingDc.h"
#include "resource/AppResources.h"
#include "resource/SysControl.h"
#include "session/ByteWriter.h"

namespace {

// Both benchmarks here work on one real page in one real frame, built on first use by BrentPage
// and Frame and kept for the rest of the process. FirstReply makes the bytes, Deliver sends them
// to the page as a window message, and Paint draws the page into a recording context. The first
// benchmark empties the chart each round and times delivery plus paint against the mean repaint of
// the filled page; the second fills the page once and times the paint alone.
constexpr int kBars = 2000;

// A frame whose contract tables hold the simulated market, as after a login.
CMainFrame* Frame() {
    // The lambda runs once and the frame is never deleted, so pages and benchmarks can hold plain
    // pointers to it. Order matters inside: the files are in the working folder and the resources
    // are registered before the frame is created.
    static CMainFrame* frame = [] {
        static int argc = 1;
        static char name[] = "bench_kline";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static platform::Application app(argc, argv);
        // A fresh working folder of the files the frame reads at creation.
        const auto folder = std::filesystem::temp_directory_path() / ("mwbench-kline." + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // Overwriting lets the copy succeed when a folder of the same process number is left from
        // an earlier run.
        for (const char* f : {"km.cfg", "default.clr", "mwClient.ini", "KmNews.cfg"})
            std::filesystem::copy_file(std::string(MW_SOURCE_DIR) + "/data/" + f, folder / f,
                                       std::filesystem::copy_options::overwrite_existing);
        platform::SetWorkingFolder(folder.string());
        RegisterAppResources();
        platform::Automation::SetEnabled(true);
        auto* f = new CMainFrame;
        f->Create("bench");
        // The login timer is stopped because the tables are filled by hand below; a login has no
        // place in these timings.
        f->KillTimer(CMainFrame::kLoginTimer);
        f->MoveWindow(platform::Rect{0, 0, 1400, 900});
        // One time stamp feeds both the simulated market and the reply made from it, so the two
        // agree on the day.
        const std::time_t now = std::time(nullptr);
        static const qs::Universe universe(1, now);
        REQUESTHEAD head;
        f->Tables().LoadInitialData(qs::InitialDataReply(head, universe, now));
        f->Tables().LoadContractList(qs::ContractListReply(head, universe, 0));
        return f;
    }();
    return frame;
}

// Shows the page once and returns the same one afterwards. What one benchmark delivers is
// therefore still there when the next begins. The cast gives null if the active view is of another
// type, and the callers use the result unchecked.
CQhTechAnalisysPageView* BrentPage() {
    static CQhTechAnalisysPageView* page = [] {
        PAGEPARAM p;
        p.kind = CQhTechAnalisysPageView::kPageKind;
        p.market = 0x01;
        std::memcpy(p.code, "BR2701", 6);
        // The shift binds tighter than the or: 8 sits in the low 16 bits and 20 in the high ones,
        // 1310728 in all.
        p.param = 8 | 20 << 16;
        Frame()->ShowPage(&p);
        return dynamic_cast<CQhTechAnalisysPageView*>(Frame()->GetActiveView());
    }();
    return page;
}

// The futures layout: the quote block at 220, m minute records from 314, then the bars.
std::vector<std::uint8_t> FirstReply(std::uint16_t sequence, int minutes) {
    std::vector<std::uint8_t> fixed(314, 0);
    REPLYHEAD head;
    head.type = 0x8920;
    head.sequence = sequence;
    std::memcpy(fixed.data(), &head, sizeof head);
    const auto put = [&](std::size_t at, std::int32_t v) { std::memcpy(&fixed[at], &v, 4); };
    put(220 + 16, 60000);
    put(220 + 20, 61000);
    put(220 + 24, 59000);
    put(220 + 28, 60500);
    put(220 + 32, 500000);
    // The counts are 16-bit fields, so minutes must not exceed 32767. They have to match the
    // records written after the fixed part, or a reader would look for the bars at the wrong
    // offset.
    const std::int16_t m = std::int16_t(minutes), n = kBars, lot = 1;
    std::memcpy(&fixed[308], &lot, 2);
    std::memcpy(&fixed[310], &m, 2);
    std::memcpy(&fixed[312], &n, 2);
    ByteWriter out(314 + 8 * std::size_t(minutes) + sizeof(BARRECORD) * kBars);
    out.Bytes(fixed.data(), fixed.size());
    // Prices run from 59550 to 60449, inside the low of 59000 and high of 61000 set above.
    for (int i = 0; i < minutes; ++i) out.I32(60000 + (i * 37) % 900 - 450).I32(300 * (i + 1));
    // A fixed seed gives the same bars in each run; the unsigned product wraps, which is well
    // defined.
    std::uint32_t x = 12345;
    std::int32_t close = 60000;
    // The first bar lies 2,000 days back, so the last one, 1,999 steps on, falls a day before now.
    const std::int32_t start = std::int32_t(std::time(nullptr)) - 86400 * kBars;
    for (int i = 0; i < kBars; ++i) {
        x = x * 1664525u + 1013904223u;
        const std::int32_t open = close;
        // The remainder is made signed before 400 is taken off, giving steps of -400 to +400, with
        // a floor of 1000. From 60000 a remainder of 0 gives open 60000, close 59600, high 60080
        // and low 59520; the next bar opens at 59600.
        close = std::max<std::int32_t>(1000, close + std::int32_t(x % 801) - 400);
        out.Record(BARRECORD{start + 86400 * i, open, std::max(open, close) + 80, std::min(open, close) - 80, close,
                             std::int32_t(1000 + x % 5000), std::int32_t(20000 + x % 3000)});
    }
    return out.Take();
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Each paint gets a new context of the page's current size, so its creation counts in the first
// paint and the repaint alike.
void Paint(CQhTechAnalisysPageView* page) {
    const platform::Rect client = page->GetClientRect();
    platform::RecordingDc dc(client.Width(), client.Height());
    page->OnDraw(dc);
    benchmark::DoNotOptimize(dc.Records().size());
}

// The message carries a size and a bare pointer, so the reply has to stay alive until the call
// returns.
void Deliver(CQhTechAnalisysPageView* page, const std::vector<std::uint8_t>& reply) {
    page->SendMessage(CBasePageView::MwMessage(), platform::WPARAM(reply.size()), platform::LPARAM(reply.data()));
}

// Repainting the filled page, the floor the first paint is measured against.
double RepaintSeconds(CQhTechAnalisysPageView* page) {
    constexpr int kRepeats = 20;
    const auto from = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepeats; ++i) Paint(page);
    return Seconds(from) / kRepeats;
}

void BM_FuturesFirstReplyToPaintedPage(benchmark::State& state) {
    CQhTechAnalisysPageView* page = BrentPage();
    CDrawKLineChart* chart = page->Chart();
    const int minutes = std::max(1, Frame()->GetTradingMinutes(0x01));
    // The sequence is read from the page when the reply is built, so the bytes answer the request
    // the page made last.
    const auto reply = FirstReply(page->LastRequest(), minutes);
    // A copy, so that SetContract isn't handed a pointer into the very chart it resets.
    const CODEINFO contract = chart->contract[0];
    // The page is filled once before the repaint is timed; an empty page would make the floor too
    // low.
    Deliver(page, reply);
    const double repaint = RepaintSeconds(page);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        chart->SetContract(&contract, page);  // empty again, as a new page is
        state.ResumeTiming();
        // A clock of its own, started after the reset, keeps the cost of pausing and resuming out
        // of the ratio.
        const auto from = std::chrono::steady_clock::now();
        Deliver(page, reply);
        Paint(page);
        seconds += Seconds(from);
    }
    state.counters["bars"] = chart->BarCount();
    state.counters["page_width"] = page->GetClientRect().Width();
    state.counters["page_height"] = page->GetClientRect().Height();
    // The mean round over the mean repaint: 10 rounds in 0.08 s with a repaint of 0.004 s give 2.
    // A repaint of zero gives 0, not a division by zero.
    state.counters["ratio_to_repaint"] = repaint > 0 ? seconds / double(state.iterations()) / repaint : 0;
}
BENCHMARK(BM_FuturesFirstReplyToPaintedPage)->Unit(benchmark::kMillisecond);

void BM_FilledPageRepaint(benchmark::State& state) {
    CQhTechAnalisysPageView* page = BrentPage();
    // Fills the page itself, so the result doesn't depend on the other benchmark having run.
    Deliver(page, FirstReply(page->LastRequest(), std::max(1, Frame()->GetTradingMinutes(0x01))));
    for (auto _ : state) Paint(page);
}
BENCHMARK(BM_FilledPageRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
