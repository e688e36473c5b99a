// Rectangle intersection and the pixel-test plan (see collision_math.h). Sums are taken in 64 bits
// so that rectangles near the int32 limits cannot overflow.
#include "images/collision_math.h"

#include <cmath>

namespace {

bool Within(int64_t v, int64_t low, int64_t high) {
    return v >= low && v <= high;
}

// Overlap of [p1, p1 + s1] and [p2, p2 + s2] in each span's own coordinates.
struct AxisOverlap {
    int32_t startA;
    int32_t startB;
    int32_t length;
};

AxisOverlap OverlapOnAxis(int32_t p1, int32_t s1, int32_t p2, int32_t s2) {
    const int64_t end1 = int64_t{p1} + s1, end2 = int64_t{p2} + s2;
    if (p1 > p2) {
        return {0, static_cast<int32_t>(int64_t{p1} - p2),
                static_cast<int32_t>(end1 < end2 ? s1 : end2 - p1)};
    }
    return {static_cast<int32_t>(int64_t{p2} - p1), 0,
            static_cast<int32_t>(end2 < end1 ? s2 : end1 - p2)};
}

// Compared as floats before converting, so a tiny scale cannot overflow the conversion.
int32_t ToTexel(int32_t drawPixel, float scale, int32_t limit) {
    const float t = static_cast<float>(drawPixel) / scale;
    if (!(t < static_cast<float>(limit))) return limit;
    return t < 0.0f ? 0 : static_cast<int32_t>(t);
}

TexelRect MapToTexels(const AxisOverlap& x, const AxisOverlap& y, bool forA, float scaleX,
                      float scaleY, int32_t limitW, int32_t limitH) {
    const int32_t left = forA ? x.startA : x.startB;
    const int32_t top = forA ? y.startA : y.startB;
    TexelRect r;
    r.left = ToTexel(left, scaleX, limitW);
    r.right = ToTexel(left + x.length, scaleX, limitW);
    r.top = ToTexel(top, scaleY, limitH);
    r.bottom = ToTexel(top + y.length, scaleY, limitH);
    return r;
}

bool UsableScale(float s) {
    return std::isfinite(s) && s > 0.0f;
}

}  // namespace

bool RectanglesIntersect(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2,
                         int32_t w2, int32_t h2) {
    const int64_t r1 = int64_t{x1} + w1, b1 = int64_t{y1} + h1;
    const int64_t r2 = int64_t{x2} + w2, b2 = int64_t{y2} + h2;
    // The seven cases in this order; for non-negative sizes together they are the closed-interval
    // overlap test, and for negative sizes they keep the behaviour callers have always seen.
    if ((Within(x1, x2, r2) || Within(r1, x2, r2)) && (Within(y1, y2, b2) || Within(b1, y2, b2)))
        return true;
    if (x1 < x2 && r2 < r1 && y1 < y2 && b2 < b1) return true;
    if (x1 > x2 && r1 < r2 && y1 > y2 && b1 < b2) return true;
    if (x1 > x2 && r1 < r2 && b1 >= y2 && y1 <= b2) return true;
    if (x2 > x1 && r2 < r1 && b2 >= y1 && y2 <= b1) return true;
    if (y1 > y2 && b1 < b2 && r1 >= x2 && x1 <= r2) return true;
    if (y2 > y1 && b2 < b1 && r2 >= x1 && x2 <= r1) return true;
    return false;
}

PixelOverlapPlan PlanPixelOverlap(const PlacedFrame& a, int32_t texelLimitWidthA,
                                  int32_t texelLimitHeightA, const PlacedFrame& b,
                                  int32_t texelLimitWidthB, int32_t texelLimitHeightB) {
    PixelOverlapPlan plan;
    if (!UsableScale(a.scaleX) || !UsableScale(a.scaleY) || !UsableScale(b.scaleX) ||
        !UsableScale(b.scaleY)) {
        return plan;
    }
    if (!RectanglesIntersect(a.left, a.top, a.width, a.height, b.left, b.top, b.width, b.height))
        return plan;
    const AxisOverlap x = OverlapOnAxis(a.left, a.width, b.left, b.width);
    const AxisOverlap y = OverlapOnAxis(a.top, a.height, b.top, b.height);
    plan.overlapWidth = x.length;
    plan.overlapHeight = y.length;
    plan.texelsA = MapToTexels(x, y, true, a.scaleX, a.scaleY, texelLimitWidthA, texelLimitHeightA);
    plan.texelsB =
        MapToTexels(x, y, false, b.scaleX, b.scaleY, texelLimitWidthB, texelLimitHeightB);
    plan.worthScanning = plan.overlapWidth > 1 && plan.overlapHeight > 1 &&
                         plan.texelsA.Width() > 1 && plan.texelsA.Height() > 1 &&
                         plan.texelsB.Width() > 1 && plan.texelsB.Height() > 1;
    return plan;
}
