#pragma once
// The deal lists of the deal and price-distribution pages: the records of
// the 0x0201 and 0x0202 replies with their readers, the clock labels of the
// trading day's minutes, the paging keys the three pages share, and the
// request they send.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Types.h"
#include "tables/QuoteRecords.h"

class CBasePageView;
class CMainFrame;

#pragma pack(push, 1)
// One minute of a market index in a 0x0202 reply.
struct INDEXMINUTE {
    std::int32_t value;   // the index at the minute's end; 0: the previous value applies
    std::int32_t volume;  // cumulative
    std::int32_t amount;  // cumulative
    std::int16_t rising;
    std::int16_t falling;
};
#pragma pack(pop)
static_assert(sizeof(INDEXMINUTE) == 16);
static_assert(offsetof(INDEXMINUTE, value) == 0 && offsetof(INDEXMINUTE, volume) == 4 &&
              offsetof(INDEXMINUTE, amount) == 8 && offsetof(INDEXMINUTE, rising) == 12 &&
              offsetof(INDEXMINUTE, falling) == 14);

inline constexpr std::uint16_t kDealRequest = 0x0201;
inline constexpr std::uint16_t kIndexMinuteRequest = 0x0202;
inline constexpr std::uint16_t kDealPush = 0x0500;

// Count at 34, records from 36; as many as the payload holds, none for a
// count of 0 or below; nothing at all for a payload too short for its count.
std::optional<std::vector<TICKRECORD>> ReadDealReply(std::span<const std::uint8_t> reply);           // 0x0201
std::optional<std::vector<INDEXMINUTE>> ReadIndexMinuteReply(std::span<const std::uint8_t> reply);  // 0x0202
// The rising and falling counts an index push carries where a book would be.
std::int16_t PushedRising(const QUOTEPUSH& entry);
std::int16_t PushedFalling(const QUOTEPUSH& entry);

// The clock of the trading day's minute indexes for one market, from the
// board of its market block.
struct DealSessionTimes {
    int firstLength = 0;     // minutes of the first session
    int firstStart = 0;      // the first session's start, minutes after midnight of the trade date
    int secondStart = 0;     // the second session's start plus one minute
    int tradingMinutes = 0;  // the last minute index of the day

    static DealSessionTimes For(const CMainFrame* frame, std::uint8_t market);
    // "hh:mm" of minute index m; a day of tens of thousands of deals is
    // labelled by arithmetic on the clock, not by a time conversion per row.
    std::string Label(int minute) const;
};

// The first row the paging keys move to (Page Up, Page Down, End, Home),
// wrapping at either end; nothing for other keys.
std::optional<int> PagingRow(platform::UINT vk, int firstRow, int pageRows, int filledRows);
// The start of the last page.
int LastPageStart(int filledRows, int pageRows);

// The 19-byte request of a deal page for its contract; the page's last request becomes its number.
void SendDealRequest(CBasePageView* page, std::uint16_t type);

// One column of a deal table as the pages build it.
struct DealColumn {
    const char* title;
    std::uint16_t flags;
    std::uint16_t alignment;
    int colorIndex;
};

namespace platform {
class Dc;
}
class CDrawTable;

// Columns with dotted heading pens, one row heading, the table font and
// grid; rows per page follow the table's height.
void SetupDealTable(CDrawTable& table, std::span<const DealColumn> columns, int groups, CBasePageView* page);
// Sets the cells of a deal table. A day's list is tens of thousands of
// rows, and measuring every text would cost more than everything else the
// fill does; the figures of the table fonts are all one width, so a text no
// longer than one measured before in its column needs no room of its own.
class DealCellWriter {
public:
    DealCellWriter();
    ~DealCellWriter();
    void Set(CDrawTable& table, int column, int row, const std::string& text);

private:
    std::unique_ptr<platform::Dc> dc_;
    std::vector<std::size_t> longest_;  // per column: the longest text measured
};
// Cells for at least `rows` rows.
void EnsureRows(CDrawTable& table, int rows);
// The table's page: rows per group times groups.
int PageRowsOf(const CDrawTable& table);
// After a fill: the last page in view, the table laid out over the page and repainted.
void ShowLastPage(CDrawTable& table, CBasePageView* page);
// The paging keys of a deal page's table: true when the key moved it.
bool DealPagingKey(CDrawTable* table, CBasePageView* page, platform::UINT vk);
// A page without a layout grid gives its table the whole client area.
void LayoutDealTable(CDrawTable* table, CBasePageView* page);
