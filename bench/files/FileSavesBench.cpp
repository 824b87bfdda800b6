// Saves that must survive a crash: a whole screen and a settings section
// replace, each as a ratio to one plain write of the same bytes with fsync
// (what a save that could be cut in half would cost).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/ScreenFile.h"
#include "platform/Profile.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A folder on the disk the terminal's working folder would be on.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = std::filesystem::temp_directory_path() / "mwbench.XXXXXX";
        path_ = ::mkdtemp(pattern.data());
    }
    ~BenchFolder() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void PlainWrite(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || ::fsync(fd) != 0) std::abort();
    ::close(fd);
}

// A 3 x 3 screen, every pane with a page.
ScreenFileContent NineScreen() {
    ScreenFileContent content;
    content.rows = 3;
    content.columns = {3, 3, 3};
    content.heights = {230, 230, 231};
    for (int r = 0; r < 3; ++r) {
        content.widths.push_back({330, 330, 331});
        content.panes.emplace_back();
        for (int c = 0; c < 3; ++c) {
            PAGEPARAM page;
            page.kind = 0x63 + c;
            page.param = r;
            page.market = 0x31;
            std::memcpy(page.code, "CL0701", 6);
            content.panes.back().push_back(page);
        }
    }
    return content;
}

// Times `save` against a plain write of the bytes it leaves in `path`.
template <class Save>
void RatioToPlainWrite(benchmark::State& state, const std::string& path, const std::string& plainPath, Save save) {
    if (!save()) std::abort();
    const std::string bytes = Contents(path);
    double saveSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        PlainWrite(plainPath, bytes);
        plainSeconds += Seconds(start);
        start = std::chrono::steady_clock::now();
        if (!save()) std::abort();
        saveSeconds += Seconds(start);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes.size()));
    state.counters["ratio_to_plain_write"] = plainSeconds > 0 ? saveSeconds / plainSeconds : 0;
}

void BM_ScreenSave(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.File("saved.scr");
    const ScreenFileContent content = NineScreen();
    RatioToPlainWrite(state, path, folder.File("plain.scr"), [&] { return WriteScreenFile(path, content); });
}
BENCHMARK(BM_ScreenSave)->Unit(benchmark::kMillisecond);

void BM_SettingsSectionReplace(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.File("km.cfg");
    std::filesystem::copy_file(std::string(MW_SOURCE_DIR) + "/data/km.cfg", path);
    std::vector<platform::ProfileEntry> servers{{"NUM", "8"}};
    for (int i = 0; i < 8; ++i) servers.push_back({"Addr0" + std::to_string(i), "server" + std::to_string(i) + " 127.0.0.1"});
    servers.push_back({"CurServer", "3"});
    RatioToPlainWrite(state, path, folder.File("plain.cfg"),
                      [&] { return platform::ReplacePrivateProfileSection("Servers", servers, path); });
}
BENCHMARK(BM_SettingsSectionReplace)->Unit(benchmark::kMillisecond);

}  // namespace
