/*
 * Runs the quote server's sockets, logins and message dispatch from one thread. Poll drives a
 * round in a fixed order: it moves the prices, waits on the descriptors, accepts, reads, takes
 * finished password checks, pushes, sends keep-alives and finally flushes and drops connections.
 * Bytes read by Receive become messages for OnMessage, which treats them as a login until the
 * session is logged in and afterwards hands them to the handler of their type. A password check
 * runs on the verifier's threads, and meanwhile the session's pendingCheck ticket stops reading
 * and holds messages back. Connections are added in Accept and erased in DropFinished, so
 * positions stay fixed in between.
 */
#include "Server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

#include "Replies.h"
#include "TickReplies.h"
#include "session/Framing.h"

namespace qs {

namespace {

// The size of one recv; the budget below thus comes to 65,536 bytes per connection and round.
constexpr std::size_t kReadChunk = 4096;
// What one connection may send per poll round before the others get theirs:
// a client that floods bytes is read in turns, not until it pauses.
constexpr std::size_t kReadBudget = 16 * kReadChunk;
// Out of file descriptors, the waiting connection cannot be taken; the
// listener stays readable, so it is left alone this long (or until a
// connection closes) instead of being polled in a busy loop.
constexpr auto kAcceptPause = std::chrono::milliseconds(500);

// A shortage of kernel memory is treated like a full descriptor table: in both cases an immediate
// retry would most likely fail again.
bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }

struct Credentials {
    std::string name;
    std::string password;
};

// Returns 0 to 99, or -1 when a byte is missing or not a digit, so callers must test the sign
// before using it as a length.
int TwoDigits(const ByteReader& payload, std::size_t offset) {
    const auto a = payload.U8(offset), b = payload.U8(offset + 1);
    if (!a || !b || *a < '0' || *a > '9' || *b < '0' || *b > '9') return -1;
    return (*a - '0') * 10 + (*b - '0');
}

// 0x0A, "%02d" name, "%02d" password, 0x1C, three zero bytes; nothing else.
std::optional<Credentials> ParseLogin(const ByteReader& payload) {
    if (payload.U8(0) != std::uint8_t{0x0A}) return std::nullopt;
    const int n = TwoDigits(payload, 1);
    if (n < 0) return std::nullopt;
    // Offsets follow from the lengths: with a 3-byte name and a 5-byte password, the second length
    // is at 6, the password at 8, 0x1C at 13, and the whole payload has 17 bytes.
    const int m = TwoDigits(payload, 3 + n);
    // The exact size is checked before anything is sliced, so the name and password ranges below
    // lie inside the payload.
    if (m < 0 || payload.Size() != static_cast<std::size_t>(n + m + 9)) return std::nullopt;
    if (payload.U8(5 + n + m) != std::uint8_t{0x1C}) return std::nullopt;
    const auto name = payload.Bytes(3, n), password = payload.Bytes(5 + n, m);
    return Credentials{std::string(name.begin(), name.end()), std::string(password.begin(), password.end())};
}

bool SetNonBlocking(int fd) {
    // The present flags are read first so that setting O_NONBLOCK keeps the others.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

// Members are built in the order the class declares them, and the prices take a pointer to the
// history, so the history must stay declared before them.
Server::Server(const Options& options)
    : m_options(options),
      m_clock(options.clockStart, options.manualClock ? Clock::Mode::Manual : Clock::Mode::Real, options.speed),
      m_universe(options.seed, options.clockStart),
      m_history(m_universe),
      m_prices(m_universe, options.seed, options.clockStart, &m_history) {
    RegisterSessionHandlers(*this);
    RegisterQuoteHandlers(*this);
    RegisterNewsHandlers(*this);
    RegisterIntradayHandlers(*this);
    RegisterBarHandlers(*this);
    RegisterRankingHandlers(*this);
    RegisterDealHandlers(*this);
    RegisterTickHandlers(*this);
    RegisterIndexHandlers(*this);
    RegisterDownloadHandlers(*this);
}

Server::~Server() {
    m_verifier.reset();  // waits for the checks that run
    m_connections.clear();
    // The listener is -1 when Start was not called or failed.
    if (m_listener >= 0) ::close(m_listener);
}

bool Server::Start(std::string* error) {
    // The reason arrives as a finished string, so a text made from errno is settled before close
    // can change errno. Resetting the listener to -1 makes Poll return at once after a failed
    // start.
    const auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (m_listener >= 0) ::close(m_listener);
        m_listener = -1;
        return false;
    };
    std::string loadError;
    // Users are loaded before any socket exists, so a bad users file fails without having opened
    // the port.
    if (!m_users.Load(m_options.usersFile, &loadError)) return fail(loadError);
    // Must exist before the first round, because PollSet asks it for its wake-up descriptor
    // without a null check.
    m_verifier = std::make_unique<PasswordVerifier>(m_options.verifyThreads);
    if (!m_verifier->Ready()) return fail(std::string("no event descriptor: ") + std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_options.port);
    // Takes dotted IPv4 addresses; host names are not resolved.
    if (::inet_pton(AF_INET, m_options.host.c_str(), &address.sin_addr) != 1)
        return fail("not an IPv4 address: " + m_options.host);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) return fail(std::strerror(errno));
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The listener has to be non-blocking, since Accept keeps calling accept4 until nothing is
    // waiting and would otherwise hang the one serving thread.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 || !SetNonBlocking(m_listener))
        return fail(m_options.host + ":" + std::to_string(m_options.port) + ": " + std::strerror(errno));
    return true;
}

// A second registration for a type replaces the first.
void Server::Register(std::uint16_t type, Handler handler) { m_handlers[type] = std::move(handler); }

// Returns a copy, so a wrapper can keep the old handler and register itself under the same type.
Server::Handler Server::HandlerFor(std::uint16_t type) const {
    const auto it = m_handlers.find(type);
    return it == m_handlers.end() ? Handler{} : it->second;
}

void Server::AddPusher(Pusher pusher) { m_pushers.push_back(std::move(pusher)); }

void Server::RunPushers() {
    // One time for the whole round, so all clients are served as of the same moment.
    const std::int64_t now = m_clock.NowMs();
    for (const auto& c : m_connections) {
        if (!c->GetSession().loggedIn || c->Closing()) continue;
        // A client that does not read gets no more pushes until it does; its
        // subscriptions catch up then with what changed meanwhile.
        if (c->QueuedBytes() > m_options.maxQueuedBytes) continue;
        // Pushers run in the order they were added. They must not add or remove connections, as
        // this loop is iterating over them.
        for (const Pusher& pusher : m_pushers) pusher(*this, *c, now);
    }
}

void Server::Reply(Connection& connection, std::vector<std::uint8_t> payload) {
    // The totals are written at sending time, so handlers need not fill them in and they match the
    // prices of this moment.
    if (HasReplyHead(payload)) PutHeadTotals(payload, m_universe, m_prices);
    connection.SendMessage(payload, m_clock.NowMs());
}

std::size_t Server::QueuedBytes() const {
    std::size_t n = 0;
    for (const auto& c : m_connections) n += c->QueuedBytes();
    return n;
}

std::size_t Server::PendingChecks() const {
    std::size_t n = 0;
    // Ticket 0 means that no check is running.
    for (const auto& c : m_connections) n += c->GetSession().pendingCheck != 0 ? 1 : 0;
    return n;
}

std::size_t Server::LoggedInCount() const {
    std::size_t n = 0;
    for (const auto& c : m_connections) n += c->GetSession().loggedIn ? 1 : 0;
    return n;
}

void Server::BroadcastNotice(std::string_view text, const REQUESTHEAD* sender, Connection* from) {
    const REQUESTHEAD anonymous{};
    for (const auto& c : m_connections) {
        if (!c->GetSession().loggedIn) continue;
        // The sender gets its own sequence, pane and page echoed; the other clients get a head
        // made from an all-zero request.
        const bool own = c.get() == from && sender;
        Reply(*c, ServerNoticeReply(own ? *sender : anonymous, text));
    }
}

// The descriptors of one round: the listener (left out while accepting is
// paused), the verifier's wake-up, then every connection in order.
std::vector<pollfd> Server::PollSet() const {
    std::vector<pollfd> fds;
    // Measured on the steady clock, not the market clock, which may be manual and stand still.
    const bool accepting = std::chrono::steady_clock::now() >= m_acceptPausedUntil;
    // While paused the listener keeps slot 0 with no events asked for, so the verifier stays at 1
    // and the connections start at 2.
    fds.push_back({m_listener, static_cast<short>(accepting ? POLLIN : 0), 0});
    fds.push_back({m_verifier->WakeFd(), POLLIN, 0});
    const std::int64_t now = m_clock.NowMs();
    for (const auto& c : m_connections) {
        // What a client sends while its password is checked waits in the socket.
        const short in = c->GetSession().pendingCheck != 0 ? 0 : POLLIN;
        // POLLOUT is asked for just when output is due; an idle socket is nearly always writable
        // and would end every wait at once.
        fds.push_back({c->Fd(), static_cast<short>(in | (c->HasDueOutput(now) ? POLLOUT : 0)), 0});
    }
    return fds;
}

void Server::ReadConnections(const std::vector<pollfd>& fds) {
    // Connections accepted in this round have no entry in fds; they are read next time.
    const std::size_t polled = fds.size() - kFirstConnectionFd;
    // Entry i + 2 belongs to connection i: accepting appends at the end and nothing is erased
    // before DropFinished.
    for (std::size_t i = 0; i < polled && i < m_connections.size(); ++i) {
        Connection& c = *m_connections[i];
        const short events = fds[i + kFirstConnectionFd].revents;
        // Hang-up and error are reported even though no input was asked for, so a client that
        // leaves during its check is still noticed.
        if (c.GetSession().pendingCheck != 0) {
            if (events & (POLLHUP | POLLERR)) c.Abort();  // gone; its check's result is dropped
            continue;
        }
        // A hang-up also goes through Receive, so bytes the client sent before leaving are still
        // read. When Receive gives up, replies already queued may still go out.
        if ((events & (POLLIN | POLLHUP | POLLERR)) && !Receive(c)) c.CloseAfterFlush();
    }
}

void Server::DropFinished() {
    const std::int64_t now = m_clock.NowMs();
    const std::size_t before = m_connections.size();
    // Flush comes first in the condition, so it runs for every connection, and the other two tests
    // judge the state after it. This is the last step of the round because erasing shifts the
    // positions that ReadConnections relies on.
    std::erase_if(m_connections, [this, now](const std::unique_ptr<Connection>& c) {
        return !c->Flush(now) || c->Finished() || c->StuckOverQueue(m_options.maxQueuedBytes, m_options.overQueueMs, now);
    });
    // Descriptors were freed: a connection waiting to be accepted may fit now.
    if (m_connections.size() < before) m_acceptPausedUntil = {};
}

void Server::Poll(int timeoutMs) {
    // Before a successful Start there is nothing to serve.
    if (m_listener < 0) return;
    m_prices.AdvanceTo(m_clock.Now());
    std::vector<pollfd> fds = PollSet();
    // A signal is not a failure: the entries still hold zero events, so the round goes on with
    // pushes, keep-alives and flushing.
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) Accept();
    ReadConnections(fds);
    // Comes after reading, so a client that hung up during its check has been aborted before the
    // result is looked up.
    if (fds[1].revents & POLLIN) TakeCheckedLogins();
    // The wait may have taken up to timeoutMs, so the prices are moved again before the pushers
    // read them.
    m_prices.AdvanceTo(m_clock.Now());
    RunPushers();
    SendKeepAlives();
    DropFinished();
}

void Server::Accept() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // An aborted connection concerns that one client; others may be waiting behind it, so the
        // loop goes on.
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
        if (fd < 0 && OutOfDescriptors(errno)) m_acceptPausedUntil = std::chrono::steady_clock::now() + kAcceptPause;
        // Also the normal way out, once no connection is waiting.
        if (fd < 0) return;
        // Turns off Nagle's algorithm, so small messages are not delayed to be merged.
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        m_connections.push_back(std::make_unique<Connection>(fd, m_options.faults, m_clock.NowMs()));
    }
}

bool Server::Receive(Connection& connection) {
    std::uint8_t buffer[kReadChunk];
    // Returns false when the client closed or the socket failed, and true when the connection
    // stays. Sixteen full reads use up the budget.
    for (std::size_t taken = 0; taken < kReadBudget;) {
        const ssize_t n = ::recv(connection.Fd(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        // An empty socket is the usual end of reading; other errors end the connection.
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0) return false;
        taken += static_cast<std::size_t>(n);
        // One chunk can carry several messages. If the first is a login that starts a check, those
        // behind it still reach OnMessage and are held there.
        connection.Reader().Feed({buffer, static_cast<std::size_t>(n)}, [&](std::vector<std::uint8_t>&& payload) {
            OnMessage(connection, std::move(payload));
        });
        if (connection.GetSession().pendingCheck != 0) break;  // the rest is read once the check is done
    }
    return true;  // the rest waits for the next round
}

void Server::OnMessage(Connection& connection, std::vector<std::uint8_t>&& payload) {
    if (connection.GetSession().pendingCheck != 0) {
        // Held in order of arrival until TakeCheckedLogins replays them; handled now, a request
        // would be taken for another login.
        connection.GetSession().held.push_back(std::move(payload));
        return;
    }
    const ByteReader reader(payload);
    if (connection.Closing()) return;
    // A client that asks and never reads would have its answers pile up here.
    if (connection.QueuedBytes() > 2 * m_options.maxQueuedBytes) {
        // Pushes stop at the queue limit, answers at twice that: with a limit of 1,000,000 bytes,
        // a request arriving above 2,000,000 queued ends the connection.
        connection.Abort();
        return;
    }
    if (!connection.GetSession().loggedIn) {
        OnLogin(connection, reader);
        return;
    }
    const auto head = reader.Record<REQUESTHEAD>(0);
    // A message too short for a request head is ignored, as is a type without a handler; the
    // connection stays open.
    if (!head) return;
    const auto handler = m_handlers.find(head->type);
    // The head and reader live just for this call, so a handler must copy what it wants to keep.
    if (handler != m_handlers.end()) handler->second(*this, connection, *head, reader);
}

void Server::OnLogin(Connection& connection, const ByteReader& payload) {
    auto credentials = ParseLogin(payload);
    const std::string* hash = credentials ? m_users.HashOf(credentials->name) : nullptr;
    // A malformed login and an unknown name end in the same refusal as a wrong password, though
    // without a check on the verifier.
    if (!hash) {
        FinishLogin(connection, false);
        return;
    }
    Connection::Session& session = connection.GetSession();
    // Incremented before use, so the first ticket is 1 and 0 stays free to mean none. From here on
    // PollSet stops asking for this client's input.
    session.pendingCheck = ++m_nextTicket;
    // The result brings back a ticket and a verdict but no name, so the session remembers who is
    // logging in.
    session.pendingUser = credentials->name;
    m_verifier->Submit(session.pendingCheck, *hash, std::move(credentials->password));
}

void Server::TakeCheckedLogins() {
    for (const PasswordVerifier::Result& result : m_verifier->TakeResults()) {
        // Found by ticket rather than by a stored pointer, since the connection may have been
        // destroyed while the check ran.
        const auto found = std::find_if(m_connections.begin(), m_connections.end(), [&](const auto& c) {
            return c->GetSession().pendingCheck == result.ticket;
        });
        if (found == m_connections.end()) continue;  // closed while its check ran
        Connection& c = **found;
        Connection::Session& session = c.GetSession();
        // Cleared before the replay below, which would otherwise not run at all.
        session.pendingCheck = 0;
        FinishLogin(c, result.accepted);
        // What came behind the login, in order, until another check begins.
        while (!session.held.empty() && session.pendingCheck == 0) {
            // If a refused login is followed by a second login and a request, the second login
            // starts a new check and the request stays queued for its result.
            std::vector<std::uint8_t> next = std::move(session.held.front());
            session.held.pop_front();
            OnMessage(c, std::move(next));
        }
    }
}

void Server::FinishLogin(Connection& connection, bool accepted) {
    Connection::Session& session = connection.GetSession();
    // Takes the name and empties the field, so a later attempt does not find the old one.
    const std::string user = std::exchange(session.pendingUser, {});
    if (!accepted) {
        // The connection stays open, as a refused terminal expects; it may log in again.
        Reply(connection, StatusNotice(kRefused));
        return;
    }
    // Tested when the check ends, not when it starts: two connections may be checking the same
    // user at once, and the first to finish gets in.
    if (IsLoggedInElsewhere(user, connection)) {
        Reply(connection, StatusNotice(kDuplicate));
        connection.CloseAfterFlush();
        return;
    }
    // Set before the answer is queued; from now on OnMessage dispatches by type, and pushes and
    // notices reach this client.
    session.loggedIn = true;
    session.user = user;
    Reply(connection, LoginAccepted());
    // A test fault: a bare packet head built with 0x7FFFFFF0 is sent raw behind the login answer,
    // with no body after it.
    if (m_options.faults.hugeLength) {
        const PACKETHEAD head = BuildPacketHead(0x7FFFFFF0u, 0);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&head);
        connection.SendRaw({bytes, bytes + sizeof head}, m_clock.NowMs());
    }
}

// A connection that is closing does not count, so a user can log in again while the old connection
// is still flushing.
bool Server::IsLoggedInElsewhere(const std::string& user, const Connection& self) const {
    for (const auto& c : m_connections)
        if (c.get() != &self && !c->Closing() && c->GetSession().loggedIn && c->GetSession().user == user) return true;
    return false;
}

void Server::SendKeepAlives() {
    if (m_options.faults.noKeepAlive) return;
    const std::int64_t now = m_clock.NowMs();
    // Widened before multiplying, so the product is computed in 64 bits; 30 seconds become 30,000
    // ms. The time is the market clock's, so with a manual clock keep-alives come as that clock is
    // moved.
    const std::int64_t interval = static_cast<std::int64_t>(m_options.keepAliveSeconds) * 1000;
    for (const auto& c : m_connections)
        if (c->GetSession().loggedIn && now - c->LastQueuedMs() >= interval) c->SendKeepAlive(now);
}

}  // namespace qs
