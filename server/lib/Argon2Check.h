#pragma once
// Checks a password against a crypto_pwhash_str text (Argon2id or Argon2i,
// version 1.3, one lane) in memory that the checker keeps: the first check sizes it,
// later checks reuse it. libsodium maps and unmaps a fresh region (64 MB at
// the interactive limits) for every check, which holds the process's memory
// map lock long enough to stall every other thread that maps memory; a
// worker with a checker of its own never touches the memory map after its
// first check. Tests compare it with libsodium's own verification.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qs {

class Argon2Check {
public:
    // Whether the password gives the hash's tag; nothing for a text that is
    // not an Argon2 hash this checker reads, or that asks for more than
    // kMaxMemoryKiB (libsodium may still read it).
    std::optional<bool> Verify(std::string_view encoded, std::string_view password);
    // Bytes of hash memory held since the largest check.
    std::size_t MemoryBytes() const { return m_memory.size() * sizeof(Block); }

    static constexpr std::uint32_t kMaxMemoryKiB = 1u << 21;  // 2 GB: far above any stored hash

    struct Block {
        std::uint64_t v[128];
    };

private:
    std::vector<Block> m_memory;
};

}  // namespace qs
