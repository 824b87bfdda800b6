#pragma once
// A TCP stream socket that reports to a window, the way the terminal's session
// expects: the connect blocks (bounded), then AsyncSelect makes the socket
// post (socket id, event) messages to a window. Read events are level-
// triggered: after a read event the socket stays quiet until Recv is called,
// and reports again while bytes remain, so reading a bounded chunk per event
// never stalls the stream. The end of the stream is reported once, as a close
// event, after everything the peer sent has been offered as read events.
//
// Sends never wait: what the kernel does not take at once goes to an output
// queue, drained whenever the socket can be written. A frame is queued whole
// or not at all, and the queue keeps the order, so the stream never carries
// half a frame followed by another. A connection whose queue cannot drain (it
// would grow past kMaxQueued, or nothing of it went out for kSendStallMs) is
// given up: the socket refuses every later send and reports a close event, so
// the owner closes it and connects again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Types.h"

class QSocketNotifier;
class QTimer;

namespace platform {

class Wnd;

// Socket events, as the low word of a socket message's long parameter.
constexpr UINT FD_READ = 0x01;
constexpr UINT FD_WRITE = 0x02;
constexpr UINT FD_OOB = 0x04;
constexpr UINT FD_ACCEPT = 0x08;
constexpr UINT FD_CONNECT = 0x10;
constexpr UINT FD_CLOSE = 0x20;

constexpr int SOCKET_ERROR = -1;

// The first IPv4 address of a host name ("10.0.0.1" resolves to itself), as
// dotted text; nothing when the name does not resolve.
std::optional<std::string> ResolveIPv4(const std::string& host);

class Socket {
public:
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kSendStallMs = 10000;
    static constexpr std::size_t kMaxQueued = 1u << 20;

    Socket();
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // A new TCP stream socket (closing one held before); false on failure.
    bool Create();
    bool IsOpen() const { return fd_ >= 0; }
    // Identifies this opening of the socket in its messages, so an event
    // queued for a socket since closed is recognised as stale. Never reused.
    WPARAM Id() const { return id_; }

    // Closes at once on Close instead of lingering over unsent bytes.
    bool SetNoLinger();
    // Connects to an IPv4 address, waiting at most timeoutMs.
    bool Connect(const std::string& address, std::uint16_t port, int timeoutMs = kConnectTimeoutMs);
    // From now on posts `msg` (wParam Id(), lParam the event) to `wnd` for
    // the events of `events` (FD_READ and FD_CLOSE are reported; the others
    // need no report on a connected stream).
    bool AsyncSelect(Wnd* wnd, UINT msg, UINT events);

    // Sends the bytes, or queues what the kernel does not take yet, without
    // waiting: size, or SOCKET_ERROR when nothing of them will be sent (no
    // connection, a broken one, or one given up as unable to drain).
    int Send(const void* data, std::size_t size);
    // Bytes accepted by Send that the kernel has not taken yet.
    std::size_t Queued() const { return queue_.size() - queueStart_; }
    // Reads what is there, at most size bytes, without waiting: the byte
    // count, 0 at the end of the stream, SOCKET_ERROR when nothing is there or
    // on an error. Re-arms the read event.
    int Recv(void* data, std::size_t size);
    void Close();

private:
    void OnReadable();
    void OnWritable();
    // Hands the kernel what it takes of the queue; false on a broken connection.
    bool Drain();
    // Gives the connection up: nothing more is sent, and the owner hears a close.
    void GiveUp();
    void Post(UINT event);

    int fd_ = -1;
    WPARAM id_ = 0;
    Wnd* target_ = nullptr;
    UINT message_ = 0;
    UINT events_ = 0;
    bool closeReported_ = false;
    bool givenUp_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::uint8_t> queue_;   // accepted bytes; those before queueStart_ are sent
    std::size_t queueStart_ = 0;
    std::unique_ptr<QSocketNotifier> writeNotifier_;  // enabled while the queue holds bytes
    std::unique_ptr<QTimer> stallTimer_;              // runs while the queue holds bytes, restarted on progress
};

}  // namespace platform
