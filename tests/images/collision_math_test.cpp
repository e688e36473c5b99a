// The collision arithmetic without a device: the rectangle test (touching counts, the seven
// historical cases for negative sizes), and the pixel-test plan and scan over synthetic alpha
// grids, including one- versus two-column overlaps, transparent texels and scaled frames.
#include <gtest/gtest.h>

#include <vector>

#include "images/collision_math.h"

namespace {

struct RectCase {
    int32_t x1, y1, w1, h1, x2, y2, w2, h2;
    bool expected;
};

TEST(RectanglesIntersect, ClosedIntervalsForNonNegativeSizes) {
    const RectCase cases[] = {
        {0, 0, 10, 10, 10, 0, 5, 5, true},    // shared vertical edge
        {0, 0, 10, 10, 11, 0, 5, 5, false},   // one pixel gap
        {0, 0, 10, 10, 10, 10, 5, 5, true},   // shared corner
        {0, 0, 10, 10, 0, 11, 10, 5, false},  // below
        {0, 0, 10, 10, 2, 2, 3, 3, true},     // second inside first
        {2, 2, 3, 3, 0, 0, 10, 10, true},     // first inside second
        {0, 4, 20, 2, 8, 0, 2, 20, true},     // a cross: no corner of either lies in the other
        {8, 0, 2, 20, 0, 4, 20, 2, true},     // the same cross the other way round
        {-5, -5, 4, 4, 0, 0, 4, 4, false},    // negative positions apart
        {-5, -5, 5, 5, 0, 0, 4, 4, true},     // reaching the origin corner
        {0, 0, 0, 0, 0, 0, 0, 0, true},       // two points in one place
    };
    for (const RectCase& c : cases) {
        EXPECT_EQ(RectanglesIntersect(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.expected)
            << c.x1 << "," << c.y1 << " " << c.w1 << "x" << c.h1 << " vs " << c.x2 << "," << c.y2
            << " " << c.w2 << "x" << c.h2;
        // The result never depends on the order of the two rectangles.
        EXPECT_EQ(RectanglesIntersect(c.x2, c.y2, c.w2, c.h2, c.x1, c.y1, c.w1, c.h1), c.expected);
    }
}

TEST(RectanglesIntersect, ExtremeCoordinatesDoNotOverflow) {
    EXPECT_FALSE(RectanglesIntersect(INT32_MAX - 5, 0, 10, 10, INT32_MIN, 0, 10, 10));
    EXPECT_TRUE(RectanglesIntersect(INT32_MAX - 5, 0, 10, 10, INT32_MAX - 1, 0, 10, 10));
}

TEST(RectanglesIntersect, NegativeSizesFollowTheSevenCases) {
    // A negative width puts the right edge left of x: the tests then look at both edges.
    EXPECT_TRUE(
        RectanglesIntersect(10, 0, -5, 10, 5, 0, 1, 10));  // the right edge x = 5 lies in 5..6
    EXPECT_FALSE(RectanglesIntersect(10, 0, -5, 10, 0, 0, 2, 10));  // 0..2 holds neither 10 nor 5
}

// A grid of alpha values addressed [row][column].
using AlphaGrid = std::vector<std::vector<int>>;

AlphaGrid Grid(int width, int height, int alpha) {
    return AlphaGrid(height, std::vector<int>(width, alpha));
}

bool Scan(const PlacedFrame& a, const AlphaGrid& gridA, const PlacedFrame& b,
          const AlphaGrid& gridB) {
    const int32_t wA = static_cast<int32_t>(gridA[0].size()),
                  hA = static_cast<int32_t>(gridA.size());
    const int32_t wB = static_cast<int32_t>(gridB[0].size()),
                  hB = static_cast<int32_t>(gridB.size());
    const PixelOverlapPlan plan = PlanPixelOverlap(a, wA, hA, b, wB, hB);
    return ScanPixelOverlap(
        plan, a.scaleX, a.scaleY, b.scaleX, b.scaleY,
        [&](int32_t r, int32_t c) {
            EXPECT_LT(plan.texelsA.top + r, hA);
            EXPECT_LT(plan.texelsA.left + c, wA);
            return gridA.at(plan.texelsA.top + r).at(plan.texelsA.left + c) != 0;
        },
        [&](int32_t r, int32_t c) {
            EXPECT_LT(plan.texelsB.top + r, hB);
            EXPECT_LT(plan.texelsB.left + c, wB);
            return gridB.at(plan.texelsB.top + r).at(plan.texelsB.left + c) != 0;
        });
}

PlacedFrame At(int32_t left, int32_t top, int32_t size, float scale = 1.0f) {
    return PlacedFrame{left, top, size, size, scale, scale};
}

struct OverlapCase {
    const char* name;
    int32_t bLeft, bTop;
    bool expected;
};

TEST(PixelOverlap, OpaqueSquaresByOverlapWidth) {
    // Two opaque 16 x 16 frames; the first covers pixels 0..15, the second is placed as listed.
    const OverlapCase cases[] = {
        {"apart", 20, 0, false},
        {"boxes touch, no common pixel", 16, 0, false},
        {"one common column", 15, 0, false},
        {"two common columns", 14, 0, true},
        {"one common row", 0, 15, false},
        {"two common rows", 0, 14, true},
        {"one common pixel", 15, 15, false},
        {"two by two corner", 14, 14, true},
        {"same place", 0, 0, true},
        {"from the left, two columns", -14, 3, true},
        {"from above, one row", 3, -15, false},
    };
    const AlphaGrid solid = Grid(16, 16, 255);
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(Scan(At(0, 0, 16), solid, At(c.bLeft, c.bTop, 16), solid), c.expected) << c.name;
    }
}

TEST(PixelOverlap, TransparentTexelsNeverCollide) {
    AlphaGrid ring = Grid(16, 16, 255);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            ring[y][x] = 0;  // a transparent hole in the middle
    AlphaGrid dot = Grid(4, 4, 255);
    EXPECT_FALSE(Scan(At(0, 0, 16), ring, At(6, 6, 4), dot)) << "inside the hole";
    EXPECT_TRUE(Scan(At(0, 0, 16), ring, At(2, 6, 4), dot)) << "over the ring";
    const AlphaGrid clear = Grid(16, 16, 0);
    EXPECT_FALSE(Scan(At(0, 0, 16), clear, At(0, 0, 16), Grid(16, 16, 255)))
        << "boxes overlap, first transparent";
    EXPECT_FALSE(Scan(At(0, 0, 16), Grid(16, 16, 255), At(0, 0, 16), clear))
        << "second transparent";
}

TEST(PixelOverlap, ScaledFramesAreSampledThroughTheirScale) {
    // An 8 x 8 texture drawn at 16 x 16 (scale 2) whose only opaque texel is (7, 7): it covers draw
    // pixels 14..15 of the frame, so only a partner reaching into that corner collides.
    AlphaGrid corner = Grid(8, 8, 0);
    corner[7][7] = 255;
    PlacedFrame big{0, 0, 16, 16, 2.0f, 2.0f};
    const AlphaGrid solid = Grid(4, 4, 255);
    EXPECT_TRUE(Scan(big, corner, At(13, 13, 4), solid));
    EXPECT_FALSE(Scan(big, corner, At(0, 0, 4), solid));
    EXPECT_FALSE(Scan(big, corner, At(10, 10, 3), solid))
        << "ends at draw pixel 13, before the opaque texel";
}

TEST(PixelOverlap, PlanStaysInsideTexturesWhatEverTheScale) {
    // ScaleImageSize replaces the factors, so a draw size can claim more texels than exist.
    const AlphaGrid solid = Grid(8, 8, 255);
    PlacedFrame claimed{0, 0, 64, 64, 0.5f, 0.5f};  // would map to 128 texels
    const PixelOverlapPlan plan = PlanPixelOverlap(claimed, 8, 8, At(0, 0, 64), 8, 8);
    EXPECT_LE(plan.texelsA.right, 8);
    EXPECT_LE(plan.texelsA.bottom, 8);
    EXPECT_TRUE(Scan(claimed, solid, At(0, 0, 8), solid));
}

TEST(PixelOverlap, UnusableScalesGiveNoCollision) {
    const AlphaGrid solid = Grid(8, 8, 255);
    const float scales[] = {0.0f, -1.0f, 1e-30f};
    for (float s : scales) {
        PlacedFrame odd{0, 0, 8, 8, s, s};
        const PixelOverlapPlan plan = PlanPixelOverlap(odd, 8, 8, At(0, 0, 8), 8, 8);
        if (s <= 0.0f) {
            EXPECT_FALSE(plan.worthScanning) << s;
        }
        // A tiny positive scale maps every draw pixel beyond the texture: nothing to sample.
        EXPECT_LE(plan.texelsA.right, 8) << s;
        EXPECT_EQ(Scan(odd, solid, At(0, 0, 8), solid), s > 0.0f && plan.worthScanning) << s;
    }
}

}  // namespace
