// Every test program runs with a GUI runtime (headless under CTest), so tests
// can create windows, timers and fonts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Application.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
