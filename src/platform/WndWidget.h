#pragma once
// Platform-internal: the toolkit side of a Wnd. `Routed<Base>` is a widget of
// any toolkit class whose events become the window messages of its Wnd.

#include <QCloseEvent>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <QWidget>

#include <map>

#include "platform/Wnd.h"

namespace platform {

// A message posted with PostMessage, delivered through the event queue.
class MessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    MessageEvent(UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(EventType()), msg(msg), wParam(wParam), lParam(lParam) {}
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

struct WndState {
    QImage buffer;                     // the back buffer the window paints into
    QRegion dirty;                     // invalid, to be painted by OnPaint
    bool erase = false;                // the invalid part is erased first
    bool paints = true;                // false for windows whose children cover them (frames)
    std::map<UINT, int> timers;        // our id -> toolkit timer id
    std::map<int, UINT> timerIds;      // toolkit timer id -> our id
    int wheelRest = 0;                 // wheel angle not yet delivered as a step
    bool hasBufferContent = false;
    QMetaObject::Connection destroyed;  // clears the window's widget pointer when a parent deletes it

    void EnsureBuffer(QSize size);
};

// Translates toolkit events into window messages.
class WndEvents {
public:
    // True when the event was consumed.
    static bool Route(Wnd* wnd, QWidget* widget, QEvent* event);
    static void Paint(Wnd* wnd, QWidget* widget, QPaintEvent* event);
    static void Resized(Wnd* wnd, QWidget* widget);
    static UINT VirtualKey(const QKeyEvent* event);
    static UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    static void KeyPressed(const QKeyEvent* event, bool down);
};

template <class Base>
class Routed : public Base {
public:
    template <class... Args>
    explicit Routed(Wnd* wnd, Args&&... args) : Base(std::forward<Args>(args)...), wnd_(wnd) {}
    void Detach() { wnd_ = nullptr; }
    Wnd* Owner() const { return wnd_; }

protected:
    bool event(QEvent* e) override {
        if (wnd_ && WndEvents::Route(wnd_, this, e)) return true;
        return Base::event(e);
    }
    void paintEvent(QPaintEvent* e) override {
        if (wnd_) WndEvents::Paint(wnd_, this, e);
        else Base::paintEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        Base::resizeEvent(e);
        if (wnd_) WndEvents::Resized(wnd_, this);
    }
    // Tab belongs to the window, as a key, not to focus movement.
    bool focusNextPrevChild(bool) override { return false; }

private:
    Wnd* wnd_;
};

using WndWidget = Routed<QWidget>;

// The scroll-bar code (SB_*) of a toolkit slider action; SB_ENDSCROLL for
// actions no scroll-bar message stands for.
UINT ScrollCodeOfAction(int sliderAction);

QString ToQString(const std::string& gbk);
std::string FromQString(const QString& text);
QRect ToQRect(const Rect& r);
Rect FromQRect(const QRect& r);

}  // namespace platform
