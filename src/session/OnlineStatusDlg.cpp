/*
 * Runs a small status window that paints its own progress bar and deletes itself with its window,
 * so instances must come from new.
 */
#include "session/OnlineStatusDlg.h"

#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "resource/DialogTemplates.h"

using namespace platform;

COnlineStatusDlg::COnlineStatusDlg(int mode, COnlineStatusDlg** ownerSlot, Wnd* parent)
    : Dialog(IDD_ONLINE_STATUS, parent), mode_(mode), ownerSlot_(ownerSlot) {
    RegisterDialogTemplates();
    SetDeleteOnDestroy(true);
    Create();
}

void COnlineStatusDlg::SetText(const std::string& text) { SetDlgItemText(IDC_STATUS_TEXT, text); }

void COnlineStatusDlg::RepaintProgress() {
    const Rect area = ItemRect(IDC_STATUS_FRAME);
    InvalidateRect(&area, true);
}

void COnlineStatusDlg::OnPaint(Dc& dc) {
    if (mode_ != kLoading) return;
    const Rect area = ItemRect(IDC_STATUS_FRAME);
    Brush white(RGB(255, 255, 255));
    Brush* old = dc.SelectObject(&white);
    dc.Rectangle(area);
    dc.SelectObject(&barBrush_);
    // At progress 0.25 a frame 200 wide gets a bar 50 wide.
    dc.Rectangle(Rect{area.left, area.top, area.left + int(float(area.Width()) * progress_), area.bottom});
    // The old brush returns before `white` is destroyed at the end of the scope.
    dc.SelectObject(old);
}

void COnlineStatusDlg::OnCancel() {
    // The first cancel only relabels the button; the second destroys the window.
    if (cancelState_ == 1) {
        cancelRequested_ = 1;
        SetDlgItemText(IDCANCEL, "关闭");
        cancelState_ = 2;
        return;
    }
    DestroyWindow();
}

void COnlineStatusDlg::PostNcDestroy() {
    // A slot that already points to another window is left alone.
    if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
    Dialog::PostNcDestroy();
}
