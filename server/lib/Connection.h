#pragma once
// One client of the server: its socket, the reader of what it sends, the
// queue of what goes back, and its session. The fault switches that concern
// the bytes on the wire (splitting, garbage, delays, closing after N
// messages) act here, so every reply meets them the same way.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "FrameReader.h"
#include "Options.h"
#include "session/WireRecords.h"

namespace qs {

class Connection {
public:
    // A request whose data is pushed until the same page asks again, its
    // pane shows another page, or 0x5000 stops everything.
    struct Subscription {
        REQUESTHEAD head;
        std::vector<std::size_t> contracts;  // by row; kNoContract for a key that named none
        std::vector<std::uint32_t> sent;     // by row: the quote version last sent
        std::int64_t nextPushMs = 0;
    };
    static constexpr std::size_t kNoContract = static_cast<std::size_t>(-1);

    struct Session {
        bool loggedIn = false;
        std::string user;
        std::vector<Subscription> subscriptions;  // 0x5000 clears them
        // A login whose password is being checked: its ticket with the
        // verifier (0: none), the name it gave, and what the client sent
        // meanwhile, answered in order once the check is done.
        std::uint64_t pendingCheck = 0;
        std::string pendingUser;
        std::deque<std::vector<std::uint8_t>> held;
        std::int32_t newsSerialSent = -1;         // the newest title it has; -1: none pushed yet
        // Bars already sent per page, pane, contract, period and series.
        std::map<std::string, std::size_t> barCursors;
        // The packets of an after-hours transfer still to send, in order.
        std::deque<std::vector<std::uint8_t>> transfer;

        // Replaces what the pane asked for before: everything of another page
        // there, and the same request type of the same page.
        void Subscribe(Subscription subscription);
    };

    Connection(int fd, const Faults& faults, std::int64_t nowMs);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Fd() const { return m_fd; }
    FrameReader& Reader() { return m_reader; }
    Session& GetSession() { return m_session; }
    const Session& GetSession() const { return m_session; }

    // Frames and queues one message; dropped once the connection is closing.
    void SendMessage(const std::vector<std::uint8_t>& payload, std::int64_t nowMs);
    void SendKeepAlive(std::int64_t nowMs);
    // Bytes that go out as they are (the huge-length fault's head).
    void SendRaw(std::vector<std::uint8_t> bytes, std::int64_t nowMs);

    bool HasDueOutput(std::int64_t nowMs) const;
    // Writes what is due; false when the peer is gone.
    bool Flush(std::int64_t nowMs);
    void CloseAfterFlush() { m_closing = true; }
    // Drops what is queued and closes at once: the peer does not read.
    void Abort();
    bool Finished() const { return m_closing && m_out.empty(); }
    // Bytes queued and not yet written.
    std::size_t QueuedBytes() const { return m_queuedBytes; }
    // Whether the queue has stayed above cap for longer than graceMs; call
    // after every flush, so the time over the cap is measured from the first
    // flush that left it there.
    bool StuckOverQueue(std::size_t cap, std::int64_t graceMs, std::int64_t nowMs);
    bool Closing() const { return m_closing; }
    std::int64_t LastQueuedMs() const { return m_lastQueuedMs; }
    std::uint64_t MessagesSent() const { return m_messages; }

private:
    struct Pending {
        std::int64_t dueMs = 0;
        std::vector<std::uint8_t> bytes;
        std::size_t written = 0;
    };
    void Queue(std::vector<std::uint8_t> bytes, std::int64_t nowMs);

    int m_fd = -1;
    Faults m_faults;
    FrameReader m_reader;
    Session m_session;
    std::deque<Pending> m_out;
    bool m_closing = false;
    std::size_t m_queuedBytes = 0;
    std::int64_t m_overQueueSinceMs = -1;  // -1 while the queue is within its cap
    std::int64_t m_lastQueuedMs = 0;
    std::uint64_t m_messages = 0;
};

}  // namespace qs
