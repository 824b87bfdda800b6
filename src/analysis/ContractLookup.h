#pragma once
// The charts of this folder keep contract keys, never pointers into the
// contract table (a new contract list rebuilds it), and look the contract and
// its position up when they use it.

#include <string_view>

#include "session/WireRecords.h"

class CContractTables;

// The contract of a 7-byte key (market byte, blank-padded code) in the whole
// contract table, with its position; none when it is not there.
const CODEINFO* FindContractByKey(const CContractTables& tables, const CONTRACTKEY& key, int* index);
// The first contract whose key begins with `prefix` (market byte first, up
// to 7 bytes), whatever its market; none for an empty prefix.
const CODEINFO* FindContractByPrefix(const CContractTables& tables, std::string_view prefix, int* index);
// The key of a contract record.
CONTRACTKEY KeyOf(const CODEINFO& info);
