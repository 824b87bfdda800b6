#pragma once
// The server's idea of "now". The program runs it from real time scaled by a
// speed factor; tests run it by hand (Advance), so a keep-alive, a session
// change or a delayed reply happens exactly when the test says. Reads and
// Advance may come from different threads (a test driving an in-process server).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace qs {

class Clock {
public:
    enum class Mode { Real, Manual };

    Clock(std::time_t start, Mode mode, double speed = 1.0);

    std::int64_t NowMs() const;
    std::time_t Now() const { return static_cast<std::time_t>(NowMs() / 1000); }
    // Moves the clock forward; in real mode it jumps ahead of the running time.
    void Advance(double seconds);
    Mode GetMode() const { return m_mode; }

private:
    std::int64_t m_startMs = 0;
    Mode m_mode = Mode::Manual;
    double m_speed = 1.0;
    std::chrono::steady_clock::time_point m_realStart = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> m_advancedMs{0};
};

}  // namespace qs
