#pragma once
// The download settings dialog: five tabs over five panels, the contract
// list on the left from which contracts are added to the shown kind panel,
// and OK, which builds one download request from every panel's parts and
// keeps the choices in km.cfg.

#include <memory>
#include <string>
#include <vector>

#include "download/DownloadPanels.h"
#include "platform/Dialog.h"
#include "platform/Font.h"

class CContractTables;
class CSelfdrawButton;

class CDownloadSetDlg : public platform::Dialog {
public:
    CDownloadSetDlg(const CContractTables& tables, platform::Wnd* parent);
    ~CDownloadSetDlg() override;

    bool OnInitDialog() override;
    void OnOK() override;

    // The built request (empty when nothing was chosen).
    const std::vector<std::uint8_t>& Request() const { return request_; }

    void ShowPanel(platform::UINT tab);
    void LoadSettings();
    void FillStockList();
    void OnAddStock();
    void OnSearchChange();

    platform::UINT SelectedTab() const { return selected_; }
    CDownloadDayDlg& DayPanel() const { return *day_; }
    CDownloadKindDlg& KindPanel(int i) const { return *kinds_[std::size_t(i)]; }
    CDownloadProgramDlg& ProgramPanel() const { return *program_; }
    platform::Dialog* ShownPanel() const { return shown_; }
    CSelfdrawButton* Tab(platform::UINT id) const;

protected:
    // The five tabs are owner-drawn.
    std::unique_ptr<platform::Control> CreateControl(const platform::DialogItem& item) override;

private:
    platform::Dialog* PanelOf(platform::UINT tab) const;
    CDownloadKindDlg* TargetPanel() const;
    void SetListMode(bool byCode);
    void EnableList(bool on);
    void SaveList(const char* section, const CDownloadKindDlg& panel);

    const CContractTables& tables_;
    std::unique_ptr<CDownloadDayDlg> day_;
    std::unique_ptr<CDownloadKindDlg> kinds_[3];
    std::unique_ptr<CDownloadProgramDlg> program_;
    platform::UINT selected_ = 1000;  // shared with the tabs
    platform::Font tabFont_;
    platform::Dialog* shown_ = nullptr;
    bool byCode_ = false;
    std::vector<std::uint8_t> request_;
};
