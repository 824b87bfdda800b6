#pragma once
// Identifiers of the program's resources: menus, toolbar, accelerators,
// strings, status panes and every command the frame and the pages handle.
// The numbers are fixed: screen files, settings and scripts (`command ID`)
// name commands by number, so never renumber one.

#include "platform/Types.h"

// ---- Resources -------------------------------------------------------------

constexpr platform::UINT IDR_MAINFRAME = 2;      // main menu, accelerator table and frame icon
constexpr platform::UINT IDR_PAGE_POPUP = 120;   // right-button menu of chart pages (popup kind 0)
constexpr platform::UINT IDR_TEXT_MENU = 130;    // stock-market pages shown by the menu page
constexpr platform::UINT IDR_TOOLBAR = 195;
constexpr platform::UINT IDR_QUOTE_POPUP = 209;  // right-button menu of quote tables (popup kind 1)

// ---- Strings ---------------------------------------------------------------

constexpr platform::UINT IDS_APP_TITLE = 57344;
constexpr platform::UINT IDS_IDLE_MESSAGE = 57345;  // message pane text when nothing is going on

// ---- Status panes ----------------------------------------------------------
// Their strings only size the panes; the frame sets the real texts.

constexpr platform::UINT ID_INDICATOR_CLOCK = 59142;
constexpr platform::UINT ID_INDICATOR_RECEIVE = 59143;     // "接收: %ld"
constexpr platform::UINT ID_INDICATOR_CONNECTION = 59144;  // connection state and keyboard entry
constexpr platform::UINT ID_INDICATOR_FIRST = 59142;       // 59142..59147 are always enabled
constexpr platform::UINT ID_INDICATOR_LAST = 59147;

// ---- Framework commands ----------------------------------------------------

constexpr platform::UINT ID_FILE_NEW = 57600;
constexpr platform::UINT ID_FILE_OPEN = 57601;
constexpr platform::UINT ID_FILE_PRINT = 57607;
constexpr platform::UINT ID_APP_EXIT = 57665;

// Frame window states (the frame enables each unless already in that state).
constexpr platform::UINT ID_WINDOW_SIZE = 61184;  // does nothing; enabled unless maximised
constexpr platform::UINT ID_WINDOW_MOVE = 61185;  // does nothing; enabled unless maximised
constexpr platform::UINT ID_WINDOW_MINIMIZE = 61186;
constexpr platform::UINT ID_WINDOW_MAXIMIZE = 61187;
constexpr platform::UINT ID_WINDOW_RESTORE = 61202;

// ---- Session and system ----------------------------------------------------

constexpr platform::UINT ID_LOGIN_SERVER = 32771;
constexpr platform::UINT ID_DISCONNECT_SERVER = 32772;
constexpr platform::UINT ID_SERVER_ADDRESS = 32799;
constexpr platform::UINT ID_SEND_NOTICE = 32908;  // hidden: Ctrl+Shift+Alt+Home only
constexpr platform::UINT ID_PROXY_SETTINGS = 32969;
constexpr platform::UINT ID_ABOUT_SYSTEM = 32913;
constexpr platform::UINT ID_OPEN_MAKER_SITE = 32915;
constexpr platform::UINT ID_DOWNLOAD_DATA = 32897;

// Handled by the frame as doing nothing; kept out of every menu.
constexpr platform::UINT ID_RESERVED_32778 = 32778;
constexpr platform::UINT ID_TRADE = 32860;
constexpr platform::UINT ID_RESERVED_32861 = 32861;

// ---- Screens and panes -----------------------------------------------------

constexpr platform::UINT ID_SCREEN_SPLIT = 32931;
constexpr platform::UINT ID_ZOOM_PANE = 32933;
constexpr platform::UINT ID_SAVE_SCREEN = 32943;
constexpr platform::UINT ID_LOAD_SCREEN = 32944;

// ---- Settings --------------------------------------------------------------

constexpr platform::UINT ID_SET_OWN_LIST = 32800;
constexpr platform::UINT ID_SET_BLOCKS = 32801;
constexpr platform::UINT ID_STOCK_MODE = 32902;      // also F9 and the space bar
constexpr platform::UINT ID_SHOW_CODE_LIST = 32909;  // code list pops up while typing
constexpr platform::UINT ID_HEADING_SETTINGS = 32935;
constexpr platform::UINT ID_SELECT_INDICATOR = 32957;
constexpr platform::UINT ID_LAYOUT_SETTINGS = 32958;
constexpr platform::UINT ID_TOGGLE_DECIMAL_UNDERLINE = 32973;  // [Setup] "小数划线"
constexpr platform::UINT ID_TOGGLE_LINKED_PANES = 32974;       // [Setup] "窗口联动"
constexpr platform::UINT ID_TOGGLE_INDEX_BAR = 32975;          // [Setup] "指数条", after a restart
constexpr platform::UINT ID_COLOR_SETTINGS = 33007;
constexpr platform::UINT ID_COLOR_SAVE = 33008;
constexpr platform::UINT ID_SCHEME_DEFAULT = 33037;  // default.clr
constexpr platform::UINT ID_SCHEME_1 = 33038;        // black.clr
constexpr platform::UINT ID_SCHEME_2 = 33039;        // white.clr
constexpr platform::UINT ID_SCHEME_3 = 33040;        // INTALNATION.clr

// ---- Crude-oil menu: custom layouts by their place in [自定版面] -------------

constexpr platform::UINT ID_LAYOUT_LONDON_CRUDE = 33050;        // layout 1
constexpr platform::UINT ID_LAYOUT_NEW_YORK_CRUDE = 33051;      // layout 2
constexpr platform::UINT ID_LAYOUT_OWN = 33052;                 // layout 0
constexpr platform::UINT ID_LAYOUT_CRUDE_SPOT = 33053;          // layout 3
constexpr platform::UINT ID_LAYOUT_INDONESIA_SPOT = 33054;      // layout 4
constexpr platform::UINT ID_LAYOUT_MALAYSIA_SPOT = 33055;       // layout 5
constexpr platform::UINT ID_LAYOUT_NORTH_AMERICA_SPOT = 33056;  // layout 6
constexpr platform::UINT ID_LAYOUT_EUROPE_SPOT = 33057;         // layout 7
constexpr platform::UINT ID_LAYOUT_WEST_COAST_SPOT = 33058;     // layout 8
constexpr platform::UINT ID_LAYOUT_API_FLASH = 33060;           // layout 21
constexpr platform::UINT ID_LAYOUT_CRUDE_API = 33061;           // layout 22
constexpr platform::UINT ID_LAYOUT_MOGAS_API = 33062;           // layout 23
constexpr platform::UINT ID_LAYOUT_REF_API = 33063;             // layout 24
constexpr platform::UINT ID_LAYOUT_LPG_SPOT = 33064;            // layout 9
constexpr platform::UINT ID_LAYOUT_GASOLINE_SPOT = 33065;       // layout 10
constexpr platform::UINT ID_LAYOUT_JET_FUEL_SPOT = 33066;       // layout 11
constexpr platform::UINT ID_LAYOUT_DIESEL_SPOT = 33067;         // layout 12
constexpr platform::UINT ID_LAYOUT_BUNKER_SPOT = 33068;         // layout 13
constexpr platform::UINT ID_LAYOUT_NAPHTHA_SPOT = 33069;        // layout 14
constexpr platform::UINT ID_LAYOUT_HEATING_OIL = 33070;         // layout 15
constexpr platform::UINT ID_LAYOUT_GASOIL_SPOT = 33071;         // layout 16
constexpr platform::UINT ID_LAYOUT_STRAIGHT_RUN_SPOT = 33072;   // layout 17
constexpr platform::UINT ID_LAYOUT_LOW_DISTILLATE_FUEL = 33073; // layout 18
constexpr platform::UINT ID_LAYOUT_FUEL_OIL_SPOT = 33074;       // layout 19
constexpr platform::UINT ID_LAYOUT_SINGAPORE_FUEL_OIL = 33075;  // layout 20

// Futures pages without a menu entry in this edition.
constexpr platform::UINT ID_FUTURES_MARKET_10 = 32951;  // kind 32882, market byte 0x10
constexpr platform::UINT ID_FUTURES_MARKET_32 = 32952;  // market byte 0x32
constexpr platform::UINT ID_FUTURES_MARKET_30 = 32956;  // market byte 0x30
constexpr platform::UINT ID_PICK_LAYOUT = 32959;
constexpr platform::UINT ID_PICK_EXCHANGE = 32960;
constexpr platform::UINT ID_FUTURES_FIXED_LIST = 33009;  // kind 32884, param 0x700
constexpr platform::UINT ID_INTRADAY_TREND = 33011;      // kind 112: no page class, shows nothing
constexpr platform::UINT ID_ARBITRAGE_CHART = 32997;     // ratio and spread chart set-up
constexpr platform::UINT ID_ADD_TO_OWN_LIST = 33046;

// ---- News ------------------------------------------------------------------

constexpr platform::UINT ID_NEWS_LIST = 699;              // every category
constexpr platform::UINT ID_NEWS_CONFIGURED_FIRST = 700;  // KmNews.cfg commands in file order
constexpr platform::UINT ID_NEWS_LAST = 799;
constexpr platform::UINT ID_NEWS_SUPPLEMENT = 33003;
constexpr platform::UINT ID_NEWS_FIND = 33043;
constexpr platform::UINT ID_NEWS_TEXT_PREVIOUS = 32999;  // plain-text news window
constexpr platform::UINT ID_NEWS_TEXT_NEXT = 33000;
constexpr platform::UINT ID_NEWS_TEXT_FONT = 33002;
constexpr platform::UINT ID_NEWS_HTML_PREVIOUS = 33048;  // HTML news window
constexpr platform::UINT ID_NEWS_HTML_NEXT = 33049;

// ---- Page commands (routed to the active page first) -----------------------

constexpr platform::UINT ID_PAGE_BACK = 32896;  // Escape
constexpr platform::UINT ID_PAGE_UP = 32903;
constexpr platform::UINT ID_PAGE_DOWN = 32904;
constexpr platform::UINT ID_PAGE_HOME = 32905;
constexpr platform::UINT ID_PAGE_END = 32906;
constexpr platform::UINT ID_SWITCH_TICK_DAY = 32910;  // F5
constexpr platform::UINT ID_SWITCH_PERIOD = 32911;    // F8
constexpr platform::UINT ID_PAGE_F10 = 32912;
constexpr platform::UINT ID_OPEN_SELECTED_1 = 32940;
constexpr platform::UINT ID_OPEN_SELECTED_2 = 32941;
constexpr platform::UINT ID_OPEN_SELECTED_3 = 32963;
constexpr platform::UINT ID_OPEN_SELECTED_4 = 32964;
constexpr platform::UINT ID_OPEN_SELECTED_5 = 32965;
constexpr platform::UINT ID_OPEN_SELECTED_6 = 32966;
constexpr platform::UINT ID_TECH_OBV_KEY = 33013;  // same key as ID_TECH_OBV
constexpr platform::UINT ID_CROSS_HAIR = 33042;
// On the toolbar but handled nowhere, so the frame keeps it disabled.
constexpr platform::UINT ID_TOOLBAR_SPARE = 32929;

// Analysis periods (global period value in the comment).
constexpr platform::UINT ID_PERIOD_DAY = 32979;     // 8
constexpr platform::UINT ID_PERIOD_WEEK = 32980;    // 9
constexpr platform::UINT ID_PERIOD_MONTH = 32981;   // 10
constexpr platform::UINT ID_PERIOD_5MIN = 32982;    // 3
constexpr platform::UINT ID_PERIOD_15MIN = 32983;   // 4
constexpr platform::UINT ID_PERIOD_30MIN = 32984;   // 5
constexpr platform::UINT ID_PERIOD_60MIN = 32986;   // 6
constexpr platform::UINT ID_PERIOD_1MIN = 32987;    // 1
constexpr platform::UINT ID_PERIOD_3MIN = 32988;    // 2
constexpr platform::UINT ID_PERIOD_120MIN = 32990;  // 7
constexpr platform::UINT ID_PERIOD_TICK = 32992;    // 0

// Indicators; the page gets Home with key flags 1..20 in this order.
constexpr platform::UINT ID_TECH_MACD = 33017;
constexpr platform::UINT ID_TECH_DMI = 33018;
constexpr platform::UINT ID_TECH_DMA = 33019;
constexpr platform::UINT ID_TECH_EXPMA = 33020;
constexpr platform::UINT ID_TECH_TRIX = 33021;
constexpr platform::UINT ID_TECH_BRAR = 33022;
constexpr platform::UINT ID_TECH_CR = 33023;
constexpr platform::UINT ID_TECH_VR = 33024;
constexpr platform::UINT ID_TECH_OBV = 33025;
constexpr platform::UINT ID_TECH_ASI = 33026;
constexpr platform::UINT ID_TECH_EMV = 33027;
constexpr platform::UINT ID_TECH_WVAD = 33028;
constexpr platform::UINT ID_TECH_RSI = 33029;
constexpr platform::UINT ID_TECH_WR = 33030;
constexpr platform::UINT ID_TECH_SAR = 33031;
constexpr platform::UINT ID_TECH_KDJ = 33032;
constexpr platform::UINT ID_TECH_CCI = 33033;
constexpr platform::UINT ID_TECH_ROC = 33034;
constexpr platform::UINT ID_TECH_MIKE = 33035;
constexpr platform::UINT ID_TECH_BOLL = 33036;

// Drawing tools (tool number in the comment).
constexpr platform::UINT ID_DRAW_LINE = 32923;         // 1
constexpr platform::UINT ID_DRAW_RECTANGLE = 32924;    // 7
constexpr platform::UINT ID_DRAW_PARALLEL = 32925;     // 5
constexpr platform::UINT ID_DRAW_GOLDEN = 32926;       // 2
constexpr platform::UINT ID_DRAW_GANN = 32927;         // 6
constexpr platform::UINT ID_DRAW_SPEED_LINES = 32993;  // 8

// ---- Stock-market pages (items of the text menu) ---------------------------

// Index pages, by page kind.
constexpr platform::UINT ID_INDEX_PAGE_16 = 32777;
constexpr platform::UINT ID_INDEX_PAGE_17 = 32779;
constexpr platform::UINT ID_INDEX_PAGE_18 = 32780;
constexpr platform::UINT ID_INDEX_PAGE_19 = 32781;
constexpr platform::UINT ID_INDEX_PAGE_20 = 32782;
constexpr platform::UINT ID_INDEX_PAGE_21 = 32773;
constexpr platform::UINT ID_INDEX_PAGE_22 = 32774;
constexpr platform::UINT ID_INDEX_PAGE_23 = 32775;
constexpr platform::UINT ID_INDEX_PAGE_24 = 32776;
constexpr platform::UINT ID_INDEX_PAGE_25 = 32802;
constexpr platform::UINT ID_INDEX_PAGE_26 = 32805;
constexpr platform::UINT ID_INDEX_PAGE_27 = 32806;
constexpr platform::UINT ID_INDEX_PAGE_28 = 32807;
constexpr platform::UINT ID_INDEX_PAGE_29 = 32808;
constexpr platform::UINT ID_INDEX_PAGE_30 = 32809;
constexpr platform::UINT ID_INDEX_PAGE_31 = 32810;
constexpr platform::UINT ID_INDEX_PAGE_32 = 32811;
constexpr platform::UINT ID_INDEX_PAGE_33 = 32812;
constexpr platform::UINT ID_INDEX_PAGE_34 = 32895;

// Quote tables (kind 114) and stock pages (kind 256).
constexpr platform::UINT ID_QUOTES_OWN_LIST = 32814;
constexpr platform::UINT ID_QUOTES_CLASS = 32815;
constexpr platform::UINT ID_QUOTES_COMMODITY_ORDER = 32817;
constexpr platform::UINT ID_QUOTES_BLOCK = 32818;
constexpr platform::UINT ID_STOCKS_OWN_LIST = 32854;
constexpr platform::UINT ID_STOCKS_CLASS = 32855;
constexpr platform::UINT ID_STOCKS_BLOCK = 32856;
constexpr platform::UINT ID_STOCKS_COMMODITY_ORDER = 32857;

// Rankings (kind 272), by param 320..330.
constexpr platform::UINT ID_RANKING_320 = 32858;
constexpr platform::UINT ID_RANKING_321 = 32859;
constexpr platform::UINT ID_RANKING_322 = 32785;
constexpr platform::UINT ID_RANKING_323 = 32786;
constexpr platform::UINT ID_RANKING_324 = 32787;
constexpr platform::UINT ID_RANKING_325 = 32788;
constexpr platform::UINT ID_RANKING_326 = 32789;
constexpr platform::UINT ID_RANKING_327 = 32791;
constexpr platform::UINT ID_RANKING_328 = 32792;
constexpr platform::UINT ID_RANKING_329 = 32793;
constexpr platform::UINT ID_RANKING_330 = 32794;

// Intraday pages (kind 96): three lower panels (param low byte 0x30..0x32) per list.
constexpr platform::UINT ID_INTRADAY_CLASS_FIRST = 32881;      // ..32883, chooser 0x100
constexpr platform::UINT ID_INTRADAY_OWN_LIST_FIRST = 32878;   // ..32880, chooser 0x8300
constexpr platform::UINT ID_INTRADAY_COMMODITY_FIRST = 32884;  // ..32886, chooser 0x8500
constexpr platform::UINT ID_INTRADAY_BLOCK_FIRST = 32887;      // ..32889, chooser 0x200

// K-line pages, periods 5, 15, 30, 60 minutes, day, week, month per list.
constexpr platform::UINT ID_KLINE_CLASS_5MIN = 32836;
constexpr platform::UINT ID_KLINE_CLASS_15MIN = 32837;
constexpr platform::UINT ID_KLINE_CLASS_30MIN = 32838;
constexpr platform::UINT ID_KLINE_CLASS_60MIN = 32899;
constexpr platform::UINT ID_KLINE_CLASS_DAY = 32839;
constexpr platform::UINT ID_KLINE_CLASS_WEEK = 32840;
constexpr platform::UINT ID_KLINE_CLASS_MONTH = 32841;
constexpr platform::UINT ID_KLINE_BLOCK_5MIN = 32842;
constexpr platform::UINT ID_KLINE_BLOCK_15MIN = 32843;
constexpr platform::UINT ID_KLINE_BLOCK_30MIN = 32844;
constexpr platform::UINT ID_KLINE_BLOCK_60MIN = 32900;
constexpr platform::UINT ID_KLINE_BLOCK_DAY = 32845;
constexpr platform::UINT ID_KLINE_BLOCK_WEEK = 32846;
constexpr platform::UINT ID_KLINE_BLOCK_MONTH = 32847;
constexpr platform::UINT ID_KLINE_OWN_LIST_5MIN = 32823;
constexpr platform::UINT ID_KLINE_OWN_LIST_15MIN = 32824;
constexpr platform::UINT ID_KLINE_OWN_LIST_30MIN = 32825;
constexpr platform::UINT ID_KLINE_OWN_LIST_60MIN = 32826;
constexpr platform::UINT ID_KLINE_OWN_LIST_DAY = 32827;
constexpr platform::UINT ID_KLINE_OWN_LIST_WEEK = 32828;
constexpr platform::UINT ID_KLINE_OWN_LIST_MONTH = 32829;
constexpr platform::UINT ID_BIG_KLINE_5MIN = 32830;  // kind 36, param 0x4xx
constexpr platform::UINT ID_BIG_KLINE_15MIN = 32831;
constexpr platform::UINT ID_BIG_KLINE_30MIN = 32832;
constexpr platform::UINT ID_BIG_KLINE_60MIN = 32898;
constexpr platform::UINT ID_BIG_KLINE_DAY = 32833;
constexpr platform::UINT ID_BIG_KLINE_WEEK = 32834;
constexpr platform::UINT ID_BIG_KLINE_MONTH = 32835;
constexpr platform::UINT ID_KLINE_COMMODITY_5MIN = 32848;
constexpr platform::UINT ID_KLINE_COMMODITY_15MIN = 32849;
constexpr platform::UINT ID_KLINE_COMMODITY_30MIN = 32850;
constexpr platform::UINT ID_KLINE_COMMODITY_60MIN = 32901;
constexpr platform::UINT ID_KLINE_COMMODITY_DAY = 32851;
constexpr platform::UINT ID_KLINE_COMMODITY_WEEK = 32852;
constexpr platform::UINT ID_KLINE_COMMODITY_MONTH = 32853;

// Text pages (kind 80), by param 97..102.
constexpr platform::UINT ID_TEXT_PAGE_97 = 32795;
constexpr platform::UINT ID_TEXT_PAGE_98 = 32796;
constexpr platform::UINT ID_TEXT_PAGE_99 = 32797;
constexpr platform::UINT ID_TEXT_PAGE_100 = 32894;
constexpr platform::UINT ID_TEXT_PAGE_101 = 32798;  // also F11
constexpr platform::UINT ID_TEXT_PAGE_102 = 32907;
constexpr platform::UINT ID_STOCK_MENU = 33120;  // the text menu as a page (kind 130) in the active pane
