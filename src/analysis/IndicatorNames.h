#pragma once
// The selectable technical indicators by name: their number is their place
// in the indicator cycle, 1 "MACD" to 20 "BOLL". The chooser resolves a
// chosen [技术指标] value with it; the indicator factory creates by it.

#include <string_view>

constexpr int kIndicatorCount = 20;

// The indicator's number for a name of any case; -1 for every other name,
// the price, volume, tick and ratio panes' own ones included.
int GetIndicatorIndex(std::string_view name);
// The name of indicator 1..20; empty for other numbers.
std::string_view IndicatorName(int index);
