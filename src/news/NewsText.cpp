/*
 * Turns title records and content replies into the texts shown, tests text for a keyword, and
 * packs the news requests field by field. The functions keep no state between calls. Text stays in
 * its GBK bytes, so the search goes by characters and not by single bytes. A typed time is checked
 * against the moment passed in and comes out as the number that the supplement request takes as
 * start or end.
 */
#include "news/NewsText.h"

#include <cctype>
#include <cstring>

#include "platform/Codec.h"
#include "session/ByteReader.h"
#include "session/ByteWriter.h"

namespace {

constexpr const char kCharsetLine[] = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />";
// Fixes the line at 70 bytes without its closing zero; an edit that changes the length stops the
// build.
static_assert(sizeof(kCharsetLine) - 1 == 70);
constexpr const char kDisclaimer[] = "<br><hr>注：以上相关报道未经核实，无法保证其准确性，上海瀚鸥对您的交易结果概不负责。";

std::string TitleText(const NEWSTITLE& title) {
    // A title may fill its field with no zero behind it, so the search stops at the field's size.
    const void* zero = std::memchr(title.title, 0, sizeof title.title);
    const std::size_t n = zero ? std::size_t(static_cast<const char*>(zero) - title.title) : sizeof title.title;
    return platform::CutGbk(std::string_view(title.title, n), 81);
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Counting January and February to the year before puts the leap day last in the year. For
    // 2024-03-01 era is 5, yoe 24, doy 0 and doe 8766, which gives 19783.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t(era) * 146097 + doe - 719468;
}

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

std::string Format(std::time_t moment, const char* format) {
    std::tm tm{};
    localtime_r(&moment, &tm);
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

}  // namespace

std::string NewsListText(const NEWSTITLE& title) {
    const char* t = title.dateTime;
    std::string text;
    // Taken by fixed position, so no closing zero is needed: "2403151230" gives "03-15 12:30".
    text.append(t + 2, 2).append("-").append(t + 4, 2).append(" ").append(t + 6, 2).append(":").append(t + 8, 2);
    text.append(" ").append(TitleText(title));
    return text;
}

std::string NewsCaption(const NEWSTITLE& title) {
    return std::string(title.dateTime, sizeof title.dateTime) + " " + TitleText(title);
}

std::string NewsImageHost(std::string_view setting) {
    if (setting.empty() || setting.size() > 255) return kDefaultNewsImageHost;
    const std::size_t colon = setting.find(':');
    const std::string_view host = setting.substr(0, colon);
    if (host.empty()) return kDefaultNewsImageHost;
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return kDefaultNewsImageHost;
    if (colon != std::string_view::npos) {
        const std::string_view port = setting.substr(colon + 1);
        // Five digits at most also keep stoi within int; "host:70000" gets that far and falls to
        // the range check.
        if (port.empty() || port.size() > 5) return kDefaultNewsImageHost;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c))) return kDefaultNewsImageHost;
        if (std::stoi(std::string(port)) > 65535) return kDefaultNewsImageHost;
    }
    return std::string(setting);
}

std::string NewsContentOf(std::span<const std::uint8_t> payload) {
    const ByteReader reader(payload);
    const auto length = reader.U16(kNewsContentLengthOffset);
    if (!length || *length == 0 || *length >= kNewsContentLimit) return {};
    const auto bytes = reader.Bytes(kNewsContentOffset, *length);
    // Refuses a payload shorter than it claims. The last of the L bytes is dropped below, so L = 1
    // gives an empty string, the same result as a refusal.
    if (bytes.size() != *length) return {};
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size() - 1);
}

std::string NewsStoryFile(std::string_view imageHost, std::string_view content) {
    std::string file = kCharsetLine;
    file += "<img src=\"http://";
    file += imageHost;
    file += "/images/index_03.gif\"><br><hr>";
    file += content;
    file += kDisclaimer;
    return file;
}

bool NewsTextContains(std::string_view text, std::string_view keyword) {
    if (keyword.empty()) return true;
    for (std::size_t i = 0; i + keyword.size() <= text.size();) {
        if (text.compare(i, keyword.size(), keyword) == 0) return true;
        // Steps over whole characters, so a match can't begin on a trail byte: in D6 D0 B9 FA the
        // keyword D0 B9 is not found, as i goes from 0 to 2. A lead byte at the very end counts as
        // one.
        i += platform::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    return false;
}

std::int32_t NewsHourStamp(std::time_t moment) { return std::int32_t(std::stol(Format(moment, "%y%m%d%H"))); }
std::string NewsDefaultStart(std::time_t now) { return Format(now - 86400, "%y%m%d00"); }
std::string NewsDefaultEnd(std::time_t now) { return Format(now - 86400, "%y%m%d23"); }

std::optional<std::int32_t> NewsSupplementTime(std::string_view text, std::time_t now) {
    if (text.size() != 8) return std::nullopt;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int year = 2000 + two(0), month = two(2), day = two(4), hour = two(6);
    // The month is tested first because DaysInMonth indexes its table with it.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23) return std::nullopt;
    // Both as hours on the same civil scale, so zones and summer time play no part.
    std::tm tm{};
    localtime_r(&now, &tm);
    const std::int64_t nowHours = DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) * 24 + tm.tm_hour;
    const std::int64_t hours = DaysFromCivil(year, month, day) * 24 + hour;
    // With now at 23 hours, 01 hours of the next day is still accepted and 02 refused.
    if (hours > nowHours + 2 || hours < nowHours - 366 * 24) return std::nullopt;
    return std::int32_t(std::stol(std::string(text)));
}

std::vector<std::uint8_t> NewsTitleRequest(std::uint16_t sequence, std::uint16_t k) {
    ByteWriter w(19);
    w.U16(kNewsTitleReply).U16(sequence).U16(1).Zeros(6).U8(0).U16(k).Zeros(4);
    return w.Take();
}

std::vector<std::uint8_t> NewsContentRequest(std::uint16_t sequence, const NEWSTITLE& title) {
    ByteWriter w(19);
    w.U16(kNewsContentReply).U16(sequence).U16(1).Zeros(6).U8(0).I32(title.contentStart).U16(NewsContentLength(title));
    return w.Take();
}

std::vector<std::uint8_t> NewsSupplementRequest(std::uint16_t category, std::int32_t start, std::int32_t end) {
    ByteWriter w(26);
    // start lies at byte 15 and, after three zeros, end at byte 22.
    w.U16(kNewsSupplementRequest).U16(0).U16(2).Zeros(6).U8(0).U16(category).I32(start).Zeros(3).I32(end);
    return w.Take();
}

std::vector<std::uint8_t> NewsSingleTitleReply(const NEWSTITLE& title) {
    ByteWriter w(kNewsRecordsOffset + sizeof(NEWSTITLE));
    // Laid out so that NewsTitlesOf can read it back: zeros up to the count, a count of 1, then
    // the record.
    w.U16(kNewsTitleReply).Zeros(kNewsCountOffset - 2).U32(1).Record(title);
    return w.Take();
}
