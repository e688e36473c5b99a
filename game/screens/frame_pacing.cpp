// Frame pacing shared by the board and the quit screen: at most 60 frames per second on the
// library's frame-delta timer, independent of the display's refresh. The wait sleeps with the
// system timer at 1 ms resolution, asked for at the first frame and given back at exit, and
// spins as long before each deadline as the sleeps so far have woken late.
#include <windows.h>
#include <mmsystem.h>

#include "ardelix/time.h"
#include "pacing/frame_wait.h"
#include "screens/screens.h"

namespace {

class LibraryFrameClock : public FrameClock {
public:
    double ElapsedSeconds() override { return GetFrameDelta(); }
    void SleepMilliseconds(uint32_t milliseconds) override { DelayMilliseconds(milliseconds); }
};

// Held from the first paced frame to the end of the process; static destructors also run when a
// runtime error ends the program through exit().
class TimerResolution {
public:
    TimerResolution() : granted(timeBeginPeriod(1) == TIMERR_NOERROR) {}
    ~TimerResolution() {
        if (granted) timeEndPeriod(1);
    }
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;

private:
    bool granted;
};

}  // namespace

void PaceFrame(float& accumulator) {
    static const TimerResolution resolution;
    static SleepLateness lateness;
    LibraryFrameClock clock;
    WaitForFrame(accumulator, clock, lateness);
}
