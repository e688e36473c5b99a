// The Windows clocks behind the time functions: the performance counter for AppTimer and the
// multimedia timer (timeGetTime) for millisecond time and the timer's fallback, Sleep for delays.
#include <windows.h>
#include <mmsystem.h>

#include "ardelix/time.h"
#include "input/timer_clock.h"

namespace {

int64_t WindowsCounterFrequency() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) return 0;
    return frequency.QuadPart;
}

int64_t WindowsCounter() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

uint32_t WindowsMilliseconds() {
    return timeGetTime();
}

const TimerClock windowsClock = {WindowsCounterFrequency, WindowsCounter, WindowsMilliseconds};

}  // namespace

const TimerClock& PlatformTimerClock() {
    return windowsClock;
}

uint32_t GetMilliseconds() {
    return timeGetTime();
}

void DelayMilliseconds(uint32_t milliseconds) {
    Sleep(milliseconds);
}
