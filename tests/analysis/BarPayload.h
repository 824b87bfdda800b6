#pragma once
// Builders the chart tests share: local times, and reply bytes written at
// fixed offsets, little-endian, as the server sends them.

#include <cstdint>
#include <ctime>
#include <vector>

inline std::time_t Local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

struct Payload {
    std::vector<std::uint8_t> bytes;
    explicit Payload(std::size_t n) : bytes(n, 0) {}
    void I16(std::size_t at, std::int16_t v) {
        bytes[at] = std::uint8_t(v);
        bytes[at + 1] = std::uint8_t(std::uint16_t(v) >> 8);
    }
    void I32(std::size_t at, std::int32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = std::uint8_t(std::uint32_t(v) >> (8 * k));
    }
    // A 28-byte bar: time; open and close at `close`, high and low `spread`
    // above and below it; volume; open interest.
    void Bar(std::size_t at, std::int32_t t, std::int32_t close, std::int32_t spread, std::int32_t volume,
             std::int32_t openInterest) {
        I32(at, t);
        I32(at + 4, close);
        I32(at + 8, close + spread);
        I32(at + 12, close - spread);
        I32(at + 16, close);
        I32(at + 20, volume);
        I32(at + 24, openInterest);
    }
};

// Reply heads as the server writes them: the type word, the request's
// sequence number and the counts, with room for the records the caller
// writes after them.

// Bars only: `claimed` bars said at 34, room for n of them from 36.
inline Payload BarsReply(std::uint16_t type, std::uint16_t sequence, int n, int claimed) {
    Payload p(36 + 28 * std::size_t(n));
    p.I16(0, std::int16_t(type));
    p.I16(2, std::int16_t(sequence));
    p.I16(34, std::int16_t(claimed));
    return p;
}

// A first reply: the day volume at 252, m minute records from 314 and
// `claimed` bars said at 312, with room for n of them after the minutes.
inline Payload FirstReply(std::uint16_t type, std::uint16_t sequence, std::int32_t dayVolume, int m, int n,
                          int claimed) {
    Payload p(314 + 8 * std::size_t(m) + 28 * std::size_t(n));
    p.I16(0, std::int16_t(type));
    p.I16(2, std::int16_t(sequence));
    p.I32(252, dayVolume);
    p.I16(310, std::int16_t(m));
    p.I16(312, std::int16_t(claimed));
    return p;
}

// A push of one quote entry at 36, its futures extension at 126.
inline Payload OneQuotePush(std::uint16_t sequence) {
    Payload p(36 + 90 + 36);
    p.I16(0, std::int16_t(0x8500));
    p.I16(2, std::int16_t(sequence));
    p.I16(34, 1);
    return p;
}
