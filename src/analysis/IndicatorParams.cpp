#include "analysis/IndicatorParams.h"

#include <algorithm>

#include "resource/ProfileHelpers.h"

namespace indicators {

bool ReadIndicatorParams(const std::string& section, const std::string& key, std::vector<int>& values) {
    std::vector<int> stored;
    if (!ReadProfileIntList(section, key, stored)) return false;
    values = std::move(stored);
    return true;
}

int LoadIndicatorParams(const std::string& section, const std::string& key, int* values, int maximum) {
    std::vector<int> stored;
    if (maximum <= 0 || !ReadIndicatorParams(section, key, stored)) return 0;
    const int count = std::min(int(stored.size()), maximum);
    std::copy_n(stored.begin(), count, values);
    return count;
}

int SaveIndicatorParams(const std::string& section, const std::string& key, const int* values, int count) {
    return WriteProfileIntList(section, key, std::vector<int>(values, values + std::max(count, 0)));
}

}  // namespace indicators
