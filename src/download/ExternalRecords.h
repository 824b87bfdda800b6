#pragma once
// Records of the external analysis tree, byte-packed and little-endian as the
// analysis software reads them. Downloaded packages carry them unchanged, and
// the data mirror builds them from live replies.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One bar of a .day, .nmn, .wek or .mnt file. Files hold their bars in date
// order; the date is the only field this program ever reads back.
struct EXTBAR {
    std::int32_t date = 0;  // yyyymmdd, or MMDDhhmm for intraday bars
    std::int32_t open = 0;
    std::int32_t high = 0;
    std::int32_t low = 0;
    std::int32_t close = 0;
    std::int32_t amount = 0;  // always 0
    std::int32_t volume = 0;
    std::uint8_t reserved[12] = {};
};

// The head of one trading day of a .ten (minute history) file; `count`
// EXTTENDENTRY records follow it.
struct EXTTENDRECORD {
    std::int32_t date = 0;       // yyyymmdd
    std::int32_t reference = 0;  // the day's reference price
    std::uint16_t count = 0;     // entries that follow
};

// One minute of a minute-history day, as the minute-history reply carries it.
struct EXTTENDENTRY {
    std::int32_t price = 0;
    std::int32_t volume = 0;  // cumulative
    std::uint8_t reserved[12] = {};
};
#pragma pack(pop)

static_assert(sizeof(EXTBAR) == 40);
static_assert(offsetof(EXTBAR, date) == 0);
static_assert(offsetof(EXTBAR, open) == 4);
static_assert(offsetof(EXTBAR, high) == 8);
static_assert(offsetof(EXTBAR, low) == 12);
static_assert(offsetof(EXTBAR, close) == 16);
static_assert(offsetof(EXTBAR, amount) == 20);
static_assert(offsetof(EXTBAR, volume) == 24);
static_assert(offsetof(EXTBAR, reserved) == 28);

static_assert(sizeof(EXTTENDRECORD) == 10);
static_assert(offsetof(EXTTENDRECORD, date) == 0);
static_assert(offsetof(EXTTENDRECORD, reference) == 4);
static_assert(offsetof(EXTTENDRECORD, count) == 8);

static_assert(sizeof(EXTTENDENTRY) == 20);
static_assert(offsetof(EXTTENDENTRY, price) == 0);
static_assert(offsetof(EXTTENDENTRY, volume) == 4);

// The byte size of a minute-history day with `count` entries.
constexpr std::size_t TendRecordSize(std::uint16_t count) {
    return sizeof(EXTTENDRECORD) + std::size_t(count) * sizeof(EXTTENDENTRY);
}
