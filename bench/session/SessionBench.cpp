// What a trader feels of the session: how fast the receive path turns socket
// reads into dispatched messages (as a ratio to copying the same bytes), and
// how long a large contract list and market data take to load.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "session/ByteWriter.h"
#include "session/ContractTables.h"
#include "session/Framing.h"
#include "session/Receiver.h"
#include "session/SessionMessages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Three timings of the session code without a window or frame. The receive benchmark feeds one
// mixed stream to a receiver in socket-sized pieces and compares that with copying the same pieces
// into a buffer. The other two build one large reply each, ahead of the loop, and load it into new
// contract tables every round.
constexpr std::size_t kReadChunk = 1024;

// Keep-alives, pushes of a few rows, quote tables and the odd large reply.
Bytes MixedStream() {
    Bytes stream;
    // One round carries 42,520 payload bytes in nine messages, 36,000 of them in the last. That
    // one spans at least 36 reads, while several of the small ones can share a single read.
    const std::size_t sizes[] = {60, 200, 200, 1400, 200, 60, 4200, 200, 36000};
    for (int round = 0; round < 200; ++round) {
        for (std::size_t size : sizes) {
            Bytes payload(size, std::uint8_t(round));
            // The type bytes are set after the fill, since the round number would otherwise land
            // in them. Low byte first they read 0x0500, so all payloads have the same type
            // whatever their size.
            payload[0] = 0x00;
            payload[1] = 0x05;
            const Bytes framed = FrameMessage(payload, 0);
            stream.insert(stream.end(), framed.begin(), framed.end());
        }
        stream.push_back(kKeepAliveByte);
    }
    return stream;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_ReceivePath(benchmark::State& state) {
    const Bytes stream = MixedStream();
    Bytes copy(stream.size());
    CReceiver receiver;
    std::size_t dispatched = 0;
    const CReceiver::Sink sink{{}, [&](std::span<const std::uint8_t> p) {
                                   // The comparison adds 1 for a data message and 0 for others.
                                   // RouteOf is called for its cost, and its result is dropped.
                                   dispatched += ClassifyMessage(p) == MessageKind::Data;
                                   RouteOf(p);
                               }, {}};
    double receiveSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // The copy is cut into the same pieces as the receive pass, so both make the same number
        // of steps through the stream.
        for (std::size_t at = 0; at < stream.size(); at += kReadChunk) {
            const std::size_t n = std::min(kReadChunk, stream.size() - at);
            std::memcpy(copy.data() + at, stream.data() + at, n);
        }
        // Without this the compiler could drop the copy, whose result is not read elsewhere, and
        // the ratio would lose its base.
        benchmark::DoNotOptimize(copy.data());
        copySeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at < stream.size(); at += kReadChunk)
            receiver.Feed({stream.data() + at, std::min(kReadChunk, stream.size() - at)}, sink);
        receiveSeconds += Seconds(start);
    }
    benchmark::DoNotOptimize(dispatched);
    state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
    // Both passes run once per round over the same bytes, so the totals can be divided without
    // averaging first.
    state.counters["ratio_to_copy"] = copySeconds > 0 ? receiveSeconds / copySeconds : 0;
}
BENCHMARK(BM_ReceivePath)->Unit(benchmark::kMillisecond);

// Shared by both replies below. It has to fit a signed 16-bit count for the contract list, and it
// is divided by 8 for the boards.
constexpr std::size_t kContracts = 10000;

Bytes ContractList() {
    ByteWriter out;
    // The final 1 announces the single exchange record appended after the codes; the two must
    // change together.
    out.Record(REPLYHEAD{0x8100}).I32(1766000000).I16(std::int16_t(kContracts)).I16(1);
    for (std::size_t i = 0; i < kContracts; ++i) {
        CODERECORD r;
        r.market = std::uint8_t(0x01 + i % 8);
        std::snprintf(r.code, sizeof r.code, "%06zu", i);
        std::memcpy(r.shortName, "CRUDE   ", 8);
        std::memcpy(r.name, "CRUDE OIL CLY   ", 16);
        std::memcpy(r.abbreviation, "CL  ", 4);
        out.Record(r);
    }
    return out.Record(EXCHANGERECORD{}).Take();
}

Bytes InitialData() {
    // 10000 / 8 = 1250 codes for each board, with first indexes 0, 1250, 2500 and so on.
    const std::uint16_t perBoard = kContracts / 8;
    MARKETINFO block;
    for (std::size_t b = 0; b < kBoardCount; ++b) {
        BOARDINFO board;
        board.codeCount = perBoard;
        board.firstIndex = std::uint16_t(b * perBoard);
        SetBoard(block, b, board);
    }
    ByteWriter out;
    out.Record(REPLYHEAD{0x0102}).I32(1766000000).Record(block).Record(block);
    for (std::size_t i = 0; i < kContracts; ++i) {
        MARKETCODERECORD r;
        // The first 5,000 records take one market and the rest the other, in the order of the two
        // blocks written before them.
        r.key.market = i < kContracts / 2 ? 0x20 : 0x10;
        std::snprintf(r.key.code, sizeof r.key.code, "%06zu", i % 100000);
        std::memcpy(r.name, "STOCK   ", 8);
        out.Record(r);
    }
    return out.Take();
}

// New tables each round mean that a load never meets the contracts of the round before. Building
// and destroying them is part of the measured time.
void BM_LoadContractList(benchmark::State& state) {
    const Bytes reply = ContractList();
    for (auto _ : state) {
        CContractTables tables;
        benchmark::DoNotOptimize(tables.LoadContractList(reply));
    }
}
BENCHMARK(BM_LoadContractList)->Unit(benchmark::kMillisecond);

void BM_LoadInitialData(benchmark::State& state) {
    const Bytes reply = InitialData();
    for (auto _ : state) {
        CContractTables tables;
        // The result is passed on so the compiler has to treat the load as used.
        benchmark::DoNotOptimize(tables.LoadInitialData(reply));
    }
}
BENCHMARK(BM_LoadInitialData)->Unit(benchmark::kMillisecond);

}  // namespace
