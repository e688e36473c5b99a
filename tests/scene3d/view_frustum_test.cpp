// The six planes of a perspective view and the culling and segment tests built on them.
#include <gtest/gtest.h>

#include <cmath>

#include "scene3d/scene_expect.h"
#include "scene3d/view_frustum.h"

namespace {

// The identity view puts the eye at the origin looking down +z. The field of view is 45 degrees,
// so at depth z the visible half-width is z * tan(22.5 degrees), about 4.14 at z = 10.
ViewFrustum QuarterPiFrustum() {
    return FrustumFromMatrices(IdentityMatrix(), PerspectiveFovLH(0.7853982f, 1.0f, 1.0f, 1000.0f));
}

TEST(ViewFrustum, PlaneZeroOfTheQuarterPiProjection) {
    // Plane 0 bounds the +x side with its normal pointing inwards: (-cos 22.5, 0, sin 22.5) in
    // degrees. It passes through the eye, hence d = 0.
    const FramePlane p = QuarterPiFrustum().planes[0];
    EXPECT_NEAR(p.a, -0.9238795f, 1e-6f);
    EXPECT_NEAR(p.b, 0.0f, 1e-6f);
    EXPECT_NEAR(p.c, 0.3826834f, 1e-6f);
    EXPECT_NEAR(p.d, 0.0f, 1e-6f);
    // Unit normals make a plane distance a true length, which the comparisons with a sphere's
    // radius depend on.
    for (const FramePlane& plane : QuarterPiFrustum().planes)
        EXPECT_NEAR(std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c), 1.0f,
                    1e-6f);
}

TEST(ViewFrustum, PointDepths) {
    const ViewFrustum f = QuarterPiFrustum();
    struct Case {
        Vec3 point;
        bool inside;
    };
    // At z = 10 the limit is 4.14, so (3, 3) is inside and 20 is outside; z = 2000 lies past the
    // far distance of 1000.
    const Case cases[] = {{{0, 0, 10}, true},    {{0, 0, -10}, false},  {{20, 0, 10}, false},
                          {{0, -20, 10}, false}, {{0, 0, 2000}, false}, {{3, 3, 10}, true}};
    for (const Case& c : cases) {
        const float depth = PointFrustumDepth(f, c.point);
        EXPECT_EQ(depth > 0.0f, c.inside) << c.point.x << " " << c.point.y << " " << c.point.z;
        if (c.inside) {
            EXPECT_FLOAT_EQ(depth, SixthPlaneDistance(f, c.point));
        }
    }
}

TEST(ViewFrustum, SphereDepthRejectsExactlyRadiusBehindAPlane) {
    const ViewFrustum f = QuarterPiFrustum();
    const FramePlane& p2 = f.planes[2];
    const Vec3 normal{p2.a, p2.b, p2.c};
    // A point on plane 2 at depth 10, then moved out along the plane's normal by the radius.
    const Vec3 onPlane = Vec3{0, 0, 10} - normal * PlaneDistance(p2, {0, 0, 10});
    const float r = 1.5f;
    const Vec3 outside = onPlane - normal * r;
    EXPECT_LE(PlaneDistance(p2, outside), -r + 1e-6f);
    // Exactly -r may round either way by one ulp; the test is <= -r, so nudge onto it.
    Vec3 exact = outside;
    // Steps outwards until the computed distance itself is at or below -r, so the rejection does
    // not hang on rounding.
    while (PlaneDistance(p2, exact) > -r)
        exact = exact - normal * 1e-6f;
    EXPECT_EQ(SphereFrustumDepth(f, exact, r), 0.0f);
    // Moving 0.01 back inwards leaves the centre about 1.49 behind the plane, less than the radius
    // of 1.5, so the sphere counts as visible again.
    const Vec3 inward = exact + normal * 0.01f;
    EXPECT_GT(SphereFrustumDepth(f, inward, r), 0.0f);
    EXPECT_FLOAT_EQ(SphereFrustumDepth(f, {0, 0, 10}, r), SixthPlaneDistance(f, {0, 0, 10}) + r);
}

TEST(ViewFrustum, ClassifySphereInsideOnlyWhenClearOfEveryPlane) {
    const ViewFrustum f = QuarterPiFrustum();
    EXPECT_EQ(ClassifySphere(f, {0, 0, 50}, 1.0f), 2);
    // The distance is 50 * 0.3826834, about 19.13. Used as the radius it gives 1, partly inside,
    // because 2 needs a distance greater than the radius.
    const float d = PlaneDistance(f.planes[0], {0, 0, 50});
    EXPECT_EQ(ClassifySphere(f, {0, 0, 50}, d), 1);  // touches plane 0 from inside
    EXPECT_EQ(ClassifySphere(f, {0, 0, -50}, 1.0f), 0);
}

TEST(ViewFrustum, CubeAndBoxClassification) {
    const ViewFrustum f = QuarterPiFrustum();
    struct Case {
        Vec3 lo, hi;
        int32_t expected;
    };
    // Results are 0 for outside, 1 for crossing and 2 for inside. The last box spans z from 900 to
    // 1100 and so crosses the far plane at 1000.
    const Case cases[] = {
        {{-1, -1, 9}, {1, 1, 11}, 2},     {{-100, -1, 9}, {100, 1, 11}, 1},
        {{-1, -1, -11}, {1, 1, -9}, 0},   {{50, -1, 9}, {52, 1, 11}, 0},
        {{-1, -1, 900}, {1, 1, 1100}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyBox(f, c.lo, c.hi), c.expected);
        EXPECT_EQ(BoxInFrustum(f, c.lo, c.hi), c.expected != 0);
    }
    EXPECT_EQ(ClassifyCube(f, {0, 0, 10}, 1.0f), 2);
    EXPECT_TRUE(CubeInFrustum(f, {0, 0, 10}, 1.0f));
    EXPECT_FALSE(CubeInFrustum(f, {0, 0, -10}, 1.0f));
}

TEST(SegmentHitsTriangle, HitsAndMisses) {
    // The triangle lies in the plane y = 0 and covers x >= 0, z >= 0, x + z <= 1.
    const Vec3 a{0, 0, 0}, b{1, 0, 0}, c{0, 0, 1};
    struct Case {
        Vec3 p, q;
        bool hit;
    };
    // Both directions of crossing count. The point (0.8, 0.8) misses because its sum is 1.6, and
    // the slanted segment meets the plane halfway, at (0.2, 0.2), with a sum of 0.4.
    const Case cases[] = {
        {{0.2f, 1, 0.2f}, {0.2f, -1, 0.2f}, true},    {{0.2f, -1, 0.2f}, {0.2f, 1, 0.2f}, true},
        {{0.2f, 1, 0.2f}, {0.2f, 0, 0.2f}, false},     // ends on the plane
        {{0.8f, 1, 0.8f}, {0.8f, -1, 0.8f}, false},    // crosses the plane outside the triangle
        {{0.2f, 1, 0.2f}, {0.2f, 0.5f, 0.2f}, false},  // stays above
        {{0.2f, 1, 0.2f}, {0.9f, 1, 0.05f}, false},    // parallel to the plane
        {{0.2f, 0, 0.2f}, {0.5f, 0, 0.1f}, false},     // lies in the plane
        {{-1, 1, 0.1f}, {1.4f, -1, 0.3f}, true},       // slanted through the inside
    };
    for (const Case& k : cases)
        EXPECT_EQ(SegmentHitsTriangle(a, b, c, k.p, k.q), k.hit)
            << k.p.x << "," << k.p.y << "," << k.p.z << " -> " << k.q.x << "," << k.q.y << ","
            << k.q.z;
}

}  // namespace
