#pragma once
// The page descriptor: what a pane shows. Screens, page histories and every
// page keep one; its kind selects the page class.

#include <cstddef>
#include <cstdint>
#include <cstring>

#pragma pack(push, 1)

struct PAGEPARAM {
    std::uint8_t market = 0;
    char code[6] = {};
    std::int32_t kind = 0;
    std::int32_t param = 0;     // period, ranking sub-kind, row-list kind, indicator, heading set
    std::int32_t firstRow = 0;  // first listed row of a table page, restored when going back
    std::uint8_t extra[2] = {};

    friend bool operator==(const PAGEPARAM& a, const PAGEPARAM& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

#pragma pack(pop)

static_assert(sizeof(PAGEPARAM) == 21);
static_assert(offsetof(PAGEPARAM, market) == 0 && offsetof(PAGEPARAM, code) == 1);
static_assert(offsetof(PAGEPARAM, kind) == 7 && offsetof(PAGEPARAM, param) == 11);
static_assert(offsetof(PAGEPARAM, firstRow) == 15 && offsetof(PAGEPARAM, extra) == 19);

// Page kinds the pane grid itself tells apart.
namespace PageKind {
constexpr std::int32_t kNone = 1;
constexpr std::int32_t kReportFirst = 114;  // quote tables 114..118
constexpr std::int32_t kReportLast = 118;
constexpr std::int32_t kNews = 144;
constexpr std::int32_t kRanking = 272;
constexpr std::int32_t kRanking11Param = 330;
constexpr std::int32_t kFuturesTick = 32864;
constexpr std::int32_t kFuturesReport = 32882;
}  // namespace PageKind
