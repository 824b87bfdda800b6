#pragma once
// A small blocking client that speaks the framing, for the server's tests. It
// reads the stream on its own terms (not through the server's reader), skips
// junk between messages and reports keep-alive bytes as they come.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TestClient {
public:
    struct Message {
        bool keepAlive = false;
        std::vector<std::uint8_t> payload;
    };

    TestClient() = default;
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool Connect(const std::string& host, std::uint16_t port = 8001);
    bool SendFramed(const std::vector<std::uint8_t>& bytes);
    bool SendRequest(const std::vector<std::uint8_t>& payload);
    bool Login(const std::string& name, const std::string& password);

    // The next message or keep-alive; nothing on timeout or close.
    std::optional<Message> Read(int timeoutMs = 5000);
    // The next message that is not a keep-alive.
    std::optional<std::vector<std::uint8_t>> ReadPayload(int timeoutMs = 5000);
    // Whether the server closed the connection (waits up to timeoutMs).
    bool WaitClosed(int timeoutMs = 5000);
    // Whether bytes wait to be read right now.
    bool HasPending();
    std::size_t SkippedBytes() const { return m_skipped; }

private:
    bool ReadByte(std::uint8_t& out, int timeoutMs);
    bool ReadExact(std::uint8_t* out, std::size_t n, int timeoutMs);

    int m_fd = -1;
    std::size_t m_skipped = 0;
};
