// The socket's sends against a real peer on a loopback address: they never
// wait, keep the order, and a queue that cannot drain ends in a close event.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/Application.h"
#include "platform/Socket.h"
#include "platform/Wnd.h"
#include "support/Loopback.h"

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr UINT kSocketMsg = WM_USER + 7;

// Logs the socket events posted to it.
class EventWnd : public Wnd {
public:
    std::vector<LPARAM> events;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kSocketMsg) {
            events.push_back(lParam);
            return 0;
        }
        return Wnd::WindowProc(msg, wParam, lParam);
    }
};

// The peer: it listens with a small receive buffer, so a peer that stops
// reading fills the path after a few hundred kilobytes.
class Peer {
public:
    explicit Peer(const std::string& host) : host_(host) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
        socklen_t length = sizeof a;
        listening_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener_, 1) == 0 &&
                     ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) == 0;
        port_ = ntohs(a.sin_port);
    }
    ~Peer() {
        if (client_ >= 0) ::close(client_);
        ::close(listener_);
    }
    bool Listening() const { return listening_; }
    const std::string& Host() const { return host_; }
    std::uint16_t Port() const { return port_; }
    bool Accept() {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        client_ = ::accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }
    // Reads until `want` bytes came or nothing more comes for `quietSeconds`,
    // running the event loop meanwhile so the socket under test can drain.
    Bytes ReadAll(std::size_t want, double quietSeconds) {
        Bytes out;
        auto lastByte = Clock::now();
        while (out.size() < want && Clock::now() - lastByte < std::chrono::duration<double>(quietSeconds)) {
            Application::PumpEvents(0.001);
            std::uint8_t b[65536];
            const ssize_t n = ::recv(client_, b, sizeof b, MSG_DONTWAIT);
            if (n == 0) break;
            if (n > 0) {
                out.insert(out.end(), b, b + n);
                lastByte = Clock::now();
            }
        }
        return out;
    }

private:
    std::string host_;
    int listener_ = -1;
    int client_ = -1;
    bool listening_ = false;
    std::uint16_t port_ = 0;
};

// A chunk whose bytes tell its number and position, so a reordering or a cut
// shows in a comparison.
Bytes Chunk(int number, std::size_t size) {
    Bytes c(size);
    for (std::size_t i = 0; i < size; ++i) c[i] = std::uint8_t(number * 31 + i / 251);
    return c;
}

class SocketSend : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(peer.Listening());
        ASSERT_TRUE(wnd.Create(nullptr, Rect{0, 0, 10, 10}, WS_POPUP));
        ASSERT_TRUE(socket.Create());
        ASSERT_TRUE(socket.Connect(peer.Host(), peer.Port(), 5000));
        ASSERT_TRUE(socket.AsyncSelect(&wnd, kSocketMsg, FD_READ | FD_CLOSE));
        ASSERT_TRUE(peer.Accept());
    }

    // Sends one chunk, which must come back at once.
    int SendChunk(int number) {
        const Bytes c = Chunk(number, kChunk);
        const auto start = Clock::now();
        const int result = socket.Send(c.data(), c.size());
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200)) << "a send waited for the peer";
        if (result == int(c.size())) sent.insert(sent.end(), c.begin(), c.end());
        return result;
    }
    // Sends chunks, without running the event loop, until one had to be queued.
    void FillThePath() {
        for (int i = 0; i < 2000 && socket.Queued() == 0; ++i) ASSERT_EQ(SendChunk(i), int(kChunk));
        ASSERT_GT(socket.Queued(), 0u) << "the path never filled";
    }
    bool CloseReported() const {
        for (LPARAM e : wnd.events)
            if (LOWORD(e) == FD_CLOSE) return true;
        return false;
    }

    static constexpr std::size_t kChunk = 60000;
    Peer peer{LoopbackForTest("socket.")};
    EventWnd wnd;
    Socket socket;
    Bytes sent;
};

}  // namespace

TEST_F(SocketSend, SendsNeverWaitAndEveryByteArrivesInOrderOnceThePeerReads) {
    FillThePath();
    const int queuedFrom = int(sent.size() / kChunk);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(SendChunk(queuedFrom + i), int(kChunk));
    EXPECT_GT(socket.Queued(), kChunk);

    const Bytes got = peer.ReadAll(sent.size(), 5);
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent) << "bytes lost or out of order";
    EXPECT_EQ(socket.Queued(), 0u);
    EXPECT_FALSE(CloseReported());
    // A drained connection goes on as before.
    ASSERT_EQ(SendChunk(9999), int(kChunk));
    EXPECT_EQ(peer.ReadAll(kChunk, 5), Chunk(9999, kChunk));
}

TEST_F(SocketSend, AQueueOverItsCapRefusesTheWholeChunkAndReportsAClose) {
    FillThePath();
    int result = 0;
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i) result = SendChunk(int(sent.size() / kChunk));
    ASSERT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(socket.Queued(), 0u) << "what was queued is dropped with the connection";
    Application::ProcessPendingEvents();
    EXPECT_TRUE(CloseReported());
    // Given up: later sends are refused, even small ones.
    const std::uint8_t one = 1;
    EXPECT_EQ(socket.Send(&one, 1), SOCKET_ERROR);

    // What reached the peer is the start of what was sent, and nothing after
    // a cut: no chunk ever follows a partial one.
    const Bytes got = peer.ReadAll(sent.size(), 1);
    ASSERT_LT(got.size(), sent.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.begin()));
}

TEST_F(SocketSend, AQueueThatMakesNoProgressForTheStallTimeIsGivenUp) {
    FillThePath();
    const auto start = Clock::now();
    while (!CloseReported() && Clock::now() - start < std::chrono::seconds(Socket::kSendStallMs / 1000 + 5))
        Application::PumpEvents(0.05);
    ASSERT_TRUE(CloseReported());
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(Socket::kSendStallMs - 500));
    EXPECT_EQ(socket.Queued(), 0u);
    const std::uint8_t one = 1;
    EXPECT_EQ(socket.Send(&one, 1), SOCKET_ERROR);
    const Bytes got = peer.ReadAll(sent.size(), 1);
    ASSERT_LT(got.size(), sent.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), sent.begin()));
}
