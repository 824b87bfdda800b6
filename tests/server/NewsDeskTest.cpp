// The news desk: titles from the seed, their stories, the three news
// requests on the wire and the titles pushed as the clock publishes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "NewsDesk.h"
#include "ServerFixture.h"
#include "session/ByteReader.h"

namespace {

std::time_t Start() { return *qs::ParseClock("2026-12-18T10:30:00"); }

std::vector<NEWSTITLE> TitlesOf(const std::vector<std::uint8_t>& payload) {
    const ByteReader reader(payload);
    std::vector<NEWSTITLE> titles;
    const std::uint32_t count = reader.U32(34).value_or(0);
    EXPECT_EQ(payload.size(), 38 + count * 108u);
    for (std::uint32_t i = 0; i < count; ++i) titles.push_back(*reader.Record<NEWSTITLE>(38 + i * 108));
    return titles;
}

// The next message that is not a quote push or a keep-alive.
std::optional<std::vector<std::uint8_t>> NextOfType(TestClient& client, std::uint16_t type, int timeoutMs = 5000) {
    for (int i = 0; i < 50; ++i) {
        auto payload = client.ReadPayload(timeoutMs);
        if (!payload) return std::nullopt;
        if (ByteReader(*payload).U16(0) == type) return payload;
    }
    return std::nullopt;
}

}  // namespace

TEST(NewsDesk, TitlesRiseWithTimeOverSeveralDays) {
    const qs::NewsDesk desk(7, Start(), 75.5, 71.25);
    const auto& all = desk.All();
    ASSERT_GT(all.size(), 200u);
    std::set<int> categories;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const NEWSTITLE& t = all[i];
        if (i > 0) {
            EXPECT_GT(std::int32_t(t.serial), std::int32_t(all[i - 1].serial));
            EXPECT_GE(desk.PublishedAt(i), desk.PublishedAt(i - 1));
        }
        categories.insert(t.category);
        EXPECT_NE(std::memchr(t.title, 0, 82), nullptr);
        EXPECT_LE(std::strlen(t.title), 81u);
        const auto story = desk.Content(t.contentStart);
        ASSERT_TRUE(story);
        EXPECT_EQ(story->size(), NewsContentLength(t));
        EXPECT_LT(story->size(), 32768u);
        EXPECT_EQ(story->back(), '\0');
    }
    EXPECT_EQ(categories, (std::set<int>{1, 2, 3, 4, 5}));
    // Five days back from the morning of the start, two days ahead.
    EXPECT_LE(desk.PublishedAt(0), Start() - 4 * 86400);
    EXPECT_GT(desk.PublishedAt(all.size() - 1), Start() + 86400);
    const auto newest = desk.Newest(Start());
    ASSERT_EQ(newest.size(), 100u);
    EXPECT_EQ(std::int32_t(newest.back().serial), desk.NewestSerial(Start()));
    EXPECT_FALSE(desk.Content(-5));
    // The hour range holds exactly the titles published within it.
    const auto yesterday = desk.InHours(26121700, 26121723, Start());
    ASSERT_FALSE(yesterday.empty());
    for (const NEWSTITLE& t : yesterday) EXPECT_EQ(std::string(t.dateTime, 6), "261217");
    EXPECT_EQ(desk.InHours(26121723, 26121700, Start()).size(), yesterday.size());
}

TEST_F(ServerFixture, NewsRequestsAreAnsweredAndNewTitlesPushed) {
    StartServer();
    auto client = LoggedIn();
    // Title request: type, sequence 0x0102, one item, pane 1/2, page 9, k = 3.
    ASSERT_TRUE(client->SendRequest({0x01, 0x0A, 0x02, 0x01, 1, 0, 1, 2, 9, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}));
    const auto reply = NextOfType(*client, 0x0A01);
    ASSERT_TRUE(reply);
    const ByteReader head(*reply);
    EXPECT_EQ(head.U16(2), 0x0102);
    EXPECT_EQ(head.U8(28), 1);
    EXPECT_EQ(head.U8(29), 2);
    EXPECT_EQ(head.U32(30), 9u);
    const auto titles = TitlesOf(*reply);
    ASSERT_EQ(titles.size(), 100u);
    std::set<int> categories;
    for (const NEWSTITLE& t : titles) categories.insert(t.category);
    EXPECT_GT(categories.size(), 1u) << "every category goes, whatever k";

    // Content of the newest title, by its position and length.
    const NEWSTITLE& last = titles.back();
    std::vector<std::uint8_t> content{0x04, 0x0A, 0x07, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) content.push_back(std::uint8_t(std::uint32_t(last.contentStart) >> (8 * i)));
    content.push_back(std::uint8_t(NewsContentLength(last)));
    content.push_back(std::uint8_t(NewsContentLength(last) >> 8));
    ASSERT_TRUE(client->SendRequest(content));
    const auto story = NextOfType(*client, 0x0A04);
    ASSERT_TRUE(story);
    const std::uint16_t length = ByteReader(*story).U16(34).value_or(0);
    EXPECT_EQ(length, NewsContentLength(last));
    ASSERT_EQ(story->size(), 36u + length);
    EXPECT_EQ((*story)[story->size() - 1], 0);
    // An unknown position: no content, no notice.
    ASSERT_TRUE(client->SendRequest({0x04, 0x0A, 0x08, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 5, 0}));
    const auto none = NextOfType(*client, 0x0A04);
    ASSERT_TRUE(none);
    std::vector<std::uint8_t> expected(36, 0);
    expected[0] = 0x04;
    expected[1] = 0x0A;
    expected[2] = 0x08;
    // Head bytes 4-27 carry the markets' index totals, as in every data reply.
    std::vector<std::uint8_t> got = *none;
    ASSERT_EQ(got.size(), expected.size());
    std::fill(got.begin() + 4, got.begin() + 28, 0);
    EXPECT_EQ(got, expected);

    // Supplement of yesterday's hours 00 to 23: 26121700 = 0x018E95E4, 26121723 = 0x018E95FB.
    ASSERT_TRUE(client->SendRequest({0x02, 0x0A, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xE4, 0x95, 0x8E, 0x01, 0, 0,
                                     0, 0xFB, 0x95, 0x8E, 0x01}));
    const auto older = NextOfType(*client, 0x0A01);
    ASSERT_TRUE(older);
    const auto day = TitlesOf(*older);
    ASSERT_FALSE(day.empty());
    for (const NEWSTITLE& t : day) EXPECT_EQ(std::string(t.dateTime, 6), "261217");

    // Three hours on: the titles published meanwhile come unasked, in order.
    server->Call([](qs::Server& s) { s.GetClock().Advance(3 * 3600); });
    // The server plays the market's last hour first: under the sanitizers on a
    // busy machine that takes longer than a reply's usual wait.
    const auto pushed = NextOfType(*client, 0x0A01, 30000);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(ByteReader(*pushed).U16(2), 0);
    const auto fresh = TitlesOf(*pushed);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(std::int32_t(fresh.front().serial), std::int32_t(last.serial) + 1);
    for (std::size_t i = 1; i < fresh.size(); ++i) EXPECT_EQ(std::int32_t(fresh[i].serial), std::int32_t(fresh[i - 1].serial) + 1);
}
