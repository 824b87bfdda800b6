#pragma once
// What the layout, own-list and block dialogs share: the list items they show
// for a contract ("code<TAB>name", "abbreviation<TAB>name"), splitting them
// again, the padded names of their comboboxes, and the search that selects
// the first item of a sorted list not smaller than the typed text.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Controls.h"
#include "session/WireRecords.h"

namespace contract_lists {

// The text padded with blanks to `width` bytes (longer texts stay whole).
std::string Padded(std::string_view text, std::size_t width);
// Without leading and trailing blanks.
std::string Trimmed(std::string_view text);

// The code (6 bytes), a TAB and the name (8 bytes).
std::string CodeItem(const CODEINFO& info);
// The pinyin abbreviation (4 bytes), a TAB and the name (8 bytes).
std::string PinyinItem(const CODEINFO& info);
// The contract name of a record, blanks trimmed.
std::string ContractName(const CODEINFO& info);
// An item's two halves, split at its TAB and trimmed: stored keys come back
// trimmed, so splitting by byte position would take part of the code along.
std::string ItemCode(std::string_view item);
std::string ItemName(std::string_view item);

// A combobox entry for a stored name: padded to 8 bytes.
std::string ShownName(std::string_view key);

// Fills a sorted list in one go; the item data follow their texts.
void FillSorted(platform::ListBox& list, std::vector<std::pair<std::string, platform::LPARAM>> items);

// The search of the dialogs' type-to-find edits: `typed` padded to `width`
// (upper-cased when asked) is compared with the first `width` bytes of the
// items. Jumps by ten to the first item not smaller, scans back at most
// eleven items, selects the first item not smaller than the text and
// scrolls it to the top; a text after every item selects the last one.
// Returns the selected position, or -1 for an empty list or text.
int SearchSortedList(platform::ListBox& list, std::string typed, std::size_t width, bool upperCase);

}  // namespace contract_lists
