/*
 * Turns three two-digit edits into a local midnight and back. No date is stored besides the edits'
 * text: SetDate writes them, and ReadDate parses them afresh for GetDate and StepDays, which
 * differ in what an invalid field becomes. A spin message goes to StepDays, which reads the date,
 * moves it one day and writes it back. OnInitDialog starts the edits at today.
 */
#include "download/DateInputDlg.h"

#include <cstdio>
#include <cstdlib>

#include "download/DownloadRequest.h"
#include "download/DownloadTemplates.h"

using namespace platform;

namespace {

constexpr UINT kDateEdits[3] = {IDC_DATE_YEAR, IDC_DATE_MONTH, IDC_DATE_DAY};

// The number an edit holds, or -1 when it holds anything else.
int Number(const std::string& text) {
    // Signs, blanks and longer texts are refused before atoi, so the result is -1 or 0 to 99; "7"
    // reads as 7 just as "07" does.
    if (text.empty() || text.size() > 2) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    return std::atoi(text.c_str());
}

std::tm LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

}  // namespace

CDateInputDlg::CDateInputDlg(Wnd* parent) : Dialog(IDD_DATE_INPUT, parent) {
    RegisterDownloadDialogTemplates();
    SetChildPanel(true);
}

bool CDateInputDlg::CreateAt(Point at) {
    if (!Create(false)) return false;
    // The point is in the parent's coordinates: {10, 30} gives the rectangle 10, 28, 90, 48.
    MoveWindow(Rect{at.x, at.y - 2, at.x + kWidth, at.y - 2 + kHeight});
    ShowWindow(SW_SHOW);
    return true;
}

bool CDateInputDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    for (UINT id : kDateEdits) {
        auto* edit = Item<Edit>(id);
        if (!edit) continue;
        edit->SetLimitText(2);
        Rect r = ItemRect(id);
        r.top += 4;
        r.bottom += 4;
        edit->MoveWindow(r);
    }
    SetDate(std::time(nullptr));
    return true;
}

void CDateInputDlg::SetDate(std::time_t when) {
    const std::tm local = LocalTime(when);
    char text[16];
    std::snprintf(text, sizeof text, "%02d", (local.tm_year + 1900) % 100);
    SetDlgItemText(IDC_DATE_YEAR, text);
    std::snprintf(text, sizeof text, "%02d", local.tm_mon + 1);
    SetDlgItemText(IDC_DATE_MONTH, text);
    std::snprintf(text, sizeof text, "%02d", local.tm_mday);
    SetDlgItemText(IDC_DATE_DAY, text);
}

std::time_t CDateInputDlg::ReadDate(bool fallbackToToday) const {
    const std::time_t now = std::time(nullptr);
    const std::tm today = LocalTime(now);
    const int yy = Number(GetDlgItemText(IDC_DATE_YEAR));
    int month = Number(GetDlgItemText(IDC_DATE_MONTH));
    int day = Number(GetDlgItemText(IDC_DATE_DAY));
    // Each field falls back on its own, so a bad month keeps the typed year and day. Year 0 is a
    // valid entry, which is why the test is yy >= 0.
    const int year = yy >= 0 ? NearestYear(yy, now) : (fallbackToToday ? today.tm_year + 1900 : 1980);
    if (month < 1 || month > 12) month = fallbackToToday ? today.tm_mon + 1 : 1;
    if (day < 1 || day > 31) day = fallbackToToday ? today.tm_mday : 1;
    // The day is checked only against 31; 24/02/30 passes and LocalMidnight carries it to 1 March
    // 2024.
    return LocalMidnight(year, month, day);
}

std::time_t CDateInputDlg::GetDate() const { return ReadDate(false); }

void CDateInputDlg::StepDays(int direction) {
    // Reading with today's values gives the spin a sensible start even when the edits are blank.
    const std::tm date = LocalTime(ReadDate(true));
    // A calendar day, whatever the clock does that night.
    SetDate(LocalMidnight(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday + (direction < 0 ? -1 : 1)));
}

void CDateInputDlg::EnableInput(bool on) {
    for (UINT id : {IDC_DATE_YEAR, IDC_DATE_MONTH, IDC_DATE_DAY, IDC_DATE_SPIN})
        if (Control* item = GetDlgItem(id)) item->EnableWindow(on);
    EnableWindow(on);
}

void CDateInputDlg::OnVScroll(UINT code, UINT, Wnd*) {
    if (code == SB_LINEUP) StepDays(+1);
    else if (code == SB_LINEDOWN) StepDays(-1);
}
