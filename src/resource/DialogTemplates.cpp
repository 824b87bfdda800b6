/*
 * Builds the application's dialog layouts as data and hands them to the platform's template
 * registry. Small builder functions turn an id, text, rectangle and style into a DialogItem, and
 * one function per dialog gathers these items under a dialog id, title and size. R takes a width
 * and height but stores right and bottom edges, so R(102, 56, 70, 13) ends at 172, 69.
 * RegisterDialogTemplates calls each dialog function once and keeps the sole state, a flag that
 * turns repeated calls into no-ops.
 */
#include "resource/DialogTemplates.h"

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"

using namespace platform;

namespace {

using Kind = DialogItemKind;

// x, y, width, height in dialog units.
Rect R(int x, int y, int cx, int cy) { return Rect{x, y, x + cx, y + cy}; }

// The default id 0xFFFF is shared by the fixed captions, so it cannot single one out. A label that
// code has to find later, such as a status text or a picture, passes an id of its own.
DialogItem Label(const char* text, Rect rect, UINT style = SS_LEFT, UINT id = 0xFFFF) {
    return DialogItem{Kind::Static, id, text, rect, style, {}};
}
// A style passed here replaces the default instead of adding to it, so a caller must repeat
// ES_AUTOHSCROLL and WS_BORDER if it still wants them, as the password box does.
DialogItem EditBox(UINT id, Rect rect, UINT style = ES_AUTOHSCROLL | WS_BORDER) {
    return DialogItem{Kind::Edit, id, "", rect, style, {}};
}
// Unlike EditBox, this adds the caller's flags to a fixed multi-line set, so passing ES_READONLY
// keeps the scroll bar and border.
DialogItem TextArea(UINT id, Rect rect, UINT extra = 0) {
    return EditBox(id, rect, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | extra);
}
DialogItem Push(UINT id, const char* text, Rect rect, UINT style = BS_PUSHBUTTON) {
    return DialogItem{Kind::Button, id, text, rect, style, {}};
}
// The scroll bar and border are always added; sorting, notification and tab stops are up to the
// caller.
DialogItem List(UINT id, Rect rect, UINT style) { return DialogItem{Kind::ListBox, id, "", rect, style | WS_VSCROLL | WS_BORDER, {}}; }

DialogTemplate Login() {
    // Built by hand because the Combo helper leaves the list of entries empty, while this box
    // carries its two choices in the template.
    DialogItem mode{Kind::ComboBox, IDC_LOGIN_MODE, "", R(102, 56, 70, 13), CBS_DROPDOWN, {"正式用户", "试用用户"}};
    DialogItem progress{Kind::Progress, IDC_LOGIN_PROGRESS, "", R(66, 96, 146, 3), 0, {}};
    // The bar starts out of sight and has to be shown by the code that runs the dialog.
    progress.hidden = true;
    return DialogTemplate{IDD_LOGIN, "系统登录", 218, 100, {
        Label("", R(0, 0, 60, 100), SS_BITMAP, IDC_LOGIN_PICTURE),
        Label("欢迎使用上海瀚鸥期货行情分析系统", R(66, 7, 146, 10)),
        Label("登录用户", R(66, 24, 34, 10)),
        EditBox(IDC_LOGIN_USER, R(102, 22, 70, 13)),
        Label("登录密码", R(66, 41, 34, 10)),
        EditBox(IDC_LOGIN_PASSWORD, R(102, 39, 70, 13), ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER),
        Label("登录方式", R(66, 58, 34, 10)),
        mode,
        Push(IDC_LOGIN_CONNECT, "登录", R(178, 22, 34, 14)),
        Push(IDCANCEL, "取消", R(178, 39, 34, 14)),
        Push(IDC_LOGIN_SERVERS, "通讯设置", R(66, 78, 50, 14)),
        Push(IDC_LOGIN_DISCLAIMER, "免责条款", R(122, 78, 50, 14)),
        progress,
    }};
}

// The list has LBS_SORT, so a row's position follows its text and not the order of insertion; code
// must not use the row number as an index into its own server list. The lower controls share the
// list's right edge: 126 + 65 and 151 + 40 both give 191.
DialogTemplate ServerAddress() {
    return DialogTemplate{IDD_SERVER_ADDRESS, "服务器地址修改", 198, 125, {
        List(IDC_SERVER_LIST, R(7, 7, 184, 76), LBS_SORT | LBS_NOTIFY),
        Label("名称:", R(7, 91, 22, 10)),
        EditBox(IDC_SERVER_NAME, R(30, 89, 60, 13)),
        Label("IP地址:", R(96, 91, 30, 10)),
        EditBox(IDC_SERVER_ADDRESS, R(126, 89, 65, 13)),
        Push(IDC_SERVER_ADD, "增加", R(7, 106, 40, 14)),
        Push(IDC_SERVER_DELETE, "删除", R(53, 106, 40, 14)),
        Push(IDOK, "确定", R(105, 106, 40, 14)),
        Push(IDCANCEL, "取消", R(151, 106, 40, 14)),
    }};
}

// WS_HSCROLL joins the read-only flag so that long lines scroll sideways instead of wrapping.
DialogTemplate Disclaimer() {
    return DialogTemplate{IDD_DISCLAIMER, "免责条款", 229, 143, {
        TextArea(IDC_DISCLAIMER_TEXT, R(7, 7, 215, 108), ES_READONLY | WS_HSCROLL),
        Push(IDOK, "确定", R(90, 122, 50, 14), BS_DEFPUSHBUTTON),
    }};
}

// BS_AUTOCHECKBOX flips its own mark when clicked. The template does not tie the address and port
// boxes to it, so any enabling or disabling is left to the dialog's code.
DialogTemplate Proxy() {
    return DialogTemplate{IDD_PROXY, "代理服务器设置", 187, 98, {
        DialogItem{Kind::Button, IDC_PROXY_USED, "通过以下代理服务器访问", R(12, 10, 150, 10), BS_AUTOCHECKBOX, {}},
        Label("代理服务器地址", R(22, 30, 58, 10)),
        EditBox(IDC_PROXY_ADDRESS, R(82, 28, 95, 13)),
        Label("端口号", R(22, 50, 58, 10)),
        EditBox(IDC_PROXY_PORT, R(82, 48, 40, 13)),
        Push(IDOK, "确定", R(40, 74, 45, 14), BS_DEFPUSHBUTTON),
        Push(IDCANCEL, "取消", R(102, 74, 45, 14)),
    }};
}

// Both the text and the frame have ids because the template supplies neither wording nor a visible
// frame; the running dialog fills in the one and reveals the other.
DialogTemplate OnlineStatus() {
    DialogItem frame = Label("", R(10, 24, 156, 9), SS_BLACKFRAME, IDC_STATUS_FRAME);
    frame.hidden = true;
    return DialogTemplate{IDD_ONLINE_STATUS, "在线状况", 176, 60, {
        Label("", R(10, 9, 156, 10), SS_LEFT, IDC_STATUS_TEXT),
        frame,
        Push(IDCANCEL, "取消", R(63, 40, 50, 14)),
    }};
}

DialogTemplate MasterMessage() {
    return DialogTemplate{IDD_MASTER_MESSAGE, "主站消息", 187, 154, {
        TextArea(IDC_MESSAGE_TEXT, R(7, 7, 173, 120), ES_READONLY),
        Push(IDOK, "确定", R(68, 133, 50, 14), BS_DEFPUSHBUTTON),
    }};
}

// ES_WANTRETURN makes Enter start a new line in the text instead of pressing a button. The four
// buttons are 45 wide and 58 apart, from 7 to 181, so the last ends at 226, level with the text
// area.
DialogTemplate NoticeInput() {
    return DialogTemplate{IDD_NOTICE_INPUT, "通知消息输入", 233, 133, {
        TextArea(IDC_NOTICE_TEXT, R(7, 7, 219, 100), ES_WANTRETURN),
        Push(IDC_NOTICE_LOAD, "读 取", R(7, 112, 45, 14)),
        Push(IDC_NOTICE_SAVE, "保 存", R(65, 112, 45, 14)),
        Push(IDOK, "发 送", R(123, 112, 45, 14)),
        Push(IDCANCEL, "取 消", R(181, 112, 45, 14)),
    }};
}

DialogTemplate About() {
    return DialogTemplate{IDD_ABOUT, "关于系统", 163, 70, {
        Label("上海瀚鸥期货行情分析系统", R(10, 12, 143, 10), SS_CENTER),
        Label("原油版 1.0", R(10, 26, 143, 10), SS_CENTER),
        Push(IDOK, "确定", R(56, 46, 50, 14), BS_DEFPUSHBUTTON),
    }};
}

// Without LBS_SORT the list keeps insertion order, so a row number can stand for a position in the
// caller's data. The sample is SS_OWNERDRAW, which means that the dialog must paint it.
DialogTemplate ColorSet() {
    return DialogTemplate{IDD_COLOR_SET, "颜色设置", 200, 150, {
        List(IDC_COLOR_LIST, R(7, 7, 110, 136), LBS_NOTIFY),
        Label("", R(125, 7, 68, 40), SS_OWNERDRAW, IDC_COLOR_SAMPLE),
        Push(IDC_COLOR_CHOOSE, "颜色选择", R(125, 54, 68, 14)),
        Push(IDOK, "确定", R(125, 110, 68, 14), BS_DEFPUSHBUTTON),
        Push(IDCANCEL, "取消", R(125, 129, 68, 14)),
    }};
}

// LBS_USETABSTOPS expands tab characters in a row, so one string can show several columns.
DialogTemplate Select() {
    return DialogTemplate{IDD_SELECT, "请选择", 202, 114, {
        List(IDC_SELECT_LIST, R(7, 7, 140, 100), LBS_NOTIFY | LBS_USETABSTOPS),
        Push(IDOK, "确定", R(155, 7, 40, 14), BS_DEFPUSHBUTTON),
        Push(IDCANCEL, "取消", R(155, 26, 40, 14)),
    }};
}

// The rows differ just in id, caption and height, so a loop builds them. The rows and names arrays
// are read with the same index and must stay in step.
DialogTemplate ScreenSplit() {
    DialogTemplate t{IDD_SCREEN_SPLIT, "屏幕分割", 160, 86, {}};
    const UINT rows[] = {IDC_SPLIT_ROW1, IDC_SPLIT_ROW2, IDC_SPLIT_ROW3, IDC_SPLIT_ROW4};
    const char* const names[] = {"第1行", "第2行", "第3行", "第4行"};
    for (int r = 0; r < 4; ++r) {
        // Rows start at 10, 28, 46 and 64; the last edit box ends at 77, inside the height of 86.
        // Labels sit 2 units lower to line up with the text in the boxes.
        const int y = 10 + r * 18;
        t.items.push_back(Label(names[r], R(12, y + 2, 26, 10)));
        t.items.push_back(EditBox(rows[r], R(40, y, 30, 13)));
        t.items.push_back(Label("列", R(74, y + 2, 12, 10)));
    }
    t.items.push_back(Push(IDOK, "确定", R(104, 10, 45, 14), BS_DEFPUSHBUTTON));
    t.items.push_back(Push(IDCANCEL, "取消", R(104, 28, 45, 14)));
    return t;
}

// Takes the item by value and returns the changed copy, so a hidden control can be written inline
// in an item list.
DialogItem Hidden(DialogItem item) {
    item.hidden = true;
    return item;
}
// BS_AUTORADIOBUTTON clears the other radio buttons of its group when one is chosen.
DialogItem Radio(UINT id, const char* text, Rect rect) { return Push(id, text, rect, BS_AUTORADIOBUTTON); }
// The rectangle's height includes the dropped-down list, hence values such as 100 for a box that
// shows one line when closed.
DialogItem Combo(UINT id, Rect rect) { return DialogItem{Kind::ComboBox, id, "", rect, CBS_DROPDOWN | WS_VSCROLL, {}}; }
DialogItem Group(const char* text, Rect rect) { return DialogItem{Kind::Button, 0xFFFF, text, rect, BS_GROUPBOX, {}}; }

// The contract list is sorted but the member list is not, so members keep the order in which they
// are inserted. The default button style sits on a hidden button, so no visible button is marked
// as the default. The search box also leaves out WS_BORDER.
DialogTemplate LayoutSet() {
    return DialogTemplate{IDD_LAYOUT_SET, "版面设定(挑选要显示的品种、抬头)", 272, 205, {
        Group("可选品种", R(7, 4, 118, 160)),
        Combo(IDC_LAYOUT_EXCHANGES, R(12, 15, 108, 100)),
        List(IDC_LAYOUT_CONTRACTS, R(12, 32, 108, 128), LBS_SORT | LBS_NOTIFY | LBS_USETABSTOPS),
        // Type-to-find: never seen, but it keeps the keyboard focus, which
        // the toolkit gives no hidden control; so it is shown with no size.
        EditBox(IDC_LAYOUT_SEARCH, R(12, 146, 0, 0), ES_AUTOHSCROLL),
        Hidden(Radio(IDC_LAYOUT_BY_CODE, "按代码", R(66, 146, 30, 10))),
        Hidden(Radio(IDC_LAYOUT_BY_PINYIN, "按拼音简称", R(66, 156, 40, 10))),
        Label("抬头选择:", R(133, 7, 40, 10)),
        Combo(IDC_LAYOUT_HEADINGS, R(175, 5, 90, 100)),
        Combo(IDC_LAYOUT_NAMES, R(133, 22, 132, 100)),
        List(IDC_LAYOUT_MEMBERS, R(133, 39, 132, 125), LBS_NOTIFY | LBS_USETABSTOPS),
        Push(IDC_LAYOUT_DELETE_ALL, "删除全部品种", R(7, 168, 58, 14)),
        Push(IDC_LAYOUT_DELETE, "删除当前版面", R(69, 168, 58, 14)),
        Push(IDC_LAYOUT_SAVE, "保存设定", R(133, 168, 60, 14)),
        EditBox(IDC_LAYOUT_NEW_NAME, R(7, 186, 90, 13)),
        Push(IDC_LAYOUT_NEW, "增加新版面", R(101, 185, 58, 14)),
        Push(IDC_LAYOUT_CLOSE, "关  闭", R(205, 168, 60, 14)),
        Push(IDCANCEL, "取  消", R(205, 185, 60, 14)),
        Hidden(Push(IDC_LAYOUT_ADD, "Add", R(165, 185, 10, 10))),
        Hidden(Push(IDC_LAYOUT_IDLE, "Button2", R(180, 185, 10, 10), BS_DEFPUSHBUTTON)),
    }};
}

// Both lists are sorted, so rows have to be matched by content and not by insertion position. The
// IDC_STOCK ids are used again in BlockStock, and a change to one affects both dialogs.
DialogTemplate MyStock() {
    return DialogTemplate{IDD_MY_STOCK, "设定用户自选股", 290, 210, {
        Label("请输入股票代号或拼音简称：", R(7, 8, 110, 10)),
        EditBox(IDC_STOCK_SEARCH, R(118, 6, 50, 13)),
        Radio(IDC_STOCK_BY_CODE, "按代号", R(176, 8, 40, 10)),
        Radio(IDC_STOCK_BY_PINYIN, "按拼音简称", R(218, 8, 60, 10)),
        Label("全部股票列表:", R(7, 26, 120, 10)),
        List(IDC_STOCK_ALL, R(7, 37, 130, 120), LBS_SORT | LBS_NOTIFY | LBS_USETABSTOPS),
        Label("双击此股票列表以添加用户自选股。", R(7, 159, 135, 10)),
        Label("用户自选股列表：", R(150, 26, 120, 10)),
        List(IDC_STOCK_MEMBERS, R(150, 37, 133, 120), LBS_SORT | LBS_NOTIFY | LBS_USETABSTOPS),
        Label("双击此股票列表以删除用户自选股。", R(150, 159, 135, 10)),
        Push(IDC_STOCK_DELETE_ALL, "删除全部自选股", R(7, 188, 66, 14)),
        Push(IDC_STOCK_SAVE, "保存自选股设定", R(78, 188, 66, 14)),
        Push(IDC_STOCK_CLOSE, "关  闭", R(163, 188, 56, 14)),
        Push(IDCANCEL, "取  消", R(227, 188, 56, 14)),
        Hidden(Push(IDC_STOCK_ADD, "Add", R(150, 172, 10, 10))),
        Hidden(Push(IDC_STOCK_IDLE, "Button2", R(165, 172, 10, 10), BS_DEFPUSHBUTTON)),
    }};
}

// Reuses the search, list, save and close ids of MyStock and adds controls for choosing, creating
// and deleting a block. It has no IDC_STOCK_IDLE button, so code serving both dialogs cannot count
// on finding one.
DialogTemplate BlockStock() {
    return DialogTemplate{IDD_BLOCK_STOCK, "设定板块股", 290, 222, {
        EditBox(IDC_STOCK_SEARCH, R(7, 6, 50, 13)),
        Radio(IDC_STOCK_BY_CODE, "按代码", R(60, 8, 36, 10)),
        Radio(IDC_STOCK_BY_PINYIN, "按拼音简称", R(96, 8, 54, 10)),
        Label("全部股票", R(7, 24, 60, 10)),
        List(IDC_STOCK_ALL, R(7, 35, 130, 140), LBS_SORT | LBS_NOTIFY | LBS_USETABSTOPS),
        Label("请选择板块：", R(154, 8, 52, 10)),
        Combo(IDC_BLOCK_NAMES, R(208, 6, 75, 100)),
        Label("板块股", R(150, 24, 60, 10)),
        List(IDC_STOCK_MEMBERS, R(150, 35, 133, 140), LBS_SORT | LBS_NOTIFY | LBS_USETABSTOPS),
        EditBox(IDC_BLOCK_NEW_NAME, R(7, 182, 60, 13)),
        Push(IDC_BLOCK_NEW, "增加新板块", R(71, 181, 56, 14)),
        Push(IDC_BLOCK_DELETE, "删除当前板块", R(131, 181, 60, 14)),
        Push(IDC_STOCK_DELETE_ALL, "删除全部自选股", R(195, 181, 88, 14)),
        Push(IDC_STOCK_SAVE, "保存设定", R(7, 201, 60, 14)),
        Push(IDC_STOCK_CLOSE, "关  闭", R(163, 201, 56, 14)),
        Push(IDCANCEL, "取  消", R(227, 201, 56, 14)),
        Hidden(Push(IDC_STOCK_ADD, "Add", R(80, 201, 10, 10))),
    }};
}

}  // namespace

void RegisterDialogTemplates() {
    static bool registered = false;
    if (registered) return;
    // Set before the loop, so later calls return at once. A new dialog function must also be added
    // to the list below, or its template is never registered.
    registered = true;
    // Elements of a braced list are const and cannot be moved from. Taking t by value gives a copy
    // that can be moved into the registry.
    for (DialogTemplate t : {Login(), ServerAddress(), Disclaimer(), Proxy(), OnlineStatus(), MasterMessage(),
                             NoticeInput(), About(), ColorSet(), Select(), ScreenSplit(), LayoutSet(), MyStock(),
                             BlockStock()})
        RegisterDialogTemplate(std::move(t));
}
