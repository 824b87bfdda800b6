/*
 * Turns index replies and pushes into the per-minute arrays of an index chart. The readers decode
 * raw bytes into plain records, and the apply and merge functions write those records into an
 * IndexSeries. A day reply restarts the series from minute 0 and pushes then extend it, so a push
 * before the first day reply is refused. Volume arrives as a running total, and both paths share
 * lastCumulative to turn it into volume per minute.
 */
#include "intraday/IndexSeries.h"

#include <algorithm>
#include <cmath>

#include "draw/PriceFormat.h"
#include "session/ByteReader.h"

namespace intraday {

namespace {

constexpr std::size_t kPushCountOffset = 34;
constexpr std::size_t kPushEntriesOffset = 36;
constexpr std::size_t kPushEntrySize = 90;


// The records a count announces, at most maxPoints and what the payload holds.
std::size_t RecordCount(const ByteReader& in, std::int16_t claimed, std::size_t offset, std::size_t size,
                        int maxPoints) {
    // A negative count or a negative maxPoints becomes 0 before the cast, so neither can wrap into
    // a huge size. With 300 announced and maxPoints 241, 241 are wanted.
    const std::size_t wanted = std::size_t(std::clamp<int>(claimed, 0, std::max(0, maxPoints)));
    return in.ClampCount(offset, size, wanted);
}

// An empty array means the chart has no such series, so the write is dropped. Only emptiness is
// tested: i must already lie inside the day.
void SetIf(std::vector<std::int32_t>& a, int i, std::int32_t v) {
    if (!a.empty()) a[std::size_t(i)] = v;
}

// The previous minute's entry, or `first` before minute 0.
std::int32_t Previous(const std::vector<std::int32_t>& a, int i, std::int32_t first) {
    return i > 0 ? a[std::size_t(i - 1)] : first;
}

// Minute i without a push of its own: the value and the running series
// carried, no volume, no breadth of its own.
void CarryMinute(IndexSeries& s, int i) {
    // Reads minute i - 1, so a gap has to be filled in ascending order.
    s.value[std::size_t(i)] = Previous(s.value, i, s.reference);
    s.volume[std::size_t(i)] = 0;
    if (!s.adl.empty()) s.adl[std::size_t(i)] = Previous(s.adl, i, 0);
    if (!s.longShort.empty()) s.longShort[std::size_t(i)] = Previous(s.longShort, i, 0);
    SetIf(s.buy, i, 0);
    SetIf(s.sell, i, 0);
    SetIf(s.bars, i, 0);
    if (!s.lead.empty()) s.lead[std::size_t(i)] = Previous(s.lead, i, s.reference);
}

}  // namespace

std::size_t IndexRecordSize(IndexLower lower) {
    switch (lower) {
        case IndexLower::Adl: return 12;
        case IndexLower::LongShort: return 14;
        case IndexLower::BuySell: return 16;
        case IndexLower::None: break;
    }
    return 8;
}

std::optional<IndexDayReply> ReadIndexDayReply(std::span<const std::uint8_t> bytes, IndexLower lower, int maxPoints) {
    const ByteReader in(bytes);
    const auto count = in.I16(kIndexDayCountOffset);
    if (!count) return std::nullopt;
    IndexDayReply reply;
    reply.high = in.I32(kIndexDayQuoteOffset + 10).value_or(0);
    reply.low = in.I32(kIndexDayQuoteOffset + 14).value_or(0);
    const std::size_t size = IndexRecordSize(lower);
    const std::size_t n = RecordCount(in, *count, kIndexDayRecordsOffset, size, maxPoints);
    reply.records.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = kIndexDayRecordsOffset + i * size;
        IndexRecord& r = reply.records[i];
        // The reads are dereferenced without a test, which rests on n counting only whole records
        // inside the payload.
        r.value = *in.I32(at);
        r.cumulative = *in.I32(at + 4);
        switch (lower) {
            case IndexLower::Adl: r.first = *in.I32(at + 8); break;
            // Kept in 32 bits, since 30000 less -10000 is 40000, more than 16 bits hold. Bytes 8
            // and 9 of the record are not read.
            case IndexLower::LongShort: r.first = std::int32_t(*in.I16(at + 10)) - *in.I16(at + 12); break;
            case IndexLower::BuySell:
                r.first = *in.I32(at + 8);
                r.second = *in.I32(at + 12);
                break;
            case IndexLower::None: break;
        }
    }
    return reply;
}

std::optional<IndexDayReply> ReadLeadReply(std::span<const std::uint8_t> bytes, int maxPoints) {
    const ByteReader in(bytes);
    const auto count = in.I16(kLeadCountOffset);
    if (!count) return std::nullopt;
    IndexDayReply reply;
    reply.high = in.I32(kLeadQuoteOffset + 4).value_or(0);
    reply.low = in.I32(kLeadQuoteOffset + 8).value_or(0);
    const std::size_t n = RecordCount(in, *count, kLeadRecordsOffset, kLeadRecordSize, maxPoints);
    reply.records.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = kLeadRecordsOffset + i * kLeadRecordSize;
        IndexRecord& r = reply.records[i];
        r.value = *in.I32(at);
        r.cumulative = *in.I32(at + 4);
        r.first = *in.I16(at + 8);
        r.second = std::int32_t(*in.I16(at + 10)) - *in.I16(at + 12);
    }
    return reply;
}

std::optional<KeyedMinuteReply> ReadKeyedMinuteReply(std::span<const std::uint8_t> bytes, int maxPoints) {
    const ByteReader in(bytes);
    const auto position = in.I16(kKeyedPositionOffset);
    const auto count = in.I16(kKeyedCountOffset);
    if (!position || !count || *position < 0) return std::nullopt;
    KeyedMinuteReply reply;
    reply.position = *position;
    // The lot lies past the count, at bytes 124 and 125, so a payload can hold the count and still
    // lack the lot, which is then 0.
    reply.lot = in.I16(kKeyedQuoteOffset + 78).value_or(0);
    reply.day.high = in.I32(kKeyedQuoteOffset + 10).value_or(0);
    reply.day.low = in.I32(kKeyedQuoteOffset + 14).value_or(0);
    const std::size_t n = RecordCount(in, *count, kKeyedRecordsOffset, kKeyedRecordSize, maxPoints);
    reply.day.records.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        reply.day.records[i].value = *in.I32(kKeyedRecordsOffset + i * kKeyedRecordSize);
        reply.day.records[i].cumulative = *in.I32(kKeyedRecordsOffset + i * kKeyedRecordSize + 4);
    }
    return reply;
}

std::vector<IndexPushEntry> ReadIndexPush(std::span<const std::uint8_t> bytes) {
    const ByteReader in(bytes);
    std::vector<IndexPushEntry> entries;
    const auto count = in.I16(kPushCountOffset);
    if (!count || *count <= 0) return entries;
    const std::size_t n = in.ClampCount(kPushEntriesOffset, kPushEntrySize, std::size_t(*count));
    entries.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = kPushEntriesOffset + i * kPushEntrySize;
        IndexPushEntry& e = entries[i];
        e.row = *in.I16(at);
        e.minute = *in.I16(at + 2);
        e.high = *in.I32(at + 20);
        e.low = *in.I32(at + 24);
        e.value = *in.I32(at + 28);
        e.cumulative = *in.I32(at + 32);
        e.buy = *in.I32(at + 46);
        e.sell = *in.I32(at + 50);
        e.adl = *in.I32(at + 72);
    }
    return entries;
}

// A 0 takes the entry before it, which may itself be carried: 5, 0, 0, 7 becomes 5, 5, 5, 7. Zeros
// ahead of the first lead stay 0, which LeadLine puts on the reference itself.
std::vector<std::int32_t> CarriedLeads(std::span<const IndexRecord> records) {
    std::vector<std::int32_t> leads(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        leads[i] = records[i].first == 0 && i > 0 ? leads[i - 1] : records[i].first;
    return leads;
}

// The lead counts ten-thousandths of the reference: 2500 on a reference of 3000 gives 1.25 x 3000
// = 3750. A fraction is cut toward zero, not rounded.
std::int32_t LeadLine(std::int32_t lead, std::int32_t reference) {
    return ClampShortOfMissing(std::int64_t(std::trunc((lead * 0.0001 + 1) * double(reference))));
}

// An empty lower array stays empty, as that marks a missing series. Allocating 0 points empties
// the lower arrays too, so AddLower or AddLead is then needed again.
void IndexSeries::Allocate(int n) {
    const std::size_t size = std::size_t(std::max(0, n));
    value.assign(size, 0);
    volume.assign(size, 0);
    for (auto* a : {&adl, &longShort, &buy, &sell, &bars, &lead})
        if (!a->empty()) a->assign(size, 0);
    Clear();
}

void IndexSeries::AddLower(IndexLower lower) {
    // New arrays take the size of value, so Allocate comes first; before it they would stay empty
    // and count as missing.
    const std::size_t size = value.size();
    auto add = [size](std::vector<std::int32_t>& a) {
        if (a.empty()) a.assign(size, 0);
    };
    if (lower == IndexLower::Adl) add(adl);
    if (lower == IndexLower::LongShort) add(longShort);
    if (lower == IndexLower::BuySell) {
        add(buy);
        add(sell);
    }
}

void IndexSeries::AddLead() {
    if (lead.empty()) lead.assign(value.size(), 0);
    if (bars.empty()) bars.assign(value.size(), 0);
}

// Keeps the array sizes and the reference, from which the next day reply carries its first value.
void IndexSeries::Clear() {
    for (auto* a : {&value, &volume, &adl, &longShort, &buy, &sell, &bars, &lead}) std::fill(a->begin(), a->end(), 0);
    count = 0;
    lastCumulative = 0;
    dayReceived = false;
}

void ApplyIndexDay(IndexSeries& s, const IndexDayReply& reply, IndexLower lower, bool positiveValuesOnly) {
    const int n = std::min<int>(int(reply.records.size()), s.PointCount());
    s.Clear();
    // Has to follow Clear, which resets the flag. Once set, even a reply of 0 records lets pushes
    // in.
    s.dayReceived = true;
    for (int i = 0; i < n; ++i) {
        const IndexRecord& r = reply.records[std::size_t(i)];
        const std::size_t at = std::size_t(i);
        // A total of 0 leaves the last total standing: 100, 0, 130 gives volumes of 100, 0 and 30.
        if (r.cumulative != 0) {
            s.volume[at] = ClampShortOfMissing(std::int64_t(r.cumulative) - s.lastCumulative);
            s.lastCumulative = r.cumulative;
        }
        // Reads the volume worked out just above. By default a value of 0 is taken when the minute
        // has volume; with positiveValuesOnly it is replaced by the minute before.
        const bool taken = positiveValuesOnly ? r.value > 0 : (s.volume[at] != 0 || r.value != 0);
        s.value[at] = taken ? r.value : Previous(s.value, i, s.reference);
        switch (lower) {
            case IndexLower::Adl: SetIf(s.adl, i, r.first); break;
            case IndexLower::LongShort: SetIf(s.longShort, i, r.first); break;
            case IndexLower::BuySell:
                SetIf(s.buy, i, r.first);
                SetIf(s.sell, i, r.second);
                break;
            case IndexLower::None: break;
        }
    }
    s.count = n;
}

void ApplyLeadDay(IndexSeries& s, const IndexDayReply& reply) {
    s.AddLead();
    // None, because first and second hold the lead and the bars here and must not land in a lower
    // array of the day replies.
    ApplyIndexDay(s, reply, IndexLower::None);
    const std::vector<std::int32_t> leads = CarriedLeads(reply.records);
    for (int i = 0; i < s.count; ++i) {
        s.lead[std::size_t(i)] = LeadLine(leads[std::size_t(i)], s.reference);
        s.bars[std::size_t(i)] = reply.records[std::size_t(i)].second;
    }
}

bool MergeIndexPush(IndexSeries& s, const IndexPushEntry& e) {
    if (!s.dayReceived || e.minute < 0 || e.minute >= s.PointCount()) return false;
    const int j = e.minute;
    const std::size_t at = std::size_t(j);
    const std::int32_t d = ClampShortOfMissing(std::int64_t(e.cumulative) - s.lastCumulative);
    // A minute already held gets the difference added to its volume and its value replaced; the
    // minutes after it stay as they are.
    if (j < s.count) {
        s.volume[at] = ClampShortOfMissing(std::int64_t(s.volume[at]) + d);
    } else {
        // The loop includes j itself, so that series the push lacks, such as longShort and lead,
        // are carried there too. With count 5 and a push for minute 7 raising the total from 1000
        // to 1040, minutes 5 and 6 get volume 0, minute 7 gets 40 and count becomes 8.
        for (int g = s.count; g <= j; ++g) CarryMinute(s, g);
        s.volume[at] = d;
        s.count = j + 1;
    }
    s.value[at] = e.value;
    s.lastCumulative = e.cumulative;
    SetIf(s.adl, j, e.adl);
    SetIf(s.buy, j, e.buy);
    SetIf(s.sell, j, e.sell);
    return true;
}

}  // namespace intraday
