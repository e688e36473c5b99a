// The sleeping frame wait against a simulated clock: it never lets a frame through before 1/60 s
// has been measured, sleeps the bulk of the wait and spins only the last milliseconds, also when
// sleeps wake late, and does not wait at all once a frame took longer than 1/60 s.
#include <gtest/gtest.h>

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
    const double lateness;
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
        for (int i = 0; i < 10; ++i) {
            const double frameStart = clock.now;
            const double sleptBefore = clock.slept;
            clock.now += c.work;
            WaitForFrame(accumulator, clock);
            const double length = clock.now - frameStart;
            EXPECT_GE(length, frame - 1e-6) << "frame " << i;
            EXPECT_LE(length, frame + 2e-5) << "frame " << i << " let through late";
            const double slept = clock.slept - sleptBefore;
            const double spun = length - c.work - slept;
            EXPECT_LE(spun, SPIN_SECONDS + 0.001 + 1e-5) << "frame " << i;
            EXPECT_GE(slept, frame - c.work - SPIN_SECONDS - 0.001 - 1e-5) << "frame " << i;
            EXPECT_EQ(accumulator, 0.0f);
        }
        for (uint32_t ms : clock.sleeps)
            EXPECT_GE(ms, 1u);
    }
}

TEST(FrameWait, SleepWakingPastTheDeadlineEndsTheWaitAtOnce) {
    FakeClock clock(0.006);
    float accumulator = 0.0f;
    clock.now += 0.001;
    WaitForFrame(accumulator, clock);
    ASSERT_EQ(clock.sleeps.size(), 1u);
    EXPECT_GE(clock.now, double(FRAME_TIME));
    // Woken after the deadline: one clock read sees it, no second sleep and no spinning.
    EXPECT_LE(clock.now - (0.001 + clock.sleeps[0] / 1000.0 + 0.006), 3 * FakeClock::kReadCost);
}

TEST(FrameWait, OverlongFrameIsNotDelayed) {
    FakeClock clock(0.0);
    float accumulator = 0.0f;
    clock.now += 0.025;
    WaitForFrame(accumulator, clock);
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(clock.reads, 1);
    EXPECT_EQ(accumulator, 0.0f);
}

TEST(FrameWait, CountsTimeFromThePreviousWaitsEnd) {
    // Time that passed before the first wait belongs to the first frame, as with the spin wait:
    // the accumulator starts the frame at 0 and the clock's first delta includes it.
    FakeClock clock(0.0);
    float accumulator = 0.0f;
    clock.now += 0.010;
    WaitForFrame(accumulator, clock);
    EXPECT_NEAR(clock.now, double(FRAME_TIME), 2e-5);
    const double firstEnd = clock.now;
    WaitForFrame(accumulator, clock);
    EXPECT_GE(clock.now - firstEnd, double(FRAME_TIME) - 1e-6);
    EXPECT_NEAR(clock.now - firstEnd, double(FRAME_TIME), 2e-5);
}

}  // namespace
