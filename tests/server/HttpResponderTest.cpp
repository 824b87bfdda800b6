// The HTTP responder: the news image by GET, errors for the rest, and
// loopback addresses only.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "HttpResponder.h"
#include "Options.h"
#include "support/Loopback.h"

namespace {

// Sends one request over a connection of its own and returns whatever comes back until the other
// side closes. The caller is blocked meanwhile, so the responder has to be polled from another
// thread. A failed connect gives an empty string, which the callers' checks on the answer then
// report.
std::string Exchange(const std::string& host, std::uint16_t port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return {};
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    // An answer may arrive in several pieces, so reading goes on until the connection ends. Five
    // seconds of silence or a poll error also end the loop, and what was received by then is
    // returned.
    while (::poll(&p, 1, 5000) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return answer;
}

}  // namespace

TEST(HttpResponder, ServesTheNewsImageAndRefusesTheRest) {
    const std::string host = LoopbackForTest("http.");
    qs::HttpResponder http;
    const auto gif = qs::NewsBannerGif();
    http.Serve("/images/index_03.gif", "image/gif", gif);
    std::string error;
    ASSERT_TRUE(http.Start(host, 8080, &error)) << error;
    std::atomic<bool> stop{false};
    // The responder does its work inside Poll, and this thread is busy in Exchange, so the polling
    // needs a thread of its own. The short wait lets it notice the stop flag soon.
    std::thread loop([&] {
        while (!stop) http.Poll(10);
    });
    const std::string ok = Exchange(host, 8080, "GET /images/index_03.gif HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string missing = Exchange(host, 8080, "GET /etc/passwd HTTP/1.1\r\n\r\n");
    const std::string posted = Exchange(host, 8080, "POST /images/index_03.gif HTTP/1.1\r\n\r\n");
    // 9000 bytes without a line end never form a request; the responder must answer with an error
    // instead of waiting for more.
    const std::string junk = Exchange(host, 8080, std::string(9000, 'x'));
    stop = true;
    // Joined before the assertion below: a failing ASSERT leaves the test at once, and destroying
    // a thread that is still joinable ends the whole program.
    loop.join();
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " + std::to_string(gif.size()) +
                             "\r\nConnection: close\r\n\r\n";
    // The size must be right before the answer is cut up, because substr throws when its start
    // lies beyond the end.
    ASSERT_EQ(ok.size(), head.size() + gif.size());
    EXPECT_EQ(ok.substr(0, head.size()), head);
    EXPECT_EQ(ok.substr(head.size(), 6), "GIF89a");
    // A GIF ends with a semicolon byte, so this shows that the image arrived to its end.
    EXPECT_EQ(ok.back(), ';');
    // Searching backwards from position 0 can match only at the start, which makes this a test of
    // the prefix.
    EXPECT_EQ(missing.rfind("HTTP/1.0 404 ", 0), 0u);
    EXPECT_EQ(posted.rfind("HTTP/1.0 405 ", 0), 0u);
    EXPECT_EQ(junk.rfind("HTTP/1.0 400 ", 0), 0u);
}

TEST(HttpResponder, ListensOnLoopbackOnly) {
    std::string host;
    std::uint16_t port = 0;
    EXPECT_TRUE(qs::ParseHttpAddress("127.0.0.1:8080", host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 8080);
    // The refused forms are the wildcard address, a network address, port 0, a missing port, a
    // host name and a port that is no number.
    for (const char* bad : {"0.0.0.0:8080", "192.168.1.2:80", "127.0.0.1:0", "127.0.0.1", "localhost:80", "127.0.0.1:x"})
        EXPECT_FALSE(qs::ParseHttpAddress(bad, host, port)) << bad;
    qs::HttpResponder http;
    // Start checks the address itself, so a caller that skips the parser cannot open a public port
    // either.
    EXPECT_FALSE(http.Start("0.0.0.0", 8080));
    const auto line = qs::ParseCommandLine({"--http", "10.0.0.1:8080"});
    EXPECT_FALSE(line.error.empty());
    EXPECT_EQ(qs::ParseCommandLine({"--http", "127.9.9.9:81"}).options.httpPort, 81);
}
