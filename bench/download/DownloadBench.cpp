// The after-hours download as a trader waits for it: unpacking a year of day
// bars of every Shanghai A share into the external tree, as a ratio to
// copying the same bytes into one file per contract; and receiving and
// saving a 50 MB transfer, as a ratio to writing its bytes to files with the
// same flush to disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "download/DownloadRecords.h"
#include "download/DownloadTransfer.h"
#include "download/ExternalRecords.h"
#include "download/PackageUnpacker.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "session/ByteWriter.h"
#include "session/Framing.h"
#include "session/Receiver.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The codes run from 600000 to 601099, one item and one file each.
constexpr int kContracts = 1100;
constexpr int kBarsPerYear = 250;

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A temporary folder that serves as both working folder and configuration home. Construct it
// before anything that reads settings or paths. The destructor deletes the whole tree, but leaves
// the environment variable and the working folder pointing at it.
class BenchFolder {
public:
    BenchFolder() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = std::filesystem::temp_directory_path() / "mwbench.XXXXXX";
        path_ = ::mkdtemp(pattern.data());
        setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
        platform::SetWorkingFolder(path_);
    }
    ~BenchFolder() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string Code(int i) {
    char code[8];
    std::snprintf(code, sizeof code, "%06d", 600000 + i);
    return code;
}

// The packages of a year of day bars, at most 1 MiB each as the server cuts them.
std::vector<Bytes> YearOfDayBars() {
    // Contracts are appended to a package until the next one would not fit, and an item is never
    // split between two packages.
    std::vector<Bytes> packages;
    ByteWriter package;
    std::uint16_t items = 0;
    // The number of items is known only once a package is complete, so it is written over the zero
    // placeholder at offset 8, after two 16-bit fields and four zero bytes. With no items it does
    // nothing, which covers the call before the first package.
    auto flush = [&] {
        if (items == 0) return;
        Bytes bytes = package.Take();
        std::memcpy(bytes.data() + 8, &items, 2);
        packages.push_back(std::move(bytes));
        items = 0;
    };
    const std::size_t itemSize = kItemRecordsOffset + kBarsPerYear * sizeof(EXTBAR);
    for (int c = 0; c < kContracts; ++c) {
        // Checks the size before adding, so a package stays within 1,048,576 bytes. items is 0
        // only for the first contract, which opens the first package.
        if (items == 0 || package.Size() + itemSize > (1u << 20)) {
            flush();
            package = ByteWriter(1u << 20);
            package.U16(kDownloadType).U16(0x8110).Zeros(4).U16(0);
        }
        package.U8(0x11).Text(Code(c), 6, ' ').U16(kBarsPerYear);
        for (int d = 0; d < kBarsPerYear; ++d) {
            EXTBAR bar;
            // A running number that ends at 20260350, not a real calendar: it only has to be
            // distinct and rising.
            bar.date = 20260101 + d;
            bar.open = bar.high = bar.low = bar.close = 1000 + d;
            bar.volume = 100 * d;
            package.Record(bar);
        }
        ++items;
    }
    // The last package is usually not full, so no size check has closed it.
    flush();
    return packages;
}

// The floor for unpacking: walks the same items and writes each one's bars unchanged to a file of
// its own. It assumes 250 bars in each item instead of reading the count, so it suits only
// packages from YearOfDayBars.
void CopyBars(const std::string& folder, const std::vector<Bytes>& packages) {
    std::filesystem::create_directories(folder);
    for (const Bytes& package : packages) {
        std::uint16_t items = 0;
        std::memcpy(&items, package.data() + 8, 2);
        std::size_t at = sizeof(DOWNLOADPACKAGE);
        for (std::uint16_t i = 0; i < items; ++i) {
            const std::size_t length = kBarsPerYear * sizeof(EXTBAR);
            // The item starts with one byte ahead of the code, hence the + 1. The code is six
            // characters with no terminator, so its length is given.
            const std::string path = folder + "/" + std::string(reinterpret_cast<const char*>(package.data() + at + 1), 6) + ".day";
            std::FILE* file = std::fopen(path.c_str(), "wb");
            // A copy that failed halfway would make the floor too cheap and the ratio too high, so
            // the run stops instead.
            if (!file || std::fwrite(package.data() + at + kItemRecordsOffset, 1, length, file) != length) std::abort();
            std::fclose(file);
            at += kItemRecordsOffset + length;
        }
    }
}

void BM_UnpackYearOfShanghaiDayBars(benchmark::State& state) {
    BenchFolder folder;
    const std::vector<Bytes> packages = YearOfDayBars();
    // Written before the paths are loaded, and naming the same tree folder that each round
    // deletes.
    platform::WriteProfileString("System", "DizeVazuPath", folder.Path() + "/tree/");
    UnpackContext context;
    context.paths = LoadExternalTreePaths(ExternalTreeLayout::Download);
    context.progress = [](std::uint16_t, const std::string&, std::int32_t, std::int32_t) {};
    context.pump = [] { return true; };
    double unpack = 0, copy = 0;
    for (auto _ : state) {
        // Both results of the previous round are removed, so each side creates its files anew. The
        // removal is outside the two measured spans, though the framework's own time includes it.
        std::filesystem::remove_all(folder.Path() + "/tree");
        std::filesystem::remove_all(folder.Path() + "/copy");
        auto start = std::chrono::steady_clock::now();
        CopyBars(folder.Path() + "/copy", packages);
        copy += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (const Bytes& package : packages) DispatchDownloadPackage(package, context);
        unpack += Seconds(start);
    }
    state.counters["ratio_to_copy"] = copy > 0 ? unpack / copy : 0;
}
BENCHMARK(BM_UnpackYearOfShanghaiDayBars)->Unit(benchmark::kMillisecond)->Iterations(5);

// fsync makes the call wait until the data is flushed to disk, so the floor pays for more than
// filling the page cache. A short write counts as a failure.
void WriteFlushed(const std::string& path, const Bytes& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0) std::abort();
    ::close(fd);
}

void BM_ReceiveAndSave50MegabyteTransfer(benchmark::State& state) {
    BenchFolder folder;
    // One package of 1 MiB with a valid four-byte head over filler bytes. It is framed once,
    // outside the loop, and sent 50 times.
    Bytes package(1u << 20, 0x5A);
    const std::uint16_t head[2] = {kDownloadType, 0x8110};
    std::memcpy(package.data(), head, sizeof head);
    const Bytes framed = FrameMessage(package, 0xFF);
    std::filesystem::create_directories(folder.Path() + "/plain");
    double receive = 0, write = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) WriteFlushed(folder.Path() + "/plain/ph" + std::to_string(i) + ".tmp", package);
        write += Seconds(start);
        // A new transfer and receiver each round, with the folder prepared before the clock
        // starts. The sink's lambda refers to the transfer, so the transfer must outlive the
        // feeding.
        CDownloadTransfer transfer(nullptr, {});
        transfer.PreparePackageFolder();
        CReceiver receiver;
        const CReceiver::Sink sink{{}, [&](std::span<const std::uint8_t> p) { transfer.OnTransferPacket(p, p.size()); }, {}};
        start = std::chrono::steady_clock::now();
        // As the socket hands them over: 64 KiB reads.
        for (int i = 0; i < 50; ++i)
            for (std::size_t at = 0; at < framed.size(); at += 65536)
                receiver.Feed(std::span<const std::uint8_t>(framed).subspan(at, std::min<std::size_t>(65536, framed.size() - at)), sink);
        receive += Seconds(start);
        // Read straight after the last Feed, so all 50 packages must have been saved by then;
        // otherwise the time would cover only part of the work.
        if (transfer.SavedPackages() != 50) std::abort();
    }
    // The framework divides these bytes by the time of the whole round, plain writes included. Use
    // ratio_to_write to judge the receiving side alone.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 50 * std::int64_t(package.size()));
    state.counters["ratio_to_write"] = write > 0 ? receive / write : 0;
}
BENCHMARK(BM_ReceiveAndSave50MegabyteTransfer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
