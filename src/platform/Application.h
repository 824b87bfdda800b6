#pragma once
// The GUI runtime of the process: Qt's application object and the event loop.
// One exists per process (the terminal's main, or a test program's main).

#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

namespace platform {

class Application {
public:
    // Creates the GUI runtime. Headless runs use "-platform offscreen" or
    // QT_QPA_PLATFORM=offscreen.
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Instance();
    // The arguments Qt left (the program name first), as GBK texts.
    const std::vector<std::string>& Arguments() const { return arguments_; }

    // Runs the event loop until Quit; returns the exit code.
    static int Exec();
    // Ends Exec; does nothing outside it.
    static void Quit(int code = 0);
    // Runs the event loop for a while: posted messages, timers and socket
    // events are delivered meanwhile. Used by tests and scripted waits.
    static void PumpEvents(double seconds);
    // Delivers what is queued now, without waiting.
    static void ProcessPendingEvents();
    // True when no display is attached (offscreen platform).
    static bool IsHeadless();
    // The size of the primary screen in pixels.
    static Size ScreenSize();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> arguments_;
};

}  // namespace platform
