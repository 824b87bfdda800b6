/*
 * Checks the generated contract list against the fixed positions, codes and record widths that its
 * readers count on. The tests share one Universe, built on first use from constant arguments, and
 * look at it from several sides: the metals board, the two stock groups, the fixed-width records
 * made from each contract, and the layouts that refer to contracts by index. Since positions carry
 * meaning, adding or moving a contract can break several tests at once.
 */
#include <gtest/gtest.h>

#include <set>

#include "Options.h"
#include "Universe.h"

namespace {

// Handed out as const, so no test can change what another one sees, whatever order they run in.
const qs::Universe& TheUniverse() {
    static const qs::Universe universe(1, *qs::ParseClock("2026-12-18T10:30:00"));
    return universe;
}

// For a string of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
// empty.
std::string Trim(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

}  // namespace

TEST(Universe, MetalsBoardSitsWhereTheFixedListsLook) {
    const auto& c = TheUniverse().Contracts();
    struct Case {
        std::size_t first;
        const char* copper;
    };
    // Five runs of seven contracts lie back to back, from 196 to 224 + 6 = 230. The checks on 195
    // and 231 below make sure that the board ends exactly there.
    for (const Case k : {Case{196, "铜升贴"}, Case{203, "三月铜"}, Case{210, "现货铜"}, Case{217, "场内铜"},
                         Case{224, "场外铜"}}) {
        EXPECT_EQ(c[k.first].name, k.copper);
        for (std::size_t i = k.first; i < k.first + 7; ++i) EXPECT_EQ(c[i].market, 0x15) << i;
    }
    EXPECT_EQ(c[202].name, "合金升贴");
    EXPECT_EQ(c[230].name, "场外合金");
    EXPECT_NE(c[195].market, 0x15);
    EXPECT_NE(c[231].market, 0x15);
}

TEST(Universe, StockBoardsAndIndexPositions) {
    const auto& u = TheUniverse();
    EXPECT_EQ(u.GroupFirst(0x10), qs::Universe::kStocksFirst);
    EXPECT_EQ(u.GroupFirst(0x20), u.GroupFirst(0x10) + u.GroupSize(0x10));
    // The two stock groups and the server block follow one another without a gap, so a change in
    // one group's size moves everything behind it.
    EXPECT_EQ(u.GroupFirst(0x20) + u.GroupSize(0x20), kServerBlockFirstIndex);
    for (std::uint8_t group : {0x10, 0x20})
        for (std::size_t b = 0; b < 4; ++b) {
            const auto& board = u.Boards(group)[b];
            // The market byte is the group plus the board number: board 2 of group 0x20 has 0x22.
            // Checking the first and last contract of a board catches a wrong start or count.
            EXPECT_EQ(u.Contracts()[board.first].market, group + b);
            EXPECT_EQ(u.Contracts()[board.first + board.count - 1].market, group + b);
        }
    // Board 0 positions the index pages read: 0x10 up to 8, 0x20 up to 9.
    const auto& c = u.Contracts();
    EXPECT_EQ(c[u.GroupFirst(0x10) + 0].name, "上证指数");
    EXPECT_EQ(c[u.GroupFirst(0x10) + 8].name, "上证180");
    EXPECT_EQ(c[u.GroupFirst(0x20) + 0].name, "深证成指");
    EXPECT_EQ(c[u.GroupFirst(0x20) + 9].name, "深证100");
}

TEST(Universe, ShenzhenCodesHaveFourCharactersAndShanghaiCodesSix) {
    const auto& u = TheUniverse();
    struct Case {
        std::uint8_t group;
        std::size_t length;
        const char* firstCodes[4];  // board 0 to 3
    };
    for (const Case& k : {Case{0x10, 6, {"000001", "600000", "900901", "500001"}},
                          Case{0x20, 4, {"9001", "0001", "2011", "4688"}}}) {
        for (std::size_t b = 0; b < 4; ++b)
            EXPECT_EQ(u.Contracts()[u.Boards(k.group)[b].first].code, k.firstCodes[b]) << int(k.group) << " board " << b;
        for (std::size_t i = u.GroupFirst(k.group); i < u.GroupFirst(k.group) + u.GroupSize(k.group); ++i) {
            const auto& c = u.Contracts()[i];
            ASSERT_EQ(c.code.size(), k.length) << c.code;
            // The key still holds six characters: the code blank-padded.
            const MARKETCODERECORD m = u.MarketCodeRecord(i);
            const CODERECORD r = u.CodeRecord(i);
            // Two blanks are added and the result is cut to six: "9001" becomes "9001" and two
            // blanks, while a six-character code stays as it is.
            EXPECT_EQ(std::string(m.key.code, 6), (c.code + "  ").substr(0, 6)) << c.code;
            EXPECT_EQ(std::string(r.code, 6), std::string(m.key.code, 6)) << c.code;
        }
    }
    EXPECT_EQ(u.Contracts()[0].code.size(), 6u) << "spot codes keep their six characters";
}

TEST(Universe, ContractsFitTheirRecordsAndKeysAreUnique) {
    const auto& u = TheUniverse();
    ASSERT_GT(u.Contracts().size(), 3108u);
    std::set<std::string> keys;
    for (std::size_t i = 0; i < u.Contracts().size(); ++i) {
        const auto& c = u.Contracts()[i];
        EXPECT_LE(c.code.size(), 6u) << i;
        // These limits count bytes, not characters, because the names go into fixed-width record
        // fields.
        EXPECT_LE(c.name.size(), 8u) << i;
        EXPECT_LE(c.pinyin.size(), 5u) << i;
        EXPECT_GE(c.exchange, 0);
        EXPECT_LT(static_cast<std::size_t>(c.exchange), u.Exchanges().size());
        // A key is the market byte plus the code, so the same code may appear in two markets but
        // not twice in one.
        EXPECT_TRUE(keys.insert(std::string(1, static_cast<char>(c.market)) + c.code).second) << "key twice: " << c.code;
        const CODERECORD r = u.CodeRecord(i);
        // The record field is padded with blanks, which have to go before the comparison with the
        // contract's name.
        EXPECT_EQ(Trim(std::string(r.shortName, 8)), c.name);
        EXPECT_EQ(Trim(std::string(r.name + 8, 5)), c.pinyin) << "pinyin at record bytes 24 to 28";
    }
    for (std::size_t i = kServerBlockFirstIndex; i < u.Contracts().size(); ++i) {
        EXPECT_FALSE(u.Contracts()[i].delivery.empty()) << i;
        EXPECT_EQ(u.Contracts()[i].lastTradeDate.size(), 8u) << i;
    }
}

TEST(Universe, LayoutsNameTheCrudeMenuAndHoldValidIndexes) {
    const auto& layouts = TheUniverse().Layouts();
    ASSERT_EQ(layouts.size(), 25u);
    EXPECT_EQ(layouts[1].name, "伦敦原油");
    EXPECT_EQ(TheUniverse().Contracts()[layouts[1].contracts[0]].code, "BR2701");
    EXPECT_EQ(layouts[24].name, "REF-API");
    for (const auto& layout : layouts) {
        EXPECT_FALSE(layout.contracts.empty()) << layout.name;
        // Layouts hold positions in the contract list instead of codes, so a list that shrinks
        // could leave them pointing past its end.
        for (std::size_t index : layout.contracts) EXPECT_LT(index, TheUniverse().Contracts().size());
    }
}
