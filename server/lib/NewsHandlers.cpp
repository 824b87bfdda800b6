// The news requests and the pushed titles, served from the news desk.
#include <algorithm>
#include <cmath>
#include <memory>

#include "NewsDesk.h"
#include "Server.h"

namespace qs {

namespace {

// A crude price of the model in dollars: the first contract of a layout.
double CrudePrice(const Server& server, std::size_t layout, double fallback) {
    const auto& layouts = server.GetUniverse().Layouts();
    if (layout >= layouts.size() || layouts[layout].contracts.empty()) return fallback;
    const std::size_t index = layouts[layout].contracts.front();
    if (index >= server.Prices().Size() || index >= server.GetUniverse().Contracts().size()) return fallback;
    const auto& quote = server.Prices().At(index);
    const std::int32_t price = quote.prevClose ? quote.prevClose : quote.last;
    if (price <= 0) return fallback;
    return price / std::pow(10.0, server.GetUniverse().Contracts()[index].decimals);
}

void Remember(Connection& connection, const std::vector<NEWSTITLE>& titles) {
    auto& sent = connection.GetSession().newsSerialSent;
    if (!titles.empty()) sent = std::max(sent, std::int32_t(titles.back().serial));
}

}  // namespace

void RegisterNewsHandlers(Server& server) {
    const auto desk = std::make_shared<NewsDesk>(server.GetOptions().seed, server.GetClock().Now(),
                                                 CrudePrice(server, 1, 75.0), CrudePrice(server, 2, 71.0));
    // Every category goes: the terminal files each title under its own menu.
    server.Register(kNewsTitles, [desk](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader&) {
        const auto titles = desk->Newest(s.GetClock().Now());
        Remember(c, titles);
        s.Reply(c, NewsTitlesReply(head, titles));
    });
    server.Register(kNewsSupplement, [desk](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& payload) {
        const auto from = payload.I32(15), to = payload.I32(22);
        if (!from || !to) return;
        s.Reply(c, NewsTitlesReply(head, desk->InHours(*from, *to, s.GetClock().Now())));
    });
    server.Register(kNewsContent, [desk](Server& s, Connection& c, const REQUESTHEAD& head, const ByteReader& payload) {
        const auto start = payload.I32(13);
        s.Reply(c, NewsContentReply(head, start ? desk->Content(*start) : std::nullopt));
    });
    server.AddPusher([desk](Server& s, Connection& c, std::int64_t nowMs) {
        auto& sent = c.GetSession().newsSerialSent;
        const std::time_t now = std::time_t(nowMs / 1000);
        if (sent < 0) {
            // What was published before the login comes with the first title request.
            sent = desk->NewestSerial(now);
            return;
        }
        if (desk->NewestSerial(now) <= sent) return;
        const auto titles = desk->After(sent, now);
        Remember(c, titles);
        s.Reply(c, NewsPush(titles));
    });
}

}  // namespace qs
