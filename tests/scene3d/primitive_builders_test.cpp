// The built-in cube and sphere, their bounds, and scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene3d/primitive_builders.h"
#include "scene3d/scene_expect.h"

namespace {

// For n segments the sizes are those of a grid of (n + 1) x (n + 1) vertices and a strip of 2n(n +
// 1) indices, which holds two triangles fewer than indices: 8 segments give 81, 144 and 142.
TEST(PrimitiveBuilders, SphereCounts) {
    struct Case {
        int32_t segments;
        size_t vertices, indices;
        uint32_t triangles;
    };
    // With 255 segments the last of the 65536 vertices has index 65535, the highest a 16-bit index
    // can hold.
    const Case cases[] = {{1, 4, 4, 2}, {8, 81, 144, 142}, {255, 65536, 130560, 130558}};
    for (const Case& c : cases) {
        PrimitiveShape shape;
        ASSERT_TRUE(BuildSphere(c.segments, &shape)) << c.segments;
        EXPECT_EQ(shape.vertices.size(), c.vertices);
        EXPECT_EQ(shape.indices.size(), c.indices);
        EXPECT_EQ(shape.primitiveCount, c.triangles);
        EXPECT_EQ(shape.primitiveType, kTriangleStrip);
        for (uint16_t i : shape.indices)
            ASSERT_LT(i, shape.vertices.size());
    }
    PrimitiveShape one;
    BuildSphere(1, &one);
    // The strip alternates between the rows: 0 and 1 are the upper row, 2 and 3 the lower.
    EXPECT_EQ(one.indices, (std::vector<uint16_t>{0, 2, 1, 3}));
}

TEST(PrimitiveBuilders, SphereSegmentCountsOutsideTheRangeAreRefused) {
    // 256 segments would need 257 x 257 = 66049 vertices, more than 16-bit indices can reach.
    for (int32_t n : {0, -1, 256, 100000, INT32_MIN}) {
        PrimitiveShape shape;
        EXPECT_FALSE(BuildSphere(n, &shape)) << n;
        EXPECT_TRUE(shape.vertices.empty());
    }
}

TEST(PrimitiveBuilders, SphereVerticesLieOnTheUnitSphere) {
    PrimitiveShape shape;
    ASSERT_TRUE(BuildSphere(8, &shape));
    // The last argument is the value the maximum starts from, so it must lie below every real
    // distance.
    EXPECT_NEAR(FarthestFromOrigin(shape.vertices.data(), shape.vertices.size(), -9999999.0f), 1.0f,
                1e-6f);
    const MeshVertex& pole = shape.vertices.front();
    ExpectVec({pole.x, pole.y, pole.z}, {0, 1, 0});
    EXPECT_FLOAT_EQ(pole.u0, 1.0f);
    const MeshVertex& seam = shape.vertices[8];  // segment n repeats segment 0 with u = 0
    EXPECT_FLOAT_EQ(seam.u0, 0.0f);
    const MeshVertex& south = shape.vertices.back();
    ExpectVec({south.x, south.y, south.z}, {0, -1, 0});
    for (const MeshVertex& v : shape.vertices) {
        EXPECT_NEAR(Length({v.nx, v.ny, v.nz}), 1.0f, 1e-5f);
        EXPECT_EQ(v.u0, v.u1);
        EXPECT_EQ(v.v0, v.v1);
    }
}

TEST(PrimitiveBuilders, CubeFacesAndBounds) {
    const PrimitiveShape cube = BuildUnitCube();
    // Corners are repeated for each face, 6 x 4 instead of 8, because a vertex carries only one
    // normal.
    ASSERT_EQ(cube.vertices.size(), 24u);
    ASSERT_EQ(cube.indices.size(), 36u);
    EXPECT_EQ(cube.primitiveCount, 12u);
    EXPECT_EQ(cube.primitiveType, kTriangleList);
    const SurfaceBounds bounds = ComputeBounds(cube.vertices.data(), cube.vertices.size());
    ExpectVec(bounds.centre, {0, 0, 0});
    // A corner at 0.5 on each axis is sqrt(0.75) from the centre.
    EXPECT_NEAR(bounds.boundRadius, 0.8660254f, 1e-6f);
    // Both triangles of every face wind clockwise seen from outside, which in left-handed
    // coordinates makes (b - a) x (c - a) point outward, along the face normal.
    for (size_t t = 0; t < 36; t += 3) {
        const MeshVertex& a = cube.vertices[cube.indices[t]];
        const MeshVertex& b = cube.vertices[cube.indices[t + 1]];
        const MeshVertex& c = cube.vertices[cube.indices[t + 2]];
        const Vec3 n = Cross(Vec3{b.x, b.y, b.z} - Vec3{a.x, a.y, a.z},
                             Vec3{c.x, c.y, c.z} - Vec3{a.x, a.y, a.z});
        // The strict comparison also fails a triangle without area, whose cross product is zero.
        EXPECT_GT(Dot(n, {a.nx, a.ny, a.nz}), 0.0f) << "triangle " << t / 3;
    }
}

TEST(PrimitiveBuilders, ScalingACubeWidensItsBounds) {
    PrimitiveShape cube = BuildUnitCube();
    // Only x doubles, from 0.5 to 1, so a corner moves out to sqrt(1 + 0.25 + 0.25) = 1.2247449,
    // while the normals must keep their unit length.
    ScalePositions(cube.vertices.data(), cube.vertices.size(), {2, 1, 1});
    for (const MeshVertex& v : cube.vertices) {
        EXPECT_EQ(std::fabs(v.x), 1.0f);
        EXPECT_FLOAT_EQ(Length({v.nx, v.ny, v.nz}), 1.0f);
    }
    const SurfaceBounds bounds = ComputeBounds(cube.vertices.data(), cube.vertices.size());
    EXPECT_NEAR(bounds.boundRadius, 1.2247449f, 1e-6f);
    EXPECT_NEAR(FarthestFromOrigin(cube.vertices.data(), cube.vertices.size(), -9999999.0f),
                1.2247449f, 1e-6f);
}

TEST(PrimitiveBuilders, EmptyVertexSetHasZeroBounds) {
    // A null pointer is accepted with a count of zero; the farthest distance is then the start
    // value itself, here -1, not clamped to 0.
    const SurfaceBounds bounds = ComputeBounds(nullptr, 0);
    EXPECT_EQ(bounds.boundRadius, 0.0f);
    EXPECT_EQ(FarthestFromOrigin(nullptr, 0, -1.0f), -1.0f);
}

}  // namespace
