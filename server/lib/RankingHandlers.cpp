// The ranking requests of the stock boards and the pushes that keep their
// rows current between the terminal's timed refreshes.
#include <algorithm>
#include <memory>

#include "QuoteReplies.h"
#include "RankingReplies.h"
#include "Server.h"

namespace qs {

namespace {

// The types answered with one page of a list. kTopSix takes another path in AnswerRanking, so the
// type test and the registration each add it separately.
constexpr std::uint16_t kRankingTypes[] = {kRankGain,  kRankAmplitude, kRankVolumeRatio,
                                           kRankLoss, kRankAmount,    kRankOrderRatio};

bool IsRankingRequest(std::uint16_t type) {
    return type == kTopSix || std::find(std::begin(kRankingTypes), std::end(kRankingTypes), type) != std::end(kRankingTypes);
}

// Made anew for each request, so that the time in it is current; the universe and prices are
// references into the server.
RankingContext ContextOf(Server& server) {
    return RankingContext{server.GetUniverse(), server.Prices(), &server.History(), server.GetClock().Now()};
}

// The listed rows become the pane's subscription, seen as they were sent.
void Subscribe(Server& server, Connection& connection, const REQUESTHEAD& head, std::vector<std::size_t> listed) {
    Connection::Subscription subscription;
    subscription.head = head;
    subscription.contracts = std::move(listed);
    subscription.sent.resize(subscription.contracts.size());
    const auto& prices = server.Prices();
    for (std::size_t row = 0; row < subscription.contracts.size(); ++row)
        if (subscription.contracts[row] < prices.Size()) subscription.sent[row] = prices.At(subscription.contracts[row]).version;
    subscription.nextPushMs = server.GetClock().NowMs() + kPushIntervalMs;
    connection.GetSession().Subscribe(std::move(subscription));
}

// Bytes 13 and 15 change meaning with the type: a list request has its first row and row count
// there, a top-six request its row count and a 32-bit category mask. A request too short for its
// fields gets neither a reply nor a subscription.
void AnswerRanking(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload) {
    const auto market = payload.U8(12);
    const auto first = payload.U16(13);
    const auto rowsOrCount = payload.U16(15);
    if (!market || !first || !rowsOrCount) return;
    const RankingContext context = ContextOf(server);
    std::vector<std::size_t> listed;
    if (head.type == kTopSix) {
        // The mask needs two bytes more than the 16-bit read at the same offset, so it has to be
        // checked on its own.
        const auto mask = payload.U32(15);
        if (!mask) return;
        // The call finishes before the first reply goes out, so listed is already complete inside
        // the loop.
        for (const Payload& reply : TopSixReplies(head, *market, *first, *mask, context, &listed)) server.Reply(connection, reply);
    } else {
        server.Reply(connection, RankingListReply(head, *market, *first, *rowsOrCount, context, &listed));
    }
    Subscribe(server, connection, head, std::move(listed));
}

// Pushes refresh the quotes of the contracts listed in the last answer and do not rank again. A
// contract that would now stand higher keeps its row until the terminal asks anew. Row numbers are
// positions in listed, so top-six rows count through the categories in blocks of kTopSixMaxRows.
void PushRankings(Server& server, Connection& connection, std::int64_t nowMs) {
    for (auto& subscription : connection.GetSession().subscriptions) {
        if (!IsRankingRequest(subscription.head.type) || nowMs < subscription.nextPushMs) continue;
        subscription.nextPushMs = nowMs + kPushIntervalMs;
        // No ranking type equals kFuturesQuoteRequest, so this builds a push without the futures
        // extensions.
        const Payload push = QuotePushFor(subscription, server.GetUniverse(), server.Prices(), &server.History().Breadth());
        if (!push.empty()) server.Reply(connection, push);
    }
}

}  // namespace

void RegisterRankingHandlers(Server& server) {
    const auto handler = [](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& payload) {
        AnswerRanking(s, c, head, payload);
    };
    for (std::uint16_t type : kRankingTypes) server.Register(type, handler);
    server.Register(kTopSix, handler);
    server.AddPusher(PushRankings);
}

}  // namespace qs
