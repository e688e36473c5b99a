// Platform-free arithmetic of the collision tests: the rectangle test (edges and corners that
// touch count as intersecting) and the plan and scan of the pixel-exact test, which maps the
// overlap of two placed frames into each frame's texels through its scale factors.
#pragma once

#include <cstdint>

// True when the closed rectangles (x, y) .. (x + w, y + h) have a common point.
bool RectanglesIntersect(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2,
                         int32_t w2, int32_t h2);

// A frame as placed for a pixel test: its top-left after the handle point is applied, its draw
// size (truncated) and its scale (draw size relative to the texture's native size).
struct PlacedFrame {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// Texel rectangle of one frame that the overlap covers: right and bottom exclusive.
struct TexelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// What the pixel test must look at: the overlap size in draw pixels and the texel rectangle of
// each frame. `worthScanning` is false when the boxes miss each other, when the overlap is a single
// row or column (such overlaps never count) or when a scale factor is unusable.
struct PixelOverlapPlan {
    bool worthScanning = false;
    int32_t overlapWidth = 0;
    int32_t overlapHeight = 0;
    TexelRect texelsA;
    TexelRect texelsB;
};

// texelLimit* is the size of each frame's texture: texel rectangles are cut to it, so a scale that
// no longer matches the texture (ScaleImageSize replaces the factors) cannot reach outside it.
PixelOverlapPlan PlanPixelOverlap(const PlacedFrame& a, int32_t texelLimitWidthA,
                                  int32_t texelLimitHeightA, const PlacedFrame& b,
                                  int32_t texelLimitWidthB, int32_t texelLimitHeightB);

// Walks the overlap in draw pixels, samples each frame's texel (row and column relative to its
// texel rectangle) and reports whether some pixel is non-transparent in both. `opaqueA(row, col)`
// and `opaqueB(row, col)` are only called inside their texel rectangles.
template <typename OpaqueA, typename OpaqueB>
bool ScanPixelOverlap(const PixelOverlapPlan& plan, float scaleXA, float scaleYA, float scaleXB,
                      float scaleYB, OpaqueA opaqueA, OpaqueB opaqueB) {
    if (!plan.worthScanning) return false;
    const int32_t nAW = plan.texelsA.Width(), nAH = plan.texelsA.Height();
    const int32_t nBW = plan.texelsB.Width(), nBH = plan.texelsB.Height();
    // Texel indices are compared as floats before converting, so tiny scales cannot overflow.
    for (int32_t r = 0; r < plan.overlapHeight; ++r) {
        const float ra = static_cast<float>(r) / scaleYA, rb = static_cast<float>(r) / scaleYB;
        if (!(ra < static_cast<float>(nAH)) || !(rb < static_cast<float>(nBH))) continue;
        for (int32_t c = 0; c < plan.overlapWidth; ++c) {
            const float ca = static_cast<float>(c) / scaleXA, cb = static_cast<float>(c) / scaleXB;
            if (!(ca < static_cast<float>(nAW)) || !(cb < static_cast<float>(nBW))) continue;
            if (opaqueA(static_cast<int32_t>(ra), static_cast<int32_t>(ca)) &&
                opaqueB(static_cast<int32_t>(rb), static_cast<int32_t>(cb))) {
                return true;
            }
        }
    }
    return false;
}
