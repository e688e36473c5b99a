// The clocks of the native (non-Windows) build, which hosts the platform-free modules for tests
// and benchmarks: the C++ steady clock stands in for the performance counter and the
// multimedia millisecond timer.
#include <chrono>
#include <thread>

#include "ardelix/time.h"
#include "input/timer_clock.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

int64_t SteadyFrequency() {
    return static_cast<int64_t>(SteadyClock::period::den / SteadyClock::period::num);
}

int64_t SteadyCounter() {
    return static_cast<int64_t>(SteadyClock::now().time_since_epoch().count());
}

uint32_t SteadyMilliseconds() {
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
        SteadyClock::now().time_since_epoch());
    return static_cast<uint32_t>(milliseconds.count());
}

const TimerClock steadyClock = {SteadyFrequency, SteadyCounter, SteadyMilliseconds};

}  // namespace

const TimerClock& PlatformTimerClock() {
    return steadyClock;
}

uint32_t GetMilliseconds() {
    return SteadyMilliseconds();
}

void DelayMilliseconds(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
