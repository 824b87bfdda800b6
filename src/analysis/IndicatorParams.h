#pragma once
// The stored parameters of an indicator in km.cfg: the indicator's name is
// the section, the chart period ("日线", "5分钟" ...) the key, and the value
// the parameters in order, each followed by ";". A missing file, key or an
// empty value mean nothing is stored; a lone ";" is a stored list of no
// values.

#include <string>
#include <vector>

namespace indicators {

// The stored list; false when nothing is stored.
bool ReadIndicatorParams(const std::string& section, const std::string& key, std::vector<int>& values);
// Copies min(stored, maximum) stored values over the caller's defaults and
// returns how many; 0 when nothing is stored.
int LoadIndicatorParams(const std::string& section, const std::string& key, int* values, int maximum);
// Writes the first `count` values as one list; nothing when km.cfg is
// missing. 1 on success.
int SaveIndicatorParams(const std::string& section, const std::string& key, const int* values, int count);

}  // namespace indicators
