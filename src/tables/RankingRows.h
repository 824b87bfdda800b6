#pragma once
// What the two ranking tables share: the contract a ranking record names,
// its average daily volume, and the texts of the ranking values. Values are
// worked out in 64 bits, since a price times 100 or a sum of order volumes
// times 100 can pass what 32 bits hold, and clamped only for the text.

#include <cstdint>
#include <string>

#include "session/WireRecords.h"

class CMainFrame;

// The contract table's record of a ranked key; a key the table does not
// know keeps its row with its code as its name and no reference price.
CODEINFO RankingRowContract(const CMainFrame* frame, std::uint8_t market, const char (&code)[6]);
// The average daily volume of a ranked key: the per-market table's (the
// stock boards' own), the contract table's when the key is not listed there.
std::int32_t AverageVolumeOf(const CMainFrame* frame, std::uint8_t market, const char (&code)[6]);

// (last - reference) in percent, two decimals; " --" without a trade or a reference.
std::string GainText(std::int32_t last, std::int32_t reference);
// (high - low) in percent of the reference, two decimals; " --" without a reference.
std::string AmplitudeText(std::int32_t high, std::int32_t low, std::int32_t reference);
// volume x 240 / (average x (minute + 1)), two decimals; " --" without an
// average or before the first minute.
std::string VolumeRatioText(std::int32_t volume, std::int32_t averageVolume, int minute);
// (bids - asks) in percent of their sum, two decimals; " --" for an empty book.
std::string OrderRatioText(std::int64_t bids, std::int64_t asks);
