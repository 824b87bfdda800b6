// The ranking replies: each ranking's order by the value the terminal shows,
// the slice of rows asked for, the nine top-six replies, the five-minute base,
// the average daily volume's unit, and the pushes of a ranking subscription.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "Options.h"
#include "RankingReplies.h"
#include "ServerFixture.h"
#include "session/ByteReader.h"
#include "session/ByteWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The text has to be one ParseClock accepts, because its result is dereferenced without a check.
std::time_t At(const char* text) { return *qs::ParseClock(text); }

// Sequence 9 and page 77 are arbitrary but distinct, so a reply that echoes them at offsets 2 and
// 30 can be told from one left at zero.
REQUESTHEAD Head(std::uint16_t type, std::uint16_t sequence = 9) {
    REQUESTHEAD head;
    head.type = type;
    head.sequence = sequence;
    head.count = 1;
    head.pageId = 77;
    return head;
}

// Pads short codes with blanks to the six bytes a row carries, so "9001" becomes "9001  " and can
// be compared with the wire bytes directly.
std::string CodeOf(const qs::Instrument& c) {
    std::string code = c.code;
    code.resize(6, ' ');
    return code;
}

// The contracts of a ranking reply's rows, by their keys.
std::vector<std::size_t> RowsOf(const Bytes& reply, const qs::Universe& u) {
    // A missing count reads as zero rows. Each row starts with the market byte followed by six
    // code bytes, and both must match a contract. A row that matches none adds nothing, so the
    // callers' checks on the number of rows also catch a bad key.
    const ByteReader in(reply);
    std::vector<std::size_t> rows;
    const int n = in.I16(kRankingCountOffset).value_or(0);
    for (int i = 0; i < n; ++i) {
        const std::size_t at = kRankingRowsOffset + std::size_t(i) * sizeof(RANKQUOTE);
        const std::string code(reinterpret_cast<const char*>(&reply[at + 1]), 6);
        for (std::size_t k = 0; k < u.Contracts().size(); ++k)
            if (u.Contracts()[k].market == reply[at] && CodeOf(u.Contracts()[k]) == code) rows.push_back(k);
    }
    return rows;
}

class RankingRepliesTest : public ::testing::Test {
protected:
    // The order of these members matters: they are initialised as declared, and the history and
    // the price model are both built from the universe, the model also from the history's address.
    const std::time_t now = At("2026-12-18T10:30:00");
    const qs::Universe u{1, now};
    qs::MarketHistory history{u};
    qs::PriceModel prices{u, 1, now, &history};
    // Built anew on each call so that it takes the model's present time. After AdvanceTo a test
    // has to call it again; a context kept from before still holds the old time.
    qs::RankingContext Context() { return qs::RankingContext{u, prices, &history, prices.Now()}; }

    // The high nibble picks the group and the low nibble the board within it: 0x23 is
    // Boards(0x20)[3].
    std::size_t BoardFirst(std::uint8_t market) { return u.Boards(market & 0xF0)[market & 0x0F].first; }
    std::size_t BoardCount(std::uint8_t market) { return u.Boards(market & 0xF0)[market & 0x0F].count; }
};

// What the terminal shows, worked out here from the quote itself.
struct RankingCase {
    // An empty value stands for a contract that has not traded; such contracts belong at the end
    // whichever way the ranking runs.
    std::uint16_t type;
    bool ascending;
    std::function<std::optional<double>(const qs::Instrument&, const qs::PriceModel::Quote&, int minute)> value;
};

TEST_F(RankingRepliesTest, EachRankingListsTheWholeBoardByTheShownValueUntradedLast) {
    // In hundredths of a percent: a last price of 1050 against a reference of 1000 gives 50 *
    // 10000 / 1000 = 500. The rounding matters, since contracts whose rounded values agree count
    // as ties.
    const auto gain = [](const qs::Instrument& c, const qs::PriceModel::Quote& q, int) -> std::optional<double> {
        if (!q.last || !c.referencePrice) return std::nullopt;
        return std::round((double(q.last) - c.referencePrice) * 10000.0 / c.referencePrice);
    };
    const std::vector<RankingCase> cases = {
        {qs::kRankGain, false, gain},
        {qs::kRankLoss, true, gain},
        {qs::kRankAmplitude, false,
         [](const qs::Instrument& c, const qs::PriceModel::Quote& q, int) -> std::optional<double> {
             if (!q.last) return std::nullopt;
             // The day's range is measured against the reference price, not against the low or the
             // last price.
             return std::round((double(q.high) - q.low) * 10000.0 / c.referencePrice);
         }},
        {qs::kRankAmount, false,
         [](const qs::Instrument&, const qs::PriceModel::Quote& q, int) -> std::optional<double> {
             if (!q.last) return std::nullopt;
             // Amounts are ranked after division by 100, so 12340 and 12349 both become 123 and
             // tie.
             return std::round(double(q.amount) / 100.0);
         }},
        {qs::kRankOrderRatio, false,
         [](const qs::Instrument&, const qs::PriceModel::Quote& q, int) -> std::optional<double> {
             if (!q.last) return std::nullopt;
             const double b = double(q.bidVol[0]) + q.bidVol[1] + q.bidVol[2];
             const double a = double(q.askVol[0]) + q.askVol[1] + q.askVol[2];
             // Sums three price levels a side: 300 bid against 100 asked gives 200 * 10000 / 400 =
             // 5000. The result runs from -10000 to 10000.
             return std::round((b - a) * 10000.0 / (a + b));
         }},
        {qs::kRankVolumeRatio, false,
         [](const qs::Instrument& c, const qs::PriceModel::Quote& q, int minute) -> std::optional<double> {
             if (!q.last) return std::nullopt;
             // A result of 100 is a ratio of one. With a usual day of 240000 and 60000 traded by
             // minute 59, 60000 * 24000 / 240000 / 60 = 100. The minute counts from 0, hence the
             // one added.
             return std::round(double(q.volume) * 24000.0 / qs::UsualDayVolume(c) / (minute + 1));
         }},
    };
    for (std::uint8_t market : {std::uint8_t(0x11), std::uint8_t(0x23)}) {
        for (const RankingCase& c : cases) {
            // 5000 rows are more than the board holds, which the row count checked below confirms,
            // so the whole order can be examined.
            const Bytes reply = qs::RankingListReply(Head(c.type), market, 0, 5000, Context());
            const auto rows = RowsOf(reply, u);
            // The minute comes from the reply itself, so the volume ratio expected here is worked
            // out for the same minute the reply states.
            const int minute = ByteReader(reply).I16(kRankingMinuteOffset).value_or(-1);
            ASSERT_EQ(rows.size(), BoardCount(market)) << std::hex << c.type;
            EXPECT_EQ(ByteReader(reply).U16(0), c.type);
            EXPECT_EQ(ByteReader(reply).U16(2), 9);
            EXPECT_EQ(ByteReader(reply).U32(30), 77u);
            // Comparing neighbours is enough: if each adjacent pair is in order, the whole list
            // is.
            for (std::size_t i = 1; i < rows.size(); ++i) {
                const auto a = c.value(u.Contracts()[rows[i - 1]], prices.At(rows[i - 1]), minute);
                const auto b = c.value(u.Contracts()[rows[i]], prices.At(rows[i]), minute);
                // Once an untraded contract appears, the rest must be untraded too. Pairs with an
                // empty side have no value to compare and are passed over.
                ASSERT_FALSE(!a && b) << "an untraded contract before a traded one at " << i;
                if (!a || !b) continue;
                // Equal values must fall back to the lower contract index, in ascending and
                // descending rankings alike, so the order is the same on every request.
                if (*a == *b) EXPECT_LT(rows[i - 1], rows[i]) << "ties keep the contract order";
                else EXPECT_EQ(*a < *b, c.ascending) << std::hex << c.type << std::dec << " at " << i;
            }
        }
    }
}

TEST_F(RankingRepliesTest, TheReplyCarriesTheAskedRowsTheirCountAndTheMinute) {
    const Bytes whole = qs::RankingListReply(Head(qs::kRankGain), 0x21, 0, 5000, Context());
    const auto all = RowsOf(whole, u);
    const int total = int(BoardCount(0x21));
    // The expected count is what remains from the first row on, cut to the rows asked for: five
    // from the end leaves 5 of 20. Starting at or past the end gives a valid reply with no rows.
    struct Slice {
        int first, rows, expected;
    } slices[] = {{0, 20, 20}, {7, 13, 13}, {total - 5, 20, 5}, {total, 20, 0}, {total + 3, 20, 0}};
    for (const Slice& s : slices) {
        const Bytes reply = qs::RankingListReply(Head(qs::kRankGain), 0x21, s.first, s.rows, Context());
        const ByteReader in(reply);
        EXPECT_EQ(in.I16(kRankingMinuteOffset), 60) << "10:30 on the stock sessions";
        ASSERT_EQ(in.I16(kRankingCountOffset), s.expected) << s.first;
        ASSERT_EQ(reply.size(), kRankingRowsOffset + std::size_t(s.expected) * sizeof(RANKQUOTE));
        const auto rows = RowsOf(reply, u);
        // Prices do not move between the two requests, so a slice must be a window onto the whole
        // list: row i of the slice is row first + i of the full ranking.
        for (int i = 0; i < s.expected; ++i) EXPECT_EQ(rows[std::size_t(i)], all[std::size_t(s.first + i)]);
    }
    // The row's quote is the quote's record, byte for byte from curVol on.
    const std::size_t top = all[0];
    const auto& q = prices.At(top);
    const ByteReader in(whole);
    EXPECT_EQ(in.I32(kRankingRowsOffset + offsetof(RANKQUOTE, last)), q.last);
    EXPECT_EQ(in.I32(kRankingRowsOffset + offsetof(RANKQUOTE, high)), q.high);
    EXPECT_EQ(in.I32(kRankingRowsOffset + offsetof(RANKQUOTE, volume)), q.volume);
    EXPECT_EQ(in.I32(kRankingRowsOffset + offsetof(RANKQUOTE, askVol3)), q.askVol[2]);
    EXPECT_EQ(in.I16(kRankingRowsOffset + offsetof(RANKQUOTE, lot)), 100);
}

TEST_F(RankingRepliesTest, TopSixAnswersOneReplyPerMaskBitWithAtMostSixRows) {
    // 400 seconds take the model more than five minutes past its start, so the recorded prices
    // reach far enough back for a five-minute base.
    prices.AdvanceTo(now + 400);
    std::vector<std::size_t> listed;
    // 0x1FF sets the nine lowest bits. The contracts behind all the rows go into one flat list,
    // reply after reply, which makes 9 * 6 = 54 entries.
    const auto replies = qs::TopSixReplies(Head(qs::kTopSix), 0x11, 6, 0x1FF, Context(), &listed);
    ASSERT_EQ(replies.size(), 9u);
    ASSERT_EQ(listed.size(), 54u);
    for (std::uint32_t bit = 0; bit < 9; ++bit) {
        const ByteReader in(replies[bit]);
        EXPECT_EQ(in.U16(0), qs::kTopSix);
        EXPECT_EQ(in.U32(kTopSixCategoryOffset), 1u << bit);
        ASSERT_EQ(in.I16(kTopSixCountOffset), 6);
        ASSERT_EQ(replies[bit].size(), kTopSixRowsOffset + 6 * sizeof(RANKENTRY));
        for (int r = 0; r < 6; ++r) {
            const std::size_t at = kTopSixRowsOffset + std::size_t(r) * sizeof(RANKENTRY);
            // Row 3 of the reply for bit 2 is entry 2 * 6 + 3 = 15.
            const std::size_t contract = listed[bit * 6 + std::size_t(r)];
            ASSERT_LT(contract, u.Contracts().size());
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&replies[bit][at + 1]), 6), CodeOf(u.Contracts()[contract]));
            EXPECT_EQ(in.I32(at + offsetof(RANKENTRY, last)), prices.At(contract).last);
        }
    }
    // Gain: the first of the board's gain ranking; the amount category carries the amount.
    const auto gainOrder = RowsOf(qs::RankingListReply(Head(qs::kRankGain), 0x11, 0, 6, Context()), u);
    EXPECT_EQ(std::vector<std::size_t>(listed.begin(), listed.begin() + 6), gainOrder);
    // Entry 48 is 8 * 6, the first row of the ninth reply.
    const std::size_t richest = listed[48];
    EXPECT_EQ(ByteReader(replies[8]).I32(kTopSixRowsOffset + offsetof(RANKENTRY, value)), prices.At(richest).amount);
    // A mask of two bits answers two replies.
    EXPECT_EQ(qs::TopSixReplies(Head(qs::kTopSix), 0x11, 6, 0x41, Context()).size(), 2u);
}

TEST_F(RankingRepliesTest, TheFiveMinuteBaseIsThePriceFiveMinutesAgo) {
    const std::size_t stock = BoardFirst(0x11) + 4;
    std::vector<std::int32_t> closes;
    // Steps the model a minute at a time and keeps each price, so closes[m] is the price m minutes
    // after 10:30 and serves as an independent record to hold the history against.
    for (int minute = 0; minute <= 8; ++minute) {
        prices.AdvanceTo(now + 60 * minute);
        closes.push_back(prices.At(stock).last);
    }
    // Eight minutes on: the price at minute 3.
    EXPECT_EQ(qs::FiveMinuteBase(Context(), stock), closes[3]);
    const auto value = qs::CategoryValue(4, stock, Context());
    ASSERT_TRUE(value);
    // Widened to 64 bits before the multiplication, as a difference above 214748 times 10000 no
    // longer fits 32. The division drops the fraction: from 1000 to 1015 gives 150.
    EXPECT_EQ(*value, (std::int64_t(closes[8]) - closes[3]) * 10000 / closes[3]);
    // Half a second past a minute's close is the same base as at the close.
    prices.AdvanceTo(now + 8 * 60 + 30);
    // The model now stands 30 seconds past minute 8 while this context's time is set back to the
    // minute, so the base must follow the context's time, not the model's.
    qs::RankingContext later = Context();
    later.now = now + 8 * 60;
    EXPECT_EQ(qs::FiveMinuteBase(later, stock), closes[3]);
    // Five minutes into the session nothing had traded yet: the base is the previous close.
    later.now = At("2026-12-18T09:33:00");
    EXPECT_EQ(qs::FiveMinuteBase(later, stock), u.Contracts()[stock].referencePrice);
    // Without a history the base is 0, which stands for no base; the category value then has to be
    // empty, as dividing by it is impossible.
    const qs::RankingContext without{u, prices, nullptr, prices.Now()};
    EXPECT_EQ(qs::FiveMinuteBase(without, stock), 0);
    EXPECT_FALSE(qs::CategoryValue(8, stock, without)) << "no base, no five-minute value";
}

TEST_F(RankingRepliesTest, TheAverageDailyVolumeGivesAVolumeRatioNearOneAtTheUsualPace) {
    // From the open on, every minute traded at the live pace.
    const std::time_t open = At("2026-12-18T09:30:00");
    // A model of its own, because the fixture's starts at 10:30 and would not have traded each
    // minute since the open.
    qs::PriceModel live(u, 1, open);
    live.AdvanceTo(open + 20 * 60);
    const qs::RankingContext context{u, live, nullptr, live.Now()};
    std::vector<double> ratios;
    for (std::size_t i = BoardFirst(0x21); i < BoardFirst(0x21) + BoardCount(0x21); ++i)
        if (const auto r = qs::RankingValue(qs::kRankVolumeRatio, i, context)) ratios.push_back(double(*r) / 100.0);
    ASSERT_GT(ratios.size(), 100u);
    // Only the middle element needs its sorted place. The median keeps a few unusually busy or
    // quiet contracts from deciding the result, which a mean would not.
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    const double median = ratios[ratios.size() / 2];
    // The bounds are reciprocals, 1 / 1.25 = 0.8. Mixing up shares with lots of 100 would move the
    // median a hundredfold, far outside them.
    EXPECT_GT(median, 0.8);
    EXPECT_LT(median, 1.25);
}

class RankingServerTest : public ServerFixture {};

TEST_F(RankingServerTest, ARankingListIsPushedByTheRowsOfItsReply) {
    StartServer();
    auto client = Connect();
    ASSERT_TRUE(client->Login(kUser, kPassword));
    ByteWriter list;
    // Asks for twelve rows of board 0x11 under sequence 21; the reply has to show the twelve, the
    // push the 21.
    list.Record(Head(qs::kRankGain, 21)).U8(0x11).U16(0).U16(12).U16(0);
    client->SendRequest(list.Take());
    std::optional<Bytes> reply;
    // Other payloads may arrive first, so up to 20 are read and those of another type dropped.
    for (int i = 0; i < 20 && !reply; ++i)
        if (auto p = client->ReadPayload(); p && ByteReader(*p).U16(0) == qs::kRankGain) reply = p;
    ASSERT_TRUE(reply);
    EXPECT_EQ(ByteReader(*reply).I16(kRankingCountOffset), 12);
    // The fixture's clock is manual, so time passes only when moved here. The call goes through
    // the server's thread rather than touching its state from this one.
    server->Call([](qs::Server& s) { s.GetClock().Advance(30); });
    std::optional<Bytes> push;
    for (int i = 0; i < 50 && !push; ++i)
        if (auto p = client->ReadPayload(); p && ByteReader(*p).U16(0) == 0x0500) push = p;
    ASSERT_TRUE(push);
    const ByteReader in(*push);
    EXPECT_EQ(in.U16(2), 21);
    const int n = in.I16(34).value_or(0);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        // Each pushed record starts with its row within the list asked for, hence 0 to 11. A
        // record cut short reads as -1 and fails.
        const int row = in.I16(36 + std::size_t(i) * sizeof(QUOTEPUSH)).value_or(-1);
        EXPECT_GE(row, 0);
        EXPECT_LT(row, 12);
    }
}

}  // namespace
