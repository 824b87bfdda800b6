#pragma once
// The news menu file KmNews.cfg: the entries it appends to the news menu and
// the list of category codes of each configured news command.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Resources.h"

inline constexpr unsigned kNewsListCommand = 699;      // every category
inline constexpr unsigned kFirstNewsCommand = 700;     // the first configured command
inline constexpr unsigned kLastNewsCommand = 799;      // the frame routes 699..799
inline constexpr unsigned kNewsSupplementCommand = 33003;
inline constexpr unsigned kNewsFindCommand = 33043;

struct NewsMenuConfig {
    std::vector<platform::MenuItemDef> items;            // appended behind the fixed entries
    std::vector<std::vector<std::uint16_t>> codeLists;  // command 699 + k has list k - 1
};

// One pass over the file's text. Lines are taken whole whatever their length.
NewsMenuConfig ParseNewsMenu(std::string_view text);

// True when a title of `category` belongs to news command k: always for 0,
// never for a k beyond the configured commands, else when the code is listed.
bool NewsCategoryMatch(const std::vector<std::vector<std::uint16_t>>& codeLists, std::uint16_t category,
                       std::uint16_t k);

// The supplement dialog's categories, from the news menu's entries after its
// first three: a popup gives its text and its first command's index (none
// when it is empty), a command its text and index (id - 699).
struct NewsCategoryChoice {
    std::string text;
    int index = 0;
};
std::vector<NewsCategoryChoice> NewsCategoryChoices(const std::vector<platform::MenuItemDef>& newsMenu);
