// The real Windows clocks move forward across a short sleep. Only the direction is checked; how
// far they move depends on the machine.
#include <gtest/gtest.h>

#include "ardelix/time.h"

TEST(RealClock, MillisecondsAndTimerAdvanceOverADelay) {
    AppTimer(APP_TIMER_RESET);
    uint32_t before = GetMilliseconds();
    double absoluteBefore = AppTimer(APP_TIMER_ABSOLUTE_TIME);
    DelayMilliseconds(30);
    EXPECT_GT(GetMilliseconds() - before, 0u);
    EXPECT_GT(AppTimer(APP_TIMER_ABSOLUTE_TIME), absoluteBefore);
    EXPECT_GT(AppTimer(APP_TIMER_APP_TIME), 0.0);
    EXPECT_GT(GetFrameDelta(), 0.0);
}
