/*
 * Copies quote and ranking replies out of raw bytes into vectors of records. ReadCountedRows does
 * the counting and copying for every layout but the futures push, whose entries are split over two
 * blocks. The readers keep no state and do not look at the reply's type.
 */
#include "tables/QuoteRecords.h"

#include "session/ByteReader.h"

namespace {

// The records a 16-bit count at countOffset announces from rowsOffset on,
// as many as the payload really holds.
template <class T>
std::vector<T> ReadCountedRows(const ByteReader& in, std::size_t countOffset, std::size_t rowsOffset) {
    std::vector<T> rows;
    const auto count = in.I16(countOffset);
    if (!count || *count <= 0) return rows;
    // A count of 5 over bytes for two and a half rows gives n = 2, and the half row is dropped.
    // The clamp is also what permits the unchecked dereference of Record below.
    const std::size_t n = in.ClampCount(rowsOffset, sizeof(T), std::size_t(*count));
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i) rows.push_back(*in.Record<T>(rowsOffset + i * sizeof(T)));
    return rows;
}

}  // namespace

std::vector<QUOTEDATA> ReadQuoteReply(std::span<const std::uint8_t> reply) {
    return ReadCountedRows<QUOTEDATA>(ByteReader(reply), kQuoteCountOffset, kQuoteRowsOffset);
}

std::vector<QUOTEPUSH> ReadQuotePush(std::span<const std::uint8_t> reply) {
    return ReadCountedRows<QUOTEPUSH>(ByteReader(reply), kQuoteCountOffset, kQuoteRowsOffset);
}

std::vector<QHQUOTEDATA> ReadFuturesQuoteReply(std::span<const std::uint8_t> reply) {
    return ReadCountedRows<QHQUOTEDATA>(ByteReader(reply), kQuoteCountOffset, kQuoteRowsOffset);
}

// The extensions start behind all n announced entries, so the announced count
// fixes their place; an entry is taken only when it and its extension fit.
std::vector<FuturesPushEntry> ReadFuturesPush(std::span<const std::uint8_t> reply) {
    const ByteReader in(reply);
    std::vector<FuturesPushEntry> entries;
    const auto count = in.I16(kQuoteCountOffset);
    if (!count || *count <= 0) return entries;
    const std::size_t n = std::size_t(*count);
    // With n = 2 the extensions start at 36 + 2 * 90 = 216, and the second lies at 216 + 36 = 252.
    const std::size_t extOffset = kQuoteRowsOffset + n * sizeof(QUOTEPUSH);
    for (std::size_t i = 0; i < n; ++i) {
        const auto quote = in.Record<QUOTEPUSH>(kQuoteRowsOffset + i * sizeof(QUOTEPUSH));
        const auto ext = in.Record<QHPUSHEXT>(extOffset + i * sizeof(QHPUSHEXT));
        // Extension offsets only rise, so once one does not fit, no later one can.
        if (!quote || !ext) break;
        entries.push_back({*quote, *ext});
    }
    return entries;
}

std::optional<RankingList> ReadRankingList(std::span<const std::uint8_t> reply) {
    const ByteReader in(reply);
    const auto minute = in.I16(kRankingMinuteOffset);
    // A missing count field gives nullopt while a count of 0 gives a list without rows, so a
    // caller can tell a cut reply from an empty ranking.
    if (!minute || !in.Fits(kRankingCountOffset, 2)) return std::nullopt;
    return RankingList{*minute, ReadCountedRows<RANKQUOTE>(in, kRankingCountOffset, kRankingRowsOffset)};
}

std::optional<TopSixRanking> ReadTopSixRanking(std::span<const std::uint8_t> reply) {
    const ByteReader in(reply);
    const auto category = in.U32(kTopSixCategoryOffset);
    if (!category || !in.Fits(kTopSixCountOffset, 2)) return std::nullopt;
    return TopSixRanking{*category, ReadCountedRows<RANKENTRY>(in, kTopSixCountOffset, kTopSixRowsOffset)};
}
