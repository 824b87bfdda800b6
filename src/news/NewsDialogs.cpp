/*
 * Moves values between the controls of two modal dialogs and their public members, which the
 * caller reads after DoModal returns IDOK. The supplement dialog also fills its list from the
 * given choices and, on OK, turns the selected row back into a command index.
 */
#include "news/NewsDialogs.h"

#include "news/NewsText.h"
#include "news/NewsWindows.h"
#include "platform/DataExchange.h"

using namespace platform;

CNewsFindDlg::CNewsFindDlg(Wnd* parent) : Dialog(IDD_NEWS_FIND, parent) {}

void CNewsFindDlg::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_NEWS_FIND_KEYWORD, keyword);
    DDV_MaxChars(dx, keyword, kKeywordMax);
}

CNewsSupplementDlg::CNewsSupplementDlg(Wnd* parent, std::vector<NewsCategoryChoice> choices, std::time_t now)
    : Dialog(IDD_NEWS_SUPPLEMENT, parent), now(now), choices_(std::move(choices)) {}

bool CNewsSupplementDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (auto* list = Item<ListBox>(IDC_NEWS_CATEGORY)) {
        for (const NewsCategoryChoice& choice : choices_) {
            const int index = list->AddString(choice.text);
            // The row number comes from AddString because a sorted list may place the text
            // anywhere.
            list->SetItemData(index, LPARAM(choice.index));
        }
    }
    start = NewsDefaultStart(now);
    end = NewsDefaultEnd(now);
    // Copies members to controls, so both default times must be set before it.
    UpdateData(false);
    return true;
}

void CNewsSupplementDlg::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_NEWS_START, start);
    DDX_Text(dx, IDC_NEWS_END, end);
}

void CNewsSupplementDlg::OnOK() {
    if (!UpdateData(true)) return;
    // Reset first, so a choice from an earlier OK cannot survive when no row is selected.
    category = -1;
    if (auto* list = Item<ListBox>(IDC_NEWS_CATEGORY); list && list->GetCurSel() >= 0)
        category = int(list->GetItemData(list->GetCurSel()));
    Dialog::OnOK();
}
