// The application timer driven by a clock the test sets: reset, stop, start and advance
// arithmetic with the performance counter and with the millisecond fallback (including the
// 32-bit millisecond wrap), and unknown commands.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "ardelix/time.h"
#include "input/timer_clock.h"

namespace {

struct FakeClockState {
    int64_t frequency = 0;
    int64_t counter = 0;
    uint32_t milliseconds = 0;
    int counterReads = 0;
};

FakeClockState fake;

const TimerClock fakeClock = {
    [] { return fake.frequency; },
    [] {
        ++fake.counterReads;
        return fake.counter;
    },
    [] { return fake.milliseconds; },
};

class AppTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake = FakeClockState();
        fake.frequency = 1000000;
        fake.counter = 5000000;  // the clock stands at 5 s
        SetTimerClock(&fakeClock);
    }
    void TearDown() override { SetTimerClock(nullptr); }

    static void Pass(double seconds) {
        fake.counter += static_cast<int64_t>(seconds * fake.frequency);
    }
};

}  // namespace

TEST_F(AppTimerTest, ResetThenQueries) {
    EXPECT_EQ(AppTimer(APP_TIMER_RESET), 0.0);
    Pass(2.5);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 2.5);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_ABSOLUTE_TIME), 7.5);
    EXPECT_DOUBLE_EQ(GetFrameDelta(), 2.5);  // measured from the reset
    EXPECT_DOUBLE_EQ(GetFrameDelta(), 0.0);  // nothing passed since the previous query
    Pass(0.016);
    EXPECT_DOUBLE_EQ(GetFrameDelta(), 0.016);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 2.516);
}

TEST_F(AppTimerTest, StoppedTimeIsNotCounted) {
    AppTimer(APP_TIMER_RESET);
    Pass(1.0);
    AppTimer(APP_TIMER_STOP);
    Pass(3.0);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 1.0);
    EXPECT_DOUBLE_EQ(GetFrameDelta(), 0.0);  // stopping reset the elapsed mark to the stop time
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_ABSOLUTE_TIME), 9.0);  // the clock itself runs on
    AppTimer(APP_TIMER_STOP);  // a second stop keeps the first stop time
    Pass(1.0);
    AppTimer(APP_TIMER_START);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 1.0);
    Pass(0.5);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 1.5);
    EXPECT_DOUBLE_EQ(GetFrameDelta(), 0.5);  // from the start
}

TEST_F(AppTimerTest, AdvanceStepsAStoppedTimer) {
    AppTimer(APP_TIMER_RESET);
    AppTimer(APP_TIMER_STOP);
    for (int i = 0; i < 3; ++i)
        AppTimer(APP_TIMER_ADVANCE);
    EXPECT_NEAR(AppTimer(APP_TIMER_APP_TIME), 0.3, 1e-12);
    EXPECT_NEAR(GetFrameDelta(), 0.3, 1e-12);
    AppTimer(APP_TIMER_ADVANCE);
    EXPECT_NEAR(GetFrameDelta(), 0.1, 1e-12);
    // Starting again continues from the advanced time.
    AppTimer(APP_TIMER_START);
    Pass(1.0);
    EXPECT_NEAR(AppTimer(APP_TIMER_APP_TIME), 1.4, 1e-12);
}

// A running timer follows its clock; an advance must not freeze it at a bogus stop time.
TEST_F(AppTimerTest, AdvanceLeavesARunningTimerAlone) {
    AppTimer(APP_TIMER_RESET);
    AppTimer(APP_TIMER_ADVANCE);
    Pass(2.0);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 2.0);
    EXPECT_DOUBLE_EQ(GetFrameDelta(), 2.0);
}

// A reset measures from the moment of the reset even when the timer was stopped long before.
TEST_F(AppTimerTest, ResetOfAStoppedTimerStartsFromNow) {
    AppTimer(APP_TIMER_RESET);
    AppTimer(APP_TIMER_STOP);
    Pass(10.0);
    AppTimer(APP_TIMER_RESET);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 0.0);
    Pass(0.25);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 0.25);
    EXPECT_DOUBLE_EQ(GetFrameDelta(), 0.25);
}

TEST_F(AppTimerTest, UnknownCommandsAreRejectedWithoutEffect) {
    AppTimer(APP_TIMER_RESET);
    Pass(1.0);
    int readsBefore = fake.counterReads;
    for (int32_t command : {-1, 7, 100, INT32_MIN, INT32_MAX})
        EXPECT_EQ(AppTimer(command), -1.0) << command;
    EXPECT_EQ(fake.counterReads, readsBefore);
    EXPECT_DOUBLE_EQ(GetFrameDelta(), 1.0);
}

TEST_F(AppTimerTest, MillisecondFallbackWithoutACounter) {
    fake.frequency = 0;
    fake.milliseconds = 20000;
    SetTimerClock(&fakeClock);  // forget the frequency asked before
    AppTimer(APP_TIMER_RESET);
    fake.milliseconds += 1500;
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 1.5);
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_ABSOLUTE_TIME), 21.5);
    AppTimer(APP_TIMER_STOP);
    AppTimer(APP_TIMER_ADVANCE);
    fake.milliseconds += 700;
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 1.6);
    EXPECT_EQ(fake.counterReads, 0);
}

// The 32-bit millisecond clock wraps after about 49.7 days; intervals across the wrap stay right.
TEST_F(AppTimerTest, MillisecondFallbackAcrossTheWrap) {
    fake.frequency = 0;
    fake.milliseconds = 0xFFFFFF00u;
    SetTimerClock(&fakeClock);
    AppTimer(APP_TIMER_RESET);
    fake.milliseconds = 0x100u;
    EXPECT_DOUBLE_EQ(GetFrameDelta(), 0.512);
    fake.milliseconds = 0x300u;
    EXPECT_DOUBLE_EQ(AppTimer(APP_TIMER_APP_TIME), 1.024);
}
