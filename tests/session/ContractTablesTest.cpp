/*
 * Builds server replies and cache files by hand, loads them into a new table object for each test
 * and checks what the lookups then return. The helpers at the top assemble two replies: the
 * initial data with the stock codes, and the contract list. Both are also cut one byte short, to
 * check that a reply which does not hold what it announces is refused. Tests that need files write
 * them to a temporary folder of their own. The expected indexes depend on the order in which the
 * helpers append their records.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session/ByteWriter.h"
#include "session/ContractTables.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives each board the sum of the counts before it as its first index, so the counts {3, 1, 1, 0}
// start at 0, 3, 4 and 5. The divisor is 100 plus the board number, which lets a test tell from
// the value which board was read.
MARKETINFO Block(std::int32_t date, std::initializer_list<std::uint16_t> counts, BOARDINFO sessions = {}) {
    MARKETINFO info;
    info.tradeDate = date;
    std::uint16_t first = 0, board = 0;
    for (std::uint16_t count : counts) {
        BOARDINFO b = sessions;
        b.codeCount = count;
        b.firstIndex = first;
        b.divisor = std::uint16_t(100 + board);
        first = std::uint16_t(first + count);
        SetBoard(info, board++, b);
    }
    return info;
}

// The code is cut to 6 bytes, but the name is copied at its full length and must fit its field.
// All records share the abbreviation "AB", so a search for it meets the first record of the
// market.
MARKETCODERECORD StockRecord(std::uint8_t market, const char* code, const char* name) {
    MARKETCODERECORD r;
    r.key.market = market;
    std::memcpy(r.key.code, code, std::min<std::size_t>(std::strlen(code), 6));
    std::memset(r.name, ' ', sizeof r.name);
    std::memcpy(r.name, name, std::strlen(name));
    std::memcpy(r.abbreviation, "AB  ", 4);
    r.referencePrice = 1000;
    return r;
}

// Group 0x20 first (3 records, numbered from 0), then group 0x10 (5 records).
Bytes InitialData(std::int32_t time = 1766025000) {
    // Both blocks use the same sessions: 570 to 690 and 780 to 900 are 120 minutes each, together
    // the 240 trading minutes.
    BOARDINFO sessions;
    sessions.tradingMinutes = 240;
    sessions.session1Start = 570;
    sessions.session1End = 690;
    sessions.session2Start = 780;
    sessions.session2End = 900;
    ByteWriter out;
    out.Record(REPLYHEAD{0x0102}).I32(time);
    // The counts must agree with the records appended below: 2 + 1 for group 0x20, then 3 + 1 + 1
    // for group 0x10, 8 in all. A record added there needs its count changed here.
    out.Record(Block(20261218, {2, 1, 0, 0}, sessions)).Record(Block(20261218, {3, 1, 1, 0}, sessions));
    out.Record(StockRecord(0x20, "399001", "SZIndex")).Record(StockRecord(0x20, "399002", "SZIdx2"));
    out.Record(StockRecord(0x21, "000001", "SZA"));
    out.Record(StockRecord(0x10, "000001", "ShIndex")).Record(StockRecord(0x10, "000002", "ShIdx2"));
    out.Record(StockRecord(0x10, "000003", "ShIdx3")).Record(StockRecord(0x11, "60000A", "ShA"));
    out.Record(StockRecord(0x12, "900901", "ShB"));
    return out.Take();
}

// The wire record has no pinyin field of its own here: the pinyin goes into the second half of the
// 16-byte name, behind the 8 bytes of the short name. The text fields are filled with blanks
// first, so shorter values are padded without a zero. A code may have up to 6 bytes, a short name
// up to 8.
CODERECORD Contract(std::uint8_t market, const char* code, const char* shortName, const char* pinyin, int decimals) {
    CODERECORD r;
    r.market = market;
    std::memset(r.code, ' ', 6);
    std::memcpy(r.code, code, std::strlen(code));
    std::memset(r.shortName, ' ', 8);
    std::memcpy(r.shortName, shortName, std::strlen(shortName));
    std::memset(r.name, ' ', 16);
    std::memcpy(r.name, shortName, std::strlen(shortName));
    std::memcpy(r.name + 8, pinyin, std::strlen(pinyin));
    r.decimals = std::uint8_t(decimals);
    r.flags = '1';
    std::memcpy(r.abbreviation, "CL  ", 4);
    r.referencePrice = 7000;
    return r;
}

// The reply carries its own counts in front of the records, as 16-bit numbers: contracts first,
// then exchanges. Cutting bytes off the result therefore makes the counts promise more than is
// there.
Bytes ContractList(std::int32_t stamp, const std::vector<CODERECORD>& records, int exchanges = 2) {
    ByteWriter out;
    out.Record(REPLYHEAD{0x8100}).I32(stamp).I16(std::int16_t(records.size())).I16(std::int16_t(exchanges));
    for (const auto& r : records) out.Record(r);
    for (int i = 0; i < exchanges; ++i) {
        EXCHANGERECORD e;
        e.timeOffset = 3600 * (i + 1);
        out.Record(e);
    }
    return out.Take();
}

// Tests address these by position: 0 is the only one in market 0x31, and 1 shares its code prefix
// "CL0" with 0. The decimals 2, 3 and 4 differ so that a divisor shows which record it came from.
std::vector<CODERECORD> SomeContracts() {
    return {Contract(0x31, "CL0612", "Brent", "bljy", 2), Contract(0x32, "CL0701", "WTI", "WTIYY", 3),
            Contract(0x32, "HO0701", "Heat", "ryou", 4)};
}

class ContractTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the six X, so it needs a string of its own that it
        // may change.
        std::string pattern = (std::filesystem::temp_directory_path() / "tables-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    CContractTables tables;
    std::filesystem::path folder_;
};

// The reply numbers its records 0 to 2 for group 0x20 and 3 to 7 for group 0x10. In the table the
// 0x10 records take 0 to 4 and the 0x20 records 5 to 7, so the first indexes of the 0x20 boards
// have to grow by 5.
TEST_F(ContractTablesTest, InitialDataPutsGroup10FirstAndRenumbersGroup20) {
    ASSERT_TRUE(tables.LoadInitialData(InitialData()));
    const auto& codes = tables.MarketCodes();
    ASSERT_EQ(codes.size(), 8u);
    EXPECT_EQ(std::string(codes[0].code, 6), "000001");  // record 3
    EXPECT_EQ(codes[0].market, 0x10);
    EXPECT_EQ(std::string(codes[5].code, 6), "399001");  // record 0
    EXPECT_EQ(tables.GetBoardFirstIndex(0x20), 5);
    // The block says 2 for this board; the 5 records of group 0x10 now lie in front, which makes
    // 7.
    EXPECT_EQ(tables.GetBoardFirstIndex(0x21), 7);
    EXPECT_EQ(tables.GetBoardCodeCount(0x24), 3);  // board 4 and up: the whole group
    EXPECT_EQ(tables.GetBoardCodeCount(0x11), 1);
    EXPECT_EQ(tables.GetBoardCodeCount(0x30), 8);  // another group: the whole table
    EXPECT_EQ(tables.GetBoardDivisor(0x11), 101);
    EXPECT_EQ(tables.GetMarketIndexRecord(0x20), &codes[5]);
    // A record gives one line under its code and one under its abbreviation, with the padding
    // blanks removed before the tab.
    EXPECT_EQ(tables.FirstCodeList()[0], "000001\tShIndex");
    EXPECT_EQ(tables.FirstCodeList()[1], "AB\tShIndex");
}

TEST_F(ContractTablesTest, TrailingLettersOfAStockCodeAreDropped) {
    ASSERT_TRUE(tables.LoadInitialData(InitialData()));
    // The letter becomes a blank, so the code keeps its 6 bytes and is found below by the five
    // digits.
    EXPECT_EQ(std::string(tables.MarketCodes()[3].code, 6), "60000 ");
    EXPECT_EQ(std::string(tables.MarketCodes()[4].code, 6), "900901");
    EXPECT_EQ(tables.FindCode("60000", 0x11, 1, false), 3);
}

TEST_F(ContractTablesTest, AShortOrLyingInitialDataReplyChangesNothing) {
    ASSERT_TRUE(tables.LoadInitialData(InitialData()));
    // The time of 5 differs from the first reply's, so the last check shows whether anything was
    // taken from the refused one.
    Bytes cut = InitialData(5);
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(tables.LoadInitialData(cut));
    // 40 bytes end inside the first market block, which starts at 38.
    EXPECT_FALSE(tables.LoadInitialData(Bytes(40, 0xFF)));
    EXPECT_EQ(tables.MarketCodes().size(), 8u);
    EXPECT_NE(tables.ServerTime(), 5);
}

// Converts between minutes since the opening and the clock in minutes of the day, leaving out the
// break between the sessions. Values outside the trading day are held at its ends.
TEST_F(ContractTablesTest, BoardClockArithmetic) {
    EXPECT_EQ(tables.MinuteIndexToClock(0x10, 120), 0);  // no table yet
    ASSERT_TRUE(tables.LoadInitialData(InitialData()));
    const struct {
        int index, clock;
    } toClock[] = {{0, 570}, {120, 690}, {121, 781}, {500, 900}};
    for (const auto& c : toClock) EXPECT_EQ(tables.MinuteIndexToClock(0x10, c.index), c.clock) << c.index;
    const struct {
        int clock, index;
    } toIndex[] = {{500, 0}, {600, 30}, {700, 120}, {800, 140}, {950, 240}};
    for (const auto& c : toIndex) EXPECT_EQ(tables.ClockToMinuteIndex(0x21, c.clock), c.index) << c.clock;
    EXPECT_EQ(tables.GetTradingMinutes(0x10), 240);
}

// The third argument of FindCode chooses what is compared: 1 the code, 2 the name, 3 the pinyin; 4
// finds nothing. The last argument is true for the contract table and false for the stock codes.
// Codes match by prefix, and the first match in table order wins.
TEST_F(ContractTablesTest, LookupsInTheContractTable) {
    EXPECT_EQ(tables.FindCode("CL", 0, 1, true), CContractTables::kNotFound);
    ASSERT_EQ(tables.LoadContractList(ContractList(500, SomeContracts())), CContractTables::ListResult::Replaced);
    // Market 0 does not narrow the search: this finds a record of market 0x31 and the next line
    // one of 0x32.
    EXPECT_EQ(tables.FindCode("CL0", 0, 1, true), 0);
    EXPECT_EQ(tables.FindCode("HO0", 0, 1, true), 2);
    EXPECT_EQ(tables.FindCode("", 0, 1, true), 0);
    EXPECT_EQ(tables.FindCode("CL0701", 0x32, 1, true), 1);
    // Joined from two strings because a hex escape takes in every hex digit that follows it, and
    // the C of the code is one.
    const std::string wholeKey = std::string("\x32", 1) + "CL0701";
    EXPECT_EQ(tables.FindCode(wholeKey, 0, 1, true), 1);
    EXPECT_EQ(tables.FindCode("CL07010", 0, 1, true), CContractTables::kNotFound);  // 7 bytes: a whole key
    EXPECT_EQ(tables.FindCode("WTI", 0, 2, true), 1);
    EXPECT_EQ(tables.FindCode("WT", 0, 2, true), CContractTables::kNotFound);  // names match whole
    // Pinyin is compared without regard to case; the record holds capitals.
    EXPECT_EQ(tables.FindCode("wtiyy", 0, 3, true), 1);
    EXPECT_EQ(tables.FindCode("CL", 0, 4, true), CContractTables::kNotFound);
    int index = -1;
    EXPECT_EQ(tables.FindCodeByPrefix(wholeKey, &index), &tables.Contracts()[1]);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(tables.FindCodeByPrefix(std::string("\x12", 1) + "CL", &index), nullptr);
    int decimals = -1, flags = 0;
    CONTRACTKEY key{0x32, {'H', 'O', '0', '7', '0', '1'}};
    // Four decimals give a divisor of 10 to the power of 4.
    EXPECT_EQ(tables.GetContractDivisor(key, &decimals, &flags), 10000);
    EXPECT_EQ(decimals, 4);
    EXPECT_EQ(flags, '1');
    // An index outside the table yields the neutral divisor 1 and also overwrites the 4 left in
    // decimals.
    EXPECT_EQ(tables.GetDivisorByIndex(-1, &decimals), 1);
    EXPECT_EQ(decimals, 0);
}

TEST_F(ContractTablesTest, ContractListFillsRecordsAndAnEmptyListKeepsTheTable) {
    ASSERT_EQ(tables.LoadContractList(ContractList(500, SomeContracts())), CContractTables::ListResult::Replaced);
    const CODEINFO& wti = tables.Contracts()[1];
    // The 16-byte name of the reply is split here: the first 8 bytes stay blank-padded as the
    // name, and the rest becomes the pinyin. The abbreviation loses its blanks and ends with a
    // zero.
    EXPECT_EQ(std::string(wti.name, 8), "WTI     ");
    EXPECT_EQ(std::string(wti.pinyin, 5), "WTIYY");
    EXPECT_STREQ(wti.abbreviation, "CL");
    EXPECT_EQ(int(wti.referencePrice), 7000);
    EXPECT_EQ(tables.Stamp(), 500);
    EXPECT_EQ(tables.ExchangeRecords().size(), 2u);
    EXPECT_EQ(tables.SecondCodeList()[2], "CL0701\tWTI");

    // An empty list keeps both the contracts and their old stamp of 500, not the 900 just sent.
    // The exchange records are replaced all the same, from 2 to 3.
    EXPECT_EQ(tables.LoadContractList(ContractList(900, {}, 3)), CContractTables::ListResult::Kept);
    EXPECT_EQ(tables.Contracts().size(), 3u);
    EXPECT_EQ(tables.Stamp(), 500);
    EXPECT_EQ(tables.ExchangeRecords().size(), 3u);
    Bytes lying = ContractList(900, SomeContracts());
    lying.resize(lying.size() - 1);
    EXPECT_EQ(tables.LoadContractList(lying), CContractTables::ListResult::Refused);
}

TEST_F(ContractTablesTest, KmCodeKeepsTheServersStamp) {
    ASSERT_EQ(tables.LoadContractList(ContractList(1234, SomeContracts())), CContractTables::ListResult::Replaced);
    ASSERT_TRUE(tables.SaveKmCode(Path("kmcode.dat")));
    // The two counts take 8 bytes, the stamp 4 and the three reference prices 4 each.
    EXPECT_EQ(std::filesystem::file_size(Path("kmcode.dat")), 8u + 3 * kKmCodeRecordSize + 4 + 3 * 4);

    CContractTables loaded;
    EXPECT_FALSE(loaded.LoadKmCode(Path("missing.dat")));
    ASSERT_TRUE(loaded.LoadKmCode(Path("kmcode.dat")));
    EXPECT_EQ(loaded.Stamp(), 1234);
    ASSERT_EQ(loaded.Contracts().size(), 3u);
    EXPECT_EQ(std::memcmp(&loaded.Contracts()[2], &tables.Contracts()[2], sizeof(CODEINFO)), 0);
    // The file keeps how many exchanges there were but not their records, so these are empty after
    // a load.
    EXPECT_TRUE(loaded.ExchangeRecords().empty());
}

// The layout a reader of the plain file expects, written out by hand: the
// counts, the 43-byte records, then this program's stamp and reference prices.
TEST_F(ContractTablesTest, KmCodeCarriesTheReferencePricesBehindTheStamp) {
    // Three different prices, one of them negative, so that a wrong order, width or sign shows in
    // the bytes.
    std::vector<CODERECORD> contracts = SomeContracts();
    contracts[0].referencePrice = 7512;
    contracts[1].referencePrice = -2990;
    contracts[2].referencePrice = 23555;
    ASSERT_EQ(tables.LoadContractList(ContractList(1234, contracts)), CContractTables::ListResult::Replaced);
    ASSERT_TRUE(tables.SaveKmCode(Path("kmcode.dat")));
    std::ifstream in(Path("kmcode.dat"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 8u + 3 * 43 + 4 + 12);
    // Three contracts, then the two exchanges of the list.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x03\0\0\0\x02\0\0\0", 8));
    EXPECT_EQ(bytes.substr(8 + 43 + 1, 6), "CL0701") << "the second record right behind the first 43 bytes";
    // Little-endian: 1234 is 0x04D2, 7512 is 0x1D58, -2990 is 0xFFFFF452 and 23555 is 0x5C03. The
    // length of 16 is given because the text contains zeros, at which a plain C string would end.
    EXPECT_EQ(bytes.substr(8 + 3 * 43), std::string("\xd2\x04\0\0"
                                                     "\x58\x1d\0\0"
                                                     "\x52\xf4\xff\xff"
                                                     "\x03\x5c\0\0",
                                                     16));
    CContractTables loaded;
    ASSERT_TRUE(loaded.LoadKmCode(Path("kmcode.dat")));
    EXPECT_EQ(int(loaded.Contracts()[0].referencePrice), 7512);
    EXPECT_EQ(int(loaded.Contracts()[1].referencePrice), -2990);
    EXPECT_EQ(int(loaded.ContractRecords()[2].referencePrice), 23555);
}

// A list cached before the prices were kept must come again from the
// server: the table would show every change as the price itself.
TEST_F(ContractTablesTest, AKmCodeWithoutReferencePricesLoadsAsAnOldList) {
    {
        // The inner block closes the stream, so the bytes have reached the file before it is
        // loaded.
        std::ofstream out(Path("kmcode.dat"), std::ios::binary);
        const KMCODEHEAD head{2, 5};
        out.write(reinterpret_cast<const char*>(&head), sizeof head);
        for (const CODERECORD& r : {SomeContracts()[0], SomeContracts()[1]})
            out.write(reinterpret_cast<const char*>(&r), kKmCodeRecordSize);
        // Two contracts need two prices, and the file ends after one.
        const std::int32_t stamp = 1234, onlyOnePrice = 7000;
        out.write(reinterpret_cast<const char*>(&stamp), sizeof stamp);
        out.write(reinterpret_cast<const char*>(&onlyOnePrice), sizeof onlyOnePrice);
    }
    ASSERT_TRUE(tables.LoadKmCode(Path("kmcode.dat")));
    // The 1234 in the file is given up for 1, because the prices do not cover both contracts. The
    // contracts themselves remain usable.
    EXPECT_EQ(tables.Stamp(), 1);
    ASSERT_EQ(tables.Contracts().size(), 2u);
    EXPECT_EQ(int(tables.Contracts()[0].referencePrice), 0) << "all prices or none";
    EXPECT_EQ(int(tables.Contracts()[1].referencePrice), 0);
}

// The file ends right behind its only record. That is still a valid list, and the stamp of 1 marks
// it as old.
TEST_F(ContractTablesTest, AKmCodeWithoutStampLoadsAsAnOldList) {
    {
        std::ofstream out(Path("kmcode.dat"), std::ios::binary);
        const KMCODEHEAD head{1, 5};
        out.write(reinterpret_cast<const char*>(&head), sizeof head);
        const CODERECORD r = SomeContracts()[0];
        out.write(reinterpret_cast<const char*>(&r), kKmCodeRecordSize);
    }
    ASSERT_TRUE(tables.LoadKmCode(Path("kmcode.dat")));
    EXPECT_EQ(tables.Stamp(), 1);
    {
        std::ofstream out(Path("short.dat"), std::ios::binary);
        // Four records are announced and none follow, so the load fails and the one contract
        // loaded before stays.
        const KMCODEHEAD head{4, 0};
        out.write(reinterpret_cast<const char*>(&head), sizeof head);
    }
    EXPECT_FALSE(tables.LoadKmCode(Path("short.dat")));
    EXPECT_EQ(tables.Contracts().size(), 1u);
}

TEST_F(ContractTablesTest, TermsLoseTheirTrailingBlanks) {
    EXPECT_FALSE(tables.LoadTerms(Path("terms.dat")));
    {
        std::ofstream out(Path("terms.dat"), std::ios::binary);
        // The records start behind a head whose content does not matter to the load.
        out << std::string(kTermsHeadSize, 'h');
        TERMSRECORD r;
        std::memcpy(r.field1, "1000 bbl  ", 10);
        std::memcpy(r.field2, "0.01      ", 10);
        std::memcpy(r.field3, "          ", 10);
        std::memcpy(r.field4, "2026-12-18 ", 11);
        out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
    ASSERT_TRUE(tables.LoadTerms(Path("terms.dat")));
    const TERMSRECORD& r = tables.Terms()[0];
    // Trailing blanks turn into zeros, while the blank inside "1000 bbl" stays. A field of blanks
    // alone becomes all zeros.
    EXPECT_EQ(std::string(r.field1, 10), std::string("1000 bbl\0\0", 10));
    EXPECT_EQ(std::string(r.field3, 10), std::string(10, '\0'));
    EXPECT_EQ(std::string(r.field4, 11), std::string("2026-12-18\0", 11));
    // The file held one record, yet the table has its full fixed number.
    EXPECT_EQ(tables.Terms().size(), kTermsRecordCount);
}

TEST_F(ContractTablesTest, ExchangeListAndLayoutsFillTheSecondCodeList) {
    ExchangeSettings s;
    s.exchangeKeys = {"伦敦石油", "一二三四五六七八"};
    // A value lists the short code, the market as a hex number and a parameter, so "2A" is read as
    // 0x2A.
    s.exchangeValues = {"IP 01 0", "NY 2A 3"};
    s.layoutKeys = {"原油"};
    s.layoutValues = {"YY 1"};
    tables.LoadExchangeList(s);
    ASSERT_EQ(tables.Exchanges().size(), 2u);
    EXPECT_EQ(tables.Exchanges()[1].market, 0x2A);
    EXPECT_EQ(tables.Exchanges()[1].parameter, 3);
    EXPECT_EQ(std::string(tables.Exchanges()[1].shortCode, 2), "NY");
    EXPECT_STREQ(tables.Exchanges()[1].name, "四五六七八");  // the last 10 bytes of the key
    // The exchanges come first, in the order of the settings, and the layout keys follow.
    EXPECT_EQ(tables.SecondCodeList(), (std::vector<std::string>{"IP\t伦敦石油", "NY\t四五六七八", "YY\t原油"}));
    // A new contract table starts the list again from the exchanges.
    ASSERT_EQ(tables.LoadContractList(ContractList(5, SomeContracts())), CContractTables::ListResult::Replaced);
    ASSERT_EQ(tables.LoadContractList(ContractList(6, SomeContracts())), CContractTables::ListResult::Replaced);
    // The second load replaces the 6 lines of the first instead of adding to them: 3 from the
    // settings and 2 for each of 3 contracts.
    EXPECT_EQ(tables.SecondCodeList().size(), 3u + 6u);
}

TEST_F(ContractTablesTest, IndexPagesAndDecimals) {
    EXPECT_EQ(tables.FindIndexRecord(17), nullptr);
    ASSERT_TRUE(tables.LoadInitialData(InitialData()));
    EXPECT_EQ(tables.FindIndexRecord(17), &tables.MarketCodes()[0]);
    EXPECT_EQ(tables.FindIndexRecord(19), &tables.MarketCodes()[1]);
    EXPECT_EQ(tables.FindIndexRecord(26), &tables.MarketCodes()[5]);
    EXPECT_EQ(tables.FindIndexRecord(35), nullptr);
    // Code 000001 also exists in market 0x21, at index 7; the record of group 0x10 at index 0 is
    // the one that counts.
    EXPECT_EQ(tables.PageKindForCode("000001", false, 0), 17);
    EXPECT_EQ(tables.PageKindForCode("000002", false, 0), 19);
    EXPECT_EQ(tables.PageKindForCode("399002", false, 0), 28);
    EXPECT_EQ(tables.PageKindForCode("60000", false, 0), 96);
    EXPECT_EQ(tables.PageKindForCode("60000", false, 5), 99);
    EXPECT_EQ(tables.PageKindForCode("777777", false, 0), 0);
    // No contract list is loaded here, so with the flag set the result does not depend on finding
    // the code. 32864 is 0x8000 + 96.
    EXPECT_EQ(tables.PageKindForCode("CL", true, 0), 32864);
    CODEINFO info;
    info.market = 0x12;
    EXPECT_EQ(CContractTables::GetStockDecimals(info), 3);
    info.market = 0x11;
    std::memcpy(info.code, "600000", 6);
    EXPECT_EQ(CContractTables::GetStockDecimals(info), 2);
    std::memcpy(info.code, "500001", 6);
    // In market 0x11 the code decides: 600000 has 2 decimals and 500001 has 3. The board alone,
    // below, gives 2.
    EXPECT_EQ(CContractTables::GetStockDecimals(info), 3);
    EXPECT_EQ(CContractTables::GetBoardDecimals(0x12), 3);
    EXPECT_EQ(CContractTables::GetBoardDecimals(0x11), 2);
}

// Board 0x10 covers the indexes 0 to 2. The steps wrap between its ends and do not run on into
// market 0x11 at index 3. A code that is not in the board has no neighbour.
TEST_F(ContractTablesTest, NeighboursWrapWithinTheBoard) {
    ASSERT_TRUE(tables.LoadInitialData(InitialData()));
    EXPECT_EQ(tables.NextCodeRecord("000003", 0x10, 1), &tables.MarketCodes()[0]);
    EXPECT_EQ(tables.NextCodeRecord("000001", 0x10, 1), &tables.MarketCodes()[1]);
    EXPECT_EQ(tables.PrevCodeRecord("000001", 0x10, 1), &tables.MarketCodes()[2]);
    EXPECT_EQ(tables.PrevCodeRecord("999999", 0x10, 1), nullptr);
    EXPECT_EQ(tables.FindCode("ab", 0x10, 3, false), 0);  // the abbreviation serves as pinyin
}

TEST_F(ContractTablesTest, ServerBlockIsCutToItsSize) {
    ByteWriter out;
    // 50 bytes more than the block may hold follow the head; the excess is dropped.
    out.Record(REPLYHEAD{0x0F00}).Bytes(std::vector<std::uint8_t>(kServerBlockBytes + 50, 7));
    tables.StoreServerBlock(out.Data());
    EXPECT_EQ(tables.ServerBlock().size(), kServerBlockBytes);
    EXPECT_EQ(tables.ServerBlock().back(), 7);
}

}  // namespace

// Group 0x10 reads its own block; every other group, the futures markets
// too, reads the block of group 0x20.
TEST_F(ContractTablesTest, BoardDivisorsOfOtherGroupsComeFromGroup20) {
    EXPECT_EQ(tables.GetBoardDivisor(0x11), 1) << "no per-market table";
    Bytes reply = InitialData();
    // The 0x20 block lies at 38, the 0x10 block at 250; each board's divisor
    // is at 4 in its 20-byte entry from 134.
    for (std::size_t board = 0; board < 4; ++board) {
        // Each board of each group gets a divisor of its own, so every result names the entry it
        // was read from. For board 1 of group 0x10 that entry's divisor lies at 250 + 134 + 20 + 4
        // = 408.
        const std::uint16_t divisor20 = std::uint16_t(1000 + board), divisor10 = std::uint16_t(10 + board);
        std::memcpy(&reply[38 + 134 + 20 * board + 4], &divisor20, 2);
        std::memcpy(&reply[250 + 134 + 20 * board + 4], &divisor10, 2);
    }
    ASSERT_TRUE(tables.LoadInitialData(reply));
    struct Case {
        std::uint8_t market;
        int divisor;
    };
    // The low half of the market byte picks the board, and 4 and up fall back to board 0: 0x13
    // reads 13, but 0x15 reads 10. Market 0x32 uses board 2 of the 0x20 block and so gives 1002.
    for (const Case& c : {Case{0x10, 10}, Case{0x11, 11}, Case{0x13, 13}, Case{0x15, 10}, Case{0x20, 1000},
                          Case{0x22, 1002}, Case{0x01, 1001}, Case{0x05, 1000}, Case{0x32, 1002}, Case{0x00, 1000}})
        EXPECT_EQ(tables.GetBoardDivisor(c.market), c.divisor) << std::hex << int(c.market);
}
