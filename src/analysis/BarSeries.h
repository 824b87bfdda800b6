#pragma once
// Bar series as pure functions: the bar replies read from their payloads,
// gaps of received bars filled, older bars put in front of those held, and
// pushed quotes merged into the last bar or started as a new one, by the
// stock rule (date integers, trading-minute indexes, lots) or the futures
// rule (seconds). Date conversions follow the local time zone, the trading
// zone on every machine that runs the terminal.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "analysis/BarRecord.h"

namespace bars {

// Analysis periods 1 … 10.
inline constexpr int kDailyPeriod = 8;
inline constexpr int kWeeklyPeriod = 9;
inline constexpr int kMonthlyPeriod = 10;
// Bar length of the intraday periods 1 … 7, in minutes; 0 for the others.
int PeriodMinutes(int period);
// The period title, also the km.cfg key of indicator parameters; empty outside 1 … 10.
const char* PeriodTitle(int period);
// Which reply a bar request asks for (the request word's low nibble).
inline constexpr int kFirstReply = 3;
inline constexpr int kBarsOnly = 1;
inline constexpr int kOlderBars = 2;
// The stock request word of a period for one of the three replies; futures add 0x8000.
std::uint16_t RequestWord(int period, int which);

// YYYYMMDD → local midnight; MMDDhhmm (a value below 19000000) → that minute
// of `year`; months and days out of range become 1; years after 2037 give −1.
std::time_t DateIntToCTime(std::int32_t v, int year);
// The same in the current year.
std::time_t DateIntToCTime(std::int32_t v);
// YYYYMMDD for periods 8 … 10, MMDDhhmm for 1 … 7, 0 otherwise.
std::int32_t MakeBarTime(int period, std::time_t t);

// Fills what the server left out, in order: open from the previous close
// (the first from `reference`), high from open, low from high, close from
// open; negative volumes become 0.
void FillBarGaps(std::span<BARRECORD> bars, std::int32_t reference);
// Whether bar time a lies before b. Intraday stock times (MMDDhhmm) carry no
// year: a month more than six after the other's belongs to the year before.
bool BarTimeBefore(std::int32_t a, std::int32_t b, bool dateIntegers);
// Puts the received bars older than the first bar held in front of it;
// answers how many were taken (a repeated batch adds nothing).
int PrependBars(std::vector<BARRECORD>& held, std::span<const BARRECORD> received, bool dateIntegers);

// A bar reply, read through its layout.
struct BarReply {
    std::vector<BARRECORD> bars;
    // First replies: the day's cumulative volume the next push continues from.
    std::optional<std::int32_t> dayVolume;
};
enum class BarLayout { kBarsOnly, kStockFirst, kFuturesFirst };
// Counts are clamped to what the payload holds.
BarReply ReadBarReply(std::span<const std::uint8_t> reply, BarLayout layout);

// One entry of a quote push as the merge needs it.
struct PushedQuote {
    std::int16_t row = 0;
    std::int16_t minute = 0;  // trading-minute index of the update
    std::int32_t open = 0, high = 0, low = 0, last = 0, volume = 0;
    std::int32_t time = 0;  // futures: the last trade's time in seconds
    std::int16_t lot = 0;
    std::optional<std::int32_t> openInterest;  // futures push extension
};
// Entries of a 0x0500/0x8500 push; each futures entry takes the extension at
// 36 + 90 n + 36 i when the payload holds it. Counts are clamped.
std::vector<PushedQuote> ReadQuotePushEntries(std::span<const std::uint8_t> reply, bool futures);

// What a stock merge needs of the market: its trade date and its minute conversions.
struct StockMarket {
    std::int32_t tradeDate = 0;   // YYYYMMDD
    bool boardZero = true;        // lots of 1
    std::function<int(int index)> minuteIndexToClock;   // trading-minute index → minute of day
    std::function<int(int minuteOfDay)> clockToMinuteIndex;
};

enum class MergeOutcome { kIgnored, kReplaced, kAppended };

// Merges one pushed quote into the bars; lastVolume is the cumulative day
// volume of the last quote merged (0: none yet). `stock` is the market of a
// stock chart (kind 0), none for futures.
MergeOutcome MergeQuote(std::vector<BARRECORD>& bars, std::int32_t& lastVolume, int period,
                        const PushedQuote& q, const StockMarket* stock);

}  // namespace bars
