/*
 * Registers the application object for Instance and runs the program's main sequence.
 */
#include "platform/WinApp.h"

#include "platform/Application.h"

namespace platform {
namespace {
WinApp* g_app = nullptr;
}

WinApp::WinApp() { g_app = this; }

WinApp::~WinApp() {
    // A later WinApp may have taken the place; then its registration is kept.
    if (g_app == this) g_app = nullptr;
}

WinApp* WinApp::Instance() { return g_app; }

int WinApp::Main(int argc, char** argv) {
    Application runtime(argc, argv);
    arguments_ = runtime.Arguments();
    // A failed start skips the event loop but still runs ExitInstance, which supplies the exit
    // code.
    if (!InitInstance()) return ExitInstance();
    exitCode_ = Application::Exec();
    return ExitInstance();
}

}  // namespace platform
