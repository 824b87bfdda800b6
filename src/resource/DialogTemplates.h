#pragma once
// The program's dialog templates, in dialog units, and their ids.

#include "platform/Types.h"

constexpr platform::UINT IDD_ONLINE_STATUS = 102;   // "在线状况", modeless
constexpr platform::UINT IDD_LOGIN = 110;           // "系统登录"
constexpr platform::UINT IDD_MASTER_MESSAGE = 125;  // "主站消息", modeless
constexpr platform::UINT IDD_ABOUT = 193;           // "关于系统"
constexpr platform::UINT IDD_SCREEN_SPLIT = 206;    // "屏幕分割"
constexpr platform::UINT IDD_SELECT = 213;          // "请选择"
constexpr platform::UINT IDD_PROXY = 214;           // "代理服务器设置"
constexpr platform::UINT IDD_SERVER_ADDRESS = 238;  // "服务器地址修改"
constexpr platform::UINT IDD_DISCLAIMER = 239;      // "免责条款"
constexpr platform::UINT IDD_COLOR_SET = 247;       // "颜色设置"
constexpr platform::UINT IDD_NOTICE_INPUT = 1089;   // "通知消息输入"
constexpr platform::UINT IDD_BLOCK_STOCK = 157;     // "设定板块股"
constexpr platform::UINT IDD_MY_STOCK = 158;        // "设定用户自选股"
constexpr platform::UINT IDD_LAYOUT_SET = 210;      // "版面设定(挑选要显示的品种、抬头)"

// Control ids the templates share with their dialogs.
constexpr platform::UINT IDC_LOGIN_USER = 1007;
constexpr platform::UINT IDC_LOGIN_PASSWORD = 1008;
constexpr platform::UINT IDC_LOGIN_MODE = 1164;
constexpr platform::UINT IDC_LOGIN_PROGRESS = 1165;
constexpr platform::UINT IDC_LOGIN_PICTURE = 1166;
constexpr platform::UINT IDC_LOGIN_CONNECT = 1002;      // "登录"
constexpr platform::UINT IDC_LOGIN_SERVERS = 1001;      // "通讯设置"
constexpr platform::UINT IDC_LOGIN_DISCLAIMER = 1003;   // "免责条款"
constexpr platform::UINT IDC_SERVER_LIST = 1169;
constexpr platform::UINT IDC_SERVER_NAME = 1031;
constexpr platform::UINT IDC_SERVER_ADDRESS = 1168;
constexpr platform::UINT IDC_SERVER_ADD = 3;            // "增加"
constexpr platform::UINT IDC_SERVER_DELETE = 4;         // "删除"
constexpr platform::UINT IDC_DISCLAIMER_TEXT = 1030;
constexpr platform::UINT IDC_PROXY_USED = 1132;
constexpr platform::UINT IDC_PROXY_ADDRESS = 1134;
constexpr platform::UINT IDC_PROXY_PORT = 1135;
constexpr platform::UINT IDC_STATUS_FRAME = 1000;       // where the progress bar is painted
constexpr platform::UINT IDC_STATUS_TEXT = 1003;
constexpr platform::UINT IDC_MESSAGE_TEXT = 1002;
constexpr platform::UINT IDC_NOTICE_TEXT = 1002;
constexpr platform::UINT IDC_NOTICE_LOAD = 1001;        // "读 取"
constexpr platform::UINT IDC_NOTICE_SAVE = 1000;        // "保 存"
constexpr platform::UINT IDC_COLOR_LIST = 1006;
constexpr platform::UINT IDC_COLOR_CHOOSE = 1007;       // "颜色选择"
constexpr platform::UINT IDC_COLOR_SAMPLE = 1171;
constexpr platform::UINT IDC_SELECT_LIST = 1129;
constexpr platform::UINT IDC_SPLIT_ROW1 = 1030;
constexpr platform::UINT IDC_SPLIT_ROW2 = 1007;
constexpr platform::UINT IDC_SPLIT_ROW3 = 1013;
constexpr platform::UINT IDC_SPLIT_ROW4 = 1014;
// The layout dialog.
constexpr platform::UINT IDC_LAYOUT_EXCHANGES = 1027;
constexpr platform::UINT IDC_LAYOUT_CONTRACTS = 1124;
constexpr platform::UINT IDC_LAYOUT_SEARCH = 1022;
constexpr platform::UINT IDC_LAYOUT_BY_CODE = 1023;
constexpr platform::UINT IDC_LAYOUT_BY_PINYIN = 1024;
constexpr platform::UINT IDC_LAYOUT_NAMES = 1028;
constexpr platform::UINT IDC_LAYOUT_MEMBERS = 1125;
constexpr platform::UINT IDC_LAYOUT_DELETE_ALL = 1009;    // "删除全部品种"
constexpr platform::UINT IDC_LAYOUT_DELETE = 1031;        // "删除当前版面"
constexpr platform::UINT IDC_LAYOUT_SAVE = 1128;          // "保存设定"
constexpr platform::UINT IDC_LAYOUT_CLOSE = 1034;         // "关  闭"
constexpr platform::UINT IDC_LAYOUT_HEADINGS = 1122;
constexpr platform::UINT IDC_LAYOUT_NEW_NAME = 1123;
constexpr platform::UINT IDC_LAYOUT_NEW = 1029;           // "增加新版面"
constexpr platform::UINT IDC_LAYOUT_ADD = 1000;           // hidden "Add"
constexpr platform::UINT IDC_LAYOUT_IDLE = 1001;          // hidden "Button2"
// The own-list and block dialogs.
constexpr platform::UINT IDC_STOCK_SEARCH = 1022;
constexpr platform::UINT IDC_STOCK_BY_CODE = 1023;
constexpr platform::UINT IDC_STOCK_BY_PINYIN = 1024;
constexpr platform::UINT IDC_STOCK_ALL = 1007;
constexpr platform::UINT IDC_STOCK_MEMBERS = 1006;
constexpr platform::UINT IDC_STOCK_DELETE_ALL = 1009;     // "删除全部自选股"
constexpr platform::UINT IDC_STOCK_SAVE = 1008;
constexpr platform::UINT IDC_STOCK_CLOSE = 1034;          // "关  闭"
constexpr platform::UINT IDC_STOCK_ADD = 1000;            // hidden "Add"
constexpr platform::UINT IDC_STOCK_IDLE = 1001;           // hidden "Button2" (own list only)
constexpr platform::UINT IDC_BLOCK_NAMES = 1026;
constexpr platform::UINT IDC_BLOCK_NEW_NAME = 1030;
constexpr platform::UINT IDC_BLOCK_NEW = 1029;            // "增加新板块"
constexpr platform::UINT IDC_BLOCK_DELETE = 1031;         // "删除当前板块"

// Registers every template above; running it again changes nothing.
void RegisterDialogTemplates();
