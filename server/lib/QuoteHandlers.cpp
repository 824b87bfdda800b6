// The quote requests of the quote tables and the pushes that keep them current.
#include <memory>

#include "QuoteReplies.h"
#include "Server.h"

namespace qs {

void AnswerQuoteRequest(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload,
                        const ContractKeys& keys) {
    // The type decides both the form of the keys and the layout of the reply, so one function
    // serves both requests.
    const bool futures = head.type == kFuturesQuoteRequest;
    Connection::Subscription subscription;
    subscription.head = head;
    subscription.contracts = ResolveQuoteKeys(payload, futures, server.GetUniverse(), keys);
    const auto& universe = server.GetUniverse();
    const auto& prices = server.Prices();
    server.Reply(connection, futures ? FuturesQuoteReply(head, subscription.contracts, universe, prices)
                                     : QuoteReply(head, subscription.contracts, universe, prices));
    // The reply showed every row as it is now: pushes start from there.
    subscription.sent.resize(subscription.contracts.size());
    // Rows without a quote keep their initial entry in sent; QuotePushFor skips them by the same
    // bound check and does not compare it.
    for (std::size_t row = 0; row < subscription.contracts.size(); ++row)
        if (subscription.contracts[row] < prices.Size()) subscription.sent[row] = prices.At(subscription.contracts[row]).version;
    subscription.nextPushMs = server.GetClock().NowMs() + kPushIntervalMs;
    connection.GetSession().Subscribe(std::move(subscription));
}

namespace {

// Ranking subscriptions sit in the same session list, so the type test leaves them to their own
// pusher.
void PushQuotes(Server& server, Connection& connection, std::int64_t nowMs) {
    for (auto& subscription : connection.GetSession().subscriptions) {
        const std::uint16_t type = subscription.head.type;
        if ((type != kQuoteRequest && type != kFuturesQuoteRequest) || nowMs < subscription.nextPushMs) continue;
        // The time moves on even when nothing changed, and counts from now rather than from the
        // old deadline, so a late call causes no burst of pushes.
        subscription.nextPushMs = nowMs + kPushIntervalMs;
        const Payload push = QuotePushFor(subscription, server.GetUniverse(), server.Prices(), &server.History().Breadth());
        if (!push.empty()) server.Reply(connection, push);
    }
}

}  // namespace

void RegisterQuoteHandlers(Server& server) {
    // The key map is built once, so the universe must hold its contracts before this call. Both
    // registered handlers share it through the captured pointer, which keeps it alive after this
    // function returns.
    const auto keys = std::make_shared<ContractKeys>(server.GetUniverse());
    const auto handler = [keys](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& payload) {
        AnswerQuoteRequest(s, c, head, payload, *keys);
    };
    server.Register(kQuoteRequest, handler);
    server.Register(kFuturesQuoteRequest, handler);
    server.AddPusher(PushQuotes);
}

}  // namespace qs
