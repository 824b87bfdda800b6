#pragma once
// Reassembles the server's messages from the bytes of socket reads: a 10-byte
// head ('t', two zero bytes, the complement of the length's low 16 bits, the
// 32-bit length, a check byte nobody tests), then the payload. A keep-alive
// 'x' may stand where a head would begin. Bytes that do not make a valid head
// are dropped one at a time until one does, so garbage on the stream costs
// only itself. A length beyond kMaxBody is taken for garbage too: the server
// never sends that much in one message, and trusting it would let one bad
// head allocate gigabytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "session/WireRecords.h"

class CReceiver {
public:
    static constexpr std::size_t kMaxBody = 8u << 20;

    struct Sink {
        std::function<void()> keepAlive;
        // A complete payload; it is only valid during the call.
        std::function<void(std::span<const std::uint8_t> payload)> message;
        // Bytes held of a body still incomplete, and its length.
        std::function<void(std::size_t held, std::size_t length)> progress;
    };

    // Forgets a partial head or body (a new connection starts clean).
    void Reset();
    // Consumes every byte; complete messages go to the sink in order.
    void Feed(std::span<const std::uint8_t> bytes, const Sink& sink);

    bool InBody() const { return inBody_; }
    // The bytes held of a body still arriving (empty between messages).
    std::span<const std::uint8_t> PartialBody() const { return inBody_ ? std::span<const std::uint8_t>(body_) : std::span<const std::uint8_t>(); }
    std::size_t HeaderHeld() const { return headerHeld_; }

private:
    std::size_t FeedHeader(std::span<const std::uint8_t> bytes, const Sink& sink);
    std::size_t FeedBody(std::span<const std::uint8_t> bytes, const Sink& sink);
    void TakeHeader();

    std::uint8_t header_[sizeof(PACKETHEAD)] = {};
    std::size_t headerHeld_ = 0;
    bool inBody_ = false;
    std::vector<std::uint8_t> body_;
    std::size_t bodyLength_ = 0;
};
