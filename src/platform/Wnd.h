#pragma once
// A window. Events of the underlying toolkit arrive as the window messages of
// Messages.h through WindowProc, which dispatches them to the virtual
// handlers below. PostMessage queues a message to run later; SendMessage runs
// it at once. Painting goes to a back buffer, so drawing outside OnPaint
// (cross-hairs, trackers) stays on screen until the window is invalidated.

#include <map>
#include <memory>
#include <string>

#include "platform/CmdTarget.h"
#include "platform/Messages.h"
#include "platform/Types.h"

class QWidget;

namespace platform {

class Dc;
class Font;
class FrameWnd;
struct WndState;

// None leaves the pointer as it is; Program is the terminal's own pointer
// (cursor resource 0x88) that tables, lists and charts show over their rows.
enum class Cursor { Arrow, Cross, SizeWE, SizeNS, SizeAll, SizeNWSE, SizeNESW, Hand, Wait, IBeam, None, Program };

class Wnd : public CmdTarget {
public:
    Wnd();
    ~Wnd() override;
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    // Creates the window as a child of `parent` (or a top-level window with
    // WS_POPUP or no parent). Calls OnCreate; false when it returns -1.
    bool Create(Wnd* parent, const Rect& rect, UINT style = WS_CHILD | WS_VISIBLE, UINT id = 0);
    // Destroys the window: OnDestroy runs, children first.
    void DestroyWindow();
    bool IsWindow() const;

    UINT GetDlgCtrlID() const { return id_; }
    void SetDlgCtrlID(UINT id) { id_ = id; }
    UINT GetStyle() const { return style_; }
    Wnd* GetParent() const { return parent_; }
    void SetParent(Wnd* parent);
    Wnd* GetOwner() const { return owner_ ? owner_ : parent_; }
    void SetOwner(Wnd* owner) { owner_ = owner; }
    // The top-level frame this window lives in, or null.
    FrameWnd* GetParentFrame() const;
    // The direct child window with control id `id`, or null.
    Wnd* GetChildWindow(UINT id) const;

    void ShowWindow(int cmd);
    bool IsWindowVisible() const;
    void MoveWindow(const Rect& rect, bool repaint = true);
    void MoveWindow(int x, int y, int cx, int cy, bool repaint = true) { MoveWindow(Rect{x, y, x + cx, y + cy}, repaint); }
    // Raises the window above its siblings.
    void BringWindowToTop();
    Rect GetClientRect() const;
    // In screen coordinates.
    Rect GetWindowRect() const;
    void ClientToScreen(Point& p) const;
    void ClientToScreen(Rect& r) const;
    void ScreenToClient(Point& p) const;
    void ScreenToClient(Rect& r) const;

    void Invalidate(bool erase = true);
    // Invalidates the window and every window inside it (a colour change).
    void RedrawWindowTree();
    void InvalidateRect(const Rect* rect, bool erase = true);
    // Paints what is invalid now, without waiting for the event loop.
    void UpdateWindow();
    // A device context on the window's back buffer for drawing outside
    // OnPaint; what it draws shows when it is destroyed.
    std::unique_ptr<Dc> GetDC();

    void SetFocus();
    static Wnd* GetFocus();
    bool HasFocus() const;
    void SetCapture();
    static void ReleaseCapture();
    static Wnd* GetCapture();
    void SetCursor(Cursor cursor);

    // A window's caption; a control's text (controls override these).
    virtual void SetWindowText(const std::string& text);
    virtual std::string GetWindowText() const;
    void SetFont(Font* font, bool redraw = true);
    Font* GetFont() const { return font_; }
    void EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;

    // Window timers: setting a running id restarts it.
    void SetTimer(UINT id, UINT elapseMs);
    void KillTimer(UINT id);
    bool HasTimer(UINT id) const;

    bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // The toolkit widget; for the platform layer only.
    QWidget* Widget() const { return widget_; }
    // Where child windows are placed (a frame's client area).
    virtual QWidget* ChildContainer() const { return widget_; }
    // The window a toolkit widget belongs to, or null.
    static Wnd* FromWidget(const QWidget* widget);

protected:
    // Creates the toolkit widget; controls and frames make their own kind.
    virtual QWidget* CreateWidget(QWidget* parent);
    void AttachWidget(QWidget* widget);

    // Message handlers.
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    virtual void OnPaint(Dc& dc);
    virtual bool OnEraseBkgnd(Dc& dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnTimer(UINT id);
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT vk, UINT repeat, UINT flags);
    virtual void OnSysKeyDown(UINT vk, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnLButtonDown(UINT flags, Point p);
    virtual void OnLButtonUp(UINT flags, Point p);
    virtual void OnLButtonDblClk(UINT flags, Point p);
    virtual void OnRButtonDown(UINT flags, Point p);
    virtual void OnRButtonUp(UINT flags, Point p);
    virtual void OnRButtonDblClk(UINT flags, Point p);
    virtual void OnMouseMove(UINT flags, Point p);
    // delta is a multiple of WHEEL_DELTA; the point is in screen coordinates.
    virtual bool OnMouseWheel(UINT flags, short delta, Point screen);
    virtual void OnSetFocus(Wnd* oldWnd);
    virtual void OnKillFocus(Wnd* newWnd);
    virtual void OnClose();
    // A menu/accelerator command (lParam 0) or a control notification; true when handled.
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void OnContextMenu(Wnd* wnd, Point screen);
    // Scroll-bar messages: an SB_* code, the thumb position and the bar.
    virtual void OnVScroll(UINT code, UINT pos, Wnd* bar);
    virtual void OnHScroll(UINT code, UINT pos, Wnd* bar);
    // Sets the cursor over the window; false lets the parent decide.
    virtual bool OnSetCursor(Wnd* wnd, UINT hitTest, UINT message);
    // Runs after the window is gone; self-owning windows delete themselves here.
    virtual void PostNcDestroy() {}

    UINT style_ = 0;

private:
    friend struct WndState;
    friend class WndEvents;

    void DispatchPaint(const Rect& clip);

    QWidget* widget_ = nullptr;
    std::unique_ptr<WndState> state_;
    Wnd* parent_ = nullptr;
    Wnd* owner_ = nullptr;
    Font* font_ = nullptr;
    UINT id_ = 0;
    bool destroying_ = false;
};

}  // namespace platform
