// Sleeping frame wait: the same accumulation of frame deltas as a spin-only wait, so a frame is
// never let through earlier, but whole milliseconds are slept while the deadline is far enough.
#include "pacing/frame_wait.h"

void WaitForFrame(float& accumulator, FrameClock& clock) {
    for (;;) {
        accumulator += static_cast<float>(clock.ElapsedSeconds());
        if (accumulator >= FRAME_TIME) break;
        const double sleepable = double(FRAME_TIME - accumulator) - SPIN_SECONDS;
        if (sleepable >= 0.001) clock.SleepMilliseconds(static_cast<uint32_t>(sleepable * 1000.0));
    }
    accumulator = 0.0f;
}
