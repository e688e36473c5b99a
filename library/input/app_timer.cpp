// The application timer: one process-global timer with reset, start, stop and advance commands
// and absolute, application and elapsed-time queries. All arithmetic is done on 64-bit ticks of
// whichever clock is available (performance counter, else milliseconds), read through TimerClock.
#include "ardelix/time.h"
#include "input/input_lifecycle.h"
#include "input/timer_clock.h"

namespace {

struct AppTimerState {
    bool initialised = false;
    bool usesCounter = false;
    int64_t ticksPerSecond = 0;
    int64_t baseTime = 0;
    int64_t lastElapsedTime = 0;
    int64_t stopTime = 0;
    bool stopped = false;
    // Millisecond fallback: the 32-bit clock extended to 64 bits across its wrap.
    uint32_t lastMilliseconds = 0;
    int64_t millisecondsHigh = 0;
};

const TimerClock* activeClock = nullptr;
AppTimerState timer;

const TimerClock& Clock() {
    return activeClock ? *activeClock : PlatformTimerClock();
}

void Initialise() {
    const TimerClock& clock = Clock();
    int64_t frequency = clock.counterFrequency();
    timer.usesCounter = frequency > 0;
    timer.ticksPerSecond = timer.usesCounter ? frequency : 1000;
    if (!timer.usesCounter) timer.lastMilliseconds = clock.readMilliseconds();
    timer.initialised = true;
}

int64_t ReadNow() {
    const TimerClock& clock = Clock();
    if (timer.usesCounter) return clock.readCounter();
    uint32_t now = clock.readMilliseconds();
    if (now < timer.lastMilliseconds) timer.millisecondsHigh += int64_t(1) << 32;
    timer.lastMilliseconds = now;
    return timer.millisecondsHigh + now;
}

double ToSeconds(int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(timer.ticksPerSecond);
}

}  // namespace

void SetTimerClock(const TimerClock* clock) {
    activeClock = clock;
    timer = AppTimerState();
}

double AppTimer(int32_t command) {
    if (command < APP_TIMER_RESET || command > APP_TIMER_ELAPSED_TIME) return -1.0;
    if (!timer.initialised) Initialise();

    // A stopped timer stands at its stop time, except for starting it again, asking for the
    // clock itself and resetting (a reset starts application time from the present moment).
    bool readsClock = !timer.stopped || command == APP_TIMER_START ||
                      command == APP_TIMER_ABSOLUTE_TIME || command == APP_TIMER_RESET;
    int64_t t = readsClock ? ReadNow() : timer.stopTime;

    switch (command) {
        case APP_TIMER_RESET:
            timer.baseTime = t;
            timer.lastElapsedTime = t;
            timer.stopTime = 0;
            timer.stopped = false;
            return 0.0;
        case APP_TIMER_START:
            if (timer.stopped) timer.baseTime += t - timer.stopTime;
            timer.stopTime = 0;
            timer.lastElapsedTime = t;
            timer.stopped = false;
            return 0.0;
        case APP_TIMER_STOP:
            if (!timer.stopped) {
                timer.stopTime = t;
                timer.lastElapsedTime = t;
                timer.stopped = true;
            }
            return 0.0;
        case APP_TIMER_ADVANCE:
            // Only a stopped timer can be stepped; a running one follows its clock.
            if (timer.stopped) timer.stopTime += timer.ticksPerSecond / 10;
            return 0.0;
        case APP_TIMER_ABSOLUTE_TIME:
            return ToSeconds(t);
        case APP_TIMER_APP_TIME:
            return ToSeconds(t - timer.baseTime);
        default: {  // APP_TIMER_ELAPSED_TIME
            int64_t previous = timer.lastElapsedTime;
            timer.lastElapsedTime = t;
            return ToSeconds(t - previous);
        }
    }
}

void StartAppTimer() {
    AppTimer(APP_TIMER_RESET);
}

double GetFrameDelta() {
    return AppTimer(APP_TIMER_ELAPSED_TIME);
}
