/*
 * Fills a list box, preselects the shared index and stores the new choice there when the dialog is
 * accepted.
 */
#include "frame/SelectDlg.h"

#include "resource/DialogTemplates.h"

using namespace platform;

CSelectDlg::CSelectDlg(std::vector<std::string> entries, Wnd* parent)
    : Dialog(IDD_SELECT, parent), entries_(std::move(entries)) {
    RegisterDialogTemplates();
    MapNotify(IDC_SELECT_LIST, LBN_DBLCLK, [this] { OnOK(); });
}

bool CSelectDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    auto* list = Item<ListBox>(IDC_SELECT_LIST);
    for (const std::string& entry : entries_) list->AddString(entry);
    // The index may come from a longer list shown earlier, so one out of range falls back to the
    // first entry.
    list->SetCurSel(selection >= 0 && selection < list->GetCount() ? selection : 0);
    return true;
}

void CSelectDlg::OnOK() {
    const int chosen = Item<ListBox>(IDC_SELECT_LIST)->GetCurSel();
    // No selection gives -1, stored as 0 to keep the index non-negative.
    selection = chosen < 0 ? 0 : chosen;
    EndDialog(IDOK);
}
