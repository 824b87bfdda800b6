// The data mirror against the in-process server, stock mode on: the tree a
// login lays out, now records from a stock quote table and its pushes,
// minute rows of an intraday page, ticks of
// a deal table, bars of a chart request, and the session's own replies left
// out. The tree is read at literal offsets.
#include "SessionFixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "IntradayReplies.h"
#include "download/ExtDataMirror.h"
#include "intraday/StockAnalisysPageView.h"
#include "tables/ReportPageView.h"

namespace {

// A missing file gives an empty result instead of an error, so tests can poll for files that are
// not there yet.
Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Part of a file: the tree's files are large, and tests poll them.
Bytes ReadRange(const std::string& path, std::size_t offset, std::size_t size) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(offset));
    Bytes out(size, 0);
    in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
    out.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return out;
}

// Returns zero when the four bytes are not all there, so a poll on a short file just tries again.
// Copying also allows any offset, since records of 34 or 94 bytes do not keep their fields
// aligned.
std::int32_t At32(const Bytes& b, std::size_t at) {
    std::int32_t v = 0;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    return v;
}

std::uint16_t At16(const Bytes& b, std::size_t at) {
    std::uint16_t v = 0;
    if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
    return v;
}

// One stock group as the market block gives it.
struct Group {
    // `base` is the table index where the group starts, `n` its contracts over boards 0 to 3, `m`
    // the trading minutes of board 0 and `board0` the contracts in that board. File offsets count
    // from `base`, so a table index has to be reduced by it first.
    std::size_t base = 0, n = 0, m = 0, board0 = 0;
};

// Points the XDG folders into the test folder, so the mirror's default root can be checked without
// touching the user's own data. The tests then compare the files with what the server's own model
// says, found through ServerIndex and ServerQuote.
class ExtMirrorEndToEndTest : public SessionTest {
protected:
    void SetUp() override {
        // The profile and the default tree both live in the test's folder.
        SaveEnv("XDG_CONFIG_HOME");
        SaveEnv("XDG_DATA_HOME");
        SessionTest::SetUp();
        // The values to restore were saved above, before this overwrites them. Saving them
        // afterwards would leave the test's folder set for good.
        setenv("XDG_CONFIG_HOME", (folder.Path() + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder.Path() + "/data").c_str(), 1);
        root = folder.Path() + "/data/mwclient/external/";
        folder.CopyData("km.cfg");
        WriteSettings(kUser, kPassword);
        // Stock mode has to be on before any test logs in, as the mirror is laid out during the
        // login.
        frame->OnStockMode();
        ASSERT_TRUE(frame->StockMode());
    }
    void TearDown() override {
        // The base closes down first, while the environment still points into the test folder. The
        // old values come back only after that.
        SessionTest::TearDown();
        for (const auto& [name, value] : savedEnv) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
    // Keeps a variable that was not set apart from one set to an empty string, so TearDown can
    // unset the first and restore the second.
    void SaveEnv(const char* name) {
        const char* value = std::getenv(name);
        savedEnv.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

    // The login being through is not enough: the mirror lays out its files in later events, and
    // reading before that would find no tree.
    bool LogInAndLayOut() { return LogIn() && PumpUntil([&] { return frame->DataMirror().Initialised(); }); }

    Group GroupOf(std::uint8_t group) const {
        const MARKETINFO& block = frame->GetMarketInfo(group);
        const BOARDINFO first = GetBoard(block, 0), last = GetBoard(block, 3);
        // Boards follow one another in the table, so the end of board 3 less the start of board 0
        // is the contract count. With a start of 100, a last board at 300 and 50 codes in it, `n`
        // is 250.
        return Group{first.firstIndex, std::size_t(last.firstIndex + last.codeCount - first.firstIndex),
                     first.tradingMinutes, first.codeCount};
    }
    // The per-market table index of a code.
    std::size_t IndexOf(std::uint8_t market, const char* code) const {
        const int found = frame->FindCode(code, market, 1, false);
        // ASSERT cannot be used in a function that returns a value, so a missing code is recorded
        // as a failure and index 0 is returned to carry on with.
        EXPECT_GE(found, 0) << code;
        return std::size_t(std::max(found, 0));
    }
    // The server's contract of a stock key.
    std::size_t ServerIndex(std::uint8_t market, std::string code) {
        // Table codes are padded with blanks and the server's are not: "0001  " becomes "0001".
        // The index found is the server's own numbering and must not be used for offsets in the
        // tree.
        code.erase(code.find_last_not_of(' ') + 1);
        std::size_t index = 0;
        server->Call([&](qs::Server& s) {
            const auto& contracts = s.GetUniverse().Contracts();
            for (std::size_t i = 0; i < contracts.size(); ++i)
                if (contracts[i].market == market && contracts[i].code == code) index = i;
        });
        return index;
    }
    qs::PriceModel::Quote ServerQuote(std::size_t index) {
        qs::PriceModel::Quote q;
        server->Call([&](qs::Server& s) { q = s.Prices().At(index); });
        return q;
    }
    std::string File(const std::string& name) const { return root + name; }

    std::string root;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
};

}  // namespace

// Checks the laid-out files by size alone, as each is a fixed block per contract, and the root
// chosen by default, which must also be written back to the profile.
TEST_F(ExtMirrorEndToEndTest, ALoginLaysOutTheDaysFilesUnderTheDefaultRootAndWritesTheKeyBack) {
    StartServer();
    ASSERT_TRUE(LogInAndLayOut());
    EXPECT_EQ(frame->DataMirror().Root(), root);
    EXPECT_EQ(platform::GetProfileString("System", "DizeVazuPath", ""), root);
    for (const auto& [group, prefix] : {std::pair{std::uint8_t(0x10), "sh"}, std::pair{std::uint8_t(0x20), "sz"}}) {
        const Group g = GroupOf(group);
        // The trace file leaves out board 0. If the group held nothing else, its expected size
        // would be zero and the check would say little.
        ASSERT_GT(g.n, g.board0);
        const std::string p = File(std::string("dat/") + prefix);
        // One row more than the trading minutes, 34 bytes each: with 240 minutes a contract takes
        // 241 rows, or 8194 bytes.
        EXPECT_EQ(std::filesystem::file_size(p + "minute.dat"), g.n * (g.m + 1) * 34) << prefix;
        EXPECT_EQ(std::filesystem::file_size(p + "trace.dat"), (g.n - g.board0) * 18006) << prefix;
        EXPECT_EQ(std::filesystem::file_size(p + "now.dat"), g.n * 94) << prefix;
        EXPECT_EQ(std::filesystem::file_size(p + "pyjc.dat"), g.n * 4) << prefix;
        EXPECT_EQ(std::filesystem::file_size(p + "info.dat"), 212u) << prefix;
    }
    EXPECT_EQ(std::filesystem::file_size(File("data/shase/shacdp.dat")), GroupOf(0x10).n * 30);
    EXPECT_EQ(std::filesystem::file_size(File("data/sznse/szncdp.dat")), GroupOf(0x20).n * 30);
    // The login's own 0x0F00 left no minute history anywhere.
    EXPECT_TRUE(std::filesystem::is_empty(File("data/shase/tend")));
    EXPECT_TRUE(std::filesystem::is_empty(File("data/sznse/tend")));
    // Nothing beside the tree.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/dat"));
}

// Opens a quote table and follows its first row into the now file, once for the opening reply and
// once for a later push.
TEST_F(ExtMirrorEndToEndTest, AStockQuoteTableFillsNowRecordsAndItsPushesMoveThem) {
    StartServer();
    ASSERT_TRUE(LogInAndLayOut());
    PAGEPARAM p;
    p.kind = 114;
    p.param = 0x100;
    p.market = 0x11;
    ASSERT_TRUE(frame->ShowPage(&p));
    auto* page = dynamic_cast<CReportPageView*>(frame->GetActiveView());
    ASSERT_TRUE(page && page->table && !page->rows.empty());
    // Copied, because pushes handled while pumping may change the page's rows.
    const CODEINFO row = page->rows[0];
    const Group sh = GroupOf(0x10);
    // Records are 94 bytes and start at the group's first contract, so the third contract of the
    // group lies at 2 * 94 = 188. The code field has no terminator and is read with its length of
    // six.
    const std::size_t at = (IndexOf(row.market, std::string(row.code, 6).c_str()) - sh.base) * 94;
    const std::size_t contract = ServerIndex(row.market, std::string(row.code, 6).substr(0, 6));
    const auto q = ServerQuote(contract);
    // Waiting for the last price at +32 shows that the reply has been written; the other fields
    // are then compared from a single read.
    ASSERT_TRUE(PumpUntil([&] { return At32(Read(File("dat/shnow.dat")), at + 32) == q.last; }));
    Bytes now = Read(File("dat/shnow.dat"));
    EXPECT_EQ(std::memcmp(&now[at + 1], row.name, 8), 0);
    EXPECT_EQ(At32(now, at + 20), q.open);
    EXPECT_EQ(At32(now, at + 24), q.high);
    EXPECT_EQ(At32(now, at + 28), q.low);
    EXPECT_EQ(At32(now, at + 36), std::int32_t(q.volume));

    // The market trades on: a push rewrites the quote block.
    const std::int64_t volume = q.volume;
    server->GetClock().Advance(600);
    // Growing volume proves that a push arrived. Only then is the server asked again, and the next
    // wait runs until the file has caught up with that newer quote.
    ASSERT_TRUE(PumpUntil([&] { return At32(Read(File("dat/shnow.dat")), at + 36) > volume; }));
    const auto later = ServerQuote(contract);
    ASSERT_TRUE(PumpUntil([&] { return At32(Read(File("dat/shnow.dat")), at + 36) == std::int32_t(later.volume); }));
    EXPECT_EQ(At32(Read(File("dat/shnow.dat")), at + 32), later.last);
}

TEST_F(ExtMirrorEndToEndTest, AnIntradayPageFillsMinuteRowsAndADealTableTicks) {
    StartServer();
    ASSERT_TRUE(LogInAndLayOut());
    const CODEINFO& info = frame->Tables().MarketCodes()[std::size_t(frame->GetBoardFirstIndex(0x21))];
    const std::string code(info.code, 6);
    PAGEPARAM p;
    p.kind = CStockAnalisysPageView::kStockKind;
    p.market = info.market;
    std::memcpy(p.code, info.code, 6);
    p.param = '0';
    ASSERT_TRUE(frame->ShowPage(&p));
    // A Shenzhen stock: its board trades the stock hours of board 0.
    const Group sh = GroupOf(0x20);
    // Counted from the group's start, as the blocks in the minute file are.
    const std::size_t index = IndexOf(info.market, code.c_str()) - sh.base;
    const std::size_t rows = (sh.m + 1) * 34;
    const std::size_t contract = ServerIndex(info.market, code);
    const auto now = [&] {
        std::time_t t = 0;
        server->Call([&](qs::Server& s) { t = s.GetClock().Now(); });
        return t;
    }();
    int points = 0;
    std::vector<qs::MarketHistory::Minute> minutes;
    server->Call([&](qs::Server& s) {
        // The server says how many minutes this market has reached at its present clock, and the
        // same number of rows is then taken from its history.
        points = qs::IntradayPoints(s.History(), info.market, now);
        minutes = s.History().Minutes(contract, points);
    });
    ASSERT_GT(points, 1);
    // Every contract has board 0's minutes + 1 rows; a longer day fills them all.
    const std::size_t filled = std::min<std::size_t>(std::size_t(points), sh.m + 1);
    // Compares the price at +0 and the volume at +4 of each 34-byte row with the server's minutes.
    // Every filled row must match, so a half-written block keeps the wait going.
    const auto sameAsServer = [&](const Bytes& own) {
        for (std::size_t i = 0; i < filled; ++i)
            if (At32(own, i * 34) != minutes[i].price || At32(own, i * 34 + 4) != minutes[i].volume) return false;
        return true;
    };
    // A freshly laid out file holds zeros, so volumes that were all zero would match without
    // anything being written.
    ASSERT_TRUE(std::any_of(minutes.begin(), minutes.begin() + std::ptrdiff_t(filled),
                            [](const auto& m) { return m.volume != 0; }));
    ASSERT_TRUE(PumpUntil([&] { return sameAsServer(ReadRange(File("dat/szminute.dat"), index * rows, rows)); }));
    const Bytes file = Read(File("dat/szminute.dat"));
    if (filled < sh.m + 1) {
        EXPECT_EQ(At32(file, index * rows + filled * 34), 0) << "minutes not reached are empty";
    }
    // A block written too long, or at the wrong index, would show up in the first row of the next
    // contract.
    EXPECT_EQ(At32(file, (index + 1) * rows), 0) << "the next contract's rows are untouched";

    // The deal table of the same contract fills its tick block.
    p.kind = 97;
    ASSERT_TRUE(frame->ShowPage(&p));
    // Board 0 has no tick blocks, so its contracts are subtracted: the first contract after it
    // starts at byte 0.
    const std::size_t block = (index - sh.board0) * 18006;
    ASSERT_TRUE(PumpUntil([&] { return At16(ReadRange(File("dat/sztrace.dat"), block, 2), 0) > 0; }));
    const Bytes traces = Read(File("dat/sztrace.dat"));
    std::size_t deals = 0;
    server->Call([&](qs::Server& s) { deals = s.History().Deals(contract).size(); });
    // A block holds at most 1000 ticks: six bytes in front and 1000 times 18 make 18006. The count
    // in the first two bytes stops there even when the server has more deals.
    EXPECT_EQ(At16(traces, block), std::min<std::size_t>(deals, 1000));
    if (deals <= 1000) {
        EXPECT_EQ(At32(traces, block + 2), -1);
    }
    EXPECT_EQ(traces.size() % 18006, 0u);
}

// Sends a chart request from a bare page instead of opening a chart, then checks the day file that
// the reply leaves in the tree.
TEST_F(ExtMirrorEndToEndTest, ADayBarRequestWritesTheDayFileInDateOrder) {
    StartServer();
    ASSERT_TRUE(LogInAndLayOut());
    CBasePageView page;
    page.SetPane(0, 1);
    // The frame finds the page through its pane slot. The page lives on the stack, so it must be
    // taken out of the slot again before the test ends.
    ThePaneGrid().Slot(0, 1).view = &page;
    const CODEINFO& info = frame->Tables().MarketCodes()[std::size_t(frame->GetBoardFirstIndex(0x11))];
    Bytes request(19, 0);
    const std::uint16_t type = 0x0911, sequence = NextRequestSequence();
    const std::int16_t count = -60;
    std::memcpy(&request[0], &type, 2);
    std::memcpy(&request[2], &sequence, 2);
    std::memcpy(&request[4], &count, 2);
    // The key fills bytes 12 to 18, the market followed by the six characters of the code, and
    // completes the 19-byte request.
    std::memcpy(&request[12], &info, 7);
    // The page has to know the sequence before the request goes out, so that the reply can be told
    // to be its own.
    page.SetLastRequest(sequence);
    ASSERT_GT(frame->SendRequest(request, &page), 0);
    const std::string day = File("data/shase/day/" + std::string(info.code, 6) + ".day");
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(day) && std::filesystem::file_size(day) > 0; }));
    ThePaneGrid().Slot(0, 1).view = nullptr;
    const Bytes bars = Read(day);
    ASSERT_EQ(bars.size() % 40, 0u);
    ASSERT_GE(bars.size() / 40, 2u);
    // Strictly rising dates rule out both bars out of order and a day written twice.
    for (std::size_t i = 1; i < bars.size() / 40; ++i) ASSERT_LT(At32(bars, (i - 1) * 40), At32(bars, i * 40)) << i;
    const std::int32_t today = frame->GetMarketInfo(0x10).tradeDate;
    EXPECT_EQ(At32(bars, bars.size() - 40), today) << "today's bar last";
    EXPECT_EQ(At32(bars, bars.size() - 40 + 20), 0);
}

// Loses the server in mid-session and logs in again on the same day. The drop must save the
// minutes reached in the header, and the new login must not wipe the quotes already mirrored.
TEST_F(ExtMirrorEndToEndTest, AReloginLaysOutAgainAndACloseSavesTheMinutesReached) {
    StartServer();
    ASSERT_TRUE(LogInAndLayOut());
    const CODEINFO& info = frame->Tables().MarketCodes()[std::size_t(frame->GetBoardFirstIndex(0x11))];
    PAGEPARAM p;
    p.kind = CStockAnalisysPageView::kStockKind;
    p.market = info.market;
    std::memcpy(p.code, info.code, 6);
    p.param = '0';
    ASSERT_TRUE(frame->ShowPage(&p));
    const Group sh = GroupOf(0x10);
    const std::size_t index = IndexOf(info.market, std::string(info.code, 6).c_str()) - sh.base;
    // The record needs a volume before the drop, as keeping a block of zeros would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return At32(Read(File("dat/shnow.dat")), index * 94 + 36) != 0; }));
    const Bytes before = Read(File("dat/shnow.dat"));

    // The server goes away: the headers take the minutes reached of board 1.
    server.reset();
    ASSERT_TRUE(PumpUntil([&] { return frame->NeedsLogin(); }));
    const Bytes header = Read(File("dat/shinfo.dat"));
    // Board entries are 20 bytes each from byte 134, so board 1 starts at 154. Its minutes
    // reached, at 162, must be above zero and no more than the value at 160.
    EXPECT_GT(At16(header, 134 + 20 + 8), 0);
    EXPECT_LE(At16(header, 134 + 20 + 8), At16(header, 134 + 20 + 6));
    EXPECT_EQ(At16(header, 134 + 2), 0);

    // A same-day login initialises again and keeps what the tree holds.
    StartServer();
    // The reconnect timer is fired by hand instead of waiting for it to run out.
    frame->OnTimer(CMainFrame::kReconnectTimer);
    ASSERT_TRUE(PumpUntil([&] { return frame->LoggedIn(); }));
    ASSERT_TRUE(PumpUntil([&] { return frame->DataMirror().Initialised(); }));
    const Bytes after = Read(File("dat/shnow.dat"));
    ASSERT_EQ(after.size(), before.size());
    // The 74 bytes from +20 to the end of the 94-byte record hold the prices and volume, which a
    // fresh layout would have cleared.
    EXPECT_EQ(std::memcmp(&after[index * 94 + 20], &before[index * 94 + 20], 74), 0) << "the day's files were kept";
}
