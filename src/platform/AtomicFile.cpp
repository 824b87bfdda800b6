/*
 * Replaces files by writing a temporary beside the target and renaming it, and clears out
 * temporaries that killed writes left behind. Both halves share the mark and the random length
 * below, so a change to the name pattern must keep WriteNativeFileAtomic and IsAtomicTemporaryName
 * in step. StopHere sits between the steps of a write so that a test can end the process at a
 * chosen one.
 */
#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Files.h"

namespace platform {
namespace {

constexpr std::string_view kTemporaryMark = ".~";
constexpr std::size_t kRandomLength = 6;  // mkstemp's XXXXXX

std::atomic<AtomicWriteStep> g_stopAt{AtomicWriteStep::None};

void StopHere(AtomicWriteStep step) {
    // SIGKILL can't be caught, so no cleanup runs and the files stay exactly as this step left
    // them.
    if (g_stopAt.load(std::memory_order_relaxed) == step) ::kill(::getpid(), SIGKILL);
}

// The target of a symbolic link is replaced rather than the link itself.
std::string ResolvedTarget(std::string native) {
    // realpath fails for a file that does not exist yet; the path is then used as given.
    if (char* real = ::realpath(native.c_str(), nullptr)) {
        native = real;
        std::free(real);
    }
    return native;
}

std::string FolderOf(const std::string& native) {
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal may interrupt a write before any byte goes out, so it is tried again. A short
        // write just continues with the remainder, and a result of 0 counts as failure, which
        // keeps the loop from running forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Some file systems cannot flush a folder and say so with EINVAL; the rename
// is then as durable as they make it.
bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // errno is read before close, which could overwrite it.
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

bool IsRandomChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool WriteFileAtomic(std::string_view path, std::string_view bytes) { return WriteNativeFileAtomic(NativePath(path), bytes); }

bool WriteNativeFileAtomic(const std::string& nativePath, std::string_view bytes) {
    const std::string target = ResolvedTarget(nativePath);
    // Built from the resolved target so that both names share a folder, since rename can't cross
    // file systems. mkostemp fills in the X characters in place.
    std::string temporary = target + std::string(kTemporaryMark) + std::string(kRandomLength, 'X');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    // mkostemp creates the file readable by its owner only, so the mode is set explicitly; fchmod
    // is not subject to the umask.
    const mode_t mode = ::stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
    if (ok) StopHere(AtomicWriteStep::TemporaryWritten);
    // The flush has to come before the rename, or a power loss could leave the target's name on
    // data that never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the condition so the descriptor is released even after an earlier
    // failure.
    ok = ::close(fd) == 0 && ok;
    if (ok) StopHere(AtomicWriteStep::BeforeRename);
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    StopHere(AtomicWriteStep::AfterRename);
    return SyncFolder(FolderOf(target));
}

void StopAtomicWritesAt(AtomicWriteStep step) { g_stopAt.store(step, std::memory_order_relaxed); }

bool IsAtomicTemporaryName(std::string_view name) {
    const std::size_t tail = kTemporaryMark.size() + kRandomLength;
    // Something must precede the suffix: "a.~Xy12Zz" passes, while ".~Xy12Zz" alone does not.
    if (name.size() <= tail) return false;
    const std::string_view suffix = name.substr(name.size() - tail);
    if (!suffix.starts_with(kTemporaryMark)) return false;
    for (char c : suffix.substr(kTemporaryMark.size()))
        if (!IsRandomChar(c)) return false;
    return true;
}

int RemoveLeftoverTemporaries(std::string_view folder, std::chrono::seconds minimumAge) {
    const std::string native = NativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return 0;
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (dirent* item = ::readdir(dir)) {
        if (!IsAtomicTemporaryName(item->d_name)) continue;
        struct stat info {};
        // Links are not followed, and anything but a regular file is left alone even if its name
        // matches.
        if (::fstatat(::dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        // With the default of one minute, a file aged 59 seconds stays and one aged 60 goes. A
        // modification time in the future gives a negative age, so that file stays as well.
        if (now - info.st_mtime < minimumAge.count()) continue;
        if (::unlinkat(::dirfd(dir), item->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace platform
