// One client cannot stop the server for the others: not by flooding it with
// bytes, not by never reading what it asked for, not by using up the file
// descriptors.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "QuoteReplies.h"
#include "Replies.h"
#include "ServerFixture.h"
#include "session/ByteWriter.h"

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

// A quote request of count stock keys for the pane (row, column).
std::vector<std::uint8_t> StockRequest(const qs::Universe& u, std::uint8_t row, std::uint8_t column, std::size_t count) {
    REQUESTHEAD head;
    head.type = qs::kQuoteRequest;
    head.sequence = 40;
    head.count = static_cast<std::uint16_t>(count);
    head.paneRow = row;
    head.paneColumn = column;
    head.pageId = 3;
    ByteWriter out;
    out.Record(head);
    const std::size_t first = u.Boards(0x10)[1].first;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& c = u.Contracts()[first + i];
        CONTRACTKEY key;
        key.market = c.market;
        std::memcpy(key.code, c.code.data(), c.code.size());
        out.Record(key);
    }
    return out.Take();
}

int OpenDescriptors() {
    int n = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (dir && ::readdir(dir)) ++n;
    if (dir) ::closedir(dir);
    return n;
}

double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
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

TEST_F(ServerFixture, AClientThatNeverReadsIsCappedAndThenClosed) {
    options.maxQueuedBytes = 1 << 20;  // above what the 300 replies take
    options.overQueueMs = 5000;
    StartServer();
    const qs::Universe universe(options.seed, options.clockStart);
    auto reader = LoggedIn(kSecondUser);
    ASSERT_TRUE(reader->SendRequest(StockRequest(universe, 0, 0, 20)));
    auto sleeper = LoggedIn();
    // 300 subscriptions of 40 stocks each; their pushes are about 1 MB a second.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(sleeper->SendRequest(StockRequest(universe, std::uint8_t(i / 20), std::uint8_t(i % 20), 40)));
    SettleServer();
    std::size_t most = 0;
    bool closed = false;
    int pushesRead = 0;
    for (int second = 0; second < 40 && !closed; ++second) {
        server->GetClock().Advance(1);
        SettleServer();
        server->Call([&](qs::Server& s) {
            most = std::max(most, s.QueuedBytes());
            closed = s.ConnectionCount() == 1;
        });
        while (reader->HasPending()) {
            const auto m = reader->Read(100);
            pushesRead += m && !m->keepAlive && TypeOf(m->payload) == qs::kQuotePush ? 1 : 0;
        }
    }
    EXPECT_TRUE(closed) << "the connection that stopped reading is closed";
    // Over the cap pushes wait; what was queued before it stays, one round of pushes at most.
    EXPECT_LT(most, 2 * options.maxQueuedBytes) << most;
    EXPECT_GT(pushesRead, 10) << "the client that reads is served all along";
    EXPECT_TRUE(sleeper->WaitClosed(20000));
}

TEST_F(ServerFixture, AClientThatAsksAndNeverReadsIsClosedAtTwiceTheCap) {
    options.maxQueuedBytes = 256 * 1024;
    options.overQueueMs = 3600 * 1000;  // only the hard limit can act here
    StartServer();
    auto sleeper = LoggedIn();
    auto request = BuildStandardRequest(qs::kContractList, 1, 0);
    request.resize(sizeof(REQUESTHEAD) + 4, 0);  // stamp 0: the whole list, about 160 KB each time
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(sleeper->SendRequest(request));
    std::size_t most = 0, connections = 1;
    for (int i = 0; i < 100 && connections != 0; ++i) {
        SettleServer();
        server->Call([&](qs::Server& s) {
            most = std::max(most, s.QueuedBytes());
            connections = s.ConnectionCount();
        });
    }
    EXPECT_EQ(connections, 0u);
    EXPECT_LT(most, 2 * options.maxQueuedBytes + 200 * 1024) << most;
}

TEST_F(ServerFixture, OutOfDescriptorsTheServerPausesAcceptingAndGoesOnServing) {
    StartServer();
    auto served = LoggedIn();
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = static_cast<rlim_t>(OpenDescriptors() + 64);
    ASSERT_LT(low.rlim_cur, saved.rlim_cur);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> dummies;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) dummies.push_back(fd);
    ASSERT_EQ(errno, EMFILE);
    ::close(dummies.back());  // room for the client's own socket, none for the server's side
    dummies.pop_back();
    auto waiting = Connect();  // the kernel completes it; the server cannot accept it

    const double cpuBefore = ProcessCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    EXPECT_LT(cpu, 0.4) << "the server spins on a listener it cannot accept from";
    const long long ms = TimeReply(*served, qs::kServerBlock, qs::kServerBlock);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 2000) << "the connections it has are served";

    for (int fd : dummies) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(waiting->Login(kSecondUser, kPassword)) << "accepting resumes once descriptors are free";
}
