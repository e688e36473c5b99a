// The sleeping frame wait against a simulated clock: it never lets a frame through before 1/60 s
// has been measured, sleeps the bulk of the wait and spins only the last moment, as long as sleeps
// have been waking late, and does not wait at all once a frame took longer than 1/60 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pacing/frame_wait.h"

namespace {

// Simulated time: every clock read costs a microsecond (so spinning advances time as it does on
// a real machine) and every sleep lasts what was asked plus a configurable lateness.
class FakeClock : public FrameClock {
public:
    explicit FakeClock(double lateness) : lateness(lateness) {}

    double ElapsedSeconds() override {
        now += kReadCost;
        const double delta = now - lastRead;
        lastRead = now;
        ++reads;
        return delta;
    }
    void SleepMilliseconds(uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        now += milliseconds / 1000.0 + lateness;
        slept += milliseconds / 1000.0 + lateness;
    }

    static constexpr double kReadCost = 1e-6;
    double lateness;
    double now = 0.0;
    double lastRead = 0.0;
    double slept = 0.0;
    int reads = 0;
    std::vector<uint32_t> sleeps;
};

struct WaitCase {
    const char* what;
    double work;      // time the frame takes before its wait
    double lateness;  // how late every sleep wakes
};

TEST(FrameWait, NeverEarlySleepsTheBulkSpinsTheRest) {
    const WaitCase cases[] = {
        {"idle frame, exact sleeps", 0.0005, 0.0},
        {"idle frame, sleeps a tick late", 0.0005, 0.0009},
        {"half the frame drawing", 0.008, 0.0003},
        {"little time left", 0.0135, 0.0},
    };
    const double frame = double(FRAME_TIME);
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock(c.lateness);
        float accumulator = 0.0f;
        SleepLateness lateness;
        for (int i = 0; i < 10; ++i) {
            const double frameStart = clock.now;
            const double sleptBefore = clock.slept;
            clock.now += c.work;
            WaitForFrame(accumulator, clock, lateness);
            const double length = clock.now - frameStart;
            EXPECT_GE(length, frame - 1e-6) << "frame " << i;
            EXPECT_LE(length, frame + 2e-5) << "frame " << i << " let through late";
            const double slept = clock.slept - sleptBefore;
            const double spun = length - c.work - slept;
            EXPECT_LE(spun, MAX_SPIN_SECONDS + 0.001 + 1e-5) << "frame " << i;
            EXPECT_GE(slept, frame - c.work - MAX_SPIN_SECONDS - 0.001 - 1e-5) << "frame " << i;
            EXPECT_EQ(accumulator, 0.0f);
        }
        for (uint32_t ms : clock.sleeps)
            EXPECT_GE(ms, 1u);
    }
}

// Where sleeps wake on time the spin shrinks to its least within about a second; when they start
// waking late, at most one frame is let through late before the margin covers the lateness, and
// it comes down again only gradually.
TEST(FrameWait, SpinFollowsHowLateSleepsWake) {
    const double frame = double(FRAME_TIME);
    FakeClock clock(0.0);
    float accumulator = 0.0f;
    SleepLateness lateness;
    auto runFrames = [&](int count, double* longestSpin, int* lateFrames) {
        *longestSpin = 0.0;
        *lateFrames = 0;
        for (int i = 0; i < count; ++i) {
            const double frameStart = clock.now;
            const double sleptBefore = clock.slept;
            // Work that varies over a millisecond, so that the last sleep ends at every point
            // of the millisecond before the deadline.
            const double work = 0.0005 + 0.00013 * (i % 8);
            clock.now += work;
            WaitForFrame(accumulator, clock, lateness);
            const double length = clock.now - frameStart;
            ASSERT_GE(length, frame - 1e-6);
            if (length > frame + 2e-5) ++*lateFrames;
            *longestSpin = std::max(*longestSpin, length - work - (clock.slept - sleptBefore));
        }
    };
    double longestSpin;
    int lateFrames;
    runFrames(60, &longestSpin, &lateFrames);  // learning
    EXPECT_EQ(lateFrames, 0);
    runFrames(60, &longestSpin, &lateFrames);
    EXPECT_EQ(lateFrames, 0);
    EXPECT_LE(longestSpin, MIN_SPIN_SECONDS + 0.001 + 1e-5);

    clock.lateness = 0.0009;
    runFrames(60, &longestSpin, &lateFrames);
    EXPECT_LE(lateFrames, 1);
    runFrames(60, &longestSpin, &lateFrames);
    EXPECT_EQ(lateFrames, 0);

    // Back to punctual sleeps: the margin stays up for a while, so one odd wake does not make
    // every later frame late, then shrinks again.
    clock.lateness = 0.0;
    const double marginAfterLateness = lateness.SpinSeconds();
    runFrames(10, &longestSpin, &lateFrames);
    EXPECT_GT(lateness.SpinSeconds(), MIN_SPIN_SECONDS);
    EXPECT_LE(lateness.SpinSeconds(), marginAfterLateness);
    runFrames(120, &longestSpin, &lateFrames);
    EXPECT_EQ(lateness.SpinSeconds(), MIN_SPIN_SECONDS);
}

TEST(FrameWait, SleepWakingPastTheDeadlineEndsTheWaitAtOnce) {
    FakeClock clock(0.006);
    float accumulator = 0.0f;
    SleepLateness lateness;
    clock.now += 0.001;
    WaitForFrame(accumulator, clock, lateness);
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_GE(clock.now, double(FRAME_TIME));
    // Woken after the deadline: one clock read sees it, no second sleep and no spinning.
    EXPECT_LE(clock.now - (0.001 + clock.sleeps[0] / 1000.0 + 0.006), 3 * FakeClock::kReadCost);
}

TEST(FrameWait, OverlongFrameIsNotDelayed) {
    FakeClock clock(0.0);
    float accumulator = 0.0f;
    SleepLateness lateness;
    clock.now += 0.025;
    WaitForFrame(accumulator, clock, lateness);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(clock.reads, 1);
    EXPECT_EQ(accumulator, 0.0f);
}

TEST(FrameWait, CountsTimeFromThePreviousWaitsEnd) {
    // Time that passed before the first wait belongs to the first frame, as with the spin wait:
    // the accumulator starts the frame at 0 and the clock's first delta includes it.
    FakeClock clock(0.0);
    float accumulator = 0.0f;
    SleepLateness lateness;
    clock.now += 0.010;
    WaitForFrame(accumulator, clock, lateness);
    EXPECT_NEAR(clock.now, double(FRAME_TIME), 2e-5);
    const double firstEnd = clock.now;
    WaitForFrame(accumulator, clock, lateness);
    EXPECT_GE(clock.now - firstEnd, double(FRAME_TIME) - 1e-6);
    EXPECT_NEAR(clock.now - firstEnd, double(FRAME_TIME), 2e-5);
}

}  // namespace
