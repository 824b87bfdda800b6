/*
 * Builds the top-level window and carries commands from menus, toolbar and keys to their handlers.
 * LoadFrame must run first: it makes the widgets, the menu, the key filter and the idle timer,
 * then calls OnCreate, where a toolbar can already be added. Each way of choosing a command ends
 * in ExecuteCommand, which asks the handlers whether it is enabled and then sends WM_COMMAND, so
 * that OnCommand and OnCmdMsg pass it along the route. The same route, walked with a CmdUI, keeps
 * menu entries and buttons up to date. Bars, client window and active view are plain pointers that
 * the frame does not own.
 */
#include "platform/FrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include "platform/Application.h"
#include "platform/ControlBar.h"
#include "platform/View.h"
#include "platform/WinApp.h"
#include "platform/WndWidget.h"

namespace platform {
namespace {

// The first frame that LoadFrame sets up; cleared again when that frame is destroyed.
FrameWnd* g_mainFrame = nullptr;

// The client area below the toolbar: the frame lays its bars and client
// window out when it is first shown and whenever it changes size, whatever
// size a window manager gives it, or none.
class FrameClientArea : public QWidget {
public:
    explicit FrameClientArea(FrameWnd* frame) : frame_(frame) {}

protected:
    void resizeEvent(QResizeEvent*) override { frame_->RecalcLayout(); }
    void showEvent(QShowEvent*) override { frame_->RecalcLayout(); }

private:
    FrameWnd* frame_;
};

QString MenuText(const std::string& gbk) { return ToQString(gbk); }

// Alt and F10 are keys of the program (F10 a page key, Alt+key a system
// key); the menu bar never takes the keyboard focus from them.
class NoAltNavigationStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_MenuBar_AltKeyNavigation) return 0;
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

// Each character of a row is one pixel, coloured through the palette; a character without an entry
// stays transparent. Rows may differ in length, the longest giving the width, and an empty
// definition still makes a 1 by 1 image. The result is enlarged by one half, so 16 by 15 becomes
// 24 by 22, the icon size CreateToolBar sets.
QIcon IconFrom(const IconDef& def) {
    const int h = int(def.rows.size());
    int w = 0;
    for (const auto& row : def.rows) w = std::max(w, int(row.size()));
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        const std::string& row = def.rows[size_t(y)];
        for (int x = 0; x < int(row.size()); ++x) {
            auto it = def.palette.find(row[size_t(x)]);
            if (it == def.palette.end()) continue;
            const Color c = it->second;
            image.setPixelColor(x, y, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    return QIcon(QPixmap::fromImage(image.scaled(image.width() * 3 / 2, image.height() * 3 / 2)));
}

}  // namespace

struct FrameState {
    QMainWindow* window = nullptr;
    FrameClientArea* area = nullptr;
    std::vector<QAction*> commandActions;  // every menu and toolbar action
    std::vector<QAction*> toolbarActions;
    QPointer<QTimer> idle;  // dies with the window
    QObject* keyFilter = nullptr;
};

// Accelerators apply wherever the focus is inside the frame window.
class AcceleratorFilter : public QObject {
public:
    explicit AcceleratorFilter(FrameWnd* frame) : frame_(frame) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameWnd* frame_;
    friend class FrameWnd;
};

FrameWnd::FrameWnd() : frame_(std::make_unique<FrameState>()) {}

FrameWnd::~FrameWnd() {
    if (g_mainFrame == this) g_mainFrame = nullptr;
    // The window's widgets may outlive the frame for a moment (they are
    // deleted by the event loop); the idle updates must not.
    delete frame_->idle;
    if (frame_->keyFilter) {
        // The filter sits on the application object, not on the window, so it has to be taken out
        // here or it would go on calling a destroyed frame.
        qApp->removeEventFilter(frame_->keyFilter);
        delete frame_->keyFilter;
    }
}

FrameWnd* FrameWnd::MainFrame() { return g_mainFrame; }

// The parent is ignored because a frame is always top-level. The central area made here is what
// RecalcLayout measures, so it leaves out the menu bar and docked toolbars.
QWidget* FrameWnd::CreateWidget(QWidget*) {
    auto* window = new Routed<QMainWindow>(this);
    frame_->window = window;
    frame_->area = new FrameClientArea(this);
    window->setCentralWidget(frame_->area);
    return window;
}

QWidget* FrameWnd::ChildContainer() const { return frame_->area; }

bool FrameWnd::LoadFrame(UINT resourceId, const std::string& title) {
    resourceId_ = resourceId;
    // Only the first frame becomes the main one; later frames leave it alone.
    if (!g_mainFrame) g_mainFrame = this;
    // Frames show their children only; they never paint themselves.
    QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                    : QRect(0, 0, 1280, 800);
    // Left, top, right and bottom edges: an available area of 1920 by 1080 at the origin gives 40,
    // 40, 1440 and 810.
    const Rect initial{screen.left() + 40, screen.top() + 40, screen.left() + screen.width() * 3 / 4,
                       screen.top() + screen.height() * 3 / 4};
    style_ = WS_OVERLAPPED;
    QWidget* window = CreateWidget(nullptr);
    AttachWidget(window);
    window->setGeometry(ToQRect(initial));
    window->setWindowTitle(ToQString(title));

    // A subclass may change these defaults in OnGetMinMaxInfo, but only the minimum size is read
    // back.
    MinMaxInfo info{{screen.width(), screen.height()}, {0, 0}, {200, 150}, {screen.width(), screen.height()}};
    OnGetMinMaxInfo(info);
    window->setMinimumSize(info.minTrackSize.cx, info.minTrackSize.cy);

    if (const MenuDef* menu = FindMenu(resourceId)) BuildMenuBar(*menu);
    frame_->keyFilter = new AcceleratorFilter(this);
    qApp->installEventFilter(frame_->keyFilter);

    // Four times a second the toolbar buttons and the bars are brought up to date. Menus need no
    // timer, since FillMenu refreshes them as they open.
    frame_->idle = new QTimer(window);
    QObject::connect(frame_->idle, &QTimer::timeout, [this] {
        if (!IsWindow()) return;
        for (QAction* action : frame_->toolbarActions) {
            CmdUI ui(action->data().toUInt());
            UpdateCmdUI(ui);
            action->setEnabled(ui.Enabled());
            action->setChecked(ui.Checked());
        }
        for (ControlBar* bar : bars_)
            if (bar->IsWindow()) bar->OnIdleUpdate(*this);
    });
    frame_->idle->start(250);

    // OnCreate comes last so that it finds window, menu and timer in place. A result of -1 undoes
    // the window and makes the load fail.
    if (OnCreate() == -1) {
        DestroyWindow();
        return false;
    }
    return true;
}

// Adds the entries and goes down into popups. connectShow is false when entries are appended to a
// menu that already has its show and hide handlers; connecting them again would run each twice.
// New sub-menus get their own handlers in either case.
void FrameWnd::FillMenu(QMenu* qmenu, const std::vector<MenuItemDef>& items, bool connectShow) {
    for (const MenuItemDef& item : items) {
        if (item.IsSeparator()) {
            qmenu->addSeparator();
        } else if (item.IsPopup()) {
            FillMenu(qmenu->addMenu(MenuText(item.text)), item.items, true);
        } else {
            QAction* action = qmenu->addAction(MenuText(item.text));
            action->setData(item.id);
            // An action must be checkable for setChecked to work. Qt also flips such an action
            // when it is chosen; the update on the next opening puts the mark right.
            action->setCheckable(true);
            action->setChecked(false);
            frame_->commandActions.push_back(action);
            const UINT id = item.id;
            QObject::connect(action, &QAction::triggered, [this, id] { ExecuteCommand(id); });
            QObject::connect(action, &QAction::hovered, [this, id] { ShowPrompt(id); });
        }
    }
    if (!connectShow) return;
    // When the menu closes the message pane goes back to the idle text.
    QObject::connect(qmenu, &QMenu::aboutToHide, [this] { ShowPrompt(kIdleMessageId); });
    QObject::connect(qmenu, &QMenu::aboutToShow, [this, qmenu] {
        // The actions are listed at the moment of opening, so entries appended at run time are
        // updated too.
        for (QAction* action : qmenu->actions()) {
            if (action->isSeparator() || action->menu()) continue;
            CmdUI ui(action->data().toUInt());
            UpdateCmdUI(ui);
            action->setEnabled(ui.Enabled());
            action->setChecked(ui.Checked());
            if (ui.Text()) action->setText(MenuText(*ui.Text()));
        }
    });
}

void FrameWnd::BuildMenuBar(const MenuDef& menu) {
    QMenuBar* bar = frame_->window->menuBar();
    auto* style = new NoAltNavigationStyle;
    // setStyle does not take ownership; as a child of the bar the style is deleted with it.
    style->setParent(bar);
    bar->setStyle(style);
    menuModel_ = menu;
    topMenus_.clear();
    for (const MenuItemDef& top : menu.items) {
        if (top.IsPopup()) {
            QMenu* qmenu = bar->addMenu(MenuText(top.text));
            FillMenu(qmenu, top.items, true);
            topMenus_.push_back(qmenu);
        } else {
            // The null keeps topMenus_ in step with menuModel_.items, separators included, so one
            // index serves both.
            topMenus_.push_back(nullptr);
            if (top.IsSeparator()) continue;
            QAction* action = bar->addAction(MenuText(top.text));
            action->setData(top.id);
            const UINT id = top.id;
            QObject::connect(action, &QAction::triggered, [this, id] { ExecuteCommand(id); });
        }
    }
}

// The index counts top-level entries of every kind. Entries are added to the model as well as to
// the menu, which keeps MenuModel true to what is shown.
bool FrameWnd::AppendMenuItems(std::size_t index, const std::vector<MenuItemDef>& items) {
    if (index >= topMenus_.size() || !topMenus_[index] || index >= menuModel_.items.size()) return false;
    FillMenu(topMenus_[index], items, false);
    auto& model = menuModel_.items[index].items;
    model.insert(model.end(), items.begin(), items.end());
    return true;
}

// Needs the window from LoadFrame; without it, or without such a resource, nothing is made. An id
// of 0 stands for a separator, and a button without an icon definition is still added.
bool FrameWnd::CreateToolBar(UINT toolbarId) {
    const ToolbarDef* def = FindToolbar(toolbarId);
    if (!def || !frame_->window) return false;
    QToolBar* toolbar = frame_->window->addToolBar(QStringLiteral("toolbar"));
    toolbar->setMovable(true);
    toolbar->setFloatable(true);
    toolbar->setAllowedAreas(Qt::AllToolBarAreas);
    toolbar->setIconSize(QSize(24, 22));
    for (UINT id : def->buttons) {
        if (id == 0) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = toolbar->addAction(QString());
        auto icon = def->icons.find(id);
        if (icon != def->icons.end()) action->setIcon(IconFrom(icon->second));
        std::string prompt;
        if (LoadString(id, prompt)) {
            // The string holds the prompt, a line break and the tooltip: "Open a file\nOpen" gives
            // the status tip "Open a file" and the tooltip "Open". Without a line break the whole
            // string serves as both.
            const auto nl = prompt.find('\n');
            action->setToolTip(ToQString(nl == std::string::npos ? prompt : prompt.substr(nl + 1)));
            action->setStatusTip(ToQString(prompt.substr(0, nl)));
        }
        action->setData(id);
        action->setCheckable(true);
        frame_->toolbarActions.push_back(action);
        QObject::connect(action, &QAction::triggered, [this, id] { ExecuteCommand(id); });
        QObject::connect(action, &QAction::hovered, [this, id] { ShowPrompt(id); });
    }
    return true;
}

// An id without a string leaves the current message as it is.
void FrameWnd::ShowPrompt(UINT id) {
    std::string prompt;
    if (!LoadString(id, prompt)) return;
    SetMessageText(prompt.substr(0, prompt.find('\n')));
}

// Bars are laid out in the order they were added. The frame keeps the pointer and uses it on each
// layout and idle update, so the bar object must stay alive for that long.
void FrameWnd::AddControlBar(ControlBar* bar) {
    bars_.push_back(bar);
    RecalcLayout();
}

void FrameWnd::SetClientWnd(Wnd* wnd) {
    client_ = wnd;
    RecalcLayout();
}

void FrameWnd::RecalcLayout() {
    if (!frame_->area) return;
    // One rectangle is handed from bar to bar, and what is left of it at the end goes to the
    // client window.
    Rect remaining{0, 0, frame_->area->width(), frame_->area->height()};
    // A bar counts unless it was hidden itself: while the frame is not yet
    // shown no child of it is visible, and the layout made then is the one
    // kept when no window manager resizes the frame afterwards.
    for (ControlBar* bar : bars_)
        if (bar->IsWindow() && !bar->Widget()->isHidden()) bar->DockInto(remaining);
    if (client_ && client_->IsWindow()) {
        remaining.Normalize();
        client_->MoveWindow(remaining, true);
    }
}

void FrameWnd::SetActiveView(View* view, bool notify) {
    View* old = activeView_;
    if (old == view) return;
    // The new view is stored before the calls, so handlers that ask for the active view already
    // get it. The old view hears of the change first, and only if its window still exists.
    activeView_ = view;
    if (!notify) return;
    if (old && old->IsWindow()) old->OnActivateView(false, view, old);
    if (view) view->OnActivateView(true, view, old);
}

// A null ui means carry the command out; otherwise the handler only reports its state. The first
// target that answers true ends the search.
bool FrameWnd::OnCmdMsg(UINT id, CmdUI* ui) {
    if (activeView_ && activeView_->IsWindow() && activeView_->OnCmdMsg(id, ui)) return true;
    if (CmdTarget::OnCmdMsg(id, ui)) return true;
    if (WinApp* app = WinApp::Instance()) return app->OnCmdMsg(id, ui);
    return false;
}

void FrameWnd::UpdateCmdUI(CmdUI& ui) {
    if (!OnCmdMsg(ui.Id(), &ui)) ui.Enable(false);
}

// True means that the command was enabled and sent, not that its handler succeeded. Ids must fit
// in 16 bits, because OnCommand keeps only the low word.
bool FrameWnd::ExecuteCommand(UINT id) {
    CmdUI ui(id);
    UpdateCmdUI(ui);
    if (!ui.Enabled()) return false;
    SendMessage(WM_COMMAND, id, 0);
    return true;
}

bool FrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A zero lParam marks a command from a menu, button or key; anything else is a control's
    // notification and goes to the base class.
    if (lParam == 0) return OnCmdMsg(UINT(LOWORD(LPARAM(wParam))), nullptr);
    return Wnd::OnCommand(wParam, lParam);
}

// Looks only at entries made by FillMenu; toolbar buttons and commands placed directly on the menu
// bar are not counted.
bool FrameWnd::MenuHasCommand(UINT id) const {
    for (QAction* action : frame_->commandActions)
        if (action->data().toUInt() == id) return true;
    return false;
}

void FrameWnd::OnGetMinMaxInfo(MinMaxInfo&) {}

void FrameWnd::PostNcDestroy() {
    // Closing the main frame ends the program; closing another frame does not.
    if (g_mainFrame == this) Application::Quit(0);
}

// All three modifiers must match exactly, so an entry for Ctrl+S ignores Ctrl+Shift+S. A match
// counts as handled even when the command is disabled, and the key then goes no further.
bool FrameWnd::TranslateAccelerator(UINT vk, bool ctrl, bool shift, bool alt) {
    const std::vector<AccelDef>* table = FindAccelerators(resourceId_);
    if (!table) return false;
    for (const AccelDef& a : *table) {
        if (a.key != vk) continue;
        if (bool(a.flags & FCONTROL) != ctrl || bool(a.flags & FSHIFT) != shift || bool(a.flags & FALT) != alt) continue;
        ExecuteCommand(a.command);
        return true;
    }
    return false;
}

bool AcceleratorFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    // Qt hands a key press to the window object before the widget. Passing over objects that are
    // not widgets keeps one press from running its command twice.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !frame_->IsWindow() || widget->window() != frame_->Widget()) return false;
    // While a modal dialog is open its keys must not start commands of the frame.
    if (QApplication::activeModalWidget()) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const UINT vk = WndEvents::VirtualKey(ke);
    if (!vk) return false;
    const auto mods = ke->modifiers();
    return frame_->TranslateAccelerator(vk, mods & Qt::ControlModifier, mods & Qt::ShiftModifier, mods & Qt::AltModifier);
}

}  // namespace platform
