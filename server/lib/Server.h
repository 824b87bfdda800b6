#pragma once
// The simulated quote server: one listening socket and its clients, served
// from one thread by Poll; only password checks run elsewhere, on the
// verifier's few threads, and come back to Poll. Requests are dispatched by type to handlers that
// later features register with Register; the session's own types (server
// block, market data, contract list, notices, push stop) come registered.
//
//   qs::Options options;  options.host = "127.0.0.5";  options.manualClock = true;
//   qs::Server server(options);
//   if (!server.Start(&error)) ...;
//   for (;;) server.Poll(50);
//
// For tests that drive a client from their own thread, see ServerThread.

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Clock.h"
#include "Connection.h"
#include "MarketHistory.h"
#include "Options.h"
#include "PasswordVerifier.h"
#include "PriceModel.h"
#include "Universe.h"
#include "UserStore.h"
#include "session/ByteReader.h"

namespace qs {

class Server {
public:
    using Handler = std::function<void(Server&, Connection&, const REQUESTHEAD&, const ByteReader& payload)>;
    // Runs on every poll for every logged-in connection, after the market moved.
    using Pusher = std::function<void(Server&, Connection&, std::int64_t nowMs)>;

    explicit Server(const Options& options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Loads the users and listens; false with a reason when either fails.
    bool Start(std::string* error = nullptr);
    // Serves whatever is ready, waiting at most timeoutMs for something to happen.
    void Poll(int timeoutMs);

    void Register(std::uint16_t type, Handler handler);
    // The handler registered for a type, none when there is none (tests wrap it).
    Handler HandlerFor(std::uint16_t type) const;
    void AddPusher(Pusher pusher);
    // Sends a reply payload to one client; a data reply or push gets the
    // market's index totals in its head on the way.
    void Reply(Connection& connection, std::vector<std::uint8_t> payload);
    // A server notice (0x0C00) to every logged-in client.
    void BroadcastNotice(std::string_view text, const REQUESTHEAD* sender = nullptr, Connection* from = nullptr);

    Clock& GetClock() { return m_clock; }
    const Universe& GetUniverse() const { return m_universe; }
    const PriceModel& Prices() const { return m_prices; }
    const MarketHistory& History() const { return m_history; }
    UserStore& Users() { return m_users; }
    // The threads that check passwords (0 before Start).
    std::size_t VerifyThreads() const { return m_verifier ? m_verifier->Threads() : 0; }
    const Options& GetOptions() const { return m_options; }
    std::size_t ConnectionCount() const { return m_connections.size(); }
    // Bytes waiting in every client's output queue.
    std::size_t QueuedBytes() const;
    std::size_t LoggedInCount() const;
    // Logins whose passwords are being checked.
    std::size_t PendingChecks() const;

    static constexpr const char* kRefused = "用户名或密码错误";
    static constexpr const char* kDuplicate = "重复登陆";

private:
    static constexpr std::size_t kFirstConnectionFd = 2;  // behind the listener and the verifier

    std::vector<pollfd> PollSet() const;
    void ReadConnections(const std::vector<pollfd>& fds);
    void DropFinished();
    void Accept();
    bool Receive(Connection& connection);
    void OnMessage(Connection& connection, std::vector<std::uint8_t>&& payload);
    void OnLogin(Connection& connection, const ByteReader& payload);
    void TakeCheckedLogins();
    void FinishLogin(Connection& connection, bool accepted);
    void SendKeepAlives();
    void RunPushers();
    bool IsLoggedInElsewhere(const std::string& user, const Connection& self) const;

    Options m_options;
    Clock m_clock;
    Universe m_universe;
    MarketHistory m_history;  // before the prices: it hears the day's playback
    PriceModel m_prices;
    UserStore m_users;
    std::unique_ptr<PasswordVerifier> m_verifier;
    std::uint64_t m_nextTicket = 0;
    int m_listener = -1;
    std::chrono::steady_clock::time_point m_acceptPausedUntil{};
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::unordered_map<std::uint16_t, Handler> m_handlers;
    std::vector<Pusher> m_pushers;
};

// The handlers of the session's own request types.
void RegisterSessionHandlers(Server& server);
// The quote requests (0x0300, 0x8300) and their pushes (0x0500, 0x8500).
void RegisterQuoteHandlers(Server& server);
// The news titles (0x0A01), the supplement (0x0A02), contents (0x0A04) and
// the titles pushed as the clock publishes them.
void RegisterNewsHandlers(Server& server);
// The intraday series (0x0401, 0x0402, 0x0403) and their pushes.
void RegisterIntradayHandlers(Server& server);
// The bar history of the K-line charts: daily, weekly and monthly words.
void RegisterBarHandlers(Server& server);
// The rankings of the stock boards (0x0801..0x0809, 0x080A) and their pushes.
void RegisterRankingHandlers(Server& server);
// The day's deals of a contract (0x0201) and the trades pushed after them.
void RegisterDealHandlers(Server& server);
// The index pages: an index minute by minute (0x0202), its minute chart and
// breadth panels (0x0600-0x0603), the lead (0x0700), the minute series of
// several contracts (0x0D00), and their pushes.
void RegisterIndexHandlers(Server& server);
// The after-hours download (0xDFFF): its packages, sent a few at a time.
void RegisterDownloadHandlers(Server& server);

}  // namespace qs
