// Movie pacing with a clock the test sets: the first advance starts the clock, frames follow the
// milliseconds played, passing the end wraps once, and a pause longer than the whole movie
// restarts it instead of wrapping at every later advance.
#include <gtest/gtest.h>

#include "media/movie_pacing.h"

namespace {

TEST(MoviePacing, ThreeFramesOfHundredMilliseconds) {
    MoviePace pace;
    const uint32_t start = 5000;
    EXPECT_TRUE(StepMoviePace(pace, start, 100, 3));
    EXPECT_EQ(pace.frameIndex, 0u);
    const struct {
        uint32_t at;
        bool result;
        uint32_t frame;
    } steps[] = {{50, true, 0},   {50, true, 0},  {150, true, 1}, {299, true, 2},
                 {305, false, 0}, {310, true, 0}, {410, true, 1}, {600, false, 0}};
    for (const auto& s : steps) {
        EXPECT_EQ(StepMoviePace(pace, start + s.at, 100, 3), s.result) << s.at;
        EXPECT_EQ(pace.frameIndex, s.frame) << s.at;
    }
}

TEST(MoviePacing, AdvanceAfterMoreThanAPassWrapsOnceWithTheRestCarried) {
    MoviePace pace;
    StepMoviePace(pace, 1000, 100, 3);
    EXPECT_FALSE(StepMoviePace(pace, 1350, 100, 3));
    EXPECT_EQ(pace.frameIndex, 0u);
    EXPECT_EQ(pace.elapsed, 50u) << "the part of the new pass already played";
    EXPECT_TRUE(StepMoviePace(pace, 1400, 100, 3));
    EXPECT_EQ(pace.frameIndex, 1u);
}

TEST(MoviePacing, LongPauseRestartsTheMovie) {
    MoviePace pace;
    StepMoviePace(pace, 1000, 100, 3);
    EXPECT_TRUE(StepMoviePace(pace, 1100, 100, 3));
    EXPECT_FALSE(StepMoviePace(pace, 1000000, 100, 3));
    EXPECT_LT(pace.elapsed, 300u);
    int falses = 0;
    for (uint32_t t = 1000000; t < 1000000 + 16 * 60; t += 16) {
        if (!StepMoviePace(pace, t + 16, 100, 3)) ++falses;
    }
    EXPECT_LE(falses, 4) << "the movie plays on: about one wrap per 300 ms";
    EXPECT_GE(falses, 2);
}

TEST(MoviePacing, ClockWrapAndDegenerateMovies) {
    MoviePace pace;
    StepMoviePace(pace, 0xFFFFFFF0u, 100, 3);
    EXPECT_TRUE(StepMoviePace(pace, 0x60, 100, 3));  // 0x70 ms later, across the clock's wrap
    EXPECT_EQ(pace.frameIndex, 1u);

    MoviePace empty;  // a GIF without images, or no frame time: no division by zero
    StepMoviePace(empty, 10, 0, 0);
    EXPECT_FALSE(StepMoviePace(empty, 20, 0, 0));
    EXPECT_EQ(empty.elapsed, 0u);
    MoviePace zeroTime;
    StepMoviePace(zeroTime, 10, 0, 5);
    EXPECT_TRUE(StepMoviePace(zeroTime, 13, 0, 5));
    EXPECT_EQ(zeroTime.frameIndex, 3u);
}

}  // namespace
