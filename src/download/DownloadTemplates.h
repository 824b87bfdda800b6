#pragma once
// The dialog templates of the after-hours download and their control ids.

#include "platform/Types.h"

constexpr platform::UINT IDD_TRANSFER_PROGRESS = 191;  // "盘后数据下载" / "盘后数据转档", modeless
constexpr platform::UINT IDC_TRANSFER_PACKAGE_BAR = 1002;
constexpr platform::UINT IDC_TRANSFER_TOTAL_BAR = 1106;
constexpr platform::UINT IDC_TRANSFER_KIND = 1098;
constexpr platform::UINT IDC_TRANSFER_STATUS = 1102;
constexpr platform::UINT IDC_TRANSFER_TOTAL = 1099;
constexpr platform::UINT IDC_TRANSFER_DONE = 1100;
constexpr platform::UINT IDC_TRANSFER_LABEL_DOING = 1097;
constexpr platform::UINT IDC_TRANSFER_LABEL_KIND = 1004;
constexpr platform::UINT IDC_TRANSFER_LABEL_STATUS = 1101;
constexpr platform::UINT IDC_TRANSFER_LABEL_TOTAL = 1103;
constexpr platform::UINT IDC_TRANSFER_LABEL_DONE = 1104;

constexpr platform::UINT IDD_DOWNLOAD_SET = 1087;      // " 数 据 下 载 设 置"
constexpr platform::UINT IDD_DOWNLOAD_DAY = 1083;      // day panel
constexpr platform::UINT IDD_DOWNLOAD_KIND = 1084;     // five-minute, minute and stock-information panels
constexpr platform::UINT IDD_DOWNLOAD_PROGRAM = 1086;  // program panel
constexpr platform::UINT IDD_DIR_SELECT = 1088;        // folder chooser
constexpr platform::UINT IDD_DATE_INPUT = 1090;        // date pop-up of the day and kind panels

// The settings dialog.
constexpr platform::UINT IDC_TAB_DAY = 1000;
constexpr platform::UINT IDC_TAB_FIVE_MINUTE = 1001;
constexpr platform::UINT IDC_TAB_MINUTE = 1002;
constexpr platform::UINT IDC_TAB_STOCK_INFO = 1003;
constexpr platform::UINT IDC_TAB_PROGRAM = 1023;
constexpr platform::UINT IDC_DOWNLOAD_STOCKS = 1005;
constexpr platform::UINT IDC_BY_ABBREVIATION = 1006;
constexpr platform::UINT IDC_BY_CODE = 1007;
constexpr platform::UINT IDC_DOWNLOAD_SEARCH = 1008;
constexpr platform::UINT IDC_DOWNLOAD_HINT = 1095;
constexpr platform::UINT IDC_PANEL_FRAME = 1088;
constexpr platform::UINT IDC_AUTO_CUT = 1109;
constexpr platform::UINT IDC_ADD_STOCK = 1096;
constexpr platform::UINT IDC_NONE = 1097;
// Where the day and kind panels place their two date pop-ups (hidden statics).
constexpr platform::UINT IDC_FIRST_DATE_PLACE = 1110;
constexpr platform::UINT IDC_LAST_DATE_PLACE = 1111;
// The day panel; its date edits are hidden and carry the pop-ups' dates.
constexpr platform::UINT IDC_DAY_BARS = 1091;
constexpr platform::UINT IDC_DAY_FIRST = 1047;
constexpr platform::UINT IDC_DAY_LAST = 1048;
constexpr platform::UINT IDC_SH_NEWS = 1049;
constexpr platform::UINT IDC_SZ_NEWS = 1050;
constexpr platform::UINT IDC_BROKER1 = 1051;
constexpr platform::UINT IDC_BROKER2 = 1052;
// The kind panels.
constexpr platform::UINT IDC_KIND_FIRST = 1020;
constexpr platform::UINT IDC_KIND_LAST = 1021;
constexpr platform::UINT IDC_KIND_LIST = 1031;
constexpr platform::UINT IDC_KIND_LISTED = 1032;
constexpr platform::UINT IDC_KIND_FIRST_LABEL = 1033;
constexpr platform::UINT IDC_KIND_LAST_LABEL = 1034;
constexpr platform::UINT IDC_KIND_DATE_FRAME = 1035;
// The nine checks in the order of their keys (markets 0x11, 0x12, 0x13,
// 0x10, 0x21, 0x22, 0x23, 0x20, then the listed contracts).
constexpr platform::UINT kKindChecks[9] = {1036, 1025, 1027, 1029, 1022, 1026, 1028, 1030, 1032};
// The program panel.
constexpr platform::UINT IDC_PROGRAM_WANTED = 1083;
constexpr platform::UINT IDC_PROGRAM_FOLDER = 1093;
constexpr platform::UINT IDC_PROGRAM_BROWSE = 1089;
constexpr platform::UINT IDC_PROGRAM_LABEL = 1005;
// The date pop-up.
constexpr platform::UINT IDC_DATE_SPIN = 1001;
constexpr platform::UINT IDC_DATE_YEAR = 1004;
constexpr platform::UINT IDC_DATE_MONTH = 1005;
constexpr platform::UINT IDC_DATE_DAY = 1006;
constexpr platform::UINT IDC_DATE_SEPARATOR2 = 1007;
constexpr platform::UINT IDC_DATE_SEPARATOR1 = 1008;
// The folder chooser.
constexpr platform::UINT IDC_DIR_LIST = 1000;
constexpr platform::UINT IDC_DIR_PATH = 1003;

// Registers every template above; running it again changes nothing.
void RegisterDownloadDialogTemplates();
