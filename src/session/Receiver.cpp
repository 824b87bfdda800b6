/*
 * Cuts a byte stream into messages with a two-state machine: Feed hands the remaining bytes to the
 * header or the body step, and each returns how many it used. State persists between calls, so a
 * head or body may be split over any number of reads.
 */
#include "session/Receiver.h"

#include <algorithm>
#include <cstring>

#include "session/Framing.h"

void CReceiver::Reset() {
    headerHeld_ = 0;
    inBody_ = false;
    body_.clear();
    body_.shrink_to_fit();
    bodyLength_ = 0;
}

void CReceiver::Feed(std::span<const std::uint8_t> bytes, const Sink& sink) {
    while (!bytes.empty()) {
        // Both steps use at least one byte, so the loop ends.
        const std::size_t used = inBody_ ? FeedBody(bytes, sink) : FeedHeader(bytes, sink);
        bytes = bytes.subspan(used);
    }
}

std::size_t CReceiver::FeedHeader(std::span<const std::uint8_t> bytes, const Sink& sink) {
    // Inside a partly collected head the same byte value is ordinary data.
    if (headerHeld_ == 0 && bytes[0] == kKeepAliveByte) {
        if (sink.keepAlive) sink.keepAlive();
        return 1;
    }
    const std::size_t n = std::min(bytes.size(), sizeof header_ - headerHeld_);
    std::memcpy(header_ + headerHeld_, bytes.data(), n);
    headerHeld_ += n;
    if (headerHeld_ == sizeof header_) TakeHeader();
    return n;
}

void CReceiver::TakeHeader() {
    PACKETHEAD head;
    std::memcpy(&head, header_, sizeof head);
    if (!IsPacketHead(header_) || head.length > kMaxBody) {
        // Resynchronise: the next valid head may start at any later byte.
        std::memmove(header_, header_ + 1, sizeof header_ - 1);
        // Nine bytes stay held, so one more byte completes the next candidate.
        --headerHeld_;
        return;
    }
    headerHeld_ = 0;
    if (head.length == 0) return;  // nothing to collect; the next head follows at once
    body_.clear();
    body_.shrink_to_fit();
    body_.reserve(head.length);
    bodyLength_ = head.length;
    inBody_ = true;
}

std::size_t CReceiver::FeedBody(std::span<const std::uint8_t> bytes, const Sink& sink) {
    const std::size_t n = std::min(bytes.size(), bodyLength_ - body_.size());
    body_.insert(body_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
    if (body_.size() < bodyLength_) {
        if (sink.progress) sink.progress(body_.size(), bodyLength_);
        return n;
    }
    // State is closed and the body moved out first, so a sink that calls Reset does not destroy
    // the payload it is reading.
    inBody_ = false;
    std::vector<std::uint8_t> payload = std::move(body_);
    body_ = {};
    if (sink.message) sink.message(payload);
    return n;
}
