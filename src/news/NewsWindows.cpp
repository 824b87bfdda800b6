/*
 * Describes the layouts of the news dialogs and runs the HTML and plain-text windows. A window
 * refers to its page through owner_, a plain pointer it does not own, and reports to it with
 * posted messages: WM_SETFOCUS to give the focus back, and the registered news message with the
 * previous or next command in lParam. A page has to be forgotten before it is destroyed, or a
 * later post would go to a dead object. The templates have to be registered before the dialogs are
 * created.
 */
#include "news/NewsWindows.h"

#include "news/NewsEdit.h"
#include "news/NewsPageView.h"
#include "platform/DialogTemplate.h"
#include "platform/FontDialog.h"
#include "platform/Messages.h"
#include "resource/ResourceIds.h"
#include "resource/SysControl.h"

using namespace platform;

namespace {

using Kind = DialogItemKind;
// Turns position and size into edges: R(7, 16, 50, 10) is {7, 16, 57, 26}.
Rect R(int x, int y, int cx, int cy) { return Rect{x, y, x + cx, y + cy}; }

}  // namespace

void RegisterNewsDialogTemplates() {
    RegisterDialogTemplate(DialogTemplate{IDD_NEWS_HTML, "Html 新闻测试", 382, 203, {
        DialogItem{Kind::Static, IDC_NEWS_BROWSER, "", R(0, 0, 382, 203), SS_LEFT, {}},
        DialogItem{Kind::Button, IDOK, "OK", R(0, 0, 1, 1), BS_DEFPUSHBUTTON, {}, true},
        DialogItem{Kind::Button, IDCANCEL, "Cancel", R(0, 0, 1, 1), BS_PUSHBUTTON, {}, true},
        DialogItem{Kind::Button, 3, "Cancel", R(0, 0, 1, 1), BS_PUSHBUTTON, {}, true},
    }});
    RegisterDialogTemplate(DialogTemplate{IDD_NEWS_TEXT, "", 430, 242, {
        DialogItem{Kind::Edit, IDC_NEWS_EDIT, "", R(0, 0, 430, 242), ES_MULTILINE | ES_READONLY | WS_VSCROLL, {}},
        DialogItem{Kind::Edit, IDC_NEWS_EDIT2, "", R(0, 0, 430, 242), ES_MULTILINE | ES_READONLY | WS_VSCROLL, {}, true},
        DialogItem{Kind::Button, IDOK, "OK", R(0, 0, 1, 1), BS_DEFPUSHBUTTON, {}, true},
        DialogItem{Kind::Button, IDCANCEL, "Cancel", R(0, 0, 1, 1), BS_PUSHBUTTON, {}, true},
    }});
    RegisterDialogTemplate(DialogTemplate{IDD_NEWS_FIND, "新闻查找", 225, 44, {
        DialogItem{Kind::Static, 0xFFFF, "查找关键字：", R(7, 16, 50, 10), SS_LEFT, {}},
        DialogItem{Kind::Edit, IDC_NEWS_FIND_KEYWORD, "", R(58, 14, 110, 14), ES_AUTOHSCROLL | WS_BORDER, {}},
        DialogItem{Kind::Button, IDOK, "查找", R(174, 14, 44, 14), BS_DEFPUSHBUTTON, {}},
    }});
    // IDC_NEWS_START has the same value, 1162, as IDC_NEWS_EDIT2. Control ids need to be unique
    // just within one dialog, and these two sit in different ones.
    RegisterDialogTemplate(DialogTemplate{IDD_NEWS_SUPPLEMENT, "新闻标题补充", 136, 196, {
        DialogItem{Kind::Static, 0xFFFF, "新闻分类", R(7, 7, 60, 10), SS_LEFT, {}},
        DialogItem{Kind::ListBox, IDC_NEWS_CATEGORY, "", R(7, 19, 122, 88), LBS_NOTIFY | WS_VSCROLL | WS_BORDER, {}},
        DialogItem{Kind::Static, 0xFFFF, "时间(YYMMDDHH)", R(7, 112, 122, 10), SS_LEFT, {}},
        DialogItem{Kind::Static, 0xFFFF, "开始时间", R(12, 126, 40, 10), SS_LEFT, {}},
        DialogItem{Kind::Edit, IDC_NEWS_START, "", R(56, 124, 68, 14), ES_AUTOHSCROLL | WS_BORDER, {}},
        DialogItem{Kind::Static, 0xFFFF, "结束时间", R(12, 144, 40, 10), SS_LEFT, {}},
        DialogItem{Kind::Edit, IDC_NEWS_END, "", R(56, 142, 68, 14), ES_AUTOHSCROLL | WS_BORDER, {}},
        DialogItem{Kind::Button, IDOK, "补充新闻标题", R(7, 172, 66, 14), BS_DEFPUSHBUTTON, {}},
        DialogItem{Kind::Button, IDCANCEL, "取消", R(79, 172, 50, 14), BS_PUSHBUTTON, {}},
    }});
}

UINT NewsDisplayMessage() {
    // Registered on the first call and kept; the value is known only at run time, so it can't be a
    // case label.
    static const UINT id = RegisterWindowMessage("News Display");
    return id;
}

// ---- the HTML news window ----

CNewsHtmlDlg::CNewsHtmlDlg(Wnd* parent) : Dialog(IDD_NEWS_HTML, parent) { SetTopmost(true); }

bool CNewsHtmlDlg::OnInitDialog() {
    // The base goes first: the browser is laid over a static control that must exist by then.
    Dialog::OnInitDialog();
    browser_.CreateOverStatic(IDC_NEWS_BROWSER, this);
    return true;
}

// Shows whatever test.htm holds now, so the story has to be written before the call. The new owner
// replaces the former one, which gets no further commands from here.
void CNewsHtmlDlg::ShowNews(const std::string& caption, CNewsPageView* owner) {
    owner_ = owner;
    SetWindowText(caption);
    // The story file of the working folder itself, however deep the folder lies.
    browser_.Navigate("test.htm");
    ShowWindow(SW_SHOW);
}

void CNewsHtmlDlg::ForgetOwner(const CNewsPageView* page) {
    // The pointer is only compared, so a page in the middle of its destruction may pass itself; a
    // window that already serves another page keeps it.
    if (owner_ == page) owner_ = nullptr;
}

bool CNewsHtmlDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // Posted, not sent: the page reacts after this handler is done. The command still goes on to
    // the base class, with or without an owner.
    if (owner_) {
        if (id == IDCANCEL) owner_->PostMessage(WM_SETFOCUS, 0, 0);
        if (id == ID_NEWS_HTML_PREVIOUS || id == ID_NEWS_HTML_NEXT) owner_->PostMessage(NewsDisplayMessage(), 0, id);
    }
    return Dialog::OnCommand(wParam, lParam);
}

void CNewsHtmlDlg::OnClose() {
    if (owner_) owner_->PostMessage(WM_SETFOCUS, 0, 0);
    Dialog::OnClose();
}

// ---- the plain-text news window ----

CNewsTextDlg::CNewsTextDlg(Wnd* parent) : Dialog(IDD_NEWS_TEXT, parent) {}

std::unique_ptr<Control> CNewsTextDlg::CreateControl(const DialogItem& item) {
    if (item.id == IDC_NEWS_EDIT || item.id == IDC_NEWS_EDIT2) return std::make_unique<CNewsEdit>();
    return nullptr;
}

bool CNewsTextDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    font_ = CSysControl::CreateFontByName("System", 14, 0, 0);
    for (UINT id : {IDC_NEWS_EDIT, IDC_NEWS_EDIT2})
        if (Control* edit = GetDlgItem(id)) {
            if (font_) edit->UseFont(*font_);
            edit->SetColors(SysColor(22), SysColor(23));
        }
    const Rect client = GetClientRect();
    // Called by hand so the edits fill the client area from the start and not from the first
    // resize.
    OnSize(0, client.Width(), client.Height());
    return true;
}

void CNewsTextDlg::OnSize(UINT, int cx, int cy) {
    for (UINT id : {IDC_NEWS_EDIT, IDC_NEWS_EDIT2})
        if (Control* edit = GetDlgItem(id)) edit->MoveWindow(0, 0, cx, cy);
}

void CNewsTextDlg::ForgetOwner(const CNewsPageView* page) {
    if (owner_ == page) owner_ = nullptr;
}

bool CNewsTextDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (id == ID_NEWS_TEXT_FONT) {
        // Hidden while the font dialog runs and shown again even when no font was chosen, in which
        // case the edits keep theirs.
        ShowWindow(SW_HIDE);
        LogFont initial;
        if (font_) font_->GetLogFont(initial);
        if (const auto chosen = ChooseFont(initial, this)) {
            font_ = std::make_unique<Font>();
            if (font_->CreateFontIndirect(*chosen))
                for (UINT edit : {IDC_NEWS_EDIT, IDC_NEWS_EDIT2})
                    if (Control* control = GetDlgItem(edit)) control->UseFont(*font_);
        }
        ShowWindow(SW_SHOW);
        return true;
    }
    if (id == IDCANCEL) ReturnFocusToOwner();
    if (owner_ && (id == ID_NEWS_TEXT_PREVIOUS || id == ID_NEWS_TEXT_NEXT))
        owner_->PostMessage(NewsDisplayMessage(), 0, id);
    return Dialog::OnCommand(wParam, lParam);
}

void CNewsTextDlg::ReturnFocusToOwner() {
    if (owner_) owner_->PostMessage(WM_SETFOCUS, 0, 0);
}

// Losing the focus, to whichever window, asks the owner to take it.
void CNewsTextDlg::OnKillFocus(Wnd* newWnd) {
    ReturnFocusToOwner();
    Dialog::OnKillFocus(newWnd);
}

void CNewsTextDlg::OnClose() {
    ReturnFocusToOwner();
    Dialog::OnClose();
}
