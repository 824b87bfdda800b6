// The session replies byte by byte, built straight from a universe.
#include <gtest/gtest.h>

#include <algorithm>

#include "Options.h"
#include "Replies.h"
#include "session/ByteReader.h"

namespace {

// The tests share this time, so universes built from it differ only by their seed.
const std::time_t kClock = *qs::ParseClock("2026-12-18T10:30:00");

// Built on first use, which is after kClock has been initialised, and shared by the tests. It is
// const, so no test can change what another sees.
const qs::Universe& TheUniverse() {
    static const qs::Universe universe(7, kClock);
    return universe;
}

REQUESTHEAD Request(std::uint16_t type) {
    REQUESTHEAD head;
    head.type = type;
    head.sequence = 42;
    return head;
}

}  // namespace

TEST(Replies, ServerBlockHoldsTermRecordsFrom3107AndNeverMoreThan9600Bytes) {
    const auto& universe = TheUniverse();
    // The size check below proves the cap only if more contracts remain than fit at 24 bytes a
    // record; with fewer, the payload would be short for another reason.
    ASSERT_GT(universe.Contracts().size() - kServerBlockFirstIndex, kServerBlockBytes / 24) << "the cap must bite";
    const auto payload = qs::ServerBlockReply(Request(qs::kServerBlock), universe);
    EXPECT_EQ(payload.size(), sizeof(REPLYHEAD) + kServerBlockBytes);
    const ByteReader r(payload);
    const auto first = r.Record<SERVERBLOCKRECORD>(34);
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->delivery, "现金交割");
    // The date is taken as exactly eight characters, so it needs no terminating zero, whereas the
    // delivery text above is compared as a zero-terminated string.
    EXPECT_EQ(std::string(first->date, 8), universe.Contracts()[kServerBlockFirstIndex].lastTradeDate);
    EXPECT_EQ(std::string(first->date, 8), "20261130") << "Brent Jan 2027 stops two months ahead";
}

TEST(Replies, InitialDataListsGroup0x20FirstWithTheClocksTradeDate) {
    const auto& universe = TheUniverse();
    // An hour past the universe's own clock, so the time in the reply shows whether it comes from
    // the argument or from the universe.
    const std::time_t now = kClock + 3600;
    const auto payload = qs::InitialDataReply(Request(qs::kInitialData), universe, now);
    const std::size_t sh = universe.GroupSize(0x10), sz = universe.GroupSize(0x20);
    // 462 is the 34-byte head, 4 bytes of time and two market blocks of 212 bytes, at 38 and 250.
    // After them comes one 28-byte record for each contract of the two groups.
    ASSERT_EQ(payload.size(), 462 + (sh + sz) * 28);
    const ByteReader r(payload);
    EXPECT_EQ(r.U16(0), qs::kInitialDataReply);
    EXPECT_EQ(r.I32(34), now);
    const auto shenzhen = r.Record<MARKETINFO>(38), shanghai = r.Record<MARKETINFO>(250);
    ASSERT_TRUE(shenzhen && shanghai);
    // The unary plus makes a plain integer of the field, so the macro gets a temporary and not a
    // reference into the record.
    EXPECT_EQ(+shenzhen->tradeDate, 20261218);
    EXPECT_EQ(+shanghai->tradeDate, 20261218);
    // Both groups number from 0; the boards follow each other.
    std::size_t expectedFirst = 0;
    for (std::size_t b = 0; b < 4; ++b) {
        const BOARDINFO board = GetBoard(*shenzhen, b);
        // Each board must begin where the one before it ended: after boards of 10 and 40 codes the
        // third starts at 50.
        EXPECT_EQ(+board.firstIndex, expectedFirst);
        // Indexes in thousandths and B shares in three decimals divide by 1000.
        EXPECT_EQ(+board.divisor, b == 0 || b == 2 ? 1000 : 100);
        EXPECT_EQ(+GetBoard(*shanghai, b).divisor, b == 0 || b == 2 ? 1000 : 100);
        // Session times are minutes since midnight: 570 is 09:30 and 900 is 15:00. The 240 trading
        // minutes leave out the midday break.
        EXPECT_EQ(+board.session1Start, 570);
        EXPECT_EQ(+board.session2End, 900);
        EXPECT_EQ(+board.tradingMinutes, 240);
        expectedFirst += board.codeCount;
    }
    // The boards together cover the whole group, with no codes left over.
    EXPECT_EQ(expectedFirst, sz);
    EXPECT_EQ(+GetBoard(*shanghai, 3).firstIndex + GetBoard(*shanghai, 3).codeCount, sh);
    // Record 0 is the first Shenzhen index; record sz the first Shanghai index.
    const auto firstRecord = r.Record<MARKETCODERECORD>(462);
    const auto firstShanghai = r.Record<MARKETCODERECORD>(462 + sz * 28);
    ASSERT_TRUE(firstRecord && firstShanghai);
    EXPECT_EQ(firstRecord->key.market, 0x20);
    EXPECT_EQ(std::string(firstRecord->key.code, 6), "9001  ") << "a Shenzhen code of four characters, blank-padded";
    EXPECT_EQ(firstShanghai->key.market, 0x10);
    EXPECT_EQ(std::string(firstShanghai->name, 8), "上证指数");
}

TEST(Replies, ContractListGoesWholeUnlessTheStampIsTheListsOrOfALaterDay) {
    const auto& universe = TheUniverse();
    const auto stamp = qs::ContractListStamp(universe);
    const auto midnight = static_cast<std::uint32_t>(universe.TradeDayStart());
    ASSERT_GE(stamp, midnight) << "a time of the trade day";
    ASSERT_LT(stamp, midnight + 86400);
    // The cases below expect the full list for a stamp of midnight and none for the list's own
    // stamp; if the two were equal, these would contradict each other.
    ASSERT_NE(stamp, midnight) << "the test needs a list stamped apart from the day's midnight";
    const std::size_t all = universe.Contracts().size();
    struct Case {
        std::uint32_t stamp;
        std::size_t contracts;
    };
    // A stamp from the same day must match exactly to spare the list, even if it is higher; only
    // one from a later day is accepted unmatched. The remainder keeps the "another list" case
    // within today: a stamp at second 86399 wraps to second 0, not into tomorrow.
    for (const Case c : {Case{0, all}, Case{stamp - 1, all}, Case{stamp, 0}, Case{stamp + 86400, 0},
                         Case{midnight - 1, all},  // yesterday's list
                         Case{midnight, all},      // today's list as it was stamped before it was hashed
                         Case{midnight + (stamp - midnight + 1) % 86400, all},  // another list of today
                         Case{midnight + 86400, 0}}) {  // tomorrow's: newer than this one
        const auto payload = qs::ContractListReply(Request(qs::kContractList), universe, c.stamp);
        const ByteReader r(payload);
        const std::size_t m = universe.Exchanges().size();
        // 42 is the 34-byte head, the 4-byte stamp and two 2-byte counts. Contracts take 47 bytes
        // each and exchanges 18, and the exchanges are sent even when the contracts are left out.
        ASSERT_EQ(payload.size(), 42 + c.contracts * 47 + m * 18) << c.stamp;
        EXPECT_EQ(r.U32(34), stamp);
        EXPECT_EQ(r.I16(38), static_cast<std::int16_t>(c.contracts));
        EXPECT_EQ(r.I16(40), static_cast<std::int16_t>(m));
        // The exchanges follow the contracts directly, so their start moves with the count: with
        // none sent they begin at 42.
        const auto firstExchange = r.Record<EXCHANGERECORD>(42 + c.contracts * 47);
        ASSERT_TRUE(firstExchange);
        EXPECT_EQ(firstExchange->market, universe.Exchanges()[0].market);
    }
}

TEST(Replies, TheListStampChangesWithTheRecordsAndOnlyWithThem) {
    const auto& universe = TheUniverse();
    const auto stamp = qs::ContractListStamp(universe);
    // The same list later the same day, as a server restarted in the afternoon builds it.
    const qs::Universe afternoon(7, *qs::ParseClock("2026-12-18T14:10:00"));
    const auto list = qs::ContractListReply(Request(qs::kContractList), universe, 0);
    const auto again = qs::ContractListReply(Request(qs::kContractList), afternoon, 0);
    ASSERT_EQ(list.size(), again.size());
    // Starts at 38 to leave out the head and the stamp, so the records are shown to be equal
    // before the stamps are compared. The size check above keeps the second range in bounds.
    ASSERT_TRUE(std::equal(list.begin() + 38, list.end(), again.begin() + 38)) << "the same records";
    EXPECT_EQ(qs::ContractListStamp(afternoon), stamp);
    EXPECT_EQ(ByteReader(again).U32(34), stamp);

    // Other records: another seed's list, and the futures' references replaced by two models' settlements.
    const qs::Universe otherSeed(8, kClock);
    EXPECT_NE(qs::ContractListStamp(otherSeed), stamp);
    // Both models price the same universe, so a difference between their stamps can come only from
    // the settlements.
    const qs::PriceModel prices(universe, 7, kClock), otherPrices(universe, 8, kClock);
    const auto settled = qs::ContractListStamp(universe, &prices);
    EXPECT_NE(settled, stamp);
    EXPECT_NE(qs::ContractListStamp(universe, &otherPrices), settled);
    const auto reply = qs::ContractListReply(Request(qs::kContractList), universe, 0, &prices);
    EXPECT_EQ(ByteReader(reply).U32(34), settled) << "the reply carries the stamp of what it sends";
    // A terminal that sends back the stamp it was given gets no contracts, provided the reply is
    // built with the same prices.
    EXPECT_EQ(ByteReader(qs::ContractListReply(Request(qs::kContractList), universe, settled, &prices)).I16(38), 0);
    EXPECT_EQ(ByteReader(qs::ContractListReply(Request(qs::kContractList), universe, stamp, &prices)).I16(38),
              std::int16_t(universe.Contracts().size()))
        << "a copy with the universe's references is not the list with the settlements";
}

TEST(Replies, ContractListOrderIsTheSameForTheSameArguments) {
    const qs::Universe again(7, kClock);
    const qs::Universe otherSeed(8, kClock);
    const auto a = qs::ContractListReply(Request(qs::kContractList), TheUniverse(), 0);
    // Compares whole payloads, so the stamp and the order must be repeatable as well as the
    // records.
    EXPECT_EQ(a, qs::ContractListReply(Request(qs::kContractList), again, 0));
    const auto b = qs::ContractListReply(Request(qs::kContractList), otherSeed, 0);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a, b) << "another seed gives other prices";
    // Samples every 97th record and compares its first seven bytes, the market and the
    // six-character code. The seed may change the prices but not which contract stands at which
    // index.
    for (std::size_t i = 0; i < TheUniverse().Contracts().size(); i += 97)
        EXPECT_EQ(std::memcmp(a.data() + 42 + i * 47, b.data() + 42 + i * 47, 7), 0) << "same key at index " << i;
}

TEST(Replies, StatusNoticeAndServerNoticeTexts) {
    const auto notice = qs::StatusNotice("重复登陆");
    EXPECT_EQ(ByteReader(notice).Text(1, 100), "重复登陆");
    // This number spans the byte before the text and the text's first byte. An empty payload would
    // read as 0 and fail.
    EXPECT_GT(ByteReader(notice).U16(0).value_or(0), 0x9000);
    const std::string longText(1500, 'a');
    const auto reply = qs::ServerNoticeReply(Request(qs::kServerNotice), longText);
    const ByteReader r(reply);
    EXPECT_EQ(r.U32(34), 999u) << "the length the terminal accepts at most";
    // 38 is the 34-byte head and the 4-byte length. The length counts the closing zero, so 998 of
    // the 1500 letters are kept.
    EXPECT_EQ(reply.size(), 38u + 999u);
    EXPECT_EQ(reply.back(), 0);
    // A cut never splits a double-byte character.
    std::string chinese;
    // 600 characters of two bytes make 1200, enough to force a cut.
    for (int i = 0; i < 600; ++i) chinese += "油";
    const auto cut = qs::ServerNoticeReply(Request(qs::kServerNotice), chinese);
    EXPECT_EQ(ByteReader(cut).U32(34), 999u) << "998 bytes of text: 499 characters and the zero";
}

TEST(Replies, TheShanghaiBlockCarriesTheFuturesBoardsMainHoursInBeijingTime) {
    const auto& universe = TheUniverse();
    const auto payload = qs::InitialDataReply(Request(qs::kInitialData), universe, kClock);
    const auto shanghai = ByteReader(payload).Record<MARKETINFO>(250);
    ASSERT_TRUE(shanghai);
    // Futures read this block by their market byte's low nibble (4 and above: board 0).
    struct Case {
        std::size_t board;
        const char* markets;
        std::uint16_t start1, end1, start2, end2;
    };
    // Hours are minutes of the Beijing day, so a session that crosses midnight is split, with the
    // part after midnight first. London is eight hours behind in December: 01:00 becomes 09:00 or
    // 540, and 23:00 becomes 07:00 the next day or 420.
    const Case cases[] = {
        {0, "spot 0x05-0x07, 0x04, 0x08, 0x15", 540, 720, 780, 1020},  // 09:00-12:00, 13:00-17:00
        {1, "London oil 0x01", 0, 420, 540, 1440},                       // 01:00-23:00 London
        {2, "New York 0x02", 0, 210, 1320, 1440},                        // 09:00-14:30 New York
        {3, "Singapore 0x03", 540, 690, 780, 1020},
    };
    for (const Case& c : cases) {
        const BOARDINFO board = GetBoard(*shanghai, c.board);
        EXPECT_EQ(+board.session1Start, c.start1) << c.markets;
        EXPECT_EQ(+board.session1End, c.end1) << c.markets;
        EXPECT_EQ(+board.session2Start, c.start2) << c.markets;
        EXPECT_EQ(+board.session2End, c.end2) << c.markets;
        // Both parts count: London oil has 420 + 900 = 1320 minutes.
        EXPECT_EQ(+board.tradingMinutes, (c.end1 - c.start1) + (c.end2 - c.start2)) << c.markets;
    }
    // The exchanges trade in those hours; the metals follow the LME's 01:00-19:00 London.
    struct Hours {
        const char* code;
        std::uint16_t start1, end1, start2, end2;
    };
    // The metals' 01:00 to 19:00 London is 09:00 to 03:00 in Beijing, giving 0 to 180 and 540 to
    // 1440.
    for (const Hours h : {Hours{"IP", 0, 420, 540, 1440}, Hours{"NY", 0, 210, 1320, 1440}, Hours{"LM", 0, 180, 540, 1440}}) {
        const auto e = std::find_if(universe.Exchanges().begin(), universe.Exchanges().end(),
                                    [&](const qs::Exchange& x) { return x.shortCode == h.code; });
        // Has to stop the test here, since the lines below dereference the iterator.
        ASSERT_NE(e, universe.Exchanges().end());
        EXPECT_EQ(e->sessions.start1, h.start1) << h.code;
        EXPECT_EQ(e->sessions.end1, h.end1) << h.code;
        EXPECT_EQ(e->sessions.start2, h.start2) << h.code;
        EXPECT_EQ(e->sessions.end2, h.end2) << h.code;
    }
}
