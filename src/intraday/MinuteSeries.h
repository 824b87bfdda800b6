#pragma once
// The series work of the minute charts, as pure functions over arrays: the
// session axis of a day, reading the intraday replies, building the price,
// volume, running average, volume ratio and buy/sell series from them and
// merging pushed quotes minute by minute. Panels only scale and draw what
// these produce.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "session/WireRecords.h"
#include "tables/QuoteRecords.h"

namespace intraday {

// A missing point in every array.
inline constexpr std::int32_t kMissing = 0x7FFFFFFF;

// A local date and minute, computed by day arithmetic with no time zone, so
// a day's axis is the same wherever the terminal runs.
struct CivilMinute {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
    bool operator==(const CivilMinute&) const = default;
};
CivilMinute AddMinutes(const CivilMinute& t, long long minutes);
// MMDDhhmm read as a decimal number.
std::int32_t ToMMDDhhmm(const CivilMinute& t);

// The day's points: session 1 from its open, session 2 from one minute after
// its open (the afternoon's first point closes that minute).
struct SessionAxis {
    CivilMinute session1Start;
    CivilMinute session2Start;
    int session1Points = 0;
    int pointCount = 0;
    bool operator==(const SessionAxis&) const = default;

    CivilMinute PointTime(int i) const;
    // The label of vertical grid line k (every 30 points): the clock minute
    // of the day, rounded down to a multiple of 30.
    int GridLabelMinutes(int k) const;
};
SessionAxis MakeSessionAxis(std::int32_t tradeDate, const BOARDINFO& board);

// One record of a day reply, or of a buy/sell-only reply (price and volume 0).
struct MinuteRecord {
    std::int32_t price = 0;
    std::int32_t volume = 0;  // cumulative
    std::int32_t buy = 0;
    std::int32_t sell = 0;
};

inline constexpr std::size_t kDayCountOffset = 34;
inline constexpr std::size_t kDayDealsOffset = 36;
inline constexpr std::size_t kDayDealCount = 11;
inline constexpr std::size_t kDayQuoteOffset = 232;
inline constexpr std::size_t kDayLotOffset = 320;
inline constexpr std::size_t kDayRecordsOffset = 322;
inline constexpr std::size_t kBuySellRecordsOffset = 36;

struct DayReply {
    std::int16_t lot = 0;
    std::int32_t high = 0;
    std::int32_t low = 0;
    bool buySell = false;  // 0x0403: records carry buy and sell volumes
    std::vector<MinuteRecord> records;
};
// 0x0401 or 0x0403 (type & 0x0FFF): nothing for a payload too short for its
// head; records clamped to what the payload holds and to maxPoints.
std::optional<DayReply> ReadDayReply(std::span<const std::uint8_t> reply, int maxPoints);
// 0x0402: the buy/sell pairs, clamped the same way.
std::optional<std::vector<MinuteRecord>> ReadBuySellReply(std::span<const std::uint8_t> reply, int maxPoints);

// What a minute chart keeps of the day.
struct MinuteSeries {
    std::vector<std::int32_t> price, volume, average, volumeRatio, buy, sell;
    int count = 0;                    // minutes filled
    std::int32_t reference = 0;       // the contract's reference price
    std::int32_t averageVolume = 0;   // K: the contract's average daily volume, 0 unknown
    std::int32_t lastCumulative = 0;
    double priceVolumeSum = 0;
    bool dayReceived = false;         // a day reply came, even one of 0 records

    int PointCount() const { return int(price.size()); }
    // New zeroed arrays for a day of n points; the series restarts.
    void Allocate(int n);
    // The series restarts (arrays kept, zeroed).
    void Clear();
};

// Cumulative volume per elapsed minute over the average volume per trading
// minute, in hundredths; 0 without an average volume.
std::int32_t VolumeRatio(int pointCount, std::int32_t cumulative, int minute, std::int32_t averageVolume);

// Replaces the series by a day reply.
void ApplyDayReply(MinuteSeries& s, const DayReply& reply);
// Replaces the buy and sell arrays (the others stay).
void ApplyBuySellReply(MinuteSeries& s, std::span<const MinuteRecord> pairs);

// What the chart reads of one pushed entry.
struct PushedMinute {
    int minute = 0;
    std::int32_t last = 0;
    std::int32_t volume = 0;  // cumulative
    std::int32_t bids = 0;    // bid volumes 1 + 2 + 3
    std::int32_t asks = 0;
};
PushedMinute FromQuotePush(const QUOTEPUSH& entry);
// Merges one pushed minute; true when the series changed. Updates land on
// the last filled minute, a later minute first fills the gap with the last
// price and no volume. Nothing before a day reply, nothing for a minute
// outside the day.
bool MergePush(MinuteSeries& s, const PushedMinute& push);

}  // namespace intraday
