// The day's deals of a contract (0x0201) from the market history, and a
// pushed entry for every trade after them.
#include <algorithm>
#include <memory>

#include "QuoteReplies.h"
#include "Server.h"
#include "session/ByteWriter.h"

namespace qs {

namespace {

constexpr std::uint16_t kDealList = 0x0201;
// The count goes out as a signed 16-bit number, and 32767 is the highest that can hold.
constexpr std::size_t kMaxDeals = 32767;

// The newest deals when the day has more than a reply counts: the list ends at the quote.
Payload DealReply(const REQUESTHEAD& head, const std::vector<MarketHistory::Deal>& deals, std::size_t from) {
    ByteWriter out(sizeof(REPLYHEAD) + 2 + (deals.size() - from) * sizeof(TICKRECORD));
    out.Record(EchoHead(kDealList, head)).I16(static_cast<std::int16_t>(deals.size() - from));
    for (std::size_t i = from; i < deals.size(); ++i) {
        const auto& d = deals[i];
        out.I16(d.minute).I32(d.price).I32(d.volume).I32(d.bid).I32(d.ask);
    }
    return out.Take();
}

void AnswerDeals(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload,
                 const ContractKeys& keys) {
    const auto key = payload.Record<CONTRACTKEY>(sizeof(REQUESTHEAD));
    // A payload too short for a key gets neither a reply nor a subscription.
    if (!key) return;
    const auto contract = keys.Find(*key);
    const std::vector<MarketHistory::Deal> none;
    // A key that matches no contract is still answered, with an empty list. The named vector gives
    // the reference something to bind to that lives as long as it does.
    const auto& deals = contract ? server.History().Deals(*contract) : none;
    const std::size_t from = deals.size() > kMaxDeals ? deals.size() - kMaxDeals : 0;
    server.Reply(connection, DealReply(head, deals, from));
    Connection::Subscription subscription;
    subscription.head = head;
    subscription.contracts = {contract.value_or(Connection::kNoContract)};
    // For a deal list: how many of the day's deals it has seen.
    subscription.sent = {static_cast<std::uint32_t>(deals.size())};
    subscription.nextPushMs = server.GetClock().NowMs() + kPushIntervalMs;
    connection.GetSession().Subscribe(std::move(subscription));
}

void PushDeals(Server& server, Connection& connection, std::int64_t nowMs) {
    for (auto& subscription : connection.GetSession().subscriptions) {
        if (subscription.head.type != kDealList || nowMs < subscription.nextPushMs) continue;
        // The next turn is set before the checks below, so a contract without new deals also waits
        // a full interval before it is looked at again.
        subscription.nextPushMs = nowMs + kPushIntervalMs;
        const std::size_t contract = subscription.contracts.empty() ? Connection::kNoContract : subscription.contracts[0];
        // A subscription to an unknown contract holds kNoContract, so the index is compared with
        // the size of the price table before Deals is called with it.
        if (contract >= server.Prices().Size() || subscription.sent.empty()) continue;
        const auto& deals = server.History().Deals(contract);
        const std::size_t seen = subscription.sent[0];
        if (deals.size() <= seen) continue;
        // With 120 deals seen and 125 in the list, n is 5 and the loop runs from 120 to 124. When
        // more than kMaxDeals are new, the loop starts later and sends the newest.
        const std::size_t n = std::min<std::size_t>(deals.size() - seen, kMaxDeals);
        ByteWriter out;
        out.Record(EchoHead(kQuotePush, subscription.head)).I16(static_cast<std::int16_t>(n));
        for (std::size_t i = deals.size() - n; i < deals.size(); ++i) {
            QUOTEPUSH e{};
            e.minute = deals[i].minute;
            e.last = deals[i].price;
            e.volume = deals[i].volume;
            e.bid1 = deals[i].bid;
            e.ask1 = deals[i].ask;
            out.Record(e);
        }
        // The whole size is stored, not the old count plus n, so deals left out by the limit are
        // not sent later.
        subscription.sent[0] = static_cast<std::uint32_t>(deals.size());
        server.Reply(connection, out.Take());
    }
}

}  // namespace

void RegisterDealHandlers(Server& server) {
    // The handler's copy of the pointer keeps the key table alive after this function returns.
    const auto keys = std::make_shared<ContractKeys>(server.GetUniverse());
    server.Register(kDealList, [keys](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& p) {
        AnswerDeals(s, c, head, p, *keys);
    });
    server.AddPusher(PushDeals);
}

}  // namespace qs
