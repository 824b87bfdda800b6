// The readers of the files a user can hand the terminal (screen files,
// colour schemes, ini settings): the input is a file's bytes, read by each
// reader as the terminal reads it. What a reader takes must survive being
// written back and read again unchanged.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "frame/PaneTable.h"
#include "frame/ScreenFile.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "resource/ColorFile.h"

namespace {

// One folder for every run, in memory where the system has it; each process
// names its files by its id and removes them after every input.
const std::string& Folder() {
    static const std::string folder = [] {
        const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        const std::string path = base + "/mwfuzz-file-readers-" + std::to_string(getuid());
        mkdir(path.c_str(), 0700);
        return path;
    }();
    return folder;
}

std::string FileNamed(const char* name) { return Folder() + "/" + std::to_string(getpid()) + name; }

void Require(bool condition) {
    if (!condition) std::abort();
}

void Put(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr);
    if (size) Require(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
}

bool SameLayout(const ScreenFileLayout& a, const ScreenFileLayout& b) {
    if (a.rows != b.rows || a.heights != b.heights) return false;
    for (int r = 0; r < 10; ++r)
        if (a.columns[r] != b.columns[r] || a.widths[r] != b.widths[r]) return false;
    return true;
}

void ScreenReader(const std::string& path) {
    ScreenFileLayout screen;
    if (!ReadScreenLayout(path, screen)) return;
    Require(screen.rows >= 1 && screen.rows <= PaneGridState::kMaxRows);
    ScreenFileContent content;
    content.rows = screen.rows;
    for (int r = 0; r < screen.rows; ++r) {
        Require(screen.columns[r] >= 1 && screen.columns[r] <= PaneGridState::kMaxColumns);
        content.columns.push_back(screen.columns[r]);
        // A save writes one width per pane, as the reader took them.
        std::vector<int> widths = screen.widths[r];
        if (screen.columns[r] > 1) widths.resize(std::size_t(screen.columns[r]));
        content.widths.push_back(widths);
        content.panes.emplace_back();
        for (int c = 0; c < screen.columns[r]; ++c) {
            const auto page = ReadScreenPane(path, r, c);
            if (page) Require(ParseScreenPane(FormatScreenPane(*page)) == page);
            content.panes.back().push_back(page);
        }
    }
    // A screen of several rows keeps one height per row; the reader takes
    // the first ones and a save writes only those.
    content.heights.assign(screen.heights.begin(), screen.heights.begin() + (screen.rows > 1 ? screen.rows : 0));
    const std::string copy = FileNamed(".scr");
    Require(WriteScreenFile(copy, content));
    ScreenFileLayout again;
    Require(ReadScreenLayout(copy, again));
    ScreenFileLayout expected = screen;
    expected.heights = content.heights;
    for (int r = 0; r < screen.rows; ++r)
        if (screen.columns[r] > 1) expected.widths[r].resize(std::size_t(screen.columns[r]));
    for (int r = 0; r < 10; ++r)
        if (r >= screen.rows || screen.columns[r] <= 1) expected.widths[r].clear(), again.widths[r].clear();
    Require(SameLayout(again, expected));
    for (int r = 0; r < screen.rows; ++r)
        for (int c = 0; c < screen.columns[r]; ++c) Require(ReadScreenPane(copy, r, c) == content.panes[r][c]);
    ClampScreenSizes(screen.heights, screen.widths, 1000, 700);
    for (int h : screen.heights) Require(h >= 0 && h <= 700);
    unlink(copy.c_str());
}

void ColorReader(const std::string& path, std::size_t size) {
    std::vector<ColorRecord> records;
    Require(ReadColorFile(path, 64, records));
    Require(records.size() == std::min<std::size_t>(64, size / 8));
    const std::string copy = FileNamed(".clr");
    Require(WriteColorFile(copy, records));
    std::vector<ColorRecord> again;
    Require(ReadColorFile(copy, 64, again));
    Require(again.size() == records.size());
    for (std::size_t k = 0; k < records.size(); ++k)
        Require(again[k].id == records[k].id && again[k].color == records[k].color);
    unlink(copy.c_str());
}

void IniReader(const std::string& path) {
    const auto sections = platform::GetPrivateProfileSectionNames(path);
    // Every read loads the file again, so a few keys of a few sections do.
    for (std::size_t s = 0; s < sections.size() && s < 4; ++s) {
        const auto keys = platform::GetPrivateProfileKeys(sections[s], path);
        for (std::size_t k = 0; k < keys.size() && k < 4; ++k) {
            (void)platform::GetPrivateProfileInt(sections[s], keys[k], 0, path);
            (void)platform::FindPrivateProfileString(sections[s], keys[k], path);
        }
    }
    // A value written is the value read back, whatever the file held around it.
    if (platform::WritePrivateProfileString("Fuzz", "key", "value 1", path))
        Require(platform::GetPrivateProfileString("Fuzz", "key", "", path) == "value 1");
    if (platform::ReplacePrivateProfileSection("Fuzz", {{"a", "1"}, {"b", "2"}}, path)) {
        Require(platform::GetPrivateProfileKeys("Fuzz", path) == std::vector<std::string>({"a", "b"}));
        Require(platform::GetPrivateProfileInt("Fuzz", "b", 0, path) == 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = FileNamed(".input");
    Put(path, data, size);
    ScreenReader(path);
    ColorReader(path, size);
    IniReader(path);
    unlink(path.c_str());
    return 0;
}
