#pragma once
// Reassembles framed messages from what a client sends, in any split. A head
// whose magic or length check fails, or that announces more than the server
// accepts, costs one byte: the reader resynchronises on the next good head.
// A lone 'x' where a head would begin is a keep-alive and is counted.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qs {

class FrameReader {
public:
    using Sink = std::function<void(std::vector<std::uint8_t>&& payload)>;

    explicit FrameReader(std::size_t maxPayload = 65535) : m_maxPayload(maxPayload) {}

    void Feed(std::span<const std::uint8_t> bytes, const Sink& sink);

    std::size_t KeepAlives() const { return m_keepAlives; }
    std::size_t SkippedBytes() const { return m_skipped; }

private:
    void TakeHead();

    std::size_t m_maxPayload = 65535;
    std::vector<std::uint8_t> m_head;  // bytes of a head being collected
    std::vector<std::uint8_t> m_body;
    std::size_t m_bodyLength = 0;
    bool m_inBody = false;
    std::size_t m_keepAlives = 0;
    std::size_t m_skipped = 0;
};

}  // namespace qs
