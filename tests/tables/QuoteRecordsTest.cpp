/*
 * Checks that the record readers find each field at its byte offset and stay inside the payload.
 * Replies are built byte by byte with Reply, Put16 and Put32 instead of from the record structs,
 * then handed to a reader whose rows are compared with the planted numbers. The first tests cover
 * the layouts of quote, futures and ranking records. The later ones shorten the bytes or falsify
 * the count and expect only whole rows back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tables/QuoteRecords.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A reply head of the given type, then `body`.
Bytes Reply(std::uint16_t type, const Bytes& body) {
    // Everything behind the type stays zero. The offsets in the tests take the head to be 34 bytes
    // long, so the body starts at 34.
    Bytes bytes(sizeof(REPLYHEAD) + body.size(), 0);
    std::memcpy(bytes.data(), &type, 2);
    std::copy(body.begin(), body.end(), bytes.begin() + std::ptrdiff_t(sizeof(REPLYHEAD)));
    return bytes;
}

// Grows the buffer with zero bytes when the value would not fit and never shrinks it, so a test
// can plant fields in whatever order it likes.
void Put16(Bytes& b, std::size_t at, std::int16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    std::memcpy(b.data() + at, &v, 2);
}
void Put32(Bytes& b, std::size_t at, std::int32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}

// Every field at the offset of the record tables, read back from bytes laid
// out by hand: a shared wrong offset in the header cannot hide here.
TEST(QuoteRecordsTest, QuoteRowFieldsSitAtTheirOffsets) {
    Bytes b = Reply(0x0300, {});
    Put16(b, 34, 1);
    const std::size_t r = 36;
    Put16(b, r + 0, 4);
    // Each 32-bit field receives 1000 plus its own offset, so a failure names the place that was
    // read: bid1 must give 1030 because it lies at 30. The lot at 78 closes the 80-byte row.
    for (std::size_t off = 2; off <= 74; off += 4) Put32(b, r + off, std::int32_t(1000 + off));
    Put16(b, r + 78, 100);
    const auto rows = ReadQuoteReply(b);
    ASSERT_EQ(rows.size(), 1u);
    const QUOTEDATA& q = rows[0];
    // The unary plus makes a plain value. EXPECT_EQ binds its arguments by reference, which does
    // not work for a field of a packed record.
    EXPECT_EQ(+q.row, 4);
    EXPECT_EQ(+q.curVol, 1002);
    EXPECT_EQ(+q.open, 1006);
    EXPECT_EQ(+q.high, 1010);
    EXPECT_EQ(+q.low, 1014);
    EXPECT_EQ(+q.last, 1018);
    EXPECT_EQ(+q.volume, 1022);
    EXPECT_EQ(+q.amount, 1026);
    EXPECT_EQ(+q.bid1, 1030);
    EXPECT_EQ(+q.bidVol3, 1050);
    EXPECT_EQ(+q.ask1, 1054);
    EXPECT_EQ(+q.askVol3, 1074);
    EXPECT_EQ(+q.lot, 100);
}

TEST(QuoteRecordsTest, FuturesPushPairsEntriesWithExtensionsBehindThemAll) {
    Bytes b = Reply(0x8500, {});
    Put16(b, 34, 2);
    for (int i = 0; i < 2; ++i) {
        // Entries are 90 bytes apart, and the extensions of 36 bytes start only after the last
        // entry, at 36 + 2 * 90 = 216.
        const std::size_t e = 36 + 90 * std::size_t(i);
        Put16(b, e, std::int16_t(7 + i));
        Put16(b, e + 2, 33);
        Put32(b, e + 28, 5000 + i);     // last
        Put32(b, e + 36, 1766000000);  // the trade time in the amount field
        Put16(b, e + 88, 1);
    }
    for (int i = 0; i < 2; ++i) {
        const std::size_t x = 36 + 180 + 36 * std::size_t(i);
        Put32(b, x + 0, 10 + i);   // prevClose
        Put32(b, x + 8, 20 + i);   // openInt
        Put32(b, x + 32, 30 + i);  // shortClose
    }
    const auto entries = ReadFuturesPush(b);
    ASSERT_EQ(entries.size(), 2u);
    // The second entry is the telling one: a wrong stride would still read the first correctly.
    EXPECT_EQ(+entries[1].quote.row, 8);
    EXPECT_EQ(+entries[1].quote.minute, 33);
    EXPECT_EQ(+entries[1].quote.last, 5001);
    EXPECT_EQ(+entries[0].quote.amount, 1766000000);
    EXPECT_EQ(+entries[1].ext.prevClose, 11);
    EXPECT_EQ(+entries[1].ext.openInt, 21);
    EXPECT_EQ(+entries[1].ext.shortClose, 31);
}

TEST(QuoteRecordsTest, FuturesQuoteAndRankingRowsSitAtTheirOffsets) {
    Bytes f = Reply(0x8300, {});
    Put16(f, 34, 1);
    // The row ends with newPos at 130, which makes it 134 bytes long.
    Put32(f, 36 + 6, 111);    // prevClose
    Put32(f, 36 + 22, 222);   // last
    Put32(f, 36 + 90, 333);   // time
    Put32(f, 36 + 106, 444);  // prevSettle
    Put32(f, 36 + 130, 555);  // newPos
    const auto futures = ReadFuturesQuoteReply(f);
    ASSERT_EQ(futures.size(), 1u);
    EXPECT_EQ(+futures[0].prevClose, 111);
    EXPECT_EQ(+futures[0].last, 222);
    EXPECT_EQ(+futures[0].time, 333);
    EXPECT_EQ(+futures[0].prevSettle, 444);
    EXPECT_EQ(+futures[0].newPos, 555);

    Bytes r = Reply(0x0803, {});
    // This head carries the minute at 34 and the count at 36, so its rows of 85 bytes start at 38.
    Put16(r, 34, 95);
    Put16(r, 36, 1);
    r.resize(38 + 85);
    r[38] = 0x21;
    std::memcpy(&r[39], "600001", 6);
    Put32(r, 38 + 23, 777);  // last
    Put16(r, 38 + 83, 100);  // lot
    const auto ranking = ReadRankingList(r);
    ASSERT_TRUE(ranking);
    EXPECT_EQ(+ranking->minute, 95);
    ASSERT_EQ(ranking->rows.size(), 1u);
    EXPECT_EQ(+ranking->rows[0].market, 0x21);
    // The code fills its six bytes without a terminator, so the length has to be given.
    EXPECT_EQ(std::string(ranking->rows[0].code, 6), "600001");
    EXPECT_EQ(+ranking->rows[0].last, 777);
    EXPECT_EQ(+ranking->rows[0].lot, 100);

    Bytes t = Reply(0x080A, {});
    // Here the category takes four bytes at 34, the count sits at 40, and rows of 15 bytes follow
    // from 42.
    Put32(t, 34, 0x40);
    Put16(t, 40, 2);
    t.resize(42 + 30);
    Put32(t, 42 + 7, 1234);
    Put32(t, 42 + 15 + 11, -250);
    const auto top = ReadTopSixRanking(t);
    ASSERT_TRUE(top);
    EXPECT_EQ(+top->category, 0x40u);
    ASSERT_EQ(top->rows.size(), 2u);
    EXPECT_EQ(+top->rows[0].last, 1234);
    EXPECT_EQ(+top->rows[1].value, -250);
}

// Counts that lie about the payload never make a reader leave it; the
// sanitizer build turns any stray read into a failure.
TEST(QuoteRecordsTest, ShortAndLyingPayloadsYieldOnlyWhatIsThere) {
    Bytes twoRows = Reply(0x0300, {});
    Put16(twoRows, 34, 2);
    twoRows.resize(36 + 80 * 2);
    Bytes lying = twoRows;
    Put16(lying, 34, 30000);
    Bytes partial = twoRows;
    // The second row lacks its last byte and must be dropped whole.
    partial.resize(36 + 80 + 79);
    Bytes negative = twoRows;
    // A negative count has to mean no rows and must not turn into a huge unsigned number.
    Put16(negative, 34, -3);

    EXPECT_EQ(ReadQuoteReply(twoRows).size(), 2u);
    EXPECT_EQ(ReadQuoteReply(lying).size(), 2u);
    EXPECT_EQ(ReadQuoteReply(partial).size(), 1u);
    EXPECT_TRUE(ReadQuoteReply(negative).empty());
    EXPECT_TRUE(ReadQuotePush(Bytes(35, 0)).empty());
    EXPECT_TRUE(ReadQuoteReply({}).empty());
    EXPECT_EQ(ReadFuturesQuoteReply(lying).size(), 1u);  // 160 bytes hold one 134-byte row
}

TEST(QuoteRecordsTest, FuturesPushWithMissingExtensionsTakesOnlyWholePairs) {
    Bytes b = Reply(0x8500, {});
    Put16(b, 34, 3);
    // The bytes end at 352. An extension start worked out from a count of 200 would be 36 + 200 *
    // 90 = 18036.
    b.resize(36 + 90 * 3 + 36 * 1 + 10);  // three entries, one whole extension
    EXPECT_EQ(ReadFuturesPush(b).size(), 1u);
    Put16(b, 34, 200);  // the extensions would start far beyond the payload
    EXPECT_TRUE(ReadFuturesPush(b).empty());
}

TEST(QuoteRecordsTest, RankingHeadsTooShortYieldNothing) {
    // Two body bytes end the payload at 36, before the count of a ranking list. Six end it at 40,
    // just before the count of a top-six reply.
    EXPECT_FALSE(ReadRankingList(Reply(0x0801, {1, 0})));
    EXPECT_FALSE(ReadTopSixRanking(Reply(0x080A, {1, 0, 0, 0, 0, 0})));
    Bytes empty = Reply(0x080A, {});
    // The head is now complete at 42 bytes, so there is a result, but none of the six announced
    // rows exists.
    Put16(empty, 40, 6);
    const auto top = ReadTopSixRanking(empty);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->rows.empty());
}

}  // namespace
