// The wait between two frames: at least 1/60 s measured by a frame-delta clock, spent asleep
// except for the last few milliseconds, which are spun so that the frame is not shown late.
// Platform-free: the clock and the sleep are passed in, so the waiting is tested natively.
#pragma once

#include <cstdint>

// 1/60 s in single precision (0x3C888889).
constexpr float FRAME_TIME = 1.0f / 60.0f;
// Time left to the deadline that is spun, not slept: a 1 ms timer wakes a sleeper up to about a
// tick late, and a sleep that ends after the deadline delays the frame.
constexpr double SPIN_SECONDS = 0.002;

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds since the previous call.
    virtual double ElapsedSeconds() = 0;
    virtual void SleepMilliseconds(uint32_t milliseconds) = 0;
};

// Adds the clock's deltas to `accumulator` until it reaches FRAME_TIME, sleeping while more than
// SPIN_SECONDS plus a millisecond are left, then sets it to 0. `accumulator` carries the time
// measured since the previous wait ended.
void WaitForFrame(float& accumulator, FrameClock& clock);
