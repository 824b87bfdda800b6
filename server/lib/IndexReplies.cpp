// The index pages' requests, their replies and the pushes that follow them.
#include "IndexReplies.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "IntradayReplies.h"
#include "QuoteReplies.h"
#include "Server.h"
#include "session/ByteWriter.h"

namespace qs {

namespace {

// Builds the replies and pushes for index charts and for minute series of several contracts, and
// registers the handlers that send them. A handler looks up the keys, sends what a reply builder
// wrote field by field, and records a subscription in the session. The pusher later walks those
// subscriptions and sends an entry once the interval has passed and there is something new. The
// index builders share one path: IndexPoints gives the number of points and Series fills them on
// the reply's axis. Sums too wide for 32 bits are held at the limit, so 3000000000 goes out as
// 2147483647.
std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Both tables are tested because the code behind this check indexes them with the same number and
// no further test.
bool Known(std::size_t contract, const Universe& universe, const PriceModel& prices) {
    return contract < universe.Contracts().size() && contract < prices.Size();
}

// The group whose breadth a contract carries: a stock index's own; none for others.
bool BreadthGroup(const Instrument& c, std::uint8_t& group) {
    // On false `group` keeps the caller's value, so the result must be tested before `group` is
    // used.
    if (!Universe::IsStockIndex(c.market)) return false;
    group = c.market;
    return true;
}

// A last price of 0 counts as no trade yet: with last 0 and prevClose 17250 the value is 17250.
std::int32_t ValueOf(const PriceModel::Quote& q) { return q.last != 0 ? q.last : q.prevClose; }

// Per point of an axis: the contract's close, cumulative volume and amount
// (an index's from its group's totals) and its group's breadth.
struct Point {
    std::int32_t value = 0, volume = 0, amount = 0;
    MarketBreadth::Minute breadth;
};

// Lines up minutes kept on the contract's own axis with the axis of the reply. A point becomes a
// clock time on `axis`, and that time becomes a point of `own`; indexing by `p` directly would
// shift the curve when the two open at different times. The contract must have passed Known, as it
// is indexed unchecked.
std::vector<Point> Series(std::size_t contract, const Sessions& axis, int n, const Universe& universe,
                          const MarketHistory& history) {
    const Instrument& c = universe.Contracts()[contract];
    const Sessions own = history.AxisSessions(c.market);
    // The whole own axis is fetched, not `n` minutes: if the own board opens 15 minutes earlier,
    // point 0 of the reply is its point 15.
    const auto minutes = history.Minutes(contract, history.AxisPoints(c.market));
    std::uint8_t group = 0;
    const bool index = BreadthGroup(c, group);
    const auto breadth = index ? history.Breadth().MinutesOn(group, axis, n) : std::vector<MarketBreadth::Minute>{};
    // A negative count would turn into a huge size when cast, so it becomes 0.
    std::vector<Point> out(std::size_t(std::max(n, 0)));
    for (int p = 0; p < n; ++p) {
        const int q = MarketBreadth::PointOfClock(own, MarketBreadth::ClockOfPoint(axis, p));
        Point& point = out[std::size_t(p)];
        // A clock time outside the contract's own sessions leaves the price at 0.
        if (q >= 0 && q < int(minutes.size())) {
            point.value = minutes[std::size_t(q)].price;
            point.volume = minutes[std::size_t(q)].volume;
            point.amount = minutes[std::size_t(q)].amount;
        }
        // An index's own volume and amount are replaced by its group's totals, even at a point
        // where no own minute was found.
        if (index) {
            point.breadth = breadth[std::size_t(p)];
            point.volume = Clamp32(MarketBreadth::IndexVolume(point.breadth.volume));
            point.amount = Clamp32(MarketBreadth::IndexAmount(point.breadth.amount));
        }
    }
    return out;
}

}  // namespace

// The mask drops the low four bits, so market 0x12 reads the boards of 0x10. `position` counts
// from 0 within board 0: with first 40 and position 2, contract 42 is read. A position past the
// board's count gives 0 instead of the next board's contract.
std::int32_t GroupIndexValue(const Instrument& c, std::size_t position, const Universe& universe,
                             const PriceModel& prices) {
    if (!Universe::IsStockMarket(c.market)) return 0;
    const StockBoard& indexes = universe.Boards(c.market & 0xF0)[0];
    if (position >= indexes.count) return 0;
    return ValueOf(prices.At(indexes.first + position));
}

// The order matters: the plain quote is copied first, then the 56-byte block replaces its bytes 6
// to 61. The first six bytes and the tail stay as MakeQuoteData wrote them. For an unknown
// contract the block is zeros and still covers that range.
std::vector<std::uint8_t> QuoteWithIndexBlock(std::size_t contract, const Universe& universe, const PriceModel& prices,
                                              const MarketBreadth& breadth) {
    std::vector<std::uint8_t> bytes(sizeof(QUOTEDATA), 0);
    const QUOTEDATA quote = MakeQuoteData(contract, 0, universe, prices);
    std::memcpy(bytes.data(), &quote, sizeof quote);
    const INDEXQUOTE block = MakeIndexQuote(contract, universe, prices, breadth);
    std::memcpy(bytes.data() + offsetof(QUOTEDATA, open), &block, sizeof block);
    return bytes;
}

INDEXQUOTE MakeIndexQuote(std::size_t contract, const Universe& universe, const PriceModel& prices,
                          const MarketBreadth& breadth) {
    INDEXQUOTE block;
    if (!Known(contract, universe, prices)) return block;
    const auto& q = prices.At(contract);
    block.value = ValueOf(q);
    // Open, high and low still at 0 take the current value, so the day's range shrinks to one
    // price instead of reaching down to 0.
    block.open = q.open != 0 ? q.open : block.value;
    block.high = q.high != 0 ? q.high : block.value;
    block.low = q.low != 0 ? q.low : block.value;
    block.volume = Clamp32(q.volume);
    block.amount = Clamp32(q.amount);
    std::uint8_t group = 0;
    if (BreadthGroup(universe.Contracts()[contract], group)) {
        const MarketBreadth::Minute now = breadth.Now(group);
        block.rising = now.rising;
        block.falling = now.falling;
        // Both fields must hold the same count, because `codesAgain` wins over `codes` when it is
        // not 0.
        block.codes = block.codesAgain = now.codes;
        block.bidVolumes = now.bidVolumes;
        block.askVolumes = now.askVolumes;
    }
    return block;
}

// Leaves the entry untouched unless the contract is a known stock index. The block fills bytes 16
// to 71 and the line follows at 72, so a larger INDEXQUOTE would have its end overwritten by the
// second copy.
void PutIndexEntry(QUOTEPUSH& entry, std::size_t contract, const Universe& universe, const PriceModel& prices,
                   const MarketBreadth& breadth) {
    std::uint8_t group = 0;
    if (!Known(contract, universe, prices) || !BreadthGroup(universe.Contracts()[contract], group)) return;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&entry);
    const INDEXQUOTE block = MakeIndexQuote(contract, universe, prices, breadth);
    std::memcpy(bytes + kPushIndexQuoteOffset, &block, sizeof block);
    const std::int32_t adl = breadth.Now(group).adl;
    std::memcpy(bytes + kPushAdlOffset, &adl, sizeof adl);
}

Sessions IndexAxis(std::uint16_t type, std::uint8_t market, const MarketHistory& history) {
    if (type == kIndexMinutes || type == kLeadSeries) return Universe::StockSessions();
    return history.AxisSessions(market);
}

// AxisMinute counts from 0, so one is added to include the running minute: minute 30 gives 31
// points. The cap stops the count from growing after the close; on the stock sessions it is 240 +
// 1 = 241.
int IndexPoints(std::uint16_t type, std::uint8_t market, const MarketHistory& history, std::time_t now) {
    const Sessions axis = IndexAxis(type, market, history);
    return std::min(MarketHistory::AxisMinute(axis, now) + 1, axis.TradingMinutes() + 1);
}

// Fields are written in byte order, so changing the size of one moves those after it. The 34-byte
// head and two values end at 42, 74 quote bytes end at 116, `n` takes two, and the records start
// at 118.
Payload IndexMinuteReply(const REQUESTHEAD& request, std::size_t contract, std::time_t now, const Universe& universe,
                         const PriceModel& prices, const MarketHistory& history) {
    const bool known = Known(contract, universe, prices);
    const Instrument* c = known ? &universe.Contracts()[contract] : nullptr;
    const int n = c ? IndexPoints(request.type, c->market, history, now) : 0;
    const auto series = c ? Series(contract, IndexAxis(request.type, c->market, history), n, universe, history)
                          : std::vector<Point>{};
    ByteWriter out(kIndexRecordsOffset + std::size_t(n) * 16);
    out.Record(EchoHead(request.type, request));
    out.I32(c ? GroupIndexValue(*c, 1, universe, prices) : 0).I32(c ? GroupIndexValue(*c, 2, universe, prices) : 0);
    // The quote block from 36 overlaps the two values by its first six bytes: write the rest.
    const auto quote = QuoteWithIndexBlock(contract, universe, prices, history.Breadth());
    out.Bytes(quote.data() + (kIndexQuoteOffset - 36), quote.size() - (kIndexQuoteOffset - 36));
    out.I16(static_cast<std::int16_t>(n));
    for (const Point& p : series) {
        // These 8 bytes open the record of each type; kIndexMinutes adds nothing and falls to the
        // default case.
        out.I32(p.value).I32(p.volume);
        switch (request.type) {
            case kLongShortSeries: out.I16(p.breadth.lead).I16(p.breadth.rising).I16(p.breadth.falling); break;
            case kAdlSeries: out.I32(p.breadth.adl); break;
            case kBuySellForce: out.I32(p.breadth.bidVolumes).I32(p.breadth.askVolumes); break;
            default: break;
        }
    }
    return out.Take();
}

// There are no group index values here, so the quote's 74 bytes follow the head and `n` lands at
// 34 + 74 = 108. The axis is picked with kLeadSeries, which fixes it to the stock sessions.
Payload LeadReply(const REQUESTHEAD& request, std::size_t contract, std::time_t now, const Universe& universe,
                  const PriceModel& prices, const MarketHistory& history) {
    const bool known = Known(contract, universe, prices);
    const Instrument* c = known ? &universe.Contracts()[contract] : nullptr;
    const int n = c ? IndexPoints(kLeadSeries, c->market, history, now) : 0;
    const auto series = c ? Series(contract, IndexAxis(kLeadSeries, c->market, history), n, universe, history)
                          : std::vector<Point>{};
    ByteWriter out(kLeadRecordsOffset + std::size_t(n) * 14);
    out.Record(EchoHead(request.type, request));
    const auto quote = QuoteWithIndexBlock(contract, universe, prices, history.Breadth());
    out.Bytes(quote.data() + offsetof(QUOTEDATA, open), quote.size() - offsetof(QUOTEDATA, open));
    out.I16(static_cast<std::int16_t>(n));
    for (const Point& p : series)
        out.I32(p.value).I32(p.volume).I16(p.breadth.lead).I16(p.breadth.rising).I16(p.breadth.falling);
    return out.Take();
}

// Carries no quote, so records start right behind the count. A record is 4 + 4 + 4 + 2 + 2 = 16
// bytes.
Payload IndexDealReply(const REQUESTHEAD& request, std::size_t contract, std::time_t now, const Universe& universe,
                       const PriceModel& prices, const MarketHistory& history) {
    const bool known = Known(contract, universe, prices);
    const Instrument* c = known ? &universe.Contracts()[contract] : nullptr;
    const int n = c ? IndexPoints(kIndexDealList, c->market, history, now) : 0;
    const auto series = c ? Series(contract, IndexAxis(kIndexDealList, c->market, history), n, universe, history)
                          : std::vector<Point>{};
    ByteWriter out(36 + std::size_t(n) * 16);
    out.Record(EchoHead(kIndexDealList, request)).I16(static_cast<std::int16_t>(n));
    for (const Point& p : series)
        out.I32(p.value).I32(p.volume).I32(p.amount).I16(p.breadth.rising).I16(p.breadth.falling);
    return out.Take();
}

Payload MultiMinuteReply(const REQUESTHEAD& request, std::int16_t position, std::size_t contract, std::time_t now,
                         const Universe& universe, const PriceModel& prices, const MarketHistory& history) {
    const bool known = Known(contract, universe, prices);
    const Instrument* c = known ? &universe.Contracts()[contract] : nullptr;
    // The points are counted on the contract's own axis, so the minutes can be written as they
    // come, without the mapping Series does.
    const int n = c ? IntradayPoints(history, c->market, now) : 0;
    const auto minutes = c ? history.Minutes(contract, n) : std::vector<MarketHistory::Minute>{};
    ByteWriter out(kMultiRecordsOffset + std::size_t(n) * 8);
    out.Record(EchoHead(kMultiMinutes, request)).I16(position).I16(static_cast<std::int16_t>(n));
    // The running minute is `n` - 1, held at 0 so that an empty series does not send -1. The three
    // 16-bit fields end at 40, and six zero bytes lead up to the quote at 46.
    out.I16(static_cast<std::int16_t>(std::max(n - 1, 0))).Zeros(kMultiQuoteOffset - 40);
    out.Record(MakeQuoteData(contract, position, universe, prices));
    for (const auto& m : minutes) out.I32(m.price).I32(m.volume);
    return out.Take();
}

Payload IndexPush(const REQUESTHEAD& subscription, std::size_t contract, std::time_t now, const Universe& universe,
                  const PriceModel& prices, const MarketHistory& history) {
    QUOTEPUSH entry = MakeQuotePush(contract, 0, false, universe, prices, &history.Breadth());
    const auto& c = universe.Contracts().at(contract);
    // MakeQuotePush is not given the request type, so the minute is set here on that type's axis.
    // With 31 points it is 30, the index of the newest record in a reply built at the same moment.
    entry.minute = static_cast<std::int16_t>(IndexPoints(subscription.type, c.market, history, now) - 1);
    ByteWriter out(sizeof(REPLYHEAD) + 2 + sizeof(QUOTEPUSH));
    out.Record(EchoHead(kQuotePush, subscription)).I16(1).Record(entry);
    return out.Take();
}

namespace {

// The range test relies on 0x0600 to 0x0603 being consecutive.
bool IsOneIndexRequest(std::uint16_t type) {
    return type == kIndexDealList || (type >= kIndexMinutes && type <= kBuySellForce) || type == kLeadSeries;
}

// Rows start at the current price version, because the reply just sent already shows that state
// and the first timed push would repeat it. `sent` runs parallel to `contracts`; rows without a
// price keep 0.
void Subscribe(Server& server, Connection& connection, const REQUESTHEAD& head, std::vector<std::size_t> contracts) {
    Connection::Subscription subscription;
    subscription.head = head;
    subscription.contracts = std::move(contracts);
    subscription.sent.resize(subscription.contracts.size());
    const auto& prices = server.Prices();
    for (std::size_t row = 0; row < subscription.contracts.size(); ++row)
        if (subscription.contracts[row] < prices.Size()) subscription.sent[row] = prices.At(subscription.contracts[row]).version;
    subscription.nextPushMs = server.GetClock().NowMs() + kPushIntervalMs;
    connection.GetSession().Subscribe(std::move(subscription));
}

// A missing or unknown key leaves kNoContract: the request still gets a reply, with no records,
// but no subscription.
void AnswerOneIndex(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload,
                    const ContractKeys& keys) {
    std::size_t contract = Connection::kNoContract;
    if (const auto key = payload.Record<CONTRACTKEY>(sizeof(REQUESTHEAD))) contract = keys.Find(*key).value_or(contract);
    const auto& u = server.GetUniverse();
    const auto& p = server.Prices();
    const auto& h = server.History();
    const std::time_t now = server.GetClock().Now();
    if (head.type == kIndexDealList) server.Reply(connection, IndexDealReply(head, contract, now, u, p, h));
    else if (head.type == kLeadSeries) server.Reply(connection, LeadReply(head, contract, now, u, p, h));
    else server.Reply(connection, IndexMinuteReply(head, contract, now, u, p, h));
    if (contract == Connection::kNoContract) return;
    Subscribe(server, connection, head, {contract});
}

void AnswerMultiMinutes(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload,
                        const ContractKeys& keys) {
    const auto contracts = ResolveQuoteKeys(payload, false, server.GetUniverse(), keys);
    // One clock reading serves the whole batch, so the replies agree on the minute even if it
    // turns meanwhile.
    const std::time_t now = server.GetClock().Now();
    for (std::size_t k = 0; k < contracts.size(); ++k)
        server.Reply(connection, MultiMinuteReply(head, static_cast<std::int16_t>(k), contracts[k], now,
                                                  server.GetUniverse(), server.Prices(), server.History()));
    Subscribe(server, connection, head, contracts);
}

// Versions between two visits are merged: with 7 sent and 9 current, one push carries the newest
// state and 8 is skipped.
void PushIndexes(Server& server, Connection& connection, std::int64_t nowMs) {
    for (auto& subscription : connection.GetSession().subscriptions) {
        const std::uint16_t type = subscription.head.type;
        if ((!IsOneIndexRequest(type) && type != kMultiMinutes) || nowMs < subscription.nextPushMs) continue;
        // Moved before the version test, so a quiet contract is looked at again after a full
        // interval, not on the next call.
        subscription.nextPushMs = nowMs + kPushIntervalMs;
        if (type == kMultiMinutes) {
            // This subscription can hold several contracts, so the choice of rows is left to
            // QuotePushFor; an empty payload sends nothing.
            const Payload push =
                QuotePushFor(subscription, server.GetUniverse(), server.Prices(), &server.History().Breadth());
            if (!push.empty()) server.Reply(connection, push);
            continue;
        }
        if (subscription.contracts.size() != 1 || subscription.sent.size() != 1) continue;
        const std::size_t contract = subscription.contracts[0];
        if (contract >= server.Prices().Size()) continue;
        const std::uint32_t version = server.Prices().At(contract).version;
        if (version == subscription.sent[0]) continue;
        subscription.sent[0] = version;
        server.Reply(connection,
                     IndexPush(subscription.head, contract, server.GetClock().Now(), server.GetUniverse(), server.Prices(),
                               server.History()));
    }
}

}  // namespace

// The handlers capture the shared_ptr by value, which keeps the key table alive after this call
// returns. A new one-index type belongs both in this list and in IsOneIndexRequest; missing from
// the latter, it would be answered but get no pushes.
void RegisterIndexHandlers(Server& server) {
    const auto keys = std::make_shared<ContractKeys>(server.GetUniverse());
    const auto one = [keys](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& payload) {
        AnswerOneIndex(s, c, head, payload, *keys);
    };
    for (std::uint16_t type : {kIndexDealList, kIndexMinutes, kLongShortSeries, kAdlSeries, kBuySellForce, kLeadSeries})
        server.Register(type, one);
    server.Register(kMultiMinutes, [keys](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& p) {
        AnswerMultiMinutes(s, c, head, p, *keys);
    });
    server.AddPusher(PushIndexes);
}

}  // namespace qs
