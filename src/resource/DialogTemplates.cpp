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

DialogItem Label(const char* text, Rect rect, UINT style = SS_LEFT, UINT id = 0xFFFF) {
    return DialogItem{Kind::Static, id, text, rect, style, {}};
}
DialogItem EditBox(UINT id, Rect rect, UINT style = ES_AUTOHSCROLL | WS_BORDER) {
    return DialogItem{Kind::Edit, id, "", rect, style, {}};
}
DialogItem TextArea(UINT id, Rect rect, UINT extra = 0) {
    return EditBox(id, rect, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | extra);
}
DialogItem Push(UINT id, const char* text, Rect rect, UINT style = BS_PUSHBUTTON) {
    return DialogItem{Kind::Button, id, text, rect, style, {}};
}
DialogItem List(UINT id, Rect rect, UINT style) { return DialogItem{Kind::ListBox, id, "", rect, style | WS_VSCROLL | WS_BORDER, {}}; }

DialogTemplate Login() {
    DialogItem mode{Kind::ComboBox, IDC_LOGIN_MODE, "", R(102, 56, 70, 13), CBS_DROPDOWN, {"正式用户", "试用用户"}};
    DialogItem progress{Kind::Progress, IDC_LOGIN_PROGRESS, "", R(66, 96, 146, 3), 0, {}};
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

DialogTemplate Disclaimer() {
    return DialogTemplate{IDD_DISCLAIMER, "免责条款", 229, 143, {
        TextArea(IDC_DISCLAIMER_TEXT, R(7, 7, 215, 108), ES_READONLY | WS_HSCROLL),
        Push(IDOK, "确定", R(90, 122, 50, 14), BS_DEFPUSHBUTTON),
    }};
}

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

DialogTemplate ColorSet() {
    return DialogTemplate{IDD_COLOR_SET, "颜色设置", 200, 150, {
        List(IDC_COLOR_LIST, R(7, 7, 110, 136), LBS_NOTIFY),
        Label("", R(125, 7, 68, 40), SS_OWNERDRAW, IDC_COLOR_SAMPLE),
        Push(IDC_COLOR_CHOOSE, "颜色选择", R(125, 54, 68, 14)),
        Push(IDOK, "确定", R(125, 110, 68, 14), BS_DEFPUSHBUTTON),
        Push(IDCANCEL, "取消", R(125, 129, 68, 14)),
    }};
}

DialogTemplate Select() {
    return DialogTemplate{IDD_SELECT, "请选择", 202, 114, {
        List(IDC_SELECT_LIST, R(7, 7, 140, 100), LBS_NOTIFY | LBS_USETABSTOPS),
        Push(IDOK, "确定", R(155, 7, 40, 14), BS_DEFPUSHBUTTON),
        Push(IDCANCEL, "取消", R(155, 26, 40, 14)),
    }};
}

DialogTemplate ScreenSplit() {
    DialogTemplate t{IDD_SCREEN_SPLIT, "屏幕分割", 160, 86, {}};
    const UINT rows[] = {IDC_SPLIT_ROW1, IDC_SPLIT_ROW2, IDC_SPLIT_ROW3, IDC_SPLIT_ROW4};
    const char* const names[] = {"第1行", "第2行", "第3行", "第4行"};
    for (int r = 0; r < 4; ++r) {
        const int y = 10 + r * 18;
        t.items.push_back(Label(names[r], R(12, y + 2, 26, 10)));
        t.items.push_back(EditBox(rows[r], R(40, y, 30, 13)));
        t.items.push_back(Label("列", R(74, y + 2, 12, 10)));
    }
    t.items.push_back(Push(IDOK, "确定", R(104, 10, 45, 14), BS_DEFPUSHBUTTON));
    t.items.push_back(Push(IDCANCEL, "取消", R(104, 28, 45, 14)));
    return t;
}

}  // namespace

void RegisterDialogTemplates() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (DialogTemplate t : {Login(), ServerAddress(), Disclaimer(), Proxy(), OnlineStatus(), MasterMessage(),
                             NoticeInput(), About(), ColorSet(), Select(), ScreenSplit()})
        RegisterDialogTemplate(std::move(t));
}
