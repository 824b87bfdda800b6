#pragma once
// The texts and requests of the news pages, as pure functions over records
// and bytes: list texts and captions, the story file, the find's match, the
// supplement's time test and the three news requests.

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "news/NewsRecords.h"

// "MM-DD HH:MM title", the title up to its first zero and at most 81 bytes.
std::string NewsListText(const NEWSTITLE& title);
// The ten dateTime characters, a blank and the title.
std::string NewsCaption(const NEWSTITLE& title);

// The default host of the news images, and the host a setting gives (host or
// host:port; anything else falls back to the default).
inline constexpr const char* kDefaultNewsImageHost = "127.0.0.1:8080";
std::string NewsImageHost(std::string_view setting);

// The content of a content reply: its first L - 1 bytes; none for L = 0, for
// L of 32768 or more and for an L the payload does not hold.
std::string NewsContentOf(std::span<const std::uint8_t> payload);
// The bytes of "test.htm": the charset line, the image line, the content and
// the disclaimer.
std::string NewsStoryFile(std::string_view imageHost, std::string_view content);

// True when keyword occurs in text starting at a character boundary; an
// empty keyword matches everything.
bool NewsTextContains(std::string_view text, std::string_view keyword);

// YYMMDDHH of a moment, in local time.
std::int32_t NewsHourStamp(std::time_t moment);
// The supplement's default range: the whole day before `now`.
std::string NewsDefaultStart(std::time_t now);
std::string NewsDefaultEnd(std::time_t now);
// The YYMMDDHH of a text, when it is a real date and hour at most 2 hours
// after `now` and at most 366 days before it.
std::optional<std::int32_t> NewsSupplementTime(std::string_view text, std::time_t now);

// The requests, with bytes 6 to 11 left for the frame's send.
std::vector<std::uint8_t> NewsTitleRequest(std::uint16_t sequence, std::uint16_t k);
std::vector<std::uint8_t> NewsContentRequest(std::uint16_t sequence, const NEWSTITLE& title);
std::vector<std::uint8_t> NewsSupplementRequest(std::uint16_t category, std::int32_t start, std::int32_t end);
// A one-record title reply, as the find hands its hits to the results page.
std::vector<std::uint8_t> NewsSingleTitleReply(const NEWSTITLE& title);
