/*
 * Runs the download settings dialog from stored choices to a finished request. Opening it creates
 * the day, kind and program panels in one frame, then loads switches and contract lists into them.
 * selected_ holds the chosen tab and is shared by pointer with the tab buttons, while shown_ holds
 * the visible panel and decides where an added contract goes. OK has the panels build their parts,
 * saves the choices and joins the parts into request_, which Request() then returns.
 */
#include "download/DownloadSetDlg.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "download/DownloadTemplates.h"
#include "download/DownloadTransfer.h"
#include "download/SelfdrawButton.h"
#include "platform/Codec.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "resource/ProfileHelpers.h"
#include "session/ContractTables.h"

using namespace platform;

namespace {

constexpr const char* kSettingsSection = "下载设置";
// Indexed like kPanelKinds and kinds_: 0 is five-minute, 1 is minute, 2 is stock information.
// PanelOf and the section names written out in OnOK rely on the same order, so a change here must
// be made there too.
constexpr const char* kListSections[3] = {"五分钟设置", "分时设置", "个股资料设置"};
constexpr std::uint16_t kPanelKinds[3] = {kFiveMinuteKind, kMinuteHistoryKind, kStockInfoKind};
constexpr UINT kTabs[5] = {IDC_TAB_DAY, IDC_TAB_FIVE_MINUTE, IDC_TAB_MINUTE, IDC_TAB_STOCK_INFO, IDC_TAB_PROGRAM};

// strnlen stops at n, so a field that fills its array without a terminator is still read within
// bounds. Trailing spaces go too: "PF  " becomes "PF", and a blank field becomes empty.
std::string Field(const char* bytes, std::size_t n) {
    std::string text(bytes, strnlen(bytes, n));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, hence the cast for bytes above
    // 0x7F.
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

CDownloadSetDlg::CDownloadSetDlg(const CContractTables& tables, Wnd* parent)
    : Dialog(IDD_DOWNLOAD_SET, parent), tables_(tables) {
    RegisterDownloadDialogTemplates();
    for (UINT tab : kTabs)
        MapNotify(tab, BN_CLICKED, [this, tab] { ShowPanel(tab); });
    MapNotify(IDC_BY_ABBREVIATION, BN_CLICKED, [this] { SetListMode(false); });
    MapNotify(IDC_BY_CODE, BN_CLICKED, [this] { SetListMode(true); });
    MapNotify(IDC_DOWNLOAD_SEARCH, EN_CHANGE, [this] { OnSearchChange(); });
    // While the search edit has the focus, Enter adds the found contract.
    MapNotify(IDC_DOWNLOAD_SEARCH, EN_SETFOCUS, [this] { SetDefID(IDC_ADD_STOCK); });
    MapNotify(IDC_DOWNLOAD_SEARCH, EN_KILLFOCUS, [this] { SetDefID(IDOK); });
    MapNotify(IDC_ADD_STOCK, BN_CLICKED, [this] { OnAddStock(); });
    MapNotify(IDC_DOWNLOAD_STOCKS, LBN_DBLCLK, [this] { OnAddStock(); });
}

CDownloadSetDlg::~CDownloadSetDlg() = default;

std::unique_ptr<Control> CDownloadSetDlg::CreateControl(const DialogItem& item) {
    if (std::find(std::begin(kTabs), std::end(kTabs), item.id) != std::end(kTabs)) return std::make_unique<CSelfdrawButton>();
    return nullptr;
}

CSelfdrawButton* CDownloadSetDlg::Tab(UINT id) const { return Item<CSelfdrawButton>(id); }

// The panels must exist before LoadSettings, which dereferences them, and the settings are loaded
// before ShowPanel reveals the first one.
bool CDownloadSetDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (auto* check = Item<Button>(IDC_AUTO_CUT))
        check->SetCheck(GetPrivateProfileInt("System", "AutoCut", 0, kSecondIniFile) != 0 ? 1 : 0);
    LogFont tabFont;
    tabFont.height = -13;
    tabFont.weight = 300;
    tabFont.face = "Times New Roman";
    tabFont_.CreateFontIndirect(tabFont);
    for (UINT tab : kTabs)
        if (CSelfdrawButton* button = Tab(tab)) button->SetButton(&selected_, &tabFont_);
    day_ = std::make_unique<CDownloadDayDlg>(this);
    for (int i = 0; i < 3; ++i) kinds_[i] = std::make_unique<CDownloadKindDlg>(kPanelKinds[i], tables_, this);
    program_ = std::make_unique<CDownloadProgramDlg>(this);
    Rect frame = ItemRect(IDC_PANEL_FRAME);
    frame = Rect{frame.left + 4, frame.top + 4, frame.right - 4, frame.bottom - 4};
    for (Dialog* panel : std::initializer_list<Dialog*>{day_.get(), kinds_[0].get(), kinds_[1].get(), kinds_[2].get(), program_.get()}) {
        panel->Create(false);
        panel->MoveWindow(frame);
        // A child shows with its parent unless hidden: only the tab's panel shows.
        panel->ShowWindow(SW_HIDE);
    }
    LoadSettings();
    ShowPanel(IDC_TAB_DAY);
    // The tabs come first in the tab order, and Enter presses the focused
    // button: start on OK so Enter confirms, as a trader expects.
    SetFocusTo(IDOK);
    return false;
}

Dialog* CDownloadSetDlg::PanelOf(UINT tab) const {
    switch (tab) {
        case IDC_TAB_DAY: return day_.get();
        case IDC_TAB_FIVE_MINUTE: return kinds_[0].get();
        case IDC_TAB_MINUTE: return kinds_[1].get();
        case IDC_TAB_STOCK_INFO: return kinds_[2].get();
        case IDC_TAB_PROGRAM: return program_.get();
        default: return nullptr;
    }
}

// A tab selects itself as it takes the focus; a click that comes without
// the focus (a script's) selects it here.
void CDownloadSetDlg::ShowPanel(UINT tab) {
    Dialog* panel = PanelOf(tab);
    if (!panel) return;
    // Selection and visible panel are tested apart: a tab that took the focus has already set
    // selected_, yet its panel still has to be swapped in below.
    if (selected_ != tab) {
        if (CSelfdrawButton* before = Tab(selected_)) before->Invalidate();
        selected_ = tab;
        if (CSelfdrawButton* now = Tab(tab)) now->Invalidate();
    }
    EnableList(tab != IDC_TAB_DAY && tab != IDC_TAB_PROGRAM);
    if (panel == shown_) return;
    if (shown_) shown_->ShowWindow(SW_HIDE);
    shown_ = panel;
    shown_->ShowWindow(SW_SHOW);
}

void CDownloadSetDlg::EnableList(bool on) {
    for (UINT id : {IDC_DOWNLOAD_STOCKS, IDC_BY_ABBREVIATION, IDC_BY_CODE, IDC_DOWNLOAD_SEARCH})
        if (Control* item = GetDlgItem(id)) item->EnableWindow(on);
}

void CDownloadSetDlg::LoadSettings() {
    if (auto* search = Item<Edit>(IDC_DOWNLOAD_SEARCH)) search->SetLimitText(6);
    const std::string today = DateText(std::time(nullptr));
    day_->SetDates(today, today);
    for (auto& kind : kinds_) kind->SetDates(today, today);
    std::string text;
    day_->LoadSwitches(ReadProfileString(kSettingsSection, "page1", text) ? text : "");
    for (int i = 0; i < 3; ++i) {
        text.clear();
        // page1 belongs to the day panel, so kind panel 0 uses page2 and panel 2 uses page4; OnOK
        // writes the same names. A missing key loads as an empty string.
        kinds_[i]->LoadSwitches(ReadProfileString(kSettingsSection, "page" + std::to_string(i + 2), text) ? text : "");
        std::vector<std::string> keys;
        GetProfileSectionKeys(kListSections[i], keys);
        for (const std::string& key : keys) {
            std::string code;
            // Keys are contract names and values are codes, the reverse of the entry's order: key
            // NAME with value 600000 becomes "600000", a tab, then NAME.
            if (ReadProfileString(kListSections[i], key, code)) kinds_[i]->AddEntry(Padded(code, 6) + "\t" + key);
        }
    }
    if (auto* radio = Item<Button>(IDC_BY_ABBREVIATION)) radio->SetCheck(1);
    byCode_ = false;
    FillStockList();
}

void CDownloadSetDlg::SetListMode(bool byCode) {
    if (byCode == byCode_) return;
    byCode_ = byCode;
    FillStockList();
}

// Rebuilds the list from contracts whose market has its low bit set, in the form key, tab, name.
// The key is padded to 6 characters for codes or 4 for abbreviations, the widths OnSearchChange
// compares. Contracts without an abbreviation are left out of the abbreviation list.
void CDownloadSetDlg::FillStockList() {
    std::vector<std::string> entries;
    for (const CODEINFO& record : tables_.Contracts()) {
        if (!(record.market & 1)) continue;
        const std::string name = Field(record.name, sizeof record.name);
        if (byCode_) {
            entries.push_back(Padded(Field(record.code, sizeof record.code), 6) + "\t" + name);
        } else {
            const std::string abbreviation = Field(record.abbreviation, sizeof record.abbreviation);
            if (!abbreviation.empty()) entries.push_back(Padded(abbreviation, 4) + "\t" + name);
        }
    }
    Item<ListBox>(IDC_DOWNLOAD_STOCKS)->SetStrings(std::move(entries));
}

// Selects the first entry not below the typed prefix, relying on a sorted list. With 35 entries
// and the match at index 23, at climbs 0, 10, 20 and stops because entry 30 is not smaller; found
// starts at 30 and walks back to 23, since entry 22 is smaller. When all entries are smaller, the
// last one is selected.
void CDownloadSetDlg::OnSearchChange() {
    ListBox* list = Item<ListBox>(IDC_DOWNLOAD_STOCKS);
    const int n = list->GetCount();
    if (n == 0) return;
    const std::size_t width = byCode_ ? 6 : 4;
    std::string text = GetDlgItemText(IDC_DOWNLOAD_SEARCH).substr(0, width);
    // Spaces sort before letters and digits, so the padded "PF  " lands on the first abbreviation
    // that begins with PF. Empty text becomes all spaces and leads to the top.
    text = Padded(byCode_ ? text : Upper(text), width);
    auto less = [&](int i) { return list->GetText(i).substr(0, width) < text; };
    // Steps of ten while the entries are smaller, then back one by one.
    int at = 0;
    while (at + 10 < n && less(at + 10)) at += 10;
    int found = std::min(at + 10, n - 1);
    for (int back = 0; back < 10 && found > at && !less(found - 1); ++back) --found;
    if (!less(at)) found = at;
    list->SetCurSel(found);
    list->SetTopIndex(found);
}

// Contracts go to the kind panel on the screen: a tab that has the focus
// is selected before its panel shows.
CDownloadKindDlg* CDownloadSetDlg::TargetPanel() const {
    for (auto& kind : kinds_)
        if (shown_ == kind.get()) return kind.get();
    return nullptr;
}

void CDownloadSetDlg::OnAddStock() {
    // The selection is taken first: emptying the search moves it to the top.
    ListBox* list = Item<ListBox>(IDC_DOWNLOAD_STOCKS);
    const int selected = list->GetCurSel();
    SetDlgItemText(IDC_DOWNLOAD_SEARCH, "");
    CDownloadKindDlg* target = TargetPanel();
    if (!target) return;
    if (selected < 0) {
        Beep();
        return;
    }
    std::string entry = list->GetText(selected);
    const std::string name = entry.substr(entry.find('\t') + 1);
    // In abbreviation mode the entry starts with the abbreviation, but the kind panels store
    // codes, so the code is looked up by name. The first matching contract is used.
    if (!byCode_) {
        for (const CODEINFO& record : tables_.Contracts())
            if ((record.market & 1) && Field(record.name, sizeof record.name) == name) {
                entry = Padded(Field(record.code, sizeof record.code), 6) + "\t" + name;
                break;
            }
    }
    if (!target->AddEntry(entry)) MessageBox(name + "已在用户自选股列表中", "", MB_OK, this);
}

// The inverse of the loading loop in LoadSettings: the name after the tab becomes the key, and the
// code, cut to 6 characters and stripped of padding, becomes the value. An entry with no tab or no
// code is not saved.
void CDownloadSetDlg::SaveList(const char* section, const CDownloadKindDlg& panel) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& entry : panel.Entries()) {
        const std::size_t tab = entry.find('\t');
        std::string code = entry.substr(0, std::min<std::size_t>(tab, 6));
        while (!code.empty() && code.back() == ' ') code.pop_back();
        if (tab != std::string::npos && !code.empty()) entries.emplace_back(entry.substr(tab + 1), code);
    }
    ReplaceProfileSection(section, entries);
}

void CDownloadSetDlg::OnOK() {
    // Every panel must build successfully before anything is written: a false return leaves the
    // dialog open and the stored settings untouched.
    for (CDownloadPanel* panel : std::initializer_list<CDownloadPanel*>{day_.get(), kinds_[0].get(), kinds_[1].get(),
                                                                         kinds_[2].get(), program_.get()})
        if (!panel->BuildRequest()) return;
    SaveList("五分钟设置", *kinds_[0]);
    SaveList("个股资料设置", *kinds_[2]);
    SaveList("分时设置", *kinds_[1]);
    WriteProfileString(kSettingsSection, "page1", day_->SwitchesText());
    for (int i = 0; i < 3; ++i) WriteProfileString(kSettingsSection, "page" + std::to_string(i + 2), kinds_[i]->SwitchesText());
    DownloadParts all;
    all.Append(day_->Parts());
    for (auto& kind : kinds_) all.Append(kind->Parts());
    all.Append(program_->Parts());
    request_ = all.Request();
    const bool autoCut = Item<Button>(IDC_AUTO_CUT) && Item<Button>(IDC_AUTO_CUT)->GetCheck() == 1;
    // CDownloadTransfer reads this value when the end packet arrives and disconnects if it is not
    // 0.
    WritePrivateProfileString("System", "AutoCut", autoCut ? "1" : "0", kSecondIniFile);
    EndDialog(IDOK);
}
