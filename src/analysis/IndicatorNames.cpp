/*
 * Turns indicator names into one-based numbers and back through one ordered table, ignoring case
 * on the way in and checking the range on the way out.
 */
#include "analysis/IndicatorNames.h"

#include <cctype>

namespace {

// A name's place here fixes its number, so inserting one renumbers those after it.
constexpr std::string_view kNames[kIndicatorCount] = {
    "MACD", "DMI", "DMA", "EXPMA", "TRIX", "BRAR", "CR",  "VR",  "OBV",  "ASI",
    "EMV",  "WVAD", "RSI", "W%R",  "SAR",  "KDJ",  "CCI", "ROC", "MIKE", "BOLL",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

int GetIndicatorIndex(std::string_view name) {
    for (int i = 0; i < kIndicatorCount; ++i)
        if (SameIgnoringCase(name, kNames[i])) return i + 1;
    return -1;
}

std::string_view IndicatorName(int index) {
    return index >= 1 && index <= kIndicatorCount ? kNames[index - 1] : std::string_view();
}
