#pragma once
// The heading-set editor: which quote fields a heading set shows, in which
// order; heading sets are added, deleted and saved into [抬头] of km.cfg.
// Widths and alignments of the fields are kept only while it is open.

#include <array>
#include <string>

#include "platform/Dialog.h"

class CHeadingDlg : public platform::Dialog {
public:
    static constexpr platform::UINT kTemplateId = 208;
    // Controls.
    static constexpr platform::UINT kAllFields = 1119;
    static constexpr platform::UINT kSetFields = 1112;
    static constexpr platform::UINT kAdd = 1113;
    static constexpr platform::UINT kRemove = 1120;
    static constexpr platform::UINT kMoveUp = 1114;
    static constexpr platform::UINT kMoveDown = 1115;
    static constexpr platform::UINT kAlignLeft = 1116;
    static constexpr platform::UINT kAlignCentre = 1117;
    static constexpr platform::UINT kAlignRight = 1118;
    static constexpr platform::UINT kWidth = 1121;
    static constexpr platform::UINT kSets = 1122;
    static constexpr platform::UINT kNewName = 1130;
    static constexpr platform::UINT kAddSet = 1131;
    static constexpr platform::UINT kDeleteSet = 1132;
    static constexpr platform::UINT kSave = 1128;

    static constexpr int kMaxEntries = 64;
    static constexpr int kMaxNameBytes = 8;

    explicit CHeadingDlg(platform::Wnd* parent);

    bool OnInitDialog() override;
    void OnOK() override;

    // Registers template 208; running it again changes nothing.
    static void RegisterTemplate();

private:
    // One line of the set being edited.
    struct Entry {
        int id = 0;         // field identifier
        int charWidth = 0;  // width in characters
        int alignment = 0;  // 0 left, 1 centre, 2 right
    };

    void ShowSet(int index);
    bool AppendField(int id);
    bool HasField(int id) const;
    void ClearEntries();
    void OnAdd();
    void OnRemove();
    void OnSelectEntry();
    void OnAlign(int alignment);
    void OnSave();
    void SaveSet(int index);
    void OnSetChanged();
    void OnNameChanged();
    void OnAddSet();
    void OnDeleteSet();
    // False when the width box holds no width of 0 to 100 (the user was told).
    bool StoreWidth(int entry);
    void ShowEntry(int entry);
    void SetModified(bool on);
    void FillSetNames();
    platform::ListBox* SetList() const;

    std::array<Entry, kMaxEntries> entries_{};
    int entryCount_ = 0;
    bool modified_ = false;
    int currentSet_ = -1;
    int currentEntry_ = -1;
};
