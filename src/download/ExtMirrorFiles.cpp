/*
 * Provides the file operations under the mirror: opening regular files, locking them, reading and
 * writing at offsets, and replacing a whole file. Reads and writes go on until every byte is done
 * or report failure. A whole file is built under a temporary name and renamed into place, so its
 * old content stays under the name until the new one is complete. All writes draw on one optional
 * byte budget, which lets a test make them fail part way.
 */
#include "download/ExtMirrorFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

namespace extmirror {

namespace {

// Also sets how often WriteWholeFile reports progress, once per piece.
constexpr std::size_t kPieceBytes = 32000;

// No value means no limit; otherwise it is the number of bytes that may still be written, shared
// by all files.
std::optional<std::uint64_t> g_writeBudget;

// How many of `wanted` bytes the test limit lets through.
std::size_t Allowed(std::size_t wanted) {
    if (!g_writeBudget) return wanted;
    // With 10 bytes left, a write of 8 passes whole and the next write of 8 gets only 2.
    const std::size_t n = std::size_t(std::min<std::uint64_t>(wanted, *g_writeBudget));
    *g_writeBudget -= n;
    return n;
}

// Writes the allowed part before reporting failure, so a spent budget leaves a partial write
// behind, much as a full disk can.
bool WriteFully(int fd, std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    const std::size_t allowed = Allowed(size);
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::pwrite(fd, data + done, allowed - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return allowed == size;
}

// The temporary file lies in the target's own folder, because rename cannot move a file between
// file systems.
std::string TemporaryBeside(const std::string& path) {
    static std::mt19937 random{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = path + ".~";
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    return name;
}

// Syncing the folder makes the rename itself last through a crash. This is done as far as
// possible, and failure is ignored. "a/b" gives "a", "/b" gives "/", and "b" gives ".".
void SyncFolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void FailMirrorWritesAfter(std::optional<std::uint64_t> bytes) { g_writeBudget = bytes; }

std::unique_ptr<CExtMirrorFile> CExtMirrorFile::Open(const std::string& nativePath, bool create) {
    const int fd = ::open(nativePath.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) return nullptr;
    struct stat info {};
    // Devices, pipes and the like are refused, since lengths and offsets make sense only for
    // regular files.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<CExtMirrorFile>(new CExtMirrorFile(fd));
}

CExtMirrorFile::~CExtMirrorFile() {
    if (fd_ >= 0) ::close(fd_);
}

// Does not wait: a lock held elsewhere gives false at once. The lock is advisory and binds only
// programs that use flock too. Calls do not nest, so one Unlock releases it however often this
// succeeded.
bool CExtMirrorFile::TryLock() {
    if (locked_) return true;
    locked_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    return locked_;
}

void CExtMirrorFile::Unlock() {
    if (locked_) ::flock(fd_, LOCK_UN);
    locked_ = false;
}

std::optional<std::uint64_t> CExtMirrorFile::Length() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return std::nullopt;
    return std::uint64_t(info.st_size);
}

bool CExtMirrorFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // The end of the file before out is full counts as failure, and out may then be partly
        // filled.
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool CExtMirrorFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    return WriteFully(fd_, offset, bytes.data(), bytes.size());
}

// An empty file gives an empty vector; no value means that the read failed.
std::optional<std::vector<std::uint8_t>> CExtMirrorFile::ReadAll() const {
    const auto length = Length();
    if (!length) return std::nullopt;
    std::vector<std::uint8_t> bytes(*length);
    if (!ReadAt(0, bytes)) return std::nullopt;
    return bytes;
}

// Makes bytes the end of the file from offset on, dropping whatever lay beyond. An offset past the
// end is refused, as it would leave a gap. On failure only the length is restored, so a caller
// that must keep the old content has to write at the old end.
bool CExtMirrorFile::WriteTail(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    const auto old = Length();
    if (!old || offset > *old) return false;
    if (WriteAt(offset, bytes) && ::ftruncate(fd_, off_t(offset + bytes.size())) == 0) return true;
    // Bytes past the old end are cut off again.
    Truncate(*old);
    return false;
}

bool CExtMirrorFile::Truncate(std::uint64_t length) { return ::ftruncate(fd_, off_t(length)) == 0; }

bool WriteWholeFile(const std::string& nativePath, std::uint64_t size, const ChunkSource& source,
                    const WriteProgress& progress) {
    // The other program's lock on the old file keeps it as it is.
    std::unique_ptr<CExtMirrorFile> old = CExtMirrorFile::Open(nativePath, false);
    // old stays open until the function returns, so the lock is held over the rename as well.
    if (old && !old->TryLock()) return false;
    const std::string temporary = TemporaryBeside(nativePath);
    // O_EXCL makes a clash with an existing name fail and leaves that file untouched.
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::vector<std::uint8_t> piece(std::min<std::uint64_t>(size, kPieceBytes));
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < size;) {
        // A size of 70000 is written as pieces of 32000, 32000 and 6000 bytes.
        const std::size_t n = std::size_t(std::min<std::uint64_t>(size - done, kPieceBytes));
        std::span<std::uint8_t> chunk(piece.data(), n);
        // Each piece starts as zeros, so a source need only set the other bytes and never sees
        // those of the piece before.
        std::fill(chunk.begin(), chunk.end(), std::uint8_t(0));
        if (source) source(done, chunk);
        ok = WriteFully(fd, done, chunk.data(), n);
        done += n;
        if (ok && progress) progress(done);
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that the descriptor is closed even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), nativePath.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(nativePath);
    return true;
}

bool WriteWholeFile(const std::string& nativePath, std::span<const std::uint8_t> bytes) {
    return WriteWholeFile(nativePath, bytes.size(), [bytes](std::uint64_t offset, std::span<std::uint8_t> chunk) {
        std::copy_n(bytes.begin() + std::ptrdiff_t(offset), chunk.size(), chunk.begin());
    });
}

// No value means a missing or non-regular file, which callers can tell from a length of zero.
std::optional<std::uint64_t> MirrorFileLength(const std::string& nativePath) {
    struct stat info {};
    if (::stat(nativePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return std::uint64_t(info.st_size);
}

// The time is in whole seconds since the Unix epoch.
std::optional<std::int64_t> MirrorFileModified(const std::string& nativePath) {
    struct stat info {};
    if (::stat(nativePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return std::int64_t(info.st_mtime);
}

}  // namespace extmirror
