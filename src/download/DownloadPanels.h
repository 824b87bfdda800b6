#pragma once
// The panels of the download settings dialog, each a modeless child dialog
// inside the settings dialog's frame: the day panel, the kind panels
// (five-minute bars, minute history, stock information) and the program
// panel, and the folder chooser the program panel opens. Each panel builds
// its own request parts.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "download/DateInputDlg.h"
#include "download/DownloadRequest.h"
#include "platform/Dialog.h"

class CContractTables;

class CDownloadPanel : public platform::Dialog {
public:
    CDownloadPanel(platform::UINT templateId, platform::Wnd* parent);
    // False (after telling the user) when the panel's input is wrong;
    // otherwise true with the panel's parts in Parts().
    virtual bool BuildRequest() = 0;
    const DownloadParts& Parts() const { return parts_; }
    // The first (0) or last (1) date pop-up; null in a panel without dates.
    CDateInputDlg* DatePopup(int which) const { return dates_[which & 1].get(); }

protected:
    bool Checked(platform::UINT id) const;
    void SetChecked(platform::UINT id, bool on);
    // Makes the two date pop-ups at their hidden places; the hidden edits
    // `firstText` and `lastText` carry their dates as "yyyy/mm/dd".
    void CreateDatePopups(platform::UINT firstText, platform::UINT lastText);
    // Shows two "yyyy/mm/dd" dates in the pop-ups and their edits.
    void ShowDates(const std::string& first, const std::string& last);
    // Copies the pop-ups' dates into their edits.
    void TakeDates();
    DownloadParts parts_;

private:
    std::unique_ptr<CDateInputDlg> dates_[2];
    platform::UINT dateTexts_[2] = {0, 0};
};

class CDownloadDayDlg : public CDownloadPanel {
public:
    explicit CDownloadDayDlg(platform::Wnd* parent);
    bool OnInitDialog() override;
    bool BuildRequest() override;
    // "page1": day bars, 上海新闻, 深圳新闻, 券商信息1, 券商信息2.
    void LoadSwitches(const std::string& text);
    std::string SwitchesText() const;
    void SetDates(const std::string& first, const std::string& last);
    DayChoice Choice() const;

private:
    void EnableDates();
};

class CDownloadKindDlg : public CDownloadPanel {
public:
    CDownloadKindDlg(std::uint16_t kind, const CContractTables& tables, platform::Wnd* parent);
    bool OnInitDialog() override;
    bool BuildRequest() override;
    std::uint16_t Kind() const { return kind_; }
    void LoadSwitches(const std::string& text);
    std::string SwitchesText() const;
    void SetDates(const std::string& first, const std::string& last);
    // The listed contracts, "code\tname" each.
    platform::ListBox& List() const;
    std::vector<std::string> Entries() const;
    // False when the list already holds the code.
    bool AddEntry(const std::string& entry);

private:
    std::uint16_t kind_;
    const CContractTables& tables_;
};

class CDownloadProgramDlg : public CDownloadPanel {
public:
    explicit CDownloadProgramDlg(platform::Wnd* parent);
    bool OnInitDialog() override;
    bool BuildRequest() override;

private:
    void EnableFolder();
    void Browse();
};

// A folder chooser that keeps its own path: the process's working folder
// never changes while it is open.
class CDirSelectDlg : public platform::Dialog {
public:
    CDirSelectDlg(std::string start, platform::Wnd* parent);
    bool OnInitDialog() override;
    void OnOK() override;
    // The chosen folder (GBK).
    std::string Path() const;
    // Enters the list entry at `index` ("[name]" a folder, "[..]" the parent).
    void Enter(int index);

private:
    void Fill();
    std::string path_;  // file-system path, ends without a separator unless "/"
};

// "yyyy/mm/dd" of a time.
std::string DateText(std::time_t when);
// "%1d,%1d,..." of switches, and back (missing items are 0).
std::string SwitchText(const std::vector<bool>& switches);
std::vector<bool> ParseSwitches(const std::string& text, std::size_t count);
