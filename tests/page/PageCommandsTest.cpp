// The page commands through the frame's routing: keys sent to the page's own
// window, the analysis period with its check marks, drawing tools per page,
// OpenSelected, the cross-hair, and the right-button popups.
#include <gtest/gtest.h>

#include <vector>

#include "frame/MainFrame.h"
#include "page/BasePageView.h"
#include "platform/Automation.h"
#include "platform/Resources.h"
#include "resource/ResourceIds.h"
#include "support/FrameTestSupport.h"
#include "support/TempFolder.h"

// Last: Qt's keyword macros (slots, signals) would clash with the headers above.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

using namespace platform;

namespace {

// Equality covers all three fields, which lets the tests compare whole lists of keys, including
// the flags that tell a plain key from an indicator choice.
struct Key {
    UINT vk;
    UINT repeat;
    UINT flags;
    friend bool operator==(const Key&, const Key&) = default;
};

// A page that records the keys offered to it and the periods it was set to;
// it takes no key itself, so every key goes on to the frame.
class RecordingPage : public CBasePageView {
public:
    std::vector<Key> keys;
    std::vector<int> periods;
    // The answer OpenSelected gives; a test sets it to true to act as a page that really opened
    // something.
    bool opens = false;
    std::vector<int> opened;

    bool OnKeyCommand(UINT vk, UINT repeat, UINT flags) override {
        keys.push_back({vk, repeat, flags});
        return false;
    }
    void SetPeriod(int period) override { periods.push_back(period); }
    bool OpenSelected(int how) override {
        opened.push_back(how);
        return opens;
    }
    // Puts the tool into a non-zero state, as if drawing were under way, so that a test can see
    // the state go back to 0 when a tool is chosen again.
    void StartTool() { toolState_ = 5; }
    void UseQuotePopup() { popupKind_ = 1; }
};

Object* CreateRecordingPage() { return new RecordingPage; }

// Pages of these runtime classes: an ordinary one, and one known as a K-line
// page by its class name (not registered, so the real class can come).
const RuntimeClass kPlainPageClass{"CRecordingPage", &CreateRecordingPage, RUNTIME_CLASS(CBasePageView)};
// Declared ahead because KLinePage needs the address, while the definition needs CreateKLinePage
// and so the complete class. A const object without an initialiser can be declared this way only
// with extern.
extern const RuntimeClass kKLineClass;

class KLinePage : public RecordingPage {
public:
    // Reporting this class is what makes IsKLinePage true; otherwise the page records exactly as
    // its base does.
    const RuntimeClass* GetRuntimeClass() const override { return &kKLineClass; }
};
Object* CreateKLinePage() { return new KLinePage; }
const RuntimeClass kKLineClass{"CTechAnalisysPageView", &CreateKLinePage, RUNTIME_CLASS(CBasePageView)};

// The frame, recording the keys that reach its keyboard entry.
class KeyFrame : public CMainFrame {
public:
    std::vector<Key> keys;

protected:
    // Records first and then passes the key to the real frame, so the normal handling still takes
    // place.
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override {
        keys.push_back({vk, repeat, flags});
        CMainFrame::OnKeyDown(vk, repeat, flags);
    }
};

constexpr UINT kForwarded = 0xFFFF;  // the high word of 0xFFFF0000

class PageCommandsTest : public ::testing::Test {
protected:
    // The folder is a member, so it exists before this runs and outlives TearDown; the frame is
    // closed while its files are still there.
    void SetUp() override {
        for (const char* f : {"default.clr", "km.cfg", "mwClient.ini"}) folder.CopyData(f);
        frame = OpenTestFrame<KeyFrame>();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override { CloseTestFrame(frame); }

    // Puts a page of `cls` with `kind` into the active pane and activates it.
    RecordingPage* ShowPageOf(const RuntimeClass* cls, std::int32_t kind) {
        // The new page takes the place of the active view, so pointers to the old view must not be
        // used after this call. The result is null when the replacement fails or the new view is
        // not a RecordingPage.
        auto* old = dynamic_cast<CBasePageView*>(frame->GetActiveView());
        PAGEPARAM param;
        param.kind = kind;
        CBasePageView* view = frame->ReplacePaneView(old, param, cls);
        if (!view) return nullptr;
        // Commands are routed to the active view, so the page has to be active before a test runs
        // any.
        frame->SetActiveView(view);
        view->SetPageParam(&param);
        view->OnInitialUpdate();
        return dynamic_cast<RecordingPage*>(view);
    }
    // Asks the frame to update a CmdUI just as it would for a menu item, then reads the check
    // mark; no menu has to be open.
    bool Checked(UINT id) {
        CmdUI ui(id);
        frame->UpdateCmdUI(ui);
        return ui.Checked();
    }
    // A failed assertion here leaves this helper but not the calling test, which goes on to its
    // own checks.
    void Run(UINT id) { ASSERT_TRUE(frame->ExecuteCommand(id)) << id; }

    TempFolder folder;
    KeyFrame* frame = nullptr;
};

// Indicator commands all arrive as VK_HOME, with a number in the flags that names the indicator,
// for example 13 for ID_TECH_RSI. Plain keys carry kForwarded there instead. Because the page
// refuses each key, the same command must also produce one key at the frame.
TEST_F(PageCommandsTest, KeyCommandsArriveAsKeysToThePageAndGoOnToTheFrame) {
    RecordingPage* page = ShowPageOf(&kPlainPageClass, 114);
    ASSERT_NE(page, nullptr);
    const struct {
        UINT id;
        Key key;
    } cases[] = {
        {ID_PAGE_BACK, {VK_ESCAPE, 0, kForwarded}},    {ID_PAGE_UP, {VK_PRIOR, 0, kForwarded}},
        {ID_PAGE_DOWN, {VK_NEXT, 0, kForwarded}},      {ID_PAGE_HOME, {VK_HOME, 0, kForwarded}},
        {ID_PAGE_END, {VK_END, 0, kForwarded}},        {ID_SWITCH_TICK_DAY, {VK_F5, 0, kForwarded}},
        {ID_SWITCH_PERIOD, {VK_F8, 0, kForwarded}},    {ID_PAGE_F10, {VK_F10, 0, kForwarded}},
        {ID_TECH_MACD, {VK_HOME, 0, 1}},               {ID_TECH_OBV, {VK_HOME, 0, 9}},
        {ID_TECH_RSI, {VK_HOME, 0, 13}},               {ID_TECH_BOLL, {VK_HOME, 0, 20}},
        {ID_TECH_OBV_KEY, {VK_HOME, 0, 9}},
    };
    for (const auto& c : cases) {
        // Both records are emptied for each command, so a count of one proves that this command
        // sent one key.
        page->keys.clear();
        frame->keys.clear();
        Run(c.id);
        ASSERT_EQ(page->keys.size(), 1u) << c.id;
        EXPECT_EQ(page->keys[0], c.key) << c.id;
        // The page did not take it: the frame's entry gets the plain key.
        ASSERT_EQ(frame->keys.size(), 1u) << c.id;
        // The indicator number does not travel on: ID_TECH_MACD reaches the page with flags 1 but
        // the frame with kForwarded.
        EXPECT_EQ(frame->keys[0], (Key{c.key.vk, 0, kForwarded})) << c.id;
    }
}

// A command always stores the period in the frame, but what the page receives depends on its
// class. For a day, minute or month period a quote table is sent F5 while a K-line page gets
// SetPeriod directly. Tick is the other way round: the K-line page is sent F5 and the quote table,
// already in place, gets nothing.
TEST_F(PageCommandsTest, PeriodCommandsSetThePeriodAndSwitchTheQuoteTableOrTheKLinePage) {
    const struct {
        const char* name;
        const RuntimeClass* cls;
        UINT command;
        int period;
        std::vector<Key> keys;  // what the page was sent
        std::vector<int> periods;
    } cases[] = {
        {"日线 on a quote table", &kPlainPageClass, ID_PERIOD_DAY, 8, {{VK_F5, 0, kForwarded}}, {}},
        {"日线 on a K-line page", &kKLineClass, ID_PERIOD_DAY, 8, {}, {8}},
        {"5分钟 on a K-line page", &kKLineClass, ID_PERIOD_5MIN, 3, {}, {3}},
        {"月线 on a quote table", &kPlainPageClass, ID_PERIOD_MONTH, 10, {{VK_F5, 0, kForwarded}}, {}},
        {"Tick on a quote table", &kPlainPageClass, ID_PERIOD_TICK, 0, {}, {}},
        {"Tick on a K-line page", &kKLineClass, ID_PERIOD_TICK, 0, {{VK_F5, 0, kForwarded}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None of the cases expects 5, so the period has to change for the check below to pass.
        frame->SetAnalysisPeriod(5);
        RecordingPage* page = ShowPageOf(c.cls, 114);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->IsKLinePage(), c.cls == &kKLineClass);
        Run(c.command);
        EXPECT_EQ(frame->AnalysisPeriod(), c.period);
        EXPECT_EQ(page->keys, c.keys);
        EXPECT_EQ(page->periods, c.periods);
        EXPECT_TRUE(Checked(c.command));
        // No case chooses the week, so this confirms that its mark stays off while the chosen
        // period has one.
        EXPECT_EQ(Checked(ID_PERIOD_WEEK), c.period == 9);
    }
}

TEST_F(PageCommandsTest, DrawingToolsArePerPageAndStartOver) {
    // The first entry asks for two panes in the first row and the other eight stay 0, which gives
    // the views at (0, 0) and (0, 1).
    const int counts[9] = {2};
    ASSERT_TRUE(frame->ApplyScreenSplit(counts));
    auto* left = dynamic_cast<CBasePageView*>(frame->PaneView(0, 0));
    auto* right = dynamic_cast<CBasePageView*>(frame->PaneView(0, 1));
    ASSERT_TRUE(left && right);
    frame->SetActiveView(left);
    ASSERT_TRUE(frame->GetActiveView() == left);
    // This replaces the left view, so from here on the test uses page instead of left; right stays
    // valid.
    RecordingPage* page = ShowPageOf(&kPlainPageClass, 99);
    ASSERT_NE(page, nullptr);
    Run(ID_DRAW_RECTANGLE);
    EXPECT_EQ(page->DrawingTool(), 7);
    page->StartTool();
    // Choosing the tool that is already selected does not switch it off: it stays 7 and its state
    // drops from 5 to 0.
    Run(ID_DRAW_RECTANGLE);
    EXPECT_EQ(page->DrawingTool(), 7);
    EXPECT_EQ(page->ToolState(), 0);
    EXPECT_TRUE(Checked(ID_DRAW_RECTANGLE));
    EXPECT_FALSE(Checked(ID_DRAW_LINE));
    const struct {
        UINT id;
        int tool;
    } tools[] = {{ID_DRAW_LINE, 1}, {ID_DRAW_PARALLEL, 5}, {ID_DRAW_GOLDEN, 2}, {ID_DRAW_GANN, 6},
                 {ID_DRAW_SPEED_LINES, 8}};
    for (const auto& t : tools) {
        Run(t.id);
        EXPECT_EQ(page->DrawingTool(), t.tool) << t.id;
    }
    // The loop ended on another tool, so the rectangle is chosen again before the switch. The mark
    // then disappears with the right page and returns with this one, since each page keeps its own
    // tool.
    Run(ID_DRAW_RECTANGLE);
    frame->SetActiveView(right);
    EXPECT_FALSE(Checked(ID_DRAW_RECTANGLE));
    frame->SetActiveView(page);
    EXPECT_TRUE(Checked(ID_DRAW_RECTANGLE));
}

// The six commands pass 1 to 6 to OpenSelected. While it returns false no key follows; once it
// returns true, a single Enter reaches the frame.
TEST_F(PageCommandsTest, OpenSelectedSendsEnterToTheFrameOnlyWhenThePageOpensSomething) {
    RecordingPage* page = ShowPageOf(&kPlainPageClass, 32882);
    ASSERT_NE(page, nullptr);
    const UINT commands[] = {ID_OPEN_SELECTED_1, ID_OPEN_SELECTED_2, ID_OPEN_SELECTED_3,
                             ID_OPEN_SELECTED_4, ID_OPEN_SELECTED_5, ID_OPEN_SELECTED_6};
    for (UINT id : commands) Run(id);
    EXPECT_EQ(page->opened, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(frame->keys.empty());
    page->opens = true;
    Run(ID_OPEN_SELECTED_3);
    EXPECT_EQ(frame->keys, (std::vector<Key>{{VK_RETURN, 0, kForwarded}}));
    EXPECT_TRUE(page->keys.empty());  // Enter goes to the frame, not through the page
}

TEST_F(PageCommandsTest, TheCrossHairIsOnForANewPageAndTogglesOnTheActivePage) {
    RecordingPage* page = ShowPageOf(&kPlainPageClass, 99);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->CrossHair());
    EXPECT_TRUE(Checked(ID_CROSS_HAIR));
    Run(ID_CROSS_HAIR);
    EXPECT_FALSE(page->CrossHair());
    EXPECT_FALSE(Checked(ID_CROSS_HAIR));
    Run(ID_CROSS_HAIR);
    EXPECT_TRUE(page->CrossHair());
    // Switched off once more, so the next page can be on only through its own starting value and
    // not by taking over the state of this one.
    Run(ID_CROSS_HAIR);
    RecordingPage* next = ShowPageOf(&kPlainPageClass, 96);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->CrossHair());
    EXPECT_TRUE(Checked(ID_CROSS_HAIR));
}

// A right button press on the page's window, as the toolkit delivers it.
void RightClick(CBasePageView* page, int x, int y) {
    QWidget* widget = page->Widget();
    const QPointF local(x, y);
    QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The release names the right button as the one that changed but reports no button as still
    // held.
    QMouseEvent release(QEvent::MouseButtonRelease, local, widget->mapToGlobal(local), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Turns a menu into plain strings, with "-" for a separator, so that its whole order can be
// compared at once.
std::vector<std::string> Texts(const MenuDef& menu) {
    std::vector<std::string> texts;
    for (const MenuItemDef& item : menu.items) texts.push_back(item.IsSeparator() ? "-" : item.text);
    return texts;
}

TEST_F(PageCommandsTest, RightClicksShowTheChartPopupOrOnAQuoteTableWithASelectionTheQuotePopup) {
    std::vector<std::vector<std::string>> shown;
    UINT answer = 0;
    // The handler stands in for the user: it records the entries and returns the chosen command.
    // It holds answer by reference, so the test changes the choice without setting a new handler;
    // 0 means nothing was chosen.
    Automation::OnPopupMenu([&](const PopupMenuCall& call) {
        shown.push_back(Texts(*call.menu));
        return answer;
    });
    RecordingPage* page = ShowPageOf(&kPlainPageClass, 99);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->IsActive());
    answer = ID_DRAW_GANN;  // a command chosen from the popup reaches the page
    RightClick(page, 20, 20);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], (std::vector<std::string>{"后退", "登录服务器", "断开服务器", "-", "分析周期", "分析指标",
                                                  "Tick/日线切换", "分析周期切换", "功能键(&M)", "画线"}));
    EXPECT_EQ(page->DrawingTool(), 6);

    answer = 0;
    RecordingPage* quotes = ShowPageOf(&kPlainPageClass, 32882);
    ASSERT_NE(quotes, nullptr);
    // With the quote popup in use, a right click needs a selected object. The first click
    // therefore leaves the count at 1, and the same click after Select raises it to 2.
    quotes->UseQuotePopup();
    RightClick(quotes, 20, 20);
    EXPECT_EQ(shown.size(), 1u) << "no menu without a selected row";
    auto* row = new CDrawObj(Rect{0, 0, 100, 40});
    quotes->AddObject(row);
    quotes->Select(row);
    RightClick(quotes, 20, 20);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], (std::vector<std::string>{"添加到自选", "-", "后退", "登录服务器", "断开服务器"}));
}

}  // namespace
