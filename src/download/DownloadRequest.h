#pragma once
// Building the after-hours download request from the settings panels'
// choices, and the date texts the panels show.

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "download/DownloadRecords.h"

// "yyyy/mm/dd" to yyyymmdd; a year before 1990, a month outside 1-12 or a
// day outside 1-31 (or a text that is no date) gives 19800101.
std::int32_t ParseDate(const std::string& text);
// Neither date after today (local) and the last not before the first.
bool IsDateRangeValid(const std::string& first, const std::string& last, std::time_t now = std::time(nullptr));
// The year a two-digit year text stands for: the year ending in those digits
// nearest to `today`'s year (1980 when the text is no number).
int NearestYear(int twoDigits, std::time_t today = std::time(nullptr));

// Local midnight of a calendar date; a day past its month's end runs on
// into the next month.
std::time_t LocalMidnight(int year, int month, int day);

// The parts of one request, in the order the panels add them.
class DownloadParts {
public:
    // A part of contract keys (7 bytes each); a key with an all-zero code is
    // the whole market of its market byte.
    void AddKeys(std::uint16_t kind, std::int32_t first, std::int32_t last,
                 const std::vector<std::array<char, 7>>& keys);
    // A text or program part: zero dates and one all-zero key.
    void AddText(std::uint16_t kind);
    void Append(const DownloadParts& other);
    int Count() const { return count_; }
    std::size_t Length() const { return bytes_.size(); }
    // The whole request (head and parts); empty when there is no part.
    std::vector<std::uint8_t> Request() const;

private:
    std::vector<std::uint8_t> bytes_;
    int count_ = 0;
};

// The whole-market key of a market byte.
std::array<char, 7> MarketKey(std::uint8_t market);

// The day panel: day bars of the eight stock markets and four texts.
struct DayChoice {
    bool dayBars = false;
    bool shanghaiNews = false;
    bool shenzhenNews = false;
    bool broker1 = false;
    bool broker2 = false;
    std::string first, last;  // "yyyy/mm/dd"
};
// False (with the panel's message in `error`) when the dates are wrong.
bool BuildDayParts(const DayChoice& choice, DownloadParts& parts, std::string& error, std::time_t now = std::time(nullptr));

// A kind panel (five-minute bars, minute history, stock information): the
// nine checks in the table's order (markets 0x11, 0x12, 0x13, 0x10, 0x21,
// 0x22, 0x23, 0x20, then the listed contracts) and the listed keys.
struct KindChoice {
    std::uint16_t kind = 0;
    std::array<bool, 9> checks{};
    std::vector<std::array<char, 7>> listed;
    std::string first, last;
};
inline constexpr std::array<std::uint8_t, 8> kKindPanelMarkets = {0x11, 0x12, 0x13, 0x10, 0x21, 0x22, 0x23, 0x20};
bool BuildKindParts(const KindChoice& choice, DownloadParts& parts, std::string& error, std::time_t now = std::time(nullptr));
// The message of a kind panel's wrong dates.
std::string KindDateMessage(std::uint16_t kind);
