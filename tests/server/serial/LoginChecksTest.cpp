// Passwords are checked on the verifier's threads: a burst of logins with real
// Argon2 hashes leaves the logged-in clients served, takes about as long as
// the checks over the pool, and costs no more memory than the pool's checks.
#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "Argon2Check.h"
#include "QuoteReplies.h"
#include "server/ServerFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kBurstPassword = "burst-pw-2026";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A status line of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::size_t StatusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(std::string(field) + ":", 0) == 0) return std::stoul(line.substr(line.find(':') + 1)) * 1024;
    return 0;
}

// Starts a new peak: VmHWM reads the highest resident size from here on.
bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

std::string InteractiveHash(const char* password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password, std::strlen(password), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return hash;
}

std::string BurstName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "burst%03d", i);
    return name;
}

std::uint16_t TypeOf(const std::vector<std::uint8_t>& p) { return ByteReader(p).U16(0).value_or(0); }

class LoginChecksTest : public ServerFixture {
protected:
    static constexpr int kBurst = 200;

    // kBurst users sharing one real hash (making 200 would take as long as the test).
    void AddBurstUsers() {
        m_hash = InteractiveHash(kBurstPassword);
        ASSERT_FALSE(m_hash.empty());
        std::ofstream users(options.usersFile, std::ios::app);
        for (int i = 0; i < kBurst; ++i) users << BurstName(i) << '\t' << m_hash << '\n';
    }

    std::string m_hash;
};

}  // namespace

TEST_F(LoginChecksTest, ABurstOfRealLoginsNeverStallsALoggedInClient) {
    AddBurstUsers();
    // One check, as a worker makes it: its time, and the memory it adds at its peak.
    std::vector<double> times;
    std::size_t checkMemory = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ResetPeak());
        const std::size_t before = StatusBytes("VmRSS");
        bool right = false;
        std::thread worker([&] {  // a fresh worker: its thread and its hash memory are new
            qs::Argon2Check check;
            const auto start = Clock::now();
            right = check.Verify(m_hash, kBurstPassword) == true;
            times.push_back(Ms(Clock::now() - start));
        });
        worker.join();
        ASSERT_TRUE(right);
        checkMemory = std::max(checkMemory, StatusBytes("VmHWM") - before);
    }
    std::sort(times.begin(), times.end());
    const double checkMs = times[1];
    ASSERT_GE(checkMemory, std::size_t{crypto_pwhash_MEMLIMIT_INTERACTIVE}) << "a real hash was checked";

    StartServer();
    std::size_t pool = 0;
    server->Call([&](qs::Server& s) { pool = s.VerifyThreads(); });
    ASSERT_GE(pool, 1u);
    ASSERT_LE(pool, std::max(1u, std::thread::hardware_concurrency()));
    auto served = LoggedIn();
    std::vector<std::unique_ptr<TestClient>> burst;
    for (int i = 0; i < kBurst; ++i) burst.push_back(Connect());
    for (std::size_t n = 0; n != kBurst + 1u;) {
        SettleServer();
        server->Call([&](qs::Server& s) { n = s.ConnectionCount(); });
    }

    std::atomic<bool> go{false}, done{false};
    int accepted = 0;
    double burstMs = 0;
    std::thread logins([&] {
        while (!go) std::this_thread::yield();
        const auto start = Clock::now();
        for (int i = 0; i < kBurst; ++i) burst[i]->SendFramed(*BuildLoginFrame(BurstName(i), kBurstPassword));
        for (int i = 0; i < kBurst; ++i) accepted += burst[i]->ReadPayload(120000) == std::vector<std::uint8_t>{0, 0, 0};
        burstMs = Ms(Clock::now() - start);
        done = true;
    });
    ASSERT_TRUE(ResetPeak());
    const std::size_t startSize = StatusBytes("VmRSS");
    go = true;
    double slowest = 0;
    int answered = 0;
    for (std::uint16_t sequence = 1; !done; ++sequence) {
        const auto start = Clock::now();
        // A small answer: what the client asks for is not what the test measures.
        const bool sent = served->SendRequest(BuildStandardRequest(qs::kQuoteRequest, sequence, 1));
        const auto reply = served->ReadPayload(2000);
        if (!sent || !reply) {
            ADD_FAILURE() << "no answer during the burst";
            break;
        }
        EXPECT_EQ(TypeOf(*reply), qs::kQuoteRequest);
        const double ms = Ms(Clock::now() - start);
        slowest = std::max(slowest, ms);
        ++answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    logins.join();
    const std::size_t peak = StatusBytes("VmHWM");

    EXPECT_EQ(accepted, kBurst);
    EXPECT_LT(slowest, 100.0) << "a logged-in client waited for the checks";
    EXPECT_GT(answered, 10);
    const double bound = 1.5 * kBurst * checkMs / static_cast<double>(pool);
    EXPECT_LT(burstMs, bound) << "one check " << checkMs << " ms, pool " << pool;
    EXPECT_LT(peak, startSize + pool * checkMemory)
        << "start " << startSize << ", peak " << peak << ", one check " << checkMemory;
}

TEST_F(LoginChecksTest, AConnectionThatClosesWhileItsCheckRunsIsDroppedWhenItEnds) {
    AddBurstUsers();
    StartServer();
    {
        auto leaving = Connect();
        ASSERT_TRUE(leaving->SendFramed(*BuildLoginFrame(BurstName(0), kBurstPassword)));
        SettleServer();
    }  // closed before its check can be done
    WaitForChecks();
    SettleServer();
    std::size_t connections = 1, loggedIn = 1;
    server->Call([&](qs::Server& s) {
        connections = s.ConnectionCount();
        loggedIn = s.LoggedInCount();
    });
    EXPECT_EQ(connections, 0u);
    EXPECT_EQ(loggedIn, 0u) << "a closed connection is never logged in";
    auto again = Connect();
    EXPECT_TRUE(again->Login(BurstName(0), kBurstPassword)) << "the name is free: no duplicate login";
}

TEST_F(LoginChecksTest, WhatFollowsALoginIsAnsweredInOrderOnceItsCheckIsDone) {
    AddBurstUsers();
    StartServer();
    auto client = Connect();
    // The login frame, a request and a notice in one write, behind a slow check.
    std::vector<std::uint8_t> bytes = *BuildLoginFrame(BurstName(1), kBurstPassword);
    for (std::uint16_t sequence : {5, 6}) {
        const auto request = FrameRequest(BuildStandardRequest(qs::kServerBlock, sequence, 0));
        bytes.insert(bytes.end(), request.begin(), request.end());
    }
    ASSERT_TRUE(client->SendFramed(bytes));
    EXPECT_EQ(client->ReadPayload(), (std::vector<std::uint8_t>{0, 0, 0}));
    for (std::uint16_t sequence : {5, 6}) {
        const auto reply = client->ReadPayload();
        ASSERT_TRUE(reply);
        EXPECT_EQ(TypeOf(*reply), qs::kServerBlock);
        EXPECT_EQ(ByteReader(*reply).U16(2), sequence);
    }
    // A wrong password behind the same slow check is refused and may try again.
    auto wrong = Connect();
    ASSERT_TRUE(wrong->SendFramed(*BuildLoginFrame(BurstName(2), "not-it")));
    const auto refusal = wrong->ReadPayload();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(ByteReader(*refusal).Text(1, 100), qs::Server::kRefused);
    EXPECT_TRUE(wrong->Login(BurstName(2), kBurstPassword));
}
