/*
 * Turns the raw prices and volumes of a ranking row into cell texts and finds the contract record
 * behind its key. The gain, amplitude and order ratio texts hand Ratio a 64-bit numerator, already
 * multiplied by 100, and Ratio brings it and its divisor into 32 bits for FormatPrice. The volume
 * ratio goes through a double instead. A zero divisor is caught before the division and gives
 * kNoValue.
 */
#include "tables/RankingRows.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "draw/PriceFormat.h"
#include "frame/MainFrame.h"

namespace {

std::int32_t ClampFull32(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

// x / divisor with two decimals; the divisor held to 32 bits keeps the
// quotient's scale only while it fits, so larger pairs are scaled down together.
std::string Ratio(std::int64_t x, std::int64_t divisor) {
    // Halving both sides keeps the quotient: 3000000000 over 30000000 becomes 1500000000 over
    // 15000000, still 100.
    while (divisor > std::numeric_limits<std::int32_t>::max() ||
           x > std::numeric_limits<std::int32_t>::max() || x < std::numeric_limits<std::int32_t>::min()) {
        x /= 2;
        divisor /= 2;
    }
    return FormatPrice(ClampFull32(x), 0, ClampFull32(divisor), 2);
}

constexpr const char* kNoValue = " --";

}  // namespace

CODEINFO RankingRowContract(const CMainFrame* frame, std::uint8_t market, const char (&code)[6]) {
    const std::string_view text(code, sizeof code);
    if (frame)
        if (const CODEINFO* info = frame->FindCodeRecord(text, market, 1)) return *info;
    CODEINFO unknown;
    unknown.market = market;
    std::memcpy(unknown.code, code, sizeof code);
    // The spaces go in first, so the six code bytes end up at the front of a padded name.
    std::memset(unknown.name, ' ', sizeof unknown.name);
    std::memcpy(unknown.name, code, sizeof code);
    return unknown;
}

std::int32_t AverageVolumeOf(const CMainFrame* frame, std::uint8_t market, const char (&code)[6]) {
    if (!frame) return 0;
    const std::string_view text(code, sizeof code);
    const CContractTables& tables = frame->Tables();
    const int i = tables.FindCode(text, market, 1, false);
    // The index found is checked for range, then for the same market and code, so that another
    // contract's volume is not taken.
    if (i != CContractTables::kNotFound && i >= 0 && std::size_t(i) < tables.MarketCodes().size()) {
        const CODEINFO& listed = tables.MarketCodes()[std::size_t(i)];
        if (listed.market == market && std::memcmp(listed.code, code, sizeof code) == 0) return listed.averageVolume;
    }
    const CODEINFO* info = frame->FindCodeRecord(text, market, 1);
    return info ? info->averageVolume : 0;
}

std::string GainText(std::int32_t last, std::int32_t reference) {
    if (last == 0 || reference == 0) return kNoValue;
    return Ratio((std::int64_t(last) - reference) * 100, reference);
}

std::string AmplitudeText(std::int32_t high, std::int32_t low, std::int32_t reference) {
    if (reference == 0) return kNoValue;
    return Ratio((std::int64_t(high) - low) * 100, reference);
}

std::string VolumeRatioText(std::int32_t volume, std::int32_t averageVolume, int minute) {
    if (averageVolume == 0 || minute < 0) return kNoValue;
    // 24000 is the formula's 240 times 100 for the two decimals, and 0.5 rounds because the cast
    // truncates. Volume 5000 against an average of 240000 at minute 4 gives 5000 x 24000 / 240000
    // / 5 = 100, shown as 1.00.
    const double r = double(volume) * 24000.0 / double(averageVolume) / double(minute + 1) + 0.5;
    return FormatPrice(ClampFull32(std::int64_t(std::clamp(r, -2147483648.0, 2147483647.0))), 0, 100, 2);
}

std::string OrderRatioText(std::int64_t bids, std::int64_t asks) {
    if (bids + asks == 0) return kNoValue;
    return Ratio((bids - asks) * 100, bids + asks);
}
