// The requests of a session's start and its notices.
#include "BarHistory.h"
#include "Replies.h"
#include "Server.h"

namespace qs {

namespace {

constexpr std::size_t kLoginRequestSize = sizeof(STANDARDREQUEST);

// Two different requests arrive under this one type, and only the payload size tells them apart. A
// payload of any other size gets no reply.
void OnServerBlock(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload) {
    // The 26-byte form asks a chart's minutes of one day.
    if (payload.Size() == kDayRequestSize) return AnswerDayRequest(server, connection, head, payload);
    if (payload.Size() != kLoginRequestSize) return;
    server.Reply(connection, ServerBlockReply(head, server.GetUniverse()));
}

void OnInitialData(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader&) {
    server.Reply(connection, InitialDataReply(head, server.GetUniverse(), server.GetClock().Now()));
}

void OnContractList(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload) {
    const auto stamp = payload.U32(sizeof(REQUESTHEAD));
    // A payload too short to hold the stamp after its head yields no value, and the request is
    // dropped without a reply.
    if (!stamp) return;
    server.Reply(connection, ContractListReply(head, server.GetUniverse(), *stamp, &server.Prices()));
}

void OnServerNotice(Server& server, Connection& connection, const REQUESTHEAD& head, const ByteReader& payload) {
    // The head's count gives the text length and is capped at kNoticeTextMax, whatever the client
    // put there.
    const std::string text = payload.Text(sizeof(REQUESTHEAD), std::min<std::size_t>(head.count, kNoticeTextMax));
    if (text.empty()) return;
    server.BroadcastNotice(text, &head, &connection);
}

void OnStopPushes(Server&, Connection& connection, const REQUESTHEAD&, const ByteReader&) {
    // Only the subscriptions go; the session's barCursors stay, so a later request for older ticks
    // continues where its pane left off. Pushes resume once a new request subscribes.
    connection.GetSession().subscriptions.clear();
}

}  // namespace

void RegisterSessionHandlers(Server& server) {
    server.Register(kServerBlock, OnServerBlock);
    server.Register(kInitialData, OnInitialData);
    server.Register(kInitialDataSameDay, OnInitialData);
    server.Register(kContractList, OnContractList);
    server.Register(kServerNotice, OnServerNotice);
    server.Register(kStopPushes, OnStopPushes);
}

}  // namespace qs
