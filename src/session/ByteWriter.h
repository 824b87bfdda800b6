#pragma once
// Builds a request or reply payload byte by byte, little-endian, into a
// growing buffer. Patching writes at an earlier offset (a count known only at
// the end, the pane and page fields of a request) and never grows the buffer
// past what was appended.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::size_t reserve) { m_bytes.reserve(reserve); }

    ByteWriter& U8(std::uint8_t v) { return Record(v); }
    ByteWriter& I8(std::int8_t v) { return Record(v); }
    ByteWriter& U16(std::uint16_t v) { return Record(v); }
    ByteWriter& I16(std::int16_t v) { return Record(v); }
    ByteWriter& U32(std::uint32_t v) { return Record(v); }
    ByteWriter& I32(std::int32_t v) { return Record(v); }

    template <class T>
    ByteWriter& Record(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        return Bytes(&value, sizeof(T));
    }

    ByteWriter& Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
        return *this;
    }
    ByteWriter& Bytes(std::span<const std::uint8_t> bytes) { return Bytes(bytes.data(), bytes.size()); }

    // The text cut or padded with pad to exactly width bytes.
    ByteWriter& Text(std::string_view text, std::size_t width, char pad = '\0') {
        const std::size_t n = std::min(text.size(), width);
        Bytes(text.data(), n);
        m_bytes.insert(m_bytes.end(), width - n, static_cast<std::uint8_t>(pad));
        return *this;
    }

    // The text and its terminating zero.
    ByteWriter& ZText(std::string_view text) {
        Bytes(text.data(), text.size());
        return U8(0);
    }

    ByteWriter& Zeros(std::size_t n) {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }

    // Overwrites already written bytes; false when they were not all written yet.
    template <class T>
    bool Patch(std::size_t offset, const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (offset > m_bytes.size() || sizeof(T) > m_bytes.size() - offset) return false;
        std::memcpy(m_bytes.data() + offset, &value, sizeof(T));
        return true;
    }

    std::size_t Size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& Data() const { return m_bytes; }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};
