/*
 * Turns the text of the menu file into menu items and code lists, and answers questions about
 * them. Parsing hands out command ids in file order and adds one code list for each id; the
 * category test and the supplement choices rely on that pairing to get from a command index to its
 * codes.
 */
#include "news/NewsMenu.h"

#include <cstdlib>
#include <string>

using platform::MenuItemDef;

namespace {

// Runs of separators count as one, so no empty codes arise. A blank rest gives an empty list,
// which matches no category.
std::vector<std::uint16_t> ParseCodes(std::string_view rest) {
    std::vector<std::uint16_t> codes;
    std::size_t i = 0;
    auto isSeparator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < rest.size()) {
        while (i < rest.size() && isSeparator(rest[i])) ++i;
        if (i >= rest.size()) break;
        std::size_t j = i;
        while (j < rest.size() && !isSeparator(rest[j])) ++j;
        const std::string piece(rest.substr(i, j - i));
        // A piece without leading digits gives 0, and larger values keep their low 16 bits: 70000
        // becomes 4464.
        codes.push_back(std::uint16_t(std::strtol(piece.c_str(), nullptr, 10)));
        i = j;
    }
    return codes;
}

}  // namespace

NewsMenuConfig ParseNewsMenu(std::string_view text) {
    NewsMenuConfig config;
    unsigned nextId = kFirstNewsCommand;
    // An index rather than a pointer, because later additions to config.items may move its
    // elements.
    std::ptrdiff_t openPopup = -1;  // index into config.items
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '#') {
            if (line.size() > 1 && line[1] == '-') config.items.push_back(MenuItemDef{});
            const std::size_t blank = line.find(' ');
            // A line without a blank has no code part and uses up no id.
            if (blank == std::string_view::npos) continue;
            const std::string entry(line.substr(1, blank - 1));
            // For "#Abc *" the blank is at 4, the name is "Abc", and the star opens a popup. "#Abc
            // 1,2" is instead a command placed directly in the menu, and the last popup stays open
            // for the plain lines after it.
            if (blank + 1 < line.size() && line[blank + 1] == '*') {
                MenuItemDef popup;
                popup.text = entry;
                popup.popup = true;
                config.items.push_back(std::move(popup));
                openPopup = std::ptrdiff_t(config.items.size()) - 1;
                continue;
            }
            config.items.push_back(MenuItemDef{nextId++, entry, {}});
            config.codeLists.push_back(ParseCodes(line.substr(blank + 1)));
            continue;
        }
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) continue;
        const std::string entry(line.substr(0, blank));
        if (openPopup >= 0) config.items[std::size_t(openPopup)].items.push_back(MenuItemDef{nextId, entry, {}});
        // The id advances together with codeLists, even when no popup is open to hold the item;
        // otherwise later commands would use the wrong list.
        ++nextId;
        config.codeLists.push_back(ParseCodes(line.substr(blank + 1)));
    }
    return config;
}

bool NewsCategoryMatch(const std::vector<std::vector<std::uint16_t>>& codeLists, std::uint16_t category,
                       std::uint16_t k) {
    if (k == 0) return true;
    if (k > codeLists.size()) return false;
    for (std::uint16_t code : codeLists[k - 1])
        if (code == category) return true;
    return false;
}

std::vector<NewsCategoryChoice> NewsCategoryChoices(const std::vector<MenuItemDef>& newsMenu) {
    std::vector<NewsCategoryChoice> choices;
    for (std::size_t i = 3; i < newsMenu.size(); ++i) {
        const MenuItemDef& item = newsMenu[i];
        if (item.IsSeparator()) continue;
        if (item.IsPopup()) {
            const MenuItemDef* first = nullptr;
            for (const MenuItemDef& sub : item.items)
                if (!sub.IsSeparator() && !sub.IsPopup()) {
                    first = &sub;
                    break;
                }
            // The first plain command stands for the whole popup: id 705 gives index 6. A popup
            // holding only separators or further popups gives no choice.
            if (first) choices.push_back({item.text, int(first->id) - int(kNewsListCommand)});
            continue;
        }
        choices.push_back({item.text, int(item.id) - int(kNewsListCommand)});
    }
    return choices;
}
