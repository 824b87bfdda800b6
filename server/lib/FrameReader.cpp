#include "FrameReader.h"

#include <algorithm>

#include "session/Framing.h"

namespace qs {

void FrameReader::TakeHead() {
    const bool valid = IsPacketHead(m_head);
    std::uint32_t length = 0;
    if (valid) std::memcpy(&length, m_head.data() + 5, sizeof length);
    if (!valid || length > m_maxPayload) {
        m_head.erase(m_head.begin());
        ++m_skipped;
        return;
    }
    m_head.clear();
    m_bodyLength = length;
    m_body.clear();
    m_body.reserve(length);
    m_inBody = true;
}

void FrameReader::Feed(std::span<const std::uint8_t> bytes, const Sink& sink) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (!m_inBody) {
            if (m_head.empty() && bytes[pos] == kKeepAliveByte) {
                ++m_keepAlives;
                ++pos;
                continue;
            }
            const std::size_t n = std::min(sizeof(PACKETHEAD) - m_head.size(), bytes.size() - pos);
            m_head.insert(m_head.end(), bytes.begin() + pos, bytes.begin() + pos + n);
            pos += n;
            // A rejected head gives back its first byte only; re-examine the rest
            // (it may hold the next good head) before reading further.
            while (m_head.size() == sizeof(PACKETHEAD) && !m_inBody) TakeHead();
        } else {
            const std::size_t n = std::min(m_bodyLength - m_body.size(), bytes.size() - pos);
            m_body.insert(m_body.end(), bytes.begin() + pos, bytes.begin() + pos + n);
            pos += n;
        }
        if (m_inBody && m_body.size() == m_bodyLength) {
            m_inBody = false;
            // A zero-length message carries nothing to act on.
            if (m_bodyLength > 0) sink(std::move(m_body));
            m_body = {};
        }
    }
}

}  // namespace qs
