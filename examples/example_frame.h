// The frame loop every example shares, so that each example file shows only its own subsystem:
//     while (BeginExampleFrame()) { ...draw...; EndExampleFrame(); }
// Run by hand, an example runs until its window is closed or Escape is pressed. Run unattended
// (ARDELIX_EXAMPLE_SECONDS set), it ends by itself after that many seconds, first saving its last
// frame to ARDELIX_EXAMPLE_SCREENSHOT (a .png/.bmp/.jpg path) when that is set: the tests run
// every example this way and check the picture. ARDELIX_EXAMPLE_FRAMES ends it after that many
// frames instead, so that two runs make the same calls whatever the machine's speed.
#pragma once

#include <cstdlib>

#include "ardelix.h"

namespace example {

struct Run {
    double seconds = 0;  // 0: until closed
    int frames = 0;      // 0: until closed
    int shown = 0;
    const char* screenshot = nullptr;
    uint32_t started = 0;
    bool finished = false;
};

inline Run& CurrentRun() {
    static Run run = [] {
        Run r;
        if (const char* s = std::getenv("ARDELIX_EXAMPLE_SECONDS")) r.seconds = std::atof(s);
        if (const char* f = std::getenv("ARDELIX_EXAMPLE_FRAMES")) r.frames = std::atoi(f);
        r.screenshot = std::getenv("ARDELIX_EXAMPLE_SCREENSHOT");
        r.started = GetMilliseconds();
        return r;
    }();
    return run;
}

// Seconds since the example started; examples animate from this, not from a frame count.
inline double Seconds() {
    return (GetMilliseconds() - CurrentRun().started) / 1000.0;
}

}  // namespace example

// Runs one frame pump; false when the example should end (window closed, Escape, time up).
inline bool BeginExampleFrame() {
    example::Run& run = example::CurrentRun();
    return !run.finished && PumpFrame() != 0 && WasKeyHit(KeyEscape) == 0;
}

// Shows the frame drawn since BeginExampleFrame and keeps to about 60 frames a second. When an
// unattended run's time or frames are up, the frame is saved (before the flip, which may discard
// the back buffer) and the next BeginExampleFrame ends the loop.
inline void EndExampleFrame() {
    example::Run& run = example::CurrentRun();
    run.shown += 1;
    if ((run.seconds > 0 && example::Seconds() >= run.seconds) ||
        (run.frames > 0 && run.shown >= run.frames)) {
        if (run.screenshot != nullptr) SaveBufferToFile(BackBufferHandle(), run.screenshot);
        run.finished = true;
    }
    PresentFrame();
    const uint32_t frameStart = GetMilliseconds();
    while (GetMilliseconds() - frameStart < 16)
        DelayMilliseconds(1);
}
