/*
 * Turns contract positions and their current quotes into the fixed binary records of replies and
 * pushes. A request's keys are first resolved to positions in the contract list; the reply
 * functions then build one record per position, while QuotePushFor builds entries just for rows
 * whose quote version differs from the one stored in the subscription. The position in that
 * contract vector is the row number throughout, so its order must not change while the
 * subscription lives. QuotePushFor updates the stored versions itself, which makes it a call with
 * a lasting effect and not a plain conversion.
 */
#include "QuoteReplies.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "IndexReplies.h"
#include "MarketHistory.h"
#include "session/ByteWriter.h"

namespace qs {

std::int16_t LotOf(const Instrument& c) {
    return Universe::IsStockMarket(c.market) && !Universe::IsStockIndex(c.market) ? 100 : 1;
}

namespace {

constexpr std::size_t kKeySize = sizeof(CONTRACTKEY);

// Saturates instead of wrapping: a volume of 3,000,000,000 goes out as 2,147,483,647, not as a
// negative number.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Takes the raw bytes with an explicit length, so a zero byte inside a key does not cut it short.
// The map is filled and searched through this same function, which keeps the two forms equal.
std::string KeyText(const CONTRACTKEY& key) { return std::string(reinterpret_cast<const char*>(&key), kKeySize); }


// A stock index has no book: bytes 40-43 of its push carry the numbers of
// rising and falling contracts of its group instead.
void PutRisingFalling(QUOTEPUSH& entry, std::uint8_t group, const Universe& universe, const PriceModel& prices) {
    std::int16_t rising = 0, falling = 0;
    const auto& boards = universe.Boards(group);
    // Counting starts at board 1, so the contracts of board 0 do not enter the numbers.
    for (std::size_t b = 1; b < boards.size(); ++b) {
        for (std::size_t i = boards[b].first; i < boards[b].first + boards[b].count; ++i) {
            const auto& q = prices.At(i);
            // A contract without a last price counts on neither side, and neither does one that
            // stands exactly at its reference.
            if (q.last == 0) continue;
            const std::int32_t ref = universe.Contracts()[i].referencePrice;
            rising += q.last > ref ? 1 : 0;
            falling += q.last < ref ? 1 : 0;
        }
    }
    std::uint8_t counts[4];
    // Rising takes the first two bytes and falling the next two, each in the machine's byte order.
    // They overwrite the field bid1, so this has to run after PutDepth.
    std::memcpy(counts, &rising, sizeof rising);
    std::memcpy(counts + sizeof rising, &falling, sizeof falling);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&entry) + offsetof(QUOTEPUSH, bid1), counts, sizeof counts);
}

// The three best bids and asks, which every quote record carries under the same names.
template <class Record>
void PutDepth(Record& r, const PriceModel::Quote& q) {
    r.bid1 = q.bid[0], r.bidVol1 = q.bidVol[0], r.bid2 = q.bid[1], r.bidVol2 = q.bidVol[1];
    r.bid3 = q.bid[2], r.bidVol3 = q.bidVol[2];
    r.ask1 = q.ask[0], r.askVol1 = q.askVol[0], r.ask2 = q.ask[1], r.askVol2 = q.askVol[1];
    r.ask3 = q.ask[2], r.askVol3 = q.askVol[2];
}

// The caller passes the size in bytes beside the count, and both must describe the same records.
// With no records the payload is just the head and a zero count.
Payload WithCount(const REPLYHEAD& head, std::size_t count, const void* records, std::size_t bytes) {
    ByteWriter out(sizeof head + 2 + bytes);
    out.Record(head).I16(static_cast<std::int16_t>(count)).Bytes(records, bytes);
    return out.Take();
}

}  // namespace

// The minute index within the contract's trading day (0 = first minute).
std::int16_t MinuteIndex(const Sessions& s, std::time_t when) {
    // Zero stands for no time at all and must not be read as a clock time.
    if (when == 0) return 0;
    std::tm tm{};
    // The hour and minute are in the server's local time zone, so the session limits are compared
    // in that zone too.
    localtime_r(&when, &tm);
    const int m = tm.tm_hour * 60 + tm.tm_min;
    int index = 0;
    // With sessions 9:30 to 11:30 and 13:00 to 15:00 the limits are 570, 690, 780 and 900. Then
    // 10:00 gives 600 - 570 = 30, the midday break stays at 120, and 13:05 gives 120 + (785 - 780)
    // = 125. Times before the start give 0, times after the end the full number of trading
    // minutes.
    if (m < s.start1) index = 0;
    else if (m < s.end1) index = m - s.start1;
    else if (m < s.start2) index = s.end1 - s.start1;
    else if (m < s.end2) index = (s.end1 - s.start1) + (m - s.start2);
    else index = s.TradingMinutes();
    return static_cast<std::int16_t>(index);
}

ContractKeys::ContractKeys(const Universe& universe) {
    const auto& contracts = universe.Contracts();
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        CONTRACTKEY key;
        key.market = contracts[i].market;
        // A code longer than the key's field is cut to the field's width.
        std::memcpy(key.code, contracts[i].code.data(), std::min(contracts[i].code.size(), sizeof key.code));
        // emplace does not replace an entry, so if two contracts share a key, the first in the
        // list is the one found.
        m_byKey.emplace(KeyText(key), i);
    }
}

std::optional<std::size_t> ContractKeys::Find(const CONTRACTKEY& key) const {
    const auto found = m_byKey.find(KeyText(key));
    if (found == m_byKey.end()) return std::nullopt;
    return found->second;
}

std::vector<std::size_t> ResolveQuoteKeys(const ByteReader& request, bool indexForm, const Universe& universe,
                                          const ContractKeys& keys) {
    const auto head = request.Record<REQUESTHEAD>(0);
    if (!head) return {};
    // The count in the head comes from the sender and is not used as it stands. The loop below
    // dereferences its reads without a check, so n must not exceed the keys that the payload
    // really holds.
    const std::size_t n =
        std::min(request.ClampCount(sizeof(REQUESTHEAD), kKeySize, head->count), kMaxQuoteKeys);
    std::vector<std::size_t> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = sizeof(REQUESTHEAD) + i * kKeySize;
        const CONTRACTKEY key = *request.Record<CONTRACTKEY>(at);
        if (indexForm) {
            // The position lies right behind the market byte and covers the first four code bytes
            // of a standard key, so the read stays inside this key.
            const std::uint32_t index = *request.U32(at + 1);
            // A standard key fails this test by its size: four code characters "0000" read as
            // 0x30303030, about 808 million, far beyond a contract list of ordinary length. The
            // market comparison also stops a position that belongs to another market.
            if (index < universe.Contracts().size() && universe.Contracts()[index].market == key.market) {
                out.push_back(index);
                continue;
            }
        }
        // An unknown key still adds an element; leaving it out would shift the row numbers of the
        // keys behind it.
        out.push_back(keys.Find(key).value_or(Connection::kNoContract));
    }
    return out;
}

// The row number is set before the bound check, so a row without a contract is zero except for its
// number.
QUOTEDATA MakeQuoteData(std::size_t contract, std::int16_t row, const Universe& universe, const PriceModel& prices) {
    QUOTEDATA r{};
    r.row = row;
    if (contract >= prices.Size()) return r;
    const auto& q = prices.At(contract);
    r.curVol = q.curVol;
    r.open = q.open;
    r.high = q.high;
    r.low = q.low;
    r.last = q.last;
    r.volume = Clamp32(q.volume);
    r.amount = Clamp32(q.amount);
    PutDepth(r, q);
    r.lot = LotOf(universe.Contracts()[contract]);
    return r;
}

// No row number is written here: the place in the reply alone tells which key a record answers, so
// records must be added for unknown contracts too.
QHQUOTEDATA MakeFuturesQuoteData(std::size_t contract, const Universe&, const PriceModel& prices) {
    QHQUOTEDATA r{};
    if (contract >= prices.Size()) return r;
    const auto& q = prices.At(contract);
    r.prevClose = q.prevClose;
    r.open = q.open;
    r.high = q.high;
    r.low = q.low;
    r.last = q.last;
    r.volume = Clamp32(q.volume);
    PutDepth(r, q);
    r.time = static_cast<std::int32_t>(q.time);
    r.openInt = q.openInt;
    r.prevOpenInt = q.prevOpenInt;
    r.settle = q.settle;
    r.prevSettle = q.prevSettle;
    r.longOpen = q.longOpen;
    r.longClose = q.longClose;
    r.shortOpen = q.shortOpen;
    r.shortClose = q.shortClose;
    r.curVol = q.curVol;
    r.newPos = q.newPos;
    return r;
}

// An index entry is first filled like any other and then partly overwritten, so the index step has
// to stay last. An unknown contract gives an entry with just its row number.
QUOTEPUSH MakeQuotePush(std::size_t contract, std::int16_t row, bool futures, const Universe& universe,
                        const PriceModel& prices, const MarketBreadth* breadth) {
    QUOTEPUSH e{};
    e.row = row;
    if (contract >= prices.Size()) return e;
    const Instrument& c = universe.Contracts()[contract];
    const auto& q = prices.At(contract);
    // Counted on the sessions the terminal reads for the market, so it maps back to the trade's time.
    e.minute = q.time == 0 ? 0 : static_cast<std::int16_t>(MarketHistory::AxisMinute(universe.BoardSessions(c.market), q.time));
    e.curVol = q.curVol;
    e.outerVol = Clamp32(q.outerVol);
    e.innerVol = Clamp32(q.innerVol);
    e.open = q.open;
    e.high = q.high;
    e.low = q.low;
    e.last = q.last;
    e.volume = Clamp32(q.volume);
    // A futures push carries the time of the last trade where the amount would be.
    e.amount = futures ? static_cast<std::int32_t>(q.time) : Clamp32(q.amount);
    PutDepth(e, q);
    e.lot = LotOf(c);
    if (Universe::IsStockIndex(c.market)) {
        if (breadth) PutIndexEntry(e, contract, universe, prices, *breadth);
        else PutRisingFalling(e, c.market, universe, prices);
    }
    return e;
}

// Belongs to the push entry of the same contract and carries the futures values which that entry
// does not take from the quote.
QHPUSHEXT MakeFuturesPushExt(std::size_t contract, const Universe&, const PriceModel& prices) {
    QHPUSHEXT x{};
    if (contract >= prices.Size()) return x;
    const auto& q = prices.At(contract);
    x.prevClose = q.prevClose;
    x.prevSettle = q.prevSettle;
    x.openInt = q.openInt;
    x.prevOpenInt = q.prevOpenInt;
    x.newPos = q.newPos;
    x.longOpen = q.longOpen;
    x.longClose = q.longClose;
    x.shortOpen = q.shortOpen;
    x.shortClose = q.shortClose;
    return x;
}

// The index i serves as row number and as place in the reply, the same numbering that later pushes
// of this subscription use.
Payload QuoteReply(const REQUESTHEAD& request, const std::vector<std::size_t>& contracts, const Universe& universe,
                   const PriceModel& prices) {
    std::vector<QUOTEDATA> rows;
    for (std::size_t i = 0; i < contracts.size(); ++i)
        rows.push_back(MakeQuoteData(contracts[i], static_cast<std::int16_t>(i), universe, prices));
    return WithCount(EchoHead(kQuoteRequest, request), rows.size(), rows.data(), rows.size() * sizeof(QUOTEDATA));
}

Payload FuturesQuoteReply(const REQUESTHEAD& request, const std::vector<std::size_t>& contracts,
                          const Universe& universe, const PriceModel& prices) {
    std::vector<QHQUOTEDATA> rows;
    for (std::size_t contract : contracts) rows.push_back(MakeFuturesQuoteData(contract, universe, prices));
    return WithCount(EchoHead(kFuturesQuoteRequest, request), rows.size(), rows.data(),
                     rows.size() * sizeof(QHQUOTEDATA));
}

// Marks rows as seen while it builds the payload, before anything is sent. A caller that drops the
// result loses those changes until the quote's version changes again.
Payload QuotePushFor(Connection::Subscription& subscription, const Universe& universe, const PriceModel& prices,
                     const MarketBreadth* breadth) {
    const bool futures = subscription.head.type == kFuturesQuoteRequest;
    std::vector<QUOTEPUSH> entries;
    std::vector<QHPUSHEXT> extensions;
    // Gives every row an entry to compare with, even if the caller stored fewer versions than
    // contracts.
    subscription.sent.resize(subscription.contracts.size());
    for (std::size_t row = 0; row < subscription.contracts.size(); ++row) {
        const std::size_t contract = subscription.contracts[row];
        // Versions are tested for inequality, not order, so any difference counts as a change.
        // They are kept per row and not per contract: a contract listed in two rows gets an entry
        // for each.
        if (contract >= prices.Size() || prices.At(contract).version == subscription.sent[row]) continue;
        subscription.sent[row] = prices.At(contract).version;
        entries.push_back(MakeQuotePush(contract, static_cast<std::int16_t>(row), futures, universe, prices, breadth));
        // Added in step with entries, so extension k belongs to entry k.
        if (futures) extensions.push_back(MakeFuturesPushExt(contract, universe, prices));
    }
    if (entries.empty()) return {};
    ByteWriter out;
    out.Record(EchoHead(futures ? kFuturesQuotePush : kQuotePush, subscription.head));
    // Counts the entries alone. In a futures push the extensions follow as a second block after
    // all entries, in the same order and number; otherwise that block is empty.
    out.I16(static_cast<std::int16_t>(entries.size()));
    out.Bytes(entries.data(), entries.size() * sizeof(QUOTEPUSH));
    out.Bytes(extensions.data(), extensions.size() * sizeof(QHPUSHEXT));
    return out.Take();
}

}  // namespace qs
