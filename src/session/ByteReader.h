#pragma once
// Bounds-checked reads from a received payload. A payload comes from the
// network, so every read names its offset and is refused when it would leave
// the payload: a short or lying message yields "nothing", never a read past
// the buffer. Values are copied out with memcpy, never through a cast pointer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    ByteReader(const void* data, std::size_t size)
        : m_bytes(static_cast<const std::uint8_t*>(data), data ? size : 0) {}

    std::size_t Size() const { return m_bytes.size(); }
    std::span<const std::uint8_t> Span() const { return m_bytes; }

    // Whether size bytes from offset lie inside the payload (overflow-safe).
    bool Fits(std::size_t offset, std::size_t size) const {
        return offset <= m_bytes.size() && size <= m_bytes.size() - offset;
    }

    // Copies a trivially copyable value; false (out untouched) when it does not fit.
    template <class T>
    bool Read(std::size_t offset, T& out) const {
        static_assert(std::is_trivially_copyable_v<T>);
        if (!Fits(offset, sizeof(T))) return false;
        std::memcpy(&out, m_bytes.data() + offset, sizeof(T));
        return true;
    }

    template <class T>
    std::optional<T> Record(std::size_t offset) const {
        T value{};
        if (!Read(offset, value)) return std::nullopt;
        return value;
    }

    std::optional<std::uint8_t> U8(std::size_t offset) const { return Record<std::uint8_t>(offset); }
    std::optional<std::int8_t> I8(std::size_t offset) const { return Record<std::int8_t>(offset); }
    std::optional<std::uint16_t> U16(std::size_t offset) const { return Record<std::uint16_t>(offset); }
    std::optional<std::int16_t> I16(std::size_t offset) const { return Record<std::int16_t>(offset); }
    std::optional<std::uint32_t> U32(std::size_t offset) const { return Record<std::uint32_t>(offset); }
    std::optional<std::int32_t> I32(std::size_t offset) const { return Record<std::int32_t>(offset); }

    // n bytes from offset, or an empty span when they do not all fit.
    std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t n) const {
        if (!Fits(offset, n)) return {};
        return m_bytes.subspan(offset, n);
    }

    // The bytes from offset to the end (empty past the end).
    std::span<const std::uint8_t> Rest(std::size_t offset) const {
        if (offset >= m_bytes.size()) return {};
        return m_bytes.subspan(offset);
    }

    // A text from offset up to its first zero byte, at most maxBytes and never
    // beyond the payload: a missing terminator ends the text at the payload's end.
    std::string Text(std::size_t offset, std::size_t maxBytes) const {
        const auto rest = Rest(offset);
        const std::size_t limit = std::min(maxBytes, rest.size());
        std::size_t n = 0;
        while (n < limit && rest[n] != 0) ++n;
        return std::string(reinterpret_cast<const char*>(rest.data()), n);
    }

    // How many records of recordSize from offset the payload really holds, at most claimed.
    std::size_t ClampCount(std::size_t offset, std::size_t recordSize, std::size_t claimed) const {
        if (recordSize == 0 || offset > m_bytes.size()) return 0;
        return std::min(claimed, (m_bytes.size() - offset) / recordSize);
    }

private:
    std::span<const std::uint8_t> m_bytes;
};
