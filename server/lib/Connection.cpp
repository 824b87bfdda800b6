/*
 * Output passes through one queue: the send calls append entries with a due time, and Flush writes
 * the due ones in order until the socket would block. Once the connection is closing, the send
 * calls add nothing, but what is queued still goes out before it counts as finished. The queued
 * byte count follows each append and write, and the over-cap check relies on it.
 */
#include "Connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "session/Framing.h"

namespace qs {

namespace {

// Junk between messages: neither 't' (a head) nor 'x' (a keep-alive).
const std::vector<std::uint8_t> kGarbage = {0x00, 0x55, 0xAA, 0x13, 0xFE};

}  // namespace

namespace {

// The three intraday series requests of one page are one subscription, and
// so are all bar requests (0x09xx, 0x89xx) of one page: the last one holds.
bool SameSubscription(std::uint16_t a, std::uint16_t b) {
    const auto intraday = [](std::uint16_t t) { return t >= 0x0401 && t <= 0x0403; };
    // The mask drops the top bit, so 0x89B3 and 0x09B3 both give 0x0900 and replace each other.
    const auto bars = [](std::uint16_t t) { return (t & 0x7F00) == 0x0900; };
    return a == b || (intraday(a) && intraday(b)) || (bars(a) && bars(b));
}

}  // namespace

void Connection::Session::Subscribe(Subscription subscription) {
    const REQUESTHEAD& head = subscription.head;
    // Old entries go before the new one is added, or it would match itself and be erased.
    std::erase_if(subscriptions, [&head](const Subscription& s) {
        const bool samePane = s.head.paneRow == head.paneRow && s.head.paneColumn == head.paneColumn;
        return samePane && (s.head.pageId != head.pageId || SameSubscription(s.head.type, head.type));
    });
    subscriptions.push_back(std::move(subscription));
}

Connection::Connection(int fd, const Faults& faults, std::int64_t nowMs)
    : m_fd(fd), m_faults(faults), m_lastQueuedMs(nowMs) {}

Connection::~Connection() {
    if (m_fd >= 0) ::close(m_fd);
}

void Connection::Queue(std::vector<std::uint8_t> bytes, std::int64_t nowMs) {
    m_queuedBytes += bytes.size();
    // The delay is the same for every entry, so with a clock that does not run back the front
    // entry is due first and checking it alone is enough.
    m_out.push_back({nowMs + m_faults.delayMs, std::move(bytes), 0});
    m_lastQueuedMs = nowMs;
}

void Connection::SendMessage(const std::vector<std::uint8_t>& payload, std::int64_t nowMs) {
    if (m_closing) return;
    if (m_faults.garbageBetween) Queue(kGarbage, nowMs);
    Queue(FrameMessage(payload, RequestCheckByte(payload)), nowMs);
    ++m_messages;
    // The message that reaches the limit is already queued and still goes out; garbage and
    // keep-alives do not count.
    if (m_faults.closeAfterMessages > 0 && m_messages >= static_cast<std::uint64_t>(m_faults.closeAfterMessages))
        m_closing = true;
}

void Connection::SendKeepAlive(std::int64_t nowMs) {
    if (!m_closing) Queue({kKeepAliveByte}, nowMs);
}

void Connection::SendRaw(std::vector<std::uint8_t> bytes, std::int64_t nowMs) {
    if (!m_closing) Queue(std::move(bytes), nowMs);
}

bool Connection::HasDueOutput(std::int64_t nowMs) const { return !m_out.empty() && m_out.front().dueMs <= nowMs; }

bool Connection::Flush(std::int64_t nowMs) {
    while (HasDueOutput(nowMs)) {
        Pending& p = m_out.front();
        while (p.written < p.bytes.size()) {
            const std::size_t chunk = m_faults.splitWrites ? 1 : p.bytes.size() - p.written;
            const ssize_t n = ::send(m_fd, p.bytes.data() + p.written, chunk, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            // A full socket is not a failure: the entry stays in front and the next flush resumes
            // at its written offset.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n <= 0) return false;
            p.written += static_cast<std::size_t>(n);
            m_queuedBytes -= static_cast<std::size_t>(n);
        }
        m_out.pop_front();
    }
    return true;
}

void Connection::Abort() {
    // With an empty queue and the closing flag set, Finished is true at once.
    m_out.clear();
    m_queuedBytes = 0;
    m_closing = true;
}

bool Connection::StuckOverQueue(std::size_t cap, std::int64_t graceMs, std::int64_t nowMs) {
    if (m_queuedBytes <= cap) {
        m_overQueueSinceMs = -1;
        return false;
    }
    // Only the first call over the cap sets the start; falling back to the cap resets it, so
    // separate short peaks do not add up.
    if (m_overQueueSinceMs < 0) m_overQueueSinceMs = nowMs;
    return nowMs - m_overQueueSinceMs > graceMs;
}

}  // namespace qs
