#include "platform/View.h"

#include <algorithm>

#include <QWidget>

#include "platform/Dc.h"
#include "platform/FrameWnd.h"
#include "platform/Print.h"

namespace platform {

IMPLEMENT_DYNAMIC(View, Object)
IMPLEMENT_DYNAMIC(Document, Object)

// The framework's print command of the active view.
constexpr UINT kFilePrintCommand = 57607;

View::View() {
    MapCommand(kFilePrintCommand, [this] { OnFilePrint(); });
}

void View::OnActivateView(bool, View*, View*) {}

void View::OnPrepareDC(Dc&) {}

void View::OnPrepareDC(Dc& dc, PrintInfo* info) {
    OnPrepareDC(dc);
    if (info) info->continuePrinting = info->maxPage != PrintInfo::kUnknownMaxPage || info->currentPage == 1;
}

void View::OnUpdate(View*, LPARAM, Object*) { Invalidate(); }

void View::SetScrollSizes(int, Size total, Size page, Size line) {
    totalSize_ = total;
    const Rect client = GetClientRect();
    pageSize_ = page.cx || page.cy ? page : Size{client.Width() / 10 * 9, client.Height() / 10 * 9};
    lineSize_ = line.cx || line.cy ? line : Size{std::max(1, pageSize_.cx / 10), std::max(1, pageSize_.cy / 10)};
    scrollSizesSet_ = true;
}

bool View::OnScrollBy(Size amount, bool doScroll) {
    const Rect client = GetClientRect();
    const int maxX = std::max(0, totalSize_.cx - client.Width());
    const int maxY = std::max(0, totalSize_.cy - client.Height());
    const Point next{std::clamp(scrollPos_.x + amount.cx, 0, maxX), std::clamp(scrollPos_.y + amount.cy, 0, maxY)};
    if (next == scrollPos_) return false;
    if (doScroll) {
        scrollPos_ = next;
        Invalidate();
    }
    return true;
}

namespace {

int ScrollAmount(UINT code, UINT pos, int current, int line, int page) {
    switch (code) {
        case SB_LINEUP: return -line;
        case SB_LINEDOWN: return line;
        case SB_PAGEUP: return -page;
        case SB_PAGEDOWN: return page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: return int(pos) - current;
        case SB_TOP: return -current;
        case SB_BOTTOM: return 1 << 28;
        default: return 0;
    }
}

}  // namespace

bool View::OnScroll(UINT horizontalCode, UINT verticalCode, bool doScroll) {
    const Size amount{ScrollAmount(horizontalCode, 0, scrollPos_.x, lineSize_.cx, pageSize_.cx),
                      ScrollAmount(verticalCode, 0, scrollPos_.y, lineSize_.cy, pageSize_.cy)};
    return OnScrollBy(amount, doScroll);
}

void View::OnVScroll(UINT code, UINT pos, Wnd*) {
    OnScrollBy(Size{0, ScrollAmount(code, pos, scrollPos_.y, lineSize_.cy, pageSize_.cy)});
}

void View::OnHScroll(UINT code, UINT pos, Wnd*) {
    OnScrollBy(Size{ScrollAmount(code, pos, scrollPos_.x, lineSize_.cx, pageSize_.cx), 0});
}

bool View::OnFilePrint() {
    if (!OnPreparePrinting()) return false;
    return PrintView(*this);
}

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
    if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
        Wnd* bar = reinterpret_cast<Wnd*>(lParam);
        if (msg == WM_VSCROLL) OnVScroll(UINT(LOWORD(LPARAM(wParam))), UINT(HIWORD(LPARAM(wParam))), bar);
        else OnHScroll(UINT(LOWORD(LPARAM(wParam))), UINT(HIWORD(LPARAM(wParam))), bar);
        return 0;
    }
    return Wnd::WindowProc(msg, wParam, lParam);
}

void View::PostNcDestroy() {
    if (FrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, false);
    delete this;
}

}  // namespace platform
