// One client cannot stop the server for the others by flooding it with bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Replies.h"
#include "ServerFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

std::uint16_t TypeOf(const std::vector<std::uint8_t>& p) { return ByteReader(p).U16(0).value_or(0); }

// Milliseconds until the next reply of the type, or -1 when none comes in 5 s.
long long TimeReply(TestClient& client, std::uint16_t requestType, std::uint16_t replyType) {
    const auto start = Clock::now();
    if (!client.SendRequest(BuildStandardRequest(requestType, 9, 0))) return -1;
    for (;;) {
        const auto payload = client.ReadPayload();
        if (!payload) return -1;
        if (TypeOf(*payload) == replyType)
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }
}

}  // namespace

TEST_F(ServerFixture, AClientThatFloodsBytesDoesNotStarveTheOthers) {
    StartServer();
    auto quiet = LoggedIn();
    const int flood = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(flood, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options.port);
    ::inet_pton(AF_INET, options.host.c_str(), &address.sin_addr);
    ASSERT_EQ(::connect(flood, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const timeval sendTimeout{0, 200000};
    ::setsockopt(flood, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    std::atomic<bool> stop{false};
    std::atomic<long long> sent{0};
    std::thread flooder([&] {
        const std::vector<std::uint8_t> junk(1 << 16, 0);  // never a head: the reader skips it byte by byte
        while (!stop) {
            const ssize_t n = ::send(flood, junk.data(), junk.size(), MSG_NOSIGNAL);
            if (n > 0) sent += n;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 5; ++i) {
        const long long ms = TimeReply(*quiet, qs::kServerBlock, qs::kServerBlock);
        EXPECT_GE(ms, 0) << "no answer while another client floods";
        EXPECT_LT(ms, 2000) << "request " << i;
    }
    stop = true;
    flooder.join();
    ::close(flood);
    EXPECT_GT(sent.load(), 1 << 20) << "the flood kept going meanwhile";
}
