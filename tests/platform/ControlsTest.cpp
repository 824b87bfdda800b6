// Controls against the toolkit: typed keys go to the widgets as real key events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/Codec.h"
#include "platform/Controls.h"
#include "platform/Dc.h"

using namespace platform;

namespace {

// A parent that records the notifications of its controls.
class Recorder : public Wnd {
public:
    struct Note {
        UINT id;
        UINT code;
    };
    std::vector<Note> notes;
    // The code of each scroll message together with the bar that sent it.
    std::vector<std::pair<UINT, Wnd*>> scrolls;

protected:
    void OnVScroll(UINT code, UINT, Wnd* bar) override { scrolls.emplace_back(code, bar); }
    bool OnCommand(WPARAM wParam, LPARAM) override {
        // The low word holds the control's identifier and the high word the notification code.
        notes.push_back({UINT(LOWORD(LPARAM(wParam))), UINT(HIWORD(LPARAM(wParam)))});
        return true;
    }
};

// Converts the text to UTF-16 and sends one key press per character. The key itself is unknown, so
// the control must take the character from the event's text.
void Type(Control& control, const std::string& gbk) {
    for (QChar c : QString::fromStdU16String(GbkToUtf16(gbk))) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(control.Widget(), &press);
    }
}

// Sends a full left click, press then release, at a point in the widget's own coordinates; both
// have been handled on return.
void Click(QWidget* widget, QPointF at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Paints its face red while pressed, green otherwise, and keeps what it was asked.
class RecordingOwnerButton : public Button {
public:
    std::vector<std::pair<UINT, UINT>> draws;  // action, state
    void DrawItem(const DrawItemInfo& info) override {
        // Recorded before the early return, so focus draws are listed too although they paint
        // nothing.
        draws.emplace_back(info.itemAction, info.itemState);
        if (info.itemAction == ODA_FOCUS) return;  // the focus changes nothing on this face
        info.dc->FillSolidRect(info.rcItem, (info.itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 255, 0));
    }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.Create(nullptr, Rect{0, 0, 300, 200}, 0)); }
    Recorder parent;
};

// Each Chinese character counts as 2 bytes. Of nine typed, 18 bytes, eight fit into 16. Seven set
// by the program take 14, which leaves room for "ab" and refuses the "c".
TEST_F(ControlsTest, EditLimitCountsGbkBytes) {
    Edit edit;
    ASSERT_TRUE(edit.Create(&parent, Rect{0, 0, 200, 20}, WS_CHILD | WS_VISIBLE, 7));
    edit.SetLimitText(16);
    Type(edit, "一二三四五六七八九");
    EXPECT_EQ(edit.GetText(), "一二三四五六七八");
    edit.SetText("一二三四五六七");
    Type(edit, "abc");
    EXPECT_EQ(edit.GetText(), "一二三四五六七ab");
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(parent.notes.back().id, 7u);
    EXPECT_EQ(parent.notes.back().code, EN_CHANGE);
}

TEST_F(ControlsTest, MultiLineEditKeepsCrLfAndItsLimit) {
    Edit edit;
    ASSERT_TRUE(edit.Create(&parent, Rect{0, 0, 200, 80}, WS_CHILD | WS_VISIBLE | ES_MULTILINE, 8));
    // The text takes 6 bytes: two characters of 2 bytes each and the CR LF pair, which must come
    // back unchanged. Under the limit of 8, typing six letters may not take the total past 8.
    edit.SetText("一\r\n二");
    EXPECT_EQ(edit.GetText(), "一\r\n二");
    edit.SetLimitText(8);
    Type(edit, "abcdef");
    EXPECT_LE(edit.GetText().size(), 8u);
}

TEST_F(ControlsTest, SortedListOrdersByGbkBytes) {
    ListBox list;
    ASSERT_TRUE(list.Create(&parent, Rect{0, 0, 200, 100}, WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, 9));
    // GBK puts 啊 (B0A1) before 一 (D2BB) before 中 (D6D0); Unicode would not.
    for (const char* text : {"中", "b", "一", "A", "啊", "a"}) list.AddString(text);
    std::vector<std::string> order;
    for (int i = 0; i < list.GetCount(); ++i) order.push_back(list.GetText(i));
    EXPECT_EQ(order, (std::vector<std::string>{"A", "a", "b", "啊", "一", "中"}));
}

// The sorted entries are CL, CO, HO, cu at 0 to 3. A search ignores case, starts after the given
// index, and leaves the selection alone when nothing matches.
TEST_F(ControlsTest, ListPrefixSelectionAndTypeAhead) {
    ListBox list;
    ASSERT_TRUE(list.Create(&parent, Rect{0, 0, 200, 100}, WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, 9));
    for (const char* text : {"CL\t原油", "CO\t布油", "HO\t取暖油", "cu\t铜"}) list.AddString(text);
    EXPECT_EQ(list.SelectString(-1, "co"), 1);
    // Byte order puts the lower-case cu last; it is the next entry after CO beginning with c.
    EXPECT_EQ(list.SelectString(1, "c"), 3);
    EXPECT_EQ(list.GetText(), "cu\t铜");
    EXPECT_EQ(list.SelectString(-1, "X"), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), 3);
    EXPECT_TRUE(parent.notes.empty());  // selections by the program are not notified

    list.SendMessage(WM_CHAR, 'c');  // wraps to the first entry beginning with c
    EXPECT_EQ(list.GetCurSel(), 0);
    list.SendMessage(WM_KEYDOWN, VK_END);
    EXPECT_EQ(list.GetCurSel(), 3);
    list.SendMessage(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(list.GetCurSel(), 2);
    // The character and the two keys each changed the selection, which makes three notes.
    ASSERT_EQ(parent.notes.size(), 3u);
    EXPECT_EQ(parent.notes[0].code, LBN_SELCHANGE);

    Type(list, "c");  // a real key press reaches the same handlers
    EXPECT_EQ(list.GetCurSel(), 3);
    // The selection goes from 3 round to HO at index 2, the single entry beginning with h.
    Type(list, "H");
    EXPECT_EQ(list.GetText(), "HO\t取暖油");
}

// Deleting an entry above the selected one moves the selection from 2 to 1, so it stays on "c".
// Deleting the selected entry itself leaves none. The result is the number of entries left, or
// LB_ERR for an index out of range.
TEST_F(ControlsTest, ListDeleteMovesTheSelection) {
    ListBox list;
    ASSERT_TRUE(list.Create(&parent, Rect{0, 0, 200, 100}, WS_CHILD | WS_VISIBLE, 9));
    for (const char* text : {"a", "b", "c"}) list.AddString(text);
    list.SetCurSel(2);
    EXPECT_EQ(list.DeleteString(1), 2);
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.DeleteString(1), 1);
    EXPECT_EQ(list.GetCurSel(), -1);
    EXPECT_EQ(list.DeleteString(5), LB_ERR);
    EXPECT_EQ(list.SetCurSel(4), LB_ERR);
}

TEST_F(ControlsTest, ComboBoxDropDownTextAndSelection) {
    ComboBox combo;
    ASSERT_TRUE(combo.Create(&parent, Rect{0, 0, 120, 22}, WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 11));
    combo.AddString("正式用户");
    combo.AddString("试用用户");
    EXPECT_EQ(combo.GetText(), "");
    // Setting a text equal to an entry also selects that entry. Other text is shown as it is but
    // leaves no selection.
    combo.SetText("试用用户");
    EXPECT_EQ(combo.GetCurSel(), 1);
    combo.SetText("其他");
    EXPECT_EQ(combo.GetText(), "其他");
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    EXPECT_EQ(combo.FindStringExact(-1, "正式用户"), 0);
}

class CountingTabs : public TabCtrl {
public:
    // Counts reported selection changes, which lets the tests tell a press that changed something
    // from one that did not.
    int changes = 0;

protected:
    void OnSelChange() override { ++changes; }
};

TEST_F(ControlsTest, TabPressSelectsTheTabUnderThePointer) {
    CountingTabs tabs;
    ASSERT_TRUE(tabs.Create(&parent, Rect{0, 0, 300, 24}, WS_CHILD | WS_VISIBLE | TCS_BOTTOM, 12));
    for (int i = 0; i < 3; ++i) tabs.InsertItem(i, "版面" + std::to_string(i));
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    const Rect third = tabs.GetItemRect(2);
    // The point comes from the control's own tab rectangle, so the test does not depend on font or
    // tab width.
    const Point centre = third.Center();
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(tabs.changes, 1);
    // A second press on the tab already selected reports nothing, so the count stays at 1.
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(tabs.changes, 1);
    tabs.DeleteAllItems();
    EXPECT_EQ(tabs.GetItemCount(), 0);
}

// A tab control may show no tab selected; a press on the tab the toolkit
// still keeps as current then selects it and reports the change.
TEST_F(ControlsTest, TabsCanShowNoSelectionUntilATabIsPressed) {
    CountingTabs tabs;
    ASSERT_TRUE(tabs.Create(&parent, Rect{0, 0, 300, 24}, WS_CHILD | WS_VISIBLE | TCS_BOTTOM, 12));
    for (int i = 0; i < 3; ++i) tabs.InsertItem(i, "版面" + std::to_string(i));
    tabs.SetCurSel(1);
    // SetCurSel returns the previous selection: 1 here, and -1 for the refused index 5 after it.
    EXPECT_EQ(tabs.SetCurSel(-1), 1);
    EXPECT_EQ(tabs.GetCurSel(), -1);
    EXPECT_EQ(tabs.SetCurSel(5), -1);
    EXPECT_EQ(tabs.GetCurSel(), -1) << "an index outside the tabs changes nothing";
    const Point centre = tabs.GetItemRect(1).Center();
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    EXPECT_EQ(tabs.GetCurSel(), 1);
    // The count is 1 from the press alone; the selections made by the program before it were not
    // reported.
    EXPECT_EQ(tabs.changes, 1);
    // Removing the selection before emptying the control shows that the "none" state does not
    // carry over to new tabs.
    tabs.SetCurSel(-1);
    tabs.DeleteAllItems();
    tabs.InsertItem(0, "新");
    EXPECT_EQ(tabs.GetCurSel(), 0) << "the first tab of an emptied control is selected again";
}

TEST_F(ControlsTest, AnOwnerDrawnButtonDrawsItselfAndKeepsWhatItDrew) {
    RecordingOwnerButton button;
    ASSERT_TRUE(button.Create(&parent, Rect{10, 10, 70, 30}, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 21));
    // Grabbing the widget renders it and so asks for a full draw. The mask drops the alpha byte,
    // and the point (30, 10) is the middle of the 60 by 20 button.
    EXPECT_EQ(button.Widget()->grab().toImage().pixel(30, 10) & 0xFFFFFF, 0x00FF00u);
    ASSERT_FALSE(button.draws.empty());
    EXPECT_EQ(button.draws.back().first, ODA_DRAWENTIRE);

    button.draws.clear();
    QWidget* w = button.Widget();
    const QPointF at(20, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // The press must draw at once and exactly once, with the select action. The count is checked
    // before any later grab could add draws of its own.
    ASSERT_EQ(button.draws.size(), 1u);
    EXPECT_EQ(button.draws[0].first, ODA_SELECT);
    EXPECT_TRUE(button.draws[0].second & ODS_SELECTED);
    EXPECT_EQ(w->grab().toImage().pixel(30, 10) & 0xFFFFFF, 0xFF0000u);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    // The release draws the button again without the selected state, and the click is then
    // reported to the parent.
    EXPECT_FALSE(button.draws.back().second & ODS_SELECTED);
    ASSERT_FALSE(parent.notes.empty());
    EXPECT_EQ(parent.notes.back().id, 21u);
    EXPECT_EQ(parent.notes.back().code, BN_CLICKED);

    // A focus draw that paints nothing leaves the face as it was.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(w, &in);
    EXPECT_EQ(button.draws.back().first, ODA_FOCUS);
    // Still green after a draw that painted nothing, so the face comes from what was drawn
    // earlier.
    EXPECT_EQ(w->grab().toImage().pixel(30, 10) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(ControlsTest, AScrollBarsArrowsTellTheParent) {
    ScrollBar spin;
    ASSERT_TRUE(spin.Create(&parent, Rect{0, 0, 16, 40}, WS_CHILD | WS_VISIBLE | SBS_VERT, 22));
    QWidget* w = spin.Widget();
    // The bar is 40 high, so y = 2 lies on the upper arrow and y = 37 on the lower one. Each click
    // must give a single line message: three clicks, three entries.
    Click(w, QPointF(8, 2));
    Click(w, QPointF(8, 37));
    Click(w, QPointF(8, 37));
    ASSERT_EQ(parent.scrolls.size(), 3u);
    EXPECT_EQ(parent.scrolls[0].first, UINT(SB_LINEUP));
    EXPECT_EQ(parent.scrolls[1].first, UINT(SB_LINEDOWN));
    EXPECT_EQ(parent.scrolls[2].first, UINT(SB_LINEDOWN));
    // The parent is handed the bar itself, which lets it tell several bars apart.
    EXPECT_EQ(parent.scrolls[0].second, &spin);
}

}  // namespace
