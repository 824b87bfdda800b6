/*
 * Implements scrolling, activation and the printing entry for views. SetScrollSizes fixes the
 * extents; scroll-bar actions become WM_VSCROLL or WM_HSCROLL messages, which ScrollAmount turns
 * into a distance and OnScrollBy clamps and applies. UpdateScrollBars then copies the position
 * back to the bars, so scrollPos_ is the authority and the thumbs follow it. Painting runs
 * OnPrepareDC before OnDraw.
 */
#include "platform/View.h"

#include <algorithm>

#include <QScrollBar>
#include <QWidget>

#include "platform/Dc.h"
#include "platform/FrameWnd.h"
#include "platform/Messages.h"
#include "platform/Metrics.h"
#include "platform/Print.h"
#include "platform/WndWidget.h"

namespace platform {

IMPLEMENT_DYNAMIC(View, Object)
IMPLEMENT_DYNAMIC(Document, Object)

// The framework's print command of the active view.
constexpr UINT kFilePrintCommand = 57607;

// The toolkit's bars; each turns the user's actions into the scroll-bar
// message of its side, and the view's position moves the thumb back.
struct View::ScrollBars {
    // Both bars are children of the view's widget and are deleted with it; these pointers own
    // nothing.
    QScrollBar* vertical = nullptr;
    QScrollBar* horizontal = nullptr;
};

View::View() {
    MapCommand(kFilePrintCommand, [this] { OnFilePrint(); });
}

// Defined here because destroying the unique_ptr needs the complete ScrollBars, which the header
// only declares.
View::~View() = default;

void View::UpdateScrollBars() {
    QWidget* widget = Widget();
    if (!widget) return;
    if (!bars_) {
        const auto make = [this, widget](Qt::Orientation orientation) {
            auto* bar = new QScrollBar(orientation, widget);
            bar->setFocusPolicy(Qt::NoFocus);
            bar->hide();
            const UINT message = orientation == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
            QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar, message](int action) {
                const UINT code = ScrollCodeOfAction(action);
                if (code == SB_ENDSCROLL) return;
                // When this signal fires, sliderPosition already holds the target while the bar's
                // value is still the old one. The message must therefore carry sliderPosition for
                // a thumb drag to work.
                SendMessage(message, WPARAM(MAKELPARAM(int(code), bar->sliderPosition())), 0);
                // The bar then takes its own step; it is put back where the view went.
                QMetaObject::invokeMethod(bar, [this] { UpdateScrollBars(); }, Qt::QueuedConnection);
            });
            return bar;
        };
        bars_ = std::make_unique<ScrollBars>();
        bars_->vertical = make(Qt::Vertical);
        bars_->horizontal = make(Qt::Horizontal);
    }
    const Rect client = GetClientRect();
    const bool vertical = scrollSizesSet_ && totalSize_.cy > client.Height();
    const bool horizontal = scrollSizesSet_ && totalSize_.cx > client.Width();
    const int thickness = GetSystemMetrics(SM_CXVSCROLL);
    const auto place = [](QScrollBar* bar, bool shown, QRect where, int maximum, int page, int line, int value) {
        // Keeps the range and value changes below from sending out the bar's signals.
        const QSignalBlocker quiet(bar);
        bar->setVisible(shown);
        if (!shown) return;
        bar->setGeometry(where);
        bar->setRange(0, std::max(0, maximum));
        bar->setPageStep(std::max(1, page));
        bar->setSingleStep(std::max(1, line));
        bar->setValue(value);
    };
    // The range is total less client, so a bar's value equals the scroll position in pixels. When
    // both bars show, each is shortened by one thickness to leave the corner free.
    place(bars_->vertical, vertical,
          QRect(client.Width() - thickness, 0, thickness, client.Height() - (horizontal ? thickness : 0)),
          totalSize_.cy - client.Height(), pageSize_.cy, lineSize_.cy, scrollPos_.y);
    place(bars_->horizontal, horizontal,
          QRect(0, client.Height() - thickness, client.Width() - (vertical ? thickness : 0), thickness),
          totalSize_.cx - client.Width(), pageSize_.cx, lineSize_.cx, scrollPos_.x);
}

bool View::HasScrollBar(int bar) const {
    if (!bars_) return false;
    const QScrollBar* shown = bar == SB_VERT ? bars_->vertical : bars_->horizontal;
    // Asks for isHidden, not isVisible, so a bar counts as shown even while the window around it
    // is not on screen.
    return shown && !shown->isHidden();
}

void View::OnActivateView(bool, View*, View*) {}

void View::OnPrepareDC(Dc&) {}

void View::OnPrepareDC(Dc& dc, PrintInfo* info) {
    OnPrepareDC(dc);
    // With an unknown length, page 1 gives true and page 2 gives false, ending the job. With a
    // known maxPage the flag is true whatever the page; it is not compared with the current one
    // here.
    if (info) info->continuePrinting = info->maxPage != PrintInfo::kUnknownMaxPage || info->currentPage == 1;
}

void View::OnUpdate(View*, LPARAM, Object*) { Invalidate(); }

void View::SetScrollSizes(int, Size total, Size page, Size line) {
    totalSize_ = total;
    const Rect client = GetClientRect();
    // A client 605 high gives a page of 605 / 10 * 9 = 540 and a line of 54. A page or line with
    // one nonzero side is taken as given, its zero side included.
    pageSize_ = page.cx || page.cy ? page : Size{client.Width() / 10 * 9, client.Height() / 10 * 9};
    lineSize_ = line.cx || line.cy ? line : Size{std::max(1, pageSize_.cx / 10), std::max(1, pageSize_.cy / 10)};
    scrollSizesSet_ = true;
    // A smaller total may leave the old position beyond the new end, so it is pulled back before
    // the bars are set.
    scrollPos_.x = std::clamp(scrollPos_.x, 0, std::max(0, totalSize_.cx - client.Width()));
    scrollPos_.y = std::clamp(scrollPos_.y, 0, std::max(0, totalSize_.cy - client.Height()));
    UpdateScrollBars();
}

bool View::OnScrollBy(Size amount, bool doScroll) {
    const Rect client = GetClientRect();
    const int maxX = std::max(0, totalSize_.cx - client.Width());
    const int maxY = std::max(0, totalSize_.cy - client.Height());
    // With a total of 1000 and a client of 400 the limit is 600: at 580 a step of 54 stops at 600,
    // and the next one returns false.
    const Point next{std::clamp(scrollPos_.x + amount.cx, 0, maxX), std::clamp(scrollPos_.y + amount.cy, 0, maxY)};
    if (next == scrollPos_) return false;
    if (doScroll) {
        scrollPos_ = next;
        Invalidate();
        UpdateScrollBars();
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
        // Larger than any sensible range; the clamp in OnScrollBy cuts it down to the end.
        case SB_BOTTOM: return 1 << 28;
        default: return 0;
    }
}

}  // namespace

bool View::OnScroll(UINT horizontalCode, UINT verticalCode, bool doScroll) {
    // Position 0 is passed for both sides, so a thumb code given here scrolls to the start. A side
    // that should stay put needs a code ScrollAmount does not list.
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
    if (msg == WM_SIZE) {
        // The base class runs first, so an OnSize that calls SetScrollSizes has done so before the
        // bars are placed.
        const LRESULT result = Wnd::WindowProc(msg, wParam, lParam);
        UpdateScrollBars();
        return result;
    }
    return Wnd::WindowProc(msg, wParam, lParam);
}

void View::PostNcDestroy() {
    // The frame must let go of its active view before the object is deleted. Views therefore have
    // to be created with new, and nothing may touch them after this call.
    if (FrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, false);
    delete this;
}

}  // namespace platform
