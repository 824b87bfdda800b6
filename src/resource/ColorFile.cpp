/*
 * Converts colour records to and from little-endian bytes and moves them between memory and disk.
 * Reading passes the bytes from ReadBytes to ParseColorRecords, which stops at the limit or at the
 * first incomplete record. Writing reads the existing file first, because its surplus tail must be
 * joined to the new bytes before the atomic replace.
 */
#include "resource/ColorFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/AtomicFile.h"
#include "platform/Files.h"

using namespace platform;

namespace {

constexpr std::size_t kRecordSize = 8;

void PutLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::uint32_t GetLe32(std::string_view in) {
    // Going through unsigned char keeps a byte such as 0xFF at 255; a signed char would
    // sign-extend into the higher bits.
    auto byte = [&](int i) { return std::uint32_t(static_cast<unsigned char>(in[std::size_t(i)])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// At most `limit` bytes of the file; false when it cannot be opened or read.
bool ReadBytes(const std::string& path, std::size_t limit, std::string& bytes) {
    FilePtr file(std::fopen(NativePath(path).c_str(), "rb"));
    if (!file) return false;
    char buffer[4096];
    std::size_t got = 0;
    while (bytes.size() < limit &&
           (got = std::fread(buffer, 1, std::min(sizeof buffer, limit - bytes.size()), file.get())) > 0)
        bytes.append(buffer, got);
    return !std::ferror(file.get());
}

}  // namespace

std::vector<ColorRecord> ParseColorRecords(std::string_view bytes, std::size_t limit) {
    std::vector<ColorRecord> records;
    for (std::size_t at = 0; records.size() < limit && at + kRecordSize <= bytes.size(); at += kRecordSize)
        records.push_back({int(GetLe32(bytes.substr(at))), GetLe32(bytes.substr(at + 4))});
    return records;
}

bool ReadColorFile(const std::string& path, std::size_t limit, std::vector<ColorRecord>& records) {
    // A scheme is read only as far as the records wanted go.
    const std::size_t byteLimit = limit > SIZE_MAX / kRecordSize ? SIZE_MAX : limit * kRecordSize;
    std::string bytes;
    // A failed read returns before records is assigned, so the caller's vector keeps its contents.
    if (!ReadBytes(path, byteLimit, bytes)) return false;
    records = ParseColorRecords(bytes, limit);
    return true;
}

bool WriteColorFile(const std::string& path, const std::vector<ColorRecord>& records) {
    std::string bytes;
    for (const ColorRecord& record : records) {
        PutLe32(bytes, std::uint32_t(record.id));
        PutLe32(bytes, record.color);
    }
    std::string old;
    // An existing file that cannot be read stops the write, since replacing it would lose its
    // tail.
    if (FileExists(path) && !ReadBytes(path, SIZE_MAX, old)) return false;
    // Two records (16 bytes) written over a 24-byte file take old bytes 16 to 23, giving 24 again.
    if (old.size() > bytes.size()) bytes.append(old, bytes.size());
    return WriteFileAtomic(path, bytes);
}
