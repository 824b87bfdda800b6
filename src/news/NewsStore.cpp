/*
 * Keeps news titles in one file, sorted by serial, and folds arriving replies into it. A reply is
 * decoded to records, then either appended, when its first serial lies above the highest stored
 * one, or merged: a backward scan finds the place for a record, and a run that fits into the gap
 * there is inserted in one move. The scans share the buffer chunk_, and a cached highest serial of
 * 0 means it has to be read from the file again. Open comes first; without it storing fails.
 */
#include "news/NewsStore.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "session/ByteReader.h"

using namespace platform;

namespace {

// Flushes first so the length counts buffered writes too; -1 on failure. The file position ends up
// at the end, which is why the read and write helpers seek for themselves.
std::int64_t FileLengthOf(std::FILE* file) {
    if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    return std::int64_t(ftello(file));
}

bool ReadAt(std::FILE* file, std::int64_t offset, void* data, std::size_t length) {
    if (length == 0) return true;
    return fseeko(file, off_t(offset), SEEK_SET) == 0 && std::fread(data, 1, length, file) == length;
}

bool WriteBytesAt(std::FILE* file, std::int64_t offset, const void* data, std::size_t length) {
    if (length == 0) return true;
    return fseeko(file, off_t(offset), SEEK_SET) == 0 && std::fwrite(data, 1, length, file) == length &&
           std::fflush(file) == 0;
}

bool CutTo(std::FILE* file, std::int64_t length) {
    // ftruncate works on the descriptor, so bytes still in the stream's buffer must go out first;
    // written later, they could make the file grow again.
    std::fflush(file);
    return ftruncate(fileno(file), off_t(length)) == 0;
}

}  // namespace

bool InsertIntoFile(std::FILE* file, std::int64_t offset, const void* data, std::size_t length) {
    if (!file) return false;
    const std::int64_t oldLength = FileLengthOf(file);
    if (oldLength < 0 || offset < 0 || offset > oldLength) return false;
    if (length == 0) return true;
    const std::int64_t tail = oldLength - offset;
    auto fail = [&] {
        CutTo(file, oldLength);
        return false;
    };
    // Grow first: the room the tail moves into must exist before any record moves.
    {
        std::vector<char> zeros(std::min<std::size_t>(length, CNewsStore::kChunkBytes), 0);
        for (std::size_t done = 0; done < length;) {
            const std::size_t n = std::min(zeros.size(), length - done);
            if (!WriteBytesAt(file, oldLength + std::int64_t(done), zeros.data(), n)) return fail();
            done += n;
        }
    }
    std::vector<char> buffer(std::size_t(std::min<std::int64_t>(tail, std::int64_t(CNewsStore::kChunkBytes))));
    // Works from the end towards offset, because the old and new places may overlap: a forward
    // copy would overwrite bytes not yet read. A tail of 25000 bytes moves as 10800, 10800 and
    // 3400; an empty tail skips the loop.
    for (std::int64_t end = oldLength; end > offset;) {
        const std::int64_t b = std::max(offset, end - std::int64_t(buffer.size()));
        const std::size_t n = std::size_t(end - b);
        if (!ReadAt(file, b, buffer.data(), n) || !WriteBytesAt(file, b + std::int64_t(length), buffer.data(), n))
            return fail();
        end = b;
    }
    if (!WriteBytesAt(file, offset, data, length)) return fail();
    return true;
}

std::vector<NEWSTITLE> NewsTitlesOf(std::span<const std::uint8_t> payload) {
    const ByteReader reader(payload);
    const auto claimed = reader.U32(kNewsCountOffset);
    std::vector<NEWSTITLE> records;
    if (!claimed) return records;
    const std::size_t count = reader.ClampCount(kNewsRecordsOffset, sizeof(NEWSTITLE), *claimed);
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(*reader.Record<NEWSTITLE>(kNewsRecordsOffset + i * sizeof(NEWSTITLE)));
    return records;
}

CNewsStore::~CNewsStore() {
    if (file_) std::fclose(file_);
}

bool CNewsStore::Open(const std::string& path) {
    if (file_) return true;
    path_ = path;
    if (!FileExists(path)) {
        // "ab" creates the file without emptying one that appeared meanwhile. The store itself
        // needs "r+b", since append mode writes at the end wherever the seek went.
        FilePtr created = OpenShared(path, "ab", SH_DENYNO);
        if (!created) return false;
    }
    FilePtr opened = OpenShared(path, "r+b", SH_DENYNO);
    if (!opened) return false;
    file_ = opened.release();
    highestSerial_ = 0;
    return true;
}

void CNewsStore::Delete() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!path_.empty()) RemoveFile(path_);
    highestSerial_ = 0;
}

std::int64_t CNewsStore::RoundedLength() const {
    if (!file_) return 0;
    const std::int64_t length = FileLengthOf(file_);
    if (length < 0) return 0;
    // With 108-byte records a length of 250 gives 216.
    return length - length % std::int64_t(sizeof(NEWSTITLE));
}

bool CNewsStore::WriteAt(std::int64_t offset, const void* data, std::size_t length) {
    return WriteBytesAt(file_, offset, data, length);
}

bool CNewsStore::Truncate(std::int64_t length) { return CutTo(file_, length); }

// 250 records are 27000 bytes, read from 16200, 5400 and 0 as 100, 100 and 50 records. The visitor
// must not start another scan, which would overwrite chunk_ under it, and its record reference
// holds just for the call. A failed read ends the scan silently.
void CNewsStore::ScanBackward(const std::function<Scan(const NEWSTITLE&, std::int64_t)>& visit) {
    if (!file_) return;
    std::int64_t p = RoundedLength();
    bool last = false;
    while (!last) {
        std::int64_t start;
        if (p > std::int64_t(kChunkBytes)) {
            start = p - std::int64_t(kChunkBytes);
        } else {
            start = 0;
            last = true;
        }
        const std::size_t n = std::size_t((p - start) / std::int64_t(sizeof(NEWSTITLE)));
        if (n == 0 || !ReadAt(file_, start, chunk_, n * sizeof(NEWSTITLE))) return;
        bool stopAfter = false;
        for (std::size_t i = n; i-- > 0;) {
            const Scan wanted = visit(chunk_[i], start + std::int64_t(i * sizeof(NEWSTITLE)));
            if (wanted == Scan::StopNow) return;
            if (wanted == Scan::StopAfterChunk) stopAfter = true;
        }
        if (stopAfter) return;
        p = start;
    }
}

// Going down, next is overwritten by each higher serial, so the last one left is the smallest.
// With 10, 20 and 30 stored, 20 gives offset 108, found 20, next 30; 25 gives 216, found 20, next
// 30; 5 gives 0, found -1, next 10; 40 gives 324, found 30, next -1.
std::int32_t CNewsStore::FindNewsRecord(std::int32_t serial, std::int32_t& found, std::int32_t& next, NEWSTITLE* copy) {
    found = -1;
    next = -1;
    if (!file_) return -1;
    std::int64_t result = -1;
    ScanBackward([&](const NEWSTITLE& record, std::int64_t offset) {
        if (record.serial > serial) {
            next = record.serial;
            return Scan::More;
        }
        found = record.serial;
        if (record.serial == serial) {
            result = offset;
            if (copy) *copy = record;
        } else {
            result = offset + std::int64_t(sizeof(NEWSTITLE));
        }
        return Scan::StopNow;
    });
    if (result < 0) result = 0;  // nothing at or below: in front, or the empty store's 0
    return std::int32_t(result);
}

// With 10, 20, 30 stored and 12, 15, 20, 35 arriving, the first round inserts 12 and 15 together
// before 20, the second compares 20 and rewrites it if it differs, the third writes 35 at the end.
// The lookup is repeated each round because an insert shifts the offsets behind it.
bool CNewsStore::MergeNewsTitles(const NEWSTITLE* records, std::size_t count) {
    for (std::size_t j = 0; j < count;) {
        std::int32_t found = 0, next = 0;
        NEWSTITLE stored;
        const std::int32_t offset = FindNewsRecord(records[j].serial, found, next, &stored);
        if (offset < 0) return false;
        if (next == -1) {
            // Nothing stored above: the rest goes at the offset (over the
            // record of the same serial, which is then the last) and behind it.
            const std::int64_t before = RoundedLength();
            if (!Truncate(before)) return false;
            if (!WriteAt(offset, records + j, (count - j) * sizeof(NEWSTITLE))) {
                Truncate(before);
                return false;
            }
            return true;
        }
        if (found == records[j].serial) {
            if (std::memcmp(&stored, &records[j], sizeof(NEWSTITLE)) != 0 &&
                !WriteAt(offset, &records[j], sizeof(NEWSTITLE)))
                return false;
            ++j;
            continue;
        }
        std::size_t i = j + 1;
        while (i < count && records[i].serial < next) ++i;
        // A partial record at the end is no record: the insert starts from whole ones.
        const std::int64_t whole = RoundedLength();
        if (!Truncate(whole) || !InsertIntoFile(file_, offset, records + j, (i - j) * sizeof(NEWSTITLE))) return false;
        j = i;
    }
    return true;
}

bool CNewsStore::StoreNewsTitles(std::span<const std::uint8_t> payload) {
    const std::vector<NEWSTITLE> records = NewsTitlesOf(payload);
    if (records.empty() || !file_) return false;
    const std::int64_t length = RoundedLength();
    if (highestSerial_ == 0 && length > 0) {
        NEWSTITLE last;
        if (ReadAt(file_, length - std::int64_t(sizeof(NEWSTITLE)), &last, sizeof last)) highestSerial_ = last.serial;
    }
    bool ok;
    if (records.front().serial > highestSerial_) {
        // Writing at the rounded length also covers a partial record left at the end.
        ok = WriteAt(length, records.data(), records.size() * sizeof(NEWSTITLE));
        if (!ok) Truncate(length);
    } else {
        ok = MergeNewsTitles(records.data(), records.size());
    }
    if (!ok) {
        // Read the highest serial again from what the store really holds.
        highestSerial_ = 0;
        return false;
    }
    // Merging older titles must not lower the cached highest.
    if (records.back().serial > highestSerial_) highestSerial_ = records.back().serial;
    return true;
}
