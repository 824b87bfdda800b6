/*
 * Edits the registry's working colours through a list of names and a painted sample. The position
 * in the list is also the number of the working colour. Opening takes a snapshot, a chosen colour
 * is written at once, and Cancel writes the snapshot back.
 */
#include "frame/ColorSetDlg.h"

#include "platform/ColorDialog.h"
#include "platform/Dc.h"
#include "resource/DialogTemplates.h"

using namespace platform;

CColorSetDlg::CColorSetDlg(Wnd* parent) : Dialog(IDD_COLOR_SET, parent) {
    RegisterDialogTemplates();
    MapCommand(IDC_COLOR_CHOOSE, [this] { OnChooseColor(); });
    MapNotify(IDC_COLOR_LIST, LBN_SELCHANGE, [this] { OnSelect(); });
}

bool CColorSetDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // The snapshot has to be taken before the first choice, since choices overwrite the working
    // copy directly.
    for (int i = 0; i < CSysControl::kWorkingColors; ++i) openedWith_[size_t(i)] = TheSysControl().WorkingColor(i).color;
    auto* list = Item<ListBox>(IDC_COLOR_LIST);
    for (const CSysControl::ColorName& entry : CSysControl::ColorNames()) list->AddString(entry.name);
    list->SetCurSel(0);
    sample_ = TheSysControl().WorkingColor(0).color;
    if (auto* sample = Item<Static>(IDC_COLOR_SAMPLE))
        sample->SetPainter([this](Dc& dc, const Rect& rect) { PaintSample(dc, rect); });
    return true;
}

// The sample shows the colour the item has in the working copy, so a colour
// chosen a moment ago shows again when its item is selected again.
void CColorSetDlg::OnSelect() {
    const int selected = Item<ListBox>(IDC_COLOR_LIST)->GetCurSel();
    if (selected < 0) return;
    sample_ = TheSysControl().WorkingColor(selected).color;
    if (Control* sample = GetDlgItem(IDC_COLOR_SAMPLE)) sample->Invalidate();
}

void CColorSetDlg::OnChooseColor() {
    const int selected = Item<ListBox>(IDC_COLOR_LIST)->GetCurSel();
    // Without a chosen colour both the sample and the working copy stay as they are.
    if (auto chosen = ChooseColor(sample_, this)) {
        sample_ = *chosen;
        // With no item selected the new colour reaches the sample only.
        if (selected >= 0) TheSysControl().SetWorkingColor(selected, *chosen);
    }
    if (Control* sample = GetDlgItem(IDC_COLOR_SAMPLE)) sample->Invalidate();
}

void CColorSetDlg::OnCancel() {
    // Writes back the whole snapshot, so it need not be known which colours were changed.
    for (int i = 0; i < CSysControl::kWorkingColors; ++i) TheSysControl().SetWorkingColor(i, openedWith_[size_t(i)]);
    Dialog::OnCancel();
}

void CColorSetDlg::PaintSample(Dc& dc, const Rect& rect) {
    dc.FillSolidRect(rect, sample_);
    dc.SetBkMode(TRANSPARENT);
}
