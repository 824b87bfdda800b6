// The main frame's dispatch of complete payloads, as the receiver hands them
// over: login answers, notices, session replies and data replies routed to
// the pages. The input is a run of payloads, each behind its 16-bit length.
// One frame serves every input, as one frame serves a whole run of the
// terminal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "frame/MainFrame.h"
#include "platform/Application.h"
#include "platform/Automation.h"
#include "platform/Dialog.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "resource/AppResources.h"

using namespace platform;

// Leaks from inside Qt, fontconfig and the graphics stack are suppressed, as
// for the tests; our own still stop the run.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" MW_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}

namespace {

// A frame in a working folder of its own, with nothing modal left to a user.
CMainFrame& Frame() {
    static CMainFrame* frame = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "fuzz_dispatch";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: the frame lives as long.
        static Application* app = new Application(argc, argv);
        (void)app;
        static char folder[] = "/tmp/mwfuzz.XXXXXX";
        if (!mkdtemp(folder) || !SetWorkingFolder(folder)) std::abort();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        for (const char* f : {"default.clr", "mwClient.ini", "km.cfg", "KmNews.cfg"})
            std::filesystem::copy_file(std::string(MW_SOURCE_DIR) + "/data/" + f, std::string(folder) + "/" + f);
        RegisterAppResources();
        Automation::SetEnabled(true);
        Automation::OnMessageBox([](const MessageBoxCall&) { return IDOK; });
        auto* made = new CMainFrame;
        if (!made->Create("fuzz")) std::abort();
        // No login dialog and no reconnects: the input is the only server.
        made->KillTimer(CMainFrame::kLoginTimer);
        made->KillTimer(CMainFrame::kWatchdogTimer);
        return made;
    }();
    return *frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMainFrame& frame = Frame();
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(std::size_t(data[at] | data[at + 1] << 8), size - at - 2);
        at += 2;
        frame.DispatchPayload(std::span<const std::uint8_t>(data + at, length));
        at += length;
    }
    // Windows closed by a message go with the events that follow.
    Application::ProcessPendingEvents();
    return 0;
}
