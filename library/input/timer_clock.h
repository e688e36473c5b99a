// The clock AppTimer reads, as a small table of functions so that tests can drive the timer with
// a clock they control. The platform's clock (performance counter and multimedia milliseconds on
// Windows) is the default; SetTimerClock swaps in another.
#pragma once

#include <cstdint>

struct TimerClock {
    int64_t (*counterFrequency)();  // ticks per second of the high-resolution counter, 0 if none
    int64_t (*readCounter)();
    uint32_t (*readMilliseconds)();  // the wrapping 32-bit millisecond clock
};

// The platform's clock; defined by the platform's clock file.
const TimerClock& PlatformTimerClock();

// Makes AppTimer read the given clock (null: the platform's clock) and returns the timer to its
// load-time state, so the next command asks the new clock for its frequency again.
void SetTimerClock(const TimerClock* clock);
