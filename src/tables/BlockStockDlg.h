#pragma once
// The own-list and block editors. Both show every contract of the futures
// table whose market byte has its lowest bit set, by code or by pinyin
// abbreviation, and the list being edited beside it; double clicks move
// contracts across, and nothing is written until the user saves.
//   [自选股]        contract name = code
//   [Block]         block name = the block's section
//   [the section]   contract name = code
// Keys are stored trimmed, in list order; a section is rewritten whole.

#include <string>
#include <vector>

#include "platform/Dialog.h"

class CContractTables;

// What the two dialogs share: the contract list, its search, the edited list.
class CStockListDlg : public platform::Dialog {
public:
    static constexpr int kCodeBytes = 6;
    static constexpr int kPinyinBytes = 4;

    bool OnInitDialog() override;
    // Enter does nothing; the buttons do the work.
    void OnOK() override {}
    void OnCancel() override;

protected:
    CStockListDlg(platform::UINT templateId, platform::Wnd* parent, CContractTables& tables);
    void OnClose() override;

    // The section the list is saved to; empty: nothing to save.
    virtual std::string TargetSection() const = 0;
    // The add is refused before it starts (no block chosen).
    virtual bool RefuseAdd() { return false; }
    // The default button once the search edit loses the focus.
    virtual platform::UINT IdleButton() const = 0;

    void OnSaveSetting();
    // Shows the stored entries of `section` in the edited list.
    void ShowMembers(const std::string& section);
    void SetChanged(bool on);
    bool Changed() const { return changed_; }
    platform::ListBox* Members() const;

private:
    void FillContractList();
    void OnChangeSearchText();
    void OnAdd();
    void OnRemove();
    void OnRemoveAll();
    void OnMode(bool pinyin);
    void OnCloseButton();
    bool AskToSaveOnClose();

    CContractTables& tables_;
    bool changed_ = false;
    bool pinyin_ = true;
};

class CMyStockDlg : public CStockListDlg {
public:
    explicit CMyStockDlg(platform::Wnd* parent, CContractTables& tables);

protected:
    std::string TargetSection() const override;
    platform::UINT IdleButton() const override;
};

class CBlockStockDlg : public CStockListDlg {
public:
    static constexpr int kMaxNameBytes = 8;
    // Sections as the quote tables and the chooser read them: five bytes.
    static constexpr std::size_t kMaxSectionBytes = 5;

    explicit CBlockStockDlg(platform::Wnd* parent, CContractTables& tables);
    bool OnInitDialog() override;

protected:
    std::string TargetSection() const override;
    bool RefuseAdd() override;
    platform::UINT IdleButton() const override;

private:
    void ShowBlock(int index);
    void OnSelectBlock();
    void OnEditBlockCombo();
    void OnAddBlock();
    void OnDeleteBlock();
    std::string NewSection(const std::string& paddedName) const;

    int currentBlock_ = -1;
    // The [Block] key of each combobox entry, blanks trimmed.
    std::vector<std::string> keys_;
};
