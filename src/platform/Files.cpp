/*
 * Wraps POSIX file calls for paths held in GBK with either kind of slash. Paths pass through
 * NativePath, which makes them absolute UTF-8 against the current working folder, so a relative
 * path means something else after SetWorkingFolder. Names going back to the caller are converted
 * to GBK again. OpenShared imitates sharing modes with flock, which is advisory and binds only
 * those who also take the lock.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/Codec.h"

namespace platform {
namespace {

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        // ERANGE means the buffer is too small and is worth another try; on other errors the root
        // stands in for the folder.
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::size_t CharLength(std::string_view text, std::size_t i) {
    // A lead byte at the very end has no partner and counts as one character, which keeps substr
    // and the index inside the text.
    return (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

// Wildcard match over GBK characters: '?' is one character, double-byte or not.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // Remembers where to resume after this star, which at first matches nothing. A later
            // star overwrites the mark, as only the latest one needs retrying.
            starPattern = ++p;
            starName = n;
            continue;
        }
        if (p < pattern.size()) {
            std::size_t pl = CharLength(pattern, p), nl = CharLength(name, n);
            if (pattern[p] == '?' || EqualsNoCase(pattern.substr(p, pl), name.substr(n, nl))) {
                p += pl;
                n += nl;
                continue;
            }
        }
        if (starPattern == std::string_view::npos) return false;
        // On a mismatch the last star takes one more character and matching restarts behind it.
        // With "*.clr" and "a.b.clr", the first dot fits, "c" against "b" fails, and the star
        // grows until it covers "a.b".
        starName += CharLength(name, starName);
        n = starName;
        p = starPattern;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool StatOf(std::string_view path, struct stat& info) { return ::stat(NativePath(path).c_str(), &info) == 0; }

int OpenFlags(std::string_view mode) {
    bool plus = mode.find('+') != std::string_view::npos;
    switch (mode.empty() ? 'r' : mode[0]) {
        // O_TRUNC is left out on purpose: OpenShared empties the file only once it holds the lock.
        case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT;
        case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default: return plus ? O_RDWR : O_RDONLY;
    }
}

// The lock a sharing mode asks for; 0 for none.
int LockFor(int share, int flags) {
    // SH_DENYWR conflicts with every other lock, while ordinary writers share theirs and can
    // coexist. Plain readers take none, so a lock never turns them away.
    if (share == SH_DENYWR) return LOCK_EX;
    return (flags & O_ACCMODE) == O_RDONLY ? 0 : LOCK_SH;
}

}  // namespace

std::string NativePath(std::string_view path) {
    std::string native = GbkToUtf8(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    if (!native.empty() && native[0] == '/') return native;
    std::string_view rest = native;
    while (rest.starts_with("./")) rest.remove_prefix(2);
    if (rest == ".") rest = {};
    std::string base = CurrentDirectory();
    if (rest.empty()) return base;
    if (base.back() != '/') base += '/';
    return base + std::string(rest);
}

bool SetWorkingFolder(std::string_view path) { return ::chdir(NativePath(path).c_str()) == 0; }

std::string WorkingFolder() { return Utf8ToGbk(CurrentDirectory()); }

bool FileExists(std::string_view path) {
    struct stat info {};
    return StatOf(path, info);
}

bool FolderExists(std::string_view path) {
    struct stat info {};
    return StatOf(path, info) && S_ISDIR(info.st_mode);
}

std::optional<std::uint64_t> FileLength(std::string_view path) {
    struct stat info {};
    // Folders and devices have no length to report and give nullopt, as a missing file does.
    if (!StatOf(path, info) || !S_ISREG(info.st_mode)) return std::nullopt;
    return std::uint64_t(info.st_size);
}

std::vector<DirEntry> ListDirectory(std::string_view pattern) {
    std::string native = NativePath(pattern);
    std::size_t slash = native.rfind('/');
    // For an entry directly under the root the part before the slash is empty, so the root is
    // named outright.
    std::string folder = slash == 0 ? "/" : native.substr(0, slash);
    std::string namePattern = Utf8ToGbk(native.substr(slash + 1));
    // By DOS custom "*.*" means every name, also one without a dot, which the matcher would
    // otherwise reject.
    if (namePattern == "*.*") namePattern = "*";

    std::vector<DirEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return entries;
    while (dirent* item = ::readdir(dir)) {
        std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        std::string gbkName = Utf8ToGbk(name);
        if (!WildcardMatch(namePattern, gbkName)) continue;
        struct stat info {};
        // stat follows links, so a link to a folder is listed as a folder and a dangling link is
        // skipped.
        if (::stat((folder + "/" + std::string(name)).c_str(), &info) != 0) continue;
        DirEntry entry;
        entry.name = std::move(gbkName);
        entry.folder = S_ISDIR(info.st_mode);
        entry.length = entry.folder ? 0 : std::uint64_t(info.st_size);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir promises no order; sorting by the GBK bytes makes the result repeatable.
    std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

bool MakeFolders(std::string_view path) {
    std::error_code error;
    std::filesystem::path native = NativePath(path);
    std::filesystem::create_directories(native, error);
    // create_directories returns false for a folder that already exists, so success is judged by
    // whether the folder is there now.
    return std::filesystem::is_directory(native, error);
}

bool RemoveFile(std::string_view path) { return ::unlink(NativePath(path).c_str()) == 0; }

bool RenameFile(std::string_view from, std::string_view to) {
    std::string source = NativePath(from), target = NativePath(to);
    // The kernel refuses an existing target in the same step as the move.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    // File systems without the no-replace flag: check first, then move.
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat info {};
    // lstat doesn't follow links, so even a dangling link counts as an existing target.
    if (::lstat(target.c_str(), &info) == 0) return false;
    return std::rename(source.c_str(), target.c_str()) == 0;
}

std::string SystemFolder() {
    std::string base;
    // A relative value is ignored, since it would shift with the working folder.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    std::string folder = base + "/mwclient";
    std::error_code error;
    // Private: the per-user key of the data protection lives here.
    if (std::filesystem::create_directories(folder, error)) ::chmod(folder.c_str(), 0700);
    return Utf8ToGbk(folder);
}

std::string UserDataFolder() {
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/') {
            const passwd* user = ::getpwuid(::getuid());
            home = user ? user->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.local/share";
    }
    // Only names the folder; unlike SystemFolder, nothing is created here.
    return Utf8ToGbk(base + "/mwclient");
}

FilePtr OpenShared(std::string_view path, const char* mode, int share) {
    std::string_view modeText = mode ? mode : "r";
    int flags = OpenFlags(modeText);
    int fd = ::open(NativePath(path).c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    int lock = LockFor(share, flags);
    // LOCK_NB makes a conflicting open fail at once instead of blocking the caller.
    bool ok = lock == 0 || ::flock(fd, lock | LOCK_NB) == 0;
    // Emptying comes after the lock, so a refused open leaves the other holder's data intact.
    // fdopen does not truncate, even for "w".
    if (ok && modeText.starts_with('w')) ok = ::ftruncate(fd, 0) == 0;
    std::FILE* file = ok ? ::fdopen(fd, mode ? mode : "r") : nullptr;
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    // The lock belongs to the open file and is released when that is closed, so it lasts as long
    // as the stream.
    return FilePtr(file);
}

}  // namespace platform
