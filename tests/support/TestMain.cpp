// Every test program runs with a GUI runtime, headless, so tests can create
// windows, timers and fonts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Application.h"

// Sanitizer options live in the program, so a test run from CTest or by hand
// behaves the same. Leaks reported from inside Qt and the graphics stack at
// exit are suppressed by tests/lsan.supp; our own leaks still fail.
extern "C" const char* __lsan_default_options() {
    return "suppressions=" MW_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
