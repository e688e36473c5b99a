// See immediate_math.h.
#include "scene3d/immediate_math.h"

#include <cmath>

// Does the number work behind the immediate draws: vertex counts per primitive type, packing of
// screen points, projection and the billboard matrix. The functions share no state and can be
// called in any order.
int64_t VerticesNeeded(int32_t primitiveType, int32_t primitiveCount) {
    if (primitiveCount < 0) return -1;
    const int64_t p = primitiveCount;
    // Must precede the strip and fan cases, whose formulas would ask for 1 or 2 vertices for an
    // empty run.
    if (p == 0) return 0;
    switch (primitiveType) {
        case 1:
            return p;
        case 2:
            return 2 * p;
        case 3:
            return p + 1;
        case 4:
            return 3 * p;
        case 5:
        case 6:
            return p + 2;
        default:
            return -1;
    }
}

namespace {

int32_t TowardZero(float v) {
    if (std::isnan(v)) return 0;
    // Out-of-range values are caught first because converting them to an integer is undefined in
    // C++.
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

int64_t PackScreenPoint(float x, float y) {
    // Going through uint32_t stops sign extension: an x of -1 would otherwise fill the upper half
    // and destroy y. For (3.9, 2) the result is 3 + 2 * 2^32 = 8589934595.
    const uint64_t low = static_cast<uint32_t>(TowardZero(x));
    const uint64_t high = static_cast<uint32_t>(TowardZero(y));
    return static_cast<int64_t>(low | (high << 32));
}

void ProjectPoint(Vec3 world, const Mat4& view, const Mat4& projection, float viewportX,
                  float viewportY, float viewportWidth, float viewportHeight, float* screenX,
                  float* screenY) {
    const Vec3 ndc = TransformCoord(world, Multiply(view, projection));
    *screenX = viewportX + (1.0f + ndc.x) * viewportWidth * 0.5f;
    *screenY = viewportY + (1.0f - ndc.y) * viewportHeight * 0.5f;
}

Mat4 BillboardMatrix(const Mat4& cameraWorld, Vec3 position) {
    Mat4 m = cameraWorld;
    m.m[3][0] = position.x;
    m.m[3][1] = position.y;
    m.m[3][2] = position.z;
    m.m[3][3] = 1.0f;
    return m;
}
