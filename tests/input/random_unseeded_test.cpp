// A draw before any SeedRandom call behaves as if the generator had been seeded with 5489.
#include <gtest/gtest.h>

#include <random>

#include "ardelix/time.h"

TEST(RandomUnseeded, FirstDrawsFollowTheDefaultSeed) {
    std::mt19937 reference(5489u);
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(RandomBits(), reference()) << "draw " << i;
}
