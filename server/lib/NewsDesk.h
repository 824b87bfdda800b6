#pragma once
// The server's news desk: oil-market titles and their stories, made from the
// seed for several days before the start time and two days after it. A
// title is published when the clock reaches its time; serials rise with
// time. Categories are those of the terminal's news menu file:
// 1 OPEC+, 2 EIA stocks, 3 refinery outages, 4 the Brent-WTI spread, 5 freight.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "news/NewsRecords.h"
#include "session/WireRecords.h"

namespace qs {

using Payload = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kNewsTitles = 0x0A01;
inline constexpr std::uint16_t kNewsSupplement = 0x0A02;
inline constexpr std::uint16_t kNewsContent = 0x0A04;

class NewsDesk {
public:
    static constexpr int kHistoryDays = 5;
    static constexpr int kFutureDays = 2;
    static constexpr std::size_t kNewestSent = 100;     // titles of one 0x0A01 answer
    static constexpr std::size_t kSupplementMax = 2000;  // titles of one 0x0A02 answer

    // brent and wti: the two crude prices the stories quote, in dollars.
    NewsDesk(std::uint32_t seed, std::time_t start, double brent, double wti);

    // The newest published titles, at most max, ascending.
    std::vector<NEWSTITLE> Newest(std::time_t now, std::size_t max = kNewestSent) const;
    // The published titles whose hour (YYMMDDHH) lies between the two, ascending.
    std::vector<NEWSTITLE> InHours(std::int32_t from, std::int32_t to, std::time_t now) const;
    // The published titles with a serial above `serial`, ascending.
    std::vector<NEWSTITLE> After(std::int32_t serial, std::time_t now) const;
    // The newest published serial, 0 before the first.
    std::int32_t NewestSerial(std::time_t now) const;
    // A story by its content position, with its terminating zero; none for an unknown position.
    std::optional<std::string_view> Content(std::int32_t start) const;

    const std::vector<NEWSTITLE>& All() const { return titles_; }
    std::time_t PublishedAt(std::size_t index) const { return times_[index]; }

private:
    std::size_t PublishedCount(std::time_t now) const;

    std::vector<NEWSTITLE> titles_;
    std::vector<std::time_t> times_;
    std::string contents_;  // every story back to back, each with its zero
};

// A title reply (count at 34, records from 38) with the request's head echoed.
Payload NewsTitlesReply(const REQUESTHEAD& request, const std::vector<NEWSTITLE>& titles);
// A content reply: length at 34 (0 for none), the story from 36.
Payload NewsContentReply(const REQUESTHEAD& request, std::optional<std::string_view> story);
// The titles pushed unasked: no sequence, no pane, no page.
Payload NewsPush(const std::vector<NEWSTITLE>& titles);

}  // namespace qs
