/*
 * Lets window classes written for Win32-style messages run on Qt widgets. WndEvents translates a
 * widget's events into messages, Wnd::WindowProc unpacks them and calls the On... handlers, and
 * derived classes override either level. Drawing goes to a back buffer in WndState: invalidation
 * gathers a dirty region, and the paint event has it redrawn and copies the buffer to the screen.
 * Create binds a Wnd to its widget and DestroyWindow undoes that; a Wnd may exist without a widget
 * before and after. Mouse capture and pressed keys are shared by all windows of the process.
 */
#include "platform/Wnd.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

#include "platform/Codec.h"
#include "platform/Dc.h"
#include "platform/FrameWnd.h"
#include "platform/ImageDc.h"
#include "platform/WndWidget.h"

namespace platform {
namespace {

// Links a widget back to its Wnd through a raw pointer. It is set in AttachWidget and must be
// cleared before the Wnd goes, because FromWidget and the child walks cast it without further
// checks.
const char* const kWndProperty = "mwWnd";

// The window holding the mouse, or null. It must not outlive that window, hence the resets in
// DestroyWindow and the destructor.
Wnd* g_capture = nullptr;
// Virtual keys currently held, kept by KeyPressed and read by GetKeyState for keys that are
// neither modifiers nor mouse buttons.
std::set<UINT> g_keysDown;
// The modifiers of the key press being handled: a page that asks whether Ctrl
// is down while it handles the key gets the key's own answer, also for keys
// that did not come from the hardware keyboard.
Qt::KeyboardModifiers g_keyModifiers;

// Draws on a window's back buffer outside OnPaint and shows the result when done.
class WindowDc : public ImageDc {
public:
    WindowDc(QImage& image, QWidget* widget) : ImageDc(image), widget_(widget) {}
    ~WindowDc() override {
        // Asks for a paint event but adds nothing to the dirty region, so an otherwise valid
        // window just has its buffer copied out, without an OnPaint that would draw over the
        // result. The QPointer covers a widget deleted while the context was in use.
        if (widget_) widget_->update();
    }

private:
    QPointer<QWidget> widget_;
};

// The windows directly inside `widget`: children that are windows, and the
// windows inside children that are only toolkit widgets (a frame's client area).
std::vector<Wnd*> ChildWindows(QWidget* widget) {
    // Gathered into a vector of its own, so DestroyWindow can walk the result while the widgets'
    // child links change.
    std::vector<Wnd*> found;
    for (QObject* child : widget->children()) {
        auto* cw = qobject_cast<QWidget*>(child);
        if (!cw) continue;
        QVariant v = cw->property(kWndProperty);
        if (v.isValid()) {
            found.push_back(static_cast<Wnd*>(v.value<void*>()));
        } else {
            for (Wnd* inner : ChildWindows(cw)) found.push_back(inner);
        }
    }
    return found;
}

}  // namespace

QEvent::Type MessageEvent::EventType() {
    // Registered once on first use; later calls must yield the same number, since Route recognises
    // posted messages by it.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Resizes the back buffer and keeps the old picture at the top left, with black in the area
// gained. A size of zero becomes 1 by 1, because a painter cannot work on a null image. An
// unchanged size returns early and costs nothing.
void WndState::EnsureBuffer(QSize size) {
    size = size.expandedTo(QSize(1, 1));
    if (buffer.size() == size) return;
    QImage next(size, QImage::Format_RGB32);
    next.fill(Qt::black);
    if (!buffer.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, buffer);
    }
    buffer = std::move(next);
}

QString ToQString(const std::string& gbk) { return QString::fromStdU16String(GbkToUtf16(gbk)); }
std::string FromQString(const QString& text) { return Utf16ToGbk(text.toStdU16String()); }
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
// QRect's right() is left + width - 1, so the edges are built from the width: a QRect at 10 that
// is 5 wide has right() 14, while Rect needs 15.
Rect FromQRect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Answers as Win32 does, with the high bit set while the key is down, so callers may test for a
// negative value. Modifiers join the live keyboard state with those of the key event last recorded
// by KeyPressed.
short GetKeyState(UINT vk) {
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers() | g_keyModifiers;
    bool down = false;
    switch (vk) {
        case VK_SHIFT: down = mods & Qt::ShiftModifier; break;
        case VK_CONTROL: down = mods & Qt::ControlModifier; break;
        case VK_MENU: down = mods & Qt::AltModifier; break;
        case VK_LBUTTON: down = QGuiApplication::mouseButtons() & Qt::LeftButton; break;
        case VK_RBUTTON: down = QGuiApplication::mouseButtons() & Qt::RightButton; break;
        default: down = g_keysDown.count(vk) != 0; break;
    }
    return down ? short(0x8000) : short(0);
}

// The same name gives the same number for the whole run, counted up from 0xC000: the first name
// gets 0xC000, the second 0xC001. Numbers depend on the order of registration, so they must not be
// stored.
UINT RegisterWindowMessage(const char* name) {
    static std::map<std::string, UINT> ids;
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    const UINT id = 0xC000 + UINT(ids.size());
    ids.emplace(name, id);
    return id;
}

// ---- Wnd -------------------------------------------------------------------

Wnd::Wnd() : state_(std::make_unique<WndState>()) {}

// Handles a Wnd deleted while its widget still exists. OnDestroy and PostNcDestroy are not called
// on this path.
Wnd::~Wnd() {
    if (g_capture == this) g_capture = nullptr;
    if (widget_) {
        QWidget* w = widget_;
        widget_ = nullptr;
        // The widget lives on until the event loop deletes it; its destroyed signal would
        // otherwise run a lambda holding the dead this.
        QObject::disconnect(state_->destroyed);
        w->setProperty(kWndProperty, QVariant());
        if (auto* routed = dynamic_cast<WndWidget*>(w)) routed->Detach();
        w->hide();
        w->deleteLater();
    }
}

QWidget* Wnd::CreateWidget(QWidget* parent) {
    auto* widget = new WndWidget(this, parent);
    // Text from an input method arrives as characters, as typed text does.
    widget->setAttribute(Qt::WA_InputMethodEnabled);
    return widget;
}

void Wnd::AttachWidget(QWidget* widget) {
    widget_ = widget;
    widget->setProperty(kWndProperty, QVariant::fromValue<void*>(this));
    // If the toolkit deletes the widget first, for instance along with its parent, this clears the
    // pointer, so that later calls find no window.
    state_->destroyed = QObject::connect(widget, &QObject::destroyed, [this, widget]() {
        if (widget_ == widget) widget_ = nullptr;
    });
}

// Searches the container's direct children only. The parent check skips windows that sit in the
// same container but belong to another Wnd.
Wnd* Wnd::GetChildWindow(UINT id) const {
    QWidget* container = ChildContainer();
    if (!container) return nullptr;
    for (QObject* object : container->children()) {
        QVariant v = object->property(kWndProperty);
        if (!v.isValid() || !object->isWidgetType()) continue;
        auto* child = static_cast<Wnd*>(v.value<void*>());
        if (child != this && child->GetDlgCtrlID() == id && child->GetParent() == this) return child;
    }
    return nullptr;
}

// Climbs from a widget to the nearest enclosing Wnd, so an inner toolkit widget resolves to the
// window it is part of. The climb ends at a top-level widget: a popup without a Wnd does not
// resolve to its owner.
Wnd* Wnd::FromWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        QVariant v = w->property(kWndProperty);
        if (v.isValid()) return static_cast<Wnd*>(v.value<void*>());
        if (w->isWindow()) break;
    }
    return nullptr;
}

// Binds the widget before OnCreate runs, so that handler can already use the window and create
// children in it. The widget is shown last, after OnCreate has succeeded. On failure DestroyWindow
// runs PostNcDestroy, which may delete the object, so no member is touched afterwards.
bool Wnd::Create(Wnd* parent, const Rect& rect, UINT style, UINT id) {
    parent_ = parent;
    style_ = style;
    id_ = id;
    QWidget* parentWidget = (parent && !(style & WS_POPUP)) ? parent->ChildContainer() : nullptr;
    QWidget* widget = CreateWidget(parentWidget);
    if (!widget) return false;
    AttachWidget(widget);
    // Reached for WS_POPUP, and also when the parent has no child container. Setting the parent
    // with window flags keeps the widget top-level, so its geometry is in screen coordinates.
    if (!parentWidget && parent && parent->Widget()) {
        // A popup floats above its owner's window.
        widget->setParent(parent->Widget()->window(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        owner_ = parent;
    }
    widget->setGeometry(ToQRect(rect));
    if (style & WS_DISABLED) widget->setEnabled(false);
    state_->EnsureBuffer(widget->size());
    state_->dirty = QRegion(widget->rect());
    state_->erase = true;
    if (OnCreate() == -1) {
        DestroyWindow();
        return false;
    }
    if (style & WS_VISIBLE) widget->show();
    return true;
}

// Takes the window down in a fixed order: OnDestroy while the widget still works, then the
// children, timers and capture, then the widget itself. The destroying_ flag stops a second run
// when a handler calls this again on the way.
void Wnd::DestroyWindow() {
    if (!widget_ || destroying_) return;
    destroying_ = true;
    OnDestroy();
    // Children first learn that they go, then the window itself goes.
    for (Wnd* child : ChildWindows(widget_)) child->DestroyWindow();
    for (auto& [ours, qt] : state_->timers) widget_->killTimer(qt);
    state_->timers.clear();
    state_->timerIds.clear();
    // Must come before widget_ is cleared, because ReleaseCapture gives the mouse back through it.
    if (g_capture == this) ReleaseCapture();
    QWidget* w = widget_;
    widget_ = nullptr;
    QObject::disconnect(state_->destroyed);
    w->setProperty(kWndProperty, QVariant());
    if (auto* routed = dynamic_cast<WndWidget*>(w)) routed->Detach();
    w->hide();
    // Deferred, since this often runs inside an event handler of that same widget.
    w->deleteLater();
    destroying_ = false;
    // Has to stay the last statement: an override may delete the object, as View's does.
    PostNcDestroy();
}

bool Wnd::IsWindow() const { return widget_ != nullptr; }

void Wnd::SetParent(Wnd* parent) {
    parent_ = parent;
    if (widget_ && parent) {
        // Qt hides a widget when its parent changes, so the visible state is noted first and
        // restored after. With a null parent only the logical link changes and the widget stays
        // where it is.
        const bool visible = widget_->isVisible();
        widget_->setParent(parent->ChildContainer());
        if (visible) widget_->show();
    }
}

// Starts at the parent, so a frame that asks gets an enclosing frame and not itself.
FrameWnd* Wnd::GetParentFrame() const {
    for (Wnd* w = parent_; w; w = w->parent_)
        if (auto* frame = dynamic_cast<FrameWnd*>(w)) return frame;
    return nullptr;
}

void Wnd::ShowWindow(int cmd) {
    if (!widget_) return;
    switch (cmd) {
        case SW_HIDE: widget_->hide(); break;
        case SW_SHOWMAXIMIZED: widget_->showMaximized(); break;
        case SW_SHOWMINIMIZED: widget_->showMinimized(); break;
        case SW_SHOWNORMAL: widget_->showNormal(); break;
        case SW_SHOWNOACTIVATE:
            // A floating list shown beside typing leaves the keyboard where it
            // was, also where the window system activates every new window.
            widget_->setAttribute(Qt::WA_ShowWithoutActivating);
            widget_->setFocusPolicy(Qt::NoFocus);
            widget_->show();
            break;
        default: widget_->show(); break;
    }
}

bool Wnd::IsWindowVisible() const { return widget_ && widget_->isVisible(); }

void Wnd::MoveWindow(const Rect& rect, bool repaint) {
    if (!widget_) return;
    widget_->setGeometry(ToQRect(rect));
    if (repaint) Invalidate();
}

void Wnd::BringWindowToTop() {
    if (widget_) widget_->raise();
}

Rect Wnd::GetClientRect() const {
    if (!widget_) return {};
    return Rect{0, 0, widget_->width(), widget_->height()};
}

Rect Wnd::GetWindowRect() const {
    if (!widget_) return {};
    QPoint origin = widget_->mapToGlobal(QPoint(0, 0));
    return Rect{origin.x(), origin.y(), origin.x() + widget_->width(), origin.y() + widget_->height()};
}

// Without a widget the point is left unchanged; the rectangle version below relies on this one for
// its two corners.
void Wnd::ClientToScreen(Point& p) const {
    if (!widget_) return;
    QPoint q = widget_->mapToGlobal(QPoint(p.x, p.y));
    p = {q.x(), q.y()};
}

void Wnd::ClientToScreen(Rect& r) const {
    Point a = r.TopLeft(), b = r.BottomRight();
    ClientToScreen(a);
    ClientToScreen(b);
    r = {a.x, a.y, b.x, b.y};
}

void Wnd::ScreenToClient(Point& p) const {
    if (!widget_) return;
    QPoint q = widget_->mapFromGlobal(QPoint(p.x, p.y));
    p = {q.x(), q.y()};
}

void Wnd::ScreenToClient(Rect& r) const {
    Point a = r.TopLeft(), b = r.BottomRight();
    ScreenToClient(a);
    ScreenToClient(b);
    r = {a.x, a.y, b.x, b.y};
}

void Wnd::Invalidate(bool erase) { InvalidateRect(nullptr, erase); }

void Wnd::RedrawWindowTree() {
    if (!widget_) return;
    Invalidate();
    // findChildren goes down through all levels. Children with a Wnd must be invalidated through
    // it, because a plain update would just copy their old buffer to the screen again.
    for (QWidget* child : widget_->findChildren<QWidget*>()) {
        QVariant v = child->property(kWndProperty);
        if (v.isValid()) static_cast<Wnd*>(v.value<void*>())->Invalidate();
        else child->update();
    }
}

// Adds to the dirty region and asks for a paint event later; repeated calls before that merge into
// one redraw. A null rect means the whole client area, and parts outside it are cut off. Once
// requested, an erase stays requested until the next paint, even if later calls pass false.
void Wnd::InvalidateRect(const Rect* rect, bool erase) {
    if (!widget_) return;
    QRect area = rect ? ToQRect(*rect).intersected(widget_->rect()) : widget_->rect();
    if (area.isEmpty()) return;
    state_->dirty += area;
    state_->erase = state_->erase || erase;
    widget_->update(area);
}

// Repaints at once instead of waiting for the event loop, and does nothing when no area is dirty.
void Wnd::UpdateWindow() {
    if (widget_ && !state_->dirty.isEmpty()) widget_->repaint(state_->dirty.boundingRect());
}

// Returns null without a widget, so callers must check. The context draws on this window's buffer
// and should be released before the window goes.
std::unique_ptr<Dc> Wnd::GetDC() {
    if (!widget_) return nullptr;
    state_->EnsureBuffer(widget_->size());
    return std::make_unique<WindowDc>(state_->buffer, widget_);
}

// Redraws the dirty area into the buffer. The erase flag is cleared before OnPaint, so an erase
// asked for during OnPaint is kept for the next round.
void Wnd::DispatchPaint(const Rect& clip) {
    ImageDc dc(state_->buffer);
    dc.IntersectClipRect(clip);
    if (state_->erase) OnEraseBkgnd(dc);
    state_->erase = false;
    OnPaint(dc);
}

void Wnd::SetFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

// Goes through FromWidget, so focus inside a toolkit child counts for the enclosing window.
// HasFocus below is stricter and looks at the window's own widget.
Wnd* Wnd::GetFocus() { return FromWidget(QApplication::focusWidget()); }

bool Wnd::HasFocus() const { return widget_ && widget_->hasFocus(); }

void Wnd::SetCapture() {
    if (!widget_) return;
    // One window at a time holds the mouse; the former holder lets go before the new one grabs it.
    if (g_capture && g_capture != this) ReleaseCapture();
    g_capture = this;
    widget_->grabMouse();
}

void Wnd::ReleaseCapture() {
    if (!g_capture) return;
    if (g_capture->widget_) g_capture->widget_->releaseMouse();
    g_capture = nullptr;
}

Wnd* Wnd::GetCapture() { return g_capture; }

namespace {

// The terminal's own pointer over rows: an arrow whose tip points at the
// row, with a small bar beside it standing for the row it picks.
QCursor ProgramCursor() {
    // Built on first use, because a QPixmap needs the running GUI application, and then shared by
    // every window.
    static const QCursor cursor = [] {
        constexpr int kSize = 32;
        QPixmap picture(kSize, kSize);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QPoint arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawPolygon(arrow, int(std::size(arrow)));
        painter.fillRect(QRect(13, 12, 8, 3), QColor(255, 0, 0));
        // The painter must be finished before the picture is handed to the cursor.
        painter.end();
        return QCursor(picture, 0, 0);
    }();
    return cursor;
}

}  // namespace

void Wnd::SetCursor(Cursor cursor) {
    if (!widget_ || cursor == Cursor::None) return;
    static const std::map<Cursor, Qt::CursorShape> shapes = {
        {Cursor::Arrow, Qt::ArrowCursor},      {Cursor::Cross, Qt::CrossCursor},
        {Cursor::SizeWE, Qt::SizeHorCursor},   {Cursor::SizeNS, Qt::SizeVerCursor},
        {Cursor::SizeAll, Qt::SizeAllCursor},  {Cursor::SizeNWSE, Qt::SizeFDiagCursor},
        {Cursor::SizeNESW, Qt::SizeBDiagCursor}, {Cursor::Hand, Qt::PointingHandCursor},
        {Cursor::Wait, Qt::WaitCursor},        {Cursor::IBeam, Qt::IBeamCursor},
        {Cursor::Program, Qt::ArrowCursor},
    };
    if (cursor == Cursor::Program) {
        widget_->setCursor(ProgramCursor());
        return;
    }
    // at() throws for a value without an entry, so a new Cursor value needs a line in the table.
    widget_->setCursor(shapes.at(cursor));
}

void Wnd::SetWindowText(const std::string& text) {
    if (widget_) widget_->setWindowTitle(ToQString(text));
}

std::string Wnd::GetWindowText() const { return widget_ ? FromQString(widget_->windowTitle()) : std::string(); }

void Wnd::SetFont(Font* font, bool redraw) {
    font_ = font;
    if (redraw) Invalidate();
}

void Wnd::EnableWindow(bool enable) {
    if (widget_) widget_->setEnabled(enable);
}

bool Wnd::IsWindowEnabled() const { return widget_ && widget_->isEnabled(); }

// Setting an id again restarts it with the new interval, as the old timer is killed first. An
// interval of 0 is raised to 1 ms. The two maps mirror each other: one leads from the window's id
// to Qt's for KillTimer, the other back for the timer event.
void Wnd::SetTimer(UINT id, UINT elapseMs) {
    if (!widget_) return;
    KillTimer(id);
    const int qt = widget_->startTimer(int(std::max<UINT>(elapseMs, 1)), Qt::PreciseTimer);
    if (qt == 0) return;
    state_->timers[id] = qt;
    state_->timerIds[qt] = id;
}

void Wnd::KillTimer(UINT id) {
    auto it = state_->timers.find(id);
    if (it == state_->timers.end()) return;
    if (widget_) widget_->killTimer(it->second);
    state_->timerIds.erase(it->second);
    state_->timers.erase(it);
}

bool Wnd::HasTimer(UINT id) const { return state_->timers.count(id) != 0; }

// Queues the message for a later turn of the event loop; Qt takes ownership of the event. False
// means there is no widget to receive it.
bool Wnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!widget_) return false;
    QCoreApplication::postEvent(widget_, new MessageEvent(msg, wParam, lParam));
    return true;
}

// Runs the handler at once on the caller's stack and returns its result. No widget is needed,
// unlike for PostMessage.
LRESULT Wnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return WindowProc(msg, wParam, lParam); }

LRESULT Wnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The casts to short restore negative coordinates, which occur when a captured mouse leaves
    // the window to the left or top: -5 travels as 65531 and comes back as -5.
    const auto point = [lParam] { return Point{short(LOWORD(lParam)), short(HIWORD(lParam))}; };
    const auto repeat = UINT(LOWORD(lParam));
    const auto keyFlags = UINT(HIWORD(lParam));
    switch (msg) {
        case WM_TIMER: OnTimer(UINT(wParam)); return 0;
        case WM_SIZE: OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
        case WM_KEYDOWN: OnKeyDown(UINT(wParam), repeat, keyFlags); return 0;
        case WM_KEYUP: OnKeyUp(UINT(wParam), repeat, keyFlags); return 0;
        case WM_SYSKEYDOWN: OnSysKeyDown(UINT(wParam), repeat, keyFlags); return 0;
        case WM_CHAR: OnChar(UINT(wParam), repeat, keyFlags); return 0;
        case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), point()); return 0;
        case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), point()); return 0;
        case WM_LBUTTONDBLCLK: OnLButtonDblClk(UINT(wParam), point()); return 0;
        case WM_RBUTTONDOWN: OnRButtonDown(UINT(wParam), point()); return 0;
        case WM_RBUTTONUP: OnRButtonUp(UINT(wParam), point()); return 0;
        case WM_RBUTTONDBLCLK: OnRButtonDblClk(UINT(wParam), point()); return 0;
        case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), point()); return 0;
        case WM_MOUSEWHEEL:
            // The high word holds the signed turn, so -120 arrives as 65416 and needs the cast.
            // The result tells whether a handler took the turn.
            return OnMouseWheel(UINT(LOWORD(LPARAM(wParam))), short(HIWORD(LPARAM(wParam))), point()) ? 1 : 0;
        case WM_SETFOCUS: OnSetFocus(reinterpret_cast<Wnd*>(wParam)); return 0;
        case WM_KILLFOCUS: OnKillFocus(reinterpret_cast<Wnd*>(wParam)); return 0;
        case WM_CLOSE: OnClose(); return 0;
        case WM_COMMAND: return OnCommand(wParam, lParam) ? 1 : 0;
        case WM_CONTEXTMENU: OnContextMenu(reinterpret_cast<Wnd*>(wParam), point()); return 0;
        case WM_VSCROLL:
            OnVScroll(UINT(LOWORD(LPARAM(wParam))), UINT(HIWORD(LPARAM(wParam))), reinterpret_cast<Wnd*>(lParam));
            return 0;
        case WM_HSCROLL:
            OnHScroll(UINT(LOWORD(LPARAM(wParam))), UINT(HIWORD(LPARAM(wParam))), reinterpret_cast<Wnd*>(lParam));
            return 0;
        case WM_SETCURSOR: return OnSetCursor(reinterpret_cast<Wnd*>(wParam), UINT(LOWORD(lParam)), UINT(HIWORD(lParam)));
        default: return DefWindowProc(msg, wParam, lParam);
    }
}

LRESULT Wnd::DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

void Wnd::OnPaint(Dc&) {}

bool Wnd::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), RGB(240, 240, 240));
    return true;
}

// Shared by the scroll bars' action handlers. An unlisted action gives SB_ENDSCROLL, which View's
// handler takes as nothing to do.
UINT ScrollCodeOfAction(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
        case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
        case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
        case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
        case QAbstractSlider::SliderToMinimum: return SB_TOP;
        case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
        case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
        default: return SB_ENDSCROLL;
    }
}

void Wnd::OnSize(UINT, int, int) {}
void Wnd::OnVScroll(UINT, UINT, Wnd*) {}
void Wnd::OnHScroll(UINT, UINT, Wnd*) {}
void Wnd::OnTimer(UINT) {}
void Wnd::OnKeyDown(UINT, UINT, UINT) {}
void Wnd::OnKeyUp(UINT, UINT, UINT) {}
void Wnd::OnSysKeyDown(UINT, UINT, UINT) {}
void Wnd::OnChar(UINT, UINT, UINT) {}
void Wnd::OnLButtonDown(UINT, Point) {}
void Wnd::OnLButtonUp(UINT, Point) {}
// The second press of a double click arrives as this message in place of a button-down, so by
// default it counts as a press and fast clicking loses none.
void Wnd::OnLButtonDblClk(UINT flags, Point p) { OnLButtonDown(flags, p); }
void Wnd::OnRButtonDown(UINT, Point) {}
void Wnd::OnRButtonUp(UINT, Point) {}
void Wnd::OnRButtonDblClk(UINT flags, Point p) { OnRButtonDown(flags, p); }
void Wnd::OnMouseMove(UINT, Point) {}

// The position stays in screen coordinates on the way up, so no window has to convert it for its
// parent.
bool Wnd::OnMouseWheel(UINT flags, short delta, Point screen) {
    // Unhandled wheel turns go to the parent, as the system does.
    if (parent_) return parent_->OnMouseWheel(flags, delta, screen);
    return false;
}

void Wnd::OnSetFocus(Wnd*) {}
void Wnd::OnKillFocus(Wnd*) {}
void Wnd::OnClose() { DestroyWindow(); }

bool Wnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Notifications of child controls go on to their owner's routing; menu
    // commands (lParam 0) are routed through the command targets.
    if (lParam == 0) return OnCmdMsg(UINT(LOWORD(LPARAM(wParam))), nullptr);
    return false;
}

void Wnd::OnContextMenu(Wnd*, Point) {}

bool Wnd::OnSetCursor(Wnd*, UINT, UINT) { return false; }

// ---- events ----------------------------------------------------------------

UINT WndEvents::VirtualKey(const QKeyEvent* event) {
    // Turns a Qt key into a virtual key code, or 0 when there is none; KeyPressed ignores such
    // keys and Route sends no key message for them. Letters give their capital whatever Shift
    // says.
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // The keypad modifier separates the two rows of digits: 5 on the keypad gives VK_NUMPAD0 +
        // 5, on the main row '5'.
        if (event->modifiers() & Qt::KeypadModifier) return VK_NUMPAD0 + UINT(key - Qt::Key_0);
        return UINT('0' + (key - Qt::Key_0));
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + UINT(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; handlers get VK_TAB and learn of Shift through
        // GetKeyState.
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Pause: return VK_PAUSE;
        case Qt::Key_CapsLock: return VK_CAPITAL;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return (event->modifiers() & Qt::KeypadModifier) ? VK_ADD : 0xBB;
        case Qt::Key_Minus: return (event->modifiers() & Qt::KeypadModifier) ? VK_SUBTRACT : 0xBD;
        case Qt::Key_Period: return (event->modifiers() & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
        case Qt::Key_Slash: return (event->modifiers() & Qt::KeypadModifier) ? VK_DIVIDE : 0xBF;
        default: return 0;
    }
}

UINT WndEvents::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// Must run before the key's message is sent, so that a handler calling GetKeyState sees this key
// and its modifiers. A release clears the recorded modifiers, leaving the live keyboard state to
// answer.
void WndEvents::KeyPressed(const QKeyEvent* event, bool down) {
    const UINT vk = VirtualKey(event);
    if (!vk) return;
    if (down) g_keysDown.insert(vk);
    else g_keysDown.erase(vk);
    g_keyModifiers = down ? event->modifiers() : Qt::KeyboardModifiers();
}

// Fits the buffer and marks the whole window dirty before WM_SIZE goes out, so OnSize can draw or
// invalidate at the new size.
void WndEvents::Resized(Wnd* wnd, QWidget* widget) {
    WndState& s = *wnd->state_;
    s.EnsureBuffer(widget->size());
    s.dirty = QRegion(widget->rect());
    s.erase = true;
    const UINT type = widget->isWindow() && widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    wnd->WindowProc(WM_SIZE, type, MAKELPARAM(widget->width(), widget->height()));
}

// Brings the buffer up to date where it is dirty, then copies the exposed part to the screen. A
// window uncovered without having been invalidated costs just the copy.
void WndEvents::Paint(Wnd* wnd, QWidget* widget, QPaintEvent* event) {
    WndState& s = *wnd->state_;
    if (!s.paints) return;
    s.EnsureBuffer(widget->size());
    // The first paint redraws the whole window, since the buffer has so far held nothing but its
    // black filling.
    if (!s.hasBufferContent) {
        s.dirty = QRegion(widget->rect());
        s.erase = true;
        s.hasBufferContent = true;
    }
    if (!s.dirty.isEmpty()) {
        const QRect area = s.dirty.boundingRect();
        // Cleared before painting, so that areas invalidated by OnPaint itself stay dirty for the
        // next paint event.
        s.dirty = QRegion();
        wnd->DispatchPaint(FromQRect(area));
    }
    if (!wnd->widget_) return;  // painting destroyed the window
    QPainter painter(widget);
    painter.drawImage(event->rect(), s.buffer, event->rect());
}

// Turns one Qt event into window messages. The result is true where the event is consumed here;
// focus changes send their message but still return false, as do events not handled here.
bool WndEvents::Route(Wnd* wnd, QWidget* widget, QEvent* event) {
    const auto lParamOf = [](QPointF p) { return MAKELPARAM(int(p.x()), int(p.y())); };
    switch (event->type()) {
        case QEvent::Timer: {
            auto* te = static_cast<QTimerEvent*>(event);
            // A timer id not in the map was not started by SetTimer, so the event is left to the
            // widget.
            auto it = wnd->state_->timerIds.find(te->timerId());
            if (it == wnd->state_->timerIds.end()) return false;
            wnd->WindowProc(WM_TIMER, it->second, 0);
            return true;
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            KeyPressed(ke, true);
            const UINT vk = VirtualKey(ke);
            const bool alt = ke->modifiers() & Qt::AltModifier;
            // The low word is a repeat count of 1. In the high word 0x2000 marks Alt and 0x4000 an
            // auto-repeated press, so a held Alt combination gives 0x6000.
            const LPARAM lp = MAKELPARAM(1, (alt ? 0x2000 : 0) | (ke->isAutoRepeat() ? 0x4000 : 0));
            QPointer<QWidget> guard(widget);
            if (vk) wnd->WindowProc((alt || vk == VK_F10) ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lp);
            // The handler may have closed the window. With Alt held no characters follow, as the
            // combination is a command and not text.
            if (!guard || alt) return true;
            // Characters arrive as GBK bytes, a double-byte character as two messages.
            const std::string bytes = FromQString(ke->text());
            for (unsigned char c : bytes) {
                // Checked before each byte, because a handler may destroy the window between the
                // two halves of a character. The property is cleared on destruction, so FromWidget
                // no longer yields wnd; the pointers are compared without being followed.
                if (!guard || Wnd::FromWidget(widget) != wnd) break;
                wnd->WindowProc(WM_CHAR, c, lp);
            }
            return true;
        }
        case QEvent::InputMethod: {
            // Only committed text is typed; the composition is the input method's own.
            auto* ie = static_cast<QInputMethodEvent*>(event);
            const std::string bytes = FromQString(ie->commitString());
            QPointer<QWidget> guard(widget);
            for (unsigned char c : bytes) {
                if (!guard || Wnd::FromWidget(widget) != wnd) break;
                wnd->WindowProc(WM_CHAR, c, MAKELPARAM(1, 0));
            }
            event->accept();
            return true;
        }
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(event);
            KeyPressed(ke, false);
            if (const UINT vk = VirtualKey(ke)) wnd->WindowProc(WM_KEYUP, vk, MAKELPARAM(1, 0xC000));
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(event);
            const bool left = me->button() == Qt::LeftButton;
            const bool right = me->button() == Qt::RightButton;
            // Other buttons have no message here and are left to the widget.
            if (!left && !right) return false;
            UINT msg = 0;
            if (event->type() == QEvent::MouseButtonPress) msg = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
            else if (event->type() == QEvent::MouseButtonRelease) msg = left ? WM_LBUTTONUP : WM_RBUTTONUP;
            else msg = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
            const LPARAM lp = lParamOf(me->position());
            QPointer<QWidget> guard(widget);
            wnd->WindowProc(msg, MouseFlags(me->buttons(), me->modifiers()), lp);
            // The context menu follows the release of the right button, provided its handler left
            // the window alive. This message carries screen coordinates, unlike the button
            // messages before it.
            if (guard && msg == WM_RBUTTONUP && Wnd::FromWidget(widget) == wnd) {
                const QPointF g = me->globalPosition();
                wnd->WindowProc(WM_CONTEXTMENU, WPARAM(wnd), lParamOf(g));
            }
            return true;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(event);
            wnd->WindowProc(WM_MOUSEMOVE, MouseFlags(me->buttons(), me->modifiers()), lParamOf(me->position()));
            return true;
        }
        case QEvent::Wheel: {
            auto* we = static_cast<QWheelEvent*>(event);
            WndState& s = *wnd->state_;
            // Fine-grained wheels report small turns, which add up here until a full step is
            // reached. With a WHEEL_DELTA of 120, three turns of 50 make 150: one step is sent and
            // 30 remains. Division rounds toward zero, so -150 likewise sends one step back and
            // keeps -30.
            s.wheelRest += we->angleDelta().y();
            const int steps = s.wheelRest / WHEEL_DELTA;
            if (steps == 0) return true;
            s.wheelRest -= steps * WHEEL_DELTA;
            const UINT flags = MouseFlags(we->buttons(), we->modifiers());
            wnd->WindowProc(WM_MOUSEWHEEL, WPARAM(MAKELPARAM(int(flags), steps * WHEEL_DELTA)), lParamOf(we->globalPosition()));
            return true;
        }
        case QEvent::FocusIn:
            // The window losing the focus is not passed on, so OnSetFocus gets null from here.
            wnd->WindowProc(WM_SETFOCUS, 0, 0);
            return false;
        case QEvent::FocusOut:
            // Names the window that now has the focus, or null when it went to a widget without a
            // Wnd or out of the application.
            wnd->WindowProc(WM_KILLFOCUS, WPARAM(Wnd::FromWidget(QApplication::focusWidget())), 0);
            return false;
        case QEvent::Close:
            // Refused first, so Qt does not close the widget by itself. OnClose decides: the
            // default destroys the window, and an override may keep it open.
            static_cast<QCloseEvent*>(event)->ignore();
            wnd->WindowProc(WM_CLOSE, 0, 0);
            return true;
        default:
            // A runtime-registered type is no constant and cannot be a case label, hence the test
            // under default. This is where messages queued by PostMessage arrive.
            if (event->type() == MessageEvent::EventType()) {
                auto* me = static_cast<MessageEvent*>(event);
                wnd->WindowProc(me->msg, me->wParam, me->lParam);
                return true;
            }
            return false;
    }
}

}  // namespace platform
