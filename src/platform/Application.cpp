/*
 * Wraps Qt's application object and its event loop behind static calls, keeping the Qt types out
 * of the header. The constructor must run before the calls that deliver events. Exec marks the run
 * as active, and Quit acts only while that mark is set; PumpEvents and ProcessPendingEvents
 * deliver events without setting it.
 */
#include "platform/Application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/Codec.h"

namespace platform {
namespace {
Application* g_instance = nullptr;
bool g_running = false;  // inside Exec
}

struct Application::Impl {
    std::unique_ptr<QApplication> app;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
    impl_->app = std::make_unique<QApplication>(argc, argv);
    // Closing the last window must not end Exec by itself; the run goes on until Quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Read after QApplication is built, because Qt has by then removed the options it handles
    // itself.
    for (const QString& arg : QCoreApplication::arguments()) arguments_.push_back(Utf16ToGbk(arg.toStdU16String()));
    g_instance = this;
}

Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::Instance() { return g_instance; }

int Application::Exec() {
    g_running = true;
    const int code = QApplication::exec();
    g_running = false;
    return code;
}

// Outside Exec there is no run to end: the toolkit would instead refuse every
// later event loop (tests pump events after closing a frame).
void Application::Quit(int code) {
    if (g_running) QCoreApplication::exit(code);
}

void Application::PumpEvents(double seconds) {
    QElapsedTimer clock;
    clock.start();
    const qint64 total = qint64(seconds * 1000.0);
    do {
        qint64 left = total - clock.elapsed();
        // Zero or negative seconds still get one pass over the waiting events.
        if (left <= 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            break;
        }
        QEventLoop loop;
        // Sleeps in slices of at most 50 ms, so 0.12 s takes about 50, 50 and 20. The nested loop
        // waits for events instead of spinning.
        QTimer::singleShot(int(std::min<qint64>(left, 50)), &loop, &QEventLoop::quit);
        loop.exec();
    } while (clock.elapsed() < total);
    QCoreApplication::sendPostedEvents();
}

void Application::ProcessPendingEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool Application::IsHeadless() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

}  // namespace platform

namespace platform {

Size Application::ScreenSize() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) return {screen->geometry().width(), screen->geometry().height()};
    // Fallback when Qt reports no primary screen.
    return {1280, 800};
}

}  // namespace platform
