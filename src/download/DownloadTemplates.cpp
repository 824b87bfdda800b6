/*
 * Builds the seven dialog templates of the after-hours download and registers them. Small helpers
 * make single items, and one builder per dialog puts them together; items that start disabled are
 * changed before they are copied into the template. Control ids repeat between templates, for
 * instance 1005 is the contract list in one and a label in another, so a control must be looked up
 * through its own dialog.
 */
#include "download/DownloadTemplates.h"

#include "platform/Controls.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"

using namespace platform;

namespace {

using Kind = DialogItemKind;

// Takes a width and height but stores far edges: R(10, 58, 200, 9) gives right 210 and bottom 67.
Rect R(int x, int y, int cx, int cy) { return Rect{x, y, x + cx, y + cy}; }

// The default id 0xFFFF is shared by many labels, so one that must be found at run time needs an
// id of its own.
DialogItem Label(const char* text, Rect rect, UINT id = 0xFFFF, UINT style = SS_LEFT) {
    return DialogItem{Kind::Static, id, text, rect, style, {}};
}

DialogTemplate TransferProgress() {
    DialogItem packageBar = Label("", R(10, 58, 200, 9), IDC_TRANSFER_PACKAGE_BAR, SS_BLACKFRAME);
    DialogItem totalBar = Label("", R(10, 72, 200, 9), IDC_TRANSFER_TOTAL_BAR, SS_BLACKFRAME);
    // Both bars start hidden, so they have to be shown before progress can be seen in them.
    packageBar.hidden = totalBar.hidden = true;
    return DialogTemplate{IDD_TRANSFER_PROGRESS, "盘后数据下载", 220, 110, {
        Label("正在传输", R(10, 6, 60, 10), IDC_TRANSFER_LABEL_DOING),
        Label("传输内容", R(10, 20, 40, 10), IDC_TRANSFER_LABEL_KIND),
        Label("", R(52, 20, 158, 10), IDC_TRANSFER_KIND),
        Label("传输指示", R(10, 33, 40, 10), IDC_TRANSFER_LABEL_STATUS),
        Label("", R(52, 33, 158, 10), IDC_TRANSFER_STATUS),
        Label("传输总长度", R(10, 46, 48, 10), IDC_TRANSFER_LABEL_TOTAL),
        Label("", R(60, 46, 45, 10), IDC_TRANSFER_TOTAL),
        Label("现在已传输", R(110, 46, 48, 10), IDC_TRANSFER_LABEL_DONE),
        Label("", R(160, 46, 50, 10), IDC_TRANSFER_DONE),
        packageBar,
        totalBar,
        DialogItem{Kind::Button, IDCANCEL, "取消", R(85, 88, 50, 14), BS_PUSHBUTTON, {}},
    }};
}

DialogItem Check(UINT id, const char* text, Rect rect) { return DialogItem{Kind::Button, id, text, rect, BS_AUTOCHECKBOX, {}}; }
DialogItem Radio(UINT id, const char* text, Rect rect) { return DialogItem{Kind::Button, id, text, rect, BS_AUTORADIOBUTTON, {}}; }
DialogItem Push(UINT id, const char* text, Rect rect, UINT style = BS_PUSHBUTTON) {
    return DialogItem{Kind::Button, id, text, rect, style, {}};
}
DialogItem Edit(UINT id, Rect rect) { return DialogItem{Kind::Edit, id, "", rect, ES_AUTOHSCROLL | WS_BORDER, {}}; }
DialogItem Group(const char* text, Rect rect, UINT id = 0xFFFF) { return DialogItem{Kind::Button, id, text, rect, BS_GROUPBOX, {}}; }
DialogItem Hidden(DialogItem item) {
    item.hidden = true;
    return item;
}

// The contract list, its two mode buttons and the search start disabled, matching the day tab that
// opens first; EnableList switches all four together.
DialogTemplate DownloadSet() {
    // LBS_SORT matters beyond looks: OnSearchChange steps through the entries in order and would
    // stop at the wrong place in an unsorted list. LBS_USETABSTOPS turns the tab between key and
    // name into a column.
    DialogItem list{Kind::ListBox, IDC_DOWNLOAD_STOCKS, "", R(10, 72, 104, 104),
                    LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER, {}};
    list.disabled = true;
    DialogItem byAbbreviation = Radio(IDC_BY_ABBREVIATION, "按拼音简称", R(10, 14, 100, 10));
    DialogItem byCode = Radio(IDC_BY_CODE, "按股票代码", R(10, 26, 100, 10));
    DialogItem search = Edit(IDC_DOWNLOAD_SEARCH, R(10, 39, 60, 12));
    byAbbreviation.disabled = byCode.disabled = search.disabled = true;
    return DialogTemplate{IDD_DOWNLOAD_SET, " 数 据 下 载 设 置", 345, 199, {
        Group("所有股票列表", R(4, 4, 116, 176)),
        byAbbreviation, byCode, search,
        Label("双击下面的股票名可以添加到右边的已选列表中:", R(10, 54, 104, 18), IDC_DOWNLOAD_HINT),
        list,
        // The panel frame first: the tabs, made after it, stand over its top edge.
        Label("", R(122, 17, 221, 133), IDC_PANEL_FRAME, SS_BLACKFRAME),
        Push(IDC_TAB_DAY, " 日  线", R(122, 4, 43, 14), BS_OWNERDRAW),
        Push(IDC_TAB_FIVE_MINUTE, "  五 分 钟", R(165, 4, 44, 14), BS_OWNERDRAW),
        Push(IDC_TAB_MINUTE, " 分   时", R(209, 4, 43, 14), BS_OWNERDRAW),
        Push(IDC_TAB_STOCK_INFO, " 个 股 资 料", R(252, 4, 47, 14), BS_OWNERDRAW),
        Push(IDC_TAB_PROGRAM, "下载新程序", R(299, 4, 44, 14), BS_OWNERDRAW),
        Check(IDC_AUTO_CUT, "自动断开连接", R(124, 160, 80, 10)),
        Hidden(Push(IDC_ADD_STOCK, "Add", R(210, 158, 30, 12))),
        Hidden(Push(IDC_NONE, "None", R(244, 158, 30, 12))),
        Push(IDOK, " 确 定", R(226, 178, 54, 14), BS_DEFPUSHBUTTON),
        Push(IDCANCEL, " 取 消", R(288, 178, 54, 14)),
    }};
}

// Each hidden date edit has the same rectangle as its hidden place label: the label marks where
// the date pop-up goes and the edit carries its date. Moving one means moving the other.
DialogTemplate DownloadDay() {
    return DialogTemplate{IDD_DOWNLOAD_DAY, "", 217, 120, {
        Group("日Ｋ线", R(5, 3, 207, 46)),
        Check(IDC_DAY_BARS, "下载日线数据", R(12, 14, 80, 10)),
        Label(" 起始日期", R(12, 31, 36, 10)),
        Hidden(Label("", R(50, 29, 54, 12), IDC_FIRST_DATE_PLACE)),
        Hidden(Edit(IDC_DAY_FIRST, R(50, 29, 54, 12))),
        Label("终止日期", R(112, 31, 34, 10)),
        Hidden(Label("", R(148, 29, 54, 12), IDC_LAST_DATE_PLACE)),
        Hidden(Edit(IDC_DAY_LAST, R(148, 29, 54, 12))),
        Check(IDC_SH_NEWS, "上海新闻", R(12, 62, 80, 10)),
        Check(IDC_SZ_NEWS, "深圳新闻", R(112, 62, 80, 10)),
        Check(IDC_BROKER1, "券商信息1", R(12, 82, 80, 10)),
        Check(IDC_BROKER2, "券商信息2", R(112, 82, 80, 10)),
    }};
}

// One template serves all three kind panels, so whatever differs between them has to be set after
// creation. Its list lacks LBS_SORT, so the list box does not reorder the contracts.
DialogTemplate DownloadKind() {
    // The captions must stay in the order of kKindChecks, which supplies the id at the same index.
    static const char* const kChecks[9] = {"上海A股", "上海B股", "上海基金", "上海指数", "深圳A股",
                                           "深圳B股", "深圳基金", "深圳指数", "下列股票"};
    DialogTemplate t{IDD_DOWNLOAD_KIND, "", 217, 120, {
        Group("", R(3, 0, 211, 20), IDC_KIND_DATE_FRAME),
        Label("起始日期", R(8, 6, 34, 10), IDC_KIND_FIRST_LABEL),
        Hidden(Label("", R(44, 4, 54, 12), IDC_FIRST_DATE_PLACE)),
        Hidden(Edit(IDC_KIND_FIRST, R(44, 4, 54, 12))),
        Label("终止日期", R(108, 6, 34, 10), IDC_KIND_LAST_LABEL),
        Hidden(Label("", R(144, 4, 54, 12), IDC_LAST_DATE_PLACE)),
        Hidden(Edit(IDC_KIND_LAST, R(144, 4, 54, 12))),
        DialogItem{Kind::ListBox, IDC_KIND_LIST, "", R(110, 24, 102, 92),
                   LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER, {}},
    }};
    // Two columns of four, then the ninth check below them. Index 5 lands at x = 8 + 50 = 58 and y
    // = 26 + 14 = 40; index 8 has i % 4 equal to 0, so the extra 56 puts it at x = 8, y = 82.
    for (int i = 0; i < 9; ++i)
        t.items.push_back(Check(kKindChecks[i], kChecks[i], R(i < 8 ? 8 + (i / 4) * 50 : 8, 26 + (i % 4) * 14 + (i == 8 ? 56 : 0), 48, 10)));
    return t;
}

DialogTemplate DownloadProgram() {
    DialogItem folder = Edit(IDC_PROGRAM_FOLDER, R(12, 46, 150, 12));
    DialogItem browse = Push(IDC_PROGRAM_BROWSE, "浏览...", R(166, 45, 40, 14));
    DialogItem label = Label("下载路径", R(12, 32, 60, 10), IDC_PROGRAM_LABEL);
    // These start disabled to match a check box that starts clear.
    folder.disabled = browse.disabled = label.disabled = true;
    return DialogTemplate{IDD_DOWNLOAD_PROGRAM, "", 217, 120, {
        Check(IDC_PROGRAM_WANTED, "下载新程序", R(12, 12, 100, 10)), label, folder, browse,
    }};
}

// Shown as an 80 x 20 pixel pop-up: only the edits and the spin at its
// top left are seen.
DialogTemplate DateInput() {
    // The fields touch from x = 0 to 42: year to 12, separator to 15, month to 27, separator to
    // 30, day to 42; the spin starts at 43. The edits begin at y = -2, so their top edge falls
    // outside the window.
    return DialogTemplate{IDD_DATE_INPUT, "", 90, 34, {
        Edit(IDC_DATE_YEAR, R(0, -2, 12, 10)),
        Label("/", R(12, 1, 3, 8), IDC_DATE_SEPARATOR1, SS_CENTER),
        Edit(IDC_DATE_MONTH, R(15, -2, 12, 10)),
        Label("/", R(27, 1, 3, 8), IDC_DATE_SEPARATOR2, SS_CENTER),
        Edit(IDC_DATE_DAY, R(30, -2, 12, 10)),
        DialogItem{Kind::ScrollBar, IDC_DATE_SPIN, "", R(43, 0, 8, 13), SBS_VERT, {}},
    }};
}

DialogTemplate DirSelect() {
    return DialogTemplate{IDD_DIR_SELECT, "选择目录", 180, 160, {
        Label("", R(7, 7, 166, 10), IDC_DIR_PATH),
        DialogItem{Kind::ListBox, IDC_DIR_LIST, "", R(7, 20, 166, 112), LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER, {}},
        Push(IDOK, "确定", R(40, 139, 45, 14), BS_DEFPUSHBUTTON),
        Push(IDCANCEL, "取消", R(95, 139, 45, 14)),
    }};
}

}  // namespace

void RegisterDownloadDialogTemplates() {
    static bool registered = false;
    if (registered) return;
    // CDownloadSetDlg's constructor calls this for each dialog it makes; calls after the first
    // return at the test above.
    registered = true;
    // Elements of an initializer list are const, so t is a copy and std::move gives away that
    // copy.
    for (DialogTemplate t : {TransferProgress(), DownloadSet(), DownloadDay(), DownloadKind(), DownloadProgram(), DateInput(), DirSelect()})
        RegisterDialogTemplate(std::move(t));
}
