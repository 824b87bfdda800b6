/*
 * Generates every title and story once, in the constructor, by walking a clock from days before
 * the start to days after it and drawing each choice from a seeded number sequence. Nothing
 * changes afterwards: a title counts as published once its time is at or before the moment asked
 * about, so the title queries work on a leading part of one time-ordered list. Titles refer to
 * their stories by byte positions in one shared text. The functions at the end pack chosen titles
 * or one story into replies.
 */
#include "NewsDesk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Replies.h"
#include "session/ByteWriter.h"

namespace qs {

namespace {

// Scrambles the value without any outside randomness, so a seed repeats its sequence on each run.
// Unsigned arithmetic wraps on overflow, which the multiplications rely on.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string Stamp(std::time_t when, const char* format) {
    std::tm tm{};
    localtime_r(&when, &tm);
    // The result and its zero must fit in 32 bytes; the formats used here give at most 10.
    char text[32];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

struct Story {
    std::string title;
    std::string body;
};

Story Write(int category, std::uint64_t draw, double brent, double wti, const std::string& day) {
    char title[128], body[1024];
    // The draw alone decides the numbers: a is 0 to 96, b is 0 to 12, and the Brent move runs from
    // -2.0 to +2.0 dollars in steps of 0.1. Title and body use the same values, so they agree with
    // each other.
    const int a = int(draw % 97), b = int((draw >> 8) % 13);
    const double moveB = (int((draw >> 16) % 41) - 20) / 10.0;
    // WTI follows with nine tenths of the move, so the spread shifts too. Brent 80 and WTI 76 with
    // a move of +2.0 become 82.0 and 77.8; the spread of 4.2 is above 4, and category 4 calls the
    // window open.
    const double b2 = brent + moveB, w2 = wti + moveB * 0.9;
    switch (category) {
        case 1:
            std::snprintf(title, sizeof title, "欧佩克+部长级会议：日产量配额调整%d万桶", 10 + a);
            std::snprintf(body, sizeof body,
                          "<p>欧佩克+成员国%s召开部长级会议，决定自下月起将日产量配额调整%d万桶。</p>"
                          "<p>消息公布后布伦特原油报%.2f美元/桶，纽约原油报%.2f美元/桶。"
                          "分析人士认为减产执行率仍是市场关注的焦点。</p>",
                          day.c_str(), 10 + a, b2, w2);
            break;
        case 2:
            std::snprintf(title, sizeof title, "EIA：上周美国商业原油库存%s%d.%d百万桶", (draw & 1) ? "增加" : "减少",
                          1 + b, a % 10);
            std::snprintf(body, sizeof body,
                          "<p>美国能源信息署(EIA)公布，截至上周美国商业原油库存%s%d.%d百万桶，"
                          "汽油库存变化%d万桶，炼厂开工率%d.%d%%。</p><p>纽约原油随后报%.2f美元/桶。</p>",
                          (draw & 1) ? "增加" : "减少", 1 + b, a % 10, a * 3 - 120, 85 + b, a % 10, w2);
            break;
        case 3:
            std::snprintf(title, sizeof title, "炼厂动态：一座日加工%d万桶炼厂意外停工", 8 + a % 40);
            std::snprintf(body, sizeof body,
                          "<p>据业内消息，一座日加工能力%d万桶的炼厂因装置故障意外停工，预计检修%d天。</p>"
                          "<p>成品油裂解价差走强，布伦特原油报%.2f美元/桶。</p>",
                          8 + a % 40, 3 + b, b2);
            break;
        case 4:
            std::snprintf(title, sizeof title, "价差：布伦特与WTI价差报%.2f美元/桶", b2 - w2);
            std::snprintf(body, sizeof body,
                          "<p>%s布伦特原油报%.2f美元/桶，WTI原油报%.2f美元/桶，两者价差%.2f美元/桶。</p>"
                          "<p>跨大西洋套利窗口%s。</p>",
                          day.c_str(), b2, w2, b2 - w2, (b2 - w2) > 4 ? "打开" : "关闭");
            break;
        default:
            std::snprintf(title, sizeof title, "航运：中东至远东VLCC运价报WS%d", 40 + a);
            std::snprintf(body, sizeof body,
                          "<p>中东至远东超大型油轮(VLCC)运价报WS%d，较前一交易日%s%d点。</p>"
                          "<p>运费变化影响远东炼厂的到岸成本，布伦特原油报%.2f美元/桶。</p>",
                          40 + a, (draw & 2) ? "上涨" : "下跌", 1 + b, b2);
            break;
    }
    return {title, body};
}

// Year, month, day and hour as one eight-digit number, at most 99123123, so it fits in 32 bits and
// compares in time order within a century.
std::int32_t HourStamp(std::time_t when) { return std::int32_t(std::stol(Stamp(when, "%y%m%d%H"))); }

}  // namespace

NewsDesk::NewsDesk(std::uint32_t seed, std::time_t start, double brent, double wti) {
    std::tm tm{};
    localtime_r(&start, &tm);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // The day may drop to zero or below here; mktime carries it into the previous month. The -1
    // below makes it work out daylight saving for that day instead of reusing the start's.
    tm.tm_mday -= kHistoryDays;
    tm.tm_isdst = -1;
    std::time_t when = std::mktime(&tm);
    const std::time_t last = start + kFutureDays * 86400;
    std::uint64_t state = Mix(seed ^ 0x4E455753ull);
    std::int32_t serial = 100000;
    while (when < last) {
        state = Mix(state);
        // Steps 10 to 59 minutes, before the night check, so skipped hours still move the clock on
        // and the loop ends. It also keeps the times strictly rising, as the binary search in
        // PublishedCount needs. The last title can fall up to 59 minutes past `last`.
        when += 60 * (10 + std::int64_t(state % 50));
        std::tm at{};
        localtime_r(&when, &at);
        if (at.tm_hour < 7) continue;  // the desk sleeps at night
        const int category = 1 + int((state >> 20) % 5);
        const Story story = Write(category, state >> 24, brent, wti, Stamp(when, "%m月%d日"));
        NEWSTITLE t;
        std::strncpy(t.title, story.title.c_str(), sizeof t.title - 1);
        // Exactly the ten digits, without a terminating zero.
        std::memcpy(t.dateTime, Stamp(when, "%y%m%d%H%M").c_str(), 10);
        t.serial = serial++;
        t.category = std::uint16_t(category);
        // Positions rather than pointers, because the text moves in memory as it grows. The end
        // lies after the story's zero: a body of 300 bytes at 0 ends at 301, where the next story
        // starts.
        t.contentStart = std::int32_t(contents_.size());
        contents_ += story.body;
        contents_.push_back('\0');
        t.contentEnd = std::int32_t(contents_.size());
        titles_.push_back(t);
        times_.push_back(when);
    }
}

std::size_t NewsDesk::PublishedCount(std::time_t now) const {
    // A title whose time equals `now` is already published. The count also serves as the end index
    // into titles_, which is filled in step with times_.
    return std::size_t(std::upper_bound(times_.begin(), times_.end(), now) - times_.begin());
}

std::vector<NEWSTITLE> NewsDesk::Newest(std::time_t now, std::size_t max) const {
    const std::size_t n = PublishedCount(now);
    const std::size_t first = n > max ? n - max : 0;
    return {titles_.begin() + std::ptrdiff_t(first), titles_.begin() + std::ptrdiff_t(n)};
}

std::vector<NEWSTITLE> NewsDesk::InHours(std::int32_t from, std::int32_t to, std::time_t now) const {
    // The two hours may come in either order, and both ends are included. The scan starts at the
    // oldest title, so when the cap is reached the newest matches are left out.
    if (from > to) std::swap(from, to);
    std::vector<NEWSTITLE> out;
    const std::size_t n = PublishedCount(now);
    for (std::size_t i = 0; i < n && out.size() < kSupplementMax; ++i) {
        const std::int32_t hour = HourStamp(times_[i]);
        if (hour >= from && hour <= to) out.push_back(titles_[i]);
    }
    return out;
}

std::vector<NEWSTITLE> NewsDesk::After(std::int32_t serial, std::time_t now) const {
    std::vector<NEWSTITLE> out;
    const std::size_t n = PublishedCount(now);
    for (std::size_t i = 0; i < n; ++i)
        if (titles_[i].serial > serial) out.push_back(titles_[i]);
    return out;
}

std::int32_t NewsDesk::NewestSerial(std::time_t now) const {
    const std::size_t n = PublishedCount(now);
    return n == 0 ? 0 : titles_[n - 1].serial;
}

std::optional<std::string_view> NewsDesk::Content(std::int32_t start) const {
    // Matches exact story starts, which are unique because each story takes at least its zero. The
    // view points into this object's text and must not outlive it.
    for (const NEWSTITLE& t : titles_)
        if (t.contentStart == start)
            return std::string_view(contents_).substr(std::size_t(t.contentStart),
                                                      std::size_t(t.contentEnd - t.contentStart));
    return std::nullopt;
}

Payload NewsTitlesReply(const REQUESTHEAD& request, const std::vector<NEWSTITLE>& titles) {
    ByteWriter w(kNewsRecordsOffset + titles.size() * sizeof(NEWSTITLE));
    w.Record(EchoHead(kNewsTitles, request)).U32(std::uint32_t(titles.size()));
    for (const NEWSTITLE& t : titles) w.Record(t);
    return w.Take();
}

Payload NewsContentReply(const REQUESTHEAD& request, std::optional<std::string_view> story) {
    ByteWriter w;
    w.Record(EchoHead(kNewsContent, request));
    // The length field has 16 bits. An unknown story and one at or over the limit both go out as
    // length 0 with no text, not cut short.
    if (!story || story->size() >= kNewsContentLimit) return w.U16(0).Take();
    return w.U16(std::uint16_t(story->size())).Bytes(story->data(), story->size()).Take();
}

Payload NewsPush(const std::vector<NEWSTITLE>& titles) {
    // Uses the same builder as an answer, so a push has the same layout; an empty list gives a
    // packet with count 0.
    REQUESTHEAD none;
    none.type = kNewsTitles;
    return NewsTitlesReply(none, titles);
}

}  // namespace qs
