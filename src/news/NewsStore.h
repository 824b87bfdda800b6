#pragma once
// The run's title store, kmnews.dat: NEWSTITLE records back to back in
// ascending serial order, no header. Title replies are merged in as they
// arrive; pages and the find read it backward from the end, 100 records at a
// time, where the newest titles are. The file is kept open for the run and
// deleted at its end.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "news/NewsRecords.h"
#include "platform/Files.h"

// Inserts `length` bytes at `offset`, moving what lies behind it towards the
// end. The file is grown first, so a full disk fails before anything moves;
// every read and write is checked. On failure the file is cut back to its
// old length and false returned.
bool InsertIntoFile(std::FILE* file, std::int64_t offset, const void* data, std::size_t length);

class CNewsStore {
public:
    static constexpr std::size_t kChunkRecords = 100;
    static constexpr std::size_t kChunkBytes = kChunkRecords * sizeof(NEWSTITLE);  // 10800

    CNewsStore() = default;
    ~CNewsStore();
    CNewsStore(const CNewsStore&) = delete;
    CNewsStore& operator=(const CNewsStore&) = delete;

    // Creates the file when missing and opens it read-write, shared.
    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    // Closes the store and deletes its file.
    void Delete();

    // The file length rounded down to whole records (0 when not open).
    std::int64_t RoundedLength() const;
    std::int32_t HighestSerial() const { return highestSerial_; }

    // What a backward scan's visitor wants after a record.
    enum class Scan { More, StopAfterChunk, StopNow };
    // Visits the records from the newest to the oldest, chunk by chunk; a
    // visitor asking to stop after the chunk still sees the whole chunk.
    // The offset is the record's position in the file.
    void ScanBackward(const std::function<Scan(const NEWSTITLE&, std::int64_t offset)>& visit);

    // The offset of the record with that serial (copied out when asked), or
    // where it would be inserted; -1 when the store is not open. found is the
    // serial of the first record at or below the target, next the smallest
    // stored serial above it (-1 for none).
    std::int32_t FindNewsRecord(std::int32_t serial, std::int32_t& found, std::int32_t& next, NEWSTITLE* copy = nullptr);
    // Merges count ascending records; false when a write failed (the merge
    // stops there and the store keeps the records merged before).
    bool MergeNewsTitles(const NEWSTITLE* records, std::size_t count);
    // A title reply's payload: its records stored. False when the payload holds
    // no record or writing failed.
    bool StoreNewsTitles(std::span<const std::uint8_t> payload);

private:
    bool WriteAt(std::int64_t offset, const void* data, std::size_t length);
    bool Truncate(std::int64_t length);

    std::string path_;
    std::FILE* file_ = nullptr;
    std::int32_t highestSerial_ = 0;  // 0: not yet read from the store
    NEWSTITLE chunk_[kChunkRecords];  // shared by every backward scan
};

// The records of a title reply, its count clamped to what the payload holds.
std::vector<NEWSTITLE> NewsTitlesOf(std::span<const std::uint8_t> payload);
