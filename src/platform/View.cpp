#include "platform/View.h"

#include <QWidget>

#include "platform/Dc.h"
#include "platform/FrameWnd.h"

namespace platform {

IMPLEMENT_DYNAMIC(View, Object)
IMPLEMENT_DYNAMIC(Document, Object)

View::View() = default;

void View::OnActivateView(bool, View*, View*) {}

void View::OnPrepareDC(Dc&) {}

void View::OnPaint(Dc& dc) {
    OnPrepareDC(dc);
    OnDraw(dc);
}

// Views paint every pixel of their client area; erasing first would flicker.
bool View::OnEraseBkgnd(Dc&) { return true; }

LRESULT View::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A click activates the view before it handles the click.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
        if (FrameWnd* frame = GetParentFrame()) {
            if (frame->GetActiveView() != this) frame->SetActiveView(this);
        }
        if (Widget() && !HasFocus()) SetFocus();
    }
    return Wnd::WindowProc(msg, wParam, lParam);
}

void View::PostNcDestroy() {
    if (FrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, false);
    delete this;
}

}  // namespace platform
