/*
 * Orders the contracts of a stock board by a computed number and packs the best rows into replies.
 * RankBoard collects the board's members, values each through RankingValue or CategoryValue and
 * sorts them; RankingListReply then cuts a page out of that order, and TopSixReplies does the same
 * once per requested category. Values are optional, and an empty one means the contract can't be
 * ranked, which the sort and the top-six loop both rely on. Both reply functions can report the
 * contracts they listed, in the row numbering that later pushes use.
 */
#include "RankingReplies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Connection.h"
#include "QuoteReplies.h"
#include "session/ByteWriter.h"

namespace qs {

namespace {

// Ranking days are counted in 240 minutes, as the terminal's volume ratio reads them.
constexpr std::int64_t kRankingDayMinutes = 240;

std::int32_t Clamp32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// numerator / denominator in hundredths, rounded as the terminal's two decimals are.
std::int64_t Hundredths(std::int64_t numerator, std::int64_t denominator) {
    // The denominator must not be zero; callers test it first. Rounding goes to the nearest
    // hundredth, halves away from zero.
    return std::llround(static_cast<double>(numerator) * 100.0 / static_cast<double>(denominator));
}

// The members of a board as the terminal counts them (GetBoardCodeCount):
// boards 0 to 3 alone, a higher board number the whole group.
std::vector<std::size_t> BoardMembers(const Universe& universe, std::uint8_t market) {
    // The high four bits name the group and the low four the board: 0x12 is board 2 of group 0x10.
    const std::uint8_t group = market & 0xF0, board = market & 0x0F;
    // Other groups have no ranking: the empty result leads to a reply without rows.
    if (group != Universe::kShanghai && group != Universe::kShenzhen) return {};
    const auto& boards = universe.Boards(group);
    // The whole group is taken as one run from the first contract of board 0, which needs the
    // boards of a group to lie next to each other in the contract list.
    std::size_t first = boards[0].first, count = universe.GroupSize(group);
    if (board < boards.size()) first = boards[board].first, count = boards[board].count;
    std::vector<std::size_t> members(count);
    for (std::size_t i = 0; i < count; ++i) members[i] = first + i;
    return members;
}

std::int16_t MinuteNow(const RankingContext& context, std::uint8_t market) {
    return MinuteIndex(context.universe.BoardSessions(market), context.now);
}

// The surplus of bids over asks as a share of both: 300 bid and 100 asked give 200 * 100 * 100 /
// 400 = 5000, that is 50.00 percent. The sum must not be zero, which RankingValue checks before
// calling.
std::int64_t OrderRatio(const PriceModel::Quote& q) {
    const std::int64_t b = std::int64_t(q.bidVol[0]) + q.bidVol[1] + q.bidVol[2];
    const std::int64_t a = std::int64_t(q.askVol[0]) + q.askVol[1] + q.askVol[2];
    return Hundredths((b - a) * 100, a + b);
}

// A top-six category's ranking type, or 0 for the five-minute ones.
std::uint16_t TypeOfCategory(std::uint32_t category) {
    // Categories 16 and 32 share one value and differ just in sort direction, see Ascending.
    // CategoryValue handles 4 and 8 before it comes here.
    switch (category) {
        case 1: return kRankGain;
        case 2: return kRankLoss;
        case 16:
        case 32: return kRankOrderRatio;
        case 64: return kRankAmplitude;
        case 128: return kRankVolumeRatio;
        case 256: return kRankAmount;
        default: return 0;
    }
}

// A category, when given, decides alone and the type is ignored; RankBoard passes 0 for list
// requests, where the type counts.
bool Ascending(std::uint16_t type, std::uint32_t category) {
    return category ? (category == 2 || category == 8 || category == 32) : type == kRankLoss;
}

// The contract must be a valid position in the list, since it is used here without a bound check.
// The block copy needs both records to have the same layout from curVol on, so a field changed in
// one must change in the other.
RANKQUOTE MakeRankQuote(std::size_t contract, const Universe& universe, const PriceModel& prices) {
    const QUOTEDATA q = MakeQuoteData(contract, 0, universe, prices);
    RANKQUOTE r{};
    const Instrument& c = universe.Contracts()[contract];
    r.market = c.market;
    // Blanks go in first, so a code shorter than the field ends in blanks and not in zero bytes.
    std::memset(r.code, ' ', sizeof r.code);
    std::memcpy(r.code, c.code.data(), std::min(c.code.size(), sizeof r.code));
    // Bytes 2 to 79 of the quote record, as the ranking row carries them.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + offsetof(RANKQUOTE, curVol),
                reinterpret_cast<const std::uint8_t*>(&q) + offsetof(QUOTEDATA, curVol),
                sizeof(RANKQUOTE) - offsetof(RANKQUOTE, curVol));
    return r;
}

}  // namespace

std::int32_t FiveMinuteBase(const RankingContext& context, std::size_t contract) {
    if (!context.history || contract >= context.universe.Contracts().size()) return 0;
    // A price of 0 means no deal up to that moment, and the reference takes its place below.
    const std::int32_t price = context.history->PriceAt(contract, context.now - 5 * 60);
    return price != 0 ? price : context.universe.Contracts()[contract].referencePrice;
}

std::int32_t UsualDayVolume(const Instrument& contract) {
    const std::int64_t every = contract.flags == '1' ? PriceModel::kFuturesTradeEvery : PriceModel::kOtherTradeEvery;
    // At least 1, so that a contract with a small average still gets a volume above zero. Draws
    // from 1 to typical average (typical + 1) / 2; the halving comes last to keep the half. An
    // average volume of 4000 gives typical 10, and with a trade every 3 seconds and lots of 100
    // the day comes to 4800 * 11 * 100 / 2 = 2,640,000.
    const std::int64_t typical = std::max<std::int64_t>(1, contract.averageVolume / 400);
    const std::int64_t lot = Universe::IsStockMarket(contract.market) ? 100 : 1;
    // Trades draw 1 .. typical lots, one every `every` seconds on average.
    return Clamp32(kRankingDayMinutes * 60 / every * (typical + 1) * lot / 2);
}

std::optional<std::int64_t> RankingValue(std::uint16_t type, std::size_t index, const RankingContext& context) {
    if (index >= context.prices.Size()) return std::nullopt;
    const Instrument& c = context.universe.Contracts()[index];
    const PriceModel::Quote& q = context.prices.At(index);
    if (q.last == 0) return std::nullopt;
    const std::int64_t ref = c.referencePrice;
    switch (type) {
        case kRankGain:
        // Gain and loss have the same value; Ascending alone turns the order round.
        case kRankLoss:
            if (ref == 0) return std::nullopt;
            // A last price of 1050 on a reference of 1000 gives 50 * 100 * 100 / 1000 = 500, shown
            // as 5.00 percent.
            return Hundredths((std::int64_t(q.last) - ref) * 100, ref);
        case kRankAmplitude:
            if (ref == 0) return std::nullopt;
            return Hundredths((std::int64_t(q.high) - q.low) * 100, ref);
        case kRankVolumeRatio: {
            const std::int64_t average = UsualDayVolume(c);
            if (average == 0) return std::nullopt;
            // The added 1 counts the running minute and keeps the divisor above zero in the first
            // one.
            const std::int64_t minutes = std::int64_t(MinuteNow(context, c.market)) + 1;
            // The pace so far against the usual pace: 24000 is the 240 minutes of a ranking day
            // times 100 for hundredths. A volume of 2400 after 60 minutes with a usual 4800 gives
            // 2400 * 24000 / 4800 / 60 = 200, a ratio of 2.00.
            return std::llround(double(Clamp32(q.volume)) * 24000.0 / double(average) / double(minutes));
        }
        // An amount of 1,234,567 becomes 12346, that is 123.46 units of ten thousand. It is
        // clamped first, so it ranks by the same limited number that the quote record carries.
        case kRankAmount: return Hundredths(Clamp32(q.amount), 10000);
        case kRankOrderRatio: {
            const std::int64_t sum = std::int64_t(q.bidVol[0]) + q.bidVol[1] + q.bidVol[2] + q.askVol[0] +
                                     q.askVol[1] + q.askVol[2];
            // With no orders on either side there is no ratio, and OrderRatio would divide by
            // zero.
            if (sum == 0) return std::nullopt;
            return OrderRatio(q);
        }
        default: return std::nullopt;
    }
}

std::optional<std::int64_t> CategoryValue(std::uint32_t category, std::size_t index, const RankingContext& context) {
    // The two five-minute categories share one value, a rise or fall in hundredths of a percent:
    // 1010 on a base of 1000 gives 10 * 10000 / 1000 = 100, or 1.00 percent. The integer division
    // cuts toward zero.
    if (category == 4 || category == 8) {
        if (index >= context.prices.Size()) return std::nullopt;
        const std::int32_t last = context.prices.At(index).last;
        const std::int64_t base = FiveMinuteBase(context, index);
        // This also covers the base of 0 that FiveMinuteBase returns without a history.
        if (last == 0 || base <= 0) return std::nullopt;
        return (std::int64_t(last) - base) * 10000 / base;
    }
    const std::uint16_t type = TypeOfCategory(category);
    if (type == 0) return std::nullopt;
    const auto value = RankingValue(type, index, context);
    // The amount's category carries the amount itself; the terminal divides by 10,000.
    if (value && category == 256) return Clamp32(context.prices.At(index).amount);
    return value;
}

std::vector<std::size_t> RankBoard(std::uint8_t market, std::uint16_t type, std::uint32_t category,
                                   const RankingContext& context) {
    struct Ranked {
        std::size_t contract;
        std::optional<std::int64_t> value;
    };
    std::vector<Ranked> ranked;
    for (std::size_t i : BoardMembers(context.universe, market))
        ranked.push_back({i, category ? CategoryValue(category, i, context) : RankingValue(type, i, context)});
    const bool ascending = Ascending(type, category);
    // The sort must be stable, because equal values and contracts without a value keep their list
    // order only that way.
    std::stable_sort(ranked.begin(), ranked.end(), [ascending](const Ranked& a, const Ranked& b) {
        // Tested before the direction, so contracts without a value come last in ascending
        // rankings too.
        if (a.value.has_value() != b.value.has_value()) return a.value.has_value();
        // Two missing values count as equal; reading them in the line below would be undefined.
        if (!a.value) return false;
        return ascending ? *a.value < *b.value : *a.value > *b.value;
    });
    std::vector<std::size_t> out;
    out.reserve(ranked.size());
    for (const Ranked& r : ranked) out.push_back(r.contract);
    return out;
}

Payload RankingListReply(const REQUESTHEAD& request, std::uint8_t market, int first, int rows,
                         const RankingContext& context, std::vector<std::size_t>* listed) {
    const std::vector<std::size_t> order = RankBoard(market, request.type, 0, context);
    // The start is limited first and the row count then to what remains: with 50 contracts, first
    // 45 and 20 rows give rows 45 to 49. A start beyond the end gives an empty page, not an error.
    const int from = std::clamp(first, 0, int(order.size()));
    const int n = std::clamp(rows, 0, int(order.size()) - from);
    ByteWriter out(sizeof(REPLYHEAD) + 4 + std::size_t(n) * sizeof(RANKQUOTE));
    out.Record(EchoHead(request.type, request)).I16(MinuteNow(context, market)).I16(static_cast<std::int16_t>(n));
    if (listed) listed->clear();
    for (int i = from; i < from + n; ++i) {
        out.Record(MakeRankQuote(order[std::size_t(i)], context.universe, context.prices));
        if (listed) listed->push_back(order[std::size_t(i)]);
    }
    return out.Take();
}

std::vector<Payload> TopSixReplies(const REQUESTHEAD& request, std::uint8_t market, int rows, std::uint32_t mask,
                                   const RankingContext& context, std::vector<std::size_t>* listed) {
    const int n = std::clamp(rows, 0, int(kTopSixMaxRows));
    // Every category has its six slots whether requested or not, 9 * 6 = 54 in all, so a row
    // number does not depend on the mask.
    if (listed) listed->assign(kTopSixCategories * kTopSixMaxRows, Connection::kNoContract);
    std::vector<Payload> replies;
    for (std::uint32_t bit = 0; bit < kTopSixCategories; ++bit) {
        const std::uint32_t category = 1u << bit;
        if (!(mask & category)) continue;
        const std::vector<std::size_t> order = RankBoard(market, 0, category, context);
        std::vector<RANKENTRY> entries;
        for (std::size_t contract : order) {
            if (int(entries.size()) >= n) break;
            // RankBoard returns just the order, so the value is computed again for the record.
            const auto value = CategoryValue(category, contract, context);
            if (!value) break;  // the unranked come last: nothing more to list
            const Instrument& c = context.universe.Contracts()[contract];
            RANKENTRY e{};
            e.market = c.market;
            std::memset(e.code, ' ', sizeof e.code);
            std::memcpy(e.code, c.code.data(), std::min(c.code.size(), sizeof e.code));
            e.last = context.prices.At(contract).last;
            e.value = Clamp32(*value);
            // Has to come before push_back, while the size of entries is still this row's place.
            // The third row of category 16, bit 4, lands in slot 4 * 6 + 2 = 26.
            if (listed) (*listed)[bit * kTopSixMaxRows + entries.size()] = contract;
            entries.push_back(e);
        }
        ByteWriter out(kTopSixRowsOffset + entries.size() * sizeof(RANKENTRY));
        out.Record(EchoHead(kTopSix, request)).U32(category).U16(0).I16(static_cast<std::int16_t>(entries.size()));
        out.Bytes(entries.data(), entries.size() * sizeof(RANKENTRY));
        // A requested category without ranked contracts still gets its reply, with a count of 0.
        replies.push_back(out.Take());
    }
    return replies;
}

}  // namespace qs
