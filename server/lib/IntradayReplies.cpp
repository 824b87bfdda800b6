// The intraday requests of the minute-chart pages and the pushes that follow them.
#include "IntradayReplies.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "QuoteReplies.h"
#include "Server.h"
#include "session/ByteWriter.h"

namespace qs {

namespace {

// Answers the requests for one contract's minute chart and keeps its quote current. The handler
// looks up the key, sends the full reply and, when the contract exists, an immediate push, then
// records a subscription with the price version at that time. The pusher compares that version
// with the current one and sends a new quote when they differ. PushContractQuotes takes the choice
// of request types as a function, so its timing and version rules do not depend on the page.
TICKRECORD DealRecord(const MarketHistory::Deal& deal, std::uint8_t flags) {
    TICKRECORD r{};
    r.price = deal.price;
    r.volume = deal.volume;
    // The same three fields change meaning with the flags: at 0, `time` and `change` carry bid and
    // ask, otherwise `minute` carries the side.
    if (flags == 0) {
        r.minute = deal.minute;
        r.time = deal.bid;
        r.change = deal.ask;
    } else {
        // The step through uint8_t prevents sign extension: a side of -1 is written as 255.
        r.minute = static_cast<std::int16_t>(static_cast<std::uint8_t>(deal.side));
        r.time = deal.time;
        r.change = deal.openIntChange;
    }
    return r;
}

}  // namespace

void AnswerIntradayRequest(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload,
                           const ContractKeys& keys) {
    std::size_t contract = Connection::kNoContract;
    if (const auto key = payload.Record<CONTRACTKEY>(sizeof(REQUESTHEAD))) contract = keys.Find(*key).value_or(contract);
    const auto& universe = server.GetUniverse();
    const auto& prices = server.Prices();
    server.Reply(connection, IntradayReply(head, contract, server.GetClock().Now(), universe, prices, server.History()));
    // Stops here because IntradayPush looks the contract up with `at`, which throws for an index
    // outside the universe.
    if (contract == Connection::kNoContract) return;
    // The page sees the quote move at once; later pushes only when it moved.
    server.Reply(connection, IntradayPush(head, contract, universe, prices, &server.History().Breadth()));
    Connection::Subscription subscription;
    subscription.head = head;
    subscription.contracts = {contract};
    subscription.sent = {prices.At(contract).version};
    subscription.nextPushMs = server.GetClock().NowMs() + kPushIntervalMs;
    connection.GetSession().Subscribe(std::move(subscription));
}

namespace {

void PushIntraday(Server& server, Connection& connection, std::int64_t nowMs) {
    // The lambda must stay without captures, or it would not convert to the plain function
    // pointer.
    PushContractQuotes(server, connection, nowMs,
                       [](std::uint16_t type) { return type >= kMinuteSeries && type <= kMinuteBuySellSeries; });
}

}  // namespace

// Sends at most one push per subscription and interval, with the newest state. The next time
// counts from `nowMs`: a subscription due at 5000 and visited at 5030 waits until 5030 plus the
// interval, so late visits cause no burst.
void PushContractQuotes(Server& server, Connection& connection, std::int64_t nowMs, bool (*wanted)(std::uint16_t type)) {
    for (auto& subscription : connection.GetSession().subscriptions) {
        if (!wanted(subscription.head.type) || nowMs < subscription.nextPushMs) continue;
        if (subscription.contracts.size() != 1 || subscription.sent.size() != 1) continue;
        const std::size_t contract = subscription.contracts[0];
        if (contract >= server.Prices().Size()) continue;
        subscription.nextPushMs = nowMs + kPushIntervalMs;
        const std::uint32_t version = server.Prices().At(contract).version;
        if (version == subscription.sent[0]) continue;
        subscription.sent[0] = version;
        server.Reply(connection, IntradayPush(subscription.head, contract, server.GetUniverse(), server.Prices(),
                                              &server.History().Breadth()));
    }
}

int IntradayPoints(const MarketHistory& history, std::uint8_t market, std::time_t now) {
    // Minute 0 already has one point, hence the + 1; the cap holds the count at the axis length
    // after the close.
    return std::min(history.AxisMinute(market, now) + 1, history.AxisPoints(market));
}

Payload IntradayReply(const REQUESTHEAD& request, std::size_t contract, std::time_t now, const Universe& universe,
                      const PriceModel& prices, const MarketHistory& history) {
    const bool known = contract < universe.Contracts().size() && contract < prices.Size();
    const Instrument* c = known ? &universe.Contracts()[contract] : nullptr;
    const int n = c ? IntradayPoints(history, c->market, now) : 0;
    const auto minutes = c ? history.Minutes(contract, n) : std::vector<MarketHistory::Minute>{};
    ByteWriter out(kIntradayRecordsOffset + std::size_t(n) * 16);
    out.Record(EchoHead(request.type, request)).I16(static_cast<std::int16_t>(n));
    // This type ends after its 8-byte records, without the deals and the quote the others carry.
    if (request.type == kBuySellSeries) {
        for (const auto& m : minutes) out.I32(m.bidVolumes).I32(m.askVolumes);
        return out.Take();
    }
    // The deal block has a fixed size: the slots start zeroed, and a contract with fewer deals
    // leaves the rest at zero.
    std::vector<TICKRECORD> deals(kIntradayDeals);
    if (c) {
        const auto last = history.LastDeals(contract, kIntradayDeals);
        for (std::size_t i = 0; i < last.size(); ++i) deals[i] = DealRecord(last[i], c->flags);
    }
    out.Bytes(deals.data(), deals.size() * sizeof(TICKRECORD));
    // The quote block overlaps the last deal by its row field: write the rest.
    const QUOTEPUSH quote =
        c ? MakeQuotePush(contract, 0, c->flags != 0, universe, prices, &history.Breadth()) : QUOTEPUSH{};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&quote);
    // The deals' end less the quote's start. The value is unsigned, so the quote must not start
    // beyond that end, or the subtraction would wrap.
    const std::size_t overlap = kIntradayDealsOffset + kIntradayDeals * sizeof(TICKRECORD) - kIntradayQuoteOffset;
    out.Bytes(bytes + overlap, sizeof quote - overlap);
    for (const auto& m : minutes) {
        out.I32(m.price).I32(m.volume);
        if (request.type == kMinuteBuySellSeries) out.I32(m.bidVolumes).I32(m.askVolumes);
    }
    return out.Take();
}

Payload IntradayPush(const REQUESTHEAD& subscription, std::size_t contract, const Universe& universe,
                     const PriceModel& prices, const MarketBreadth* breadth) {
    const Instrument& c = universe.Contracts().at(contract);
    // The flag '1' decides both the push type and the extra record, so the two must change
    // together. Other non-zero flags get the plain type, though MakeQuotePush is still passed true
    // for them.
    const bool futures = c.flags == '1';
    ByteWriter out(sizeof(REPLYHEAD) + 2 + sizeof(QUOTEPUSH) + sizeof(QHPUSHEXT));
    out.Record(EchoHead(futures ? kFuturesQuotePush : kQuotePush, subscription)).I16(1);
    out.Record(MakeQuotePush(contract, 0, c.flags != 0, universe, prices, breadth));
    if (futures) out.Record(MakeFuturesPushExt(contract, universe, prices));
    return out.Take();
}

// One handler and one key table serve the three types; the captured shared_ptr keeps the table
// alive.
void RegisterIntradayHandlers(Server& server) {
    const auto keys = std::make_shared<ContractKeys>(server.GetUniverse());
    const auto handler = [keys](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& payload) {
        AnswerIntradayRequest(s, c, head, payload, *keys);
    };
    for (std::uint16_t type : {kMinuteSeries, kBuySellSeries, kMinuteBuySellSeries}) server.Register(type, handler);
    server.AddPusher(PushIntraday);
}

}  // namespace qs
