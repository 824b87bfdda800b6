#pragma once
// The series work of the index charts and the multi-chart pages, as pure
// functions over arrays: reading the index day replies (0x0600..0x0603), the
// lead reply (0x0700), the per-key minute reply (0x0D00) and the index
// entries of a push, and merging them into an index's value, minute volume
// and breadth arrays. Pushes land on the entry's own minute.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace intraday {

// The lower series an index day reply carries beside value and volume.
enum class IndexLower { None, Adl, LongShort, BuySell };

// Record size of a 0x0600..0x0603 reply: it follows the lower panel, not the type.
std::size_t IndexRecordSize(IndexLower lower);

struct IndexRecord {
    std::int32_t value = 0;
    std::int32_t cumulative = 0;
    std::int32_t first = 0;   // ADL, long/short (a - b), buy or lead
    std::int32_t second = 0;  // sell, or rising - falling
};

struct IndexDayReply {
    std::int32_t high = 0;
    std::int32_t low = 0;
    std::vector<IndexRecord> records;
};

inline constexpr std::size_t kIndexDayQuoteOffset = 36;
inline constexpr std::size_t kIndexDayCountOffset = 116;
inline constexpr std::size_t kIndexDayRecordsOffset = 118;
inline constexpr std::size_t kLeadQuoteOffset = 34;  // from the quote's open on
inline constexpr std::size_t kLeadCountOffset = 108;
inline constexpr std::size_t kLeadRecordsOffset = 110;
inline constexpr std::size_t kLeadRecordSize = 14;
inline constexpr std::size_t kKeyedPositionOffset = 34;
inline constexpr std::size_t kKeyedCountOffset = 36;
inline constexpr std::size_t kKeyedQuoteOffset = 46;
inline constexpr std::size_t kKeyedRecordsOffset = 126;
inline constexpr std::size_t kKeyedRecordSize = 8;

// 0x0600..0x0603: records of the lower panel's size, clamped to what the
// payload holds and to maxPoints; nothing for a payload short of its count.
std::optional<IndexDayReply> ReadIndexDayReply(std::span<const std::uint8_t> reply, IndexLower lower, int maxPoints);
// 0x0700: first = lead as sent, second = rising - falling.
std::optional<IndexDayReply> ReadLeadReply(std::span<const std::uint8_t> reply, int maxPoints);

struct KeyedMinuteReply {
    int position = 0;
    std::int16_t lot = 0;
    IndexDayReply day;  // value = price
};
// 0x0D00: one key's minutes; nothing for a short payload or a position below 0.
std::optional<KeyedMinuteReply> ReadKeyedMinuteReply(std::span<const std::uint8_t> reply, int maxPoints);

// What an index chart reads of one pushed entry.
struct IndexPushEntry {
    int row = 0;
    int minute = 0;
    std::int32_t high = 0, low = 0;
    std::int32_t value = 0;
    std::int32_t cumulative = 0;
    std::int32_t buy = 0, sell = 0, adl = 0;
};
// The entries of a 0x0500 push, as many as the payload holds of those announced.
std::vector<IndexPushEntry> ReadIndexPush(std::span<const std::uint8_t> reply);

// Carrying a lead of 0 over, on a copy: the payload stays as it came.
std::vector<std::int32_t> CarriedLeads(std::span<const IndexRecord> records);
// trunc((lead x 0.0001 + 1) x reference).
std::int32_t LeadLine(std::int32_t lead, std::int32_t reference);

struct IndexSeries {
    std::vector<std::int32_t> value, volume;
    // Lower arrays: empty when the chart has no such series.
    std::vector<std::int32_t> adl, longShort, buy, sell, bars, lead;
    int count = 0;
    std::int32_t reference = 0;
    std::int32_t lastCumulative = 0;
    bool dayReceived = false;  // a day reply came, even one of 0 records

    int PointCount() const { return int(value.size()); }
    // New zeroed value and volume arrays for n points, and of the same size
    // the lower arrays that exist; the series restarts.
    void Allocate(int n);
    // Creates (zeroed) the lower arrays of a kind when missing.
    void AddLower(IndexLower lower);
    void AddLead();
    bool HasLead() const { return !lead.empty(); }
    void Clear();
};

// Replaces the series by a day reply: volume from the cumulative, a value
// carried over minutes without trades (the first from the reference).
// positiveValuesOnly: a value is taken when above 0 only (the six-index
// rule) instead of when it or the minute's volume is not 0.
void ApplyIndexDay(IndexSeries& s, const IndexDayReply& reply, IndexLower lower, bool positiveValuesOnly = false);
// The lead reply: value and volume, lead line and bars.
void ApplyLeadDay(IndexSeries& s, const IndexDayReply& reply);
// One pushed minute on its own minute: nothing before a day reply or for a
// minute outside the day; a later minute first carries the gap. True when
// the series changed.
bool MergeIndexPush(IndexSeries& s, const IndexPushEntry& e);

}  // namespace intraday
