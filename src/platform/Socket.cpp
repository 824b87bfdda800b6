/*
 * Carries a TCP stream over a non-blocking POSIX socket and turns Qt readiness signals into
 * messages posted to a window. The calls go in the order Create, Connect, AsyncSelect, then Send
 * and Recv; Create begins with Close, so one object can be opened again and again. Outgoing bytes
 * go straight to the kernel while the queue is empty and otherwise wait for OnWritable to drain
 * them. Incoming data is only announced by OnReadable, and Recv takes it and re-arms the notifier.
 * OnReadable, Recv and GiveUp share closeReported_, so an opening posts at most one close event.
 */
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
#include <QTimer>

#include <cerrno>

#include "platform/Wnd.h"

namespace platform {

namespace {

// Counting starts at 1, so the initial id_ of 0 matches no opened socket.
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
        // A positive count also covers error and hang-up conditions, so true means only that
        // something happened; Connect reads SO_ERROR to learn the outcome.
        return n > 0;
    }
}

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Sends what the kernel takes now: the byte count, or -1 when the connection is broken.
ssize_t SendSome(int fd, const std::uint8_t* bytes, std::size_t size) {
    std::size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && WouldBlock(errno)) break;
        // Bytes taken in earlier rounds are not reported here; both callers lead to GiveUp, after
        // which the count no longer matters.
        return -1;
    }
    return ssize_t(sent);
}

}  // namespace

std::optional<std::string> ResolveIPv4(const std::string& host) {
    if (host.empty()) return std::nullopt;
    addrinfo hints{};
    // Asking for AF_INET only is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The text is made before the list is freed, because address points into it.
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
    // Reset here and not in Close, so each opening can report its own end.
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
    // Accepts dotted text only; a host name has to go through ResolveIPv4 first.
    if (::inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1) return false;
    // Set before connecting, so that connect returns EINPROGRESS and the wait can be bounded by
    // timeoutMs.
    if (!SetNonBlocking(fd_)) return false;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) return false;
        if (!WaitFor(fd_, POLLOUT, timeoutMs)) return false;
        // The socket turns writable when the attempt ends, whether it succeeded or failed; the
        // pending error tells which.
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
    // The end of the stream also shows up as readability, so FD_CLOSE alone needs the read
    // notifier too.
    notifier_->setEnabled((events & (FD_READ | FD_CLOSE)) != 0);
    return true;
}

void Socket::OnReadable() {
    // Quiet until the receiver has read: one queued read event at a time.
    notifier_->setEnabled(false);
    // Peeking at one byte tells data from the end of the stream and leaves that byte for Recv.
    char byte = 0;
    const ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        if (events_ & FD_READ) Post(FD_READ);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        // A false alarm posts nothing, so no Recv would follow to re-arm the notifier.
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
    if (fd_ < 0 || givenUp_) return SOCKET_ERROR;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t sent = 0;
    // Bytes already waiting go first; only with none may the kernel take these now.
    if (Queued() == 0) {
        const ssize_t n = SendSome(fd_, bytes, size);
        if (n < 0) {
            GiveUp();
            return SOCKET_ERROR;
        }
        // If the kernel takes 600 of 1000 bytes, the other 400 are queued and Send still returns
        // 1000.
        sent = std::size_t(n);
        if (sent == size) return int(size);
    }
    if (Queued() + (size - sent) > kMaxQueued) {
        // The peer has stopped taking what we send: more would only pile up.
        GiveUp();
        return SOCKET_ERROR;
    }
    const bool wasEmpty = Queued() == 0;
    queue_.insert(queue_.end(), bytes + sent, bytes + size);
    if (!writeNotifier_) {
        writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
        QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] { OnWritable(); });
    }
    writeNotifier_->setEnabled(true);
    if (!stallTimer_) {
        stallTimer_ = std::make_unique<QTimer>();
        stallTimer_->setSingleShot(true);
        QObject::connect(stallTimer_.get(), &QTimer::timeout, [this] {
            if (Queued() > 0) GiveUp();
        });
    }
    // Started only when the queue stops being empty: restarting on each Send would let a busy
    // sender keep postponing the stall limit.
    if (wasEmpty) stallTimer_->start(kSendStallMs);
    return int(size);
}

void Socket::OnWritable() {
    const std::size_t before = Queued();
    if (!Drain()) {
        GiveUp();
        return;
    }
    if (Queued() == 0) {
        writeNotifier_->setEnabled(false);
        stallTimer_->stop();
    } else if (Queued() < before) {
        // Only bytes that actually left earn the connection another kSendStallMs.
        stallTimer_->start(kSendStallMs);
    }
}

bool Socket::Drain() {
    const ssize_t n = SendSome(fd_, queue_.data() + queueStart_, Queued());
    if (n < 0) return false;
    queueStart_ += std::size_t(n);
    if (queueStart_ == queue_.size()) {
        queue_.clear();
        // With 1000 bytes held and 600 sent, the front 600 are erased and 400 move down. Waiting
        // until more than half is sent means an erase moves fewer bytes than it removes.
        queueStart_ = 0;
    } else if (queueStart_ > queue_.size() / 2) {
        // Keeps the queue from holding sent bytes without bound.
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(queueStart_));
        queueStart_ = 0;
    }
    return true;
}

// Runs inside the signals of writeNotifier_ and stallTimer_, so it switches them off and leaves
// destroying them to Close. The descriptor stays open until then.
void Socket::GiveUp() {
    givenUp_ = true;
    queue_.clear();
    queue_.shrink_to_fit();
    queueStart_ = 0;
    if (writeNotifier_) writeNotifier_->setEnabled(false);
    if (stallTimer_) stallTimer_->stop();
    if (!closeReported_ && (events_ & FD_CLOSE)) {
        closeReported_ = true;
        Post(FD_CLOSE);
    }
}

// The size must be above 0, since a zero-byte read returns 0, which is taken here as the end of
// the stream.
int Socket::Recv(void* data, std::size_t size) {
    if (fd_ < 0) return SOCKET_ERROR;
    ssize_t n = 0;
    do {
        n = ::recv(fd_, data, size, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // Errors re-arm as well, so OnReadable can look at the socket again; at the end of the stream
    // the notifier stays off, or it would fire endlessly.
    if (notifier_ && n != 0) notifier_->setEnabled(true);
    if (n == 0 && !closeReported_ && (events_ & FD_CLOSE)) {
        closeReported_ = true;
        Post(FD_CLOSE);
    }
    return n < 0 ? SOCKET_ERROR : int(n);
}

void Socket::Close() {
    // The notifiers go before the descriptor is closed, so Qt never watches a number the system
    // may hand out again.
    notifier_.reset();
    writeNotifier_.reset();
    stallTimer_.reset();
    queue_.clear();
    queue_.shrink_to_fit();
    queueStart_ = 0;
    givenUp_ = false;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    target_ = nullptr;
    events_ = 0;
}

}  // namespace platform
