#pragma once
// The contract tables and market blocks the session builds: the contract
// table of the futures and spot markets (from the contract list 0x8100 or the
// cached kmcode.dat), the per-market table of the two stock groups with their
// market blocks (from the initial data 0x0102), the server block (0x0F00),
// the terms table (terms.dat), the exchange list of the settings file, and the
// lines of the two code lists. Every lookup is a linear search, as the tables
// are small and rebuilt whole.
//
// Nothing here touches a window or a settings file: the frame reads the
// settings and hands them in, and shows the code-list lines itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/WireRecords.h"

#pragma pack(push, 1)
// One entry of the settings section [交易所].
struct EXCHANGEINFO {
    std::uint8_t market = 0;
    char name[16] = {};  // zero-terminated
    char shortCode[2] = {};
    std::uint8_t parameter = 0;  // the heading set of the exchange's quote table
};
#pragma pack(pop)
static_assert(sizeof(EXCHANGEINFO) == 20 && offsetof(EXCHANGEINFO, shortCode) == 17);

// The settings sections the exchange list loader reads, as key and value lists.
struct ExchangeSettings {
    std::vector<std::string> exchangeKeys, exchangeValues;  // [交易所]
    std::vector<std::string> layoutKeys, layoutValues;      // [自定版面]
};

class CContractTables {
public:
    static constexpr int kNotFound = -1;  // 0xFFFF as a 16-bit index

    // ---- builders ----
    // The data of the login's 0x0F00 reply, at most kServerBlockBytes.
    void StoreServerBlock(std::span<const std::uint8_t> payload);
    // 0x0102: server time, market blocks and the per-market table. False (and
    // nothing changed) for a reply too short for what it announces.
    bool LoadInitialData(std::span<const std::uint8_t> payload);
    // 0x8100: the contract list with its exchange records. A list without
    // contracts means nothing is newer than the table held, which is kept.
    enum class ListResult { Refused, Kept, Replaced };
    ListResult LoadContractList(std::span<const std::uint8_t> payload);
    // The cached contract list; false (nothing changed) when missing or short.
    // The records come back with the stamp and reference prices they were
    // saved with; a list saved without them loads with the stamp of an old
    // list, so the server sends it again.
    bool LoadKmCode(const std::string& path);
    bool SaveKmCode(const std::string& path) const;
    // The terms file; false (nothing changed) when missing.
    bool LoadTerms(const std::string& path);
    void LoadExchangeList(const ExchangeSettings& settings);
    // The layout dialog's changes: [自定版面] read again, and the code-list
    // line of a layout added or taken out ("section<TAB>name").
    void SetLayoutLists(std::vector<std::string> keys, std::vector<std::string> values);
    void AddSecondCodeLine(std::string line);
    // Removes the first line beginning with `prefix`; false when none does.
    bool RemoveSecondCodeLine(std::string_view prefix);
    // Reads the settings again when the contract table is replaced (the
    // exchange list is reloaded then); without it the last settings serve.
    std::function<ExchangeSettings()> readExchangeSettings;

    // ---- lookups ----
    int FindCode(std::string_view text, std::uint8_t market, int mode, bool whole) const;
    const CODEINFO* FindCodeRecord(std::string_view text, std::uint8_t market, int mode) const;
    const CODEINFO* FindCodeByPrefix(std::string_view key, int* index = nullptr) const;
    const CODEINFO* NextCodeRecord(std::string_view text, std::uint8_t market, int mode) const;
    const CODEINFO* PrevCodeRecord(std::string_view text, std::uint8_t market, int mode) const;
    const CODEINFO* FindIndexRecord(int pageKind) const;
    int PageKindForCode(std::string_view text, bool futures, int analysisPeriod) const;
    const MARKETINFO& GetMarketInfo(std::uint8_t market) const;
    int GetBoardCodeCount(std::uint8_t market) const;
    int GetBoardFirstIndex(std::uint8_t market) const;
    int GetBoardDivisor(std::uint8_t market) const;
    int GetTradingMinutes(std::uint8_t market) const;
    const CODEINFO* GetMarketIndexRecord(std::uint8_t market) const;
    static int GetStockDecimals(const CODEINFO& info);
    static int GetBoardDecimals(std::uint8_t market);
    int ClockToMinuteIndex(std::uint8_t market, int minuteOfDay) const;
    int MinuteIndexToClock(std::uint8_t market, int minuteIndex) const;
    int GetContractDivisor(const CONTRACTKEY& key, int* decimals, int* flags) const;
    int GetDivisorByIndex(int index, int* decimals) const;
    static int IntPow(int base, int exponent);

    // ---- what the tables hold ----
    const std::vector<CODEINFO>& Contracts() const { return contracts_; }
    const std::vector<CODERECORD>& ContractRecords() const { return contractRecords_; }
    const std::vector<EXCHANGERECORD>& ExchangeRecords() const { return exchangeRecords_; }
    const std::vector<CODEINFO>& MarketCodes() const { return marketCodes_; }
    bool HasContractTable() const { return hasContractTable_; }
    bool HasMarketTable() const { return hasMarketTable_; }
    const std::vector<std::uint8_t>& ServerBlock() const { return serverBlock_; }
    const std::vector<TERMSRECORD>& Terms() const { return terms_; }
    const std::vector<EXCHANGEINFO>& Exchanges() const { return exchanges_; }
    const std::vector<std::string>& LayoutKeys() const { return layoutKeys_; }
    const std::vector<std::string>& LayoutValues() const { return layoutValues_; }
    // "code<TAB>name" and "abbreviation<TAB>name" lines.
    const std::vector<std::string>& FirstCodeList() const { return firstCodeList_; }
    const std::vector<std::string>& SecondCodeList() const { return secondCodeList_; }

    // The server's time stamp of the contract table held (0: none).
    std::int32_t Stamp() const { return stamp_; }
    std::int32_t ServerTime() const { return serverTime_; }
    // Both market blocks carry the trade date of the server's current day.
    bool MarketBlocksAreCurrent() const;

private:
    void ReplaceContracts(std::vector<CODERECORD> records);
    void AddContractLines(const CODEINFO& info, const CODERECORD& record);
    const BOARDINFO BoardOf(std::uint8_t market) const;
    bool FindInWhole(std::string_view text, std::uint8_t market, int mode, int& index) const;
    bool FindInMarket(std::string_view text, std::uint8_t market, int mode, int& index) const;
    const CODEINFO* MarketEntry(int index) const;

    std::vector<CODEINFO> contracts_;
    std::vector<CODERECORD> contractRecords_;
    std::vector<EXCHANGERECORD> exchangeRecords_;
    bool hasContractTable_ = false;
    std::vector<CODEINFO> marketCodes_;  // group 0x10, then group 0x20
    bool hasMarketTable_ = false;
    MARKETINFO market10_;
    MARKETINFO market20_;
    std::vector<std::uint8_t> serverBlock_ = std::vector<std::uint8_t>(kServerBlockBytes, 0);
    std::vector<TERMSRECORD> terms_ = std::vector<TERMSRECORD>(kTermsRecordCount);
    std::vector<EXCHANGEINFO> exchanges_;
    ExchangeSettings exchangeSettings_;
    std::vector<std::string> layoutKeys_, layoutValues_;
    std::vector<std::string> firstCodeList_;
    std::vector<std::string> secondCodeList_;
    std::int32_t stamp_ = 0;
    std::int32_t serverTime_ = 0;
};
