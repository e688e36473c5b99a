// The wait between two frames: at least 1/60 s measured by a frame-delta clock, spent asleep
// except for the last moment, which is spun so that the frame is not shown late.
// Platform-free: the clock and the sleep are passed in, so the waiting is tested natively.
#pragma once

#include <cstdint>

// 1/60 s in single precision (0x3C888889).
constexpr float FRAME_TIME = 1.0f / 60.0f;
// Time left to the deadline that is spun, not slept, at most and at least. A sleep can wake late
// (up to about a tick of a 1 ms timer, far less on some systems), and one that ends after the
// deadline delays the frame; how much to spin therefore follows the lateness the sleeps show.
constexpr double MAX_SPIN_SECONDS = 0.002;
constexpr double MIN_SPIN_SECONDS = 0.0005;

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds since the previous call.
    virtual double ElapsedSeconds() = 0;
    virtual void SleepMilliseconds(uint32_t milliseconds) = 0;
};

// How late recent sleeps woke. The spin margin starts at MAX_SPIN_SECONDS, rises at once to any
// lateness seen (plus a quarter millisecond), and comes down slowly, over about a second of
// sleeps, while sleeps keep waking on time.
class SleepLateness {
public:
    double SpinSeconds() const;
    void Observe(double lateSeconds);

private:
    double worst = MAX_SPIN_SECONDS;
};

// Adds the clock's deltas to `accumulator` until it reaches FRAME_TIME, sleeping whole
// milliseconds while more than the spin margin plus a millisecond are left, then sets it to 0.
// `accumulator` carries the time measured since the previous wait ended; `lateness` learns from
// every sleep.
void WaitForFrame(float& accumulator, FrameClock& clock, SleepLateness& lateness);
