#pragma once
// The stored parameters of an indicator in km.cfg: the indicator's name is
// the section, the chart period ("日线", "5分钟" ...) the key, and the value
// the parameters in order, each followed by ";". A missing file, key or an
// empty value mean nothing is stored; a lone ";" is a stored list of no
// values. The same contract as the indicator base's own helpers, so the
// dialogs move onto those unchanged.

#include <cstdint>
#include <string>
#include <vector>

namespace indicators {

// The stored list; false when nothing is stored.
bool ReadIndicatorList(const std::string& section, const std::string& key, std::vector<std::int32_t>& values);
// Copies min(stored, maximum) stored values over the caller's defaults and
// returns how many; 0 when nothing is stored.
int LoadIndicatorParams(const std::string& section, const std::string& key, std::int32_t* values, int maximum);
// Writes the first `count` values as one list (count 0 an empty value);
// nothing when km.cfg is missing.
void SaveIndicatorParams(const std::string& section, const std::string& key, const std::int32_t* values, int count);

}  // namespace indicators
