#pragma once
// The custom-layout editor: a layout is a named list of contracts with a
// heading set, stored in km.cfg as [自定版面] name = "section[ heading]" and
// the layout's own section "0", "1", ... = contract index. Nothing is written
// until the user saves, creates or deletes a layout; the notify window hears
// of every save and deletion (kLayoutsChangedMessage) and rebuilds its tabs.

#include <string>
#include <vector>

#include "platform/Dialog.h"

class CContractTables;

// Sent to the notify window after a layout is saved or deleted.
constexpr platform::UINT kLayoutsChangedMessage = 2029;  // WM_USER + 1005

class CLayoutSetDlg : public platform::Dialog {
public:
    static constexpr int kMaxNameBytes = 16;
    static constexpr int kMaxSearchBytes = 6;

    // `tables` gives the contracts and exchanges, and keeps the copies of
    // [自定版面] and the second code list that the dialog updates.
    CLayoutSetDlg(platform::Wnd* parent, CContractTables& tables);

    bool OnInitDialog() override;
    // Enter does nothing.
    void OnOK() override {}
    void OnCancel() override;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;
    void OnClose() override;

private:
    void FillCodeList();
    void OnSelectExchange();
    void OnChangeSearchText();
    void OnKillFocusSearch();
    void LoadLayout(int n);
    void OnSelectLayout();
    void OnEditLayoutCombo();
    void OnAddStock();
    void OnDeleteStock();
    void OnDeleteAll();
    void OnSelectHeading();
    void SaveLayout();
    void OnChangeName();
    void OnNewLayout();
    void OnDeleteLayout();
    void OnCloseButton();
    // The save question of closing; false when the user chose Cancel.
    bool AskToSaveOnClose();
    void SetChanged(bool on);
    void ReloadLayoutLists();
    void NotifyLayoutsChanged();
    std::string MemberItem(int contract) const;

    platform::Wnd* notifyWnd_;
    CContractTables& tables_;
    bool changed_ = false;
    int currentLayout_ = -1;
    int currentExchange_ = -1;
    std::string nameText_;
    // The [自定版面] key of each entry of the layout combobox, blanks trimmed:
    // the one name loads, saves and deletes use, whatever the entry shows.
    std::vector<std::string> keys_;
};
