/*
 * Recomputes the Argon2 tag of a password from an encoded hash and compares it with the tag that
 * hash carries. The text is parsed into parameters, which are hashed with the password into the
 * 64-byte h0; Filler expands h0 into 1024-byte blocks, fills them pass by pass and hashes the last
 * one into the tag. Run must come before Finish. The blocks live in m_memory, which outlasts a
 * check, so checks that share it must not overlap. An encoding outside the accepted form gives no
 * answer rather than a mismatch.
 */
#include "Argon2Check.h"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <string>

namespace qs {

namespace {

// The compression runs some 130,000 times a check: it is compiled for speed
// and left out of sanitizer builds' checks, which would make a check take
// seconds; the tests compare every answer with libsodium's.
#define QS_HASH_KERNEL __attribute__((optimize("O3"), no_sanitize("address", "undefined"))) inline

using Block = Argon2Check::Block;

constexpr std::uint32_t kVersion = 0x13;
// A pass is cut into this many slices; a segment is one lane's part of a slice.
constexpr std::uint32_t kSyncPoints = 4;
constexpr std::size_t kAddressesInBlock = 128;
// These numbers are hashed into h0 and the address input, so they are part of the result and not
// free to change.
constexpr std::uint32_t kTypeI = 1, kTypeId = 2;

struct Parameters {
    std::uint32_t type = kTypeId;
    std::uint32_t memoryKiB = 0, passes = 0, lanes = 0;
    std::vector<std::uint8_t> salt, tag;
};

// On a mismatch the text stays untouched, which lets Parse try one type prefix after the other.
bool TakePrefix(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Reads at most ten digits, which cannot overflow 64 bits; 4294967296 is then refused by its
// value. An eleventh digit stays in the text and fails the prefix expected next.
bool TakeNumber(std::string_view& text, std::uint32_t& out) {
    std::uint64_t value = 0;
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9' && n < 10) value = value * 10 + (text[n++] - '0');
    if (n == 0 || value > 0xFFFFFFFFu) return false;
    out = static_cast<std::uint32_t>(value);
    text.remove_prefix(n);
    return true;
}

bool TakeBase64(std::string_view& text, std::vector<std::uint8_t>& out) {
    const std::size_t end = std::min(text.find('$'), text.size());
    // Decoded bytes are never more than the characters they come from, so this size is enough
    // until the true length is known: 22 characters give 16 bytes.
    out.resize(end);
    std::size_t length = 0;
    const std::string part(text.substr(0, end));
    if (sodium_base642bin(out.data(), out.size(), part.data(), part.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
        return false;
    out.resize(length);
    text.remove_prefix(end);
    return true;
}

// "$argon2id$v=19$m=65536,t=2,p=1$<salt>$<tag>", base64 without padding.
std::optional<Parameters> Parse(std::string_view text) {
    Parameters p;
    if (TakePrefix(text, "$argon2id$")) p.type = kTypeId;
    else if (TakePrefix(text, "$argon2i$")) p.type = kTypeI;
    else return std::nullopt;
    std::uint32_t version = 0;
    if (!TakePrefix(text, "v=") || !TakeNumber(text, version) || version != kVersion) return std::nullopt;
    if (!TakePrefix(text, "$m=") || !TakeNumber(text, p.memoryKiB) || !TakePrefix(text, ",t=") ||
        !TakeNumber(text, p.passes) || !TakePrefix(text, ",p=") || !TakeNumber(text, p.lanes) || !TakePrefix(text, "$"))
        return std::nullopt;
    if (!TakeBase64(text, p.salt) || !TakePrefix(text, "$") || !TakeBase64(text, p.tag) || !text.empty())
        return std::nullopt;
    // One lane, as crypto_pwhash_str makes them; other hashes are left to libsodium.
    if (p.passes == 0 || p.lanes != 1 || p.memoryKiB > Argon2Check::kMaxMemoryKiB || p.memoryKiB < 8 ||
        p.salt.size() < 8 || p.tag.size() < 4)
        return std::nullopt;
    // Filler relies on these limits: 8 KiB, the least accepted, makes segments of two blocks, just
    // enough for the two that Run seeds.
    return p;
}

void Le32(std::uint8_t* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void HashUpdate32(crypto_generichash_blake2b_state& state, std::uint32_t v) {
    std::uint8_t bytes[4];
    Le32(bytes, v);
    crypto_generichash_blake2b_update(&state, bytes, sizeof bytes);
}

// The variable-length hash H' of the Argon2 definition.
void LongHash(std::uint8_t* out, std::size_t outLength, const std::uint8_t* in, std::size_t inLength) {
    std::uint8_t length[4];
    Le32(length, static_cast<std::uint32_t>(outLength));
    crypto_generichash_blake2b_state state;
    if (outLength <= crypto_generichash_blake2b_BYTES_MAX) {
        crypto_generichash_blake2b_init(&state, nullptr, 0, outLength);
        crypto_generichash_blake2b_update(&state, length, sizeof length);
        crypto_generichash_blake2b_update(&state, in, inLength);
        crypto_generichash_blake2b_final(&state, out, outLength);
        return;
    }
    // Longer outputs chain 64-byte digests and keep the first 32 bytes of each, except for the
    // last, which is used whole. A block of 1024 bytes takes 1 + 29 digests of 32 bytes and a
    // final 64.
    std::uint8_t v[64], previous[64];
    crypto_generichash_blake2b_init(&state, nullptr, 0, sizeof v);
    crypto_generichash_blake2b_update(&state, length, sizeof length);
    crypto_generichash_blake2b_update(&state, in, inLength);
    crypto_generichash_blake2b_final(&state, v, sizeof v);
    std::memcpy(out, v, 32);
    out += 32;
    std::size_t left = outLength - 32;
    while (left > 64) {
        std::memcpy(previous, v, sizeof v);
        crypto_generichash_blake2b(v, sizeof v, previous, sizeof previous, nullptr, 0);
        std::memcpy(out, v, 32);
        out += 32;
        left -= 32;
    }
    std::memcpy(previous, v, sizeof v);
    // Here left is between 33 and 64. BLAKE2b mixes the output length into its state, so asking
    // for exactly left bytes differs from cutting a 64-byte digest short.
    crypto_generichash_blake2b(v, left, previous, sizeof previous, nullptr, 0);
    std::memcpy(out, v, left);
}

// n must be 1 to 63, because a shift by 64 is undefined.
QS_HASH_KERNEL std::uint64_t Rotr(std::uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// BLAKE2's addition plus twice the product of the low halves, modulo 2^64: x = 3 and y = 5 give 8
// + 30 = 38.
QS_HASH_KERNEL std::uint64_t BlaMka(std::uint64_t x, std::uint64_t y) {
    return x + y + 2 * (x & 0xFFFFFFFFu) * (y & 0xFFFFFFFFu);
}

QS_HASH_KERNEL void Mix(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d) {
    a = BlaMka(a, b);
    d = Rotr(d ^ a, 32);
    c = BlaMka(c, d);
    b = Rotr(b ^ c, 24);
    a = BlaMka(a, b);
    d = Rotr(d ^ a, 16);
    c = BlaMka(c, d);
    b = Rotr(b ^ c, 63);
}

// One BLAKE2 round over sixteen words.
QS_HASH_KERNEL void Round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3,
                          std::uint64_t& v4, std::uint64_t& v5, std::uint64_t& v6, std::uint64_t& v7,
                          std::uint64_t& v8, std::uint64_t& v9, std::uint64_t& v10, std::uint64_t& v11,
                          std::uint64_t& v12, std::uint64_t& v13, std::uint64_t& v14, std::uint64_t& v15) {
    // The first four calls mix the columns of a 4 x 4 matrix of words, the next four its
    // diagonals. The words change in place, so the order counts.
    Mix(v0, v4, v8, v12);
    Mix(v1, v5, v9, v13);
    Mix(v2, v6, v10, v14);
    Mix(v3, v7, v11, v15);
    Mix(v0, v5, v10, v15);
    Mix(v1, v6, v11, v12);
    Mix(v2, v7, v8, v13);
    Mix(v3, v4, v9, v14);
}

// The compression G: next = P(prev ^ ref) ^ prev ^ ref (^ next from the second pass on).
QS_HASH_KERNEL void FillBlock(const Block& prev, const Block& ref, Block& next, bool withXor) {
    Block r, t;
    for (std::size_t k = 0; k < 128; ++k) r.v[k] = prev.v[k] ^ ref.v[k];
    // t keeps the XOR of the inputs while the rounds scramble r. The old content of next is taken
    // in here, before anything is written to it.
    t = r;
    if (withXor)
        for (std::size_t k = 0; k < 128; ++k) t.v[k] ^= next.v[k];
    for (std::size_t row = 0; row < 8; ++row) {
        std::uint64_t* w = r.v + 16 * row;
        Round(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14], w[15]);
    }
    // The block is now read as eight columns of word pairs: column 1 takes words 2, 3, 18, 19 and
    // so on to 114, 115.
    for (std::size_t column = 0; column < 8; ++column) {
        std::uint64_t* w = r.v + 2 * column;
        Round(w[0], w[1], w[16], w[17], w[32], w[33], w[48], w[49], w[64], w[65], w[80], w[81], w[96], w[97], w[112],
              w[113]);
    }
    for (std::size_t k = 0; k < 128; ++k) next.v[k] = t.v[k] ^ r.v[k];
}

// Words are put together low byte first whatever the host's byte order; StoreBlock is the inverse.
void LoadBlock(Block& block, const std::uint8_t* bytes) {
    for (std::size_t k = 0; k < 128; ++k) {
        std::uint64_t w = 0;
        for (int b = 7; b >= 0; --b) w = (w << 8) | bytes[8 * k + b];
        block.v[k] = w;
    }
}

void StoreBlock(std::uint8_t* bytes, const Block& block) {
    for (std::size_t k = 0; k < 128; ++k)
        for (int b = 0; b < 8; ++b) bytes[8 * k + b] = static_cast<std::uint8_t>(block.v[k] >> (8 * b));
}

class Filler {
public:
    Filler(const Parameters& p, std::vector<Block>& memory) : m_p(p), m_memory(memory) {
        // The memory is rounded down to whole segments: 65 KiB gives segments of 16 blocks and a
        // lane of 64.
        m_segment = std::max<std::uint32_t>(p.memoryKiB, 2 * kSyncPoints * p.lanes) / (p.lanes * kSyncPoints);
        m_laneLength = m_segment * kSyncPoints;
        m_blocks = m_laneLength * p.lanes;
        // The memory only grows. Blocks left from an earlier check do not matter, as the first
        // pass overwrites each before it is read.
        if (m_memory.size() < m_blocks) m_memory.resize(m_blocks);
        // Taken after the resize, which may move the storage.
        m_base = m_memory.data();
    }

    void Run(const std::uint8_t (&h0)[64]) {
        // The seed is h0 followed by the block number and the lane, four bytes each.
        std::uint8_t seed[72], bytes[1024];
        std::memcpy(seed, h0, 64);
        for (std::uint32_t lane = 0; lane < m_p.lanes; ++lane) {
            for (std::uint32_t k = 0; k < 2; ++k) {
                Le32(seed + 64, k);
                Le32(seed + 68, lane);
                LongHash(bytes, sizeof bytes, seed, sizeof seed);
                LoadBlock(m_memory[lane * m_laneLength + k], bytes);
            }
        }
        for (std::uint32_t pass = 0; pass < m_p.passes; ++pass)
            for (std::uint32_t slice = 0; slice < kSyncPoints; ++slice)
                for (std::uint32_t lane = 0; lane < m_p.lanes; ++lane) FillSegment(pass, lane, slice);
    }

    void Finish(std::uint8_t* out, std::size_t outLength) const {
        Block last = m_memory[m_laneLength - 1];
        for (std::uint32_t lane = 1; lane < m_p.lanes; ++lane)
            for (std::size_t k = 0; k < 128; ++k) last.v[k] ^= m_memory[lane * m_laneLength + m_laneLength - 1].v[k];
        std::uint8_t bytes[1024];
        StoreBlock(bytes, last);
        LongHash(out, outLength, bytes, sizeof bytes);
    }

private:
    // Picks the block to refer to, as an index within its lane. area counts the candidates,
    // leaving out the block just before the current one, which FillBlock already takes as prev.
    QS_HASH_KERNEL std::uint32_t ReferenceIndex(std::uint32_t pass, std::uint32_t slice, std::uint32_t index,
                                 std::uint32_t pseudoRandom, bool sameLane) const {
        std::uint32_t area = 0;
        if (pass == 0) {
            if (slice == 0) area = index - 1;
            else if (sameLane) area = slice * m_segment + index - 1;
            else area = slice * m_segment + (index == 0 ? -1 : 0);
        } else {
            // For index 0 the -1 wraps as unsigned and the sum wraps back: 64 - 16 - 1 = 47.
            area = m_laneLength - m_segment + (sameLane ? index - 1 : (index == 0 ? -1 : 0));
        }
        std::uint64_t relative = pseudoRandom;
        // Squaring favours recent blocks. With an area of 52, a value of 0 gives 51, the newest,
        // and 2^31 gives 52 - 1 - 13 = 38.
        relative = (relative * relative) >> 32;
        relative = area - 1 - ((static_cast<std::uint64_t>(area) * relative) >> 32);
        // In later passes the oldest candidate begins the segment after the current one. With
        // segments of 16, slice 2 starts at 48, and 48 + 38 wraps to 22 in a lane of 64.
        const std::uint32_t start = (pass != 0 && slice != kSyncPoints - 1) ? (slice + 1) * m_segment : 0;
        return static_cast<std::uint32_t>((start + relative) % m_laneLength);
    }

    QS_HASH_KERNEL void FillSegment(std::uint32_t pass, std::uint32_t lane, std::uint32_t slice) {
        // Independent segments draw their references from a counter, not from block contents that
        // depend on the password: all of them for type 1, the first two slices of the first pass
        // for type 2.
        const bool independent = m_p.type == kTypeI || (pass == 0 && slice < kSyncPoints / 2);
        Block input{}, address{};
        const Block zero{};
        if (independent) {
            input.v[0] = pass;
            input.v[1] = lane;
            input.v[2] = slice;
            input.v[3] = m_blocks;
            input.v[4] = m_p.passes;
            input.v[5] = m_p.type;
        }
        const auto nextAddresses = [&] {
            ++input.v[6];
            FillBlock(zero, input, address, false);
            // address is both reference and target, which works because FillBlock writes its
            // target last.
            FillBlock(zero, address, address, false);
        };
        std::uint32_t first = 0;
        // Run has seeded blocks 0 and 1. Starting at 2 skips the refill at index 0 in the loop, so
        // the first addresses are made here.
        if (pass == 0 && slice == 0) {
            first = 2;
            if (independent) nextAddresses();
        }
        std::uint32_t current = lane * m_laneLength + slice * m_segment + first;
        std::uint32_t previous = current % m_laneLength == 0 ? current + m_laneLength - 1 : current - 1;
        for (std::uint32_t i = first; i < m_segment; ++i, ++current, ++previous) {
            // At a lane's start previous is the lane's last block, say 63, and the step makes it
            // 64; this brings it back to 0.
            if (current % m_laneLength == 1) previous = current - 1;
            std::uint64_t pseudoRandom = 0;
            if (independent) {
                if (i % kAddressesInBlock == 0) nextAddresses();
                pseudoRandom = address.v[i % kAddressesInBlock];
            } else {
                pseudoRandom = m_base[previous].v[0];
            }
            std::uint32_t refLane = static_cast<std::uint32_t>((pseudoRandom >> 32) % m_p.lanes);
            // No other lane has a finished segment yet.
            if (pass == 0 && slice == 0) refLane = lane;
            const std::uint32_t refIndex =
                ReferenceIndex(pass, slice, i, static_cast<std::uint32_t>(pseudoRandom), refLane == lane);
            FillBlock(m_base[previous], m_base[refLane * m_laneLength + refIndex], m_base[current], pass != 0);
        }
    }

    const Parameters& m_p;
    std::vector<Block>& m_memory;
    Block* m_base = nullptr;
    std::uint32_t m_segment = 0, m_laneLength = 0, m_blocks = 0;
};

}  // namespace

// nullopt means the encoding is not handled here; false means the password does not match.
std::optional<bool> Argon2Check::Verify(std::string_view encoded, std::string_view password) {
    const auto p = Parse(encoded);
    if (!p) return std::nullopt;
    std::uint8_t h0[64];
    crypto_generichash_blake2b_state state;
    crypto_generichash_blake2b_init(&state, nullptr, 0, sizeof h0);
    // Order and widths are fixed by Argon2. The memory goes in as written, not rounded as in
    // Filler.
    for (std::uint32_t v : {p->lanes, static_cast<std::uint32_t>(p->tag.size()), p->memoryKiB, p->passes, kVersion, p->type})
        HashUpdate32(state, v);
    HashUpdate32(state, static_cast<std::uint32_t>(password.size()));
    crypto_generichash_blake2b_update(&state, reinterpret_cast<const unsigned char*>(password.data()), password.size());
    HashUpdate32(state, static_cast<std::uint32_t>(p->salt.size()));
    crypto_generichash_blake2b_update(&state, p->salt.data(), p->salt.size());
    HashUpdate32(state, 0);  // no secret
    HashUpdate32(state, 0);  // no associated data
    crypto_generichash_blake2b_final(&state, h0, sizeof h0);
    Filler filler(*p, m_memory);
    filler.Run(h0);
    sodium_memzero(h0, sizeof h0);
    std::vector<std::uint8_t> tag(p->tag.size());
    filler.Finish(tag.data(), tag.size());
    // The comparison takes the same time wherever the tags differ.
    return sodium_memcmp(tag.data(), p->tag.data(), tag.size()) == 0;
}

}  // namespace qs
