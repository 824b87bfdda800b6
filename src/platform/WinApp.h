#pragma once
// The application object: the last stop of command routing, and the start
// and end of the run.

#include <string>
#include <vector>

#include "platform/CmdTarget.h"

namespace platform {

class FrameWnd;

class WinApp : public CmdTarget {
public:
    WinApp();
    ~WinApp() override;

    static WinApp* Instance();

    // Builds the GUI runtime, runs InitInstance, the event loop and
    // ExitInstance. Returns the exit code.
    int Main(int argc, char** argv);

    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return exitCode_; }

    FrameWnd* GetMainWnd() const { return mainWnd_; }
    void SetMainWnd(FrameWnd* frame) { mainWnd_ = frame; }
    // The command line, program name first, as GBK texts.
    const std::vector<std::string>& Arguments() const { return arguments_; }
    void SetArguments(std::vector<std::string> args) { arguments_ = std::move(args); }

protected:
    int exitCode_ = 0;

private:
    FrameWnd* mainWnd_ = nullptr;
    std::vector<std::string> arguments_;
};

}  // namespace platform
