// What a trader feels of keyboard entry: each keystroke looks the entry up in
// a table of 10,000 contracts and selects the first matching line of the code
// list (two lines per contract), as a ratio to one plain pass over the lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/CodeListBox.h"
#include "frame/KeyboardEntry.h"
#include "platform/Application.h"
#include "session/ByteWriter.h"

namespace {

constexpr int kContracts = 10000;

void EnsureRuntime() {
    static int argc = 1;
    static char name[] = "bench_frame";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static platform::Application app(argc, argv);
}

CODERECORD Contract(int i) {
    CODERECORD r;
    r.market = std::uint8_t(1 + i % 8);
    char text[16];
    std::snprintf(text, sizeof text, "C%05d", i);
    std::memcpy(r.code, text, 6);
    std::snprintf(text, sizeof text, "N%07d", i);
    std::memcpy(r.shortName, text, 8);
    std::memset(r.name, ' ', sizeof r.name);
    std::memcpy(r.name, text, 8);
    std::snprintf(text, sizeof text, "P%04d", i % 10000);
    std::memcpy(r.name + 8, text, 5);
    std::memcpy(r.abbreviation, text, 4);
    return r;
}

const CContractTables& Tables() {
    static CContractTables tables = [] {
        CContractTables t;
        ByteWriter out;
        out.Record(REPLYHEAD{0x8100}).I32(1).I16(std::int16_t(kContracts)).I16(0);
        for (int i = 0; i < kContracts; ++i) out.Record(Contract(i));
        t.LoadContractList(out.Take());
        return t;
    }();
    return tables;
}

CCodeListBox& List() {
    EnsureRuntime();
    static CCodeListBox list;
    static bool made = [] {
        list.Create(platform::LBS_SORT | platform::LBS_NOTIFY, platform::Rect{0, 0, 140, 200}, nullptr, 101);
        list.SetStrings(Tables().SecondCodeList());
        return true;
    }();
    (void)made;
    return list;
}

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A code near the end of the table: the lookup and the selection walk far.
const std::string kTyped = "C09876";

void BM_Keystroke(benchmark::State& state) {
    CCodeListBox& list = List();
    const CContractTables& tables = Tables();
    const std::vector<std::string>& lines = tables.SecondCodeList();
    double keySeconds = 0, passSeconds = 0;
    std::size_t sink = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // One pass over the lines: the least a list search can cost.
        for (const std::string& line : lines) sink += line.compare(0, kTyped.size(), kTyped) == 0;
        passSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        // The keystroke: the entry as Enter would look it up, then the list's first matching line.
        sink += std::size_t(tables.FindCode(kTyped, 0, 1, true));
        sink += std::size_t(list.SelectString(-1, kTyped));
        keySeconds += Seconds(start);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio_to_pass"] = passSeconds > 0 ? keySeconds / passSeconds : 0;
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMicrosecond);

// Enter on a typed futures entry that names no contract: the code, pinyin
// and name lookups each walk the whole table, as a ratio to the same pass.
void BM_EnterUnknown(benchmark::State& state) {
    const CContractTables& tables = Tables();
    const std::vector<std::string>& lines = tables.SecondCodeList();
    CKeyboardEntry entry;
    entry.SetText("ZZZZZZ", CKeyboardEntry::kModeTyped);
    EntryContext context;
    double enterSeconds = 0, passSeconds = 0;
    std::size_t sink = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const std::string& line : lines) sink += line.compare(0, 6, "ZZZZZZ") == 0;
        passSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        sink += std::size_t(entry.Enter(context, tables).action);
        enterSeconds += Seconds(start);
    }
    benchmark::DoNotOptimize(sink);
    state.counters["ratio_to_pass"] = passSeconds > 0 ? enterSeconds / passSeconds : 0;
}
BENCHMARK(BM_EnterUnknown)->Unit(benchmark::kMicrosecond);

}  // namespace
