// Keyboard entry's decisions as pure functions: (active page, current
// descriptor, entry, mode, list kind, period, tables) -> what is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/KeyboardEntry.h"
#include "platform/Messages.h"
#include "session/ByteWriter.h"

using namespace platform;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lays the boards end to end: each first index is the sum of the counts before it, so counts 10,
// 2, 1, 0 start at 0, 10, 12 and 13.
MARKETINFO Block(std::initializer_list<std::uint16_t> counts) {
    MARKETINFO info;
    info.tradeDate = 20261218;
    std::uint16_t first = 0, board = 0;
    for (std::uint16_t count : counts) {
        BOARDINFO b;
        b.codeCount = count;
        b.firstIndex = first;
        b.divisor = 100;
        first = std::uint16_t(first + count);
        SetBoard(info, board++, b);
    }
    return info;
}

// Builds a table record with a blank name and the same abbreviation for all, so the code and
// market are what tell these records apart. Codes longer than six bytes are cut.
MARKETCODERECORD StockRecord(std::uint8_t market, const std::string& code) {
    MARKETCODERECORD r;
    r.key.market = market;
    std::memcpy(r.key.code, code.data(), std::min<std::size_t>(code.size(), 6));
    std::memset(r.name, ' ', sizeof r.name);
    std::memcpy(r.abbreviation, "ABCD", 4);
    return r;
}

// Ten indexes on board 0 of each group, two A shares of 0x11, one of 0x21.
Bytes InitialData() {
    ByteWriter out;
    out.Record(REPLYHEAD{0x0102}).I32(1766025000);
    // Two blocks, then their records in the same order, without separators. The counts must match
    // what follows: 10 and 1 records for the first block, 10, 2 and 1 for the second. Changing a
    // loop or adding a share means changing its count too.
    out.Record(Block({10, 1, 0, 0})).Record(Block({10, 2, 1, 0}));
    for (int i = 1; i <= 10; ++i) out.Record(StockRecord(0x20, "3990" + std::string(i < 10 ? "0" : "") + std::to_string(i)));
    out.Record(StockRecord(0x21, "000501"));
    for (int i = 1; i <= 10; ++i) out.Record(StockRecord(0x10, "0000" + std::string(i < 10 ? "0" : "") + std::to_string(i)));
    out.Record(StockRecord(0x11, "600000")).Record(StockRecord(0x11, "600001")).Record(StockRecord(0x12, "900901"));
    return out.Take();
}

// Fills the fixed-width fields with blanks and copies the text over them without a terminator.
// Lengths are not checked: a code may have at most 6 bytes, a short name and a pinyin at most 8
// each.
CODERECORD Contract(std::uint8_t market, const char* code, const char* shortName, const char* pinyin) {
    CODERECORD r;
    r.market = market;
    std::memset(r.code, ' ', 6);
    std::memcpy(r.code, code, std::strlen(code));
    std::memset(r.shortName, ' ', 8);
    std::memcpy(r.shortName, shortName, std::strlen(shortName));
    std::memset(r.name, ' ', 16);
    std::memcpy(r.name, shortName, std::strlen(shortName));
    // The pinyin goes into the second half of the name, and the abbreviation stays blank, so an
    // entry such as BLT has to be found through the name field.
    std::memcpy(r.name + 8, pinyin, std::strlen(pinyin));
    std::memcpy(r.abbreviation, "    ", 4);
    return r;
}

// Contract indexes: 0 Brent, 1 WTI, 2 a code longer than its name, 3 a share,
// 4 the Shanghai index, 5 the same code as 2 on another exchange.
std::vector<CODERECORD> Contracts() {
    return {Contract(0x01, "BRF7", "Brent1", "BLT"),   Contract(0x02, "CLF7", "WTI1", "WTI"),
            Contract(0x02, "ABCDE", "XY", "XYZ"),      Contract(0x11, "600000", "PuFa", "PFYH"),
            Contract(0x10, "000001", "ShIndex", "SZZS"), Contract(0x05, "ABCDE", "QQ", "QQQ")};
}

Bytes ContractList() {
    ByteWriter out;
    const auto records = Contracts();
    // The count is taken from the records themselves, so a contract can be added without touching
    // the header. Its position becomes its index, though, and several tests rely on those numbers.
    out.Record(REPLYHEAD{0x8100}).I32(5).I16(std::int16_t(records.size())).I16(0);
    for (const auto& r : records) out.Record(r);
    return out.Take();
}

// Builds a descriptor whose code is padded with blanks. The code is copied without a length check
// and must fit the field.
PAGEPARAM Page(std::int32_t kind, std::int32_t param = 0, std::uint8_t market = 0, const char* code = "") {
    PAGEPARAM p;
    p.kind = kind;
    p.param = param;
    p.market = market;
    std::memset(p.code, ' ', sizeof p.code);
    std::memcpy(p.code, code, std::strlen(code));
    return p;
}

// Strips blanks and zero bytes from the end, so codes with either padding compare equal. A layout
// number stored in the code bytes comes out as its low byte, 7 as the single character 7, not the
// digit.
std::string Code(const PAGEPARAM& p) {
    std::string code(p.code, sizeof p.code);
    while (!code.empty() && (code.back() == ' ' || code.back() == '\0')) code.pop_back();
    return code;
}

// Packs a contract index as its four raw bytes, the form that entry modes 2 and 3 take, and adds
// one more byte when extra is not negative. Index 0 with extra 4 gives 00 00 00 00 04.
std::string IndexEntry(std::int32_t index, int extra = -1) {
    std::string entry(sizeof index, '\0');
    std::memcpy(entry.data(), &index, sizeof index);
    if (extra >= 0) entry.push_back(char(extra));
    return entry;
}

class KeyboardEntryTest : public ::testing::Test {
protected:
    // Loads the three sources that lookups draw on: the stock tables, the exchange and layout
    // names, and the contract list. A failure in the asserted loads stops the test before it runs
    // on half-filled tables.
    void SetUp() override {
        ASSERT_TRUE(tables.LoadInitialData(InitialData()));
        ExchangeSettings s;
        s.exchangeKeys = {"伦敦石油", "纽约商品", "单字"};
        // Values run parallel to the keys: code, hexadecimal market, and a number that ends up in
        // the top byte of the page's param. "IP 01 5" therefore opens market 0x01 with param
        // 0x05008100.
        s.exchangeValues = {"IP 01 5", "NY 02 0", "X 09 0"};
        s.layoutKeys = {"自选版面", "伦敦原油"};
        s.layoutValues = {"ZXBM 1", "BRENT 1"};
        tables.LoadExchangeList(s);
        ASSERT_EQ(tables.LoadContractList(ContractList()), CContractTables::ListResult::Replaced);
    }

    CContractTables tables;
};

// One Enter with its expected outcome. When nothing is to happen, the four expected page fields
// are not looked at; when the entry is handed to the page, kind and param are not either.
struct Case {
    const char* name;
    PAGEPARAM active;
    std::string entry;
    int mode;
    int listKind;
    int period;
    EntryOutcome::Action action;
    std::int32_t kind;
    std::int32_t param;
    std::uint8_t market;
    std::string code;
};

const int kStocks = CKeyboardEntry::kListStocks;
const int kFutures = CKeyboardEntry::kListFutures;
const auto kShow = EntryOutcome::kShow;
const auto kNone = EntryOutcome::kNothing;
const auto kHand = EntryOutcome::kHandToPage;

// Starts from a descriptor that holds a layout number in its code bytes. Rows that expect layout7
// thereby prove that opening a page which names no code leaves those bytes alone.
TEST_F(KeyboardEntryTest, EnterOpensWhatTheEntryNames) {
    // The current descriptor before each Enter: layout 7 in its code bytes.
    PAGEPARAM current = Page(114, 0x100, 0x33);
    const std::int32_t seven = 7;
    std::memcpy(current.code, &seven, sizeof seven);
    const std::string layout7 = Code(current);
    // The same code can be shown or handed over depending on the active page: 600000 is handed to
    // K-line page 99, but an index typed there opens page 36 and keeps param 0x108. In modes 2 and
    // 3 the entry is a raw index; with six contracts 5 is the last valid one, so 6 and -1 give
    // nothing. In mode 3 the fifth byte lands in bits 8 to 15: 4 gives 0x010408.
    const Case cases[] = {
        {"digit 3 is the Shenzhen A board", Page(1), "3", 0, kStocks, 0, kShow, 114, 0x8100, 0x21, layout7},
        {"digit 6 is Shenzhen board 3", Page(1), "6", 0, kStocks, 0, kShow, 114, 0x8100, 0x23, layout7},
        {"digit 7 is nothing", Page(1), "7", 0, kStocks, 0, kNone, 0, 0, 0, ""},
        {"55 is block 5", Page(1), "55", 0, kStocks, 0, kShow, 114, 0x8200, 5, layout7},
        {"61 ranks Shanghai A", Page(1), "61", 0, kStocks, 0, kShow, 272, 320, 0x11, layout7},
        {"86 is the comprehensive ranking", Page(1), "86", 0, kStocks, 0, kShow, 272, 330, 0x23, layout7},
        {"73 is text page 99", Page(1), "73", 0, kStocks, 0, kShow, 80, 99, 0x33, layout7},
        {"06 runs F6", Page(17), "06", 0, kStocks, 0, kShow, 114, 0x300, 0x33, layout7},
        {"07 runs F7", Page(24), "07", 0, kStocks, 0, kShow, 33, 0x100, 0x20, "399004"},
        {"90 is nothing", Page(1), "90", 0, kStocks, 0, kNone, 0, 0, 0, ""},
        {"a share opens its intraday page", Page(114), "600000", 0, kStocks, 0, kShow, 96, 0x130, 0x11, "600000"},
        {"with a period, its K-line", Page(114), "600000", 0, kStocks, 8, kShow, 99, 0x100, 0x11, "600000"},
        {"pinyin finds the share", Page(114), "PFYH", 0, kStocks, 0, kShow, 96, 0x130, 0x11, "600000"},
        {"an index its index page", Page(114), "000001", 1, kFutures, 0, kShow, 17, 0x100, 0x10, "000001"},
        {"a share on the big K-line page", Page(36, 0x408), "600000", 0, kStocks, 0, kShow, 99, 0x408, 0x11, "600000"},
        {"an index to the big K-line page", Page(36, 0x408), "000001", 0, kStocks, 0, kHand, 0, 0, 0x10, "000001"},
        {"a share to the K-line page", Page(99, 0x108), "600000", 0, kStocks, 0, kHand, 0, 0, 0x11, "600000"},
        {"an index from the K-line page", Page(99, 0x108), "000001", 0, kStocks, 0, kShow, 36, 0x108, 0x10, "000001"},
        {"a share to the intraday page", Page(96, 0x130), "600000", 0, kStocks, 0, kHand, 0, 0, 0x11, "600000"},
        {"an index from the intraday page", Page(96, 0x130), "000001", 0, kStocks, 0, kShow, 17, 0x100, 0x10, "000001"},
        {"an unknown code", Page(114), "777777", 0, kStocks, 0, kNone, 0, 0, 0, ""},
        {"empty Enter", Page(114), "", 0, kStocks, 0, kNone, 0, 0, 0, ""},
        {"empty Enter, futures", Page(32882), "", 0, kFutures, 0, kNone, 0, 0, 0, ""},
        {"IP is its exchange's board", Page(1), "IP", 0, kFutures, 0, kShow, 32882, 0x05008100, 0x01, layout7},
        {"one character, one-character code", Page(1), "X", 0, kFutures, 0, kShow, 32882, 0x8100, 0x09, layout7},
        {"N alone names no exchange", Page(1), "N", 0, kFutures, 0, kNone, 0, 0, 0, ""},
        {"BR is the Brent layout", Page(1), "BR", 0, kFutures, 0, kShow, 32882, 0x8300, 0x33, std::string(1, '\x01')},
        {"a futures code, tick chart", Page(32882), "CLF7", 0, kFutures, 0, kShow, 32864, 0x130, 0x02, "CLF7"},
        {"a futures code, K-line", Page(32882), "CLF7", 0, kFutures, 3, kShow, 32867, 0, 0x02, "CLF7"},
        {"on a K-line page it keeps the page", Page(32867, 0x10108), "BLT", 0, kFutures, 3, kShow, 32867, 0x10108,
         0x01, "BRF7"},
        {"not a contract: the current layout", Page(1), "QWERT", 0, kFutures, 0, kShow, 32882, 0x8300, 0x33, layout7},
        {"mode 2, tick chart", Page(32882), IndexEntry(1), 2, kFutures, 0, kShow, 32864, 3, 0x02, "CLF7"},
        {"mode 2 with a period", Page(32882), IndexEntry(1), 2, kFutures, 5, kShow, 32867, 0, 0x02, "CLF7"},
        {"mode 2 past the table", Page(32882), IndexEntry(6), 2, kFutures, 0, kNone, 0, 0, 0, ""},
        {"mode 2 negative", Page(32882), IndexEntry(-1), 2, kFutures, 0, kNone, 0, 0, 0, ""},
        {"mode 3, the K-line", Page(32882), IndexEntry(0, 4), 3, kFutures, 0, kShow, 32867, 0x010408, 0x01, "BRF7"},
        {"mode 3 past the table", Page(32882), IndexEntry(60, 4), 3, kFutures, 0, kNone, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Entry and context are built anew for each row, so neither typed text nor a changed
        // descriptor carries over from one row to the next.
        CKeyboardEntry entry;
        entry.SetStockMode(c.listKind == kStocks);
        entry.SetText(c.entry, c.mode);
        EntryContext context{c.active, current, c.period};
        const EntryOutcome out = entry.Enter(context, tables);
        ASSERT_EQ(out.action, c.action);
        if (c.action == kNone) continue;
        // An entry handed to the page carries a market and code but no page of its own, so kind
        // and param are compared just for pages that are shown.
        if (c.action == kShow) {
            EXPECT_EQ(std::int32_t(out.param.kind), c.kind);
            EXPECT_EQ(std::int32_t(out.param.param), c.param);
        }
        EXPECT_EQ(int(out.param.market), int(c.market));
        EXPECT_EQ(Code(out.param), c.code);
    }
}

// One key press with its expected outcome. An empty code means the code is not checked, not that
// it must be empty.
struct KeyCase {
    const char* name;
    UINT vk;
    PAGEPARAM active;
    EntryOutcome::Action action;
    std::int32_t kind;
    std::int32_t param;
    std::string code;
};

TEST_F(KeyboardEntryTest, KeysStepThroughRelatedPages) {
    // The current descriptor differs from the active page on purpose: results with param 0x300 or
    // code 600001 show which parts come from it and which from the active page.
    const PAGEPARAM current = Page(114, 0x300, 0x11, "600001");
    // F5 swaps parts of param and keeps the rest: 0x0155AA12 becomes 0x0101AA08, with bits 16 to
    // 23 set to 1, the low byte set to 8 and the other two bytes kept. On the way back 0x050109
    // becomes 0x130. F7 pairs the index pages of the two exchanges, here nine kinds apart: 24 and
    // 33, 19 and 28. Home and End on the rankings jump between 0x43 and 0x48 and wrap between 0x4A
    // and 0x40.
    const KeyCase cases[] = {
        {"End on 0x43 goes to 0x48", VK_END, Page(272, 0x143, 0x11), kShow, 272, 0x148, ""},
        {"Home on 0x40 goes to 0x4A", VK_HOME, Page(272, 0x140, 0x11), kShow, 272, 0x14A, ""},
        {"End on 0x4A wraps to 0x40", VK_END, Page(272, 0x14A, 0x11), kShow, 272, 0x140, ""},
        {"Home on 0x48 goes to 0x43", VK_HOME, Page(272, 0x148, 0x11), kShow, 272, 0x143, ""},
        {"End on index page 34 wraps to 16", VK_END, Page(34, 0, 0x10, "000001"), kShow, 16, 0x300, "000009"},
        {"Home on 16 wraps to 34", VK_HOME, Page(16, 0, 0x10, "000009"), kShow, 34, 0x300, "000001"},
        {"End on 24 gives 25", VK_END, Page(24), kShow, 25, 0x300, "399010"},
        {"End on a quote table", VK_END, Page(114, 0x100), kNone, 0, 0, ""},
        {"F7 from 24 to 33", VK_F7, Page(24), kShow, 33, 0x300, "399004"},
        {"F7 from 33 to 24", VK_F7, Page(33), kShow, 24, 0x300, "000004"},
        {"F7 from 19 to 28", VK_F7, Page(19), kShow, 28, 0x300, "399002"},
        {"F7 off the index pages", VK_F7, Page(96), kNone, 0, 0, ""},
        {"F1 from an index page", VK_F1, Page(17, 0, 0x10, "000001"), kShow, 37, 0x300, "000001"},
        {"F1 from intraday", VK_F1, Page(96, 0x130, 0x11, "600000"), kShow, 97, 0x300, "600000"},
        {"F1 from a quote table", VK_F1, Page(114), kNone, 0, 0, ""},
        {"F2 from tick deals", VK_F2, Page(97, 0, 0x11, "600000"), kShow, 98, 0x300, "600000"},
        {"F3 lead page", VK_F3, Page(114), kShow, 18, 0x300, "000001"},
        {"F4 lead page", VK_F4, Page(114), kShow, 27, 0x300, "399001"},
        {"F3 from no page", VK_F3, Page(1), kNone, 0, 0, ""},
        {"F5 index page to big K-line", VK_F5, Page(17, 0x0155AA12, 0x10, "000001"), kShow, 36, 0x0101AA08, "000001"},
        {"F5 intraday to K-line", VK_F5, Page(96, 0x130, 0x11, "600000"), kShow, 99, 0x010108, "600000"},
        {"F5 futures tick to K-line", VK_F5, Page(32864, 3, 0x02, "CLF7"), kShow, 32867, 0x010008, "CLF7"},
        {"F5 K-line to intraday", VK_F5, Page(99, 0x050109, 0x11, "600000"), kShow, 96, 0x130, "600000"},
        {"F5 futures K-line to tick", VK_F5, Page(32867, 0x010408, 0x02, "CLF7"), kShow, 32864, 0x430, "CLF7"},
        {"F5 big K-line to its index page", VK_F5, Page(36, 0x010408, 0x10, "000002"), kShow, 19, 0x400, "000002"},
        {"F5 on a quote table", VK_F5, Page(114), kNone, 0, 0, ""},
        {"F6 own list", VK_F6, Page(96), kShow, 114, 0x300, "600001"},
        {"F6 from no page", VK_F6, Page(1), kNone, 0, 0, ""},
        {"F9 toggles the stock mode", VK_F9, Page(96), EntryOutcome::kToggleStockMode, 0, 0, ""},
        {"F10 text page of the contract", VK_F10, Page(98, 0, 0x11, "600000"), kShow, 80, 96, "600000"},
        {"F10 off the contract pages", VK_F10, Page(114), kNone, 0, 0, ""},
        {"F8 does nothing", VK_F8, Page(99), kNone, 0, 0, ""},
        {"PgUp does nothing", VK_PRIOR, Page(272, 0x140), kNone, 0, 0, ""},
        {"PgDn does nothing", VK_NEXT, Page(16), kNone, 0, 0, ""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EntryOutcome out = CKeyboardEntry::Key(c.vk, EntryContext{c.active, current, 0}, tables);
        ASSERT_EQ(out.action, c.action);
        // The other actions carry no page to compare.
        if (c.action != kShow) continue;
        EXPECT_EQ(std::int32_t(out.param.kind), c.kind);
        EXPECT_EQ(std::int32_t(out.param.param), c.param);
        if (!c.code.empty()) {
            EXPECT_EQ(Code(out.param), c.code);
        }
    }
}

TEST_F(KeyboardEntryTest, IndexPagesMissingFromTheTableShowNothing) {
    // These tables were never loaded. The keys would lead to an index page, but its index cannot
    // be found, so nothing may be shown rather than a page without a code.
    CContractTables empty;
    for (UINT vk : {VK_HOME, VK_END, VK_F3, VK_F4, VK_F7})
        EXPECT_EQ(CKeyboardEntry::Key(vk, EntryContext{Page(24), Page(0), 0}, empty).action, kNone) << vk;
}

TEST_F(KeyboardEntryTest, TheSixChartIndexOfShenzhenOpensItsOwnPage) {
    // Position 3 of the Shenzhen indexes: the index page kind and the
    // index lookup agree, so F7 and typing its code land on the same page.
    EXPECT_EQ(tables.PageKindForCode("399004", false, 0), 33);
    // The reverse lookup, from page kind to index, has to lead back to the code that gave kind 33
    // above.
    const CODEINFO* index = tables.FindIndexRecord(33);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(std::string(index->code, 6), "399004");
    // Kind 25 serves more than one index: both 399010 and 399005 map to it, so going from kind
    // back to code cannot restore which of them was typed.
    EXPECT_EQ(tables.PageKindForCode("399010", false, 0), 25);
    EXPECT_EQ(tables.PageKindForCode("399005", false, 0), 25);
}

TEST_F(KeyboardEntryTest, EntryKeepsSixBytesAndDoubleByteCharactersWhole) {
    CKeyboardEntry entry;
    // The cast keeps bytes from 0x80 up positive where char is signed; without it the GBK bytes
    // further down would arrive as negative numbers. The seventh letter, G, is refused because the
    // entry is full.
    for (char c : std::string("ABCDEFG")) entry.Append(static_cast<unsigned char>(c));
    EXPECT_EQ(entry.Text(), "ABCDEF");

    const std::string name = "原油";  // two GBK characters
    // Makes sure the source is compiled with GBK literals, two bytes to a character; in UTF-8 the
    // size would be 6 and the byte counts below would mean nothing.
    ASSERT_EQ(name.size(), 4u);
    // With a limit of six bytes, "ABCDE" leaves one free and takes neither character, "ABCD"
    // leaves two and takes the first, and an empty entry takes both and has two bytes left.
    struct {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"ABCDE", "ABCDE"},  // a character after five bytes does not fit: neither byte goes in
        {"ABCD", "ABCD原"},
        {"", "原油"},
    };
    for (const auto& c : cases) {
        CKeyboardEntry e;
        for (char ch : std::string(c.typed)) e.Append(static_cast<unsigned char>(ch));
        for (char ch : name) e.Append(static_cast<unsigned char>(ch));
        e.Append('Z');  // the next byte after a refused character is a new one
        std::string kept = c.kept;
        // The Z goes in wherever a byte is still free: "ABCDE" ends as "ABCDEZ", which also shows
        // that the second half of a refused character was not left waiting. An entry already at
        // six bytes refuses the Z.
        if (kept.size() < CKeyboardEntry::kMaxBytes) kept += "Z";
        EXPECT_EQ(e.Text(), kept) << c.typed;
    }
    CKeyboardEntry e;
    for (char ch : std::string("A原")) e.Append(static_cast<unsigned char>(ch));
    EXPECT_TRUE(e.DropLast());
    EXPECT_EQ(e.Text(), "A");  // both bytes of the character go
    EXPECT_TRUE(e.DropLast());
    // Nothing is left to remove, which the return value reports.
    EXPECT_FALSE(e.DropLast());
}

TEST_F(KeyboardEntryTest, SetTextCutsOnCharacterBoundariesAndKeepsIndexesAsGiven) {
    CKeyboardEntry entry;
    // Seven bytes: a plain cut at six would split the last character, so the text ends after five.
    entry.SetText("ABC原油", 1);
    EXPECT_EQ(entry.Text(), "ABC原");
    EXPECT_EQ(entry.Mode(), 1);
    // Trailing blanks, as found in padded code fields, are dropped from text.
    entry.SetText("600000  ", 1);
    EXPECT_EQ(entry.Text(), "600000");
    // Each of the four index bytes equals a blank here. In mode 3 the entry is binary, so it must
    // come back unchanged instead of being trimmed like text.
    const std::string index = IndexEntry(0x20202020, 3);
    entry.SetText(index, 3);
    EXPECT_EQ(entry.Text(), index);
}

// A line is the code, a tab and the name. In the futures list a contract turns into its index with
// mode 2, while exchanges and layouts stay text with mode 0. The stock list gives the share's
// code, even when the line starts with its pinyin. An empty line gives an empty entry.
TEST_F(KeyboardEntryTest, ACodeListLineBecomesTheEntry) {
    struct {
        const char* line;
        int listKind;
        bool stockMode;
        int mode;
        std::string entry;
    } cases[] = {
        // The code is longer than its name: the line's code and name find it.
        {"ABCDE\tXY", kFutures, false, 2, IndexEntry(2)},
        {"ABCDE\tQQ", kFutures, false, 2, IndexEntry(5)},
        {"CLF7\tWTI1", kFutures, false, 2, IndexEntry(1)},
        {"IP\t伦敦石油", kFutures, false, 0, "IP"},
        {"BRENT\t伦敦原油", kFutures, false, 0, "BRENT"},
        {"600000\tPuFa", kFutures, true, 2, IndexEntry(3)},
        {"600000\tPuFa", kStocks, true, 0, "600000"},
        {"PFYH\tPuFa", kStocks, true, 0, "600000"},
        {"", kFutures, false, 0, ""},
    };
    for (const auto& c : cases) {
        // List kind and stock mode are passed separately and the list kind decides: the same
        // 600000 line with stock mode on gives index 3 from the futures list and plain text from
        // the stock list.
        const CodeListChoice choice = CKeyboardEntry::ChooseLine(c.line, c.listKind, c.stockMode, tables);
        EXPECT_EQ(choice.mode, c.mode) << c.line;
        EXPECT_EQ(choice.entry, c.entry) << c.line;
    }
    EXPECT_TRUE(CKeyboardEntry::EnterGoesToPage(36));
    EXPECT_TRUE(CKeyboardEntry::EnterGoesToPage(32867));
    EXPECT_FALSE(CKeyboardEntry::EnterGoesToPage(32882));
}

// Reading stops at the first character that is not a digit. Without a leading digit the result is
// 0, so a caller cannot tell that from a real zero.
TEST_F(KeyboardEntryTest, LeadingNumberReadsTheLeadingDigits) {
    EXPECT_EQ(keyentry::LeadingNumber("01"), 1);
    EXPECT_EQ(keyentry::LeadingNumber("7x"), 7);
    EXPECT_EQ(keyentry::LeadingNumber("x7"), 0);
    EXPECT_EQ(keyentry::LeadingNumber(""), 0);
}

}  // namespace

namespace {

// Unlike Page, this leaves the unused code bytes at the record's own defaults instead of blanks,
// which matters because the chooser tests compare whole descriptors and raw bytes. Longer codes
// are cut to the field.
PAGEPARAM Descriptor(std::int32_t kind, std::int32_t param, std::uint8_t market = 0, const char* code = "") {
    PAGEPARAM p;
    p.kind = kind;
    p.param = param;
    p.market = market;
    std::memcpy(p.code, code, std::min<std::size_t>(std::strlen(code), sizeof p.code));
    return p;
}

// Unused code bytes are zero, so an empty string gives a key that carries just a market, as the
// market and indicator rows need.
CONTRACTKEY Key(std::uint8_t market, const char* code) {
    CONTRACTKEY key{market, {0, 0, 0, 0, 0, 0}};
    std::memcpy(key.code, code, std::min<std::size_t>(std::strlen(code), sizeof key.code));
    return key;
}

}  // namespace

// Enter with an empty entry on the chooser, by the page the current
// descriptor waits to open.
TEST(ChooserChoiceTest, EachKindTakesTheChoiceItsWay) {
    // Choices build up over several choosers. Picking an indicator puts it into the waiting
    // descriptor, and the next chooser takes that descriptor's low 16 bits: 0x103 gives the market
    // list, while 0x308 and 0x50A gain 0x8000 and go straight to contracts. Picking a block or a
    // bare market adds 0x8000 to the chooser's own param, 0x200 to 0x8200 and 0x103 to 0x8103. A
    // contract completes the waiting page, which is then shown.
    const struct {
        const char* what;
        PAGEPARAM current;
        std::int32_t chooserParam;
        CONTRACTKEY chosen;
        EntryOutcome::Action action;
        PAGEPARAM shown;  // the current descriptor afterwards, or the chooser shown
    } cases[] = {
        {"an indicator goes into bits 16-23, the market list comes next", Descriptor(99, 0x7F000103), 0x600,
         Key(16, ""), EntryOutcome::kShowChooser, Descriptor(288, 0x103)},
        {"the own list's contracts come straight after the indicator", Descriptor(36, 0x308), 0x600, Key(1, ""),
         EntryOutcome::kShowChooser, Descriptor(288, 0x8308)},
        {"all contracts likewise", Descriptor(99, 0x50A), 0x600, Key(20, ""), EntryOutcome::kShowChooser,
         Descriptor(288, 0x850A)},
        {"a block gives its members by index", Descriptor(96, 0x230), 0x200, Key(0, "BK002"),
         EntryOutcome::kShowChooser, Descriptor(288, 0x8200, 0, "BK002")},
        {"a market without a code gives its board", Descriptor(99, 0x20103), 0x103, Key(0x21, ""),
         EntryOutcome::kShowChooser, Descriptor(288, 0x8103, 0x21)},
        {"a contract opens the intraday page", Descriptor(96, 0x130), 0x8100, Key(0x11, "600001"),
         EntryOutcome::kShow, Descriptor(96, 0x130, 0x11, "600001")},
        {"a quote table takes the block as it is", Descriptor(114, 0x200), 0x200, Key(0, "BK001"),
         EntryOutcome::kShow, Descriptor(114, 0x200, 0, "BK001")},
        {"the multi-stock page too", Descriptor(256, 0x100), 0x100, Key(0x12, ""), EntryOutcome::kShow,
         Descriptor(256, 0x100, 0x12)},
        {"a ranking too", Descriptor(272, 320), 0x100, Key(0x22, ""), EntryOutcome::kShow, Descriptor(272, 320, 0x22)},
        {"other kinds take nothing", Descriptor(80, 97), 0x100, Key(0x22, ""), EntryOutcome::kNothing, PAGEPARAM{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntryContext context;
        // The active page is the chooser itself, kind 288, and its param says which list the
        // choice was made from; the page waiting to open is in current.
        context.active = Descriptor(288, c.chooserParam);
        context.current = c.current;
        context.chosen = c.chosen;
        const EntryOutcome outcome = keyentry::ChooserChoice(context);
        ASSERT_EQ(outcome.action, c.action);
        // Another chooser comes back in its own member and a finished page in param, so each
        // action is checked against a different part of the outcome.
        if (c.action == EntryOutcome::kShowChooser) {
            EXPECT_EQ(std::int32_t(outcome.chooser.kind), std::int32_t(c.shown.kind));
            EXPECT_EQ(std::int32_t(outcome.chooser.param), std::int32_t(c.shown.param));
            EXPECT_EQ(std::memcmp(&outcome.chooser, &c.shown, 7), 0);
        } else if (c.action == EntryOutcome::kShow) {
            // Compares the whole descriptor, so fields the choice should not touch are checked as
            // well.
            EXPECT_EQ(outcome.param, c.shown);
        }
    }
    // Checks what the first row cannot: besides the next chooser, the outcome also carries the
    // updated waiting page. Indicator 16 is 0x10, so 0x7F000103 becomes 0x00100103; the low 16
    // bits stay and the old high byte is cleared.
    EntryContext indicator;
    indicator.active = Descriptor(288, 0x600);
    indicator.current = Descriptor(99, 0x7F000103);
    indicator.chosen = Key(16, "");
    EXPECT_EQ(std::int32_t(keyentry::ChooserChoice(indicator).param.param), 0x00100103) << "bits 16-23 the indicator, high byte 0";
}
