#pragma once
// One bar of a bar chart, exactly as the bar replies carry it, and the view
// of a composite's bar array that its panes are handed.

#include <cstdint>

// 28 bytes, every field 32-bit signed little-endian, no padding.
struct BARRECORD {
    // Stock-market contracts: YYYYMMDD (day, week, month) or MMDDhhmm
    // (intraday); futures: seconds since 1970-01-01 00:00 UTC.
    std::int32_t time = 0;
    std::int32_t open = 0;
    std::int32_t high = 0;
    std::int32_t low = 0;
    std::int32_t close = 0;
    std::int32_t volume = 0;
    // Open interest for futures bars; the tick and ratio charts use it otherwise.
    std::int32_t extra = 0;
};
static_assert(sizeof(BARRECORD) == 28, "BARRECORD is the wire layout of a bar");

struct BARSET {
    std::int32_t count = 0;
    std::int32_t firstChanged = 0;  // 0 for a whole new array
    const BARRECORD* bars = nullptr;  // oldest first; valid until the next hand-over
};

// Every line's marker of a value that is not there.
inline constexpr std::int32_t kMissingBarValue = 0x7FFFFFFF;
