/*
 * Lets the user edit the contracts and heading set of stored layouts, and create or delete
 * layouts. keys_ and the entries of the layout combobox run in parallel, and currentLayout_
 * indexes both, so an addition or removal must be made in both. Edits of the members live only in
 * the list box, with each line's item data holding the contract index, until SaveLayout writes
 * them; changed_ records that such edits are pending. Creating and deleting write to the settings
 * at once. Leaving an edited layout by selection, creation or closing first asks whether to save.
 */
#include "tables/LayoutSetDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Codec.h"
#include "platform/DataExchange.h"
#include "platform/MessageBox.h"
#include "resource/DialogTemplates.h"
#include "resource/ProfileHelpers.h"
#include "session/ContractTables.h"
#include "tables/ContractLists.h"
#include "tables/HeadingFields.h"

using namespace platform;
using namespace contract_lists;

namespace {

constexpr const char* kLayoutSection = "自定版面";
constexpr const char* kChangedQuestion = "版面品种已经改变。\n保存设定吗？";
constexpr const char* kNoLayout = "当前还没有选定版面";
constexpr const char* kAlreadyListed = "已在用户自选股列表中";
constexpr const char* kDeleteAllQuestion = "一定要删除本版面所有品种设定吗？";
constexpr const char* kNameExists = "本名字已存在，\n请换一个版面名。";
constexpr const char* kAlreadyExists = "已经存在!";
constexpr const char* kSectionExists = " 版面已经存在!";
constexpr const char* kWillBeDeleted = "将被删除!";
constexpr std::size_t kShownBytes = 8;
constexpr std::size_t kTypedBytes = 15;

struct LayoutValue {
    std::string section;
    int heading = 0;
    bool hasHeading = false;
};

// "section[ heading]": up to the first blank is the section.
LayoutValue ParseValue(const std::string& value) {
    // "ab 3" gives section "ab" and heading 3; "ab" alone gives the same section with heading 0
    // and hasHeading false. That flag lets SaveLayout tell a missing heading from a stored 0. An
    // empty value gives an empty section, which callers treat as a layout without members.
    LayoutValue parsed;
    const auto blank = value.find(' ');
    parsed.section = value.substr(0, blank);
    if (blank == std::string::npos) return parsed;
    parsed.hasHeading = true;
    parsed.heading = std::atoi(value.c_str() + blank + 1);
    return parsed;
}

std::string StoredValue(const std::string& key) {
    std::string value;
    // An empty key is not looked up and gives an empty value, the same answer callers take to mean
    // that no layout is stored under the name.
    if (!key.empty()) ReadProfileString(kLayoutSection, key, value);
    return value;
}

// A whole decimal number, or -1.
int ContractIndex(const std::string& value) {
    const std::string text = Trimmed(value);
    // At most nine digits are accepted, so atoi stays within int: 999999999 still fits. A sign is
    // no digit, so "-5" gives -1 as well.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoi(text.c_str());
}

// Byte offsets where the characters of a GBK text start.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        starts.push_back(i);
        // The trail byte of a double-byte character is skipped. A lead byte at the very end has no
        // trail byte and counts as a character of its own.
        if (IsLeadByte((unsigned char)text[i]) && i + 1 < text.size()) ++i;
    }
    return starts;
}

// The last two bytes of the name, or three when two would start inside a
// double-byte character: a section never holds half a character.
std::string SectionOf(std::string_view name) {
    // "abc" gives "bc". For a one-byte letter, a double-byte character and another letter, four
    // bytes in all, offset 2 falls inside the double-byte character, so the result starts at
    // offset 1 and has three bytes. Names of up to two bytes are used whole, which also keeps from
    // - 1 from going below zero.
    if (name.size() <= 2) return std::string(name);
    const std::vector<std::size_t> starts = CharacterStarts(name);
    const std::size_t from = name.size() - 2;
    if (std::find(starts.begin(), starts.end(), from) != starts.end()) return std::string(name.substr(from));
    return std::string(name.substr(from - 1));
}

// The shown form of a new name: leading blanks of its first eight bytes set
// how many of its last bytes show, starting on a whole character, padded to 8.
std::string NewShownName(std::string_view typed) {
    const std::size_t head = std::min(typed.size(), kShownBytes);
    std::size_t blanks = 0;
    while (blanks < head && typed[blanks] == ' ') ++blanks;
    // With two leading blanks and then "abcdefgh", keep is 6 and from is 4, so "cdefgh" shows.
    // Without leading blanks the last eight bytes show. If from lands inside a character it moves
    // forward, never back, so the text cannot exceed keep bytes.
    const std::size_t keep = kShownBytes - blanks;
    std::size_t from = typed.size() > keep ? typed.size() - keep : 0;
    const std::vector<std::size_t> starts = CharacterStarts(typed);
    while (from < typed.size() && std::find(starts.begin(), starts.end(), from) == starts.end()) ++from;
    return Padded(typed.substr(from), kShownBytes);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

CLayoutSetDlg::CLayoutSetDlg(Wnd* parent, CContractTables& tables)
    : Dialog(IDD_LAYOUT_SET, parent), notifyWnd_(parent), tables_(tables) {
    RegisterDialogTemplates();
    MapNotify(IDC_LAYOUT_CONTRACTS, LBN_DBLCLK, [this] { OnAddStock(); });
    MapCommand(IDC_LAYOUT_ADD, [this] { OnAddStock(); });
    MapNotify(IDC_LAYOUT_MEMBERS, LBN_DBLCLK, [this] { OnDeleteStock(); });
    MapCommand(IDC_LAYOUT_DELETE_ALL, [this] { OnDeleteAll(); });
    MapCommand(IDC_LAYOUT_SAVE, [this] { SaveLayout(); });
    MapCommand(IDC_LAYOUT_CLOSE, [this] { OnCloseButton(); });
    // This command does nothing on purpose: OnKillFocusSearch makes it the default, so Enter has a
    // harmless target.
    MapCommand(IDC_LAYOUT_IDLE, [] {});
    MapNotify(IDC_LAYOUT_SEARCH, EN_CHANGE, [this] { OnChangeSearchText(); });
    MapNotify(IDC_LAYOUT_SEARCH, EN_KILLFOCUS, [this] { OnKillFocusSearch(); });
    MapNotify(IDC_LAYOUT_NAMES, CBN_SELCHANGE, [this] { OnSelectLayout(); });
    MapNotify(IDC_LAYOUT_NAMES, CBN_EDITCHANGE, [this] { OnEditLayoutCombo(); });
    MapCommand(IDC_LAYOUT_NEW, [this] { OnNewLayout(); });
    MapCommand(IDC_LAYOUT_DELETE, [this] { OnDeleteLayout(); });
    MapNotify(IDC_LAYOUT_NEW_NAME, EN_CHANGE, [this] { OnChangeName(); });
    MapNotify(IDC_LAYOUT_EXCHANGES, CBN_SELCHANGE, [this] { OnSelectExchange(); });
    MapNotify(IDC_LAYOUT_HEADINGS, CBN_SELCHANGE, [this] { OnSelectHeading(); });
}

void CLayoutSetDlg::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_LAYOUT_NEW_NAME, nameText_);
    DDV_MaxChars(dx, nameText_, kMaxNameBytes);
}

bool CLayoutSetDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    currentLayout_ = -1;
    currentExchange_ = -1;
    GetDlgItem(IDC_LAYOUT_NEW)->EnableWindow(false);
    GetDlgItem(IDC_LAYOUT_DELETE)->EnableWindow(false);
    SetChanged(false);
    Item<Edit>(IDC_LAYOUT_NEW_NAME)->SetLimitText(kMaxNameBytes);
    Item<Edit>(IDC_LAYOUT_SEARCH)->SetLimitText(kMaxSearchBytes);
    Item<Button>(IDC_LAYOUT_BY_CODE)->SetCheck(1);
    // Without exchanges there is nothing to pick from, but the layouts and
    // heading sets still show.
    const std::vector<EXCHANGEINFO>& exchanges = tables_.Exchanges();
    auto* exchangeBox = Item<ComboBox>(IDC_LAYOUT_EXCHANGES);
    for (const EXCHANGEINFO& exchange : exchanges)
        exchangeBox->AddString(std::string(exchange.name, strnlen(exchange.name, sizeof exchange.name)));
    // FillCodeList reads currentExchange_, so the first exchange is made current before the call.
    if (!exchanges.empty()) {
        exchangeBox->SetCurSel(0);
        currentExchange_ = 0;
        FillCodeList();
    }

    ReloadHeadingSets();
    auto* headings = Item<ComboBox>(IDC_LAYOUT_HEADINGS);
    // A layout stores its heading set as an index into this combobox, so the entries must stay in
    // the order of HeadingSets().names.
    for (const std::string& name : HeadingSets().names) headings->AddString(name);
    if (headings->GetCount() > 0) headings->SetCurSel(0);

    std::vector<std::string> keys;
    GetProfileSectionKeys(kLayoutSection, keys);
    auto* names = Item<ComboBox>(IDC_LAYOUT_NAMES);
    for (const std::string& key : keys) {
        // The trimmed key is kept beside the shown entry because the shown text may differ from it
        // and cannot serve for looking up the settings.
        keys_.push_back(Trimmed(key));
        names->AddString(ShownName(keys_.back()));
    }
    // Without layouts currentLayout_ stays -1, and the handlers that need a layout return early on
    // that or on an empty combobox.
    if (keys_.empty()) {
        GetDlgItem(IDC_LAYOUT_DELETE_ALL)->EnableWindow(false);
        return false;
    }
    GetDlgItem(IDC_LAYOUT_DELETE_ALL)->EnableWindow(true);
    names->SetCurSel(0);
    currentLayout_ = 0;
    GetDlgItem(IDC_LAYOUT_DELETE)->EnableWindow(true);
    LoadLayout(0);
    return false;  // the search edit has the focus
}

// Sets the flag and the save button together; assigning changed_ directly would let them drift
// apart.
void CLayoutSetDlg::SetChanged(bool on) {
    changed_ = on;
    GetDlgItem(IDC_LAYOUT_SAVE)->EnableWindow(on);
}

// Gives the contract tables fresh copies of the layout names and values. It has to run after the
// settings were written, since it reads them back.
void CLayoutSetDlg::ReloadLayoutLists() {
    std::vector<std::string> keys, values;
    GetProfileSectionKeys(kLayoutSection, keys);
    GetProfileSectionValues(kLayoutSection, values);
    tables_.SetLayoutLists(std::move(keys), std::move(values));
}

// SendMessage returns only after the window has handled the message, so whatever that window reads
// again must already be written when this is called.
void CLayoutSetDlg::NotifyLayoutsChanged() {
    if (notifyWnd_) notifyWnd_->SendMessage(kLayoutsChangedMessage, 0, 0);
}

void CLayoutSetDlg::FillCodeList() {
    auto* list = Item<ListBox>(IDC_LAYOUT_CONTRACTS);
    std::vector<std::pair<std::string, LPARAM>> items;
    const std::vector<EXCHANGEINFO>& exchanges = tables_.Exchanges();
    // An exchange index outside the table leaves the list empty instead of reading past the end.
    if (currentExchange_ >= 0 && currentExchange_ < int(exchanges.size())) {
        const std::uint8_t market = exchanges[std::size_t(currentExchange_)].market;
        const std::vector<CODEINFO>& contracts = tables_.Contracts();
        for (std::size_t i = 0; i < contracts.size(); ++i)
            if (contracts[i].market == market) items.emplace_back(CodeItem(contracts[i]), LPARAM(i));
    }
    // Each item carries the contract's index in the contract table, so the contract is still known
    // after sorting has changed the line order. OnAddStock copies that index to the member list
    // and SaveLayout writes it.
    FillSorted(*list, std::move(items));
    auto* search = Item<Edit>(IDC_LAYOUT_SEARCH);
    search->SetText("");
    search->SetLimitText(kMaxSearchBytes);
    search->SetFocus();
}

void CLayoutSetDlg::OnSelectExchange() {
    const int chosen = Item<ComboBox>(IDC_LAYOUT_EXCHANGES)->GetCurSel();
    // Choosing the current exchange again keeps the list and the typed search text; a negative
    // index means no selection.
    if (chosen == currentExchange_ || chosen < 0) return;
    currentExchange_ = chosen;
    FillCodeList();
}

void CLayoutSetDlg::OnChangeSearchText() {
    SearchSortedList(*Item<ListBox>(IDC_LAYOUT_CONTRACTS), GetDlgItemText(IDC_LAYOUT_SEARCH), kMaxSearchBytes, false);
}

// Once the search edit loses the focus, the default button is the one with the empty command, so
// Enter adds nothing by accident.
void CLayoutSetDlg::OnKillFocusSearch() { SetDefID(IDC_LAYOUT_IDLE); }

std::string CLayoutSetDlg::MemberItem(int contract) const {
    // The index is not checked here; LoadLayout rejects values outside the contract table before
    // calling.
    return CodeItem(tables_.Contracts()[std::size_t(contract)]);
}

// Shows layout n from the settings, replacing what the member list holds. An index outside keys_
// becomes an empty key, which leads to an empty section and an empty list. changed_ is left alone,
// so a caller that drops edits has to clear it.
void CLayoutSetDlg::LoadLayout(int n) {
    currentLayout_ = n;
    const std::string key = n >= 0 && n < int(keys_.size()) ? keys_[std::size_t(n)] : std::string();
    const LayoutValue value = ParseValue(StoredValue(key));
    // A value without a heading selects entry 0, the first heading set.
    Item<ComboBox>(IDC_LAYOUT_HEADINGS)->SetCurSel(value.heading);
    auto* members = Item<ListBox>(IDC_LAYOUT_MEMBERS);
    members->ResetContent();
    std::vector<std::string> values;
    if (!value.section.empty()) GetProfileSectionValues(value.section, values);
    // Index 0 is a contract like any other; indexes outside the table and
    // texts that are no number are left out, so a save drops them.
    const int count = int(tables_.Contracts().size());
    for (const std::string& text : values) {
        const int m = ContractIndex(text);
        if (m < 0 || m >= count) continue;
        // AddString returns the line where the item landed, and the contract index must be
        // attached to that line.
        const int line = members->AddString(MemberItem(m));
        members->SetItemData(line, m);
    }
    GetDlgItem(IDC_LAYOUT_DELETE_ALL)->EnableWindow(members->GetCount() > 0);
    if (members->GetCount() > 0) members->SetCurSel(0);
}

void CLayoutSetDlg::OnSelectLayout() {
    auto* names = Item<ComboBox>(IDC_LAYOUT_NAMES);
    const int chosen = names->GetCurSel();
    // Reselecting the layout being edited must not reload it, as that would throw away unsaved
    // members.
    if (chosen == currentLayout_ || chosen < 0) return;
    if (changed_) {
        if (MessageBox(kChangedQuestion, {}, MB_YESNO | MB_ICONQUESTION, this) == IDYES) {
            // The save takes the layout selected, which is still the one edited.
            names->SetCurSel(currentLayout_);
            SaveLayout();
            names->SetCurSel(chosen);
        }
        // Cleared after either answer: Yes has saved the edits, and No gives them up when
        // LoadLayout refills the list.
        SetChanged(false);
    }
    LoadLayout(chosen);
}

// Undoes typing in the combobox by selecting the current layout again, so its text can be picked
// but not edited. Names are entered in the separate new-name field.
void CLayoutSetDlg::OnEditLayoutCombo() {
    auto* names = Item<ComboBox>(IDC_LAYOUT_NAMES);
    if (currentLayout_ < 0) names->SetText("");
    else names->SetCurSel(currentLayout_);
}

void CLayoutSetDlg::OnAddStock() {
    SetDlgItemText(IDC_LAYOUT_SEARCH, "");
    if (Item<ComboBox>(IDC_LAYOUT_NAMES)->GetCount() == 0) {
        MessageBox(kNoLayout, {}, MB_OK, this);
        return;
    }
    auto* all = Item<ListBox>(IDC_LAYOUT_CONTRACTS);
    const int selected = all->GetCurSel();
    if (selected < 0) return;
    const std::string text = all->GetText(selected);
    const LPARAM contract = all->GetItemData(selected);
    auto* members = Item<ListBox>(IDC_LAYOUT_MEMBERS);
    bool listed = false;
    // Contracts are compared by table index and not by text, so two contracts that read alike can
    // both be members.
    for (int i = 0; i < members->GetCount() && !listed; ++i) listed = members->GetItemData(i) == contract;
    if (listed) {
        MessageBox(ItemName(text) + kAlreadyListed, {}, MB_OK, this);
    } else {
        const int line = members->AddString(text);
        members->SetItemData(line, contract);
        SetChanged(true);
    }
    // The member list cannot be empty here: the contract was either added just now or already
    // listed.
    GetDlgItem(IDC_LAYOUT_DELETE_ALL)->EnableWindow(true);
    SetDlgItemText(IDC_LAYOUT_SEARCH, "");
}

void CLayoutSetDlg::OnDeleteStock() {
    auto* members = Item<ListBox>(IDC_LAYOUT_MEMBERS);
    const int selected = members->GetCurSel();
    if (selected < 0) {
        Beep();
        return;
    }
    members->DeleteString(selected);
    // The removal exists only in the list box until the layout is saved.
    SetChanged(true);
    if (members->GetCount() > 0) members->SetFocus();
    else GetDlgItem(IDC_LAYOUT_DELETE_ALL)->EnableWindow(false);
}

void CLayoutSetDlg::OnDeleteAll() {
    if (MessageBox(kDeleteAllQuestion, {}, MB_YESNO | MB_ICONQUESTION, this) != IDYES) return;
    auto* members = Item<ListBox>(IDC_LAYOUT_MEMBERS);
    // An already empty list is not marked as changed, so no needless save question follows.
    if (members->GetCount() > 0) {
        members->ResetContent();
        SetChanged(true);
    }
    GetDlgItem(IDC_LAYOUT_DELETE_ALL)->EnableWindow(false);
}

// Picking the same set again also counts as a change; SaveLayout compares with the stored heading
// and skips that write when they are equal.
void CLayoutSetDlg::OnSelectHeading() { SetChanged(true); }

// Writes the member list and heading to the layout selected in the combobox, not to
// currentLayout_. A caller that reacts to a new selection must therefore select the edited layout
// again first, as OnSelectLayout does.
void CLayoutSetDlg::SaveLayout() {
    const int selected = Item<ComboBox>(IDC_LAYOUT_NAMES)->GetCurSel();
    if (selected < 0 || selected >= int(keys_.size())) return;
    const std::string& key = keys_[std::size_t(selected)];
    const LayoutValue stored = ParseValue(StoredValue(key));
    // A layout whose entry is gone (or never written) has no section to fill.
    if (!stored.section.empty()) {
        // No selected heading, index -1, is stored as 0.
        const int heading = std::max(0, Item<ComboBox>(IDC_LAYOUT_HEADINGS)->GetCurSel());
        // A newly created layout has only its section stored, so its first save turns "ab" into
        // "ab 0" even when the heading is the first one.
        if (!stored.hasHeading || stored.heading != heading) {
            WriteProfileString(kLayoutSection, key, stored.section + " " + std::to_string(heading));
            ReloadLayoutLists();
        }
        std::vector<std::pair<std::string, std::string>> entries;
        auto* members = Item<ListBox>(IDC_LAYOUT_MEMBERS);
        // Keys are numbered afresh from 0 in list order, so removed members leave no gaps:
        // contracts 12, 5 and 40 become 0=12, 1=5, 2=40.
        for (int i = 0; i < members->GetCount(); ++i)
            entries.emplace_back(std::to_string(i), std::to_string(members->GetItemData(i)));
        ReplaceProfileSection(stored.section, entries);
    }
    SetChanged(false);
    NotifyLayoutsChanged();
}

void CLayoutSetDlg::OnChangeName() {
    // A text of blanks also enables the button; OnNewLayout then stops at the empty trimmed key.
    GetDlgItem(IDC_LAYOUT_NEW)->EnableWindow(!GetDlgItemText(IDC_LAYOUT_NEW_NAME).empty());
}

void CLayoutSetDlg::OnNewLayout() {
    if (changed_) {
        const int answer = MessageBox(kChangedQuestion, {}, MB_YESNOCANCEL | MB_ICONQUESTION, this);
        // Cancel keeps both the edits and the typed name. No leaves changed_ set, so if the
        // creation is given up further down, the edits are still pending.
        if (answer == IDCANCEL) return;
        if (answer == IDYES) SaveLayout();
    }
    // The leading blanks are kept in typed because NewShownName counts them, while the key used
    // for the settings is trimmed.
    const std::string typed = CutGbk(GetDlgItemText(IDC_LAYOUT_NEW_NAME), kTypedBytes);
    SetDlgItemText(IDC_LAYOUT_NEW_NAME, "");
    // The key as the settings file keeps it: blanks around it never count.
    const std::string key = Trimmed(typed);
    // An empty key passes this test, because StoredValue gives an empty text for it, and ends at
    // the next one without a message.
    if (!StoredValue(key).empty()) {
        MessageBox(kNameExists, {}, MB_OK, this);
        SetDlgItemText(IDC_LAYOUT_NEW_NAME, "");
        return;
    }
    if (key.empty()) return;
    const std::string shown = NewShownName(typed);
    if (MessageBox(std::string("要添加新版面\"") + shown + "\"吗?", {}, MB_OKCANCEL | MB_ICONQUESTION, this) != IDOK)
        return;
    GetDlgItem(IDC_LAYOUT_DELETE)->EnableWindow(true);
    auto* names = Item<ComboBox>(IDC_LAYOUT_NAMES);
    // This also finds an entry of the dialog whose stored value is gone, which the lookup above
    // cannot see.
    bool exists = std::any_of(keys_.begin(), keys_.end(), [&key](const std::string& k) { return EqualsNoCase(k, key); });
    // Different keys can share a shown form: "Alayout123" and "Blayout123" both end in "ayout123".
    // The second is refused, since the user could not tell the two entries apart.
    for (int i = 0; i < names->GetCount() && !exists; ++i) exists = StartsWithNoCase(names->GetLBText(i), shown);
    if (exists) {
        MessageBox(shown + kAlreadyExists, {}, MB_OK, this);
        return;
    }
    // The section is short, so different names can collide: "coil" and "foil" both give "il".
    // Sharing it would make each layout overwrite the members of the other, hence the test against
    // the stored values.
    const std::string section = SectionOf(key);
    std::vector<std::string> values;
    GetProfileSectionValues(kLayoutSection, values);
    // Sections match without case, as the settings file finds them.
    const bool taken = std::any_of(values.begin(), values.end(), [&section](const std::string& value) {
        return StartsWithNoCase(value, section) || EqualsNoCase(ParseValue(value).section, section);
    });
    if (taken) {
        MessageBox(section + kSectionExists, {}, MB_OK, this);
        return;
    }
    keys_.push_back(key);
    names->AddString(shown);
    // The new entry is taken to be the last one, matching the push_back on keys_.
    currentLayout_ = names->GetCount() - 1;
    names->SetCurSel(currentLayout_);
    Item<ListBox>(IDC_LAYOUT_MEMBERS)->ResetContent();
    SetChanged(false);
    // No heading is written yet; SaveLayout adds it.
    WriteProfileString(kLayoutSection, key, section);
    // OnDeleteLayout finds this line by its start, section and tab, so the format must stay the
    // same in both places.
    tables_.AddSecondCodeLine(section + "\t" + key);
}

void CLayoutSetDlg::OnDeleteLayout() {
    if (currentLayout_ < 0 || currentLayout_ >= int(keys_.size())) return;
    auto* names = Item<ComboBox>(IDC_LAYOUT_NAMES);
    if (MessageBox(names->GetLBText(currentLayout_) + kWillBeDeleted, {}, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
        return;
    Item<ListBox>(IDC_LAYOUT_MEMBERS)->ResetContent();
    // Copied, not referenced, because the key is needed after its element is erased from keys_.
    const std::string key = keys_[std::size_t(currentLayout_)];
    names->DeleteString(currentLayout_);
    keys_.erase(keys_.begin() + currentLayout_);
    // The section name must be read before the key is deleted, since the key's value is the only
    // place it comes from.
    const std::string section = ParseValue(StoredValue(key)).section;
    DeleteProfileKey(kLayoutSection, key);
    ReloadLayoutLists();
    if (!section.empty()) {
        DeleteProfileSection(section);
        // The tab ends the prefix, so section "ab" does not match the line of a section "abc".
        tables_.RemoveSecondCodeLine(section + "\t");
    }
    if (names->GetCount() == 0) {
        names->SetCurSel(-1);
        GetDlgItem(IDC_LAYOUT_DELETE)->EnableWindow(false);
        GetDlgItem(IDC_LAYOUT_DELETE_ALL)->EnableWindow(false);
        currentLayout_ = -1;
    } else {
        names->SetCurSel(0);
        currentLayout_ = 0;
        // Pending edits belonged to the deleted layout, so the flag is cleared before another one
        // is loaded.
        SetChanged(false);
        LoadLayout(0);
    }
    NotifyLayoutsChanged();
}

// Returns true when closing may go on, which includes No; in that case changed_ stays set.
bool CLayoutSetDlg::AskToSaveOnClose() {
    if (!changed_) return true;
    const int answer = MessageBox(kChangedQuestion, {}, MB_YESNOCANCEL | MB_ICONQUESTION, this);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) SaveLayout();
    return true;
}

void CLayoutSetDlg::OnCloseButton() {
    // The base class is named explicitly because this dialog's own OnOK is empty to make Enter do
    // nothing.
    if (AskToSaveOnClose()) Dialog::OnOK();
}

void CLayoutSetDlg::OnCancel() {
    if (AskToSaveOnClose()) Dialog::OnCancel();
}

void CLayoutSetDlg::OnClose() {
    // Ends the dialog directly: going through this class's OnCancel would ask a second time after
    // No, as changed_ is still set.
    if (AskToSaveOnClose()) EndDialog(IDCANCEL);
}
