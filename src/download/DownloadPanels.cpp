/*
 * Panels that turn check boxes, dates and lists into request parts, plus a folder chooser. A date
 * panel creates its pop-ups in OnInitDialog, and its owner can then load switches and dates as
 * text. The pop-ups take the user's input, while the date edits carry the same dates as text for
 * the request builders. BuildRequest therefore clears parts_, copies the pop-ups into the edits
 * with TakeDates, gathers a choice and passes it to BuildDayParts or BuildKindParts. The program
 * panel has no dates and stores its folder in the profile instead.
 */
#include "download/DownloadPanels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "download/DownloadTemplates.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "session/ContractTables.h"

using namespace platform;

namespace {

// Only the end is trimmed, which removes the padding of a fixed-width code; leading blanks stay
// and would make a comparison fail.
std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// The key of a listed "code\tname" entry, when the contract table holds it.
std::optional<std::array<char, 7>> ListedKey(const CContractTables& tables, const std::string& entry) {
    // An entry without a tab is taken whole as the code, since substr accepts npos as its length.
    const std::string code = Trim(entry.substr(0, entry.find('\t')));
    if (code.empty() || code.size() > 6) return std::nullopt;
    for (const CODEINFO& record : tables.Contracts()) {
        // Records whose market byte has its lowest bit clear are passed over, even if their code
        // matches.
        if (!(record.market & 1)) continue;
        if (Trim(std::string(record.code, 6)) != code) continue;
        // Byte 0 is the market and bytes 1 to 6 the code exactly as the table holds it, padding
        // included; the trimmed text serves only for comparing.
        std::array<char, 7> key{};
        key[0] = char(record.market);
        std::memcpy(key.data() + 1, record.code, 6);
        return key;
    }
    return std::nullopt;
}

}  // namespace

std::string DateText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

// {true, false, true} becomes "1,0,1". ParseSwitches reads this form back, so the order of the
// items is the whole format.
std::string SwitchText(const std::vector<bool>& switches) {
    std::string text;
    for (std::size_t i = 0; i < switches.size(); ++i) {
        if (i) text += ',';
        text += switches[i] ? '1' : '0';
    }
    return text;
}

// Always returns `count` items: "1,0,1" with a count of 5 gives on, off, on, off, off, and surplus
// items are ignored. An empty item or one that is no number is off, and a nonzero number is on.
std::vector<bool> ParseSwitches(const std::string& text, std::size_t count) {
    std::vector<bool> switches(count, false);
    std::size_t at = 0;
    // `at` may equal the size after a trailing comma; substr still accepts that position and
    // yields an empty item.
    for (std::size_t i = 0; i < count && at <= text.size(); ++i) {
        const std::size_t comma = text.find(',', at);
        switches[i] = std::atoi(text.substr(at, comma - at).c_str()) != 0;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return switches;
}

CDownloadPanel::CDownloadPanel(UINT templateId, Wnd* parent) : Dialog(templateId, parent) {
    RegisterDownloadDialogTemplates();
    SetChildPanel(true);
}

bool CDownloadPanel::Checked(UINT id) const {
    // A control missing from the template counts as unchecked.
    const auto* button = Item<Button>(id);
    return button && button->GetCheck() == 1;
}

void CDownloadPanel::SetChecked(UINT id, bool on) {
    if (auto* button = Item<Button>(id)) button->SetCheck(on ? 1 : 0);
}

// Needs the panel's controls to exist, because ItemRect supplies the places; the derived panels
// call it from OnInitDialog after the base call. Index 0 is the first date and 1 the last, here
// and in ShowDates, TakeDates and DatePopup.
void CDownloadPanel::CreateDatePopups(UINT firstText, UINT lastText) {
    const UINT places[2] = {IDC_FIRST_DATE_PLACE, IDC_LAST_DATE_PLACE};
    dateTexts_[0] = firstText;
    dateTexts_[1] = lastText;
    for (int i = 0; i < 2; ++i) {
        dates_[i] = std::make_unique<CDateInputDlg>(this);
        const Rect place = ItemRect(places[i]);
        dates_[i]->CreateAt(Point{place.left, place.top});
    }
}

void CDownloadPanel::ShowDates(const std::string& first, const std::string& last) {
    const std::string* texts[2] = {&first, &last};
    for (int i = 0; i < 2; ++i) {
        if (dateTexts_[i]) SetDlgItemText(dateTexts_[i], *texts[i]);
        if (!dates_[i]) continue;
        // ParseDate's number is split by decimal places: 20240315 gives 2024, 3 and 15. A text it
        // cannot read shows as 1 January 1980 in the pop-up, while the edit keeps the text as
        // given.
        const std::int32_t ymd = ParseDate(*texts[i]);
        dates_[i]->SetDate(LocalMidnight(ymd / 10000, ymd / 100 % 100, ymd % 100));
    }
}

// Must run before the edits are read for a request, or they would still hold the dates last
// loaded. It also settles impossible days: 23/02/31 in the pop-up is written as "2023/03/03".
void CDownloadPanel::TakeDates() {
    for (int i = 0; i < 2; ++i)
        if (dates_[i] && dateTexts_[i]) SetDlgItemText(dateTexts_[i], DateText(dates_[i]->GetDate()));
}

// ---- day panel ----

CDownloadDayDlg::CDownloadDayDlg(Wnd* parent) : CDownloadPanel(IDD_DOWNLOAD_DAY, parent) {
    MapNotify(IDC_DAY_BARS, BN_CLICKED, [this] { EnableDates(); });
}

bool CDownloadDayDlg::OnInitDialog() {
    CDownloadPanel::OnInitDialog();
    // The pop-ups have to be made before EnableDates, which skips those that do not exist yet.
    CreateDatePopups(IDC_DAY_FIRST, IDC_DAY_LAST);
    EnableDates();
    return true;
}

void CDownloadDayDlg::EnableDates() {
    for (int i = 0; i < 2; ++i)
        if (CDateInputDlg* popup = DatePopup(i)) popup->EnableInput(Checked(IDC_DAY_BARS));
}

// Ends with EnableDates so that the pop-ups follow the loaded day-bar switch without a click. The
// order of `ids` has to match the list in SwitchesText, or a saved text would come back on the
// wrong checks.
void CDownloadDayDlg::LoadSwitches(const std::string& text) {
    const std::vector<bool> on = ParseSwitches(text, 5);
    const UINT ids[5] = {IDC_DAY_BARS, IDC_SH_NEWS, IDC_SZ_NEWS, IDC_BROKER1, IDC_BROKER2};
    for (int i = 0; i < 5; ++i) SetChecked(ids[i], on[std::size_t(i)]);
    EnableDates();
}

std::string CDownloadDayDlg::SwitchesText() const {
    const DayChoice c = Choice();
    return SwitchText({c.dayBars, c.shanghaiNews, c.shenzhenNews, c.broker1, c.broker2});
}

void CDownloadDayDlg::SetDates(const std::string& first, const std::string& last) { ShowDates(first, last); }

// Dates come from the edits, not from the pop-ups, so they are current only after TakeDates.
DayChoice CDownloadDayDlg::Choice() const {
    DayChoice c;
    c.dayBars = Checked(IDC_DAY_BARS);
    c.shanghaiNews = Checked(IDC_SH_NEWS);
    c.shenzhenNews = Checked(IDC_SZ_NEWS);
    c.broker1 = Checked(IDC_BROKER1);
    c.broker2 = Checked(IDC_BROKER2);
    c.first = GetDlgItemText(IDC_DAY_FIRST);
    c.last = GetDlgItemText(IDC_DAY_LAST);
    return c;
}

bool CDownloadDayDlg::BuildRequest() {
    // Starting from empty parts keeps a repeated call from adding the same parts twice, and leaves
    // none behind when the dates are refused.
    parts_ = DownloadParts();
    TakeDates();
    std::string error;
    if (BuildDayParts(Choice(), parts_, error)) return true;
    MessageBox(error, "", MB_OK, this);
    return false;
}

// ---- kind panels ----

CDownloadKindDlg::CDownloadKindDlg(std::uint16_t kind, const CContractTables& tables, Wnd* parent)
    : CDownloadPanel(IDD_DOWNLOAD_KIND, parent), kind_(kind), tables_(tables) {
    // A double click removes the entry from the list; GetCurSel is negative when nothing is
    // selected.
    MapNotify(IDC_KIND_LIST, LBN_DBLCLK, [this] {
        if (List().GetCurSel() >= 0) List().DeleteString(List().GetCurSel());
    });
}

bool CDownloadKindDlg::OnInitDialog() {
    CDownloadPanel::OnInitDialog();
    List().SetTabStops({32});
    CreateDatePopups(IDC_KIND_FIRST, IDC_KIND_LAST);
    // Stock information has no dates.
    if (kind_ == kStockInfoKind) {
        for (UINT id : {IDC_KIND_FIRST, IDC_KIND_LAST, IDC_KIND_FIRST_LABEL, IDC_KIND_LAST_LABEL, IDC_KIND_DATE_FRAME})
            if (Control* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
        // CreateAt shows each pop-up, so hiding comes after CreateDatePopups. They are hidden
        // rather than left out because BuildRequest still takes dates from them, and
        // BuildKindParts checks the range for this kind too.
        for (int i = 0; i < 2; ++i) DatePopup(i)->ShowWindow(SW_HIDE);
    }
    return true;
}

// Dereferences the control without a test, so the panel must have been created before List,
// Entries or AddEntry is called.
ListBox& CDownloadKindDlg::List() const { return *Item<ListBox>(IDC_KIND_LIST); }

std::vector<std::string> CDownloadKindDlg::Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < List().GetCount(); ++i) entries.push_back(List().GetText(i));
    return entries;
}

// Only the text before the tab is looked up, so a code already listed is refused even if it comes
// with another name.
bool CDownloadKindDlg::AddEntry(const std::string& entry) {
    const std::string code = entry.substr(0, entry.find('\t'));
    if (List().FindString(-1, code) >= 0) return false;
    List().AddString(entry);
    return true;
}

// Positions follow kKindChecks, the same order BuildRequest uses to fill KindChoice::checks;
// changing it shifts both the saved text and the markets requested.
void CDownloadKindDlg::LoadSwitches(const std::string& text) {
    const std::vector<bool> on = ParseSwitches(text, 9);
    for (int i = 0; i < 9; ++i) SetChecked(kKindChecks[i], on[std::size_t(i)]);
}

std::string CDownloadKindDlg::SwitchesText() const {
    std::vector<bool> on;
    for (UINT id : kKindChecks) on.push_back(Checked(id));
    return SwitchText(on);
}

void CDownloadKindDlg::SetDates(const std::string& first, const std::string& last) { ShowDates(first, last); }

bool CDownloadKindDlg::BuildRequest() {
    parts_ = DownloadParts();
    KindChoice choice;
    choice.kind = kind_;
    for (int i = 0; i < 9; ++i) choice.checks[std::size_t(i)] = Checked(kKindChecks[i]);
    TakeDates();
    choice.first = GetDlgItemText(IDC_KIND_FIRST);
    choice.last = GetDlgItemText(IDC_KIND_LAST);
    // Entries the contract table cannot resolve are left out without a message. The keys are
    // gathered whatever the ninth check says; BuildKindParts decides whether to use them.
    for (const std::string& entry : Entries())
        if (auto key = ListedKey(tables_, entry)) choice.listed.push_back(*key);
    std::string error;
    // With nothing checked and a valid range this is still true, and Parts() is then empty.
    if (BuildKindParts(choice, parts_, error)) return true;
    MessageBox(error, "", MB_OK, this);
    return false;
}

// ---- program panel ----

CDownloadProgramDlg::CDownloadProgramDlg(Wnd* parent) : CDownloadPanel(IDD_DOWNLOAD_PROGRAM, parent) {
    MapNotify(IDC_PROGRAM_WANTED, BN_CLICKED, [this] { EnableFolder(); });
    MapNotify(IDC_PROGRAM_BROWSE, BN_CLICKED, [this] { Browse(); });
}

bool CDownloadProgramDlg::OnInitDialog() {
    CDownloadPanel::OnInitDialog();
    // The first non-empty value wins: the folder BuildRequest stored, then the second profile key,
    // then the working folder.
    std::string folder = GetProfileString("SYSTEM", "DOWNLOADPATH", "");
    if (folder.empty()) folder = GetProfileString("System", "DizeVazuPath", "");
    if (folder.empty()) folder = WorkingFolder() + "/";
    SetDlgItemText(IDC_PROGRAM_FOLDER, folder);
    return true;
}

void CDownloadProgramDlg::EnableFolder() {
    for (UINT id : {IDC_PROGRAM_FOLDER, IDC_PROGRAM_BROWSE, IDC_PROGRAM_LABEL})
        if (Control* item = GetDlgItem(id)) item->EnableWindow(Checked(IDC_PROGRAM_WANTED));
}

void CDownloadProgramDlg::Browse() {
    CDirSelectDlg chooser(GetDlgItemText(IDC_PROGRAM_FOLDER), this);
    // Leaving the chooser any other way keeps the folder in the edit.
    if (chooser.DoModal() == IDOK) SetDlgItemText(IDC_PROGRAM_FOLDER, chooser.Path());
}

bool CDownloadProgramDlg::BuildRequest() {
    parts_ = DownloadParts();
    const std::string folder = GetDlgItemText(IDC_PROGRAM_FOLDER);
    const bool wanted = Checked(IDC_PROGRAM_WANTED);
    // The folder must exist only when the program is wanted; otherwise it is stored unchecked. A
    // refused folder returns before the profile is written, so the stored one survives.
    if (wanted && !FolderExists(folder)) {
        MessageBox(" 下 载 路 径 不 存 在！", "", MB_OK, this);
        return false;
    }
    WriteProfileString("SYSTEM", "DOWNLOADPATH", folder);
    // The part itself carries no folder; that is handed on through the profile alone.
    if (wanted) parts_.AddText(kProgramKind);
    return true;
}

// ---- folder chooser ----

CDirSelectDlg::CDirSelectDlg(std::string start, Wnd* parent) : Dialog(IDD_DIR_SELECT, parent) {
    RegisterDownloadDialogTemplates();
    // An empty start means the current folder. Trailing separators are cut, so "/a/b/" becomes
    // "/a/b"; parent_path of the uncut form would be "/a/b" again and "[..]" would not move up.
    // The length test keeps "/" whole.
    path_ = NativePath(start.empty() ? "." : start);
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
    MapNotify(IDC_DIR_LIST, LBN_DBLCLK, [this] { Enter(Item<ListBox>(IDC_DIR_LIST)->GetCurSel()); });
}

bool CDirSelectDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    Fill();
    return true;
}

// Rebuilds the list from path_, so it has to follow each change of that path. The root gets no
// "[..]" entry.
void CDirSelectDlg::Fill() {
    ListBox* list = Item<ListBox>(IDC_DIR_LIST);
    list->ResetContent();
    if (path_ != "/") list->AddString("[..]");
    // With an error code, a folder that cannot be opened gives an empty listing instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(path_, error))
        if (entry.is_directory(error)) {
            std::string item(1, '[');
            // path_ and the names on disk are UTF-8 while the controls show GBK; Enter converts
            // the other way.
            item += Utf8ToGbk(entry.path().filename().string());
            item += ']';
            list->AddString(item);
        }
    SetDlgItemText(IDC_DIR_PATH, Utf8ToGbk(path_));
}

void CDirSelectDlg::Enter(int index) {
    ListBox* list = Item<ListBox>(IDC_DIR_LIST);
    if (index < 0 || index >= list->GetCount()) return;
    const std::string entry = list->GetText(index);
    // At least one character must stand between the brackets: "[ab]" has size 4 and yields the two
    // characters "ab", while "[]" is ignored.
    if (entry.size() < 3 || entry.front() != '[' || entry.back() != ']') return;
    const std::string name = GbkToUtf8(entry.substr(1, entry.size() - 2));
    if (name == "..") {
        path_ = std::filesystem::path(path_).parent_path().string();
        if (path_.empty()) path_.assign(1, '/');
    } else if (name.find('/') == std::string::npos) {
        // The root already ends in a separator, so adding one there would give "//name".
        if (path_ != "/") path_ += '/';
        path_ += name;
    }
    Fill();
}

// The result is the folder currently entered, not a row merely selected in the list.
void CDirSelectDlg::OnOK() { EndDialog(IDOK); }

std::string CDirSelectDlg::Path() const { return Utf8ToGbk(path_); }
