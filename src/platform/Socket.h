#pragma once
// A TCP stream socket that reports to a window, the way the terminal's session
// expects: the connect blocks (bounded), then AsyncSelect makes the socket
// post (socket id, event) messages to a window. Read events are level-
// triggered: after a read event the socket stays quiet until Recv is called,
// and reports again while bytes remain, so reading a bounded chunk per event
// never stalls the stream. The end of the stream is reported once, as a close
// event, after everything the peer sent has been offered as read events.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Types.h"

class QSocketNotifier;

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
    static constexpr int kSendTimeoutMs = 10000;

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

    // Sends every byte (a partial send is finished, waiting for room at most
    // kSendTimeoutMs in all); the byte count, or SOCKET_ERROR.
    int Send(const void* data, std::size_t size);
    // Reads what is there, at most size bytes, without waiting: the byte
    // count, 0 at the end of the stream, SOCKET_ERROR when nothing is there or
    // on an error. Re-arms the read event.
    int Recv(void* data, std::size_t size);
    void Close();

private:
    void OnReadable();
    void Post(UINT event);

    int fd_ = -1;
    WPARAM id_ = 0;
    Wnd* target_ = nullptr;
    UINT message_ = 0;
    UINT events_ = 0;
    bool closeReported_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace platform
