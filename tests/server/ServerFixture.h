#pragma once
// A running in-process server with a manual clock and one known user, on a
// loopback address of its own (derived from the test's name), so tests that
// CTest runs in parallel never share a port.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ServerThread.h"
#include "TestClient.h"
#include "UserStore.h"
#include "session/ByteReader.h"
#include "session/Framing.h"
#include "tables/QuoteRecords.h"
#include "support/Loopback.h"


inline std::filesystem::path MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qs-test-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// The key of a contract of the universe.
inline CONTRACTKEY KeyOf(const qs::Instrument& c) {
    CONTRACTKEY key;
    key.market = c.market;
    std::memcpy(key.code, c.code.data(), std::min<std::size_t>(c.code.size(), sizeof key.code));
    return key;
}

class ServerFixture : public ::testing::Test {
protected:
    static constexpr const char* kUser = "trader";
    static constexpr const char* kPassword = "s3cret-pw";
    static constexpr const char* kSecondUser = "analyst";

    void SetUp() override {
        m_folder = MakeTempFolder();
        qs::UserStore users;
        ASSERT_TRUE(users.Add(kUser, kPassword, qs::UserStore::Limits::Minimum));
        ASSERT_TRUE(users.Add(kSecondUser, kPassword, qs::UserStore::Limits::Minimum));
        ASSERT_TRUE(users.Save((m_folder / "users.txt").string()));
        options.host = LoopbackForTest();
        options.usersFile = (m_folder / "users.txt").string();
        options.manualClock = true;
        options.clockStart = *qs::ParseClock("2026-12-18T10:30:00");
    }

    void TearDown() override {
        server.reset();
        std::filesystem::remove_all(m_folder);
    }

    // Starts the server with the options as the test has set them.
    void StartServer() {
        server = std::make_unique<qs::ServerThread>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }

    std::unique_ptr<TestClient> Connect() {
        auto client = std::make_unique<TestClient>();
        EXPECT_TRUE(client->Connect(options.host));
        return client;
    }

    std::unique_ptr<TestClient> LoggedIn(const char* user = kUser) {
        auto client = Connect();
        EXPECT_TRUE(client->Login(user, kPassword));
        return client;
    }

    // The key of a contract, and of a contract of the server's universe.
    static CONTRACTKEY KeyOf(const qs::Instrument& c) { return ::KeyOf(c); }
    CONTRACTKEY KeyOf(std::size_t contract) {
        CONTRACTKEY key;
        server->Call([&](qs::Server& s) { key = KeyOf(s.GetUniverse().Contracts()[contract]); });
        return key;
    }

    // The next payload of a type and number, reading past the others (none
    // within 80 payloads, or when the connection ends).
    std::optional<std::vector<std::uint8_t>> Await(TestClient& client, std::uint16_t type, std::uint16_t sequence) {
        for (int i = 0; i < 80; ++i) {
            auto p = client.ReadPayload();
            if (!p) return std::nullopt;
            const ByteReader in(*p);
            if (in.U16(0) == type && in.U16(2) == sequence) return p;
        }
        return std::nullopt;
    }

    // Lets the server run through at least one whole poll.
    void SettleServer() {
        server->Call([](qs::Server&) {});
        server->Call([](qs::Server&) {});
    }

    // Waits until every login the server received has had its password checked.
    void WaitForChecks() {
        for (std::size_t pending = 1; pending != 0;) {
            SettleServer();
            server->Call([&](qs::Server& s) { pending = s.PendingChecks(); });
        }
    }

    qs::Options options;
    std::unique_ptr<qs::ServerThread> server;
    std::filesystem::path m_folder;
};
