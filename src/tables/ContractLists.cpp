/*
 * Builds and splits the tab-separated list items of contracts and finds items in a sorted list by
 * typed text. Record fields end at their first null byte and are padded to fixed widths, so the
 * search can compare heads of equal length. Filling and searching must use the same unsigned byte
 * order, or the jumps of the search would miss.
 */
#include "tables/ContractLists.h"

#include <algorithm>
#include <cstring>

using namespace platform;

namespace contract_lists {

namespace {

// A field may fill its array without a terminator, so the length is bounded by size.
std::string Field(const char* bytes, std::size_t size) {
    std::string text(bytes, strnlen(bytes, size));
    text.resize(size, ' ');
    return text;
}

}  // namespace

std::string Padded(std::string_view text, std::size_t width) {
    std::string padded(text);
    if (padded.size() < width) padded.resize(width, ' ');
    return padded;
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string CodeItem(const CODEINFO& info) {
    return Field(info.code, sizeof info.code) + "\t" + Field(info.name, sizeof info.name);
}

std::string PinyinItem(const CODEINFO& info) {
    return Padded(std::string_view(info.abbreviation, strnlen(info.abbreviation, sizeof info.abbreviation)), 4) +
           "\t" + Field(info.name, sizeof info.name);
}

std::string ContractName(const CODEINFO& info) { return Trimmed(Field(info.name, sizeof info.name)); }

// Without a TAB the whole item counts as the code, while ItemName then gives an empty string.
std::string ItemCode(std::string_view item) { return Trimmed(item.substr(0, item.find('\t'))); }

std::string ItemName(std::string_view item) {
    const auto tab = item.find('\t');
    return tab == std::string_view::npos ? std::string() : Trimmed(item.substr(tab + 1));
}

std::string ShownName(std::string_view key) { return Padded(key, 8); }

void FillSorted(ListBox& list, std::vector<std::pair<std::string, LPARAM>> items) {
    // The list sorts by bytes, stably, as this does: position i holds item i.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
    });
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const auto& item : items) texts.push_back(item.first);
    list.SetStrings(std::move(texts));
    for (std::size_t i = 0; i < items.size(); ++i) list.SetItemData(int(i), items[i].second);
}

int SearchSortedList(ListBox& list, std::string typed, std::size_t width, bool upperCase) {
    const int n = list.GetCount();
    if (n == 0 || typed.empty()) return -1;
    if (typed.size() > width) typed.resize(width);
    const std::string key = Padded(typed, width);
    std::string wanted = key;
    if (upperCase)
        for (char& c : wanted)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Byte-wise, as the sorted list orders its items.
    auto compare = [&](int i) {
        const std::string head = list.GetText(i).substr(0, width);
        // This compares as unsigned bytes, so GBK bytes above 0x7F come after ASCII, as in
        // FillSorted.
        return std::string_view(head).compare(wanted);
    };
    auto choose = [&list, n](int at) {
        at = std::min(at, n - 1);
        list.SetCurSel(at);
        list.SetTopIndex(at);
        return at;
    };
    if (compare(0) >= 0) return choose(0);
    // With 35 items, no exact match and the first larger item at 23, the jumps stop at 30, the
    // scan runs back to 22, and 23 is chosen.
    int k = 0;
    while (k < n && compare(k) < 0) k += 10;
    // When all 35 items are smaller, k reaches 40 and is set back to 34; the scan stops there at
    // once and choose limits 35 to 34.
    if (k >= n) k = n - 1;
    int examined = k;
    for (int j = k; j >= 0 && j >= k - 10; --j) {
        examined = j;
        const int order = compare(j);
        if (order == 0) return choose(j);
        if (order < 0) break;
    }
    return choose(examined + 1);
}

}  // namespace contract_lists
