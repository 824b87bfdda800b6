#include "session/ServerAddrDlg.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/DataExchange.h"
#include "platform/Files.h"
#include "platform/FrameWnd.h"
#include "platform/Profile.h"
#include "resource/DialogTemplates.h"
#include "resource/ProfileHelpers.h"

using platform::UINT;

namespace {

constexpr const char* kSection = "Servers";
constexpr const char* kWriteFailed = "服务器地址保存失败!";

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string EntryKey(int index) {
    char key[16];
    std::snprintf(key, sizeof key, "Addr%02d", index);
    return key;
}

}  // namespace

CServerAddrDlg::CServerAddrDlg(platform::Wnd* parent) : Dialog(IDD_SERVER_ADDRESS, parent) {
    RegisterDialogTemplates();
    MapCommand(IDC_SERVER_ADD, [this] { OnAdd(); });
    MapCommand(IDC_SERVER_DELETE, [this] { OnDelete(); });
    MapNotify(IDC_SERVER_LIST, platform::LBN_SELCHANGE, [this] { ShowEntry(); });
}

platform::ListBox& CServerAddrDlg::List() const { return *Item<platform::ListBox>(IDC_SERVER_LIST); }

std::pair<std::string, std::string> CServerAddrDlg::SplitEntry(const std::string& entry) {
    const auto blank = entry.find(' ');
    if (blank == std::string::npos) return {std::string(), entry};
    return {Trim(entry.substr(0, blank)), Trim(entry.substr(blank + 1))};
}

void CServerAddrDlg::DoDataExchange(platform::DataExchange& dx) {
    DDX_Text(dx, IDC_SERVER_NAME, name);
    DDX_Text(dx, IDC_SERVER_ADDRESS, address);
}

bool CServerAddrDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    int count = 0;
    ReadProfileInt(kSection, "Num", count);
    // However large "Num" is, no more entries exist than the section has keys.
    const int keys = int(platform::GetPrivateProfileKeys(kSection, kSettingsFile).size());
    for (int i = 0; i < std::min(count, keys); ++i) {
        std::string entry;
        if (ReadProfileString(kSection, EntryKey(i), entry)) List().AddString(entry);
    }
    int current = 0;
    ReadProfileInt(kSection, "CurServer", current);
    List().SetCurSel(current);
    ShowEntry();
    return true;
}

void CServerAddrDlg::ShowEntry() {
    const auto [entryName, entryAddress] = SplitEntry(List().GetText(List().GetCurSel()));
    name = entryName;
    address = entryAddress;
    SetDlgItemText(IDC_SERVER_NAME, name);
    SetDlgItemText(IDC_SERVER_ADDRESS, address);
}

void CServerAddrDlg::OnAdd() {
    if (!UpdateData(true)) return;
    if (name.empty() && address.empty()) return;
    List().AddString(name + " " + address);
}

void CServerAddrDlg::OnDelete() {
    const int selected = List().GetCurSel();
    if (selected >= 0) List().DeleteString(selected);
    List().SetCurSel(selected > 0 ? selected - 1 : 0);
    ShowEntry();
}

void CServerAddrDlg::OnOK() {
    if (!UpdateData(true)) return;
    // Without km.cfg nothing is written at all; the dialog still ends with OK.
    if (platform::FileExists(kSettingsFile) && !WriteServers())
        if (platform::FrameWnd* frame = platform::FrameWnd::MainFrame()) frame->SetMessageText(kWriteFailed);
    EndDialog(platform::IDOK);
}

// The whole section in one write: a save cut short leaves the old list, never
// a km.cfg without one.
bool CServerAddrDlg::WriteServers() {
    const int count = List().GetCount();
    std::vector<platform::ProfileEntry> entries{{"NUM", std::to_string(count)}};
    for (int i = 0; i < count; ++i) entries.push_back({EntryKey(i), Trim(List().GetText(i))});
    // With nothing selected the first entry becomes current: a current index
    // of -1 would send the next connect to an entry that does not exist.
    const int selected = List().GetCurSel();
    entries.push_back({"CurServer", std::to_string(selected < 0 ? 0 : selected)});
    return platform::ReplacePrivateProfileSection(kSection, entries, kSettingsFile);
}
