/*
 * Sends framed bytes to the server and reads its stream back one byte at a time, polling before
 * each recv so that a wait ends. Connect has to succeed before the sends and reads, which use m_fd
 * as it is. Read turns the stream into messages, and ReadPayload and Login build on it. WaitClosed
 * throws away what it receives, so it belongs at the end of a conversation.
 */
#include "TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "session/Framing.h"

TestClient::~TestClient() {
    if (m_fd >= 0) ::close(m_fd);
}

bool TestClient::Connect(const std::string& host, std::uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool TestClient::SendFramed(const std::vector<std::uint8_t>& bytes) {
    // A partial send counts as failure and is not resumed. MSG_NOSIGNAL turns a write to a closed
    // connection into an error return; otherwise SIGPIPE would end the test process.
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

bool TestClient::SendRequest(const std::vector<std::uint8_t>& payload) { return SendFramed(FrameRequest(payload)); }

bool TestClient::Login(const std::string& name, const std::string& password) {
    const auto frame = BuildLoginFrame(name, password);
    if (!frame || !SendFramed(*frame)) return false;
    const auto answer = ReadPayload();
    return answer && *answer == std::vector<std::uint8_t>{0, 0, 0};
}

// The timeout covers one byte, so a message that trickles in can take far longer than timeoutMs in
// total.
bool TestClient::ReadByte(std::uint8_t& out, int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    return ::recv(m_fd, &out, 1, 0) == 1;
}

bool TestClient::ReadExact(std::uint8_t* out, std::size_t n, int timeoutMs) {
    for (std::size_t i = 0; i < n; ++i)
        if (!ReadByte(out[i], timeoutMs)) return false;
    return true;
}

std::optional<TestClient::Message> TestClient::Read(int timeoutMs) {
    std::uint8_t first = 0;
    for (;;) {
        if (!ReadByte(first, timeoutMs)) return std::nullopt;
        if (first == kKeepAliveByte) return Message{true, {}};
        // A 't' within junk would be taken for the start of a head, and the failed head check
        // would then end the read with nothing.
        if (first == 't') break;
        ++m_skipped;
    }
    std::uint8_t head[sizeof(PACKETHEAD)] = {first};
    if (!ReadExact(head + 1, sizeof head - 1, timeoutMs) || !IsPacketHead(head)) return std::nullopt;
    std::uint32_t length = 0;
    std::memcpy(&length, head + 5, sizeof length);
    Message message;
    if (length > (1u << 24)) {  // the huge-length fault: hand the head itself to the test
        message.payload.assign(head, head + sizeof head);
        return message;
    }
    message.payload.resize(length);
    if (!ReadExact(message.payload.data(), length, timeoutMs)) return std::nullopt;
    return message;
}

std::optional<std::vector<std::uint8_t>> TestClient::ReadPayload(int timeoutMs) {
    for (;;) {
        auto message = Read(timeoutMs);
        if (!message) return std::nullopt;
        if (!message->keepAlive) return std::move(message->payload);
    }
}

bool TestClient::WaitClosed(int timeoutMs) {
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        std::uint8_t byte;
        const ssize_t n = ::recv(m_fd, &byte, 1, 0);
        // Zero is an orderly close and a negative result a reset; both count as closed.
        if (n <= 0) return true;
    }
}

// poll also reports a closed connection as readable, so this can be true with no bytes left.
bool TestClient::HasPending() {
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}
