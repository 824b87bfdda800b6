// What a trader feels of a busy screen: the cost of handing a stream of
// quote replies and pushes to a 3 x 3 screen of quote tables through the
// frame's dispatch, as a ratio to the same stream through the receiver
// alone. The frame holds contract tables of the size the server sends
// (about 13,000 code-list lines), so any per-reply work on them shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "frame/MainFrame.h"
#include "frame/PaneTable.h"
#include "page/BasePageView.h"
#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/Files.h"
#include "resource/AppResources.h"
#include "session/ByteWriter.h"
#include "session/Framing.h"
#include "session/Receiver.h"
#include "tables/QuoteRecords.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// One prepared byte stream goes through two receivers, one whose sink only counts and one whose
// sink hands each payload to the frame, and the two times are compared. BusyScreen sets up the
// frame: it writes its files, loads the tables from InitialData and ContractList, opens a screen
// file and waits until each pane has sent a request. Only then can Stream be called, because its
// messages copy the request number and page id of the pane they are meant for.
constexpr std::size_t kReadChunk = 1024;
// Has to agree with the rows and columns written in ScreenFile.
constexpr int kGrid = 3;
constexpr std::uint16_t kStocksPerBoard = 750;  // x 4 boards x 2 groups: 6,000 first-list lines
constexpr std::size_t kContracts = 3500;        // 7,000 second-list lines

void EnsureRuntime() {
    static int argc = 1;
    static char name[] = "bench_session";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Unlike the platform setting above, this overrides the environment: the zone is fixed at
    // eight hours east of UTC, so times don't depend on the machine.
    setenv("TZ", "CST-8", 1);
    static platform::Application app(argc, argv);
}

// Six digits, without the terminating zero the field has no room for.
void SetCode(char (&code)[6], std::size_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%06zu", n % 1000000);
    std::memcpy(code, text, sizeof code);
}

Bytes InitialData() {
    MARKETINFO block;
    block.tradeDate = 20261218;
    for (std::size_t b = 0; b < kBoardCount; ++b) {
        BOARDINFO board;
        board.codeCount = kStocksPerBoard;
        // Boards follow one another in the code list, so the first indexes are 0, 750, 1500 and so
        // on. The record loop below writes its codes in that same order.
        board.firstIndex = std::uint16_t(b * kStocksPerBoard);
        board.divisor = 100;
        board.tradingMinutes = 240;
        board.session1Start = 570, board.session1End = 690, board.session2Start = 780, board.session2End = 900;
        SetBoard(block, b, board);
    }
    ByteWriter out(462 + 2 * kBoardCount * kStocksPerBoard * sizeof(MARKETCODERECORD));
    // The same block goes out twice, once for each group of codes that follows.
    out.Record(REPLYHEAD{0x0102}).I32(1797561000).Record(block).Record(block);
    for (std::uint8_t group : {std::uint8_t(0x20), std::uint8_t(0x10)}) {
        for (std::size_t i = 0; i < kBoardCount * kStocksPerBoard; ++i) {
            MARKETCODERECORD r;
            // Each run of 750 codes moves on to the next market: with group 0x10, i = 749 gives
            // 0x10 and i = 750 gives 0x11, the market the screen's panes show. Both groups use the
            // same codes from 600000 up, so only the market tells them apart.
            r.key.market = std::uint8_t(group + i / kStocksPerBoard);
            SetCode(r.key.code, 600000 + i);
            std::memcpy(r.name, "STOCK   ", 8);
            std::memcpy(r.abbreviation, "STCK", 4);
            r.referencePrice = 1000 + std::int32_t(i % 500);
            out.Record(r);
        }
    }
    return out.Take();
}

Bytes ContractList() {
    ByteWriter out(42 + kContracts * sizeof(CODERECORD));
    // The count is a 16-bit signed field, so kContracts must stay at or below 32767. The zero
    // after it goes with a reply that ends at its last code record.
    out.Record(REPLYHEAD{0x8100}).I32(1797523200).I16(std::int16_t(kContracts)).I16(0);
    for (std::size_t i = 0; i < kContracts; ++i) {
        CODERECORD r;
        // Markets cycle through 0x01 to 0x08, so neighbouring records belong to different ones.
        r.market = std::uint8_t(0x01 + i % 8);
        SetCode(r.code, i);
        std::memcpy(r.shortName, "CRUDE   ", 8);
        std::memcpy(r.name, "CRUDE OIL CLY   ", 16);
        std::memcpy(r.abbreviation, "CL  ", 4);
        r.decimals = 2;
        r.referencePrice = 7000;
        out.Record(r);
    }
    return out.Take();
}

// A frame in a working folder of its own, its tables loaded and a 3 x 3
// screen of A-share boards built, each pane's page holding its request.
class BusyScreen {
public:
    // The library may call the benchmark function more than once, each time building a new screen,
    // so the constructor has to start from a clean pane grid and the destructor has to undo what
    // it set.
    BusyScreen() {
        EnsureRuntime();
        folder_ = std::filesystem::temp_directory_path() / ("mwbench." + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        for (const char* f : {"km.cfg", "default.clr", "mwClient.ini"})
            std::filesystem::copy_file(std::string(MW_SOURCE_DIR) + "/data/" + f, folder_ / f,
                                       std::filesystem::copy_options::overwrite_existing);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // LoadScreenFile reads it.
        std::ofstream(folder_ / "bench.scr") << ScreenFile();
        platform::SetWorkingFolder(folder_.string());
        ResetPaneGrid();
        RegisterAppResources();
        platform::Automation::SetEnabled(true);
        frame_ = new CMainFrame;
        if (!frame_->Create("bench")) std::abort();
        frame_->KillTimer(CMainFrame::kLoginTimer);
        frame_->MoveWindow(platform::Rect{0, 0, 1400, 900});
        // Both lists go in through the frame's own reply handling, and before the screen is
        // opened, so the panes are built on filled tables.
        frame_->ProcessSessionReply(InitialData());
        frame_->ProcessSessionReply(ContractList());
        // The stamp is taken after both loads, so it is that of the tables as they now stand.
        frame_->SetContractTableStamp(frame_->Tables().Stamp());
        if (!frame_->LoadScreenFile(".\\bench.scr")) std::abort();
        // Requests go out while events are pumped, so the loop pumps in short steps until each
        // pane has asked. After 20 seconds it aborts rather than time a half-built screen.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!AllPanesAsked()) {
            if (std::chrono::steady_clock::now() > end) std::abort();
            platform::Application::PumpEvents(0.01);
        }
    }
    ~BusyScreen() {
        // The window is destroyed while the frame object still exists, and the working folder goes
        // last, when nothing of the frame is left to use it.
        frame_->DestroyWindow();
        delete frame_;
        platform::Automation::Reset();
        platform::Automation::SetEnabled(false);
        ResetPaneGrid();
        // The error code keeps remove_all from throwing, which in a destructor would end the
        // process.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    CMainFrame& Frame() { return *frame_; }

    // For every pane: a quote reply of its rows, then pushes of a few rows
    // each, all framed as the server sends them.
    Bytes Stream(int pushesPerPane) const {
        Bytes stream;
        for (int round = 0; round < 20; ++round) {
            for (int r = 0; r < kGrid; ++r) {
                for (int c = 0; c < kGrid; ++c) {
                    const CBasePageView* page = frame_->PaneView(r, c);
                    Append(stream, Reply(*page, r, c, round));
                    // The step is round * 10 + p, so it stays different from push to push as long
                    // as there are at most ten per pane: round 1 starts at 10, after 0 to 3 in
                    // round 0.
                    for (int p = 0; p < pushesPerPane; ++p) Append(stream, Push(*page, r, c, round * 10 + p));
                }
            }
            stream.push_back(kKeepAliveByte);
        }
        return stream;
    }

private:
    // Nine A-share boards (kind 0x72, rows of one board 0x100, market 0x11).
    static const char* ScreenFile() {
        // Three panes of 466 make 1398 and three rows of 300 make 900, close to the frame's 1400 x
        // 900.
        return "[Pane]\nrow=3\ncol= 3 3 3\ncy= 300 300 300\n"
               "cx0= 466 466 466\ncx1= 466 466 466\ncx2= 466 466 466\n"
               "v00=72 100 11 0 0\nv01=72 100 11 0 0\nv02=72 100 11 0 0\n"
               "v10=72 100 11 0 0\nv11=72 100 11 0 0\nv12=72 100 11 0 0\n"
               "v20=72 100 11 0 0\nv21=72 100 11 0 0\nv22=72 100 11 0 0\n";
    }
    bool AllPanesAsked() const {
        for (int r = 0; r < kGrid; ++r)
            for (int c = 0; c < kGrid; ++c) {
                const CBasePageView* page = frame_->PaneView(r, c);
                // 114 is the 0x72 of the screen file. A request number of 0 counts as not asked
                // yet, and a missing page is tested first so it is never dereferenced.
                if (!page || page->PageParam().kind != 114 || page->LastRequest() == 0) return false;
            }
        return true;
    }
    // Request number, page id and pane position come from the live page, which ties a message to
    // one pane. If a pane asked again later, messages built earlier would carry the old number.
    static REPLYHEAD Head(const CBasePageView& page, int row, int column, std::uint16_t type) {
        REPLYHEAD head;
        head.type = type;
        head.sequence = page.LastRequest();
        head.paneRow = std::int8_t(row);
        head.paneColumn = std::int8_t(column);
        head.pageId = page.PageId();
        return head;
    }
    static Bytes Reply(const CBasePageView& page, int row, int column, int step) {
        constexpr int kRows = 24;
        ByteWriter out;
        out.Record(Head(page, row, column, 0x0300)).I16(kRows);
        for (int i = 0; i < kRows; ++i) {
            QUOTEDATA q{};
            q.row = std::int16_t(i);
            // The last price moves with the step within 1000 to 1089, so it stays between low and
            // high and repeated replies differ. Step 3 and row 88 give 91 % 90 = 1, so last 1001,
            // bid 1000 and ask 1002.
            q.open = 1000, q.high = 1100 + step, q.low = 950, q.last = 1000 + (step + i) % 90;
            q.volume = 100000 + step, q.curVol = 300, q.bid1 = q.last - 1, q.ask1 = q.last + 1;
            q.bidVol1 = 500, q.askVol1 = 700, q.lot = 100;
            out.Record(q);
        }
        return out.Take();
    }
    static Bytes Push(const CBasePageView& page, int row, int column, int step) {
        constexpr int kEntries = 4;
        ByteWriter out;
        out.Record(Head(page, row, column, 0x0500)).I16(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            QUOTEPUSH e{};
            // Steps of 5 modulo 20 give four different rows, all among the 24 that the reply
            // filled: step 13 touches 13, 18, 3 and 8.
            e.row = std::int16_t((step + 5 * i) % 20);
            e.open = 1000, e.high = 1100, e.low = 950, e.last = 1000 + (step * 7 + i) % 90;
            e.volume = 100000 + step, e.curVol = 100 + step % 9, e.bid1 = e.last - 1, e.ask1 = e.last + 1;
            e.bidVol1 = 500 + step, e.askVol1 = 700, e.lot = 100;
            out.Record(e);
        }
        return out.Take();
    }
    static void Append(Bytes& stream, const Bytes& payload) {
        const Bytes framed = FrameMessage(payload, 0);
        stream.insert(stream.end(), framed.begin(), framed.end());
    }

    std::filesystem::path folder_;
    // Owned here and deleted in the destructor.
    CMainFrame* frame_ = nullptr;
};

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_QuoteStreamToAFullScreen(benchmark::State& state) {
    BusyScreen screen;
    const Bytes stream = screen.Stream(4);
    // Reads of 1024 bytes cut messages at arbitrary points, so a receiver has to carry the
    // unfinished part from one Feed to the next. Each path therefore has its own receiver.
    CReceiver alone, dispatching;
    std::size_t messages = 0;
    const CReceiver::Sink count{{}, [&](std::span<const std::uint8_t>) { ++messages; }, {}};
    const CReceiver::Sink dispatch{{}, [&](std::span<const std::uint8_t> p) { screen.Frame().DispatchPayload(p); }, {}};
    double receiverSeconds = 0, dispatchSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The last piece is cut to what remains, so Feed isn't given bytes past the end.
        for (std::size_t at = 0; at < stream.size(); at += kReadChunk)
            alone.Feed({stream.data() + at, std::min(kReadChunk, stream.size() - at)}, count);
        receiverSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at < stream.size(); at += kReadChunk)
            dispatching.Feed({stream.data() + at, std::min(kReadChunk, stream.size() - at)}, dispatch);
        dispatchSeconds += Seconds(start);
    }
    benchmark::DoNotOptimize(messages);
    state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
    // Taken from the dispatch pass alone. The library's own time covers both passes, so it is
    // larger than this figure.
    state.counters["ms_per_stream"] = dispatchSeconds * 1000 / double(state.iterations());
    state.counters["ratio_to_receiver"] = receiverSeconds > 0 ? dispatchSeconds / receiverSeconds : 0;
}
BENCHMARK(BM_QuoteStreamToAFullScreen)->Unit(benchmark::kMillisecond);

}  // namespace
