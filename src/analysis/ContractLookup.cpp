/*
 * Searches the contract table for a key or the start of one, and turns a record back into a key.
 * When a search finds nothing it returns null and leaves `index` unwritten.
 */
#include "analysis/ContractLookup.h"

#include <algorithm>
#include <cstring>

#include "session/ContractTables.h"

const CODEINFO* FindContractByKey(const CContractTables& tables, const CONTRACTKEY& key, int* index) {
    const int i = tables.FindCode(std::string_view(key.code, sizeof key.code), key.market, 1, true);
    if (i < 0 || std::size_t(i) >= tables.Contracts().size()) return nullptr;
    if (index) *index = i;
    return &tables.Contracts()[std::size_t(i)];
}

const CODEINFO* FindContractByPrefix(const CContractTables& tables, std::string_view prefix, int* index) {
    const std::size_t n = std::min<std::size_t>(prefix.size(), 7);
    if (n == 0) return nullptr;
    const auto& contracts = tables.Contracts();
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        // The key is built as market byte then six code bytes, so a 3-byte prefix tests the market
        // and the first two code characters.
        char key[7];
        key[0] = char(contracts[i].market);
        std::memcpy(key + 1, contracts[i].code, 6);
        if (std::memcmp(key, prefix.data(), n) != 0) continue;
        if (index) *index = int(i);
        return &contracts[i];
    }
    return nullptr;
}

CONTRACTKEY KeyOf(const CODEINFO& info) {
    CONTRACTKEY key;
    key.market = info.market;
    std::memcpy(key.code, info.code, sizeof key.code);
    return key;
}
