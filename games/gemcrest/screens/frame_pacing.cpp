// Frame pacing on Quintorella's sleeping frame wait: the library's frame-delta timer as its
// clock and the library's delay as its sleep, so a waiting frame costs no processor time.
#include "pacing/frame_wait.h"
#include "screens/gemcrest.h"

namespace {

class LibraryFrameClock : public FrameClock {
public:
    double ElapsedSeconds() override { return GetFrameDelta(); }
    void SleepMilliseconds(uint32_t milliseconds) override { DelayMilliseconds(milliseconds); }
};

}  // namespace

void PaceFrame(float& accumulator) {
    static SleepLateness lateness;
    LibraryFrameClock clock;
    WaitForFrame(accumulator, clock, lateness);
}
