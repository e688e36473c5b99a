// Vertex counts of primitive runs, screen point packing and projection, billboard matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene3d/entity_frame.h"
#include "scene3d/immediate_math.h"
#include "scene3d/scene_expect.h"

namespace {

// Checks the plain arithmetic behind immediate drawing, without a device. The counting and packing
// tests feed numbers straight in, while the projection and billboard tests first compose a view
// matrix from a turned EntityFrame and so depend on the camera code as well.
TEST(ImmediateMath, VerticesNeededPerPrimitiveType) {
    struct Case {
        int32_t type, count;
        int64_t needed;
    };
    // For a count of n, types 1 to 6 need n, 2n, n + 1, 3n, n + 2 and n + 2 vertices. An unknown
    // type or a negative count gives -1, while 0 is a valid empty run. The last result,
    // 6442450941, needs the 64-bit return type.
    const Case cases[] = {{1, 5, 5},
                          {2, 5, 10},
                          {3, 5, 6},
                          {4, 5, 15},
                          {5, 5, 7},
                          {6, 5, 7},
                          {4, 0, 0},
                          {0, 5, -1},
                          {7, 5, -1},
                          {4, -1, -1},
                          {4, INT32_MAX, 3LL * INT32_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(VerticesNeeded(c.type, c.count), c.needed);
}

TEST(ImmediateMath, ScreenPointsTruncateTowardZero) {
    // The low 32 bits hold x and the high 32 bits hold y, both signed.
    auto unpack = [](int64_t packed) {
        return std::pair<int32_t, int32_t>(static_cast<int32_t>(packed & 0xFFFFFFFF),
                                           static_cast<int32_t>(packed >> 32));
    };
    EXPECT_EQ(PackScreenPoint(400.0f, 300.0f), 400 + (300LL << 32));
    EXPECT_EQ(unpack(PackScreenPoint(-0.7f, 12.9f)), std::make_pair(0, 12));
    // Rounding down would give -2 and -3. The low half is all ones for x = -1 and must not disturb
    // y.
    EXPECT_EQ(unpack(PackScreenPoint(-1.5f, -2.5f)), std::make_pair(-1, -2));
    // NaN packs as 0 and a value too large for the type stops at INT32_MAX; a bare cast of either
    // is undefined in C++.
    EXPECT_EQ(unpack(PackScreenPoint(std::numeric_limits<float>::quiet_NaN(), 1e20f)),
              std::make_pair(0, INT32_MAX));
}

TEST(ImmediateMath, LineOfSightProjectsToTheViewportCentre) {
    EntityFrame camera;
    camera.position = {3, 4, -5};
    TurnFrameOwnAxes(camera, 10, 40, 25);
    ComposeViewMatrix(camera);
    const Mat4 projection = PerspectiveFovLH(0.7853982f, 800.0f / 600.0f, 1, 1000);
    const Vec3 ahead = camera.position + camera.forward * 17.0f;
    float x = 0, y = 0;
    ProjectPoint(ahead, camera.matrix, projection, 0, 0, 800, 600, &x, &y);
    EXPECT_NEAR(x, 400.0f, 1e-3f);
    EXPECT_NEAR(y, 300.0f, 1e-3f);
    // The viewport's origin shifts the centre: 10 + 800 / 2 = 410 and 20 + 600 / 2 = 320.
    ProjectPoint(ahead, camera.matrix, projection, 10, 20, 800, 600, &x, &y);
    EXPECT_NEAR(x, 410.0f, 1e-3f);
    EXPECT_NEAR(y, 320.0f, 1e-3f);
}

TEST(ImmediateMath, BillboardFacesARolledCamera) {
    EntityFrame camera;
    TurnFrameOwnAxes(camera, 0, 0, 30);
    ComposeViewMatrix(camera);
    Mat4 world;
    ASSERT_TRUE(Invert(camera.matrix, &world));
    const Mat4 board = BillboardMatrix(world, {1, 2, 3});
    ExpectVec(Translation(board), {1, 2, 3});
    // In view space the square's corners keep their own x and y: upright on screen.
    const Mat4 toView = Multiply(board, camera.matrix);
    const Vec3 corner = TransformCoord({0.5f, -0.5f, 0}, toView);
    const Vec3 centre = TransformCoord({0, 0, 0}, toView);
    // Subtracting the centre removes the board's position and leaves only its orientation.
    ExpectVec(corner - centre, {0.5f, -0.5f, 0});
}

}  // namespace
