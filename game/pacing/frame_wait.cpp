// Sleeping frame wait: the same accumulation of frame deltas as a spin-only wait, so a frame is
// never let through earlier, but whole milliseconds are slept while the deadline is far enough.
#include "pacing/frame_wait.h"

#include <algorithm>

namespace {

// Kept beyond the worst lateness seen, for wakes a little later than any before.
constexpr double kSpinReserve = 0.00025;
// Per sleep: the remembered worst lateness shrinks by 3 %, so that one late wake is forgotten
// over some 70 sleeps (one or two a frame) rather than at once.
constexpr double kForgetting = 0.97;

}  // namespace

double SleepLateness::SpinSeconds() const {
    return std::clamp(worst + kSpinReserve, MIN_SPIN_SECONDS, MAX_SPIN_SECONDS);
}

void SleepLateness::Observe(double lateSeconds) {
    worst = std::max(lateSeconds, worst * kForgetting);
}

void WaitForFrame(float& accumulator, FrameClock& clock, SleepLateness& lateness) {
    double asleepFor = 0.0;
    for (;;) {
        const double delta = clock.ElapsedSeconds();
        if (asleepFor > 0.0) {
            lateness.Observe(delta - asleepFor);
            asleepFor = 0.0;
        }
        accumulator += static_cast<float>(delta);
        if (accumulator >= FRAME_TIME) break;
        const double sleepable = double(FRAME_TIME - accumulator) - lateness.SpinSeconds();
        if (sleepable >= 0.001) {
            const uint32_t milliseconds = static_cast<uint32_t>(sleepable * 1000.0);
            clock.SleepMilliseconds(milliseconds);
            asleepFor = milliseconds / 1000.0;
        }
    }
    accumulator = 0.0f;
}
