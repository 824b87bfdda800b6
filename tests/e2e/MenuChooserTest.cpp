// The keyboard way to the stock pages against the in-process server: the
// menu page walked by arrows, Enter and Esc; the chooser's lists and the
// choices that lead from category to market to contract; the text page's
// request, scrolling and printing.
#include "SessionFixture.h"

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "QuoteReplies.h"
#include "draw/DrawList.h"
#include "draw/DrawText.h"
#include "platform/Automation.h"
#include "platform/Codec.h"
#include "platform/Print.h"
#include "resource/ProfileHelpers.h"
#include "tables/MenuPageView.h"
#include "tables/ReportPageView.h"
#include "tables/StockPageView.h"
#include "tables/TextPageView.h"

// Last: Qt's keyword macros would clash with the headers above.
#include <QApplication>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPrinter>
#include <QScrollBar>
#include <QWidget>

using namespace platform;

namespace {

// The length is given explicitly because a key may contain zero bytes, where a plain C string
// would end. Comparing the strings then compares all seven bytes.
std::string Key7(const std::uint8_t* bytes) { return std::string(reinterpret_cast<const char*>(bytes), 7); }
// These overloads read each structure from its first byte, so they need all three types to begin
// with the market byte followed by the six code bytes.
std::string KeyOf(const CONTRACTKEY& key) { return Key7(reinterpret_cast<const std::uint8_t*>(&key)); }
std::string KeyOf(const PAGEPARAM& param) { return Key7(reinterpret_cast<const std::uint8_t*>(&param)); }
std::string KeyOf(const CODEINFO& info) { return Key7(reinterpret_cast<const std::uint8_t*>(&info)); }

class MenuChooserTest : public SessionTest {
protected:
    // The server is not started here. Tests can still change km.cfg, ring.txt or the profile
    // sections, and the change is in place when the session begins.
    void SetUp() override {
        SessionTest::SetUp();
        folder.CopyData("km.cfg");
        folder.CopyData("ring.txt");
        WriteSettings(kUser, kPassword);
    }
    // Call this after any change to the files. Stock mode is switched on after the login, since
    // only then does the test work with the logged-in frame's entry.
    void Start() {
        StartServer();
        ASSERT_TRUE(LogIn());
        frame->Entry().SetStockMode(true);
    }

    CBasePageView* Active() { return dynamic_cast<CBasePageView*>(frame->GetActiveView()); }
    template <class Page>
    Page* ActiveAs() {
        return dynamic_cast<Page*>(frame->GetActiveView());
    }
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        // The target is picked once per key press, so press and release reach the same widget even
        // when the press replaces the page. The next call looks up the active page again.
        QWidget* target = Active() ? Active()->Widget() : frame->Widget();
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(target, &release);
    }
    void Enter() { Press(Qt::Key_Return, Qt::NoModifier, "\r"); }
    // Market and code are not set, so the lists opened this way depend on the param alone. A list
    // that needs a market gets its descriptor built in the test itself.
    bool ShowChooser(std::int32_t param) {
        PAGEPARAM chooser;
        chooser.kind = 288;
        chooser.param = param;
        return frame->ShowPage(&chooser);
    }
    void Down(int n = 1) {
        for (int i = 0; i < n; ++i) Press(Qt::Key_Down);
    }
    // Moves the chooser's list onto the item of this text and presses Enter.
    void Choose(const std::string& text) {
        // Choose works on whatever chooser is active now, so a walk through several lists calls it
        // once for each. The text must equal an item exactly; GbkToUtf8 serves only to make the
        // failure message readable.
        auto* chooser = ActiveAs<CStockPageView>();
        ASSERT_NE(chooser, nullptr);
        const auto& items = chooser->List()->items;
        const auto it = std::find(items.begin(), items.end(), text);
        ASSERT_NE(it, items.end()) << GbkToUtf8(text);
        chooser->List()->Select(int(it - items.begin()), chooser);
        Enter();
    }

    void RecordQuoteRequests() {
        // The handler is registered through Call so that the change is made on the server's side.
        // It must be in place before the request a test wants to see, hence before the login where
        // that matters.
        server->Call([this](qs::Server& s) {
            // Shared ownership keeps the contract keys alive inside the handler after this
            // function has returned.
            auto keys = std::make_shared<qs::ContractKeys>(s.GetUniverse());
            s.Register(qs::kQuoteRequest,
                       [this, keys](qs::Server& s, qs::Connection& c, const REQUESTHEAD& head, const ByteReader& p) {
                           {
                               // The lock covers only the append and is released before the answer
                               // is built, so a test reading the record does not wait for the
                               // reply.
                               std::lock_guard lock(recordedMutex);
                               recorded.emplace_back(p.Span().begin(), p.Span().end());
                           }
                           qs::AnswerQuoteRequest(s, c, head, p, *keys);
                       });
        });
    }
    Bytes LastQuoteRequest() {
        Bytes found;
        // Events keep running while it waits, as the frame must send the request first. The lock
        // is taken anew in each check. The newest request is returned, or an empty one if none
        // came before the wait ended.
        PumpUntil([&] {
            std::lock_guard lock(recordedMutex);
            if (!recorded.empty()) found = recorded.back();
            return !found.empty();
        });
        return found;
    }
    // Contracts of the per-market table on the board of this market.
    std::vector<CODEINFO> Board(std::uint8_t market) {
        // The contracts of one market stand together in the per-market table, so a first index and
        // a count describe the board. The result is a copy and stays usable when pages change.
        const int first = frame->GetBoardFirstIndex(market);
        const int count = frame->GetBoardCodeCount(market);
        const auto& codes = frame->Tables().MarketCodes();
        return std::vector<CODEINFO>(codes.begin() + first, codes.begin() + first + count);
    }
};

// ---- the menu page ----

TEST_F(MenuChooserTest, TheStockMenuWalksDownWithEnterAndBackWithEsc) {
    Start();
    ASSERT_TRUE(frame->ExecuteCommand(ID_STOCK_MENU));
    auto* menu = ActiveAs<CMenuPageView>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::int32_t(menu->PageParam().kind), 130);
    EXPECT_EQ(menu->Title(), "股票分析");
    ASSERT_EQ(menu->List()->items.size(), 7u);
    EXPECT_EQ(menu->List()->items[1], "２．行情报价");
    EXPECT_EQ(menu->List()->style, CDrawList::kCur | CDrawList::kRhf);
    EXPECT_FALSE(menu->HasScrollBar(SB_VERT)) << "a menu that fits shows no bar";

    Press(Qt::Key_Escape);  // at the root the menu stays as it is
    EXPECT_EQ(ActiveAs<CMenuPageView>(), menu);
    // False tells the caller that there was no level to go back to.
    EXPECT_FALSE(menu->OnBack());
    EXPECT_EQ(menu->List()->items.size(), 7u);

    Down();
    Enter();
    // The path stores item numbers counted from 1: one Down makes index 1 current, and Enter
    // records it as 2.
    EXPECT_EQ(menu->Path(), (std::vector<unsigned>{2}));
    EXPECT_EQ(menu->Title(), "行情报价");
    ASSERT_EQ(menu->List()->items.size(), 4u);
    EXPECT_EQ(menu->List()->GetCurrentIndex(), 0);

    Press(Qt::Key_Escape);
    EXPECT_TRUE(menu->Path().empty());
    EXPECT_EQ(menu->Title(), "股票分析");
    EXPECT_EQ(menu->List()->GetCurrentIndex(), 1) << "the item that led down is current again";

    // Down to the block quotes: the chooser of blocks opens for the quote table.
    Enter();
    // The Enter before this went back into the quotes menu, whose first item is current. Two steps
    // lead to its third item.
    Down(2);
    Enter();
    auto* chooser = ActiveAs<CStockPageView>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(std::int32_t(chooser->PageParam().param), 0x200);
    // The chooser is in front, but the frame already holds the quote table as the page to open
    // once a block is chosen.
    EXPECT_EQ(std::int32_t(frame->CurrentPageParam().kind), 114);
}

TEST_F(MenuChooserTest, ListSpecsReadTheirFlagWordsInAnyCase) {
    // The fields are columns, rows, style words and title, separated by semicolons. The words are
    // given in lower case here and must still set both flags.
    const CMenuPageView::ListSpec spec = CMenuPageView::ParseListSpec("4;0;cur mul;标题");
    EXPECT_EQ(spec.columns, 4);
    EXPECT_EQ(spec.rows, 0);
    EXPECT_EQ(spec.style, CDrawList::kCur | CDrawList::kMul);
    EXPECT_EQ(spec.title, "标题");
    // Text without separators is taken as the columns field and reads as 0. The fields after it
    // fall back to defaults: no style, and a title of three blanks.
    const CMenuPageView::ListSpec bare = CMenuPageView::ParseListSpec("no semicolons");
    EXPECT_EQ(bare.columns, 0);
    EXPECT_EQ(bare.style, 0);
    EXPECT_EQ(bare.title, "   ");
    EXPECT_EQ(CMenuPageView::ParseListSpec("2;3").style, 0);
    EXPECT_EQ(CMenuPageView::ParseListSpec("2;3").rows, 3);
    EXPECT_EQ(CMenuPageView::ParseListSpec("").columns, 0);
}

// ---- the chooser's lists and choices ----

TEST_F(MenuChooserTest, EachChooserListShowsItsNames) {
    Start();
    // Only the leading names are compared, so entries further down the lists can change without
    // touching this table. The styles are the exact flag words each list must get.
    const struct {
        std::int32_t param;
        std::uint8_t market;
        const char* title;
        std::vector<std::string> first;
        std::uint16_t style;
    } cases[] = {
        {0x100, 0, "选择类型", {"上证指数", "上证A股"}, 0xE000},
        {0x200, 0, "选择类型", {"金融板块", "能源化工", "深市精选"}, 0xE000},
        {0x400, 0, "选择类型", {"上证指数", "A股指数"}, 0xE000},
        {0x600, 0, "技术分析", {"MACD", "DMI"}, 0xF100},
        {0x8300, 0, "选择股票", {"上证指数", "深证成指", "华东电力"}, 0xE200},
        {0x4100, 0, "选择类型", {"上证指数"}, 0x0800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        ASSERT_TRUE(ShowChooser(c.param));
        auto* chooser = ActiveAs<CStockPageView>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->Title(), c.title);
        EXPECT_EQ(chooser->List()->style, c.style);
        const auto& items = chooser->List()->items;
        ASSERT_GE(items.size(), c.first.size());
        EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + std::ptrdiff_t(c.first.size())), c.first);
    }
    ASSERT_TRUE(ShowChooser(0x600));
    EXPECT_EQ(ActiveAs<CStockPageView>()->List()->GridRows(), 12);
    EXPECT_EQ(ActiveAs<CStockPageView>()->List()->GridColumns(), 2);

    // List 1: the board of the page's market, by the records' own keys.
    PAGEPARAM board;
    board.kind = 288;
    board.param = 0x8100;
    board.market = 0x11;
    ASSERT_TRUE(frame->ShowPage(&board));
    const std::vector<CODEINFO> records = Board(0x11);
    auto* chooser = ActiveAs<CStockPageView>();
    ASSERT_EQ(chooser->List()->items.size(), records.size());
    // Select alone chooses nothing; ChooseItem does. Its false result means the choice was not
    // used up by the chooser, and the contract is then found in chosenKey.
    chooser->List()->Select(3, chooser);
    EXPECT_FALSE(chooser->ChooseItem());
    EXPECT_EQ(KeyOf(chooser->chosenKey), KeyOf(records[3]));

    // List 5: every record on a board, none of the indexes.
    ASSERT_TRUE(ShowChooser(0x8500));
    std::size_t onBoards = 0;
    // The low half of the market byte tells boards from indexes: 0x11 and 0x21 count, 0x10 and
    // 0x20 do not.
    for (const CODEINFO& info : frame->Tables().MarketCodes()) onBoards += (info.market & 0x0F) != 0;
    EXPECT_EQ(ActiveAs<CStockPageView>()->List()->items.size(), onBoards);
}

TEST_F(MenuChooserTest, ChooseItemTurnsTheCurrentNameIntoAKey) {
    // Both entries are written before Start. One has a block value longer than a key can hold, the
    // other names an indicator that does not exist.
    WriteProfileString("Block", "长名板块", "ABCDEFGH");
    WriteProfileString("技术指标", "未知", "NOSUCH");
    Start();
    // The own list: a contract name gives that contract's key.
    ASSERT_TRUE(ShowChooser(0x8300));
    auto* chooser = ActiveAs<CStockPageView>();
    const CODEINFO* own = frame->FindCodeRecord("华东电力", 0, 2);
    ASSERT_NE(own, nullptr);
    chooser->List()->Select(2, chooser);
    EXPECT_FALSE(chooser->ChooseItem());
    EXPECT_EQ(KeyOf(chooser->chosenKey), KeyOf(*own));

    // Each list fills the seven bytes its own way. A market goes in the first byte, 0x11 for 上证A股.
    // A block leaves that byte zero and stores at most five characters, so "ABCDEFGH" becomes
    // "ABCDE". An indicator stores its number counted from 1: DMI is 2, and BOLL, the twentieth,
    // is 0x14. The unknown one is reported as consumed and leaves the key zero.
    const struct {
        std::int32_t param;
        std::string name;
        bool consumed;
        std::string key;
    } cases[] = {
        {0x100, "上证A股", false, std::string("\x11\0\0\0\0\0\0", 7)},
        {0x200, "长名板块", false, std::string("\0ABCDE\0", 7)},
        {0x200, "能源化工", false, std::string("\0BK002\0", 7)},
        {0x600, "DMI", false, std::string("\x02\0\0\0\0\0\0", 7)},
        {0x600, "BOLL", false, std::string("\x14\0\0\0\0\0\0", 7)},
        {0x600, "未知", true, std::string(7, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(GbkToUtf8(c.name));
        ASSERT_TRUE(ShowChooser(c.param));
        chooser = ActiveAs<CStockPageView>();
        const auto& items = chooser->List()->items;
        const auto it = std::find(items.begin(), items.end(), c.name);
        ASSERT_NE(it, items.end());
        // Searching by name and selecting by the found position keeps the test independent of
        // where the configuration places the entry.
        chooser->List()->Select(int(it - items.begin()), chooser);
        EXPECT_EQ(chooser->ChooseItem(), c.consumed);
        EXPECT_EQ(KeyOf(chooser->chosenKey), c.key);
    }

    // The index list looks the name up in the contract table.
    ASSERT_TRUE(ShowChooser(0x400));
    chooser = ActiveAs<CStockPageView>();
    chooser->List()->Select(5, chooser);
    EXPECT_FALSE(chooser->ChooseItem());
    EXPECT_EQ(KeyOf(chooser->chosenKey), KeyOf(*frame->FindCodeRecord("深证成指", 0, 2)));

    // Several selections: no current item, so Enter chooses nothing.
    ASSERT_TRUE(ShowChooser(0x4100));
    chooser = ActiveAs<CStockPageView>();
    EXPECT_EQ(chooser->List()->GetCurrentIndex(), -1);
    Enter();
    // The first item stays selected although there is no current one, and Enter must not change
    // that selection.
    EXPECT_EQ(chooser->List()->selection, (std::vector<unsigned>{0}));
    EXPECT_FALSE(chooser->ChooseItem());
    EXPECT_EQ(KeyOf(chooser->chosenKey), std::string(7, '\0'));
}

TEST_F(MenuChooserTest, AnEmptySectionGivesAnEmptyChooser) {
    // The section header stays and only its lines go, so this tests a section that exists but is
    // empty. If no other section followed, the erase length would be larger than the rest and
    // erase would stop at the end of the text.
    std::string settings = TempFolder::Contents("km.cfg");
    const std::size_t stock = settings.find("[Stock]");
    ASSERT_NE(stock, std::string::npos);
    const std::size_t body = settings.find('\n', stock) + 1;
    settings.erase(body, settings.find('[', body) - body);
    TempFolder::Put("km.cfg", settings);
    Start();
    ASSERT_TRUE(ShowChooser(0x100));
    auto* chooser = ActiveAs<CStockPageView>();
    EXPECT_TRUE(chooser->List()->items.empty());
    // Moving in an empty list must give no current item, and ChooseItem then has nothing to turn
    // into a key.
    Press(Qt::Key_Down);
    EXPECT_FALSE(chooser->ChooseItem());
    ASSERT_TRUE(ShowChooser(0x8200));  // a block section named by nothing
    EXPECT_TRUE(ActiveAs<CStockPageView>()->List()->items.empty());
}

// 板块股 quotes: chooser of blocks, Enter, that block's quote table.
TEST_F(MenuChooserTest, TheBlockQuotesOpenTheChosenBlocksTable) {
    Start();
    ASSERT_TRUE(frame->ExecuteCommand(ID_QUOTES_BLOCK));
    Choose("能源化工");
    auto* table = ActiveAs<CReportPageView>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::int32_t(table->PageParam().kind), 114);
    // The block's name travels in the code field of the descriptor; five characters are compared
    // because that is all a block key stores.
    EXPECT_EQ(std::string(table->PageParam().code, 5), "BK002");
    ASSERT_EQ(table->rowCount, 8);
    EXPECT_EQ(std::string(table->rows[0].code, 6), "600010");
}

// The intraday row: market, then the market's board, then the contract.
TEST_F(MenuChooserTest, TheIntradayRowWalksMarketThenContract) {
    Start();
    ASSERT_TRUE(frame->ExecuteCommand(ID_INTRADAY_CLASS_FIRST));
    Choose("上证A股");
    auto* chooser = ActiveAs<CStockPageView>();
    ASSERT_NE(chooser, nullptr);
    // Choosing the market opens a second chooser: bit 15 is added to 0x100, and the market byte
    // now says whose board is listed.
    EXPECT_EQ(std::int32_t(chooser->PageParam().param), 0x8100);
    EXPECT_EQ(chooser->PageParam().market, 0x11);
    const std::vector<CODEINFO> board = Board(0x11);
    ASSERT_EQ(chooser->List()->items.size(), board.size());
    // Right moves one item on from the first, so Enter must open the contract at index 1.
    // Accepting the default item would not pass.
    Press(Qt::Key_Right);
    Enter();
    CBasePageView* shown = Active();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::int32_t(shown->PageParam().kind), 96);
    EXPECT_EQ(std::int32_t(shown->PageParam().param), 0x130);
    EXPECT_EQ(KeyOf(shown->PageParam()), KeyOf(board[1]));
}

// The K-line row: indicator, market, contract.
TEST_F(MenuChooserTest, TheKLineRowWalksIndicatorThenMarketThenContract) {
    Start();
    ASSERT_TRUE(frame->ExecuteCommand(ID_KLINE_CLASS_5MIN));
    ASSERT_EQ(std::int32_t(Active()->PageParam().param), 0x600);
    Down();  // DMI
    Enter();
    // The indicator number sits above the low 16 bits: 0x20103 is DMI, number 2, over 0x103, which
    // is class 0x100 with the 5-minute period 3. The chooser's own param holds just the low part.
    EXPECT_EQ(std::int32_t(frame->CurrentPageParam().param), 0x20103);
    EXPECT_EQ(std::int32_t(Active()->PageParam().kind), 288);
    EXPECT_EQ(std::int32_t(Active()->PageParam().param), 0x103);
    Choose("深证A股");
    // The market choice adds bit 15 again and keeps the period: 0x103 becomes 0x8103.
    EXPECT_EQ(std::int32_t(Active()->PageParam().param), 0x8103);
    const std::vector<CODEINFO> board = Board(0x21);
    Enter();
    CBasePageView* shown = Active();
    EXPECT_EQ(std::int32_t(shown->PageParam().kind), 99);
    // The K-line page then takes the terminal's period and indicator into its own copy.
    EXPECT_EQ(std::int32_t(frame->CurrentPageParam().param), 0x20103);
    EXPECT_EQ(KeyOf(shown->PageParam()), KeyOf(board[0]));

    // The own-list row goes from the indicator straight to the contracts.
    ASSERT_TRUE(frame->ExecuteCommand(ID_KLINE_OWN_LIST_DAY));
    Choose("KDJ");
    EXPECT_EQ(std::int32_t(Active()->PageParam().param), 0x8308);
    Choose("华东电力");
    EXPECT_EQ(std::int32_t(Active()->PageParam().kind), 99);
    // The same layout with other parts: 0x10 for KDJ above, 0x300 for the own list and 8 for the
    // day period.
    EXPECT_EQ(std::int32_t(frame->CurrentPageParam().param), 0x100308);
    EXPECT_EQ(KeyOf(Active()->PageParam()), KeyOf(*frame->FindCodeRecord("华东电力", 0, 2)));
}

// ---- the text page ----

class TextPageTest : public MenuChooserTest {
protected:
    // The base class has already copied a ring.txt, so the replacement must come after its SetUp.
    // Lines are added until the text reaches 1990 bytes, enough to be taller than the pane and
    // longer than one printed page, as the tests below require.
    void SetUp() override {
        MenuChooserTest::SetUp();
        std::string text;
        for (int i = 0; text.size() < 1990; ++i) text += "第" + std::to_string(i) + "行\r\n";
        TempFolder::Put("ring.txt", text);
    }
};

TEST_F(TextPageTest, F11ShowsTheBulletinAfterTheFixedBoardsRequest) {
    StartServer();
    // Recording begins between server start and login: the server must exist to take the handler,
    // and no later request can slip past it.
    RecordQuoteRequests();
    ASSERT_TRUE(LogIn());
    Press(Qt::Key_F11);
    auto* page = ActiveAs<CTextPageView>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(std::int32_t(page->PageParam().param), 101);
    const Bytes request = LastQuoteRequest();
    // A head of 12 bytes and 21 entries of 7 bytes: 12 + 147 = 159.
    ASSERT_EQ(request.size(), 159u);
    const ByteReader in(request);
    EXPECT_EQ(in.U16(0), 0x0300);
    // The number in the request is the one the page remembers as its last, which ties the recorded
    // bytes to this page.
    EXPECT_EQ(in.U16(2), page->LastRequest());
    EXPECT_EQ(in.U16(4), 21);
    const auto& contracts = frame->Tables().Contracts();
    // The order matters as much as the members: three runs of seven, and the second and third
    // start at lower indexes than the first.
    const int expected[] = {224, 225, 226, 227, 228, 229, 230, 217, 218, 219, 220, 221, 222, 223,
                            196, 197, 198, 199, 200, 201, 202};
    for (int i = 0; i < 21; ++i) {
        // An entry is a contract key with the index written over the first four code characters.
        // Byte 0 stays the market, bytes 1 to 4 hold the index, and byte 5 is still code[4]. For i
        // = 2 the entry starts at 12 + 14 = 26.
        const std::size_t at = 12 + 7 * std::size_t(i);
        EXPECT_EQ(in.U8(at), contracts[std::size_t(expected[i])].market) << i;
        EXPECT_EQ(in.I32(at + 1), expected[i]) << i;
        EXPECT_EQ(in.U8(at + 5), std::uint8_t(contracts[std::size_t(expected[i])].code[4])) << i;
    }
    ASSERT_TRUE(PumpUntil([&] { return page->Text()->lineCount > 0; })) << "the answer lays the text out";
    EXPECT_GT(page->GetTotalSize().cy, page->GetClientRect().Height());

    // Enter on the bulletin asks again.
    const std::size_t before = [&] {
        std::lock_guard lock(recordedMutex);
        return recorded.size();
    }();
    Enter();
    EXPECT_TRUE(PumpUntil([&] {
        std::lock_guard lock(recordedMutex);
        return recorded.size() > before;
    }));
}

TEST_F(TextPageTest, KeysWheelAndBarScrollTheText) {
    Start();
    Press(Qt::Key_F11);
    auto* page = ActiveAs<CTextPageView>();
    ASSERT_NE(page, nullptr);
    // The text is laid out when the answer arrives. Until then there is no height to scroll
    // through, and the key checks would fail.
    ASSERT_TRUE(PumpUntil([&] { return page->Text()->lineCount > 0; }));
    Press(Qt::Key_PageDown);
    const int afterPage = page->GetScrollPosition().y;
    EXPECT_GT(afterPage, 0);
    Press(Qt::Key_Down);
    EXPECT_GT(page->GetScrollPosition().y, afterPage);
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(page->GetScrollPosition(), (Point{0, 0}));
    Press(Qt::Key_End, Qt::ControlModifier);
    // The lowest position shows the last line at the bottom edge of the pane: total height less
    // the pane's own height.
    EXPECT_EQ(page->GetScrollPosition().y, page->GetTotalSize().cy - page->GetClientRect().Height());
    // Back to the top first; from the end, a page down could not move and the next check would
    // prove nothing.
    Press(Qt::Key_Home, Qt::ControlModifier);
    page->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_GT(page->GetScrollPosition().y, 0) << "the bar scrolls the page as its keys do";
    // The toolkit's bar shows while the text is taller than the pane, and moving it scrolls.
    ASSERT_TRUE(page->HasScrollBar(SB_VERT));
    QScrollBar* bar = nullptr;
    // The widget may have bars of both directions, so the vertical one is picked by its
    // orientation.
    for (QScrollBar* child : page->Widget()->findChildren<QScrollBar*>())
        if (child->orientation() == Qt::Vertical) bar = child;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisibleTo(page->Widget()));
    EXPECT_EQ(bar->value(), page->GetScrollPosition().y);
    const int before = page->GetScrollPosition().y;
    // This drives the toolkit's bar itself, where the step before sent the window message. Both
    // must end in the same scroll position.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_GT(page->GetScrollPosition().y, before);
    // Lets pending events run, then checks that bar and page still agree, so neither has pulled
    // the other back.
    Application::PumpEvents(0.05);
    EXPECT_EQ(bar->value(), page->GetScrollPosition().y);
    const int barred = page->GetScrollPosition().y;
    // The wheel distance belongs in the high word, which is where MAKELPARAM puts its second
    // argument. A positive distance scrolls up, so the position must get smaller.
    page->SendMessage(WM_MOUSEWHEEL, WPARAM(MAKELPARAM(0, WHEEL_DELTA)), 0);
    EXPECT_LT(page->GetScrollPosition().y, barred);
}

TEST_F(TextPageTest, PrintingGivesAsManyPagesAsTheTextNeeds) {
    Start();
    Press(Qt::Key_F11);
    auto* page = ActiveAs<CTextPageView>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return page->Text()->lineCount > 0; }));
    const std::string pdf = folder.Path() + "/ring.pdf";
    // Supplies the output path in place of a print dialog, so the result is a file the test can
    // read.
    Automation::OnPrint([&] { return std::optional<std::string>(pdf); });
    ASSERT_TRUE(PrintView(*page));
    std::ifstream in(pdf, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    // Each page is an object of type /Page. The last character class leaves out /Pages, the type
    // of the tree node that groups them.
    const std::regex pageObject(R"(/Type\s*/Page[^s])");
    const auto pages = std::distance(std::sregex_iterator(text.begin(), text.end(), pageObject), std::sregex_iterator());
    // The printable height in print units (100 an inch) over the line height.
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(kPrintDotsPerInch);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Pixels are converted to hundredths of an inch, multiplying before the integer division so
    // that precision is kept.
    const int height = printer.pageLayout().paintRectPixels(kPrintDotsPerInch).height() * 100 / kPrintDotsPerInch;
    // Integer division rounds down, as a line that does not fit whole moves to the next page.
    const std::size_t perPage = std::size_t(height / page->Text()->lineHeight);
    const std::size_t lines = page->Text()->ShownLines().size();
    // Without more than one page of text, the count below would hold even if page breaks did not
    // work.
    ASSERT_GT(lines, perPage);
    // Rounds up, so a partly filled last page counts: 250 lines at 100 a page give (250 + 99) /
    // 100 = 3.
    EXPECT_EQ(std::size_t(pages), (lines + perPage - 1) / perPage);
}

TEST_F(TextPageTest, WithoutRingTxtThePageStaysEmpty) {
    // Removed before Start, so the session never sees the file that SetUp wrote.
    std::filesystem::remove(folder.Path() + "/ring.txt");
    Start();
    Press(Qt::Key_F11);
    auto* page = ActiveAs<CTextPageView>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->Text()->HasText());
    // The page must stay empty even after an answer had time to arrive, so events run for a while
    // before the line count is checked.
    Application::PumpEvents(0.2);
    EXPECT_EQ(page->Text()->lineCount, 0);
    EXPECT_TRUE(page->Text()->ShownLines().empty());
}

}  // namespace
