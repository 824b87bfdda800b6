#pragma once
// Framing shared by the terminal and the quote server: the 10-byte head in
// front of every payload, the login payload and the common 19-byte request.
// Header-only because the server links none of the terminal's libraries.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "session/ByteWriter.h"
#include "session/WireRecords.h"

inline constexpr std::uint8_t kKeepAliveByte = 'x';
inline constexpr std::uint8_t kLoginCheckByte = 0xFF;
inline constexpr std::size_t kLoginFieldMax = 99;  // the lengths travel as two decimal digits

// The receiver takes the full 32-bit length; requests of the terminal stay
// below 65,536 bytes, so their bytes 7 and 8 are zero as the peer expects.
inline PACKETHEAD BuildPacketHead(std::uint32_t payloadSize, std::uint8_t checkByte) {
    PACKETHEAD head;
    head.lengthCheck = static_cast<std::uint16_t>(~payloadSize & 0xFFFF);
    head.length = payloadSize;
    head.checkByte = checkByte;
    return head;
}

// Whether ten received bytes are a head: the magic and the length check hold.
inline bool IsPacketHead(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < sizeof(PACKETHEAD) || bytes[0] != 't') return false;
    const std::uint16_t check = static_cast<std::uint16_t>(bytes[3] | bytes[4] << 8);
    const std::uint16_t low = static_cast<std::uint16_t>(bytes[5] | bytes[6] << 8);
    return check == static_cast<std::uint16_t>(~low);
}

// A request's check byte is the complement of payload byte 18; a shorter
// payload has no byte 18, and since nobody tests the byte it gets the login's.
inline std::uint8_t RequestCheckByte(std::span<const std::uint8_t> payload) {
    return payload.size() > 18 ? static_cast<std::uint8_t>(~payload[18]) : kLoginCheckByte;
}

inline std::vector<std::uint8_t> FrameMessage(std::span<const std::uint8_t> payload, std::uint8_t checkByte) {
    ByteWriter out(sizeof(PACKETHEAD) + payload.size());
    out.Record(BuildPacketHead(static_cast<std::uint32_t>(payload.size()), checkByte)).Bytes(payload);
    return out.Take();
}

inline std::vector<std::uint8_t> FrameRequest(std::span<const std::uint8_t> payload) {
    return FrameMessage(payload, RequestCheckByte(payload));
}

// The login payload; nothing when a field does not fit its two length digits.
inline std::optional<std::vector<std::uint8_t>> BuildLoginPayload(std::string_view name, std::string_view password) {
    if (name.size() > kLoginFieldMax || password.size() > kLoginFieldMax) return std::nullopt;
    char digits[3];
    ByteWriter out(name.size() + password.size() + 9);
    out.U8(0x0A);
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(name.size()));
    out.Bytes(digits, 2).Bytes(name.data(), name.size());
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(password.size()));
    out.Bytes(digits, 2).Bytes(password.data(), password.size());
    out.U8(0x1C).Zeros(3);
    return out.Take();
}

inline std::optional<std::vector<std::uint8_t>> BuildLoginFrame(std::string_view name, std::string_view password) {
    auto payload = BuildLoginPayload(name, password);
    if (!payload) return std::nullopt;
    return FrameMessage(*payload, kLoginCheckByte);
}

// The common 19-byte request: head and one contract key (pane and page are
// left 0 for the sender to fill).
inline std::vector<std::uint8_t> BuildStandardRequest(std::uint16_t type, std::uint16_t sequence, std::uint16_t count,
                                                      const CONTRACTKEY& key = CONTRACTKEY{0, {0, 0, 0, 0, 0, 0}}) {
    REQUESTHEAD head;
    head.type = type;
    head.sequence = sequence;
    head.count = count;
    ByteWriter out(sizeof(STANDARDREQUEST));
    out.Record(head).Record(key);
    return out.Take();
}
