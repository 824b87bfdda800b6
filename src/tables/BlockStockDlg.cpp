/*
 * Edits contract lists kept as profile sections. The base dialog fills a sorted list from the
 * contract tables, copies picks into the member list and marks itself changed; saving rewrites the
 * whole section that TargetSection names. One subclass answers with a fixed section, the other
 * looks its section up in an index through the selected block, so currentBlock_ must name the
 * block on screen whenever a save or reload runs. The index itself is written at once when a block
 * is added or deleted, without waiting for the save button.
 */
#include "tables/BlockStockDlg.h"

#include <algorithm>

#include "platform/Codec.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resource/DialogTemplates.h"
#include "resource/ProfileHelpers.h"
#include "session/ContractTables.h"
#include "tables/ContractLists.h"

using namespace platform;
using namespace contract_lists;

namespace {

constexpr const char* kOwnListSection = "自选股";
constexpr const char* kBlockSection = "Block";
constexpr const char* kAlreadyListed = "已在用户自选股列表中";
constexpr const char* kRemoveAllQuestion = "真的要删除所有板块股\n设定么？";
constexpr const char* kChangedQuestion = "用户股设定已经改变。\n想保存设定么？";
constexpr const char* kBlockChangedQuestion = "本板块用户股设定已经改变。\n想保存设定么？";
constexpr const char* kNoBlock = "当前还没有选定板块";
constexpr const char* kNameInUse = "本名字系统在使用,或已存在这个板块，\n请换一个板块名。";
constexpr const char* kAlreadyExists = "已经存在!";
constexpr const char* kWillBeDeleted = "将被删除!";
constexpr std::size_t kNameBytes = 8;

// An empty key is not looked up and gives an empty section, which TargetSection passes on as
// nothing to save and OnAddBlock takes as a name not in use.
std::string StoredBlockSection(const std::string& key) {
    std::string section;
    if (!key.empty()) ReadProfileString(kBlockSection, key, section);
    return Trimmed(section);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// ---- CStockListDlg ----------------------------------------------------------

CStockListDlg::CStockListDlg(UINT templateId, Wnd* parent, CContractTables& tables)
    : Dialog(templateId, parent), tables_(tables) {
    RegisterDialogTemplates();
    // The double click and the add button share one handler, so both go through RefuseAdd and the
    // duplicate test.
    MapNotify(IDC_STOCK_ALL, LBN_DBLCLK, [this] { OnAdd(); });
    MapCommand(IDC_STOCK_ADD, [this] { OnAdd(); });
    MapNotify(IDC_STOCK_MEMBERS, LBN_DBLCLK, [this] { OnRemove(); });
    MapCommand(IDC_STOCK_DELETE_ALL, [this] { OnRemoveAll(); });
    MapCommand(IDC_STOCK_SAVE, [this] { OnSaveSetting(); });
    MapCommand(IDC_STOCK_CLOSE, [this] { OnCloseButton(); });
    MapCommand(IDC_STOCK_BY_CODE, [this] { OnMode(false); });
    MapCommand(IDC_STOCK_BY_PINYIN, [this] { OnMode(true); });
    MapNotify(IDC_STOCK_SEARCH, EN_CHANGE, [this] { OnChangeSearchText(); });
    // Enter in the search edit adds the contract found.
    MapNotify(IDC_STOCK_SEARCH, EN_SETFOCUS, [this] { SetDefID(IDC_STOCK_ADD); });
    // IdleButton is pure virtual here, so it is called when the event fires and not during
    // construction, when the subclass part does not exist yet.
    MapNotify(IDC_STOCK_SEARCH, EN_KILLFOCUS, [this] { SetDefID(IdleButton()); });
}

ListBox* CStockListDlg::Members() const { return Item<ListBox>(IDC_STOCK_MEMBERS); }

bool CStockListDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    pinyin_ = true;
    Item<Button>(IDC_STOCK_BY_PINYIN)->SetCheck(1);
    Item<Button>(IDC_STOCK_BY_CODE)->SetCheck(0);
    Item<Edit>(IDC_STOCK_SEARCH)->SetLimitText(kCodeBytes);
    SetChanged(false);
    FillContractList();
    // For the block dialog no block is chosen at this point, so the section is empty and so is the
    // list; its own OnInitDialog then shows the first block.
    ShowMembers(TargetSection());
    return true;
}

// Keeps the flag and the save button in step; set the flag through here, or the button will no
// longer match it.
void CStockListDlg::SetChanged(bool on) {
    changed_ = on;
    GetDlgItem(IDC_STOCK_SAVE)->EnableWindow(on);
}

void CStockListDlg::FillContractList() {
    std::vector<std::pair<std::string, LPARAM>> items;
    const std::vector<CODEINFO>& contracts = tables_.Contracts();
    for (std::size_t i = 0; i < contracts.size(); ++i) {
        const CODEINFO& info = contracts[i];
        if (!(info.market & 1)) continue;
        // The table index travels as item data, because filtering and sorting leave list positions
        // unrelated to table positions. OnAdd reads it back.
        items.emplace_back(pinyin_ ? PinyinItem(info) : CodeItem(info), LPARAM(i));
    }
    FillSorted(*Item<ListBox>(IDC_STOCK_ALL), std::move(items));
}

// Reloads the member list, pairing keys and values by position. The changed flag is left alone, so
// a caller that drops edits must clear it itself.
void CStockListDlg::ShowMembers(const std::string& section) {
    ListBox* members = Members();
    members->ResetContent();
    std::vector<std::string> keys, values;
    if (!section.empty()) {
        GetProfileSectionKeys(section, keys);
        GetProfileSectionValues(section, values);
    }
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
        const std::string name = Trimmed(keys[i]);
        const std::string code = Trimmed(values[i]);
        // Entries with a blank name or code are not shown, and as a save rewrites the section from
        // this list, they vanish from the profile with the next save.
        if (name.empty() || code.empty()) continue;
        // The same layout as CodeItem, so ItemName and ItemCode split stored and newly added
        // members alike.
        members->AddString(Padded(code, kCodeBytes) + "\t" + Padded(name, kNameBytes));
    }
    if (members->GetCount() > 0) members->SetCurSel(0);
    GetDlgItem(IDC_STOCK_DELETE_ALL)->EnableWindow(members->GetCount() > 0);
}

void CStockListDlg::OnChangeSearchText() {
    // The compared width follows the form on show, four bytes of abbreviation or six of code; only
    // abbreviations are matched in upper case.
    const std::size_t width = pinyin_ ? kPinyinBytes : kCodeBytes;
    SearchSortedList(*Item<ListBox>(IDC_STOCK_ALL), GetDlgItemText(IDC_STOCK_SEARCH), width, pinyin_);
}

void CStockListDlg::OnAdd() {
    // Cleared even when the add is then refused. Should this raise a change event, the search gets
    // an empty text and returns without moving the selection read below.
    SetDlgItemText(IDC_STOCK_SEARCH, "");
    if (RefuseAdd()) return;
    auto* all = Item<ListBox>(IDC_STOCK_ALL);
    const int selected = all->GetCurSel();
    if (selected < 0) return;
    // The item's own contract, whichever form the list shows: two contracts
    // of one name stay two.
    const std::size_t contract = std::size_t(all->GetItemData(selected));
    // The table is held by reference and may have changed since the list was filled, so the index
    // is checked against its present size.
    if (contract >= tables_.Contracts().size()) return;
    // Members are held in the code form in both modes, since saving needs the code and a pinyin
    // item does not contain it.
    const std::string item = CodeItem(tables_.Contracts()[contract]);
    const std::string name = ItemName(item);
    // The stored form is keyed by name, so a second contract of a listed
    // name would replace the first on save.
    ListBox* members = Members();
    bool listed = false;
    for (int i = 0; i < members->GetCount() && !listed; ++i) listed = EqualsNoCase(ItemName(members->GetText(i)), name);
    if (listed) {
        MessageBox(name + kAlreadyListed, {}, MB_OK, this);
    } else {
        members->AddString(item);
        SetChanged(true);
    }
    // Either branch leaves at least one member: the one that matched or the one just added.
    GetDlgItem(IDC_STOCK_DELETE_ALL)->EnableWindow(true);
}

// Takes the member out of the list box only; the stored section keeps it until a save.
void CStockListDlg::OnRemove() {
    ListBox* members = Members();
    const int selected = members->GetCurSel();
    if (selected < 0) {
        Beep();
        return;
    }
    members->DeleteString(selected);
    SetChanged(true);
    members->SetFocus();
    if (members->GetCount() == 0) GetDlgItem(IDC_STOCK_DELETE_ALL)->EnableWindow(false);
}

void CStockListDlg::OnRemoveAll() {
    if (MessageBox(kRemoveAllQuestion, {}, MB_YESNO | MB_ICONQUESTION, this) != IDYES) return;
    ListBox* members = Members();
    // Emptying an empty list is no change, so it causes no save question on closing.
    if (members->GetCount() > 0) {
        members->ResetContent();
        SetChanged(true);
    }
    GetDlgItem(IDC_STOCK_DELETE_ALL)->EnableWindow(false);
}

// Rebuilds the section in list order with the name as key: code 000001 with name ABC is stored as
// ABC = 000001. Without a target section it returns early and the changed flag stays as it was.
void CStockListDlg::OnSaveSetting() {
    const std::string section = TargetSection();
    if (section.empty()) return;
    std::vector<std::pair<std::string, std::string>> entries;
    ListBox* members = Members();
    for (int i = 0; i < members->GetCount(); ++i) {
        const std::string item = members->GetText(i);
        entries.emplace_back(ItemName(item), ItemCode(item));
    }
    ReplaceProfileSection(section, entries);
    SetChanged(false);
}

void CStockListDlg::OnMode(bool pinyin) {
    // Both buttons are set before the early return, so pressing the active mode again still leaves
    // it checked.
    Item<Button>(IDC_STOCK_BY_PINYIN)->SetCheck(pinyin ? 1 : 0);
    Item<Button>(IDC_STOCK_BY_CODE)->SetCheck(pinyin ? 0 : 1);
    if (pinyin == pinyin_) return;
    pinyin_ = pinyin;
    FillContractList();
    auto* search = Item<Edit>(IDC_STOCK_SEARCH);
    // The old text belongs to the other form and can exceed the new limit, as a six-byte code does
    // when abbreviations allow four.
    search->SetText("");
    search->SetLimitText(pinyin ? kPinyinBytes : kCodeBytes);
    search->SetFocus();
}

// True means the dialog may close. Yes saves first, No lets the edits go, and Cancel keeps the
// dialog open with the edits still marked as changed.
bool CStockListDlg::AskToSaveOnClose() {
    if (!changed_) return true;
    const int answer = MessageBox(kChangedQuestion, {}, MB_YESNOCANCEL | MB_ICONQUESTION, this);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) OnSaveSetting();
    return true;
}

void CStockListDlg::OnCloseButton() {
    if (AskToSaveOnClose()) EndDialog(IDOK);
}

void CStockListDlg::OnCancel() {
    if (AskToSaveOnClose()) EndDialog(IDCANCEL);
}

// Closing the window takes the cancel path, so unsaved edits are asked about here too.
void CStockListDlg::OnClose() { OnCancel(); }

// ---- CMyStockDlg -------------------------------------------------------------

CMyStockDlg::CMyStockDlg(Wnd* parent, CContractTables& tables) : CStockListDlg(IDD_MY_STOCK, parent, tables) {
    // This button is the default while the search edit lacks the focus; its empty handler makes
    // Enter harmless then.
    MapCommand(IDC_STOCK_IDLE, [] {});
}

std::string CMyStockDlg::TargetSection() const { return kOwnListSection; }

UINT CMyStockDlg::IdleButton() const { return IDC_STOCK_IDLE; }

// ---- CBlockStockDlg ----------------------------------------------------------

CBlockStockDlg::CBlockStockDlg(Wnd* parent, CContractTables& tables)
    : CStockListDlg(IDD_BLOCK_STOCK, parent, tables) {
    MapNotify(IDC_BLOCK_NAMES, CBN_SELCHANGE, [this] { OnSelectBlock(); });
    MapNotify(IDC_BLOCK_NAMES, CBN_EDITCHANGE, [this] { OnEditBlockCombo(); });
    MapNotify(IDC_BLOCK_NEW_NAME, EN_CHANGE, [this] {
        GetDlgItem(IDC_BLOCK_NEW)->EnableWindow(!GetDlgItemText(IDC_BLOCK_NEW_NAME).empty());
    });
    // In the name edit Enter creates the block; on leaving it the default returns to the idle
    // button.
    MapNotify(IDC_BLOCK_NEW_NAME, EN_SETFOCUS, [this] { SetDefID(IDC_BLOCK_NEW); });
    MapNotify(IDC_BLOCK_NEW_NAME, EN_KILLFOCUS, [this] { SetDefID(IdleButton()); });
    MapCommand(IDC_BLOCK_NEW, [this] { OnAddBlock(); });
    MapCommand(IDC_BLOCK_DELETE, [this] { OnDeleteBlock(); });
}

bool CBlockStockDlg::OnInitDialog() {
    // Reset before the base call, because the base asks TargetSection and must get an empty name
    // even when the dialog is opened again.
    currentBlock_ = -1;
    keys_.clear();
    CStockListDlg::OnInitDialog();
    GetDlgItem(IDC_BLOCK_NEW)->EnableWindow(false);
    GetDlgItem(IDC_BLOCK_DELETE)->EnableWindow(false);
    Item<Edit>(IDC_BLOCK_NEW_NAME)->SetLimitText(kMaxNameBytes);
    std::vector<std::string> keys;
    GetProfileSectionKeys(kBlockSection, keys);
    auto* names = Item<ComboBox>(IDC_BLOCK_NAMES);
    for (const std::string& key : keys) {
        // Entry i of the combobox belongs to keys_[i]. Later code uses one index for both, so the
        // combobox must keep the order of insertion.
        keys_.push_back(Trimmed(key));
        names->AddString(ShownName(keys_.back()));
    }
    if (!keys_.empty()) {
        names->SetCurSel(0);
        GetDlgItem(IDC_BLOCK_DELETE)->EnableWindow(true);
        ShowBlock(0);
    }
    return true;
}

// The edited list of a block is its section's; none before a block is chosen.
std::string CBlockStockDlg::TargetSection() const {
    if (currentBlock_ < 0 || currentBlock_ >= int(keys_.size())) return {};
    return StoredBlockSection(keys_[std::size_t(currentBlock_)]);
}

bool CBlockStockDlg::RefuseAdd() {
    // Counting entries is enough: filling, adding and deleting each leave a block selected
    // whenever the combobox is not empty.
    if (Item<ComboBox>(IDC_BLOCK_NAMES)->GetCount() > 0) return false;
    MessageBox(kNoBlock, {}, MB_OK, this);
    return true;
}

// Enter then ends in OnOK, which the base leaves empty.
UINT CBlockStockDlg::IdleButton() const { return IDOK; }

// The index is set first because TargetSection derives the section from it. Unsaved edits are not
// asked about here; callers settle them before.
void CBlockStockDlg::ShowBlock(int index) {
    currentBlock_ = index;
    ShowMembers(TargetSection());
}

void CBlockStockDlg::OnSelectBlock() {
    auto* names = Item<ComboBox>(IDC_BLOCK_NAMES);
    const int chosen = names->GetCurSel();
    // Choosing the block already on show must not reload it, as that would drop unsaved edits.
    if (chosen < 0 || chosen == currentBlock_) return;
    if (Changed()) {
        if (MessageBox(kBlockChangedQuestion, {}, MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
            // The save still goes to the old block, because currentBlock_ changes only in
            // ShowBlock below. The combobox is turned back to match during the save and then
            // forward again.
            names->SetCurSel(currentBlock_);
            OnSaveSetting();
            names->SetCurSel(chosen);
        }
        // After a No the edits are dropped: the flag is cleared and ShowBlock reloads the list
        // from the profile.
        SetChanged(false);
    }
    ShowBlock(chosen);
}

// Undoes typing in the combobox by restoring the current block, or a blank text when there is
// none, so entries can be picked but not renamed.
void CBlockStockDlg::OnEditBlockCombo() {
    auto* names = Item<ComboBox>(IDC_BLOCK_NAMES);
    if (currentBlock_ < 0) names->SetText("");
    else names->SetCurSel(currentBlock_);
}

// The first two bytes of the name, cut on a character, and when another
// section of the file already has that name the smallest number that makes
// it unique: saving one block never overwrites another.
std::string CBlockStockDlg::NewSection(const std::string& key) const {
    const std::string prefix = CutGbk(key, 2);
    std::vector<std::string> taken;
    // Both sources are needed: a block added but not yet saved may have its section only as a
    // value in the index, while sections with other uses show up only among the file's section
    // names.
    GetProfileSectionValues(kBlockSection, taken);
    for (std::string& value : taken) value = Trimmed(value);
    for (std::string& section : GetPrivateProfileSectionNames(kSettingsFile)) taken.push_back(section);
    auto free = [&taken](const std::string& section) {
        return std::none_of(taken.begin(), taken.end(), [&section](const std::string& t) { return EqualsNoCase(t, section); });
    };
    if (free(prefix)) return prefix;
    for (int n = 1;; ++n) {
        const std::string section = prefix + std::to_string(n);
        // With the prefix AB taken the search tries AB1, AB2 and so on up to AB999, which has five
        // bytes. AB1000 would have six, so the result is empty and OnAddBlock refuses the block.
        if (section.size() > kMaxSectionBytes) return {};
        if (free(section)) return section;
    }
}

void CBlockStockDlg::OnAddBlock() {
    // Pending edits belong to the block on show, so they are settled before currentBlock_ moves.
    // After a No they stay listed and marked as changed until the new block is really added, so
    // backing out later loses nothing.
    if (Changed()) {
        const int answer = MessageBox(kChangedQuestion, {}, MB_YESNOCANCEL | MB_ICONQUESTION, this);
        if (answer == IDCANCEL) return;
        if (answer == IDYES) OnSaveSetting();
    }
    const std::string typed = CutGbk(GetDlgItemText(IDC_BLOCK_NEW_NAME), kMaxNameBytes);
    SetDlgItemText(IDC_BLOCK_NEW_NAME, "");
    // Trimmed after the cut, so leading blanks count towards the eight bytes: two blanks and eight
    // letters leave six letters.
    const std::string key = Trimmed(typed);
    if (!StoredBlockSection(key).empty()) {
        MessageBox(kNameInUse, {}, MB_OK, this);
        return;
    }
    // An empty key passes the test above, since it is not looked up, and is dropped here without a
    // message.
    if (key.empty()) return;
    const std::string shown = ShownName(key);
    if (MessageBox(std::string("真的要添加新板块\"") + shown + "\"么?", {}, MB_OKCANCEL | MB_ICONQUESTION, this) != IDOK)
        return;
    GetDlgItem(IDC_BLOCK_DELETE)->EnableWindow(true);
    auto* names = Item<ComboBox>(IDC_BLOCK_NAMES);
    bool exists = std::any_of(keys_.begin(), keys_.end(), [&key](const std::string& k) { return EqualsNoCase(k, key); });
    // The new name is compared in its padded form, so AB followed by six blanks does not match an
    // entry ABC.
    for (int i = 0; i < names->GetCount() && !exists; ++i) exists = StartsWithNoCase(names->GetLBText(i), shown);
    if (exists) {
        MessageBox(shown + kAlreadyExists, {}, MB_OK, this);
        return;
    }
    const std::string section = NewSection(key);
    if (section.empty()) {
        MessageBox(kNameInUse, {}, MB_OK, this);
        return;
    }
    // The key and the combobox entry are added together at the end, which keeps their indexes
    // equal.
    keys_.push_back(key);
    names->AddString(shown);
    currentBlock_ = names->GetCount() - 1;
    names->SetCurSel(currentBlock_);
    Members()->ResetContent();
    GetDlgItem(IDC_STOCK_DELETE_ALL)->EnableWindow(false);
    SetChanged(false);
    // Only the index entry is written; the section itself is first written by a save.
    WriteProfileString(kBlockSection, key, section);
}

void CBlockStockDlg::OnDeleteBlock() {
    if (currentBlock_ < 0 || currentBlock_ >= int(keys_.size())) return;
    auto* names = Item<ComboBox>(IDC_BLOCK_NAMES);
    if (MessageBox(names->GetLBText(currentBlock_) + kWillBeDeleted, {}, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    Members()->ResetContent();
    // Copied before the erase, because the section lookup and the index deletion below still need
    // the key.
    const std::string key = keys_[std::size_t(currentBlock_)];
    names->DeleteString(currentBlock_);
    keys_.erase(keys_.begin() + currentBlock_);
    // Read before the index entry goes, as that entry is the only link from the block to its
    // section.
    const std::string section = StoredBlockSection(key);
    DeleteProfileKey(kBlockSection, key);
    if (!section.empty()) DeleteProfileSection(section);
    GetDlgItem(IDC_STOCK_DELETE_ALL)->EnableWindow(false);
    if (keys_.empty()) {
        names->SetCurSel(-1);
        GetDlgItem(IDC_BLOCK_DELETE)->EnableWindow(false);
        currentBlock_ = -1;
        return;
    }
    names->SetCurSel(0);
    // The edits belonged to the deleted block and must not raise a save question for the one shown
    // next.
    SetChanged(false);
    ShowBlock(0);
}
