// Merging 1,000 older titles into a 50,000-title store, as a ratio to
// writing the whole store once: the titles of an older day in one run (what
// a supplement brings), and the same number spread over the whole store.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "news/NewsStore.h"
#include "session/ByteWriter.h"

namespace {

// The cost of StoreNewsTitles, measured on a store file that is written afresh for each round.
// StoreBytes makes the file image with serials a fixed gap apart, and the two benchmarks differ
// only in which serials between those they pass to MergeRatio. That function builds one reply from
// the serials, then alternates an untimed rewrite and open with the timed merge, and divides the
// two totals.
constexpr int kStored = 50000;
constexpr int kMerged = 1000;
constexpr int kGap = 2000;  // between stored serials, room for a run

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// All titles share one date and time, so the serial is what tells them apart. The date's ten
// characters are copied without a terminating zero.
NEWSTITLE Title(std::int32_t serial) {
    NEWSTITLE t;
    std::snprintf(t.title, sizeof t.title, "title %d", serial);
    std::memcpy(t.dateTime, "2612181030", 10);
    t.serial = serial;
    return t;
}

std::string StoreBytes() {
    std::string bytes;
    bytes.reserve(std::size_t(kStored) * sizeof(NEWSTITLE));
    for (int i = 0; i < kStored; ++i) {
        // Serials rise from 2000 to 100,000,000, which still fits 32 bits.
        const NEWSTITLE t = Title(std::int32_t(kGap * (i + 1)));
        bytes.append(reinterpret_cast<const char*>(&t), sizeof t);
    }
    return bytes;
}

// Any failure ends the process, since a short file would give a ratio that means nothing. Opening
// with "wb" drops what the last merge left.
void Write(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) std::abort();
    std::fclose(file);
}

void MergeRatio(benchmark::State& state, const std::vector<std::int32_t>& serials) {
    const std::string folder = std::filesystem::temp_directory_path() / "mwbench-news";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/kmnews.dat";
    const std::string bytes = StoreBytes();
    ByteWriter reply;
    // Two bytes of type, 32 zeros and a four-byte count put the first title at byte 38.
    reply.U16(0x0A01).Zeros(32).U32(std::uint32_t(serials.size()));
    for (std::int32_t s : serials) reply.Record(Title(s));
    double mergeSeconds = 0, rewriteSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        // The merge changes the file, so each round has to start from the original store. This
        // rewrite also serves as the yardstick, timed by hand while the library's clock is paused.
        Write(path, bytes);
        rewriteSeconds += Seconds(start);
        CNewsStore store;
        if (!store.Open(path)) std::abort();
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        // A refused merge aborts, so it can't pass for a fast one.
        if (!store.StoreNewsTitles(reply.Data())) std::abort();
        mergeSeconds += Seconds(start);
    }
    std::filesystem::remove_all(folder);
    state.counters["ratio_to_rewrite"] = rewriteSeconds > 0 ? mergeSeconds / rewriteSeconds : 0;
}

void BM_MergeOlderDay(benchmark::State& state) {
    // One run in the middle of the store, between two stored titles.
    std::vector<std::int32_t> serials;
    // Serials 50,000,001 to 50,001,000, between the stored 50,000,000 and 50,002,000. The run fits
    // because kMerged is below kGap.
    for (int i = 0; i < kMerged; ++i) serials.push_back(std::int32_t(kGap * (kStored / 2) + 1 + i));
    MergeRatio(state, serials);
}
BENCHMARK(BM_MergeOlderDay)->Unit(benchmark::kMillisecond);

void BM_MergeSpreadOverTheStore(benchmark::State& state) {
    std::vector<std::int32_t> serials;
    // One new title after every 50th stored one: 2005, 102005 and so on to 99,902,005. The offset
    // of 5 keeps them clear of the stored multiples of 2000.
    for (int i = 0; i < kMerged; ++i) serials.push_back(std::int32_t(kGap * (i * (kStored / kMerged) + 1) + 5));
    MergeRatio(state, serials);
}
// The round count is fixed at 2 instead of being left to the library.
BENCHMARK(BM_MergeSpreadOverTheStore)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
