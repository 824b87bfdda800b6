/*
 * Answers tick requests with pages cut from a contract's full tick list and then pushes later
 * deals one by one. The list is rebuilt for each request; what lasts between requests lives in the
 * connection's session: a cursor per pane for paging backwards, and a subscription with the number
 * of deals already covered. PushTicks starts from that number and moves it forward. DayTicks and
 * MinuteTicks both build on MakeTick, which derives each record from the one before, so ticks must
 * be made oldest first.
 */
#include "TickReplies.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "BarHistory.h"
#include "QuoteReplies.h"
#include "Server.h"
#include "session/ByteWriter.h"

namespace qs {

namespace {

constexpr std::size_t kMaxTicks = 0x7FFF;
// Pushes of one subscription per round; the rest follow in the next.
constexpr std::size_t kMaxPushesPerRound = 256;

// The mask leaves out bits 12 to 14, so 0x99A2 counts as a tick word just as 0x89A2 does. The low
// nibble must be 1, 2 or 3.
bool IsTickWord(std::uint16_t type) { return (type & 0x8FF0) == 0x89A0 && (type & 0x0F) >= 1 && (type & 0x0F) <= 3; }

// 'A' is 0x41 and has the bit; '1' is 0x31 and a stock's 0 do not, so those take the trade branch
// of MakeTick.
bool BidAskKind(std::uint8_t kind) { return (kind & 0x40) != 0; }

// Replaces byte 3 and keeps the lower three: low 150 with side 'B' (0x42) gives 0x42000096. The
// work is done unsigned so that neither a negative low nor a signed char spreads its sign bits.
std::int32_t SideByte(std::int32_t low, char side) {
    return std::int32_t((std::uint32_t(low) & 0x00FFFFFFu) | (std::uint32_t(std::uint8_t(side)) << 24));
}

// One tick from the values of a trade; `previous` gives what the kind carries.
BARRECORD MakeTick(const BARRECORD& previous, std::int32_t time, std::int32_t price, std::int32_t bid, std::int32_t ask,
                   std::int32_t cumulative, std::int32_t tradeVolume, std::int32_t openInt, std::int32_t openIntChange,
                   char side, std::uint8_t kind) {
    BARRECORD r = previous;
    r.time = time;
    r.close = cumulative;
    if (BidAskKind(kind)) {
        r.volume = ask;
        // The mid price rounds a half up: bid 100 and ask 103 give 204 / 2 = 102. The sum is taken
        // in 64 bits so that two large prices cannot overflow it.
        r.open = kind == 'A' ? std::int32_t((std::int64_t(bid) + ask + 1) / 2) : bid;
        if (kind == 'A') r.high = bid;
        return r;
    }
    r.open = price;
    r.volume = tradeVolume;
    std::int32_t low = r.low;
    if (kind == '1') {
        r.high = openIntChange;
        r.extra = openInt;
        // New positions have only 16 bits here, so they are capped at 65535 instead of wrapping;
        // the upper half is kept for SideByte, which then sets byte 3.
        low = std::int32_t((std::uint32_t(low) & 0xFFFF0000u) |
                           std::uint16_t(std::min(NewPositions(tradeVolume, openIntChange), 0xFFFF)));
    }
    r.low = SideByte(low, side);
    return r;
}

// Every tick the contract has, oldest first: the previous day's, then today's.
std::vector<BARRECORD> AllTicks(Server& server, std::size_t contract) {
    const Universe& universe = server.GetUniverse();
    const Instrument& c = universe.Contracts()[contract];
    const PriceModel::Quote& quote = server.Prices().At(contract);
    std::vector<BARRECORD> ticks;
    const BarHistory bars(universe, server.Prices(), server.History(), server.GetOptions().seed);
    const std::vector<std::int32_t> days = bars.MinuteDays();
    if (!days.empty()) {
        const std::int32_t yesterday = days.back();
        const std::vector<BARRECORD> minutes =
            bars.DayMinutes(contract, yesterday, BarHistory::Times::Seconds, server.GetClock().Now());
        // Starting from the first minute's own open interest makes that minute's tick, if it
        // traded, show a change of 0 instead of a jump from another day's figure.
        ticks = MinuteTicks(minutes, minutes.empty() ? quote.prevOpenInt : minutes.front().extra, c.flags);
    }
    const std::vector<BARRECORD> today = DayTicks(server.History().Deals(contract), c.flags, quote.prevOpenInt);
    // A session that runs into the evening before the trade date overlaps the
    // derived day: the day's own deals hold from their first on.
    if (!today.empty())
        std::erase_if(ticks, [first = today.front().time](const BARRECORD& t) { return t.time >= first; });
    ticks.insert(ticks.end(), today.begin(), today.end());
    return ticks;
}

// Reads the market byte at offset 12 and the contract index at 13. A short payload, an index
// beyond the contracts or the prices, or a market that is not the contract's own all give
// kNoContract, so callers need just one check.
std::size_t RequestedContract(const Server& server, const ByteReader& payload) {
    std::uint8_t market = 0;
    std::uint32_t index = 0;
    if (!payload.Read(12, market) || !payload.Read(13, index)) return Connection::kNoContract;
    const auto& contracts = server.GetUniverse().Contracts();
    if (index >= contracts.size() || index >= server.Prices().Size() || contracts[index].market != market)
        return Connection::kNoContract;
    return index;
}

void AnswerTicks(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload) {
    const std::size_t contract = RequestedContract(server, payload);
    std::vector<BARRECORD> all;
    // For an unknown contract the list stays empty: the client still gets a reply, without ticks,
    // but no subscription is made.
    if (contract != Connection::kNoContract) all = AllTicks(server, contract);
    // The sign of the count is ignored: 0xFFCE reads as -50 and asks for 50 ticks. Widening to int
    // first keeps abs defined for -32768, and the cap then brings 32768 down to 32767.
    const std::size_t wanted = std::min<std::size_t>(std::size_t(std::abs(int(std::int16_t(head.count)))), kMaxTicks);
    // The cursor is the position of the oldest tick sent: today's ticks only
    // grow at the end, so older pages continue exactly below it.
    const std::string key = "tick:" + std::to_string(head.pageId) + ":" + std::to_string(head.paneRow) + ":" +
                            std::to_string(head.paneColumn) + ":" + std::to_string(contract);
    auto& cursors = connection.GetSession().barCursors;
    const bool older = (head.type & 0x0F) == 2;
    const auto found = cursors.find(key);
    // With 1000 ticks and 300 wanted, the first page covers 700 to 999 and stores 700; the next
    // older page covers 400 to 699 and stores 400. At cursor 0 the page is empty. Types other than
    // the older one start again from the newest tick, and min keeps a stored cursor inside the
    // list.
    const std::size_t end = older && found != cursors.end() ? std::min(found->second, all.size()) : all.size();
    const std::size_t begin = end - std::min(wanted, end);
    cursors[key] = begin;
    const std::vector<BARRECORD> slice(all.begin() + std::ptrdiff_t(begin), all.begin() + std::ptrdiff_t(end));
    server.Reply(connection, BarReply(head, contract, slice, server.GetUniverse(), server.Prices(), server.History(),
                                      server.GetClock().Now()));
    if (contract == Connection::kNoContract) return;
    Connection::Subscription subscription;
    subscription.head = head;
    subscription.contracts = {contract};
    // The deals of the day the page has seen: every later one is pushed.
    subscription.sent = {std::uint32_t(server.History().Deals(contract).size())};
    subscription.nextPushMs = server.GetClock().NowMs() + kPushIntervalMs;
    connection.GetSession().Subscribe(std::move(subscription));
}

Payload DealPush(const REQUESTHEAD& head, std::size_t contract, const MarketHistory::Deal& deal, std::int32_t tradeVolume,
                 std::int32_t openInt, const Server& server) {
    const Universe& universe = server.GetUniverse();
    const Instrument& c = universe.Contracts()[contract];
    const bool withExtension = c.flags == '1';
    QUOTEPUSH e = MakeQuotePush(contract, 0, c.flags != 0, universe, server.Prices());
    // The record starts as the current quote; these lines put the deal's own values over it, so a
    // deal sent late still shows its own price and book. The amount field carries the deal's time.
    e.minute = deal.minute;
    e.curVol = tradeVolume;
    e.last = deal.price;
    e.volume = deal.volume;
    e.amount = deal.time;
    e.bid1 = deal.bid;
    e.ask1 = deal.ask;
    ByteWriter out(sizeof(REPLYHEAD) + 2 + sizeof(QUOTEPUSH) + sizeof(QHPUSHEXT));
    out.Record(EchoHead(withExtension ? kFuturesQuotePush : kQuotePush, head)).I16(1);
    out.Record(e);
    if (withExtension) {
        QHPUSHEXT ext = MakeFuturesPushExt(contract, universe, server.Prices());
        ext.openInt = openInt;
        ext.newPos = NewPositions(tradeVolume, deal.openIntChange);
        out.Record(ext);
    }
    return out.Take();
}

void PushTicks(Server& server, Connection& connection, std::int64_t nowMs) {
    for (auto& subscription : connection.GetSession().subscriptions) {
        if (!IsTickWord(subscription.head.type) || nowMs < subscription.nextPushMs) continue;
        if (subscription.contracts.size() != 1 || subscription.sent.size() != 1) continue;
        const std::size_t contract = subscription.contracts[0];
        if (contract >= server.Prices().Size()) continue;
        // The time moves on before the check for new deals, so a quiet contract also waits a full
        // interval between checks.
        subscription.nextPushMs = nowMs + kPushIntervalMs;
        const auto& deals = server.History().Deals(contract);
        std::size_t seen = subscription.sent[0];
        if (deals.size() <= seen) continue;
        std::int64_t openInt = server.Prices().At(contract).prevOpenInt;
        // No running open interest is stored, so it is summed again from the previous day's: 1000
        // with seen changes of +5 and -2 gives 1003, and a next deal of +4 goes out with 1007.
        for (std::size_t i = 0; i < seen; ++i) openInt += deals[i].openIntChange;
        const std::size_t last = std::min(deals.size(), seen + kMaxPushesPerRound);
        for (; seen < last; ++seen) {
            const auto& d = deals[seen];
            openInt += d.openIntChange;
            // Deal volumes are cumulative, so a trade's own is the difference: 12 followed by 20
            // is a trade of 8. The first deal of the day counts whole.
            const std::int32_t tradeVolume = d.volume - (seen > 0 ? deals[seen - 1].volume : 0);
            server.Reply(connection, DealPush(subscription.head, contract, d, tradeVolume,
                                              std::int32_t(std::clamp<std::int64_t>(openInt, 0, INT32_MAX)), server));
        }
        // Storing how far this round got lets the next one continue there: 600 waiting deals go
        // out as 256, 256 and 88.
        subscription.sent[0] = std::uint32_t(seen);
    }
}

}  // namespace

// The '-' changes meaning here: as input it marks a deal at the bid, as output a deal at neither
// side.
char TickSide(char dealSide) { return dealSide == '-' ? 'B' : dealSide == '+' ? 'S' : '-'; }

// Volume 10 with a change of 4 gives 7, with -4 it gives 3. A change below minus the volume is
// held at 0, odd sums round down, and the 64-bit sum cannot overflow.
std::int32_t NewPositions(std::int32_t volume, std::int32_t openIntChange) {
    return std::int32_t(std::max<std::int64_t>(0, (std::int64_t(volume) + openIntChange) / 2));
}

std::vector<BARRECORD> DayTicks(const std::vector<MarketHistory::Deal>& deals, std::uint8_t kind,
                                std::int32_t prevOpenInt) {
    std::vector<BARRECORD> ticks;
    ticks.reserve(deals.size());
    BARRECORD previous{};
    // Kinds that never set extra carry this value through the whole day.
    previous.extra = prevOpenInt;
    std::int64_t openInt = prevOpenInt;
    std::int32_t volumeBefore = 0;
    for (const auto& d : deals) {
        openInt += d.openIntChange;
        previous = MakeTick(previous, d.time, d.price, d.bid, d.ask, d.volume, d.volume - volumeBefore,
                            std::int32_t(std::clamp<std::int64_t>(openInt, 0, INT32_MAX)), d.openIntChange,
                            TickSide(d.side), kind);
        volumeBefore = d.volume;
        ticks.push_back(previous);
    }
    return ticks;
}

std::vector<BARRECORD> MinuteTicks(const std::vector<BARRECORD>& minutes, std::int32_t prevOpenInt, std::uint8_t kind) {
    std::vector<BARRECORD> ticks;
    ticks.reserve(minutes.size());
    BARRECORD previous{};
    previous.extra = prevOpenInt;
    std::int64_t cumulative = 0;
    std::int32_t lastPrice = minutes.empty() ? 0 : minutes.front().open, lastOpenInt = prevOpenInt;
    for (const BARRECORD& m : minutes) {
        if (m.volume <= 0 || m.close <= 0) continue;  // a minute without trades is no tick
        cumulative += m.volume;
        // The side comes from the move against the last traded close, the first against the day's
        // opening price: open 101 with closes 101, 100, 100 gives '-', 'B', '-'.
        const char side = m.close < lastPrice ? 'B' : m.close > lastPrice ? 'S' : '-';
        // The bid and ask of a minute straddle its close by one unit.
        previous = MakeTick(previous, m.time, m.close, m.close - 1, m.close + 1,
                            std::int32_t(std::min<std::int64_t>(cumulative, INT32_MAX)), m.volume, m.extra,
                            m.extra - lastOpenInt, side, kind);
        ticks.push_back(previous);
        // Skipped minutes do not reach these lines, so the next tick's price move and
        // open-interest change are measured from the last minute that traded.
        lastPrice = m.close;
        lastOpenInt = m.extra;
    }
    return ticks;
}

void RegisterTickHandlers(Server& server) {
    const auto handler = [](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& payload) {
        AnswerTicks(s, c, head, payload);
    };
    // One handler serves all three types; AnswerTicks reads the paging direction from the head.
    for (std::uint16_t w : {kTicksOnly, kOlderTicks, kTickFirst}) server.Register(w, handler);
    server.AddPusher(PushTicks);
}

}  // namespace qs
