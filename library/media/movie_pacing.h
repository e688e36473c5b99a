// How a movie keeps its own pace however often it is advanced: the frame due follows from the
// milliseconds played since the last wrap. Platform-free, so the timing rules are tested natively
// with a clock the tests control.
#pragma once

#include <cstdint>

struct MoviePace {
    bool started = false;     // false until the first advance
    uint32_t lastTime = 0;    // clock value of the last advance that did not wrap
    uint32_t elapsed = 0;     // milliseconds played since the last wrap
    uint32_t frameIndex = 0;  // frame to show at the next advance
};

// Called after the frame at pace.frameIndex was shown, with the clock's current value. The first
// call starts the clock; later calls move frameIndex to elapsed / msPerFrame. Passing the last
// frame wraps to frame 0 and returns false; the time beyond the end, less whole passes, counts
// towards the new pass, so even a movie left alone for longer than its length plays on.
bool StepMoviePace(MoviePace& pace, uint32_t now, uint32_t msPerFrame, uint32_t frameCount);
