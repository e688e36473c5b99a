// The generator against the standard library's MT19937 for several seeds and reseeds, the integer
// and float ranges (bounds, swapped and equal bounds, no draw for empty ranges), and the float
// rounding at the top of a range.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "ardelix/time.h"
#include "input/random_scale.h"

TEST(Random, FirstOutputForSeed5489) {
    SeedRandom(5489u);
    EXPECT_EQ(RandomBits(), 3499211612u);
}

TEST(Random, MatchesStdMt19937AcrossSeedsAndReseeds) {
    for (uint32_t seed : {0u, 1u, 5489u, 19650218u, 0x9E3779B9u, 0xFFFFFFFFu}) {
        SeedRandom(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(RandomBits(), reference()) << "seed " << seed << " draw " << i;
    }
    // Reseeding part-way through a block starts the sequence over.
    SeedRandom(42u);
    for (int i = 0; i < 700; ++i)
        RandomBits();
    SeedRandom(42u);
    std::mt19937 reference(42u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(RandomBits(), reference()) << "after reseed, draw " << i;
}

TEST(Random, UnitIsTheDrawOver2To32) {
    SeedRandom(7u);
    std::mt19937 reference(7u);
    for (int i = 0; i < 1000; ++i) {
        double unit = RandomUnit();
        ASSERT_EQ(unit, reference() / 4294967296.0);
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
    }
}

// Empty ranges return their value and leave the sequence where it was.
TEST(Random, EmptyRangesDrawNothing) {
    struct Case {
        const char* what;
        std::function<bool()> returnsExpected;
    };
    const Case cases[] = {
        {"RandomBelow(0)", [] { return RandomBelow(0) == 0; }},
        {"RandomFloat(0)", [] { return RandomFloat(0.0f) == 0.0f; }},
        {"RandomInt(5, 5)", [] { return RandomInt(5, 5) == 5; }},
        {"RandomInt(-9, -9)", [] { return RandomInt(-9, -9) == -9; }},
        {"RandomFloatRange(2, 2)", [] { return RandomFloatRange(2.5f, 2.5f) == 2.5f; }},
    };
    for (const Case& c : cases) {
        SeedRandom(99u);
        std::mt19937 reference(99u);
        EXPECT_TRUE(c.returnsExpected()) << c.what;
        EXPECT_EQ(RandomBits(), reference()) << c.what << " drew a number";
    }
}

TEST(Random, RandomIntCoversItsRangeWithoutTheUpperBound) {
    struct Range {
        int32_t lo, hi, low, high;  // arguments, then the expected smallest and largest results
    };
    const Range ranges[] = {
        {0, 8, 0, 7}, {8, 0, 0, 7}, {-3, 2, -3, 1}, {-1, 0, -1, -1}, {100, 98, 98, 99}};
    for (const Range& r : ranges) {
        SeedRandom(1234u);
        std::set<int32_t> seen;
        for (int i = 0; i < 4000; ++i) {
            int32_t value = RandomInt(r.lo, r.hi);
            ASSERT_GE(value, r.low) << r.lo << ", " << r.hi;
            ASSERT_LE(value, r.high) << r.lo << ", " << r.hi;
            seen.insert(value);
        }
        EXPECT_EQ(static_cast<int32_t>(seen.size()), r.high - r.low + 1) << r.lo << ", " << r.hi;
    }
}

TEST(Random, SwappedBoundsGiveTheSameSequence) {
    SeedRandom(555u);
    std::vector<int32_t> forward;
    for (int i = 0; i < 200; ++i)
        forward.push_back(RandomInt(0, 8));
    SeedRandom(555u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(RandomInt(8, 0), forward[i]);
}

// The span of the widest range does not fit an int32; the modulo is taken on unsigned values.
TEST(Random, RandomIntAcrossTheWholeInt32Range) {
    SeedRandom(3u);
    std::mt19937 reference(3u);
    for (int i = 0; i < 2000; ++i) {
        int64_t expected = int64_t(INT32_MIN) + reference() % 0xFFFFFFFFu;
        ASSERT_EQ(RandomInt(INT32_MIN, INT32_MAX), expected);
    }
}

TEST(Random, RandomBelowStaysBelow) {
    SeedRandom(8u);
    for (uint32_t n : {1u, 2u, 7u, 1000u, 0xFFFFFFFFu}) {
        for (int i = 0; i < 1000; ++i)
            ASSERT_LT(RandomBelow(n), n);
    }
}

TEST(Random, FloatRangesIncludeTheLowerBoundOnly) {
    SeedRandom(11u);
    for (int i = 0; i < 20000; ++i) {
        float a = RandomFloat(3.0f);
        ASSERT_GE(a, 0.0f);
        ASSERT_LT(a, 3.0f);
        float b = RandomFloat(-2.0f);
        ASSERT_LE(b, 0.0f);
        ASSERT_GT(b, -2.0f);
        float c = RandomFloatRange(5.0f, -5.0f);
        ASSERT_GE(c, -5.0f);
        ASSERT_LT(c, 5.0f);
    }
}

// The largest unit the generator yields, (2^32 - 1) / 2^32, rounds to 1.0f in single precision;
// the scaled value must still stay short of the upper bound.
TEST(Random, LargestUnitStaysBelowTheUpperBound) {
    const double largestUnit = 4294967295.0 / 4294967296.0;
    ASSERT_EQ(static_cast<float>(largestUnit), 1.0f);
    struct Bounds {
        float lo, hi;
    };
    for (Bounds b : {Bounds{0.0f, 1.0f}, Bounds{0.0f, -1.0f}, Bounds{-5.0f, 5.0f},
                     Bounds{1.0f, 1.0000001f}, Bounds{0.0f, 3.4e38f}}) {
        float top = ScaleUnitToRange(largestUnit, b.lo, b.hi);
        EXPECT_NE(top, b.hi) << b.lo << " .. " << b.hi;
        EXPECT_EQ(ScaleUnitToRange(0.0, b.lo, b.hi), b.lo);
        if (b.lo < b.hi) {
            EXPECT_LT(top, b.hi);
            EXPECT_GE(top, b.lo);
        } else {
            EXPECT_GT(top, b.hi);
            EXPECT_LE(top, b.lo);
        }
    }
}
