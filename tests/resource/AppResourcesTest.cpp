/*
 * Checks the program's menus, strings, toolbar and accelerators against the identifiers, texts and
 * order expected of them. The fixture registers the resources before each test, and the tests then
 * look the tables up by identifier. The helpers turn nested menu tables into flat maps or lists
 * that can be compared in one step. Pointers from the lookups are asserted before use, because a
 * missing table comes back as null.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "resource/AppResources.h"
#include "resource/ResourceIds.h"

using namespace platform;

namespace {

class AppResourcesTest : public ::testing::Test {
protected:
    // Runs once per test, so within one process registration is repeated. The exact lists below
    // hold only if repeating it adds no second copy of an entry.
    void SetUp() override { RegisterAppResources(); }
};

// Walks the tree depth first, in menu order. A popup is entered but not itself passed to visit,
// and separators are skipped, so visit sees just the entries a user can choose.
void ForEachCommand(const std::vector<MenuItemDef>& items, const std::function<void(const MenuItemDef&)>& visit) {
    for (const MenuItemDef& item : items) {
        if (item.IsPopup()) {
            ForEachCommand(item.items, visit);
        } else if (!item.IsSeparator()) {
            visit(item);
        }
    }
}

// An unknown menu gives an empty map, so callers see missing commands and not a crash. If an
// identifier occurs twice, the later text replaces the earlier one; the test for conflicting texts
// therefore walks the menus itself.
std::map<UINT, std::string> CommandTexts(UINT menuId) {
    std::map<UINT, std::string> texts;
    const MenuDef* menu = FindMenu(menuId);
    if (menu) ForEachCommand(menu->items, [&](const MenuItemDef& item) { texts[item.id] = item.text; });
    return texts;
}

// Does not descend: a popup contributes its own title. Separators become "-", so their positions
// are part of the comparison.
std::vector<std::string> TopLevelTexts(const std::vector<MenuItemDef>& items) {
    std::vector<std::string> texts;
    for (const MenuItemDef& item : items) texts.push_back(item.IsSeparator() ? "-" : item.text);
    return texts;
}

// Searches one level only and returns the first match. The result points into items, so pass a
// vector that outlives it, not a temporary.
const MenuItemDef* FindPopup(const std::vector<MenuItemDef>& items, const std::string& text) {
    for (const MenuItemDef& item : items) {
        if (item.IsPopup() && item.text == text) return &item;
    }
    return nullptr;
}

}  // namespace

TEST_F(AppResourcesTest, MainMenuHoldsTheRequiredCommandsWithTheirTexts) {
    // The map drops the nesting, so this test fixes which commands exist and what they are called,
    // not where they sit in the menu.
    const std::map<UINT, std::string> texts = CommandTexts(IDR_MAINFRAME);
    const struct {
        UINT id;
        const char* text;
    } required[] = {
        {32771, "登录服务器"},     {32772, "断开服务器"},     {32799, "修改服务器地址"},
        {32969, "设置代理服务器"}, {33037, "系统缺省"},       {33038, "方案一"},
        {33039, "方案二"},         {33040, "方案三"},         {33007, "颜色设置"},
        {33008, "颜色保存"},       {57665, "退出系统"},       {32915, "瀚鸥财讯"},
        {32958, "版面设置"},       {32935, "抬头设置"},       {32800, "２．设定自选股"},
        {32801, "３．设定板块股"}, {32944, "读取屏幕"},       {32943, "保存屏幕"},
        {32931, "屏幕划分"},       {32897, "７．盘后数据下载"}, {699, "新闻列表"},
        {33003, "新闻补充"},       {33043, "新闻查找"},       {33052, "自选版面"},
        {33050, "伦敦原油"},       {33051, "纽约原油"},       {33053, "原油现货"},
        {33054, "印尼现货"},       {33055, "大马现货"},       {33056, "北美现货"},
        {33057, "欧洲现货"},       {33058, "西海岸现货"},     {33064, "液化气现货"},
        {33065, "汽油现货"},       {33066, "航空燃料现货"},   {33067, "柴油现货"},
        {33068, "船用燃油现货"},   {33069, "石脑油现货"},     {33070, "取暖油"},
        {33071, "国际柴油现货"},   {33072, "直馏燃料油现货"}, {33073, "低馏含料燃油"},
        {33074, "燃料油现货"},     {33075, "新加坡燃料油"},   {33060, "API-FLASH"},
        {33061, "CRUDE-API"},      {33062, "MOGAS-API"},      {33063, "REF-API"},
    };
    for (const auto& command : required) {
        auto it = texts.find(command.id);
        // Stops the test here, because the next line would dereference the end iterator.
        ASSERT_NE(it, texts.end()) << command.id;
        EXPECT_EQ(it->second, command.text) << command.id;
    }
    // These identifiers exist as commands but must not be offered anywhere in the main menu, at
    // whatever depth.
    for (UINT hidden : {ID_SEND_NOTICE, ID_SELECT_INDICATOR, ID_TOGGLE_DECIMAL_UNDERLINE, ID_TOGGLE_LINKED_PANES,
                        ID_TOGGLE_INDEX_BAR, ID_TOOLBAR_SPARE}) {
        EXPECT_EQ(texts.count(hidden), 0u) << hidden;
    }
}

TEST_F(AppResourcesTest, QuoteMenuComesFirstWithTheLayoutsInLayoutOrderAndNewsSecond) {
    const MenuDef* menu = FindMenu(IDR_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    // Guards the two indexed accesses that follow.
    ASSERT_GE(menu->items.size(), 2u);
    EXPECT_EQ(menu->items[0].text, "报价");
    EXPECT_EQ(menu->items[1].text, "新闻");
    EXPECT_EQ(TopLevelTexts(menu->items[1].items), (std::vector<std::string>{"新闻列表", "新闻补充", "新闻查找"}));

    std::vector<UINT> layouts;
    for (const MenuItemDef& item : menu->items[0].items) {
        if (!item.IsSeparator()) layouts.push_back(item.id);
    }
    // The order is not ascending: 33052 comes first, and 33064 to 33075 stand before 33060 to
    // 33063. Sorting the entries by identifier would break it.
    const std::vector<UINT> byLayoutNumber{33052, 33050, 33051, 33053, 33054, 33055, 33056, 33057, 33058,
                                           33064, 33065, 33066, 33067, 33068, 33069, 33070, 33071, 33072,
                                           33073, 33074, 33075, 33060, 33061, 33062, 33063};
    EXPECT_EQ(layouts, byLayoutNumber);
}

TEST_F(AppResourcesTest, ColourSchemesSitInTheirOwnPopupBesideColourSettings) {
    const MenuDef* menu = FindMenu(IDR_MAINFRAME);
    ASSERT_NE(menu, nullptr);
    // The lookup goes level by level, so a scheme popup placed directly on the menu bar would not
    // be found.
    const MenuItemDef* settings = FindPopup(menu->items, "设置");
    ASSERT_NE(settings, nullptr);
    const MenuItemDef* schemes = FindPopup(settings->items, "颜色方案");
    ASSERT_NE(schemes, nullptr);
    EXPECT_EQ(TopLevelTexts(schemes->items), (std::vector<std::string>{"系统缺省", "方案一", "方案二", "方案三"}));
}

TEST_F(AppResourcesTest, PopupsListTheirEntriesInOrder) {
    const MenuDef* quote = FindMenu(IDR_QUOTE_POPUP);
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(TopLevelTexts(quote->items),
              (std::vector<std::string>{"添加到自选", "-", "后退", "登录服务器", "断开服务器"}));

    const MenuDef* page = FindMenu(IDR_PAGE_POPUP);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(TopLevelTexts(page->items),
              (std::vector<std::string>{"后退", "登录服务器", "断开服务器", "-", "分析周期", "分析指标",
                                        "Tick/日线切换", "分析周期切换", "功能键(&M)", "画线"}));
    const MenuItemDef* periods = FindPopup(page->items, "分析周期");
    ASSERT_NE(periods, nullptr);
    std::vector<UINT> periodIds;
    for (const MenuItemDef& item : periods->items) periodIds.push_back(item.id);
    // The same eleven identifiers, in the same order, form the longest group of the toolbar
    // checked below, so a change to one list needs the same change in the other.
    EXPECT_EQ(periodIds, (std::vector<UINT>{32992, 32987, 32988, 32982, 32983, 32984, 32986, 32990, 32979, 32980,
                                            32981}));
    const MenuItemDef* indicators = FindPopup(page->items, "分析指标");
    ASSERT_NE(indicators, nullptr);
    ASSERT_EQ(indicators->items.size(), 20u);
    // The identifiers run without a gap from 33017 for MACD to 33036 for BOLL. A twenty-first
    // indicator would get 33037, which the main menu already uses for 系统缺省.
    for (std::size_t n = 0; n < indicators->items.size(); ++n) EXPECT_EQ(indicators->items[n].id, 33017 + n);
    EXPECT_EQ(indicators->items.front().text, "MACD");
    EXPECT_EQ(indicators->items.back().text, "BOLL");
}

TEST_F(AppResourcesTest, NoCommandCarriesTwoTextsAndEveryMenuCommandHasAPrompt) {
    // Shared by the three menus, so an identifier that occurs in two of them must have the same
    // text in both.
    std::map<UINT, std::string> seen;
    for (UINT menuId : {IDR_MAINFRAME, IDR_PAGE_POPUP, IDR_QUOTE_POPUP}) {
        const MenuDef* menu = FindMenu(menuId);
        ASSERT_NE(menu, nullptr) << menuId;
        ForEachCommand(menu->items, [&](const MenuItemDef& item) {
            // emplace leaves an existing entry alone; inserted is then false and it->second still
            // holds the text seen first, which is compared with the new one.
            auto [it, inserted] = seen.emplace(item.id, item.text);
            EXPECT_TRUE(inserted || it->second == item.text) << item.id << " in menu " << menuId;
            std::string prompt;
            EXPECT_TRUE(LoadString(item.id, prompt)) << item.id;
            // A newline divides the prompt into the status bar text and the tool tip. Only its
            // presence is required here; the toolbar test also asks for text after it.
            EXPECT_NE(prompt.find('\n'), std::string::npos) << item.id;
        });
    }
}

TEST_F(AppResourcesTest, ToolbarButtonsFollowTheFrameOrderEachWithAValidIconAndTip) {
    const ToolbarDef* toolbar = FindToolbar(IDR_TOOLBAR);
    ASSERT_NE(toolbar, nullptr);
    // Zero marks a gap between groups: four gaps and 22 buttons make up the 26 entries.
    const std::vector<UINT> order{32933, 0,     32905, 32906, 0,     32992, 32987, 32988, 32982, 32983,
                                  32984, 32986, 32990, 32979, 32980, 32981, 0,     32923, 32924, 32925,
                                  32926, 32927, 32993, 0,     32929, 33042};
    EXPECT_EQ(toolbar->buttons, order);

    std::set<std::vector<std::string>> distinct;
    for (UINT id : toolbar->buttons) {
        if (id == 0) continue;
        auto it = toolbar->icons.find(id);
        ASSERT_NE(it, toolbar->icons.end()) << id;
        const IconDef& icon = it->second;
        // An icon is 15 rows of 16 characters, one character for each pixel.
        ASSERT_EQ(icon.rows.size(), 15u) << id;
        int ink = 0;
        for (const std::string& row : icon.rows) {
            ASSERT_EQ(row.size(), 16u) << id;
            for (char c : row) {
                // Dots and spaces are blank pixels. Any other character needs an entry in the
                // icon's palette and counts as ink.
                if (c == '.' || c == ' ') continue;
                EXPECT_EQ(icon.palette.count(c), 1u) << id << " uses '" << c << "'";
                ++ink;
            }
        }
        EXPECT_GE(ink, 8) << id;
        // Only the rows are compared, so two icons with the same characters count as equal even if
        // their palettes differ.
        EXPECT_TRUE(distinct.insert(icon.rows).second) << id << " looks like another button";
        std::string prompt;
        // The spare button needs an icon like the others but is excused from having a prompt.
        if (id != ID_TOOLBAR_SPARE) {
            ASSERT_TRUE(LoadString(id, prompt)) << id;
            const std::size_t tip = prompt.find('\n');
            ASSERT_NE(tip, std::string::npos) << id;
            // Requires at least one character after the newline. For "Open\n" the newline is at 4
            // and the size is 5, so 5 < 5 fails.
            EXPECT_LT(tip + 1, prompt.size()) << id << " has no tool tip";
        }
    }
}

TEST_F(AppResourcesTest, AcceleratorsAndFrameStrings) {
    const std::vector<AccelDef>* table = FindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(table, nullptr);
    // Flags must match exactly, so a key with modifiers is not found when asked for plain. Zero
    // stands for no entry.
    auto command = [&](unsigned flags, UINT key) -> UINT {
        for (const AccelDef& accel : *table) {
            if (accel.flags == flags && accel.key == key) return accel.command;
        }
        return 0;
    };
    // 0x24 is the Home key and 0x7A is F11 in the Windows key codes.
    EXPECT_EQ(command(FVIRTKEY | FCONTROL | FSHIFT | FALT, 0x24), 32908u);
    EXPECT_EQ(command(FVIRTKEY, 0x7A), 32798u);
    EXPECT_EQ(command(FVIRTKEY, 0x24), 0u);  // plain Home belongs to the keyboard entry

    const struct {
        UINT id;
        const char* text;
    } strings[] = {{57344, "瀚鸥财讯原油版"}, {59142, "20:30:30"}, {59143, "1234567890"}, {59144, "1234567890"}};
    for (const auto& expected : strings) {
        // Declared inside the loop, so a text from the round before cannot satisfy the comparison.
        std::string text;
        ASSERT_TRUE(LoadString(expected.id, text)) << expected.id;
        EXPECT_EQ(text, expected.text) << expected.id;
    }
}
