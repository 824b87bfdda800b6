/*
 * Builds the program's menus, accelerators, toolbar and command prompts as plain data and hands
 * them to the platform's resource registry. Small tables of command ids and texts sit at the
 * bottom. Menu builders turn them into item trees, the toolbar takes its button order from some of
 * them, and RegisterStrings derives status-bar prompts and tool tips from the same rows. Icons are
 * letter grids, either drawn by hand or composed from small glyphs, and are tied to their buttons
 * by command id. RegisterAppResources is the one function visible outside and has to run before a
 * lookup of these ids can find anything.
 */
#include "resource/AppResources.h"

#include "resource/DialogTemplates.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/Resources.h"
#include "resource/ResourceIds.h"

using namespace platform;

namespace {

// A command id with its menu text. The pointer is borrowed, not owned; the rows here point at
// string literals, which live for the whole run, so the struct can be copied freely.
struct CommandText {
    UINT id = 0;
    const char* text = "";
};

// A prompt for the status bar and, after the line break, the tool tip.
struct CommandPrompt {
    UINT id = 0;
    const char* prompt = "";
};

// Windows virtual-key codes for Home and F11, used by the accelerator table below.
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_F11 = 0x7A;

// ---- Menu building blocks ---------------------------------------------------

MenuItemDef Command(UINT id, std::string text) { return MenuItemDef{id, std::move(text), {}}; }

// Lets a row of a command table be used directly as a menu item, so its id and text are written
// down once.
MenuItemDef Command(const CommandText& command) { return Command(command.id, command.text); }

// A separator is an item with nothing filled in. Popups and list heads pass id 0 as well but bring
// a text, so id 0 alone does not identify a separator.
MenuItemDef Separator() { return MenuItemDef{}; }

// A popup has no command of its own, hence id 0. Both arguments are taken by value and moved on,
// so a caller that passes its vector with std::move must not read it afterwards.
MenuItemDef Popup(std::string text, std::vector<MenuItemDef> items) {
    return MenuItemDef{0, std::move(text), std::move(items)};
}

// Table order becomes menu order, and an empty table gives an empty list.
std::vector<MenuItemDef> Commands(const std::vector<CommandText>& commands) {
    std::vector<MenuItemDef> items;
    for (const CommandText& command : commands) items.push_back(Command(command));
    return items;
}

// Groups of commands with a separator between neighbouring groups.
std::vector<MenuItemDef> Grouped(const std::vector<std::vector<CommandText>>& groups) {
    std::vector<MenuItemDef> items;
    for (const auto& group : groups) {
        // The test looks at what has been added so far, so no separator leads the menu and none
        // follows the last group. The five layout groups hold 25 commands and give 29 items, four
        // of them separators. Keep groups non-empty: an empty one after the first would still add
        // its separator.
        if (!items.empty()) items.push_back(Separator());
        for (const CommandText& command : group) items.push_back(Command(command));
    }
    return items;
}

// ---- Command tables ---------------------------------------------------------

// The crude-oil layouts in the order of [自定版面]: the own layout, the two
// crude futures, the crude spot regions, the products, the price indexes.
const std::vector<std::vector<CommandText>>& LayoutGroups() {
    // Built on the first call and kept for the run, so the returned reference stays valid. The
    // quote menu and the prompts in RegisterStrings read these same rows, which keeps their texts
    // in step.
    static const std::vector<std::vector<CommandText>> groups{
        {{ID_LAYOUT_OWN, "自选版面"}},
        {{ID_LAYOUT_LONDON_CRUDE, "伦敦原油"}, {ID_LAYOUT_NEW_YORK_CRUDE, "纽约原油"}},
        {{ID_LAYOUT_CRUDE_SPOT, "原油现货"},
         {ID_LAYOUT_INDONESIA_SPOT, "印尼现货"},
         {ID_LAYOUT_MALAYSIA_SPOT, "大马现货"},
         {ID_LAYOUT_NORTH_AMERICA_SPOT, "北美现货"},
         {ID_LAYOUT_EUROPE_SPOT, "欧洲现货"},
         {ID_LAYOUT_WEST_COAST_SPOT, "西海岸现货"}},
        {{ID_LAYOUT_LPG_SPOT, "液化气现货"},
         {ID_LAYOUT_GASOLINE_SPOT, "汽油现货"},
         {ID_LAYOUT_JET_FUEL_SPOT, "航空燃料现货"},
         {ID_LAYOUT_DIESEL_SPOT, "柴油现货"},
         {ID_LAYOUT_BUNKER_SPOT, "船用燃油现货"},
         {ID_LAYOUT_NAPHTHA_SPOT, "石脑油现货"},
         {ID_LAYOUT_HEATING_OIL, "取暖油"},
         {ID_LAYOUT_GASOIL_SPOT, "国际柴油现货"},
         {ID_LAYOUT_STRAIGHT_RUN_SPOT, "直馏燃料油现货"},
         {ID_LAYOUT_LOW_DISTILLATE_FUEL, "低馏含料燃油"},
         {ID_LAYOUT_FUEL_OIL_SPOT, "燃料油现货"},
         {ID_LAYOUT_SINGAPORE_FUEL_OIL, "新加坡燃料油"}},
        {{ID_LAYOUT_API_FLASH, "API-FLASH"},
         {ID_LAYOUT_CRUDE_API, "CRUDE-API"},
         {ID_LAYOUT_MOGAS_API, "MOGAS-API"},
         {ID_LAYOUT_REF_API, "REF-API"}},
    };
    return groups;
}

// Feeds the period popup, the toolbar buttons and the prompts, so a row added here appears in all
// three. It also needs a row with the same id in PeriodLabels, or its toolbar button gets no icon.
const std::vector<CommandText>& PeriodCommands() {
    static const std::vector<CommandText> commands{
        {ID_PERIOD_TICK, "Tick"},    {ID_PERIOD_1MIN, "1分钟"},   {ID_PERIOD_3MIN, "3分钟"},
        {ID_PERIOD_5MIN, "5分钟"},   {ID_PERIOD_15MIN, "15分钟"}, {ID_PERIOD_30MIN, "30分钟"},
        {ID_PERIOD_60MIN, "1小时"},  {ID_PERIOD_120MIN, "2小时"}, {ID_PERIOD_DAY, "日线"},
        {ID_PERIOD_WEEK, "周线"},    {ID_PERIOD_MONTH, "月线"},
    };
    return commands;
}

// Feeds the indicator popup and, with a prefix, the prompts. The toolbar does not use these
// commands, so a new row needs no icon.
const std::vector<CommandText>& IndicatorCommands() {
    static const std::vector<CommandText> commands{
        {ID_TECH_MACD, "MACD"}, {ID_TECH_DMI, "DMI"},   {ID_TECH_DMA, "DMA"},   {ID_TECH_EXPMA, "EXPMA"},
        {ID_TECH_TRIX, "TRIX"}, {ID_TECH_BRAR, "BRAR"}, {ID_TECH_CR, "CR"},     {ID_TECH_VR, "VR"},
        {ID_TECH_OBV, "OBV"},   {ID_TECH_ASI, "ASI"},   {ID_TECH_EMV, "EMV"},   {ID_TECH_WVAD, "WVAD"},
        {ID_TECH_RSI, "RSI"},   {ID_TECH_WR, "WR"},     {ID_TECH_SAR, "SAR"},   {ID_TECH_KDJ, "KDJ"},
        {ID_TECH_CCI, "CCI"},   {ID_TECH_ROC, "ROC"},   {ID_TECH_MIKE, "MIKE"}, {ID_TECH_BOLL, "BOLL"},
    };
    return commands;
}

// Feeds the drawing popup, the toolbar and the prompts. A new tool also needs a grid under its id
// in PictureIcons, because the toolbar adds a button for each row.
const std::vector<CommandText>& DrawingCommands() {
    static const std::vector<CommandText> commands{
        {ID_DRAW_LINE, "直线"},      {ID_DRAW_RECTANGLE, "矩形"}, {ID_DRAW_PARALLEL, "平行线"},
        {ID_DRAW_GOLDEN, "黄金分割线"}, {ID_DRAW_GANN, "上下甘线"},  {ID_DRAW_SPEED_LINES, "阻速线"},
    };
    return commands;
}

// Paging keys offered as menu commands. Their prompts are written out in CommandPrompts and not
// derived from these texts, so a new row needs one there too.
const std::vector<CommandText>& FunctionKeyCommands() {
    static const std::vector<CommandText> commands{
        {ID_PAGE_UP, "PgUp"}, {ID_PAGE_DOWN, "PgDn"}, {ID_PAGE_HOME, "Home"}, {ID_PAGE_END, "End"},
    };
    return commands;
}

// These prompts are also written out in CommandPrompts; a scheme added here gets none by itself.
const std::vector<CommandText>& SchemeCommands() {
    static const std::vector<CommandText> commands{
        {ID_SCHEME_DEFAULT, "系统缺省"}, {ID_SCHEME_1, "方案一"}, {ID_SCHEME_2, "方案二"}, {ID_SCHEME_3, "方案三"},
    };
    return commands;
}

// Commands kept as single constants. The first five appear in more than one menu, and taking them
// from here keeps id and text the same in each; kAddToOwnList is used by the quote popup alone.
const CommandText kBack{ID_PAGE_BACK, "后退"};
const CommandText kLogin{ID_LOGIN_SERVER, "登录服务器"};
const CommandText kDisconnect{ID_DISCONNECT_SERVER, "断开服务器"};
const CommandText kTickDaySwitch{ID_SWITCH_TICK_DAY, "Tick/日线切换"};
const CommandText kPeriodSwitch{ID_SWITCH_PERIOD, "分析周期切换"};
const CommandText kAddToOwnList{ID_ADD_TO_OWN_LIST, "添加到自选"};

// These four builders serve both the analysis menu and the page popup. Each call makes a fresh
// tree, so the two menus share no items.
MenuItemDef PeriodPopup() { return Popup("分析周期", Commands(PeriodCommands())); }
MenuItemDef IndicatorPopup() { return Popup("分析指标", Commands(IndicatorCommands())); }
MenuItemDef FunctionKeyPopup() { return Popup("功能键(&M)", Commands(FunctionKeyCommands())); }
MenuItemDef DrawingPopup() { return Popup("画线", Commands(DrawingCommands())); }

// ---- Main menu --------------------------------------------------------------

MenuItemDef QuoteMenu() { return Popup("报价", Grouped(LayoutGroups())); }

// The configured news commands are appended behind these at start-up.
MenuItemDef NewsMenu() {
    return Popup("新闻", Commands({{ID_NEWS_LIST, "新闻列表"},
                                  {ID_NEWS_SUPPLEMENT, "新闻补充"},
                                  {ID_NEWS_FIND, "新闻查找"}}));
}

// Separators are placed by hand here because nested popups stand among the commands, and Grouped
// accepts only flat rows of commands.
MenuItemDef AnalysisMenu() {
    return Popup("分析", {Command(ID_STOCK_MENU, "股票菜单"), Separator(), PeriodPopup(), IndicatorPopup(),
                          Command(kTickDaySwitch), Command(kPeriodSwitch),
                          Separator(), DrawingPopup(), Command(ID_CROSS_HAIR, "十字光标"), Separator(),
                          Command(ID_ARBITRAGE_CHART, "比价分析..."), Separator(), FunctionKeyPopup(),
                          Command(kBack)});
}

// Seven commands in three groups become nine items. In a group with a single command the outer
// braces are the group and the inner ones the command, so both pairs are needed.
MenuItemDef WindowMenu() {
    return Popup("窗口", Grouped({{{ID_SCREEN_SPLIT, "屏幕划分"},
                                   {ID_LOAD_SCREEN, "读取屏幕"},
                                   {ID_SAVE_SCREEN, "保存屏幕"}},
                                  {{ID_ZOOM_PANE, "窗口放大"}},
                                  {{ID_WINDOW_RESTORE, "还原"},
                                   {ID_WINDOW_MINIMIZE, "最小化"},
                                   {ID_WINDOW_MAXIMIZE, "最大化"}}}));
}

MenuItemDef SettingsMenu() {
    // There is just one group, so Grouped adds no separator. The rest is appended by hand because
    // the colour-scheme popup has to stand between plain commands.
    std::vector<MenuItemDef> items = Grouped({{{ID_LAYOUT_SETTINGS, "版面设置"},
                                               {ID_HEADING_SETTINGS, "抬头设置"},
                                               {ID_SET_OWN_LIST, "２．设定自选股"},
                                               {ID_SET_BLOCKS, "３．设定板块股"}}});
    items.push_back(Separator());
    items.push_back(Popup("颜色方案", Commands(SchemeCommands())));
    items.push_back(Command(ID_COLOR_SETTINGS, "颜色设置"));
    items.push_back(Command(ID_COLOR_SAVE, "颜色保存"));
    items.push_back(Separator());
    // By Windows menu convention the part after the tab is the shortcut label. It is display text
    // and does not bind the key by itself.
    items.push_back(Command(ID_STOCK_MODE, "股票模式\tF9"));
    items.push_back(Command(ID_SHOW_CODE_LIST, "键入时显示代码列表"));
    return Popup("设置", std::move(items));
}

MenuItemDef SystemMenu() {
    // The login pair comes from the shared constants, so it reads the same here as in the page and
    // quote popups. The remaining commands belong to this menu alone.
    return Popup("系统", Grouped({{kLogin, kDisconnect},
                                  {{ID_SERVER_ADDRESS, "修改服务器地址"}, {ID_PROXY_SETTINGS, "设置代理服务器"}},
                                  {{ID_DOWNLOAD_DATA, "７．盘后数据下载"}},
                                  {{ID_FILE_PRINT, "打印..."}},
                                  {{ID_APP_EXIT, "退出系统"}}}));
}

MenuItemDef HelpMenu() {
    return Popup("帮助", Commands({{ID_ABOUT_SYSTEM, "关于系统"}, {ID_OPEN_MAKER_SITE, "瀚鸥财讯"}}));
}

// The list order is the order of the menu bar. The accelerator table is registered under the same
// id, IDR_MAINFRAME, through a separate call.
MenuDef MainMenu() {
    return MenuDef{IDR_MAINFRAME,
                   {QuoteMenu(), NewsMenu(), AnalysisMenu(), WindowMenu(), SettingsMenu(), SystemMenu(), HelpMenu()}};
}

// ---- Page popups ------------------------------------------------------------

MenuDef PagePopup() {
    // Made from the same constants and popup builders as the main menu, so a change of a command's
    // text reaches both.
    return MenuDef{IDR_PAGE_POPUP,
                   {Command(kBack), Command(kLogin), Command(kDisconnect), Separator(), PeriodPopup(),
                    IndicatorPopup(), Command(kTickDaySwitch), Command(kPeriodSwitch), FunctionKeyPopup(),
                    DrawingPopup()}};
}

// The first command acts on the instrument in the cursor row, as its prompt says; the others
// repeat the general page commands.
MenuDef QuotePopup() {
    return MenuDef{IDR_QUOTE_POPUP,
                   {Command(kAddToOwnList), Separator(), Command(kBack), Command(kLogin), Command(kDisconnect)}};
}

// ---- Text menu ----------------------------------------------------------------
// The stock-market pages as the menu page lists them: every level's item 0 is
// "columns;rows;FLAGS;title" for the list that shows it, the entries follow.

MenuItemDef ListHead(const char* spec) { return MenuItemDef{0, spec, {}}; }

// The head goes in first and counts as an item, so the entry numbered n in its text stands at
// index n. In the quote-table popup, for example, the own list is item 1 and the commodity order
// item 4. Code that walks such a level has to treat index 0 apart.
MenuItemDef TextPopup(std::string text, const char* spec, const std::vector<CommandText>& commands) {
    std::vector<MenuItemDef> items{ListHead(spec)};
    for (const CommandText& command : commands) items.push_back(Command(command));
    return Popup(std::move(text), std::move(items));
}

// The spec asks for two columns where the other lists of this menu ask for one. The nineteen
// entries follow the page numbers in their ids, entry n being page n + 15: entry 10 is
// ID_INDEX_PAGE_25.
MenuItemDef IndexPagesPopup() {
    return TextPopup("１．大盘分析", "2;0;CUR COL RHF;大盘分析",
                     {{ID_INDEX_PAGE_16, "１．上证３０指数"},   {ID_INDEX_PAGE_17, "２．上证综合指数"},
                      {ID_INDEX_PAGE_18, "３．上证领先指标"},   {ID_INDEX_PAGE_19, "４．上证Ａ股指数"},
                      {ID_INDEX_PAGE_20, "５．上证Ｂ股指数"},   {ID_INDEX_PAGE_21, "６．上证买卖力道"},
                      {ID_INDEX_PAGE_22, "７．上证涨跌比率"},   {ID_INDEX_PAGE_23, "８．上证多空指标"},
                      {ID_INDEX_PAGE_24, "９．上证分类指数"},   {ID_INDEX_PAGE_25, "１０．深证成份指数"},
                      {ID_INDEX_PAGE_26, "１１．深证综合指数"}, {ID_INDEX_PAGE_27, "１２．深证领先指标"},
                      {ID_INDEX_PAGE_28, "１３．深证Ａ股指数"}, {ID_INDEX_PAGE_29, "１４．深证Ｂ股指数"},
                      {ID_INDEX_PAGE_30, "１５．深证买卖力道"}, {ID_INDEX_PAGE_31, "１６．深证涨跌比率"},
                      {ID_INDEX_PAGE_32, "１７．深证多空指标"}, {ID_INDEX_PAGE_33, "１８．深证分类指数"},
                      {ID_INDEX_PAGE_34, "１９．上证深证走势"}});
}

// The leading full-width numbers are part of the texts and typed by hand, so inserting an entry
// means renumbering those behind it.
MenuItemDef QuoteTablesPopup() {
    return TextPopup("２．行情报价", "1;0;CUR RHF;行情报价",
                     {{ID_QUOTES_OWN_LIST, "１．自选股"},
                      {ID_QUOTES_CLASS, "２．分类股"},
                      {ID_QUOTES_BLOCK, "３．板块股"},
                      {ID_QUOTES_COMMODITY_ORDER, "４．商品顺序"}});
}

// Put together step by step instead of through TextPopup, because entry 6 is itself a popup and
// TextPopup takes plain commands only. With the head at index 0, commands fill 1 to 5, the nested
// popup is 6 and the last command is 7.
MenuItemDef RankingsPopup() {
    std::vector<MenuItemDef> items{ListHead("1;0;CUR RHF;排名分析")};
    // The range-for keeps this temporary vector alive until the loop ends, so it needs no name of
    // its own.
    for (const CommandText& command : std::vector<CommandText>{{ID_RANKING_320, "１．涨跌幅排名"},
                                                               {ID_RANKING_321, "２．振幅排名"},
                                                               {ID_RANKING_322, "３．成交量排名"},
                                                               {ID_RANKING_323, "４．成交金额排名"},
                                                               {ID_RANKING_324, "５．量比排名"}})
        items.push_back(Command(command));
    // The nested level brings its own head and starts its numbering again at 1, although its ids
    // carry on from the outer list: 325 to 329 here, then 330 for the outer entry 7.
    items.push_back(TextPopup("６．其他排名", "1;0;CUR RHF;其他排名",
                              {{ID_RANKING_325, "１．委比排名"},
                               {ID_RANKING_326, "２．换手率排名"},
                               {ID_RANKING_327, "３．市盈率排名"},
                               {ID_RANKING_328, "４．总金额排名"},
                               {ID_RANKING_329, "５．五分钟涨速排名"}}));
    items.push_back(Command(ID_RANKING_330, "７．综合指标排名"));
    return Popup("３．排名分析", std::move(items));
}

// Three lower panels per list of contracts.
MenuItemDef IntradayListPopup(const char* text, const char* title, UINT first) {
    // Completes the head with the list's title; for the first list it becomes "1;0;CUR RHF;分类股走势".
    const std::string spec = std::string("1;0;CUR RHF;") + title;
    std::vector<MenuItemDef> items{ListHead(spec.c_str())};
    const char* panels[] = {"１．成交量", "２．量比", "３．买卖力道"};
    // Ids are computed, not listed: first, first + 1 and first + 2 stand for volume, volume ratio
    // and buying/selling strength. The resource ids must therefore reserve three consecutive
    // values per list in exactly this order, or an entry sends another panel's command.
    for (UINT k = 0; k < 3; ++k) items.push_back(Command(first + k, panels[k]));
    return Popup(text, std::move(items));
}

// Four lists with three panels each, twelve commands in all. Only the first id of each list is
// passed; IntradayListPopup works out the other two.
MenuItemDef IntradayPopup() {
    return Popup("４．分时走势", {ListHead("1;0;CUR RHF;分时走势"),
                                  IntradayListPopup("１．分类股", "分类股走势", ID_INTRADAY_CLASS_FIRST),
                                  IntradayListPopup("２．板块股", "板块股走势", ID_INTRADAY_BLOCK_FIRST),
                                  IntradayListPopup("３．自选股", "自选股走势", ID_INTRADAY_OWN_LIST_FIRST),
                                  IntradayListPopup("４．商品顺序", "商品顺序走势", ID_INTRADAY_COMMODITY_FIRST)});
}

// The periods of a K-line row in menu order: 5, 15, 30, 60 minutes, day, week, month.
MenuItemDef KLineListPopup(const char* text, const char* title, const std::vector<UINT>& ids) {
    // The title differs from the popup's own text: the entry may read "１．分类股" while the list it
    // opens is headed "分类股技术分析".
    const std::string spec = std::string("1;0;CUR RHF;") + title;
    std::vector<MenuItemDef> items{ListHead(spec.c_str())};
    const char* periods[] = {"１．５分钟", "２．１５分钟", "３．３０分钟", "４．６０分钟", "５．日线", "６．周线", "７．月线"};
    // The period text is chosen by position, so the ids must come in the order of the array above.
    // At most seven are allowed, since an eighth would read past its end; fewer just give a
    // shorter list. Because each id is listed, their values need not be consecutive, unlike in
    // IntradayListPopup.
    for (std::size_t k = 0; k < ids.size(); ++k) items.push_back(Command(ids[k], periods[k]));
    return Popup(text, std::move(items));
}

// Five rows of seven periods, 35 commands. The big chart takes fourth place here and pushes the
// commodity order to fifth, whereas the intraday popup has the commodity order fourth, so a
// position in one popup does not carry over to the other.
MenuItemDef KLinePopup() {
    return Popup(
        "５．技术分析",
        {ListHead("1;0;CUR RHF;技术分析"),
         KLineListPopup("１．分类股", "分类股技术分析",
                        {ID_KLINE_CLASS_5MIN, ID_KLINE_CLASS_15MIN, ID_KLINE_CLASS_30MIN, ID_KLINE_CLASS_60MIN,
                         ID_KLINE_CLASS_DAY, ID_KLINE_CLASS_WEEK, ID_KLINE_CLASS_MONTH}),
         KLineListPopup("２．板块股", "板块股技术分析",
                        {ID_KLINE_BLOCK_5MIN, ID_KLINE_BLOCK_15MIN, ID_KLINE_BLOCK_30MIN, ID_KLINE_BLOCK_60MIN,
                         ID_KLINE_BLOCK_DAY, ID_KLINE_BLOCK_WEEK, ID_KLINE_BLOCK_MONTH}),
         KLineListPopup("３．自选股", "自选股技术分析",
                        {ID_KLINE_OWN_LIST_5MIN, ID_KLINE_OWN_LIST_15MIN, ID_KLINE_OWN_LIST_30MIN,
                         ID_KLINE_OWN_LIST_60MIN, ID_KLINE_OWN_LIST_DAY, ID_KLINE_OWN_LIST_WEEK,
                         ID_KLINE_OWN_LIST_MONTH}),
         KLineListPopup("４．大图分析", "大图技术分析",
                        {ID_BIG_KLINE_5MIN, ID_BIG_KLINE_15MIN, ID_BIG_KLINE_30MIN, ID_BIG_KLINE_60MIN,
                         ID_BIG_KLINE_DAY, ID_BIG_KLINE_WEEK, ID_BIG_KLINE_MONTH}),
         KLineListPopup("５．商品顺序", "商品顺序技术分析",
                        {ID_KLINE_COMMODITY_5MIN, ID_KLINE_COMMODITY_15MIN, ID_KLINE_COMMODITY_30MIN,
                         ID_KLINE_COMMODITY_60MIN, ID_KLINE_COMMODITY_DAY, ID_KLINE_COMMODITY_WEEK,
                         ID_KLINE_COMMODITY_MONTH})});
}

// Offers the same four lists in the same order as the quote-table popup, but under ids of its own.
MenuItemDef MultiStockPopup() {
    return TextPopup("６．多股同列", "1;0;CUR RHF;多股同列",
                     {{ID_STOCKS_OWN_LIST, "１．自选股"},
                      {ID_STOCKS_CLASS, "２．分类股"},
                      {ID_STOCKS_BLOCK, "３．板块股"},
                      {ID_STOCKS_COMMODITY_ORDER, "４．商品顺序"}});
}

// Entry n is page n + 96. Entry 5, ID_TEXT_PAGE_101, is also what the F11 accelerator sends.
MenuItemDef TextPagesPopup() {
    return TextPopup("７．信息公告", "1;0;CUR RHF;信息公告",
                     {{ID_TEXT_PAGE_97, "１．上海证交所信息"},
                      {ID_TEXT_PAGE_98, "２．深圳证交所信息"},
                      {ID_TEXT_PAGE_99, "３．财经新闻"},
                      {ID_TEXT_PAGE_100, "４．券商信息"},
                      {ID_TEXT_PAGE_101, "５．公告信息"},
                      {ID_TEXT_PAGE_102, "６．紧急公告"}});
}

// The top level follows the rule of the nested ones: its head is item 0, so the seven popups stand
// at indexes 1 to 7 and match the numbers in their texts.
MenuDef TextMenu() {
    return MenuDef{IDR_TEXT_MENU,
                   {ListHead("1;0;CUR RHF;股票分析"), IndexPagesPopup(), QuoteTablesPopup(), RankingsPopup(),
                    IntradayPopup(), KLinePopup(), MultiStockPopup(), TextPagesPopup()}};
}

// ---- Accelerators -----------------------------------------------------------

std::vector<AccelDef> MainAccelerators() {
    // FVIRTKEY makes the second field a virtual-key code and not a character; the other flags are
    // modifiers that must be held. The first row is Ctrl+Shift+Alt+Home, the second F11 alone. No
    // menu built here carries ID_SEND_NOTICE, so this row is its only binding in these tables.
    return {
        {FVIRTKEY | FCONTROL | FSHIFT | FALT, VK_HOME, ID_SEND_NOTICE},
        {FVIRTKEY, VK_F11, ID_TEXT_PAGE_101},
    };
}

// ---- Toolbar ----------------------------------------------------------------
// Icons are 16 x 15 character grids over one palette; '.' is transparent.

const std::map<char, Color>& IconPalette() {
    // Case matters in the letters: 'g' is green and 'G' is grey. The dot has no entry because it
    // leaves a cell unpainted. A letter used in a grid or as a label's ink needs a row here.
    static const std::map<char, Color> palette{
        {'k', RGB(0, 0, 0)},        // outlines and cross-hair
        {'b', RGB(0, 0, 160)},      // lines, arrows, minute periods
        {'r', RGB(192, 0, 0)},      // anchor points, day/week/month
        {'g', RGB(0, 128, 0)},      // tick period, Gann lines
        {'y', RGB(208, 144, 0)},    // golden-section levels
        {'c', RGB(200, 228, 255)},  // lens glass, rectangle fill
        {'w', RGB(255, 255, 255)},  // pointer fill
        {'n', RGB(128, 64, 0)},     // magnifier handle
        {'G', RGB(128, 128, 128)},  // guide lines
    };
    return palette;
}

// A hand-drawn icon under the id of its button, top row first, one letter per pixel. Nothing here
// checks the grid, so an edited row must keep its length and the picture its number of rows.
struct PictureIcon {
    UINT id = 0;
    std::vector<std::string> rows;
};

// Home steps back to the first item, End forward to the last: a bar with an
// arrow head pointing at it, as on a media player.
std::vector<std::string> FirstArrowRows() {
    return {
        "................",
        "................",
        "..bb......bbb...",
        "..bb.....bbbb...",
        "..bb....bbbbb...",
        "..bb...bbbbbb...",
        "..bb..bbbbbbb...",
        "..bb.bbbbbbbb...",
        "..bb..bbbbbbb...",
        "..bb...bbbbbb...",
        "..bb....bbbbb...",
        "..bb.....bbbb...",
        "..bb......bbb...",
        "................",
        "................",
    };
}

// Works on its own copy and reverses each row while leaving the order of the rows alone, which
// flips the picture left to right: "..bb......bbb..." turns into "...bbb......bb..". The End
// button thus follows any change to the Home picture.
std::vector<std::string> Mirrored(std::vector<std::string> rows) {
    for (std::string& row : rows) std::reverse(row.begin(), row.end());
    return rows;
}

// The order of entries does not matter, because MainToolbar files each icon under its id and sets
// the button order itself. Should an id occur twice, the later picture replaces the earlier one.
const std::vector<PictureIcon>& PictureIcons() {
    static const std::vector<PictureIcon> icons{
        {ID_ZOOM_PANE,
         {
             "................",
             "....kkkkk.......",
             "...kccccck......",
             "..kcccbccck.....",
             "..kcccbccck.....",
             "..kcbbbbbck.....",
             "..kcccbccck.....",
             "..kcccbccck.....",
             "...kccccck......",
             "....kkkkknn.....",
             ".........nnn....",
             "..........nnn...",
             "...........nnn..",
             "............nnn.",
             ".............nn.",
         }},
        {ID_PAGE_HOME, FirstArrowRows()},
        {ID_PAGE_END, Mirrored(FirstArrowRows())},
        {ID_DRAW_LINE,
         {
             "................",
             "............rrr.",
             "............rrr.",
             "............rrr.",
             "...........b....",
             "..........b.....",
             ".........b......",
             "........b.......",
             ".......b........",
             "......b.........",
             ".....b..........",
             "....b...........",
             ".rrr............",
             ".rrr............",
             ".rrr............",
         }},
        {ID_DRAW_RECTANGLE,
         {
             "................",
             "................",
             "................",
             "..bbbbbbbbbbbb..",
             "..bccccccccccb..",
             "..bccccccccccb..",
             "..bccccccccccb..",
             "..bccccccccccb..",
             "..bccccccccccb..",
             "..bccccccccccb..",
             "..bccccccccccb..",
             "..bbbbbbbbbbbb..",
             "................",
             "................",
             "................",
         }},
        {ID_DRAW_PARALLEL,
         {
             "................",
             "..............b.",
             "............bb..",
             "..........bb....",
             "........bb......",
             "......bb........",
             "....bb........b.",
             "..bb........bb..",
             ".b........bb....",
             "........bb......",
             "......bb........",
             "....bb..........",
             "..bb............",
             ".b..............",
             "................",
         }},
        {ID_DRAW_GOLDEN,
         {
             "................",
             ".yyyyyyyyyyyyby.",
             "............b...",
             "...........b....",
             "..........b.....",
             ".........b......",
             ".rr..rr.brr..rr.",
             "........b.......",
             ".......b........",
             ".rr..rb..rr..rr.",
             ".....b..........",
             "....b...........",
             "...b............",
             ".ybyyyyyyyyyyyy.",
             "................",
         }},
        {ID_DRAW_GANN,
         {
             "................",
             "....g..g.....r..",
             "....g..g....r...",
             "....g.g....r....",
             "...g..g...r.....",
             "...g.g...r......",
             "...g.g..r.......",
             "...gg..r.....gg.",
             "..g.g.r....gg...",
             "..gg.r...gg.....",
             "..ggr..gg...ggg.",
             "..gr.gg.gggg....",
             ".grggggg........",
             ".rgg............",
             "................",
         }},
        {ID_DRAW_SPEED_LINES,
         {
             "................",
             "..............b.",
             ".............bG.",
             "............b...",
             "...........b..G.",
             "..........b...r.",
             ".........b..rrG.",
             ".......bb.rr....",
             "......b..r....G.",
             ".....b.rr....rr.",
             "....b.r...rrrG..",
             "...brrrrrr......",
             "..brrr........G.",
             ".br.............",
             "................",
         }},
        // Handled nowhere yet, so it shows disabled: a plain pointer.
        {ID_TOOLBAR_SPARE,
         {
             "................",
             "...k............",
             "...kk...........",
             "...kwk..........",
             "...kwwk.........",
             "...kwwwk........",
             "...kwwwwk.......",
             "...kwwwwwk......",
             "...kwwwwwwk.....",
             "...kwwwkkkkk....",
             "...kwwk.........",
             "...kwk.kwk......",
             "...kk..kwk......",
             "...k....kwk.....",
             ".........kk.....",
         }},
        {ID_CROSS_HAIR,
         {
             "................",
             ".......k........",
             ".......k........",
             ".......k........",
             ".......k........",
             "......rrr.......",
             ".....r...r......",
             ".kkkkr.r.rkkkk..",
             ".....r...r......",
             "......rrr.......",
             ".......k........",
             ".......k........",
             ".......k........",
             ".......k........",
             "................",
         }},
    };
    return icons;
}

// Period buttons show their period as a label: minutes as digits, the tick
// period as T, day, week and month as the characters of their menu texts.
using Glyph = std::vector<std::string>;  // 'k' marks ink

// Digits are 4 columns wide and 7 rows high, the T is 5 by 7, and the three characters are 10 rows
// high with widths of 7, 10 and 8. All rows of a glyph must be equally long, since LabelIcon takes
// the width from the first. These are ordinary globals filled before main, so RegisterAppResources
// must not be called from another file's static initialiser, where they might still be empty.
const Glyph kDigit0{".kk.", "k..k", "k..k", "k..k", "k..k", "k..k", ".kk."};
const Glyph kDigit1{"..k.", ".kk.", "..k.", "..k.", "..k.", "..k.", ".kkk"};
const Glyph kDigit2{".kk.", "k..k", "...k", "..k.", ".k..", "k...", "kkkk"};
const Glyph kDigit3{"kkk.", "...k", "...k", ".kk.", "...k", "...k", "kkk."};
const Glyph kDigit5{"kkkk", "k...", "kkk.", "...k", "...k", "k..k", ".kk."};
const Glyph kDigit6{".kk.", "k...", "k...", "kkk.", "k..k", "k..k", ".kk."};
const Glyph kLetterT{"kkkkk", "..k..", "..k..", "..k..", "..k..", "..k..", "..k.."};
const Glyph kDay{
    "kkkkkkk", "k.....k", "k.....k", "k.....k", "kkkkkkk",
    "k.....k", "k.....k", "k.....k", "k.....k", "kkkkkkk",
};
const Glyph kWeek{
    ".kkkkkkkkk", ".k..kkk..k", ".k...k...k", ".k.kkkkk.k", ".k.......k",
    ".k..kkk..k", ".k..k.k..k", ".k..kkk..k", ".k.......k", "k.......kk",
};
const Glyph kMonth{
    ".kkkkkkk", ".k.....k", ".k.....k", ".kkkkkkk", ".k.....k",
    ".k.....k", ".kkkkkkk", ".k.....k", "k......k", "k....kkk",
};

// The picture of one period button: glyphs drawn from left to right, all in one palette letter.
// The pointers refer to the global glyphs above, which outlive every label.
struct PeriodLabel {
    UINT id = 0;
    std::vector<const Glyph*> glyphs;
    char ink = 'b';
};

// Holds one row for each of the eleven rows of PeriodCommands, matched by id. The longer intraday
// periods are labelled in minutes, 60 and 120, although their menu texts speak of one and two
// hours.
const std::vector<PeriodLabel>& PeriodLabels() {
    static const std::vector<PeriodLabel> labels{
        {ID_PERIOD_TICK, {&kLetterT}, 'g'},
        {ID_PERIOD_1MIN, {&kDigit1}, 'b'},
        {ID_PERIOD_3MIN, {&kDigit3}, 'b'},
        {ID_PERIOD_5MIN, {&kDigit5}, 'b'},
        {ID_PERIOD_15MIN, {&kDigit1, &kDigit5}, 'b'},
        {ID_PERIOD_30MIN, {&kDigit3, &kDigit0}, 'b'},
        {ID_PERIOD_60MIN, {&kDigit6, &kDigit0}, 'b'},
        {ID_PERIOD_120MIN, {&kDigit1, &kDigit2, &kDigit0}, 'b'},
        {ID_PERIOD_DAY, {&kDay}, 'r'},
        {ID_PERIOD_WEEK, {&kWeek}, 'r'},
        {ID_PERIOD_MONTH, {&kMonth}, 'r'},
    };
    return labels;
}

// The size of the canvas that LabelIcon draws on; it has to agree with the hand-drawn grids, which
// are 16 x 15 as well.
constexpr int kIconWidth = 16;
constexpr int kIconHeight = 15;

// The glyphs side by side with one blank column between, centred.
IconDef LabelIcon(const PeriodLabel& label) {
    // Starts at -1 because the loop adds a gap after each glyph and the last gap is not wanted.
    // "15" gives -1 + 5 + 5 = 9 columns and "120" gives 14. The sum must stay within 16: four
    // digits would need 19 and fall outside the rows, and nothing below clips them.
    int width = -1;
    for (const Glyph* glyph : label.glyphs) width += int(glyph->front().size()) + 1;
    std::vector<std::string> rows(kIconHeight, std::string(kIconWidth, '.'));
    // Integer division puts an odd spare column on the right: "15" leaves 7 free columns, 3 on the
    // left and 4 on the right.
    int left = (kIconWidth - width) / 2;
    for (const Glyph* glyph : label.glyphs) {
        // Each glyph is centred by its own height. A digit starts at row (15 - 7) / 2 = 4 and a
        // ten-row character at row 2.
        const int top = (kIconHeight - int(glyph->size())) / 2;
        for (std::size_t y = 0; y < glyph->size(); ++y) {
            const std::string& line = (*glyph)[y];
            for (std::size_t x = 0; x < line.size(); ++x) {
                // The glyph serves only as a mask: its 'k' is replaced by the label's ink letter,
                // which the palette then turns into a colour. Dots are skipped and stay
                // transparent.
                if (line[x] != '.') rows[top + y][left + x] = label.ink;
            }
        }
        // Advances by the same step that was used for the width, glyph plus one blank column. The
        // digits of "120" therefore start at columns 1, 6 and 11 and end at 14.
        left += int(glyph->front().size()) + 1;
    }
    return IconDef{std::move(rows), IconPalette()};
}


// Ids stand in button order, with a 0 between groups: zoom, Home and End, the periods, the drawing
// tools, then the spare button and the cross-hair. That makes 22 buttons and four zeros.
ToolbarDef MainToolbar() {
    ToolbarDef toolbar{IDR_TOOLBAR,
                       {ID_ZOOM_PANE, 0, ID_PAGE_HOME, ID_PAGE_END, 0},
                       {}};
    // Buttons follow the command tables, so the toolbar shows periods and tools in the order of
    // their menus.
    for (const CommandText& period : PeriodCommands()) toolbar.buttons.push_back(period.id);
    toolbar.buttons.push_back(0);
    for (const CommandText& tool : DrawingCommands()) toolbar.buttons.push_back(tool.id);
    toolbar.buttons.insert(toolbar.buttons.end(), {0, ID_TOOLBAR_SPARE, ID_CROSS_HAIR});
    // Icons are stored by id, apart from the button list. The eleven pictures and eleven labels
    // together cover the 22 buttons; a button added above needs an entry in one of the two tables.
    for (const PictureIcon& icon : PictureIcons()) toolbar.icons[icon.id] = IconDef{icon.rows, IconPalette()};
    for (const PeriodLabel& label : PeriodLabels()) toolbar.icons[label.id] = LabelIcon(label);
    return toolbar;
}

// ---- Strings ----------------------------------------------------------------

const std::vector<CommandPrompt>& CommandPrompts() {
    // Prompts with wording of their own. Layouts, periods, indicators and drawing tools are left
    // out because RegisterPrompts derives theirs; no command is named in both places, so neither
    // registration replaces the other.
    static const std::vector<CommandPrompt> prompts{
        {ID_LOGIN_SERVER, "连接行情服务器并登录\n登录服务器"},
        {ID_DISCONNECT_SERVER, "断开与行情服务器的连接\n断开服务器"},
        {ID_SERVER_ADDRESS, "修改行情服务器的地址列表\n修改服务器地址"},
        {ID_PROXY_SETTINGS, "设置访问服务器所经过的代理服务器\n设置代理服务器"},
        {ID_DOWNLOAD_DATA, "从服务器下载盘后数据\n盘后数据下载"},
        {ID_FILE_PRINT, "打印当前页面\n打印"},
        {ID_APP_EXIT, "退出本系统\n退出系统"},
        {ID_ABOUT_SYSTEM, "显示本系统的版本信息\n关于系统"},
        {ID_OPEN_MAKER_SITE, "访问瀚鸥财讯网站\n瀚鸥财讯"},
        {ID_NEWS_LIST, "显示全部新闻标题\n新闻列表"},
        {ID_NEWS_SUPPLEMENT, "向服务器补充一段时间内的新闻标题\n新闻补充"},
        {ID_NEWS_FIND, "按关键字查找新闻标题\n新闻查找"},
        {ID_SCREEN_SPLIT, "重新划分屏幕上的窗口\n屏幕划分"},
        {ID_LOAD_SCREEN, "从屏幕文件读取窗口布局\n读取屏幕"},
        {ID_SAVE_SCREEN, "把当前窗口布局保存到屏幕文件\n保存屏幕"},
        {ID_ZOOM_PANE, "放大当前窗口，再按一次恢复\n窗口放大"},
        {ID_STOCK_MENU, "在当前窗口中按菜单选择股票分析页面\n股票菜单"},
        {ID_WINDOW_RESTORE, "把主窗口恢复到正常大小\n还原"},
        {ID_WINDOW_MINIMIZE, "把主窗口缩小为图标\n最小化"},
        {ID_WINDOW_MAXIMIZE, "把主窗口放到最大\n最大化"},
        {ID_LAYOUT_SETTINGS, "编辑自定版面\n版面设置"},
        {ID_HEADING_SETTINGS, "编辑报价表的抬头\n抬头设置"},
        {ID_SET_OWN_LIST, "编辑自选股\n设定自选股"},
        {ID_SET_BLOCKS, "编辑板块股\n设定板块股"},
        {ID_SCHEME_DEFAULT, "使用系统缺省的颜色\n系统缺省"},
        {ID_SCHEME_1, "使用颜色方案一\n方案一"},
        {ID_SCHEME_2, "使用颜色方案二\n方案二"},
        {ID_SCHEME_3, "使用颜色方案三\n方案三"},
        {ID_COLOR_SETTINGS, "修改当前的颜色\n颜色设置"},
        {ID_COLOR_SAVE, "把当前的颜色保存为颜色文件\n颜色保存"},
        {ID_STOCK_MODE, "键入的代码按股票代码或期货代码查找\n股票模式"},
        {ID_SHOW_CODE_LIST, "键入代码时弹出匹配的代码列表\n代码列表"},
        {ID_PAGE_BACK, "返回前一个页面\n后退"},
        {ID_PAGE_UP, "向前翻页\n上翻页"},
        {ID_PAGE_DOWN, "向后翻页\n下翻页"},
        {ID_PAGE_HOME, "前一个指数或排名页面\n向前 (Home)"},
        {ID_PAGE_END, "后一个指数或排名页面\n向后 (End)"},
        {ID_SWITCH_TICK_DAY, "在走势图与K线图之间切换\nTick/日线切换"},
        {ID_SWITCH_PERIOD, "切换分析周期\n分析周期切换"},
        {ID_CROSS_HAIR, "显示或隐藏十字光标\n十字光标"},
        {ID_ARBITRAGE_CHART, "设置两个品种的比价或价差图\n比价分析"},
        {ID_ADD_TO_OWN_LIST, "把光标所在行的品种加入自选\n添加到自选"},
    };
    return prompts;
}

// Derives prompts for commands that need no sentence of their own: the prefix and menu text go to
// the status bar, the bare menu text to the tool tip. The five-minute period, for example, gets
// "分析周期：5分钟", a line break and "5分钟".
void RegisterPrompts(const std::vector<CommandText>& commands, const std::string& prefix) {
    for (const CommandText& command : commands) {
        // The sum starts with a std::string, so each + joins text; two bare char pointers could
        // not be added.
        RegisterString(command.id, prefix + command.text + "\n" + command.text);
    }
}

// Registers the fixed strings first, then the written prompts, then the derived ones.
void RegisterStrings() {
    RegisterString(IDS_APP_TITLE, "瀚鸥财讯原油版");
    RegisterString(IDS_IDLE_MESSAGE, "就绪");
    RegisterString(ID_INDICATOR_CLOCK, "20:30:30");
    RegisterString(ID_INDICATOR_RECEIVE, "1234567890");
    RegisterString(ID_INDICATOR_CONNECTION, "1234567890");
    for (const CommandPrompt& prompt : CommandPrompts()) RegisterString(prompt.id, prompt.prompt);
    // The grouping matters only for the menu's separators, so each group is registered with the
    // same prefix.
    for (const auto& group : LayoutGroups()) RegisterPrompts(group, "打开自定版面：");
    RegisterPrompts(PeriodCommands(), "分析周期：");
    RegisterPrompts(IndicatorCommands(), "技术指标：");
    RegisterPrompts(DrawingCommands(), "画线：");
}

}  // namespace

// Builds each menu, the accelerators and the toolbar as temporaries and passes them on in turn. Of
// the tables, only the function-local statics and the globals stay behind in this code.
void RegisterAppResources() {
    RegisterMenu(MainMenu());
    RegisterMenu(PagePopup());
    RegisterMenu(QuotePopup());
    RegisterMenu(TextMenu());
    RegisterAccelerators(IDR_MAINFRAME, MainAccelerators());
    RegisterToolbar(MainToolbar());
    RegisterStrings();
    // The dialog templates come in through resource/DialogTemplates.h; calling their registration
    // here lets the program set up both with a single call.
    RegisterDialogTemplates();
}
