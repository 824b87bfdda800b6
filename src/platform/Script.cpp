#include "platform/Script.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/FrameWnd.h"
#include "platform/View.h"
#include "platform/WndWidget.h"

namespace platform {
namespace {

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

struct KeyName {
    const char* name;
    int key;
};

const KeyName kKeys[] = {
    {"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape}, {"Tab", Qt::Key_Tab},
    {"Space", Qt::Key_Space},   {"Backspace", Qt::Key_Backspace}, {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},       {"PgUp", Qt::Key_PageUp},   {"PgDn", Qt::Key_PageDown},
    {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},     {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right},
};

// Parses "Ctrl+Shift+F5" into a key and modifiers; false for an unknown name.
bool ParseKey(const std::string& spec, int& key, Qt::KeyboardModifiers& mods, QString& text) {
    std::string rest = spec;
    mods = Qt::NoModifier;
    for (;;) {
        if (rest.rfind("Ctrl+", 0) == 0) { mods |= Qt::ControlModifier; rest = rest.substr(5); }
        else if (rest.rfind("Shift+", 0) == 0) { mods |= Qt::ShiftModifier; rest = rest.substr(6); }
        else if (rest.rfind("Alt+", 0) == 0) { mods |= Qt::AltModifier; rest = rest.substr(4); }
        else break;
    }
    text.clear();
    for (const KeyName& k : kKeys) {
        if (rest == k.name) {
            key = k.key;
            if (key == Qt::Key_Return) text = QStringLiteral("\r");
            else if (key == Qt::Key_Escape) text = QString(QChar(0x1B));
            else if (key == Qt::Key_Tab) text = QStringLiteral("\t");
            else if (key == Qt::Key_Space) text = QStringLiteral(" ");
            else if (key == Qt::Key_Backspace) text = QString(QChar(0x08));
            return true;
        }
    }
    if (rest.size() >= 2 && rest[0] == 'F') {
        const int n = std::atoi(rest.c_str() + 1);
        if (n >= 1 && n <= 12) {
            key = Qt::Key_F1 + (n - 1);
            return true;
        }
    }
    return false;
}

// Where a key goes: an open dialog or popup, else the focused widget, else
// the frame's active view (headless runs may have no focus at all), else the
// main window.
QWidget* KeyTarget(FrameWnd* frame) {
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* top : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
        if (!top) continue;
        return focus && top->isAncestorOf(focus) ? focus : top;
    }
    if (focus) return focus;
    if (View* view = frame->GetActiveView(); view && view->Widget()) return view->Widget();
    return frame->Widget();
}

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

int KeyForChar(QChar c) {
    const char16_t u = c.toUpper().unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return int(u);
    if (u == ' ') return Qt::Key_Space;
    if (u == '.') return Qt::Key_Period;
    return Qt::Key_unknown;
}

// The window a click at `global` lands on: an open popup or modal dialog
// over the main window when the point is inside it (snapshots draw them
// there), else the main window.
QWidget* ClickedWindow(QWidget* mainWindow, QPoint global) {
    for (QWidget* top : {QApplication::activePopupWidget(), QApplication::activeModalWidget()}) {
        if (top && top != mainWindow && top->isVisible() && top->geometry().contains(global)) return top;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == mainWindow || !top->isVisible() || top->windowType() != Qt::Dialog) continue;
        if (top->geometry().contains(global)) return top;
    }
    return mainWindow;
}

// A press of the hardware mouse gives the focus to the control under it
// (or the nearest one above it that takes the focus by click); events sent
// by a program do not, so the script gives it as the press would.
void FocusAsClicked(QWidget* target) {
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (w->isWindow()) return;
    }
}

void SendMouse(FrameWnd* frame, int x, int y, Qt::MouseButton button, bool dbl) {
    QWidget* mainWindow = frame->Widget();
    const QPoint globalPoint = mainWindow->mapToGlobal(QPoint(x, y));
    QWidget* window = ClickedWindow(mainWindow, globalPoint);
    const QPoint inWindow = window->mapFromGlobal(globalPoint);
    QWidget* target = window->childAt(inWindow);
    if (!target) target = window;
    const QPointF local = target->mapFromGlobal(QPointF(globalPoint));
    const QPointF global = QPointF(globalPoint);
    QPointer<QWidget> guard(target);
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        if (!guard) return;
        QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    FocusAsClicked(target);
    send(QEvent::MouseButtonPress, button);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (dbl) {
        send(QEvent::MouseButtonDblClick, button);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

// A left-button drag from one point of the main window to another: the
// press, moves in steps along the way with the button held, the release, all
// to the window under the first point, as a captured mouse delivers them.
void SendDrag(FrameWnd* frame, QPoint from, QPoint to) {
    QWidget* mainWindow = frame->Widget();
    const QPoint globalFrom = mainWindow->mapToGlobal(from);
    QWidget* window = ClickedWindow(mainWindow, globalFrom);
    QWidget* target = window->childAt(window->mapFromGlobal(globalFrom));
    if (!target) target = window;
    QPointer<QWidget> guard(target);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        if (!guard) return;
        const QPointF global(mainWindow->mapToGlobal(at));
        QMouseEvent e(type, target->mapFromGlobal(global), global, button, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    FocusAsClicked(target);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i)
        send(QEvent::MouseMove, from + (to - from) * i / kSteps, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The main window with every open dialog and popup drawn over it.
bool Snapshot(FrameWnd* frame, const std::string& path) {
    QWidget* window = frame->Widget();
    QPixmap image = window->grab();
    QPainter painter(&image);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible()) continue;
        const QPoint at = window->mapFromGlobal(top->mapToGlobal(QPoint(0, 0)));
        painter.drawPixmap(at, top->grab());
        // Headless there is no window manager to draw the caption; draw one
        // so a snapshot shows which dialog is open.
        if (top->windowTitle().isEmpty() || (top->windowFlags() & Qt::FramelessWindowHint)) continue;
        const QRect caption(at.x(), at.y() - 20, top->width(), 20);
        painter.fillRect(caption, QColor(0, 0, 128));
        painter.setPen(Qt::white);
        painter.drawText(caption.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, top->windowTitle());
    }
    painter.end();
    return image.save(QString::fromStdString(NativePath(path)), "PNG");
}

class ScriptRun {
public:
    ScriptRun(std::vector<ScriptLine> lines, FrameWnd* frame) : lines_(std::move(lines)), frame_(frame) {}

    void Next(int delayMs) {
        QTimer::singleShot(delayMs, [this] { Step(); });
    }

private:
    void Fail(const ScriptLine& line, const std::string& what) {
        std::fprintf(stderr, "script line %d: %s\n", line.number, GbkToUtf8(what).c_str());
        Application::Quit(3);
    }

    void Step() {
        if (index_ >= lines_.size()) {
            Application::Quit(0);
            return;
        }
        const ScriptLine& line = lines_[index_++];
        const std::string& arg = line.argument;
        if (line.verb == "wait") {
            Next(int(std::atof(arg.c_str()) * 1000.0));
            return;
        }
        if (line.verb == "quit") {
            Application::Quit(0);
            return;
        }
        // Every other line acts on the main window, which may be still in the
        // making (a message it shows then) or already gone.
        if (!frame_->IsWindow()) return StepBeforeMainWindow(line);
        // The keyboard goes to the main window once it stands, unless a
        // dialog of its making holds it.
        if (!activated_ && frame_->Widget()->isVisible() && !QApplication::activeModalWidget()) {
            frame_->Widget()->activateWindow();
            activated_ = true;
        }
        // The next line is scheduled first: this one may open a modal dialog,
        // and the script goes on from inside it.
        Next(0);
        if (line.verb == "key") {
            int key = 0;
            Qt::KeyboardModifiers mods;
            QString text;
            if (!ParseKey(arg, key, mods, text)) return Fail(line, "unknown key " + arg);
            SendKey(KeyTarget(frame_), key, mods, text);
        } else if (line.verb == "type") {
            const QString text = ToQString(arg);
            for (QChar c : text) SendKey(KeyTarget(frame_), KeyForChar(c), Qt::NoModifier, QString(c));
        } else if (line.verb == "command") {
            const UINT id = UINT(std::strtoul(arg.c_str(), nullptr, 10));
            if (!frame_->ExecuteCommand(id)) return Fail(line, "command " + arg + " is disabled");
        } else if (line.verb == "click" || line.verb == "dblclick" || line.verb == "rclick") {
            int x = 0, y = 0;
            if (std::sscanf(arg.c_str(), "%d %d", &x, &y) != 2) return Fail(line, "expected X Y");
            SendMouse(frame_, x, y, line.verb == "rclick" ? Qt::RightButton : Qt::LeftButton, line.verb == "dblclick");
        } else if (line.verb == "drag") {
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (std::sscanf(arg.c_str(), "%d %d %d %d", &x1, &y1, &x2, &y2) != 4)
                return Fail(line, "expected X1 Y1 X2 Y2");
            SendDrag(frame_, QPoint(x1, y1), QPoint(x2, y2));
        } else if (line.verb == "snapshot") {
            if (!Snapshot(frame_, arg)) return Fail(line, "cannot write " + arg);
        }
    }

    // A message the start shows before the main window exists (the version
    // check's): the script can still look at it and answer it by keys.
    void StepBeforeMainWindow(const ScriptLine& line) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || (line.verb != "snapshot" && line.verb != "key"))
            return Fail(line, "the main window is not there");
        Next(0);
        if (line.verb == "snapshot") {
            if (!modal->grab().save(QString::fromStdString(NativePath(line.argument)), "PNG"))
                Fail(line, "cannot write " + line.argument);
            return;
        }
        int key = 0;
        Qt::KeyboardModifiers mods;
        QString text;
        if (!ParseKey(line.argument, key, mods, text)) return Fail(line, "unknown key " + line.argument);
        QWidget* focus = QApplication::focusWidget();
        SendKey(focus && modal->isAncestorOf(focus) ? focus : modal, key, mods, text);
    }

    std::vector<ScriptLine> lines_;
    FrameWnd* frame_;
    std::size_t index_ = 0;
    bool activated_ = false;  // the main window was given the keyboard
};

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptLine>& lines, std::string& error) {
    static const char* const kVerbs[] = {"wait",   "key",  "type",     "command", "click",
                                          "dblclick", "rclick", "drag", "snapshot", "quit"};
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find_first_of(" \t");
        ScriptLine parsed{number, line.substr(0, space), space == std::string::npos ? "" : Trim(line.substr(space))};
        bool known = false;
        for (const char* verb : kVerbs) known = known || parsed.verb == verb;
        if (!known) {
            error = "line " + std::to_string(number) + ": unknown command " + parsed.verb;
            return false;
        }
        if (parsed.verb != "quit" && parsed.argument.empty()) {
            error = "line " + std::to_string(number) + ": " + parsed.verb + " needs an argument";
            return false;
        }
        lines.push_back(std::move(parsed));
    }
    return true;
}

bool StartScript(const std::string& path, FrameWnd* frame, std::string& error) {
    std::ifstream file(NativePath(path), std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    // Scripts are UTF-8 files; the program's texts are GBK.
    const std::string text = Utf8ToGbk(buffer.str());
    std::vector<ScriptLine> lines;
    if (!ParseScript(text, lines, error)) return false;
    Automation::SetEnabled(true);
    Automation::SetPassThrough(true);
    static std::unique_ptr<ScriptRun> run;
    run = std::make_unique<ScriptRun>(std::move(lines), frame);
    run->Next(0);
    return true;
}

}  // namespace platform
