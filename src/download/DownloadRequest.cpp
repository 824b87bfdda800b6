/*
 * Checks date texts and packs the panels' choices into the bytes of one download request.
 * BuildDayParts and BuildKindParts validate the range, choose the contract keys and add parts to a
 * DownloadParts, which holds the packed bytes and their count together. Request then puts the head
 * in front of them. The date helpers also serve the pop-ups, which use NearestYear and
 * LocalMidnight to turn short fields into a time.
 */
#include "download/DownloadRequest.h"

#include <cstdio>
#include <cstring>


namespace {

// Lies before the earliest date ParseDate accepts, 19900101, so it cannot be mistaken for a date
// that was read.
constexpr std::int32_t kNoDate = 19800101;

std::int32_t Today(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// Copies the object's memory as it is, in the machine's byte order. It suits the packed records,
// whose layout has no padding; a type with pointers would put addresses into the request.
template <class T>
void Put(std::vector<std::uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

}  // namespace

std::int32_t ParseDate(const std::string& text) {
    int year = 0, month = 0, day = 0;
    // Leading zeros are optional: "2024/3/5" gives 20240305. Month lengths are not checked, so
    // "2024/02/31" gives 20240231.
    if (std::sscanf(text.c_str(), "%d/%d/%d", &year, &month, &day) != 3) return kNoDate;
    if (year < 1990 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return kNoDate;
    return year * 10000 + month * 100 + day;
}

bool IsDateRangeValid(const std::string& first, const std::string& last, std::time_t now) {
    // As yyyymmdd numbers, dates compare in calendar order. An unreadable text counts as 19800101:
    // as the first date it precedes every real one, as the last it fails against a real first
    // date.
    const std::int32_t from = ParseDate(first), to = ParseDate(last), today = Today(now);
    return from <= today && to <= today && to >= from;
}

int NearestYear(int twoDigits, std::time_t today) {
    if (twoDigits < 0 || twoDigits > 99) return 1980;
    std::tm local{};
    localtime_r(&today, &local);
    // The hundred years that end twenty years from now: a year shown as two
    // digits is read in the century a trader means, old history included.
    const int newest = local.tm_year + 1900 + 20;
    // With today in 2024 `newest` is 2044: 44 stays 2044, while 45 first gives 2045 and drops to
    // 1945.
    int year = newest - (newest % 100) + twoDigits;
    if (year > newest) year -= 100;
    return year;
}

std::time_t LocalMidnight(int year, int month, int day) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    // A negative value lets mktime work out whether summer time applies on that date; a fixed 0
    // would shift midnight by an hour in summer. mktime also carries overflow, so 32 January
    // becomes 1 February.
    date.tm_isdst = -1;
    return std::mktime(&date);
}

std::array<char, 7> MarketKey(std::uint8_t market) {
    std::array<char, 7> key{};
    key[0] = char(market);
    return key;
}

void DownloadParts::AddKeys(std::uint16_t kind, std::int32_t first, std::int32_t last,
                            const std::vector<std::array<char, 7>>& keys) {
    DOWNLOADITEM item;
    item.kind = kind;
    item.firstDate = first;
    item.lastDate = last;
    // The count must equal the number of keys appended below, because it is what tells where the
    // next part begins. An empty list would still add a part, with a count of 0.
    item.keys = std::uint16_t(keys.size());
    Put(bytes_, item);
    for (const auto& key : keys) bytes_.insert(bytes_.end(), key.begin(), key.end());
    ++count_;
}

// Takes 19 bytes: a 12-byte item head and one 7-byte key.
void DownloadParts::AddText(std::uint16_t kind) { AddKeys(kind, 0, 0, {MarketKey(0)}); }

// Bytes and count are joined together, so the count in the request's head keeps matching the parts
// that follow.
void DownloadParts::Append(const DownloadParts& other) {
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    count_ += other.count_;
}

std::vector<std::uint8_t> DownloadParts::Request() const {
    // No parts gives no bytes at all, not a bare head. A single text part gives 10 + 19 = 29
    // bytes.
    if (count_ <= 0 || bytes_.empty()) return {};
    DOWNLOADREQUEST head;
    head.parts = std::uint16_t(count_);
    std::vector<std::uint8_t> request;
    request.reserve(sizeof head + bytes_.size());
    Put(request, head);
    request.insert(request.end(), bytes_.begin(), bytes_.end());
    return request;
}

bool BuildDayParts(const DayChoice& choice, DownloadParts& parts, std::string& error, std::time_t now) {
    if (choice.dayBars) {
        // The range matters only for day bars; texts alone pass with any dates. It is tested
        // before the first part is added, so a refusal leaves `parts` as it was.
        if (!IsDateRangeValid(choice.first, choice.last, now)) {
            error = " 日 线 日 期 不 对 ！";
            return false;
        }
        std::vector<std::array<char, 7>> keys;
        // Eight whole-market keys in one part: 12 + 8 * 7 = 68 bytes.
        for (std::uint8_t market : {0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23}) keys.push_back(MarketKey(market));
        parts.AddKeys(kDayBarKind, ParseDate(choice.first), ParseDate(choice.last), keys);
    }
    if (choice.shanghaiNews) parts.AddText(kShanghaiNewsKind);
    if (choice.shenzhenNews) parts.AddText(kShenzhenNewsKind);
    if (choice.broker1) parts.AddText(kBroker1Kind);
    if (choice.broker2) parts.AddText(kBroker2Kind);
    return true;
}

std::string KindDateMessage(std::uint16_t kind) {
    switch (kind) {
        case kFiveMinuteKind: return " 五 分 钟 数 据 日 期 不 对 ！";
        case kMinuteHistoryKind: return " 分 时 数 据 日 期 不 对 ！";
        default: return " 个 股 数 据 日 期 不 对 ！";
    }
}

bool BuildKindParts(const KindChoice& choice, DownloadParts& parts, std::string& error, std::time_t now) {
    // Dates are checked for every kind and even when no box is checked.
    if (!IsDateRangeValid(choice.first, choice.last, now)) {
        error = KindDateMessage(choice.kind);
        return false;
    }
    std::vector<std::array<char, 7>> keys;
    for (std::size_t i = 0; i < kKindPanelMarkets.size(); ++i)
        if (choice.checks[i]) keys.push_back(MarketKey(kKindPanelMarkets[i]));
    // The listed contracts join the same part after the whole markets, and only if the ninth check
    // is on.
    if (choice.checks[8]) keys.insert(keys.end(), choice.listed.begin(), choice.listed.end());
    // Without a key no part is added, yet the result is still true: choosing nothing is not an
    // error.
    if (!keys.empty()) parts.AddKeys(choice.kind, ParseDate(choice.first), ParseDate(choice.last), keys);
    return true;
}
