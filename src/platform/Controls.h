#pragma once
// The standard controls: edit, static, button, list box, combo box, progress
// bar and tab control. Each is a child window around a toolkit widget; what
// the user does reaches the parent (or the owner) as WM_COMMAND with the
// control's id and a notification code in the high word and the control in
// lParam, as the program's dialogs expect.

#include <functional>
#include <string>
#include <vector>

#include "platform/Wnd.h"

class QEvent;

namespace platform {

class Dc;

// Control styles with their Win32 values.
constexpr UINT ES_LEFT = 0x0000;
constexpr UINT ES_MULTILINE = 0x0004;
constexpr UINT ES_PASSWORD = 0x0020;
constexpr UINT ES_AUTOVSCROLL = 0x0040;
constexpr UINT ES_AUTOHSCROLL = 0x0080;
constexpr UINT ES_READONLY = 0x0800;
constexpr UINT ES_WANTRETURN = 0x1000;

constexpr UINT SS_LEFT = 0x0000;
constexpr UINT SS_CENTER = 0x0001;
constexpr UINT SS_RIGHT = 0x0002;
constexpr UINT SS_BLACKFRAME = 0x0007;
constexpr UINT SS_OWNERDRAW = 0x000D;
constexpr UINT SS_BITMAP = 0x000E;
constexpr UINT SS_ETCHEDFRAME = 0x0012;
constexpr UINT SS_TYPEMASK = 0x001F;

constexpr UINT BS_PUSHBUTTON = 0x0000;
constexpr UINT BS_DEFPUSHBUTTON = 0x0001;
constexpr UINT BS_AUTOCHECKBOX = 0x0003;
constexpr UINT BS_AUTORADIOBUTTON = 0x0009;
constexpr UINT BS_GROUPBOX = 0x0007;
constexpr UINT BS_OWNERDRAW = 0x000B;
constexpr UINT BS_TYPEMASK = 0x000F;

constexpr UINT LBS_NOTIFY = 0x0001;
constexpr UINT LBS_SORT = 0x0002;
constexpr UINT LBS_MULTIPLESEL = 0x0008;
constexpr UINT LBS_USETABSTOPS = 0x0080;
constexpr UINT LBS_EXTENDEDSEL = 0x0800;

constexpr UINT SBS_HORZ = 0x0000;
constexpr UINT SBS_VERT = 0x0001;

constexpr UINT CBS_DROPDOWN = 0x0002;
constexpr UINT CBS_DROPDOWNLIST = 0x0003;
constexpr UINT CBS_SORT = 0x0100;

constexpr UINT TCS_BOTTOM = 0x0002;
constexpr UINT TCS_FORCEICONLEFT = 0x0010;

// Notification codes.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT TCN_SELCHANGE = 0xFFFFFDD9;  // -551

// What an owner-drawn control is asked to draw, and the state it is in.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_FOCUS = 0x0010;

struct DrawItemInfo {
    UINT ctlId = 0;
    UINT itemAction = 0;  // ODA_*
    UINT itemState = 0;   // ODS_*
    Dc* dc = nullptr;     // the control's own surface
    Rect rcItem;          // the control's client rectangle
};

constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;

constexpr WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM(MAKELPARAM(lo, hi)); }

// What every control shares: its text, its notifications and the hooks that
// let a subclass act before or after the toolkit handles an event.
class Control : public Wnd {
public:
    ~Control() override;

    // The control's text (an edit's contents, a button's caption). Use these,
    // not the window caption of Wnd.
    virtual void SetText(const std::string& text);
    virtual std::string GetText() const;
    void SetWindowText(const std::string& text) override { SetText(text); }
    std::string GetWindowText() const override { return GetText(); }
    // Shows the control's texts in this font (the dialog's font otherwise).
    void UseFont(const Font& font);
    // Background and text colours of a list or an edit, as its owner gives
    // them (what a reflected control-colour message sets).
    void SetColors(Color background, Color text);

    // Hook of the toolkit widget: true consumes the event before the toolkit sees it.
    virtual bool BeforeEvent(QEvent* event);
    virtual void AfterEvent(QEvent* event);

protected:
    // WM_COMMAND (id, code) to the parent, or to the owner when there is no
    // parent; nothing from a pop-up.
    void Notify(UINT code);
    void OnDestroy() override;
    // Right clicks and the context menu reach these first; a control that
    // overrides them without calling them keeps the toolkit from acting.
    void OnRButtonDown(UINT flags, Point p) override;
    void OnRButtonUp(UINT flags, Point p) override;
    void OnContextMenu(Wnd* wnd, Point screen) override;
    // Tells the toolkit widget to forget this window.
    void DetachWidget();

private:
    // Runs the message's handler; true when it left the event to the toolkit.
    bool OfferedToToolkit(UINT msg, WPARAM wParam, LPARAM lParam);
    bool toolkitDefault_ = false;
};

class Edit : public Control {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    // The most GBK bytes the user can enter (0: no limit). A longer text
    // already there is left alone, as the system's edit does.
    void SetLimitText(int bytes);
    int GetLimitText() const { return limit_; }
    void SetReadOnly(bool on = true);
    // Selects characters start..end (end -1: to the end of the text).
    void SetSel(int start, int end);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // The parent hears of the focus coming and going (EN_SETFOCUS, EN_KILLFOCUS).
    void OnSetFocus(Wnd* oldWnd) override;
    void OnKillFocus(Wnd* newWnd) override;

private:
    void Changed();
    bool Multiline() const { return (GetStyle() & ES_MULTILINE) != 0; }

    int limit_ = 0;
    bool settingText_ = false;
    std::string lastText_;  // a multi-line edit's text before the last change, to undo typing beyond the limit
};

class Static : public Control {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    // Frames, pictures and owner-drawn statics paint through this.
    void SetPainter(std::function<void(Dc&, const Rect&)> painter);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnPaint(Dc& dc) override;
    bool OnEraseBkgnd(Dc& dc) override;

private:
    bool Painted() const;

    std::string text_;
    std::function<void(Dc&, const Rect&)> painter_;
};

class Button : public Control {
public:
    void SetText(const std::string& text) override;
    std::string GetText() const override;
    // 1 checked, 0 not (check boxes and radio buttons).
    int GetCheck() const;
    void SetCheck(int check);
    // As if the user pressed it: a check box toggles, then BN_CLICKED goes out.
    void Click();

    // An owner-drawn button (BS_OWNERDRAW) draws itself here: the whole
    // button when it is shown or invalidated (ODA_DRAWENTIRE), and again
    // when it gains or loses the focus (ODA_FOCUS) or is pressed or let go
    // (ODA_SELECT). What it drew stays until it draws again.
    virtual void DrawItem(const DrawItemInfo& info);

    void AfterEvent(QEvent* event) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnPaint(Dc& dc) override;
    bool OnEraseBkgnd(Dc& dc) override;

private:
    bool OwnerDrawn() const { return (GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW; }
    void DrawNow(UINT action);
    UINT DrawState() const;
};

// A scroll bar control used as a spin: its arrows and page areas tell the
// parent as WM_VSCROLL (SBS_VERT) or WM_HSCROLL with SB_LINEUP, SB_LINEDOWN,
// SB_PAGEUP or SB_PAGEDOWN, and the bar itself stays where it is.
class ScrollBar : public Control {
protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

// A list box. Sorted lists order their texts by GBK bytes.
class ListBox : public Control {
public:
    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    // Replaces the whole content at once (sorted once for a sorted list):
    // thousands of lines cost one sort, not one insertion each.
    void SetStrings(std::vector<std::string> texts);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return int(items_.size()); }
    std::string GetText(int index) const;
    std::string GetText() const override;
    int GetCurSel() const { return cur_; }
    // -1 clears the selection; an index outside the list selects nothing and gives LB_ERR.
    int SetCurSel(int index);
    // Selects the first entry after `start` (-1: from the top) beginning with
    // `prefix` (letters without case), wrapping; LB_ERR when none does.
    int SelectString(int start, const std::string& prefix);
    int FindString(int start, const std::string& prefix) const;
    int FindStringExact(int start, const std::string& text) const;
    void SetItemData(int index, LPARAM data);
    LPARAM GetItemData(int index) const;
    // Multiple selection.
    bool GetSel(int index) const;
    void SetSel(int index, bool select = true);
    int GetSelCount() const;
    // Tab stops in dialog units, as the system's list box takes them.
    void SetTabStops(const std::vector<int>& dialogUnits);
    // Scrolls the list so that entry `index` is the first one shown.
    int SetTopIndex(int index);
    int GetTopIndex() const { return top_; }
    // The height of every line in pixels (the font's by default).
    int GetItemHeight() const;
    void SetItemHeight(int pixels);

    bool BeforeEvent(QEvent* event) override;
    void AfterEvent(QEvent* event) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // Default handling: moving the selection with the arrow and page keys.
    void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
    // Default handling: type-ahead to the next entry beginning with the character.
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    // Default handling: LBN_DBLCLK to the parent of a notifying list.
    void OnLButtonDblClk(UINT flags, Point p) override;

private:
    struct Item {
        std::string text;  // GBK
        LPARAM data = 0;
        bool selected = false;  // multiple-selection lists only
    };
    bool Sorted() const { return (GetStyle() & LBS_SORT) != 0; }
    bool MultiSelect() const { return (GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    void SelectByUser(int index);
    void ShowItems();
    void ShowSelection();

    std::vector<Item> items_;
    int cur_ = -1;
    int top_ = 0;
    bool syncing_ = false;  // the widget changes because we change it
    std::vector<int> tabStops_;
    int itemHeight_ = 0;  // 0: the font's
};

class ComboBox : public Control {
public:
    int AddString(const std::string& text);
    // The number of entries left, or CB_ERR for an index outside the list.
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    std::string GetLBText(int index) const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int FindStringExact(int start, const std::string& text) const;
    int SelectString(int start, const std::string& prefix);
    // The edit text of a drop-down; the selected text of a drop list.
    void SetText(const std::string& text) override;
    std::string GetText() const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    bool syncing_ = false;
};

class ProgressCtrl : public Control {
public:
    void SetRange(int lower, int upper);
    void SetPos(int pos);
    int GetPos() const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
};

// A tab control. A left press selects the tab under the pointer and reports
// TCN_SELCHANGE through OnSelChange when the selection changed.
class TabCtrl : public Control {
public:
    int InsertItem(int index, const std::string& text, LPARAM param = 0);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const;
    std::string GetItemText(int index) const;
    LPARAM GetItemParam(int index) const;
    // -1 when no tab is selected.
    int GetCurSel() const;
    // Selects a tab, or none with -1; returns the previous selection.
    int SetCurSel(int index);
    Rect GetItemRect(int index) const;
    // The tab under a point of the control, or -1.
    int HitTest(Point p) const;

    bool BeforeEvent(QEvent* event) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnLButtonDown(UINT flags, Point p) override;
    virtual void OnSelChange() {}

private:
    std::vector<LPARAM> params_;
};

}  // namespace platform
