// What a trader feels of the deal and ranking pages: pushes absorbed per
// second by a full ranking list and by a deal list of 32,767 trades, and a
// full day's deal reply turned into the painted table and into the price
// distribution, each as a ratio to one plain pass over the same records.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Replies.h"
#include "Universe.h"
#include "frame/MainFrame.h"
#include "platform/Application.h"
#include "platform/Automation.h"
#include "resource/AppResources.h"
#include "resource/SysControl.h"
#include "session/ByteWriter.h"
#include "tables/DrawFenPriceTable.h"
#include "tables/FenPriceTablePageView.h"
#include "tables/RankListTable.h"
#include "tables/SpecialReportPageView.h"
#include "tables/StockDealTable.h"
#include "tables/StockDealTablePageView.h"

namespace {

// Goes into the page's last request and into the head of each reply and push built here, so the
// two always agree.
constexpr std::uint16_t kSequence = 77;
// The largest value of the signed 16-bit count that DealReply writes before the records.
constexpr int kDeals = 32767;
constexpr int kRankRows = 30;

// A frame whose contract tables hold the simulated market, as after a login.
CMainFrame* Frame() {
    // Built on the first call and kept through a pointer that is never deleted, so no frame
    // destructor runs at exit. The contract tables are filled directly from simulated replies, and
    // the login timer is stopped once the window exists.
    static CMainFrame* frame = [] {
        static int argc = 1;
        static char name[] = "bench_deals";
        static char* argv[] = {name, nullptr};
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static platform::Application app(argc, argv);
        RegisterAppResources();
        platform::Automation::SetEnabled(true);
        auto* f = new CMainFrame;
        f->Create("bench");
        f->KillTimer(CMainFrame::kLoginTimer);
        const std::time_t now = std::time(nullptr);
        static const qs::Universe universe(1, now);
        REQUESTHEAD head;
        f->Tables().LoadInitialData(qs::InitialDataReply(head, universe, now));
        f->Tables().LoadContractList(qs::ContractListReply(head, universe, 0));
        return f;
    }();
    return frame;
}

// The fourth contract of board 0x21, counted from the board's first index. Pages, replies and
// pushes all take their code or reference price from it, so they describe the same contract.
const CODEINFO& Stock() { return Frame()->Tables().MarketCodes()[std::size_t(Frame()->GetBoardFirstIndex(0x21) + 3)]; }

// Gives the page its contract and then the shared sequence number. The page is returned to the
// caller, who must keep it alive while the table is fed with it.
template <class Page>
std::unique_ptr<Page> MakePage(std::int32_t kind) {
    auto page = std::make_unique<Page>();
    PAGEPARAM p;
    p.kind = kind;
    p.market = Stock().market;
    std::memcpy(p.code, Stock().code, 6);
    page->SetPageParam(&p);
    page->SetLastRequest(kSequence);
    return page;
}

// Builds a reply of n trades: the head, a 16-bit count, then 18 bytes per trade. n must fit in 16
// signed bits.
std::vector<std::uint8_t> DealReply(int n) {
    REPLYHEAD head;
    head.type = 0x0201;
    head.sequence = kSequence;
    ByteWriter out;
    out.Record(head).I16(std::int16_t(n));
    const std::int32_t ref = Stock().referencePrice;
    std::int32_t volume = 0;
    for (int i = 0; i < n; ++i) {
        // Volume is a running total, growing by 100 to 700 per trade. A full day ends at
        // 13,106,800, well inside 32 bits.
        volume += 100 * (1 + i % 7);
        // Prices run from ref - 100 to ref + 100. As 37 and 201 share no factor, all 201 prices
        // come up before the sequence repeats, which gives the distribution many levels to fill.
        const std::int32_t price = ref + (i * 37 % 201) - 100;
        // The first field rises by one every 137 trades, reaching 239 at the end of a full day.
        // The last two prices are price and price + 1 for even i, price - 1 and price for odd i,
        // so the trade falls on the lower and the upper one in turn.
        out.I16(std::int16_t(i / 137)).I32(price).I32(volume).I32(price - (i % 2)).I32(price + 1 - (i % 2));
    }
    return out.Take();
}

// Builds a push of n entries. step tells successive pushes apart, and startVolume is the total
// they count up from.
std::vector<std::uint8_t> Push(int n, int step, std::int32_t startVolume) {
    REPLYHEAD head;
    head.type = 0x0500;
    head.sequence = kSequence;
    ByteWriter out;
    out.Record(head).I16(std::int16_t(n));
    const std::int32_t ref = Stock().referencePrice;
    for (int i = 0; i < n; ++i) {
        QUOTEPUSH e{};
        e.row = std::int16_t(i % kRankRows);
        e.minute = 100;
        // In the ranking run step stays below 16 and i below 30, so the sum peaks at 44 and never
        // wraps at 50. Each row therefore gets a different price in each of the 16 prepared
        // pushes.
        e.last = e.high = ref + (step + i) % 50;
        e.low = ref - 20;
        e.open = ref;
        // Volumes rise across entries and steps. With n = 30 and startVolume 0, row 0 gets 100 at
        // step 0 and 3,100 at step 1.
        e.volume = startVolume + 100 * (step * n + i + 1);
        e.amount = e.volume * 10;
        e.bid1 = e.last - 1, e.ask1 = e.last + 1, e.bidVol1 = 100 + step, e.askVol1 = 300, e.lot = 100;
        out.Record(e);
    }
    return out.Take();
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// One plain pass over the reply's records: read them and add their fields.
double OnePassSeconds(const std::vector<std::uint8_t>& reply) {
    // Averages 20 passes to steady a short measurement. Each pass includes decoding the reply with
    // ReadDealReply, so the ratios compare against decode plus sum. The result is dereferenced
    // unchecked, so the reply must be one that decodes.
    const auto from = std::chrono::steady_clock::now();
    constexpr int kRepeats = 20;
    for (int r = 0; r < kRepeats; ++r) {
        const auto records = ReadDealReply(reply);
        std::int64_t sum = 0;
        for (const TICKRECORD& t : *records) sum += t.price + t.volume + t.Bid() + t.Ask();
        benchmark::DoNotOptimize(sum);
    }
    return Seconds(from) / kRepeats;
}

// The list is first filled with a reply of 30 contracts, so that the rows 0 to 29 named by the
// pushes are there to be updated.
void BM_RankingListPushesAbsorbed(benchmark::State& state) {
    auto page = MakePage<CSpecialReportPageView>(272);
    CRankListTable table(platform::Rect{0, 0, 1200, 700});
    table.keepsChangeTimes = 1;
    table.BuildColumns('@', page.get(), kRankRows);
    REPLYHEAD head;
    head.type = 0x0801;
    head.sequence = kSequence;
    ByteWriter out;
    out.Record(head).I16(100).I16(kRankRows);
    const auto& codes = Frame()->Tables().MarketCodes();
    for (int r = 0; r < kRankRows; ++r) {
        RANKQUOTE q{};
        const CODEINFO& info = codes[std::size_t(Frame()->GetBoardFirstIndex(0x21) + r)];
        q.market = info.market;
        std::memcpy(q.code, info.code, 6);
        q.last = q.open = q.high = q.low = info.referencePrice;
        q.lot = 100;
        out.Record(q);
    }
    table.OnData(out.Take(), page.get());
    int step = 0;
    std::vector<std::vector<std::uint8_t>> pushes;
    // The pushes are encoded ahead of the loop, leaving only OnData in the measured time.
    for (int i = 0; i < 16; ++i) pushes.push_back(Push(kRankRows, i, 0));
    for (auto _ : state) table.OnData(pushes[std::size_t(step++ % 16)], page.get());
    // An item is one row update. A push carries 30 of them, so divide the reported rate by 30 to
    // get pushes.
    state.SetItemsProcessed(state.iterations() * kRankRows);
}
BENCHMARK(BM_RankingListPushesAbsorbed);

void BM_DealListPushesAbsorbed(benchmark::State& state) {
    auto page = MakePage<CStockDealTablePageView>(97);
    CStockDealTable table(platform::Rect{0, 0, 1200, 700});
    table.BuildColumns(page.get());
    const auto reply = DealReply(kDeals);
    table.OnData(reply, page.get());
    int step = 0;
    for (auto _ : state) {
        // The list keeps growing as trades come; a fresh day every thousand pushes keeps it at about 32,767 rows.
        if (step % 1000 == 0) {
            // Reloading handles 32,767 trades, so it is kept out of the time of the single pushes.
            // It also runs at step 0, straight after the load above.
            state.PauseTiming();
            table.OnData(reply, page.get());
            state.ResumeTiming();
        }
        // The new total is built on table.lastVolume, so it lies above what the table last held:
        // by 100 at step 0 and 300 at step 2. Encoding this small push is part of the measured
        // time.
        table.OnData(Push(1, step++, table.lastVolume), page.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DealListPushesAbsorbed);

// Columns and reply are prepared once, outside the loop, and the same table takes the reply again
// each round.
void BM_DealReplyToTable(benchmark::State& state) {
    auto page = MakePage<CStockDealTablePageView>(97);
    CStockDealTable table(platform::Rect{0, 0, 1200, 700});
    table.BuildColumns(page.get());
    const auto reply = DealReply(kDeals);
    const double pass = OnePassSeconds(reply);
    double seconds = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        table.OnData(reply, page.get());
        seconds += Seconds(from);
    }
    state.SetItemsProcessed(state.iterations() * kDeals);
    // Average seconds per round over the seconds of one plain pass, with 0 standing for a pass too
    // short to measure.
    state.counters["ratio_to_one_pass"] = pass > 0 ? seconds / double(state.iterations()) / pass : 0;
}
BENCHMARK(BM_DealReplyToTable)->Unit(benchmark::kMillisecond);

// Same measurement as BM_DealReplyToTable on the same kind of reply, so the two ratios can be
// compared directly.
void BM_DealReplyToDistribution(benchmark::State& state) {
    auto page = MakePage<CFenPriceTablePageView>(98);
    CDrawFenPriceTable table(platform::Rect{0, 0, 1200, 700});
    table.BuildColumns(page.get());
    const auto reply = DealReply(kDeals);
    const double pass = OnePassSeconds(reply);
    double seconds = 0;
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        table.OnData(reply, page.get());
        seconds += Seconds(from);
    }
    state.SetItemsProcessed(state.iterations() * kDeals);
    state.counters["ratio_to_one_pass"] = pass > 0 ? seconds / double(state.iterations()) / pass : 0;
}
BENCHMARK(BM_DealReplyToDistribution)->Unit(benchmark::kMillisecond);

}  // namespace
