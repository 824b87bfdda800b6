/*
 * Moves an indicator's parameter list between the profile helpers' vector of int and the 32-bit
 * values its callers hold, with loading built on ReadIndicatorList.
 */
#include "analysis/IndicatorParams.h"

#include <algorithm>

#include "resource/ProfileHelpers.h"

namespace indicators {

bool ReadIndicatorList(const std::string& section, const std::string& key, std::vector<std::int32_t>& values) {
    std::vector<int> stored;
    if (!ReadProfileIntList(section, key, stored)) return false;
    values.assign(stored.begin(), stored.end());
    return true;
}

int LoadIndicatorParams(const std::string& section, const std::string& key, std::int32_t* values, int maximum) {
    std::vector<std::int32_t> stored;
    if (!values || maximum <= 0 || !ReadIndicatorList(section, key, stored)) return 0;
    // Five stored values with a maximum of 3 copy three; two stored values leave the caller's
    // third default as it was.
    const int count = std::min(int(stored.size()), maximum);
    std::copy_n(stored.begin(), count, values);
    return count;
}

void SaveIndicatorParams(const std::string& section, const std::string& key, const std::int32_t* values, int count) {
    std::vector<int> list;
    if (values && count > 0) list.assign(values, values + count);
    WriteProfileIntList(section, key, list);
}

}  // namespace indicators
