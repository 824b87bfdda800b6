// The news menu file's parse, category matching, list texts, the story
// file, the find's match, the supplement's time test and the request bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "news/NewsMenu.h"
#include "news/NewsText.h"
#include "session/ByteWriter.h"

namespace {

// Takes the month as 1 to 12 and the full year, while std::tm counts months from 0 and years from
// 1900, so 2026 becomes 126. A tm_isdst of -1 lets mktime decide on daylight saving itself; the
// result is in the machine's own time zone, as the expected texts are.
time_t Local(int y, int mo, int d, int h, int mi = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// strncpy over the full field fills the rest with zeros, but leaves no terminator when the title
// takes the whole field. The date field gets exactly ten digits without a terminator, so dateTime
// must point at ten characters or more.
NEWSTITLE Titled(const char* title, const char* dateTime) {
    NEWSTITLE t;
    std::strncpy(t.title, title, sizeof t.title);
    std::memcpy(t.dateTime, dateTime, 10);
    return t;
}

}  // namespace

TEST(NewsMenu, ParsesEntriesPopupsAndCodeLists) {
    const std::string longName(300, 'x');
    const std::string text =
        "; comment\r\n"
        "orphan 9 9\r\n"  // before any popup: an id and a list, no menu item
        "#-原油 1,2\r\n"
        "#noblank\n"
        "#市场 *\n"
        "欧佩克 3 4\tabc,5\n"
        "库存\n"  // no blank: ignored
        "运价 \n"  // empty list
        "#" + longName + " 7\n"
        "#-\n";
    const NewsMenuConfig config = ParseNewsMenu(text);
    // Five lines carry a list: orphan, -原油, 欧佩克, 运价 and the long name. The popup line with "*"
    // opens a level and adds no list, and the lines without a blank add none either.
    ASSERT_EQ(config.codeLists.size(), 5u);
    EXPECT_EQ(config.codeLists[0], (std::vector<std::uint16_t>{9, 9}));
    EXPECT_EQ(config.codeLists[1], (std::vector<std::uint16_t>{1, 2}));
    // Blank, tab and comma all separate codes. "abc" is kept as the code 0 and not dropped, so "3
    // 4\tabc,5" gives four codes.
    EXPECT_EQ(config.codeLists[2], (std::vector<std::uint16_t>{3, 4, 0, 5}));
    EXPECT_TRUE(config.codeLists[3].empty());
    EXPECT_EQ(config.codeLists[4], (std::vector<std::uint16_t>{7}));
    // A command's id is 700 plus the index of its list. The orphan line uses up index 0 without a
    // menu entry, which is why the first visible command is 701. "#-" puts a separator in front,
    // and the dash stays in the entry's text.
    ASSERT_EQ(config.items.size(), 5u);
    EXPECT_TRUE(config.items[0].IsSeparator());
    EXPECT_EQ(config.items[1].id, 701u);
    EXPECT_EQ(config.items[1].text, "-原油");
    EXPECT_TRUE(config.items[2].IsPopup());
    EXPECT_EQ(config.items[2].text, "市场");
    // Lines without "#" belong to the popup opened last. 运价 has an empty list but still takes its
    // own id, 703, so the numbering of lists and ids stays in step.
    ASSERT_EQ(config.items[2].items.size(), 2u);
    EXPECT_EQ(config.items[2].items[0].id, 702u);
    EXPECT_EQ(config.items[2].items[0].text, "欧佩克");
    EXPECT_EQ(config.items[2].items[1].id, 703u);
    EXPECT_EQ(config.items[3].id, 704u);
    // A name of 300 characters comes through uncut.
    EXPECT_EQ(config.items[3].text, longName);
    EXPECT_TRUE(config.items[4].IsSeparator());  // "#-" without a blank: only the separator
}

TEST(NewsMenu, CategoryMatch) {
    // k counts the lists from 1, and k = 0 stands for no filter, so category 77 passes although it
    // is in no list. k = 2 picks the empty list and matches nothing. k = 4 and k = 65535 lie past
    // the three lists and must give false without reading there. 65535 as a category is an
    // ordinary code.
    const std::vector<std::vector<std::uint16_t>> lists{{1, 2}, {}, {65535}};
    struct Case {
        std::uint16_t category, k;
        bool match;
    } cases[] = {{77, 0, true}, {1, 1, true}, {2, 1, true}, {3, 1, false}, {1, 2, false},
                 {65535, 3, true}, {1, 4, false}, {1, 65535, false}};
    for (const Case& c : cases) EXPECT_EQ(NewsCategoryMatch(lists, c.category, c.k), c.match) << c.category << " " << c.k;
}

TEST(NewsMenu, SupplementChoicesSkipSeparatorsAndEmptyPopups) {
    // The parse yields a, a separator, -b, the empty popup p and the popup q holding x. p takes no
    // number, so q follows -b with 3, and x does not appear as a choice of its own. The three
    // fixed entries put in front below are left out too.
    NewsMenuConfig config = ParseNewsMenu("#a 1\n#-b 2\n#p *\n#q *\nx 3\n");
    std::vector<platform::MenuItemDef> menu{{699, "新闻列表", {}}, {33003, "新闻补充", {}}, {33043, "新闻查找", {}}};
    menu.insert(menu.end(), config.items.begin(), config.items.end());
    const auto choices = NewsCategoryChoices(menu);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].text, "a");
    EXPECT_EQ(choices[0].index, 1);
    EXPECT_EQ(choices[1].text, "-b");
    EXPECT_EQ(choices[1].index, 2);
    EXPECT_EQ(choices[2].text, "q");
    EXPECT_EQ(choices[2].index, 3);
}

TEST(NewsText, ListTextAndCaption) {
    // The ten digits are year, month, day, hour and minute, two each. The list text drops the year
    // and sets separators, while the caption keeps the digits as they are.
    NEWSTITLE t = Titled("欧佩克减产", "2605150930");
    EXPECT_EQ(NewsListText(t), "05-15 09:30 欧佩克减产");
    EXPECT_EQ(NewsCaption(t), "2605150930 欧佩克减产");
    // A title that fills all 82 bytes: 81 shown, never half a character.
    NEWSTITLE full;
    // The two-byte character sits in bytes 80 and 81, so a cut at 81 would leave only its first
    // byte. The whole character goes and 80 letters remain. The field has no terminator here, so
    // the reader must stop at its size and not run on into the date.
    std::memset(full.title, 'a', 80);
    std::memcpy(full.title + 80, "油", 2);
    std::memcpy(full.dateTime, "2601010000", 10);
    EXPECT_EQ(NewsListText(full), "01-01 00:00 " + std::string(80, 'a'));
}

TEST(NewsText, StoryFileByteForByte) {
    // The length field is set apart from the body, so a case can claim fewer or more bytes than it
    // sends. The body starts at byte 36: two for the type, 32 zeros, two for the length.
    auto reply = [](std::uint16_t length, std::string_view body) {
        ByteWriter w;
        w.U16(0x0A04).Zeros(32).U16(length).Bytes(body.data(), body.size());
        return w.Take();
    };
    const std::string head =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />"
        "<img src=\"http://127.0.0.5:8080/images/index_03.gif\"><br><hr>";
    const std::string tail = "<br><hr>注：以上相关报道未经核实，无法保证其准确性，上海瀚鸥对您的交易结果概不负责。";
    // Length 6 leaves out the "x", and the last byte of the counted content is then dropped
    // whatever it is. The three characters take six bytes, so five remain: 油价 and the first byte
    // of 涨, D5. With "abc\\0" the same rule removes the terminator.
    EXPECT_EQ(NewsStoryFile("127.0.0.5:8080", NewsContentOf(reply(6, std::string("油价涨", 6) + "x"))),
              head + "油价" + "\xd5" + tail);
    EXPECT_EQ(NewsContentOf(reply(4, std::string("abc\0", 4))), "abc");
    EXPECT_EQ(NewsStoryFile("127.0.0.5:8080", NewsContentOf(reply(1, std::string("\0", 1)))), head + tail);
    EXPECT_EQ(NewsContentOf(reply(0, "abc")), "");
    EXPECT_EQ(NewsContentOf(reply(9, "abc")), "");  // longer than the payload
    // All 40000 bytes are present, yet the content is empty: a length above 32767, the top of a
    // signed 16-bit number, is refused as well.
    EXPECT_EQ(NewsContentOf(reply(40000, std::string(40000, 'a'))), "");
}

TEST(NewsText, ImageHostSetting) {
    // The host is written inside a quoted src attribute, where a quote would end the attribute.
    // Host names with or without a port pass unchanged; an empty setting, markup characters or a
    // port above 65535 give the default host.
    EXPECT_EQ(NewsImageHost("news.example:81"), "news.example:81");
    EXPECT_EQ(NewsImageHost("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(NewsImageHost(""), kDefaultNewsImageHost);
    EXPECT_EQ(NewsImageHost("a\"><script>"), kDefaultNewsImageHost);
    EXPECT_EQ(NewsImageHost("host:99999"), kDefaultNewsImageHost);
}

TEST(NewsText, FindMatchesAtCharacterBoundaries) {
    // The searched text is "12-15 10:30 原油库存-15%", so a keyword can also hit the date part, as
    // "12-15" does. An empty keyword matches.
    const std::string text = NewsListText(Titled("原油库存-15%", "2612151030"));
    struct Case {
        std::string keyword;
        bool match;
    } cases[] = {{"", true}, {"-15", true}, {"12-15", true}, {"库存", true}, {"%", true}, {"油库", true},
                 {"\xb4\xe6", true} /* 存 */, {"\xcd", false}, {"16", false}};
    // "油" is D3 CD: its trail byte CD is no character of its own.
    for (const Case& c : cases) EXPECT_EQ(NewsTextContains(text, c.keyword), c.match) << c.keyword;
    // An ASCII trail byte: "@" inside a double-byte character is no hit.
    EXPECT_FALSE(NewsTextContains("\x81\x40", "@"));
    // The first 40 is used up as the second byte of the character begun by 81; only the next one
    // counts as "@".
    EXPECT_TRUE(NewsTextContains("\x81\x40@", "@"));
}

TEST(NewsText, SupplementTimeWindow) {
    struct Case {
        time_t now;
        std::string text;
        bool ok;
    } cases[] = {
        {Local(2026, 12, 18, 0, 10), "26121700", true},  // first hour of a day: the defaults
        {Local(2026, 12, 18, 0, 10), "26121723", true},
        {Local(2026, 1, 1, 9), "25123100", true},        // 1 January: the day before is last year
        {Local(2026, 1, 1, 9), "25010200", true},        // 364 days back
        {Local(2026, 1, 1, 9), "24123000", false},       // more than 366 days back
        {Local(2026, 12, 18, 10), "27010100", false},    // a later year
        {Local(2026, 12, 18, 10), "26121812", true},     // +2 hours
        {Local(2026, 12, 18, 10), "26121813", false},    // +3 hours
        {Local(2026, 12, 18, 23), "26121901", true},     // +2 hours across midnight
        {Local(2026, 12, 18, 10), "26131810", false},    // month 13
        {Local(2026, 12, 18, 10), "26121825", false},    // hour 25
        {Local(2026, 12, 18, 10), "26023010", false},    // 30 February
        {Local(2026, 12, 18, 10), "abc", false},
        {Local(2026, 12, 18, 10), "2612181", false},
        {Local(2026, 12, 18, 10), "", false},
    };
    // The text must be eight digits, YYMMDDhh, that name a real date and hour. The lower bound is
    // crossed by 24123000, which is 367 days before 1 January 2026.
    for (const Case& c : cases) EXPECT_EQ(NewsSupplementTime(c.text, c.now).has_value(), c.ok) << c.text;
    // The result is the same eight digits read as one decimal number, not a time_t; the request
    // sends it in that form.
    EXPECT_EQ(NewsSupplementTime("26121700", Local(2026, 12, 18, 0, 10)).value(), 26121700);
    // Shortly after midnight both defaults fall on the previous day, from hour 00 to hour 23, and
    // on 1 January that changes the year too.
    EXPECT_EQ(NewsDefaultStart(Local(2026, 1, 1, 0, 5)), "25123100");
    EXPECT_EQ(NewsDefaultEnd(Local(2026, 1, 1, 0, 5)), "25123123");
    // Minutes are cut off, not rounded: 09:59 still gives hour 09.
    EXPECT_EQ(NewsHourStamp(Local(2026, 12, 18, 9, 59)), 26121809);
}

TEST(NewsText, RequestBytes) {
    // Numbers go out lowest byte first: 0x0A02 as 02 0A, and 26121700, which is 0x018E95E4, as E4
    // 95 8E 01. The body starts at byte 13, behind a head of the same size in all three requests.
    const std::vector<std::uint8_t> supplement{0x02, 0x0A, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                                               3, 0,                                 // category
                                               0xE4, 0x95, 0x8E, 0x01,               // 26121700
                                               0, 0, 0, 0xFB, 0x95, 0x8E, 0x01};     // 26121723
    EXPECT_EQ(NewsSupplementRequest(3, 26121700, 26121723), supplement);
    const std::vector<std::uint8_t> titles{0x01, 0x0A, 0x34, 0x12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0};
    EXPECT_EQ(NewsTitleRequest(0x1234, 5), titles);
    // The end offset is not sent. The start goes out as four bytes and the length, end minus
    // start, as two.
    NEWSTITLE t;
    t.contentStart = 0x0001FFF0;
    t.contentEnd = 0x00020010;  // low halves 0xFFF0 and 0x0010: 0x20 bytes across the wrap
    const std::vector<std::uint8_t> content{0x04, 0x0A, 7, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                            0xF0, 0xFF, 0x01, 0x00, 0x20, 0x00};
    EXPECT_EQ(NewsContentRequest(7, t), content);
}
