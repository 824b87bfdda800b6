#pragma once
// The news records of the wire and of the title store, byte-packed as the
// server sends them.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One news title: the record of title replies (0x0A01) and of kmnews.dat.
struct NEWSTITLE {
    char title[82] = {};     // GBK, zero-padded; lists show at most 81 bytes
    char dateTime[10] = {};  // YYMMDDHHMM, ASCII digits
    std::uint8_t reserved1 = 0;
    std::int32_t serial = 0;  // unique, rising with time; the store's sort key
    std::uint8_t reserved2 = 0;
    std::uint16_t category = 0;
    std::int32_t contentStart = 0;  // where the content lies on the server
    std::int32_t contentEnd = 0;    // its length is low16(end) - low16(start)
};
#pragma pack(pop)

static_assert(sizeof(NEWSTITLE) == 108);
static_assert(offsetof(NEWSTITLE, title) == 0);
static_assert(offsetof(NEWSTITLE, dateTime) == 82);
static_assert(offsetof(NEWSTITLE, serial) == 93);
static_assert(offsetof(NEWSTITLE, category) == 98);
static_assert(offsetof(NEWSTITLE, contentStart) == 100);
static_assert(offsetof(NEWSTITLE, contentEnd) == 104);

inline constexpr std::uint16_t kNewsTitleReply = 0x0A01;
inline constexpr std::uint16_t kNewsSupplementRequest = 0x0A02;
inline constexpr std::uint16_t kNewsContentReply = 0x0A04;
// A title reply: REPLYHEAD, a 32-bit count at 34, records from 38.
inline constexpr std::size_t kNewsCountOffset = 34;
inline constexpr std::size_t kNewsRecordsOffset = 38;
// A content reply: REPLYHEAD, a 16-bit length at 34, the text from 36.
inline constexpr std::size_t kNewsContentLengthOffset = 34;
inline constexpr std::size_t kNewsContentOffset = 36;
// Contents of this length or more are none (negative as 16 bits).
inline constexpr std::uint32_t kNewsContentLimit = 32768;

// The content length a title announces: the low 16 bits of its end minus
// those of its start, modulo 2^16.
inline std::uint16_t NewsContentLength(const NEWSTITLE& title) {
    return std::uint16_t(std::uint16_t(title.contentEnd) - std::uint16_t(title.contentStart));
}
