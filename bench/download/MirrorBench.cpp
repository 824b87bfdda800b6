// What the data mirror costs the quote screen: a trading day of a stock quote
// table's reply and pushes, made by the simulated server and handed to the
// mirror, as a ratio to writing the same payload bytes to one file; and a new
// day's layout of the tree, as a ratio to writing its bytes to one file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PriceModel.h"
#include "QuoteReplies.h"
#include "Replies.h"
#include "Universe.h"
#include "download/ExtDataMirror.h"
#include "download/ExtMirrorLogic.h"
#include "platform/Application.h"
#include "platform/Profile.h"
#include "session/ByteWriter.h"
#include "session/ContractTables.h"

namespace {

using Payload = std::vector<std::uint8_t>;

// One count for the request head, the subscription and the contract keys in the request, so the
// three cannot disagree.
constexpr int kRows = 30;
constexpr int kDaySeconds = 4 * 3600;
// Goes into the head from which both the request bytes and the simulated reply are made.
constexpr std::uint16_t kSequence = 41;

// Built once, on first use, and shared by both benchmarks, so the making of the day's payloads
// falls outside their timed loops.
struct Setup {
    std::string folder;
    CContractTables tables;
    std::vector<Payload> day;      // the reply, then a push for every second that changed a row
    std::vector<std::uint8_t> request;
    std::uint64_t dayBytes = 0;
    // The size of the plain write that a new day's layout is compared with, summed over two market
    // groups.
    std::uint64_t layoutBytes = 0;
};

// The object is never deleted, so the exit handler can still read its folder. Later calls just
// return the same object.
Setup& TheSetup() {
    static Setup* setup = [] {
        static int argc = 1;
        static char name[] = "bench_download";
        static char* argv[] = {name, nullptr};
        // The last argument 0 keeps a platform that is already set. It has to come before the
        // application is made.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static platform::Application app(argc, argv);
        auto* s = new Setup;
        // A writable array, because mkdtemp puts the folder's real name over the X's in place.
        char pattern[] = "/tmp/mwbench.XXXXXX";
        s->folder = mkdtemp(pattern);
        // The tree is some 80 MB: it goes with the program.
        std::atexit([] { std::filesystem::remove_all(TheSetup().folder); });
        setenv("XDG_CONFIG_HOME", (s->folder + "/config").c_str(), 1);
        // The same tree folder that RemoveTree deletes; the two paths must stay equal.
        platform::WriteProfileString("System", "DizeVazuPath", s->folder + "/tree/");

        std::tm open{};
        // tm_year counts from 1900 and tm_mon from 0, so this is 18 December 2026, 09:30 local
        // time.
        open.tm_year = 126, open.tm_mon = 11, open.tm_mday = 18, open.tm_hour = 9, open.tm_min = 30;
        open.tm_isdst = -1;
        const std::time_t start = std::mktime(&open);
        static const qs::Universe universe(1, start);
        qs::PriceModel prices(universe, 1, start);
        REQUESTHEAD head;
        s->tables.LoadInitialData(qs::InitialDataReply(head, universe, start));

        // The quote table of Shanghai's first board: thirty rows, one subscription.
        head.type = 0x0300;
        head.sequence = kSequence;
        head.count = kRows;
        qs::Connection::Subscription subscription;
        subscription.head = head;
        // Skips the group's first board. With a group starting at 0 and 10 contracts in that
        // board, the rows would be contracts 10 to 39.
        const std::size_t first = universe.GroupFirst(qs::Universe::kShanghai) + universe.Boards(0x10)[0].count;
        for (int r = 0; r < kRows; ++r) subscription.contracts.push_back(first + std::size_t(r));
        subscription.sent.assign(kRows, 0);
        ByteWriter request;
        request.Record(head);
        const auto& codes = s->tables.MarketCodes();
        // The tables' own numbering of the board is used here and the universe's above; both must
        // lead to the same thirty contracts in the same order.
        for (int r = 0; r < kRows; ++r)
            request.Bytes(&codes[std::size_t(s->tables.GetBoardFirstIndex(0x11) + r)], sizeof(CONTRACTKEY));
        s->request = request.Take();
        s->day.push_back(qs::QuoteReply(head, subscription.contracts, universe, prices));
        // Prices have not advanced since the reply was made, so these are the versions it was
        // built from, and the pushes start from that state.
        for (std::size_t r = 0; r < subscription.contracts.size(); ++r)
            subscription.sent[r] = prices.At(subscription.contracts[r]).version;
        for (int second = 1; second <= kDaySeconds; ++second) {
            prices.AdvanceTo(start + second);
            Payload push = qs::QuotePushFor(subscription, universe, prices);
            // A second without a change gives an empty push and is left out, so the day holds at
            // most 14,401 payloads.
            if (!push.empty()) s->day.push_back(std::move(push));
        }
        for (const Payload& p : s->day) s->dayBytes += p.size();
        for (std::uint8_t group : {std::uint8_t(0x10), std::uint8_t(0x20)}) {
            const MARKETINFO& block = s->tables.GetMarketInfo(group);
            const BOARDINFO b0 = GetBoard(block, 0), b3 = GetBoard(block, 3);
            // Spans board 0 to the end of board 3. If board 0 starts at 0 and board 3 at 900 with
            // 100 codes, n is 1,000.
            const std::size_t n = std::size_t(b3.firstIndex + b3.codeCount - b0.firstIndex);
            const auto sizes = extmirror::ComputeDayFileSizes(n, b0.tradingMinutes, b0.codeCount);
            s->layoutBytes += sizes.minutes + sizes.traces + sizes.now + sizes.cdp + sizes.abbreviations + sizes.header;
        }
        return s;
    }();
    return *setup;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The same bytes written to one file in pieces of the given sizes.
double PlainWriteSeconds(const std::vector<std::size_t>& pieces) {
    // Outside the tree folder, so RemoveTree leaves it alone.
    const std::string path = TheSetup().folder + "/plain.bin";
    std::vector<std::uint8_t> buffer(32000, 0x5A);
    const auto from = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // pwrite does not move the file position, so the offset is carried from piece to piece and
    // they lie end to end.
    std::uint64_t at = 0;
    for (std::size_t piece : pieces) {
        for (std::size_t done = 0; done < piece;) {
            // A piece larger than the buffer is split: 70,000 bytes go out as 32,000, 32,000 and
            // 6,000.
            const std::size_t n = std::min(piece - done, buffer.size());
            if (::pwrite(fd, buffer.data(), n, off_t(at)) <= 0) break;
            done += n;
            at += n;
        }
    }
    ::fsync(fd);
    ::close(fd);
    // Read after fsync and close, so the time includes both.
    return Seconds(from);
}

// remove_all accepts a path that does not exist, so this also works before the first layout.
void RemoveTree() { std::filesystem::remove_all(TheSetup().folder + "/tree"); }

// TheSetup has to run first, as it loads the tables and sets the tree's path. The three calls then
// go in this order, with Init last.
std::unique_ptr<CExtDataMirror> LaidOutMirror() {
    auto mirror = std::make_unique<CExtDataMirror>(TheSetup().tables);
    mirror->MarkForInit();
    mirror->OnInitialData();
    mirror->Init();
    return mirror;
}

void BM_MirrorATradingDayOfQuotes(benchmark::State& state) {
    Setup& s = TheSetup();
    RemoveTree();
    auto mirror = LaidOutMirror();
    mirror->TakeRequestCopy(s.request);
    std::vector<std::size_t> pieces;
    for (const Payload& p : s.day) pieces.push_back(p.size());
    double mirrored = 0, plain = 0;
    // The same mirror takes the whole day again in each iteration. The plain write runs with the
    // benchmark's timer paused, so only the separate sums see both sides.
    for (auto _ : state) {
        const auto from = std::chrono::steady_clock::now();
        for (const Payload& p : s.day) mirror->OnPacket(p);
        mirrored += Seconds(from);
        state.PauseTiming();
        plain += PlainWriteSeconds(pieces);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(s.day.size()));
    state.counters["replies"] = double(s.day.size());
    state.counters["ratio_to_plain_write"] = plain > 0 ? mirrored / plain : 0;
}
BENCHMARK(BM_MirrorATradingDayOfQuotes)->Unit(benchmark::kMillisecond);

void BM_LayOutANewDay(benchmark::State& state) {
    Setup& s = TheSetup();
    double laidOut = 0, plain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveTree();
        state.ResumeTiming();
        const auto from = std::chrono::steady_clock::now();
        // The temporary mirror is destroyed at the end of this statement, so its destruction
        // counts as part of the layout time.
        benchmark::DoNotOptimize(LaidOutMirror()->Initialised());
        laidOut += Seconds(from);
        state.PauseTiming();
        plain += PlainWriteSeconds({std::size_t(s.layoutBytes)});
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(s.layoutBytes));
    state.counters["ratio_to_plain_write"] = plain > 0 ? laidOut / plain : 0;
}
BENCHMARK(BM_LayOutANewDay)->Unit(benchmark::kMillisecond);

}  // namespace
