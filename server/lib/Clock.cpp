/*
 * Time is the start in milliseconds plus all advances and, in real mode, the steady time since
 * construction multiplied by the speed; advances themselves are not scaled.
 */
#include "Clock.h"

namespace qs {

Clock::Clock(std::time_t start, Mode mode, double speed)
    : m_startMs(static_cast<std::int64_t>(start) * 1000), m_mode(mode), m_speed(speed > 0 ? speed : 1.0) {}

std::int64_t Clock::NowMs() const {
    std::int64_t now = m_startMs + m_advancedMs.load();
    if (m_mode == Mode::Real) {
        const auto elapsed = std::chrono::steady_clock::now() - m_realStart;
        now += static_cast<std::int64_t>(std::chrono::duration<double, std::milli>(elapsed).count() * m_speed);
    }
    return now;
}

void Clock::Advance(double seconds) {
    // Zero and negative steps are ignored, so an advance cannot turn time back.
    if (seconds > 0) m_advancedMs += static_cast<std::int64_t>(seconds * 1000.0);
}

}  // namespace qs
