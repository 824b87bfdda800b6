/*
 * Lets the user edit named heading sets in a modal dialog. ShowSet parses a set's stored value
 * into the right-hand list box and, in step with it, into entries_; SaveSet goes the other way,
 * turning the list's field ids back into a value and writing it out. The combo box, the names and
 * values of HeadingSets() and currentSet_ share one index. modified_ records unsaved changes to
 * the field list, and the handlers that switch sets, add one or close with OK ask about them
 * first.
 */
#include "tables/HeadingDlg.h"

#include <algorithm>
#include <cstdlib>

#include "frame/MainFrame.h"
#include "platform/Codec.h"
#include "platform/DataExchange.h"
#include "platform/MessageBox.h"
#include "resource/ResourceIds.h"
#include "tables/HeadingFields.h"

using namespace platform;

namespace {

constexpr const char* kChangedQuestion = "原抬头设定已经改变。\n保存吗?";
constexpr const char* kChangedQuestionOnClose = "原抬头设定已经改变。\n保存吗？";
constexpr const char* kTooManyFields = "设置抬头增加字段出错";
constexpr const char* kNameExists = "本名字已存在，\n请换一个抬头名。";
constexpr const char* kAddSetQuestion = "要添加新抬头吗?";
constexpr const char* kDeleteWarning = "将被删除!";
constexpr int kMaxWidth = 100;

// Takes a position and a size, while Rect holds edges: R(7, 18, 90, 150) becomes 7, 18, 97, 168.
Rect R(int x, int y, int cx, int cy) { return Rect{x, y, x + cx, y + cy}; }

DialogItem MakeItem(DialogItemKind kind, UINT id, const char* text, Rect rect, UINT style) {
    DialogItem item;
    item.kind = kind;
    item.id = id;
    item.text = text;
    item.rect = rect;
    item.style = style;
    return item;
}

// Adds the tab stop to whatever style is given; the group box is made with MakeItem directly and
// so gets none.
DialogItem Button_(UINT id, const char* text, Rect rect, UINT style = BS_PUSHBUTTON) {
    return MakeItem(DialogItemKind::Button, id, text, rect, style | WS_TABSTOP);
}

// Fills the field table on first use. OnInitDialog uses the result without a check, so each id
// from 1 to kHeadingFieldCount - 1 needs an entry; AppendField does check, as its ids can come
// from a stored set.
const CTableHeading* Field(int id) {
    if (HeadingFieldTable().IsEmpty()) FillHeadingFieldTable();
    return HeadingFieldTable().GetAt(id);
}

}  // namespace

void CHeadingDlg::RegisterTemplate() {
    using K = DialogItemKind;
    DialogTemplate t;
    t.id = kTemplateId;
    t.caption = "抬头字段设置";
    t.cx = 290;
    t.cy = 196;
    // Items with id 0xFFFF are labels and the group box, which no handler addresses. The list of
    // all fields allows several selected lines, the list of the set just one, so GetCurSel can
    // name the entry being edited. Neither that list nor the combo box is sorted, because their
    // line numbers serve as indexes.
    t.items = {
        MakeItem(K::Static, 0xFFFF, "全部字段", R(7, 7, 80, 9), SS_LEFT),
        MakeItem(K::ListBox, kAllFields, "", R(7, 18, 90, 150), LBS_NOTIFY | LBS_MULTIPLESEL | WS_VSCROLL | WS_BORDER),
        Button_(kAdd, "  选中->", R(103, 40, 50, 14)),
        Button_(kRemove, "<-移出  ", R(103, 60, 50, 14)),
        Button_(kMoveUp, "前移", R(103, 90, 50, 14)),
        Button_(kMoveDown, "后移", R(103, 110, 50, 14)),
        MakeItem(K::Static, 0xFFFF, "当前抬头字段", R(159, 7, 80, 9), SS_LEFT),
        MakeItem(K::ListBox, kSetFields, "", R(159, 18, 70, 150), LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
        MakeItem(K::Button, 0xFFFF, "对齐", R(235, 14, 50, 40), BS_GROUPBOX),
        MakeItem(K::Static, 0xFFFF, "左   中   右", R(239, 24, 44, 9), SS_LEFT),
        Button_(kAlignLeft, "", R(240, 36, 10, 10), BS_AUTORADIOBUTTON),
        Button_(kAlignCentre, "", R(255, 36, 10, 10), BS_AUTORADIOBUTTON),
        Button_(kAlignRight, "", R(270, 36, 10, 10), BS_AUTORADIOBUTTON),
        MakeItem(K::Static, 0xFFFF, "宽度", R(235, 62, 20, 9), SS_LEFT),
        MakeItem(K::Edit, kWidth, "", R(257, 60, 28, 13), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        MakeItem(K::ComboBox, kSets, "", R(7, 174, 70, 80), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        MakeItem(K::Edit, kNewName, "", R(81, 174, 50, 13), ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        Button_(kAddSet, "增加新抬头", R(135, 174, 50, 14)),
        Button_(kDeleteSet, "删除抬头", R(189, 174, 44, 14)),
        Button_(kSave, "保存设定", R(235, 100, 50, 14)),
        Button_(IDOK, "确定", R(235, 130, 50, 14), BS_DEFPUSHBUTTON),
        Button_(IDCANCEL, "取消", R(235, 150, 50, 14)),
    };
    RegisterDialogTemplate(std::move(t));
}

CHeadingDlg::CHeadingDlg(Wnd* parent) : Dialog(kTemplateId, parent) {
    RegisterTemplate();
    // A double click in a list runs the same handler as the matching button. The alignment buttons
    // pass 0, 1 and 2, the values Entry::alignment holds.
    MapCommand(kAdd, [this] { OnAdd(); });
    MapCommand(kRemove, [this] { OnRemove(); });
    MapNotify(kAllFields, LBN_DBLCLK, [this] { OnAdd(); });
    MapNotify(kSetFields, LBN_DBLCLK, [this] { OnRemove(); });
    MapNotify(kSetFields, LBN_SELCHANGE, [this] { OnSelectEntry(); });
    MapCommand(kAlignLeft, [this] { OnAlign(0); });
    MapCommand(kAlignCentre, [this] { OnAlign(1); });
    MapCommand(kAlignRight, [this] { OnAlign(2); });
    MapCommand(kSave, [this] { OnSave(); });
    MapNotify(kSets, CBN_SELCHANGE, [this] { OnSetChanged(); });
    MapNotify(kNewName, EN_CHANGE, [this] { OnNameChanged(); });
    // Enter in the name box adds the set.
    MapNotify(kNewName, EN_SETFOCUS, [this] { SetDefID(kAddSet); });
    MapCommand(kAddSet, [this] { OnAddSet(); });
    MapCommand(kDeleteSet, [this] { OnDeleteSet(); });
}

ListBox* CHeadingDlg::SetList() const { return Item<ListBox>(kSetFields); }

bool CHeadingDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    auto* all = Item<ListBox>(kAllFields);
    all->ResetContent();
    SetList()->ResetContent();
    ClearEntries();
    for (int id = 1; id < kHeadingFieldCount; ++id) {
        const int line = all->AddString(Field(id)->title);
        // The id goes along as item data for OnAdd to read back; the line number cannot stand in
        // for it, since lines count from 0 and ids from 1.
        all->SetItemData(line, id);
    }
    Item<Edit>(kNewName)->SetLimitText(kMaxNameBytes);
    GetDlgItem(kAddSet)->EnableWindow(false);
    GetDlgItem(kDeleteSet)->EnableWindow(false);
    SetModified(false);
    // The sets have to be loaded before FillSetNames copies their names into the combo box.
    ReloadHeadingSets();
    FillSetNames();
    // Stays -1 when there are no sets, and SaveSet and OnDeleteSet then do nothing.
    currentSet_ = -1;
    if (!HeadingSets().names.empty()) {
        Item<ComboBox>(kSets)->SetCurSel(0);
        GetDlgItem(kDeleteSet)->EnableWindow(true);
        currentSet_ = 0;
        ShowSet(0);
    }
    return true;
}

// Adds the names in the order of HeadingSets(), so a combo line is also the index of its set.
// Resetting the box drops its selection, which the caller has to set again.
void CHeadingDlg::FillSetNames() {
    auto* sets = Item<ComboBox>(kSets);
    sets->ResetContent();
    for (const std::string& name : HeadingSets().names) sets->AddString(name);
}

// Old entries stay in the array but no longer count. Callers also empty the list box, so that
// lines and entries keep matching, and with currentEntry_ at -1 a width left in the box is stored
// nowhere.
void CHeadingDlg::ClearEntries() {
    entryCount_ = 0;
    currentEntry_ = -1;
}

void CHeadingDlg::SetModified(bool on) {
    modified_ = on;
    GetDlgItem(kSave)->EnableWindow(on);
}

// An index out of range falls back to the first set. The test for an empty list follows the reset,
// so without sets the editor is left blank.
void CHeadingDlg::ShowSet(int index) {
    const HeadingSetList& sets = HeadingSets();
    if (index < 0 || index >= int(sets.values.size())) index = 0;
    SetList()->ResetContent();
    ClearEntries();
    if (sets.values.empty()) return;
    bool added = false;
    for (int id : ParseHeadingSet(sets.values[std::size_t(index)]))
        if (AppendField(id)) added = true;
    if (added) SetList()->SetCurSel(0);
}

// The entries hold 64 fields; a further one is refused whole, so the list
// never shows a field the set would not save with its width and alignment.
bool CHeadingDlg::AppendField(int id) {
    const CTableHeading* field = Field(id);
    if (!field) return false;
    if (entryCount_ >= kMaxEntries) {
        MessageBox(kTooManyFields, {}, MB_OK, this);
        return false;
    }
    // Line and entry are appended together, which keeps line i of the list and entries_[i] the
    // same field. Width and alignment start from the field table's values.
    const int line = SetList()->AddString(field->title);
    SetList()->SetItemData(line, id);
    entries_[std::size_t(entryCount_++)] = Entry{id, field->charWidth, field->alignment};
    return true;
}

// Looks at the first entryCount_ entries only, as those behind them may be left over from removed
// fields.
bool CHeadingDlg::HasField(int id) const {
    return std::any_of(entries_.begin(), entries_.begin() + entryCount_, [id](const Entry& e) { return e.id == id; });
}

void CHeadingDlg::OnAdd() {
    auto* all = Item<ListBox>(kAllFields);
    // Goes through the lines from top to bottom, so selected fields join the set in the order of
    // the full list, not the order of the clicks.
    for (int i = 0; i < all->GetCount(); ++i) {
        if (!all->GetSel(i)) continue;
        const int id = int(all->GetItemData(i));
        if (HasField(id) || !AppendField(id)) return;
        SetModified(true);
    }
}

void CHeadingDlg::OnRemove() {
    ListBox* list = SetList();
    bool removed = false;
    // Runs from the bottom up because deleting a line moves the later ones up, and the lines still
    // to be visited must keep their numbers.
    for (int i = list->GetCount() - 1; i >= 0; --i) {
        if (!list->GetSel(i)) continue;
        list->DeleteString(i);
        if (i < entryCount_) {
            std::copy(entries_.begin() + i + 1, entries_.begin() + entryCount_, entries_.begin() + i);
            --entryCount_;
        }
        removed = true;
    }
    if (!removed) return;
    // The entries below moved up, so the index of the current entry no longer names it.
    currentEntry_ = -1;
    SetModified(true);
}

// A width outside 0 to 100, or no number, is refused with the standard
// message and the width box keeps the focus; nothing is stored then. An
// empty box gives no width and leaves the entry's own.
bool CHeadingDlg::StoreWidth(int entry) {
    // No entry to store into counts as success, so callers can carry on when nothing was selected.
    if (entry < 0 || entry >= entryCount_) return true;
    // A box holding just spaces counts as empty too.
    if (GetDlgItemText(kWidth).find_first_not_of(' ') == std::string::npos) return true;
    int width = 0;
    DataExchange dx(*this, true);
    try {
        DDX_Text(dx, kWidth, width);
        DDV_MinMaxInt(dx, width, 0, kMaxWidth);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    entries_[std::size_t(entry)].charWidth = width;
    return true;
}

void CHeadingDlg::ShowEntry(int entry) {
    if (entry < 0 || entry >= entryCount_) return;
    const Entry& e = entries_[std::size_t(entry)];
    SetDlgItemText(kWidth, std::to_string(e.charWidth));
    // The three comparisons check the button of the entry's alignment and clear the other two.
    Item<Button>(kAlignLeft)->SetCheck(e.alignment == 0);
    Item<Button>(kAlignCentre)->SetCheck(e.alignment == 1);
    Item<Button>(kAlignRight)->SetCheck(e.alignment == 2);
}

void CHeadingDlg::OnSelectEntry() {
    if (!StoreWidth(currentEntry_)) {
        // The line whose width is being corrected stays selected.
        SetList()->SetCurSel(currentEntry_);
        return;
    }
    currentEntry_ = SetList()->GetCurSel();
    ShowEntry(currentEntry_);
}

void CHeadingDlg::OnAlign(int alignment) {
    // modified_ stays as it is, since SaveSet writes field ids and no alignment.
    if (currentEntry_ >= 0 && currentEntry_ < entryCount_) entries_[std::size_t(currentEntry_)].alignment = alignment;
}

// Takes the fields and their order from the list box, not from entries_, so it must run before the
// list is refilled for another set. The value in memory and the stored one are updated together.
void CHeadingDlg::SaveSet(int index) {
    HeadingSetList& sets = HeadingSets();
    if (index < 0 || index >= int(sets.names.size())) return;
    std::vector<int> fields;
    ListBox* list = SetList();
    for (int i = 0; i < list->GetCount(); ++i) fields.push_back(int(list->GetItemData(i)));
    sets.values[std::size_t(index)] = FormatHeadingSet(fields);
    WriteHeadingSet(sets.names[std::size_t(index)], sets.values[std::size_t(index)]);
}

void CHeadingDlg::OnSave() {
    SaveSet(currentSet_);
    SetModified(false);
}

void CHeadingDlg::OnSetChanged() {
    const int chosen = Item<ComboBox>(kSets)->GetCurSel();
    // Choosing the current set again must not reload it, which would drop unsaved changes.
    if (chosen == currentSet_) return;
    // Saves under the old index while the list still shows the old set; currentSet_ and the list
    // change afterwards. Answering no discards the changes, as ShowSet reads from the stored
    // values.
    if (modified_ && MessageBox(kChangedQuestion, {}, MB_YESNO | MB_ICONQUESTION, this) == IDYES) SaveSet(currentSet_);
    SetModified(false);
    currentSet_ = chosen;
    ShowSet(chosen);
}

void CHeadingDlg::OnNameChanged() { GetDlgItem(kAddSet)->EnableWindow(!GetDlgItemText(kNewName).empty()); }

void CHeadingDlg::OnAddSet() {
    if (modified_) {
        const int answer = MessageBox(kChangedQuestion, {}, MB_YESNOCANCEL | MB_ICONQUESTION, this);
        if (answer == IDCANCEL) return;
        if (answer == IDYES) SaveSet(currentSet_);
    }
    // The name is cut before the comparison, so names are compared as they would be stored:
    // "abcdefghi" becomes "abcdefgh" and is refused if that name exists, in upper or lower case.
    const std::string name = CutGbk(GetDlgItemText(kNewName), kMaxNameBytes);
    if (name.empty()) return;
    HeadingSetList& sets = HeadingSets();
    const bool exists = std::any_of(sets.names.begin(), sets.names.end(),
                                    [&](const std::string& known) { return EqualsNoCase(known, name); });
    if (exists) {
        MessageBox(kNameExists, {}, MB_OK, this);
        SetDlgItemText(kNewName, "");
        return;
    }
    if (MessageBox(kAddSetQuestion, {}, MB_OKCANCEL | MB_ICONQUESTION, this) != IDOK) return;
    // Names and values grow together, because one index addresses both.
    sets.names.push_back(name);
    sets.values.push_back(" ");
    auto* combo = Item<ComboBox>(kSets);
    combo->AddString(name);
    // The combo box appends as well, so with three sets already there the new one has index 3 in
    // both places.
    currentSet_ = int(sets.names.size()) - 1;
    combo->SetCurSel(currentSet_);
    SetList()->ResetContent();
    ClearEntries();
    SetModified(false);
    GetDlgItem(kDeleteSet)->EnableWindow(true);
    WriteHeadingSet(name, " ");
}

void CHeadingDlg::OnDeleteSet() {
    HeadingSetList& sets = HeadingSets();
    if (currentSet_ < 0 || currentSet_ >= int(sets.names.size())) return;
    // Copied because the erase below destroys the string, while DeleteHeadingSet still needs the
    // name.
    const std::string name = sets.names[std::size_t(currentSet_)];
    if (MessageBox(name + kDeleteWarning, {}, MB_YESNO | MB_ICONQUESTION, this) != IDYES) return;
    SetList()->ResetContent();
    ClearEntries();
    sets.names.erase(sets.names.begin() + currentSet_);
    sets.values.erase(sets.values.begin() + currentSet_);
    FillSetNames();
    DeleteHeadingSet(name);
    // Unsaved changes belonged to the deleted set and go with it, without a question.
    SetModified(false);
    if (sets.names.empty()) {
        GetDlgItem(kDeleteSet)->EnableWindow(false);
        currentSet_ = -1;
        return;
    }
    // FillSetNames cleared the selection, so the first remaining set is chosen and shown.
    Item<ComboBox>(kSets)->SetCurSel(0);
    currentSet_ = 0;
    ShowSet(0);
}

void CHeadingDlg::OnOK() {
    const int selected = SetList()->GetCurSel();
    // Checks the width before anything is saved; a refused one keeps the dialog open. The selected
    // line comes first, then currentEntry_, and if both are -1 there is nothing to store.
    // Answering no to the question below still closes the dialog.
    if (!StoreWidth(selected >= 0 ? selected : currentEntry_)) return;
    if (modified_ && MessageBox(kChangedQuestionOnClose, {}, MB_YESNO | MB_ICONQUESTION, this) == IDYES)
        SaveSet(currentSet_);
    Dialog::OnOK();
}

void CMainFrame::MapHeadingCommands() {
    MapCommand(ID_HEADING_SETTINGS, [this] {
        // The dialog object lives for one DoModal call, so widths and alignments changed in it are
        // gone at the next opening.
        CHeadingDlg dialog(this);
        dialog.DoModal();
    });
}
