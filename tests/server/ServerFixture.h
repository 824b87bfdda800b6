#pragma once
// A running in-process server with a manual clock and one known user, on a
// loopback address of its own (derived from the test's name), so tests that
// CTest runs in parallel never share a port.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ServerThread.h"
#include "TestClient.h"
#include "UserStore.h"
#include "session/Framing.h"
#include "support/Loopback.h"


inline std::filesystem::path MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qs-test-XXXXXX").string();
    return ::mkdtemp(pattern.data());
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
