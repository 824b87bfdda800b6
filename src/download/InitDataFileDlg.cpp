/*
 * Shows a progress bar in a modeless dialog that the owner drives through SetFraction. Each call
 * stores the fraction and forces a repaint, and OnPaint draws the bar from the stored value. The
 * object is deleted with its window, so it must be created with new.
 */
#include "download/InitDataFileDlg.h"

#include <algorithm>

#include "platform/Controls.h"
#include "platform/Dc.h"
#include "platform/DialogTemplate.h"
#include "platform/SysColors.h"

using namespace platform;

namespace {

void RegisterTemplate() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    DialogTemplate t{CInitDataFileDlg::kDialogId, "初始化数据文件", 186, 52, {}};
    t.items.push_back(DialogItem{DialogItemKind::Static, CInitDataFileDlg::kTextId, "正在初始化数据文件，请稍候...",
                                 Rect{10, 9, 176, 19}, SS_LEFT, {}});
    t.items.push_back(DialogItem{DialogItemKind::Static, CInitDataFileDlg::kBarId, "", Rect{10, 26, 176, 38},
                                 SS_BLACKFRAME, {}});
    RegisterDialogTemplate(std::move(t));
}

}  // namespace

CInitDataFileDlg::CInitDataFileDlg(CInitDataFileDlg** ownerSlot, Wnd* parent)
    : Dialog(kDialogId, parent), ownerSlot_(ownerSlot) {
    // The template has to be registered before Create looks for it. The owner's pointer is not set
    // here, only cleared later.
    RegisterTemplate();
    SetDeleteOnDestroy(true);
    Create();
}

void CInitDataFileDlg::SetFraction(double fraction) {
    fraction_ = std::clamp(fraction, 0.0, 1.0);
    const Rect bar = ItemRect(kBarId);
    // No background erase is needed, as OnPaint fills the whole bar.
    InvalidateRect(&bar, false);
    UpdateWindow();
}

void CInitDataFileDlg::OnPaint(Dc& dc) {
    const Rect bar = ItemRect(kBarId);
    // A bar 200 wide at 0.25 splits 50 from its left edge.
    const int split = bar.left + int(double(bar.Width()) * fraction_);
    Brush rest(GetSysColor(COLOR_BTNFACE));
    Brush* old = dc.SelectObject(&rest);
    dc.Rectangle(bar);
    dc.SelectObject(&doneBrush_);
    if (split > bar.left) dc.Rectangle(Rect{bar.left, bar.top, split, bar.bottom});
    // Deselects the brushes before the local one is destroyed.
    dc.SelectObject(old);
}

void CInitDataFileDlg::PostNcDestroy() {
    // Cleared only if the owner still points here, and before the base call, which may delete this
    // object.
    if (ownerSlot_ && *ownerSlot_ == this) *ownerSlot_ = nullptr;
    Dialog::PostNcDestroy();
}
