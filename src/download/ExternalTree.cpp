/*
 * Builds the paths of the external tree from profile settings and writes bar, minute-history and
 * text files under them. Path lookups start from LoadExternalTreePaths, pass the contract code
 * through ExternalFileCode and give nullopt when no file is named. Bar files are read whole and
 * merged in memory by date, then either extended in place or rewritten. Minute-history files are
 * indexed by date on opening and only grow at their end. Both ways of writing draw on one shared
 * byte budget, which is unlimited unless a test sets it.
 */
#include "download/ExternalTree.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "download/ExternalRecords.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"

namespace {

// Bytes the module may still write before every write fails (tests only).
std::optional<std::uint64_t> g_writeBudget;

// How many of n bytes the test limit lets through.
std::size_t AllowedBytes(std::size_t n) {
    if (!g_writeBudget) return n;
    // What is let through is also taken off the budget: with 100 left, a request for 40 gets 40
    // and leaves 60, and a following request for 80 gets 60 and leaves 0.
    std::size_t allowed = std::size_t(std::min<std::uint64_t>(n, *g_writeBudget));
    *g_writeBudget -= allowed;
    return allowed;
}

std::string TrimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

bool EndsInSeparator(std::string_view path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

std::string WithSeparator(std::string path) {
    if (!EndsInSeparator(path)) path += '\\';
    return path;
}

bool IsDrivePath(std::string_view path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool IsCodeCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool IsPadding(char c) { return c == ' ' || c == '\0'; }

// The news files by the analysis software's version.
struct NewsNames {
    const char* shanghai;
    const char* shenzhen;
    const char* broker;
};

// Only the Download layout reads the version from the profile. An unset version counts as the
// classic one, the same as "GW2.00"; any other value selects the lond\dat names and the mlinfo
// broker text.
NewsNames NewsNamesFor(ExternalTreeLayout layout) {
    if (layout == ExternalTreeLayout::Download) {
        std::string version = TrimRight(platform::GetProfileString("System", "DizeVazuVersion", ""));
        if (!version.empty() && version != "GW2.00")
            return {"lond\\dat\\shamsg.txt", "lond\\dat\\sznmsg.txt", "data\\mlinfo\\qsxx.txt"};
    }
    return {"dat\\shnews.txt", "dat\\sznews.txt", "data\\qsinfo\\qsxx.txt"};
}

// Plain concatenation, so root and bars must already end in a separator. With prefix "sh" the now
// file becomes root + "dat\shnow.dat", while the code list lies in the bar folder, as root +
// "data\shase\shacdp.dat".
ExternalMarketPaths MarketPaths(const std::string& root, const char* bars, const char* prefix, const char* cdp,
                                const char* news) {
    ExternalMarketPaths market;
    market.barFolder = root + bars;
    market.news = root + news;
    const std::string dat = root + "dat\\" + prefix;
    market.now = dat + "now.dat";
    market.minute = dat + "minute.dat";
    market.trace = dat + "trace.dat";
    market.info = dat + "info.dat";
    market.abbreviations = dat + "pyjc.dat";
    market.codeList = market.barFolder + cdp;
    return market;
}

// Folder and extension of a bar period; false for a period without files.
bool PeriodFolder(unsigned period, const char*& folder, const char*& extension) {
    // The whole period value is matched, not just its low byte, because the two minute-history
    // codes lie above 0xFF. On false both output pointers stay as the caller set them.
    switch (period) {
        case 0x10: case 0x20: folder = "day\\"; extension = ".day"; return true;
        case 0x30: case 0x40: case 0x50: case 0x60: case 0x70: folder = "min\\"; extension = ".nmn"; return true;
        case 0x80: folder = "week\\"; extension = ".wek"; return true;
        case 0x90: folder = "month\\"; extension = ".mnt"; return true;
        case kTendPeriod: case kTendReplyPeriod: folder = "tend\\"; extension = ".ten"; return true;
        default: return false;
    }
}

// The index must be below BarCount. The date is copied out with memcpy since records in a byte
// buffer need not be aligned for an int32 read.
std::int32_t DateAt(std::span<const std::uint8_t> bars, std::size_t index) {
    std::int32_t date = 0;
    std::memcpy(&date, bars.data() + index * sizeof(EXTBAR), sizeof(date));
    return date;
}

// Whole records only: a partial record at the end is not a bar.
std::size_t BarCount(std::span<const std::uint8_t> bytes) { return bytes.size() / sizeof(EXTBAR); }

// Copies the half-open range first to last, so equal bounds add nothing.
void AppendBars(std::string& out, std::span<const std::uint8_t> bars, std::size_t first, std::size_t last) {
    out.append(reinterpret_cast<const char*>(bars.data()) + first * sizeof(EXTBAR), (last - first) * sizeof(EXTBAR));
}

// Needs at least one incoming bar, which MergeBarRecords ensures. Stored dates 1 2 3 5 6 with
// incoming 3 4 keep two bars (80 bytes); the tail is the incoming 3 4 followed by the stored 5 6.
BarMerge ReplaceRange(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> incoming) {
    const std::size_t n = BarCount(stored), m = BarCount(incoming);
    const std::int32_t first = n ? DateAt(stored, 0) : 0, last = n ? DateAt(stored, n - 1) : 0;
    const std::int32_t newFirst = DateAt(incoming, 0), newLast = DateAt(incoming, m - 1);
    std::size_t at = 0;
    // When the incoming range starts at or before the stored one, no stored bar precedes it and
    // the kept part is empty.
    if (newFirst > first)
        while (at < n && DateAt(stored, at) < newFirst) ++at;
    BarMerge merge{at * sizeof(EXTBAR), {}};
    AppendBars(merge.tail, incoming, 0, m);
    // Stored bars past the incoming range must be copied into the tail, because the file ends
    // where the tail ends. Starting at the insert position, the loop passes over the stored bars
    // that the incoming range replaces.
    if (newLast < last) {
        std::size_t later = at;
        while (later < n && DateAt(stored, later) <= newLast) ++later;
        AppendBars(merge.tail, stored, later, n);
    }
    return merge;
}

// Needs at least one incoming bar, like ReplaceRange. An incoming range inside the stored one
// leaves the result at its starting value, everything kept and no tail. For an empty file first
// and last are 0, so bars with positive dates all count as later and are appended.
BarMerge KeepStored(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> incoming) {
    const std::size_t n = BarCount(stored), m = BarCount(incoming);
    const std::int32_t first = n ? DateAt(stored, 0) : 0, last = n ? DateAt(stored, n - 1) : 0;
    const std::int32_t newFirst = DateAt(incoming, 0), newLast = DateAt(incoming, m - 1);
    BarMerge merge{n * sizeof(EXTBAR), {}};
    // The incoming range reaches past both ends, so it takes the place of the whole file,
    // including the stored bars in between.
    if (newFirst < first && newLast > last) {
        merge.keep = 0;
        AppendBars(merge.tail, incoming, 0, m);
    } else if (newFirst < first) {
        // Stored 10 11 12 with incoming 8 9 10 11 takes 8 and 9 and then the stored bars. Nothing
        // can be kept in place, since earlier bars have to go in front, so the stored bars move
        // into the tail.
        std::size_t before = 0;
        while (before < m && DateAt(incoming, before) < first) ++before;
        merge.keep = 0;
        AppendBars(merge.tail, incoming, 0, before);
        AppendBars(merge.tail, stored, 0, n);
    } else if (newLast > last) {
        // Stored 10 11 12 with incoming 11 12 13 keeps all 120 bytes and adds only 13, which lets
        // MergeBarFile append instead of rewriting.
        std::size_t after = 0;
        while (after < m && DateAt(incoming, after) <= last) ++after;
        AppendBars(merge.tail, incoming, after, m);
    }
    return merge;
}

// The view borrows the string's bytes, so the string must outlive it and stay unchanged.
std::span<const std::uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The size comes from seeking to the end. An empty file succeeds with no bytes; a short read is a
// failure, so a merge never works on half a file.
bool ReadWhole(std::FILE* file, std::vector<std::uint8_t>& bytes) {
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
    bytes.resize(std::size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

const ExternalMarketPaths* ExternalTreePaths::Market(std::uint8_t marketByte) const {
    // Only the high four bits choose the group, so 0x10 and 0x1F both mean Shanghai.
    switch (marketByte & 0xF0) {
        case kShanghaiGroup: return &shanghai;
        case kShenzhenGroup: return &shenzhen;
        default: return nullptr;
    }
}

std::string ExternalTreeRoot() {
    std::string root = TrimRight(platform::GetProfileString("System", "DizeVazuPath", ""));
    // Trailing blanks are gone before this test, so a setting of blanks alone counts as empty. A
    // letter and a colon are enough to make a drive path, with or without a separator after them.
    if (root.empty() || IsDrivePath(root)) root = platform::UserDataFolder() + "/external/";
    return WithSeparator(root);
}

ExternalTreePaths LoadExternalTreePaths(ExternalTreeLayout layout) {
    ExternalTreePaths paths;
    paths.root = ExternalTreeRoot();
    const NewsNames news = NewsNamesFor(layout);
    paths.shanghai = MarketPaths(paths.root, "data\\shase\\", "sh", "shacdp.dat", news.shanghai);
    paths.shenzhen = MarketPaths(paths.root, "data\\sznse\\", "sz", "szncdp.dat", news.shenzhen);
    paths.brokerText = paths.root + news.broker;
    std::string gaoText = TrimRight(platform::GetProfileString("System", "GAOTEXT", ""));
    // This folder is taken as configured, not placed under the root. The empty check matters
    // because WithSeparator would turn an unset value into a lone backslash.
    if (!gaoText.empty()) paths.gaoTextFolder = WithSeparator(gaoText);
    return paths;
}

// Callers must tell an empty name (the market's own files) from nullopt (skip the item). Shenzhen
// "0001" with two blanks gives "0001", while "00010" with one blank is five characters long and
// gives nullopt.
std::optional<std::string> ExternalFileCode(std::uint8_t marketByte, std::span<const char, 6> code) {
    const std::size_t width = (marketByte & 0xF0) == kShenzhenGroup ? 4 : 6;
    if (code[0] == '\0') return std::string();
    std::size_t length = 0;
    while (length < code.size() && IsCodeCharacter(code[length])) ++length;
    // A leading blank or punctuation mark gives length 0. Separators and dots end the run of code
    // characters too, and the padding check below then rejects the code.
    if (length == 0 || length > width) return std::nullopt;
    for (std::size_t i = length; i < code.size(); ++i)
        if (!IsPadding(code[i])) return std::nullopt;
    return std::string(code.data(), length);
}

// Shanghai "600000" with period 0x10 gives data\shase\day\600000.day under the root. With an empty
// name the same period gives data\shase\panhou\day\.day.
std::optional<std::string> MakeExternalBarPath(const ExternalTreePaths& paths, std::uint8_t marketByte,
                                               std::span<const char, 6> code, unsigned period) {
    const ExternalMarketPaths* market = paths.Market(marketByte);
    const char* folder = nullptr;
    const char* extension = nullptr;
    if (!market || !PeriodFolder(period, folder, extension)) return std::nullopt;
    std::optional<std::string> name = ExternalFileCode(marketByte, code);
    if (!name) return std::nullopt;
    std::string path = market->barFolder;
    if (name->empty()) path += "panhou\\";
    return path + folder + *name + extension;
}

std::optional<std::string> MakeExternalTextPath(const ExternalTreePaths& paths, unsigned kind,
                                                std::uint8_t marketByte, std::span<const char, 6> code) {
    const unsigned family = kind & 0xFF00;
    if (family != 0x0300 && family != 0x0B00) return std::nullopt;
    switch (kind & 0xFF) {
        case 1: return paths.shanghai.news;
        case 2: return paths.shenzhen.news;
        case 3: {
            std::string path = paths.brokerText;
            // The last dot is the extension's, since the broker text ends in ".txt", so a dot in
            // the root does no harm: "qsxx.txt" becomes "qsxx2.txt".
            const std::size_t dot = path.rfind('.');
            return path.substr(0, dot) + "2.txt";
        }
        case 4: return paths.brokerText;
        case 5: {
            const ExternalMarketPaths* market = paths.Market(marketByte);
            std::optional<std::string> name = ExternalFileCode(marketByte, code);
            // Only this kind uses the market and code. An empty name is refused here, as the
            // market itself has no base text.
            if (!market || !name || name->empty()) return std::nullopt;
            return market->barFolder + "base\\" + *name + ".txt";
        }
        default: return std::nullopt;
    }
}

bool CreateParentFolders(std::string_view filePath) {
    const std::size_t slash = filePath.find_last_of("\\/");
    if (slash == std::string_view::npos) return true;
    return platform::MakeFolders(filePath.substr(0, slash + 1));
}

BarMerge MergeBarRecords(std::span<const std::uint8_t> stored, std::span<const std::uint8_t> incoming,
                         BarMergeRule rule) {
    // The merge rules read the first and last incoming dates, so an empty batch must stop here. A
    // stored file of 85 bytes still gives a keep of 80, which drops its partial bar.
    if (BarCount(incoming) == 0) return {BarCount(stored) * sizeof(EXTBAR), {}};
    return rule == BarMergeRule::ReplaceRange ? ReplaceRange(stored, incoming) : KeepStored(stored, incoming);
}

bool MergeBarFile(std::string_view path, std::span<const std::uint8_t> incoming, BarMergeRule rule) {
    if (!CreateParentFolders(path)) return false;
    // Opening for update comes first because "w+b" empties an existing file.
    platform::FilePtr file = platform::OpenShared(path, "r+b", platform::SH_DENYWR);
    if (!file) file = platform::OpenShared(path, "w+b", platform::SH_DENYWR);
    if (!file) return false;
    std::vector<std::uint8_t> stored;
    if (!ReadWhole(file.get(), stored)) return false;
    BarMerge merge = MergeBarRecords(stored, incoming, rule);
    // Equal sizes mean that every stored byte stays, which is also true of a newly created file (0
    // and 0). A partial bar at the end makes keep smaller and leads to the rewrite below.
    if (merge.keep == stored.size()) {
        if (merge.tail.empty()) return true;
        return AppendExternalBytes(file.get(), merge.keep, AsBytes(merge.tail));
    }
    std::string whole(reinterpret_cast<const char*>(stored.data()), merge.keep);
    whole += merge.tail;
    // The rewrite works by path, so this handle is closed before the file is replaced.
    file.reset();
    return ReplaceExternalFile(path, AsBytes(whole));
}

bool ExternalTendFile::Open(std::string_view path) {
    // The object can be reused: the old file and its dates go first, so a failed open leaves
    // nothing behind from the previous contract.
    m_file.reset();
    m_dates.clear();
    m_end = 0;
    if (!CreateParentFolders(path)) return false;
    m_file = platform::OpenShared(path, "r+b", platform::SH_DENYWR);
    if (!m_file) m_file = platform::OpenShared(path, "w+b", platform::SH_DENYWR);
    if (!m_file) return false;
    std::vector<std::uint8_t> stored;
    if (!ReadWhole(m_file.get(), stored)) {
        m_file.reset();
        return false;
    }
    std::size_t at = 0;
    while (stored.size() - at >= sizeof(EXTTENDRECORD)) {
        EXTTENDRECORD head;
        std::memcpy(&head, stored.data() + at, sizeof(head));
        // A head with 240 entries needs 10 + 240 * 20 = 4810 bytes. If fewer remain, the day is
        // partial and its date is not recorded, so the same day can be appended again.
        if (stored.size() - at < TendRecordSize(head.count)) break;
        m_dates.insert(head.date);
        at += TendRecordSize(head.count);
    }
    // Nothing is cut yet. The first Append truncates to this offset before it writes.
    m_end = at;
    return true;
}

// The record must be exactly one head and its entries, because m_end moves by the record's size
// and the count is not compared with it. Duplicates are not refused here; the caller asks HasDate
// first. The date and m_end change only after a successful write.
bool ExternalTendFile::Append(std::span<const std::uint8_t> record) {
    if (!m_file || record.size() < sizeof(EXTTENDRECORD)) return false;
    if (!AppendExternalBytes(m_file.get(), m_end, record)) return false;
    EXTTENDRECORD head;
    std::memcpy(&head, record.data(), sizeof(head));
    m_dates.insert(head.date);
    m_end += record.size();
    return true;
}

bool ReplaceExternalFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    if (!CreateParentFolders(path)) return false;
    // The temporary takes the whole text before anything is renamed, so a
    // write the limit stops leaves the old file exactly as a full disk would.
    if (AllowedBytes(bytes.size()) < bytes.size()) return false;
    return platform::WriteFileAtomic(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

bool AppendExternalBytes(std::FILE* file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // The writes below bypass the stream and use its descriptor, so buffered output has to be
    // flushed out first.
    if (!file || std::fflush(file) != 0) return false;
    const int fd = ::fileno(file);
    // Cutting to the offset first removes a partial record left at the end.
    if (::ftruncate(fd, off_t(offset)) != 0) return false;
    const std::size_t allowed = AllowedBytes(bytes.size());
    std::size_t done = 0;
    // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (done < allowed) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, allowed - done, off_t(offset + done));
        if (n <= 0) break;
        done += std::size_t(n);
    }
    // Compared with the full size rather than the allowed one, so a write shortened by the test
    // limit counts as failed.
    if (done == bytes.size()) return true;
    // A full disk took part of the record: cut it back so the file ends on
    // its last whole record, as it did before.
    (void)::ftruncate(fd, off_t(offset));
    return false;
}

// Appends and rewrites share the count. A rewrite that does not fit writes nothing but still uses
// up what was left.
void FailExternalWritesAfter(std::optional<std::uint64_t> bytes) { g_writeBudget = bytes; }
