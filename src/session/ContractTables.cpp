/*
 * Turns server replies and cached files into tables held in memory, then answers code, name and
 * pinyin lookups from them by comparing raw bytes. Two index spaces exist side by side: contracts_
 * runs parallel to contractRecords_, while marketCodes_ is cut into boards by the ranges in
 * market10_ and market20_. An index from one space means nothing in the other, and the whole
 * argument of FindCode picks which one is searched. The reply loaders check the announced counts
 * before they change a member, so a refused reply leaves the earlier tables in use. Until a table
 * has been loaded, lookups in it report not found and the board queries return neutral values such
 * as 0 or 1.
 */
#include "session/ContractTables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/AtomicFile.h"
#include "resource/Utilities.h"
#include "session/ByteReader.h"

namespace {

// Read in both replies: as the server time in LoadInitialData and as the list's stamp in
// LoadContractList.
constexpr std::size_t kInitialDataTimeOffset = 34;
// The two market blocks lie 212 bytes apart, 38 + 212 = 250, and the code records begin after the
// same distance again, 250 + 212 = 462.
constexpr std::size_t kMarket20Offset = 38;
constexpr std::size_t kMarket10Offset = 250;
constexpr std::size_t kMarketRecordsOffset = 462;
// Follows the stamp at 34 and the two 16-bit counts at 38 and 40.
constexpr std::size_t kContractListRecordsOffset = 42;
constexpr std::uint8_t kGroup10 = 0x10, kGroup20 = 0x20;
constexpr std::size_t kKeyBytes = 16;
// A kmcode.dat written by this program carries two things behind the records
// that a reader of the plain layout never looks at: the server's stamp of the
// list, then the reference price of every record (the 43-byte records end
// just before it). A file without either still loads, as an old list the
// server replaces, since a table without reference prices shows every change
// as the price itself.
constexpr std::int32_t kStampOfUnstampedFile = 1;

// The high digit of a market byte is the group and the low digit the board: 0x12 is board 2 of
// group 0x10.
std::uint8_t GroupOf(std::uint8_t market) { return market & 0xF0; }
// A low digit beyond the last board falls back to board 0, so the result can index a market block
// without another check.
std::size_t BoardIndexOf(std::uint8_t market) {
    const std::size_t board = market & 0x0F;
    return board < kBoardCount ? board : 0;
}

// Search text brought to a fixed width for memcmp. It has no terminating zero, so string functions
// must not be used on it.
struct Key {
    char bytes[kKeyBytes];
};

// Cuts the text to maxBytes and to the key's size, then leaves blanks behind it, because the table
// fields it is compared with are blank-padded. BlankKey("600", 6) gives 600 and 13 blanks.
Key BlankKey(std::string_view text, std::size_t maxBytes) {
    Key key;
    std::memset(key.bytes, ' ', sizeof key.bytes);
    std::memcpy(key.bytes, text.data(), std::min({text.size(), maxBytes, sizeof key.bytes}));
    return key;
}

void UpperCase(Key& key) {
    // The cast matters for bytes of 0x80 and above: as a negative char they would be outside what
    // toupper accepts.
    for (char& c : key.bytes) c = char(std::toupper(static_cast<unsigned char>(c)));
}

// The lookups compare at offsets into this raw view and count on the market at byte 0 and the code
// at byte 1. Moving the leading fields of CODEINFO would break them without a compile error.
const char* Bytes(const CODEINFO& info) { return reinterpret_cast<const char*>(&info); }

// The abbreviation is later read as zero-terminated text, by strlen and when the code-list lines
// are built.
void SetAbbreviation(CODEINFO& info, const char* source) {
    CopyTrimRight(info.abbreviation, source, 4);
}

// Used for futures and spot contracts. The average volume is set to 0 here, while the stock
// records bring their own.
CODEINFO InfoFromRecord(const CODERECORD& record) {
    CODEINFO info;
    info.market = record.market;
    std::memcpy(info.code, record.code, sizeof info.code);
    // Bytes 7 to 22 of the entry carry the 16-byte name: the name proper, the
    // pinyin abbreviation and the name's tail.
    std::memcpy(reinterpret_cast<char*>(&info) + offsetof(CODEINFO, name), record.name, sizeof record.name);
    SetAbbreviation(info, record.abbreviation);
    info.averageVolume = 0;
    info.referencePrice = record.referencePrice;
    return info;
}

// The trailing letters of a stock code are dropped: from the last character
// leftwards every non-digit becomes a blank until a digit is met.
void DropTrailingLetters(char (&code)[6]) {
    // "60A1B " becomes "60A1" and two blanks: the scan stops at the 1, so the A before it stays. A
    // code without a digit ends up all blanks.
    for (int i = 5; i >= 0; --i) {
        if (code[i] >= '0' && code[i] <= '9') return;
        code[i] = ' ';
    }
}

// Builds a stock entry. The code is cleaned after copying, so a user's plain digits, padded by
// BlankKey, match it in a mode-1 lookup.
CODEINFO InfoFromMarketRecord(const MARKETCODERECORD& record) {
    CODEINFO info;
    info.market = record.key.market;
    std::memcpy(info.code, record.key.code, sizeof info.code);
    DropTrailingLetters(info.code);
    std::memcpy(info.name, record.name, sizeof info.name);
    SetAbbreviation(info, record.abbreviation);
    // The records carry no pinyin; the abbreviation is what a user types for
    // a stock, so mode-3 lookups search it.
    std::memset(info.pinyin, ' ', sizeof info.pinyin);
    // Copies the characters without the zero, which would differ from the blank in a search key:
    // "AB" has to be stored as AB and blanks for the five-byte comparison to succeed.
    std::memcpy(info.pinyin, info.abbreviation, std::strlen(info.abbreviation));
    info.referencePrice = record.referencePrice;
    info.averageVolume = record.averageVolume;
    return info;
}

// Numbers the session limits in clock order; a value other than 0, 1 or 2 gives the end of the
// second session.
int Session(const BOARDINFO& b, int which) {
    switch (which) {
        case 0: return b.session1Start;
        case 1: return b.session1End;
        case 2: return b.session2Start;
        default: return b.session2End;
    }
}

// Trailing blanks of a fixed text field become zero bytes.
template <std::size_t N>
void BlanksToZeros(char (&field)[N]) {
    // Walks from the right and passes over zeros as well, so blanks in front of an existing zero
    // are cleared too. Blanks inside the text stay, and a completely filled field is left without
    // a terminating zero.
    for (std::size_t i = N; i > 0 && (field[i - 1] == ' ' || field[i - 1] == 0); --i) field[i - 1] = 0;
}

// Decimals come from the server; more than 9 would overflow the divisor.
int ClampDecimals(int decimals) { return std::min(decimals, 9); }

std::string Tabbed(const std::string& left, const std::string& right) { return left + '\t' + right; }

// The reference prices behind the stamp, all or none: a file cut short
// leaves every price 0.
bool ReadReferencePrices(std::FILE* file, std::vector<CODERECORD>& records) {
    // Read into a separate list first, so a short read cannot leave some records with a price and
    // others without.
    std::vector<std::int32_t> prices(records.size());
    // An empty list has no prices to read and counts as success, which lets its stamp stand.
    if (!prices.empty() && std::fread(prices.data(), sizeof prices[0], prices.size(), file) != prices.size())
        return false;
    for (std::size_t i = 0; i < records.size(); ++i) records[i].referencePrice = prices[i];
    return true;
}

}  // namespace

// ---- builders ----

void CContractTables::StoreServerBlock(std::span<const std::uint8_t> payload) {
    // The block keeps its fixed size. A reply shorter than that overwrites the front and leaves
    // the bytes behind it as they were.
    const auto data = ByteReader(payload).Rest(kReplyDataOffset);
    const std::size_t n = std::min(data.size(), kServerBlockBytes);
    std::copy_n(data.begin(), n, serverBlock_.begin());
}

// Parses and checks everything in local variables and assigns members only after the last test
// that can fail.
bool CContractTables::LoadInitialData(std::span<const std::uint8_t> payload) {
    const ByteReader reader(payload);
    const auto time = reader.I32(kInitialDataTimeOffset);
    auto block20 = reader.Record<MARKETINFO>(kMarket20Offset);
    const auto block10 = reader.Record<MARKETINFO>(kMarket10Offset);
    if (!time || !block20 || !block10) return false;
    // Board 3 is the last one, so its first index plus its count is where group 0x10 ends and
    // where group 0x20 has to begin in the table.
    const BOARDINFO last10 = GetBoard(*block10, 3);
    const std::size_t f = std::size_t(last10.firstIndex) + last10.codeCount;
    // The reply numbers group 0x20 from 0; the table puts it behind group 0x10.
    for (std::size_t b = 0; b < kBoardCount; ++b) {
        BOARDINFO board = GetBoard(*block20, b);
        // With 3000 entries in group 0x10, a board that starts at 10 in the reply starts at 3010
        // in the table. The shifted block is what gets stored, so later lookups use its indices
        // directly.
        board.firstIndex = std::uint16_t(board.firstIndex + f);
        SetBoard(*block20, b, board);
    }
    const BOARDINFO last20 = GetBoard(*block20, 3);
    const std::size_t total = std::size_t(last20.firstIndex) + last20.codeCount;
    // A total below f would make the subtraction for g wrap around, so it is refused together with
    // a reply that does not hold all the records.
    if (total < f || reader.ClampCount(kMarketRecordsOffset, sizeof(MARKETCODERECORD), total) != total) return false;
    const std::size_t g = total - f;

    serverTime_ = *time;
    market10_ = *block10;
    market20_ = *block20;
    marketCodes_.clear();
    firstCodeList_.clear();
    marketCodes_.reserve(total);
    for (std::size_t m = 0; m < total; ++m) {
        // The records arrive with group 0x20 first, but the table wants group 0x10 first, so
        // reading starts at g and wraps. With f = 3 and g = 2 the records are taken in the order
        // 2, 3, 4, 0, 1. An empty table never reaches the modulo.
        const std::size_t r = (g + m) % total;
        const auto record = reader.Record<MARKETCODERECORD>(kMarketRecordsOffset + r * sizeof(MARKETCODERECORD));
        marketCodes_.push_back(InfoFromMarketRecord(*record));
    }
    // Two lines per stock, so that typing either the code or the abbreviation leads to the name.
    for (const CODEINFO& info : marketCodes_) {
        const std::string name = TrimRightField(info.name, sizeof info.name);
        firstCodeList_.push_back(Tabbed(TrimRightField(info.code, sizeof info.code), name));
        firstCodeList_.push_back(Tabbed(info.abbreviation, name));
    }
    hasMarketTable_ = true;
    return true;
}

CContractTables::ListResult CContractTables::LoadContractList(std::span<const std::uint8_t> payload) {
    const ByteReader reader(payload);
    const auto stamp = reader.I32(kInitialDataTimeOffset);
    const auto n = reader.I16(38), m = reader.I16(40);
    // Negative counts are refused before the casts to size_t, which would turn them into huge
    // numbers.
    if (!stamp || !n || !m || *n < 0 || *m < 0) return ListResult::Refused;
    // The exchange records follow directly behind the contracts, so their place depends on the
    // first count.
    const std::size_t exchangesOffset = kContractListRecordsOffset + std::size_t(*n) * sizeof(CODERECORD);
    if (reader.ClampCount(kContractListRecordsOffset, sizeof(CODERECORD), std::size_t(*n)) != std::size_t(*n) ||
        reader.ClampCount(exchangesOffset, sizeof(EXCHANGERECORD), std::size_t(*m)) != std::size_t(*m))
        return ListResult::Refused;
    // Replaced even when the reply brings no contracts and the contract table is kept.
    exchangeRecords_.assign(std::size_t(*m), EXCHANGERECORD{});
    for (std::size_t i = 0; i < exchangeRecords_.size(); ++i)
        reader.Read(exchangesOffset + i * sizeof(EXCHANGERECORD), exchangeRecords_[i]);
    // The stamp is not taken over here either: it goes on describing the contracts that are still
    // held.
    if (*n == 0) return ListResult::Kept;
    std::vector<CODERECORD> records(static_cast<std::size_t>(*n));
    for (std::size_t i = 0; i < records.size(); ++i)
        reader.Read(kContractListRecordsOffset + i * sizeof(CODERECORD), records[i]);
    ReplaceContracts(std::move(records));
    stamp_ = *stamp;
    return ListResult::Replaced;
}

// Shared by the server reply and the cached file. Both set stamp_ themselves afterwards.
// LoadExchangeList has to run first, since it clears the second code list to which the contract
// lines are then added.
void CContractTables::ReplaceContracts(std::vector<CODERECORD> records) {
    // The second code list starts again with the exchanges and layouts.
    LoadExchangeList(readExchangeSettings ? readExchangeSettings() : exchangeSettings_);
    contracts_.clear();
    contracts_.reserve(records.size());
    // Keeps one entry per record in the same order. GetContractDivisor relies on this when it uses
    // an index found in contracts_ to read contractRecords_.
    for (const CODERECORD& record : records) {
        contracts_.push_back(InfoFromRecord(record));
        AddContractLines(contracts_.back(), record);
    }
    // Moved only after the loop, which still reads the records.
    contractRecords_ = std::move(records);
    hasContractTable_ = true;
}

void CContractTables::AddContractLines(const CODEINFO& info, const CODERECORD& record) {
    const std::string shortName = TrimRightField(record.shortName, sizeof record.shortName);
    secondCodeList_.push_back(Tabbed(TrimRightField(info.code, sizeof info.code), shortName));
    secondCodeList_.push_back(Tabbed(info.abbreviation, shortName));
}

// Reads strictly in the order SaveKmCode writes: head, records, stamp, prices. Everything goes
// into local variables, so a failure keeps the table already held.
bool CContractTables::LoadKmCode(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    KMCODEHEAD head;
    std::vector<CODERECORD> records;
    bool ok = std::fread(&head, sizeof head, 1, file) == 1;
    // A count beyond what a 16-bit index can reach is not a list we wrote.
    ok = ok && head.codeCount <= 0xFFFF;
    // The count has been limited by now, so a damaged head cannot ask for an enormous allocation.
    if (ok) records.resize(head.codeCount);
    for (std::size_t i = 0; ok && i < records.size(); ++i) {
        // Fills only the part of the record the file stores; the reference price is not in it and
        // stays 0 until ReadReferencePrices supplies it.
        ok = std::fread(&records[i], kKmCodeRecordSize, 1, file) == 1;
        records[i].referencePrice = 0;
    }
    std::int32_t stamp = 0;
    // A stored stamp of 0 is treated like a missing one, because 0 stands for no table at all.
    if (std::fread(&stamp, sizeof stamp, 1, file) != 1 || stamp == 0) stamp = kStampOfUnstampedFile;
    // Without the full set of prices the stamp is given up too, so that the server sends the list
    // again and with it the prices.
    if (ok && !ReadReferencePrices(file, records)) stamp = kStampOfUnstampedFile;
    std::fclose(file);
    if (!ok) return false;
    ReplaceContracts(std::move(records));
    stamp_ = stamp;
    return true;
}

// Replaced whole through one atomic write, so a crash or a power loss never
// leaves half a list for the next start, and two terminals in one folder
// never share a temporary file.
bool CContractTables::SaveKmCode(const std::string& path) const {
    std::string bytes;
    auto put = [&bytes](const void* data, std::size_t size) { bytes.append(static_cast<const char*>(data), size); };
    // The head announces the number of exchange records, but the records themselves are not
    // written.
    const KMCODEHEAD head{std::uint32_t(contractRecords_.size()), std::uint32_t(exchangeRecords_.size())};
    put(&head, sizeof head);
    for (const CODERECORD& record : contractRecords_) put(&record, kKmCodeRecordSize);
    put(&stamp_, sizeof stamp_);
    // The prices go behind the stamp, not into the records, which keeps the record layout readable
    // for others. Two contracts give 2 x 43 bytes, 4 for the stamp and 2 x 4 for the prices.
    for (const CODERECORD& record : contractRecords_) put(&record.referencePrice, sizeof record.referencePrice);
    return platform::WriteNativeFileAtomic(path, bytes);
}

// A file that opens counts as loaded even when it is short: reading stops at the first incomplete
// record, and the table still has kTermsRecordCount entries.
bool CContractTables::LoadTerms(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::vector<TERMSRECORD> terms(kTermsRecordCount);
    if (std::fseek(file, long(kTermsHeadSize), SEEK_SET) == 0) {
        for (TERMSRECORD& record : terms)
            if (std::fread(&record, sizeof record, 1, file) != 1) break;
    }
    std::fclose(file);
    for (TERMSRECORD& record : terms) {
        BlanksToZeros(record.field1);
        BlanksToZeros(record.field2);
        BlanksToZeros(record.field3);
        BlanksToZeros(record.field4);
    }
    terms_ = std::move(terms);
    return true;
}

// Rebuilds the exchanges and starts the second code list afresh, with exchange lines first and
// layout lines after them. Contract lines added earlier are lost here, which is why
// ReplaceContracts adds them again afterwards.
void CContractTables::LoadExchangeList(const ExchangeSettings& settings) {
    exchangeSettings_ = settings;
    secondCodeList_.clear();
    exchanges_.assign(settings.exchangeKeys.size(), EXCHANGEINFO{});
    for (std::size_t i = 0; i < exchanges_.size(); ++i) {
        EXCHANGEINFO& e = exchanges_[i];
        // A key without a matching value still gets an entry, with its numbers at 0 and an empty
        // token.
        const std::string value = i < settings.exchangeValues.size() ? settings.exchangeValues[i] : std::string();
        char token[64] = {};
        unsigned market = 0;
        int parameter = 0;
        // The market is read as hexadecimal and the parameter as decimal: "AB 30 2" gives market
        // 0x30 and parameter 2. Fields the value lacks keep their 0, and the width 63 leaves room
        // for the token's zero.
        std::sscanf(value.c_str(), "%63s%x%d", token, &market, &parameter);
        e.market = std::uint8_t(market);
        e.parameter = std::uint8_t(parameter);
        // Two characters fill the field completely, so the short code is not zero-terminated.
        std::memcpy(e.shortCode, token, std::min<std::size_t>(std::strlen(token), 2));
        const std::string& key = settings.exchangeKeys[i];
        // Keeps the last 10 bytes of a long key, not the first. The code-list line shows the same
        // shortened name.
        const std::string name = key.size() > 10 ? key.substr(key.size() - 10) : key;
        std::memcpy(e.name, name.data(), std::min(name.size(), sizeof e.name - 1));
        secondCodeList_.push_back(Tabbed(token, name));
    }
    layoutKeys_ = settings.layoutKeys;
    layoutValues_ = settings.layoutValues;
    for (std::size_t i = 0; i < layoutKeys_.size(); ++i) {
        char token[64] = {};
        if (i < layoutValues_.size()) std::sscanf(layoutValues_[i].c_str(), "%63s", token);
        secondCodeList_.push_back(Tabbed(token, layoutKeys_[i]));
    }
}

// Leaves the second code list alone; the caller adjusts its lines with AddSecondCodeLine and
// RemoveSecondCodeLine.
void CContractTables::SetLayoutLists(std::vector<std::string> keys, std::vector<std::string> values) {
    layoutKeys_ = std::move(keys);
    layoutValues_ = std::move(values);
}

void CContractTables::AddSecondCodeLine(std::string line) { secondCodeList_.push_back(std::move(line)); }

// Stops after one line, so a duplicate stays. An empty prefix matches the first line.
bool CContractTables::RemoveSecondCodeLine(std::string_view prefix) {
    const auto line = std::find_if(secondCodeList_.begin(), secondCodeList_.end(),
                                   [prefix](const std::string& text) { return text.starts_with(prefix); });
    if (line == secondCodeList_.end()) return false;
    secondCodeList_.erase(line);
    return true;
}

// ---- lookups ----

int CContractTables::FindCode(std::string_view text, std::uint8_t market, int mode, bool whole) const {
    // With whole set, the result is an index into contracts_, otherwise one into marketCodes_.
    // Mode 1 searches codes, mode 2 names and mode 3 pinyin.
    int index = kNotFound;
    const bool found = whole ? FindInWhole(text, market, mode, index) : FindInMarket(text, market, mode, index);
    return found ? index : kNotFound;
}

// Each mode comes down to an offset and a length within CODEINFO, and one loop then compares those
// bytes. The first match wins.
bool CContractTables::FindInWhole(std::string_view text, std::uint8_t market, int mode, int& index) const {
    if (!hasContractTable_) return false;
    std::size_t offset = 0, length = 0;
    Key key = BlankKey(text, 14);
    if (mode == 1 && market != 0) {
        // Market and code are compared as one run of 7 bytes. The code is padded to 6, so "600"
        // finds a contract named exactly that and not one that merely begins with it.
        key.bytes[0] = char(market);
        const Key code = BlankKey(text, 6);
        std::memcpy(key.bytes + 1, code.bytes, 6);
        length = 7;
    } else if (mode == 1) {
        length = std::min<std::size_t>(text.size(), 14);
        // A text of exactly 7 bytes is taken to carry the market byte in front of the code. Other
        // lengths are compared from the code onwards as a prefix, so 4 characters match on the
        // first 4 of the code.
        offset = length == 7 ? 0 : 1;
    } else if (mode == 2) {
        offset = offsetof(CODEINFO, name);
        length = 8;
    } else if (mode == 3) {
        // Only the key is converted; the table's pinyin is compared as stored.
        UpperCase(key);
        offset = offsetof(CODEINFO, pinyin);
        length = 5;
    } else {
        return false;
    }
    for (std::size_t i = 0; i < contracts_.size(); ++i) {
        if (std::memcmp(Bytes(contracts_[i]) + offset, key.bytes, length) == 0) {
            index = int(i);
            return true;
        }
    }
    return false;
}

// Searches just the range of the given board. A market of neither stock group, such as 0, covers
// the whole table.
bool CContractTables::FindInMarket(std::string_view text, std::uint8_t market, int mode, int& index) const {
    if (!hasMarketTable_) return false;
    const int first = GetBoardFirstIndex(market);
    // Empty text means the start of the board, whatever the mode. The index is not checked against
    // the table, so callers pass it through MarketEntry.
    if (text.empty()) {
        index = first;
        return true;
    }
    Key key = BlankKey(text, kKeyBytes);
    std::size_t offset = 0, length = 0;
    switch (mode) {
        case 1: offset = offsetof(CODEINFO, code); length = 6; break;
        case 2: offset = offsetof(CODEINFO, name); length = 8; break;
        case 3: UpperCase(key); offset = offsetof(CODEINFO, pinyin); length = 5; break;
        default: return false;
    }
    // The board's range comes from the server's block, so it is also cut to the entries really
    // held.
    const int end = std::min(first + GetBoardCodeCount(market), int(marketCodes_.size()));
    for (int i = first; i < end; ++i) {
        if (std::memcmp(Bytes(marketCodes_[std::size_t(i)]) + offset, key.bytes, length) == 0) {
            index = i;
            return true;
        }
    }
    return false;
}

const CODEINFO* CContractTables::FindCodeRecord(std::string_view text, std::uint8_t market, int mode) const {
    const int i = FindCode(text, market, mode, true);
    return i == kNotFound ? nullptr : &contracts_[std::size_t(i)];
}

// The key starts with a market byte, followed by up to 6 code characters: 3 bytes match the market
// and the first two characters. Keys whose first byte is 0x12 or less are turned away, and index
// is written only on a hit.
const CODEINFO* CContractTables::FindCodeByPrefix(std::string_view key, int* index) const {
    if (key.empty() || static_cast<unsigned char>(key[0]) <= 0x12) return nullptr;
    const std::size_t n = std::min<std::size_t>(key.size(), 7);
    for (std::size_t i = 0; i < contracts_.size(); ++i) {
        if (std::memcmp(Bytes(contracts_[i]), key.data(), n) != 0) continue;
        if (index) *index = int(i);
        return &contracts_[i];
    }
    return nullptr;
}

// Turns an index into an entry, or null when it lies outside the table. The neighbour and index
// lookups rely on this check for positions computed from server data.
const CODEINFO* CContractTables::MarketEntry(int index) const {
    if (index < 0 || std::size_t(index) >= marketCodes_.size()) return nullptr;
    return &marketCodes_[std::size_t(index)];
}

const CODEINFO* CContractTables::NextCodeRecord(std::string_view text, std::uint8_t market, int mode) const {
    const int i = FindCode(text, market, mode, false);
    if (i == kNotFound) return nullptr;
    const int first = GetBoardFirstIndex(market);
    // Wraps within the board: with first index 10 and 3 codes, 12 is followed by 10.
    const int next = i + 1 < first + GetBoardCodeCount(market) ? i + 1 : first;
    return MarketEntry(next);
}

const CODEINFO* CContractTables::PrevCodeRecord(std::string_view text, std::uint8_t market, int mode) const {
    const int i = FindCode(text, market, mode, false);
    if (i == kNotFound) return nullptr;
    const int first = GetBoardFirstIndex(market);
    // The same ring backwards, from 10 to 12. A board with one code returns that code.
    const int previous = i - 1 >= first ? i - 1 : first + GetBoardCodeCount(market) - 1;
    return MarketEntry(previous);
}

const CODEINFO* CContractTables::FindIndexRecord(int pageKind) const {
    struct Place {
        std::uint8_t group;
        int position;
    };
    // Indexed by page kind minus 16; position counts from the start of the group. Page 33 reads
    // element 17, which is position 3 of group 0x20.
    static constexpr Place kPlaces[] = {
        {0x10, 8}, {0x10, 0}, {0x10, 0}, {0x10, 1}, {0x10, 2}, {0x10, 0}, {0x10, 0}, {0x10, 0},  // 16..23
        {0x10, 3}, {0x20, 9}, {0x20, 0}, {0x20, 0}, {0x20, 1}, {0x20, 2}, {0x20, 0}, {0x20, 0},  // 24..31
        {0x20, 0}, {0x20, 3}, {0x10, 0},                                                         // 32..34
    };
    if (pageKind < 16 || pageKind > 34) return nullptr;
    const Place place = kPlaces[pageKind - 16];
    // The low digit 4 lies beyond board 3, so GetBoardCodeCount answers for the group as a whole
    // instead of one board.
    if (GetBoardCodeCount(place.group | 4) <= 0) return nullptr;
    return MarketEntry(GetBoardFirstIndex(place.group) + place.position);
}

// Leads from a code to its page, the opposite direction of FindIndexRecord, so the positions here
// have to agree with kPlaces.
int CContractTables::PageKindForCode(std::string_view text, bool futures, int analysisPeriod) const {
    if (futures) return analysisPeriod != 0 ? 32867 : 32864;
    // Market 0 searches both groups. When a code occurs in both, group 0x10 wins because it stands
    // first in the table.
    const int i = FindCode(text, 0, 1, false);
    if (i == kNotFound || !MarketEntry(i)) return 0;
    const std::uint8_t market = marketCodes_[std::size_t(i)].market;
    // Compares the full market byte, so this covers board 0 of the group; codes of the other
    // boards go on to the last line.
    if (market == kGroup10) {
        switch (i - GetBoardFirstIndex(kGroup10)) {
            case 8: return 16;
            case 0: return 17;
            case 1: return 19;
            case 2: return 20;
            default: return 24;
        }
    }
    if (market == kGroup20) {
        // Position 3 is the index of the six-chart page 33, the page the
        // index pages' own lookup puts it on.
        switch (i - GetBoardFirstIndex(kGroup20)) {
            case 0: return 26;
            case 1: return 28;
            case 2: return 29;
            case 3: return 33;
            default: return 25;
        }
    }
    return analysisPeriod != 0 ? 99 : 96;
}

// Anything that is not group 0x20 gets the block of group 0x10, the reverse of the fallback in
// GetBoardDivisor.
const MARKETINFO& CContractTables::GetMarketInfo(std::uint8_t market) const {
    return GroupOf(market) == kGroup20 ? market20_ : market10_;
}

const BOARDINFO CContractTables::BoardOf(std::uint8_t market) const {
    return GetBoard(GetMarketInfo(market), BoardIndexOf(market));
}

int CContractTables::GetBoardCodeCount(std::uint8_t market) const {
    if (!hasMarketTable_) return 0;
    const std::uint8_t group = GroupOf(market);
    if (group != kGroup10 && group != kGroup20) return int(marketCodes_.size());
    const MARKETINFO& info = GetMarketInfo(market);
    if ((market & 0x0F) < kBoardCount) return GetBoard(info, market & 0x0F).codeCount;
    // A low digit beyond the boards asks for the whole group. Its size is the end of board 3 minus
    // the start of board 0: a group running from index 100 to a last board at 160 with 5 codes has
    // 65.
    const BOARDINFO last = GetBoard(info, 3);
    return int(last.firstIndex) + last.codeCount - GetBoard(info, 0).firstIndex;
}

int CContractTables::GetBoardFirstIndex(std::uint8_t market) const {
    if (!hasMarketTable_) return 0;
    const std::uint8_t group = GroupOf(market);
    // Markets outside the two groups start at 0, which goes with GetBoardCodeCount returning the
    // full table size for them.
    if (group != kGroup10 && group != kGroup20) return 0;
    return BoardOf(market).firstIndex;
}

int CContractTables::GetBoardDivisor(std::uint8_t market) const {
    // A divisor of 1 leaves a price unchanged while no table is loaded.
    if (!hasMarketTable_) return 1;
    // Only group 0x10 has its own divisors; every other market byte reads
    // the boards of group 0x20.
    const MARKETINFO& block = GroupOf(market) == kGroup10 ? market10_ : market20_;
    return GetBoard(block, BoardIndexOf(market)).divisor;
}

int CContractTables::GetTradingMinutes(std::uint8_t market) const {
    if (!hasMarketTable_) return 1;
    return BoardOf(market).tradingMinutes;
}

const CODEINFO* CContractTables::GetMarketIndexRecord(std::uint8_t market) const {
    if (!hasMarketTable_) return nullptr;
    // Takes the first entry of the group's board 0, whichever board the market byte names.
    return MarketEntry(GetBoard(GetMarketInfo(market), 0).firstIndex);
}

// Decides from the market byte and the start of the code alone, so it works without loaded tables.
// In market 0x11, 500012 has 3 decimals and 600000 has 2.
int CContractTables::GetStockDecimals(const CODEINFO& info) {
    // The length is given explicitly because the code fills its field without a terminating zero.
    const std::string_view code(info.code, sizeof info.code);
    if (info.market == 0x11 && code.starts_with("5000")) return 3;
    if (info.market == 0x12) return 3;
    if (info.market == 0x21 && code.starts_with("184")) return 3;
    return 2;
}

// Looks at the board digit and not the group: 0x12 and 0x22 both give 3.
int CContractTables::GetBoardDecimals(std::uint8_t market) { return BoardIndexOf(market) == 2 ? 3 : 2; }

// Counts trading minutes, leaving out the break. With sessions 570 to 690 and 780 to 900, minute
// 800 becomes 800 + 690 - 780 - 570 = 140.
int CContractTables::ClockToMinuteIndex(std::uint8_t market, int t) const {
    if (!hasMarketTable_) return 0;
    const BOARDINFO b = BoardOf(market);
    const int s1 = Session(b, 0), e1 = Session(b, 1), s2 = Session(b, 2), e2 = Session(b, 3);
    if (t <= s1) return 0;
    if (t <= e1) return t - s1;
    // During the break the index stands still at the length of the first session, 120 in the
    // example above.
    if (t <= s2) return e1 - s1;
    if (t > e2) return b.tradingMinutes;
    return t + e1 - s2 - s1;
}

int CContractTables::MinuteIndexToClock(std::uint8_t market, int i) const {
    if (!hasMarketTable_) return 0;
    const BOARDINFO b = BoardOf(market);
    int r = Session(b, 0) + i;
    // Adds the break back once the index has passed the first session: 140 gives 710, then 800.
    // Index 120 stays at 690, the end of the first session, not the start of the second.
    if (r > Session(b, 1)) r += Session(b, 2) - Session(b, 1);
    return std::min(r, Session(b, 3));
}

// An unknown contract gives divisor 1 and 0 decimals, but flags is left untouched, so a caller has
// to set it beforehand. Either pointer may be null.
int CContractTables::GetContractDivisor(const CONTRACTKEY& key, int* decimals, int* flags) const {
    const int i = FindCode(std::string_view(key.code, sizeof key.code), key.market, 1, true);
    if (i == kNotFound) {
        if (decimals) *decimals = 0;
        return 1;
    }
    const CODERECORD& record = contractRecords_[std::size_t(i)];
    const int d = ClampDecimals(record.decimals);
    if (decimals) *decimals = d;
    if (flags) *flags = record.flags;
    return IntPow(10, d);
}

// Takes an index into the contract table, not into marketCodes_.
int CContractTables::GetDivisorByIndex(int index, int* decimals) const {
    if (index < 0 || std::size_t(index) >= contractRecords_.size()) {
        if (decimals) *decimals = 0;
        return 1;
    }
    const int d = ClampDecimals(contractRecords_[std::size_t(index)].decimals);
    if (decimals) *decimals = d;
    return IntPow(10, d);
}

// An exponent of 0 or less gives 1. With base 10, an exponent of 9 is the largest whose result
// fits a 32-bit int, which is what ClampDecimals ensures.
int CContractTables::IntPow(int base, int exponent) {
    int result = 1;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

bool CContractTables::MarketBlocksAreCurrent() const {
    // Before the initial data arrives the server time is 0, and the blocks are then never current.
    if (serverTime_ <= 0 || market10_.tradeDate != market20_.tradeDate) return false;
    const std::time_t time = serverTime_;
    std::tm local{};
    localtime_r(&time, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The day is that of
    // this machine's time zone, so near midnight the result depends on the zone setting.
    const int date = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
    return market10_.tradeDate == date;
}
