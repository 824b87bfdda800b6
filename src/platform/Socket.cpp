#include "platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <chrono>

#include "platform/Wnd.h"

namespace platform {

namespace {

WPARAM NextSocketId() {
    static WPARAM next = 0;
    return ++next;
}

bool SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Waits for `events` on fd; false on timeout or error.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0;
    }
}

int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

std::optional<std::string> ResolveIPv4(const std::string& host) {
    if (host.empty()) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    if (!ok) return std::nullopt;
    return std::string(text);
}

Socket::Socket() = default;

Socket::~Socket() { Close(); }

bool Socket::Create() {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    id_ = NextSocketId();
    closeReported_ = false;
    return true;
}

bool Socket::SetNoLinger() {
    if (fd_ < 0) return false;
    const linger off{0, 0};
    return ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &off, sizeof off) == 0;
}

bool Socket::Connect(const std::string& address, std::uint16_t port, int timeoutMs) {
    if (fd_ < 0) return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) return false;
    if (!SetNonBlocking(fd_)) return false;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) return false;
        if (!WaitFor(fd_, POLLOUT, timeoutMs)) return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
    }
    const int yes = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    return true;
}

bool Socket::AsyncSelect(Wnd* wnd, UINT msg, UINT events) {
    if (fd_ < 0 || !wnd) return false;
    target_ = wnd;
    message_ = msg;
    events_ = events;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { OnReadable(); });
    notifier_->setEnabled((events & (FD_READ | FD_CLOSE)) != 0);
    return true;
}

void Socket::OnReadable() {
    // Quiet until the receiver has read: one queued read event at a time.
    notifier_->setEnabled(false);
    char byte = 0;
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        if (events_ & FD_READ) Post(FD_READ);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        notifier_->setEnabled(true);
        return;
    }
    // The end of the stream, or a broken one: reported once.
    if (!closeReported_ && (events_ & FD_CLOSE)) {
        closeReported_ = true;
        Post(FD_CLOSE);
    }
}

void Socket::Post(UINT event) {
    if (target_) target_->PostMessage(message_, id_, LPARAM(event));
}

int Socket::Send(const void* data, std::size_t size) {
    if (fd_ < 0) return SOCKET_ERROR;
    const auto* bytes = static_cast<const char*>(data);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendTimeoutMs);
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(fd_, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLOUT, RemainingMs(deadline)))
            continue;
        return SOCKET_ERROR;
    }
    return int(sent);
}

int Socket::Recv(void* data, std::size_t size) {
    if (fd_ < 0) return SOCKET_ERROR;
    ssize_t n = 0;
    do {
        n = ::recv(fd_, data, size, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (notifier_ && n != 0) notifier_->setEnabled(true);
    if (n == 0 && !closeReported_ && (events_ & FD_CLOSE)) {
        closeReported_ = true;
        Post(FD_CLOSE);
    }
    return n < 0 ? SOCKET_ERROR : int(n);
}

void Socket::Close() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    target_ = nullptr;
    events_ = 0;
}

}  // namespace platform
