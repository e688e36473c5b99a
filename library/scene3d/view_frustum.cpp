// Frustum planes and the culling tests. Every test stops at the first plane that rejects, so
// plane order (and the sixth plane last) is part of the behaviour.
#include "scene3d/view_frustum.h"

#include <cmath>

namespace {

// Turns a view x projection product into six planes of unit normal whose positive side is inside,
// then measures points, spheres and boxes against them. The planes are built once by
// FrustumFromMatrices; the tests only read them and share no other state. Points and spheres are
// judged by plane distance directly, while cubes become boxes and boxes are judged by their eight
// corners. SegmentHitsTriangle stands apart and needs no frustum.
FramePlane Normalised(float a, float b, float c, float d) {
    const float length = std::sqrt(a * a + b * b + c * c);
    // The offset d is scaled along with the normal, so the plane stays where it was: (0, 0, 2, 4)
    // becomes (0, 0, 1, 2).
    const float k = 1.0f / length;
    return {a * k, b * k, c * k, d * k};
}

// Bit 0 of the index picks x, bit 1 y and bit 2 z, a set bit taking the maximum: corner 5 (binary
// 101) is maximum x, minimum y, maximum z.
void Corners(Vec3 minimum, Vec3 maximum, Vec3 (&corners)[8]) {
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                      (i & 4) ? maximum.z : minimum.z};
}

// 0 outside, 1 intersecting, 2 inside, judged by the eight corners.
int32_t ClassifyCorners(const ViewFrustum& frustum, const Vec3 (&corners)[8]) {
    bool allInside = true;
    for (const FramePlane& plane : frustum.planes) {
        int inside = 0;
        for (const Vec3& corner : corners)
            if (PlaneDistance(plane, corner) > 0.0f) ++inside;
        // One plane with no corner in front settles it. A box beyond the frustum but not wholly
        // behind any single plane still gets 1, so the error is towards drawing too much.
        if (inside == 0) return 0;
        if (inside != 8) allInside = false;
    }
    return allInside ? 2 : 1;
}

}  // namespace

ViewFrustum FrustumFromMatrices(const Mat4& view, const Mat4& projection) {
    // Points are row vectors, so a clip coordinate is the point times a column, and view has to
    // come first in the product.
    const Mat4 m = Multiply(view, projection);
    auto column = [&m](int k, int row) { return m.m[row][k]; };
    ViewFrustum f;
    // (C4 - C1), (C4 + C1), (C4 + C2), (C4 - C2), (C4 - C3), (C4 + C3)
    const int columns[6] = {0, 0, 1, 1, 2, 2};
    const float signs[6] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    for (int p = 0; p < 6; ++p) {
        float coefficient[4];
        for (int row = 0; row < 4; ++row)
            coefficient[row] = column(3, row) + signs[p] * column(columns[p], row);
        f.planes[p] = Normalised(coefficient[0], coefficient[1], coefficient[2], coefficient[3]);
    }
    return f;
}

float PlaneDistance(const FramePlane& plane, Vec3 point) {
    return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}

float SixthPlaneDistance(const ViewFrustum& frustum, Vec3 point) {
    return PlaneDistance(frustum.planes[5], point);
}

float PointFrustumDepth(const ViewFrustum& frustum, Vec3 point) {
    for (const FramePlane& plane : frustum.planes)
        if (PlaneDistance(plane, point) <= 0.0f) return 0.0f;
    return SixthPlaneDistance(frustum, point);
}

// A sphere that passes has a sixth-plane distance above -radius, so the sum stays positive and 0
// can mean culled: radius 2 at distance -1.5 gives 0.5.
float SphereFrustumDepth(const ViewFrustum& frustum, Vec3 centre, float radius) {
    for (const FramePlane& plane : frustum.planes)
        if (PlaneDistance(plane, centre) <= -radius) return 0.0f;
    return SixthPlaneDistance(frustum, centre) + radius;
}

bool CubeInFrustum(const ViewFrustum& frustum, Vec3 centre, float halfSize) {
    const Vec3 h{halfSize, halfSize, halfSize};
    return BoxInFrustum(frustum, centre - h, centre + h);
}

bool BoxInFrustum(const ViewFrustum& frustum, Vec3 minimum, Vec3 maximum) {
    return ClassifyBox(frustum, minimum, maximum) != 0;
}

int32_t ClassifySphere(const ViewFrustum& frustum, Vec3 centre, float radius) {
    bool allInside = true;
    for (const FramePlane& plane : frustum.planes) {
        const float distance = PlaneDistance(plane, centre);
        if (distance <= -radius) return 0;
        // A crossing does not end the loop, since a later plane may still reject. With radius 2,
        // distance 3 is in front, 2 crosses and -2 is outside.
        if (distance <= radius) allInside = false;
    }
    return allInside ? 2 : 1;
}

int32_t ClassifyCube(const ViewFrustum& frustum, Vec3 centre, float halfSize) {
    const Vec3 h{halfSize, halfSize, halfSize};
    return ClassifyBox(frustum, centre - h, centre + h);
}

int32_t ClassifyBox(const ViewFrustum& frustum, Vec3 minimum, Vec3 maximum) {
    Vec3 corners[8];
    Corners(minimum, maximum, corners);
    return ClassifyCorners(frustum, corners);
}

bool SegmentHitsTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 p, Vec3 q) {
    const Vec3 n = Normalize(Cross(c - a, b - a));
    const float d = -Dot(n, a);
    const float sp = Dot(n, p) + d, sq = Dot(n, q) + d;
    if (sp * sq >= 0.0f) return false;
    const Vec3 u = Normalize(q - p);
    const float nu = Dot(n, u);
    // The step along u is the distance of p divided by the rate of approach: distance 3 with nu
    // -0.6 moves 5 units from p.
    const Vec3 x = nu == 0.0f ? p : p + u * (-(Dot(n, p) + d) / nu);
    const Vec3 corners[3] = {a, b, c};
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const Vec3 e1 = corners[i] - x, e2 = corners[(i + 1) % 3] - x;
        // Clamped: a crossing on an edge has a cosine of -1 that rounding may push just past
        // it, which would lose that angle; a zero-length side still gives not-a-number.
        const float cosine = Dot(e1, e2) / (Length(e1) * Length(e2));
        const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine)));
        if (!std::isnan(angle)) sum += angle;
    }
    // From a point inside, the three sides span a full turn; from one outside they span less. The
    // factor leaves about 0.0006 radians for rounding.
    return sum > 0.9999f * kTwoPi;
}
