#pragma once
// The mirror's file access. Records of the external tree are read in place
// by another program, so they are written where they lie, under a lock taken
// for that write only and never waited for: a file that program holds locked
// is skipped for that reply. A file written whole goes to a temporary beside
// it and is renamed over the old one only once every byte is on the disk;
// an append that fails is cut back, so a full disk never leaves a torn file.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace extmirror {

// For tests: after `bytes` more bytes every write of the mirror comes up
// short, as on a full disk; nullopt lifts the limit.
void FailMirrorWritesAfter(std::optional<std::uint64_t> bytes);

class CExtMirrorFile {
public:
    // Opens a file (a file-system path) for reading and writing, creating it
    // when asked; null when it cannot be opened.
    static std::unique_ptr<CExtMirrorFile> Open(const std::string& nativePath, bool create);
    ~CExtMirrorFile();
    CExtMirrorFile(const CExtMirrorFile&) = delete;
    CExtMirrorFile& operator=(const CExtMirrorFile&) = delete;

    // An exclusive lock for one write; false at once when another holds a lock.
    bool TryLock();
    void Unlock();

    std::optional<std::uint64_t> Length() const;
    // Whole reads and writes or false.
    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // The whole file, or none when it cannot be read.
    std::optional<std::vector<std::uint8_t>> ReadAll() const;
    // Writes `bytes` at `offset` and ends the file behind them; on failure
    // the file is cut back to the length it had.
    bool WriteTail(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    bool Truncate(std::uint64_t length);

private:
    explicit CExtMirrorFile(int fd) : fd_(fd) {}
    int fd_ = -1;
    bool locked_ = false;
};

// Holds a file's write lock for a scope.
class MirrorFileLock {
public:
    explicit MirrorFileLock(CExtMirrorFile& file) : file_(file), held_(file.TryLock()) {}
    ~MirrorFileLock() {
        if (held_) file_.Unlock();
    }
    bool Held() const { return held_; }

private:
    CExtMirrorFile& file_;
    bool held_;
};

// Fills `chunk` with the file's bytes from `offset`.
using ChunkSource = std::function<void(std::uint64_t offset, std::span<std::uint8_t> chunk)>;
// Bytes written so far.
using WriteProgress = std::function<void(std::uint64_t done)>;

// Replaces the file with `size` bytes from `source` (written in pieces of at
// most 32,000 bytes, `progress` after each) through a temporary renamed over
// it. False, with the old file as it was, when the old file is locked
// elsewhere or any write fails.
bool WriteWholeFile(const std::string& nativePath, std::uint64_t size, const ChunkSource& source,
                    const WriteProgress& progress = {});
bool WriteWholeFile(const std::string& nativePath, std::span<const std::uint8_t> bytes);

// Size in bytes of a regular file, or none; its modification time.
std::optional<std::uint64_t> MirrorFileLength(const std::string& nativePath);
std::optional<std::int64_t> MirrorFileModified(const std::string& nativePath);

}  // namespace extmirror
