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
