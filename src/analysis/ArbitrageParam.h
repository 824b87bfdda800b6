#pragma once
// The set-up of the ratio and spread chart: the two contracts by key, the
// value compared of each, the formula, its factors and the period. One
// record lives for the run; each confirmed set-up dialog overwrites it and
// each new ratio page takes a copy.

#include <cstdint>

#include "session/WireRecords.h"

struct ARBITRAGEPARAM {
    // Keys, not table pointers: a new contract list rebuilds the table, so the
    // contract and its position are looked up by key whenever they are used.
    CONTRACTKEY keyA, keyB;
    std::int32_t indexA = -1, indexB = -1;  // positions when confirmed; looked up again on use
    std::uint8_t flagsA = 0, flagsB = 0;    // CODERECORD type flags
    std::uint8_t monthA = 0, monthB = 0;    // relative month of a series contract, 0 none
    std::uint8_t fieldA = 4, fieldB = 4;    // 1 open, 2 high, 3 low, 4 close, 5 volume
    std::uint8_t valid = 0;
    std::uint8_t period = 8;
    std::uint8_t formula = 1;  // 1 ratio, 2 spread
    float ratioFactor = 1.0f;
    float spreadFactor = 1.0f;
    float spreadAddend = 0.0f;
    std::uint8_t showKLines = 0;
};

ARBITRAGEPARAM& TheArbitrageParam();
void ResetArbitrageParam();

namespace arbitrage {
inline constexpr int kRatio = 1;
inline constexpr int kSpread = 2;
// Sides on the boards of the stock groups 0x10 and 0x20 (board nibble 0 to
// 3) are asked for by key with date integers; every other contract, the
// futures markets 0x01 to 0x08 and 0x15 among them, by its position in the
// contract table.
inline bool IsStockSide(std::uint8_t market) {
    const std::uint8_t group = market & 0xF0;
    return (group == 0x10 || group == 0x20) && (market & 0x0F) < 4;
}
}  // namespace arbitrage
