// The bar requests of the K-line pages and the history they read.
#include "BarHistory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "IntradayReplies.h"
#include "QuoteReplies.h"
#include "Server.h"
#include "session/ByteWriter.h"

namespace qs {

namespace {

std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::tm Civil(std::int32_t date) {
    std::tm tm{};
    tm.tm_year = date / 10000 - 1900;
    tm.tm_mon = (date / 100) % 100 - 1;
    tm.tm_mday = date % 100;
    tm.tm_hour = 12;  // midday: whole days whatever the zone does at midnight
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return tm;
}

std::int32_t DateOf(const std::tm& tm) { return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday; }

std::tm AddDays(std::tm tm, int days) {
    tm.tm_mday += days;
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return tm;
}

constexpr std::uint16_t kBarWords[3][3] = {{0x920, 0x911, 0x912}, {0x983, 0x981, 0x982}, {0x993, 0x991, 0x992}};

}  // namespace

std::vector<BARRECORD> DailyBars(const Universe& universe, std::size_t contract, const PriceModel::Quote& quote,
                                 std::uint32_t seed) {
    std::vector<BARRECORD> days;
    if (contract >= universe.Contracts().size()) return days;
    const std::tm today = Civil(universe.TradeDate());
    const std::tm first = AddDays(today, -365 * kHistoryYears);
    // Walk back from yesterday so the last past day closes at the previous close.
    std::int32_t close = std::max(1, quote.prevClose != 0 ? quote.prevClose : universe.Contracts()[contract].referencePrice);
    std::int32_t openInt = quote.prevOpenInt;
    const bool futures = universe.Contracts()[contract].flags == '1';
    for (std::tm day = AddDays(today, -1); DateOf(day) >= DateOf(first); day = AddDays(day, -1)) {
        if (day.tm_wday == 0 || day.tm_wday == 6) continue;
        const std::int32_t date = DateOf(day);
        const std::uint64_t r = Mix((std::uint64_t(seed) << 32) ^ (std::uint64_t(contract) << 20) ^ std::uint64_t(date));
        const double move = (double(r % 2001) - 1000.0) / 50000.0;  // within ±2 %
        const std::int32_t open = std::max(1, std::int32_t(std::lround(close * (1.0 - move))));
        const std::int32_t spread = std::max(1, std::int32_t(std::max(open, close) * (double((r >> 12) % 100) / 10000.0)));
        BARRECORD b;
        b.time = date;
        b.open = open;
        b.close = close;
        b.high = std::max(open, close) + spread;
        b.low = std::max(1, std::min(open, close) - spread);
        b.volume = std::int32_t(1000 + (r >> 24) % 100000);
        b.extra = futures ? openInt : 0;
        days.push_back(b);
        close = open;
        if (futures) openInt = std::max(1, openInt + std::int32_t((r >> 40) % 2001) - 1000);
    }
    std::reverse(days.begin(), days.end());
    if (quote.last != 0) {
        BARRECORD b;
        b.time = universe.TradeDate();
        b.open = quote.open;
        b.high = quote.high;
        b.low = quote.low;
        b.close = quote.last;
        b.volume = std::int32_t(std::min<std::int64_t>(quote.volume, INT32_MAX));
        b.extra = futures ? quote.openInt : 0;
        days.push_back(b);
    }
    return days;
}

std::vector<BARRECORD> AggregateBars(const std::vector<BARRECORD>& days, int period) {
    if (period != 9 && period != 10) return days;
    std::vector<BARRECORD> out;
    std::int32_t group = -1;
    for (const BARRECORD& d : days) {
        const std::tm tm = Civil(d.time);
        const std::int32_t key = period == 10 ? d.time / 100 : DateOf(AddDays(tm, -((tm.tm_wday + 6) % 7)));
        if (key != group || out.empty()) {
            group = key;
            out.push_back(d);
            continue;
        }
        BARRECORD& b = out.back();
        b.time = d.time;
        b.high = std::max(b.high, d.high);
        b.low = std::min(b.low, d.low);
        b.close = d.close;
        b.volume = std::int32_t(std::min<std::int64_t>(std::int64_t(b.volume) + d.volume, INT32_MAX));
        b.extra = d.extra;
    }
    return out;
}

void DatesToSeconds(std::vector<BARRECORD>& bars, int period) {
    for (BARRECORD& b : bars) {
        std::tm tm = Civil(b.time);
        if (period == 9) tm = AddDays(tm, -((tm.tm_wday + 6) % 7));
        if (period == 10) tm = AddDays(tm, 1 - tm.tm_mday);
        tm.tm_hour = 1;
        tm.tm_min = tm.tm_sec = 0;
        tm.tm_isdst = -1;
        b.time = std::int32_t(std::mktime(&tm));
    }
}

int BarWordPeriod(std::uint16_t word) {
    word &= 0x0FFF;
    for (int p = 0; p < 3; ++p)
        for (std::uint16_t w : kBarWords[p])
            if (w == word) return 8 + p;
    return 0;
}

Payload BarReply(const REQUESTHEAD& request, std::size_t contract, const std::vector<BARRECORD>& bars,
                 const Universe& universe, const PriceModel& prices, const MarketHistory& history, std::time_t now) {
    const std::uint16_t word = request.type & 0x0FFF;
    const bool first = word == 0x920 || (word & 0x0F) == 3;
    const bool known = contract < universe.Contracts().size() && contract < prices.Size();
    const Instrument* c = known ? &universe.Contracts()[contract] : nullptr;
    const std::size_t n = std::min<std::size_t>(bars.size(), 0x7FFF);
    if (!first) {
        ByteWriter out(36 + n * sizeof(BARRECORD));
        out.Record(EchoHead(request.type, request)).I16(std::int16_t(n));
        out.Bytes(bars.data(), n * sizeof(BARRECORD));
        return out.Take();
    }
    const bool stockLayout = (request.type & 0x8000) == 0 && c && (c->market & 0x0F) == 0;
    if (stockLayout) {
        ByteWriter out(118 + n * sizeof(BARRECORD));
        out.Record(EchoHead(request.type, request));
        out.Bytes(std::vector<std::uint8_t>(2, 0).data(), 2);
        const QUOTEDATA quote = MakeQuoteData(contract, 0, universe, prices);
        out.Bytes(&quote, sizeof quote).I16(std::int16_t(n));
        out.Bytes(bars.data(), n * sizeof(BARRECORD));
        return out.Take();
    }
    // The futures layout: the quote block at 220 in the push layout, the
    // last deals from 38 over its first 16 bytes (which the side tables do not
    // read), the inner and outer volumes at 280 and 304, the day's minute
    // records from 314, then the bars.
    const int minutes = c ? IntradayPoints(history, c->market, now) : 0;
    const auto records = c ? history.Minutes(contract, minutes) : std::vector<MarketHistory::Minute>{};
    std::vector<std::uint8_t> fixed(314, 0);
    const REPLYHEAD replyHead = EchoHead(request.type, request);
    std::memcpy(fixed.data(), &replyHead, sizeof replyHead);
    const QUOTEPUSH quote = c ? MakeQuotePush(contract, 0, c->flags != 0, universe, prices) : QUOTEPUSH{};
    std::memcpy(fixed.data() + 220, &quote, sizeof quote);
    if (c) {
        const auto last = history.LastDeals(contract, 11);
        for (std::size_t i = 0; i < last.size(); ++i) {
            TICKRECORD r{};
            r.price = last[i].price;
            r.volume = last[i].volume;
            r.minute = c->flags == 0 ? last[i].minute : std::int16_t(std::uint8_t(last[i].side));
            r.time = c->flags == 0 ? last[i].bid : last[i].time;
            r.change = c->flags == 0 ? last[i].ask : last[i].openIntChange;
            std::memcpy(fixed.data() + 38 + sizeof r * i, &r, sizeof r);
        }
        const PriceModel::Quote& q = prices.At(contract);
        const std::int32_t inner = std::int32_t(std::min<std::int64_t>(q.innerVol, INT32_MAX));
        const std::int32_t outer = std::int32_t(std::min<std::int64_t>(q.outerVol, INT32_MAX));
        std::memcpy(fixed.data() + 280, &inner, 4);
        std::memcpy(fixed.data() + 304, &outer, 4);
    }
    const std::int16_t m = std::int16_t(records.size()), count = std::int16_t(n);
    std::memcpy(fixed.data() + 310, &m, 2);
    std::memcpy(fixed.data() + 312, &count, 2);
    ByteWriter out(314 + records.size() * 8 + n * sizeof(BARRECORD));
    out.Bytes(fixed.data(), fixed.size());
    for (const auto& r : records) out.I32(r.price).I32(r.volume);
    out.Bytes(bars.data(), n * sizeof(BARRECORD));
    return out.Take();
}

namespace {

void AnswerBars(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload,
                const ContractKeys& keys) {
    const int period = BarWordPeriod(head.type);
    const bool futuresWord = (head.type & 0x8000) != 0;
    std::size_t contract = Connection::kNoContract;
    std::uint8_t series = 0;
    if (futuresWord) {
        std::uint32_t index = 0;
        if (payload.Read(13, index) && index < server.GetUniverse().Contracts().size()) contract = index;
        payload.Read(17, series);
    } else if (const auto key = payload.Record<CONTRACTKEY>(sizeof(REQUESTHEAD))) {
        contract = keys.Find(*key).value_or(contract);
    }
    const auto& universe = server.GetUniverse();
    const auto& prices = server.Prices();
    std::vector<BARRECORD> all;
    // Series of a family's nearer months are not kept: such a request ends at once.
    if (contract < prices.Size() && series == 0) {
        all = AggregateBars(DailyBars(universe, contract, prices.At(contract), server.GetOptions().seed), period);
        if (futuresWord) DatesToSeconds(all, period);
    }
    const std::size_t wanted = std::size_t(std::abs(int(std::int16_t(head.count))));
    const std::string cursorKey = std::to_string(head.pageId) + ":" + std::to_string(head.paneRow) + ":" +
                                  std::to_string(head.paneColumn) + ":" + std::to_string(contract) + ":" +
                                  std::to_string(period) + ":" + std::to_string(series);
    std::size_t& sent = connection.GetSession().barCursors[cursorKey];
    if ((head.type & 0x0F) != 2 && (head.type & 0x0FFF) != 0x912) sent = 0;
    const std::size_t end = all.size() - std::min(sent, all.size());
    const std::size_t begin = end - std::min(wanted, end);
    sent += end - begin;
    const std::vector<BARRECORD> slice(all.begin() + std::ptrdiff_t(begin), all.begin() + std::ptrdiff_t(end));
    server.Reply(connection, BarReply(head, contract, slice, universe, prices, server.History(), server.GetClock().Now()));
    if (contract >= prices.Size()) return;
    // Every bar request makes the page's bar subscription: its last bar moves with the quote.
    Connection::Subscription subscription;
    subscription.head = head;
    subscription.contracts = {contract};
    subscription.sent = {prices.At(contract).version};
    subscription.nextPushMs = server.GetClock().NowMs() + kPushIntervalMs;
    connection.GetSession().Subscribe(std::move(subscription));
}

void PushBars(Server& server, Connection& connection, std::int64_t nowMs) {
    PushContractQuotes(server, connection, nowMs, [](std::uint16_t type) { return BarWordPeriod(type) != 0; });
}

}  // namespace

void RegisterBarHandlers(Server& server) {
    const auto keys = std::make_shared<ContractKeys>(server.GetUniverse());
    const auto handler = [keys](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& payload) {
        AnswerBars(s, c, head, payload, *keys);
    };
    for (const auto& words : kBarWords)
        for (std::uint16_t w : words) {
            server.Register(w, handler);
            server.Register(std::uint16_t(w | 0x8000), handler);
        }
    server.AddPusher(PushBars);
}

}  // namespace qs
