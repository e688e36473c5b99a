// Transform rules of entities: turns about own and world axes, moves, matrix composition with a
// parent, angle readings, touch tests and the camera's view matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "scene3d/entity_frame.h"
#include "scene3d/scene_expect.h"

namespace {

// Each test builds EntityFrame values directly, with no scene or device behind them, changes them
// through the turn, move or aim functions, and then composes a world or view matrix to read the
// outcome. Turns and moves work on the frame's axes and position, and composing turns those into
// the matrix that the angle checks read. Updated takes its frame by value and returns the composed
// copy, so a caller's frame keeps its old state unless the result is assigned back. Where a turn
// is followed by another turn or a move, the presence or absence of an update between them decides
// the expected numbers.
EntityFrame Updated(EntityFrame frame) {
    ComposeWorldMatrix(frame, nullptr);
    return frame;
}

TEST(EntityFrame, FreshFrameFacesForwardWithZeroAngles) {
    const EntityFrame frame = Updated(EntityFrame{});
    EXPECT_FLOAT_EQ(MatrixPitch(frame.matrix), 0.0f);
    EXPECT_FLOAT_EQ(MatrixYaw(frame.matrix), 0.0f);
    EXPECT_FLOAT_EQ(MatrixRoll(frame.matrix), 0.0f);
    ExpectVec(frame.right, {1, 0, 0});
    ExpectVec(frame.up, {0, 1, 0});
    ExpectVec(frame.forward, {0, 0, 1});
}

TEST(EntityFrame, OwnAxisTurnsReadBackAsAnglesInZeroToTwoPi) {
    struct Case {
        float pitch, yaw, roll;
        float expectPitch, expectYaw, expectRoll;
    };
    // Turns go in as degrees and come back as radians wrapped into the range from 0 to two pi: a
    // yaw of -90 reads as 270 degrees, 4.712389, and a roll of -45 as 315 degrees, 5.497787.
    const Case cases[] = {
        {0, 90, 0, 0, 1.5707964f, 0},
        {0, -90, 0, 0, 4.712389f, 0},
        {30, 0, 0, 0.5235988f, 0, 0},
        {0, 0, -45, 0, 0, 5.497787f},
    };
    for (const Case& c : cases) {
        EntityFrame frame;
        TurnFrameOwnAxes(frame, c.pitch, c.yaw, c.roll);
        frame = Updated(frame);
        SCOPED_TRACE(testing::Message() << c.pitch << " " << c.yaw << " " << c.roll);
        // Each case turns about one axis, so the other two readings must stay near 0; a reading
        // just under two pi would fail even though it is almost the same angle.
        EXPECT_NEAR(MatrixPitch(frame.matrix), c.expectPitch, 1e-5f);
        EXPECT_NEAR(MatrixYaw(frame.matrix), c.expectYaw, 1e-5f);
        EXPECT_NEAR(MatrixRoll(frame.matrix), c.expectRoll, 1e-5f);
    }
}

TEST(EntityFrame, YawNinetyTurnsForwardToXAndRightToMinusZ) {
    EntityFrame frame;
    TurnFrameOwnAxes(frame, 0, 90, 0);
    frame = Updated(frame);
    // The three axes stay a left-handed set, with up cross forward giving right: (0, 1, 0) x (1,
    // 0, 0) = (0, 0, -1).
    ExpectVec(frame.forward, {1, 0, 0});
    ExpectVec(frame.right, {0, 0, -1});
    ExpectVec(frame.up, {0, 1, 0});
}

TEST(EntityFrame, OwnAxisTurnsUseTheAxesOfTheLastUpdate) {
    // Yaw then pitch without an update between: the pitch turns about the old right axis
    // (x), which leaves forward (now x) alone and tips up to z; after an update between them
    // the pitch would turn forward instead.
    EntityFrame frame;
    TurnFrameOwnAxes(frame, 0, 90, 0);
    TurnFrameOwnAxes(frame, 90, 0, 0);
    frame = Updated(frame);
    ExpectVec(frame.forward, {1, 0, 0});
    ExpectVec(frame.up, {0, 0, 1});

    EntityFrame updatedBetween;
    TurnFrameOwnAxes(updatedBetween, 0, 90, 0);
    // This update makes the right axis (0, 0, -1), so the pitch of 90 that follows carries forward
    // from (1, 0, 0) to (0, -1, 0).
    updatedBetween = Updated(updatedBetween);
    TurnFrameOwnAxes(updatedBetween, 90, 0, 0);
    ExpectVec(Updated(updatedBetween).forward, {0, -1, 0});
}

TEST(EntityFrame, WorldAxisTurnsAccumulateAndZeroResets) {
    EntityFrame frame;
    TurnFrameWorldAxes(frame, 0, 45, 0);
    TurnFrameWorldAxes(frame, 0, 45, 0);
    // Updated works on a copy here, so the frame itself is not composed between the world turns;
    // 45 + 45 still gives a quarter turn from z to x.
    ExpectVec(Updated(frame).forward, {1, 0, 0});
    TurnFrameWorldAxes(frame, 90, 0, 0);  // about world x: forward (1,0,0) stays
    ExpectVec(Updated(frame).forward, {1, 0, 0});
    ExpectVec(Updated(frame).up, {0, 0, 1});
    // Three zero angles mean a reset to the world axes, not a turn by nothing. The axes are read
    // without an update because the reset writes them at once.
    TurnFrameWorldAxes(frame, 0, 0, 0);
    ExpectVec(frame.forward, {0, 0, 1});
    ExpectVec(frame.up, {0, 1, 0});
    ExpectVec(frame.right, {1, 0, 0});
}

TEST(EntityFrame, AdvanceFollowsTheUpdatedAxes) {
    EntityFrame frame;
    AdvanceFrame(frame, 0, 0, 5);
    ExpectVec(frame.position, {0, 0, 5});
    TurnFrameOwnAxes(frame, 0, 90, 0);
    frame = Updated(frame);
    // The turned forward axis is (1, 0, 0), so 5 units ahead take (0, 0, 5) to (5, 0, 5).
    AdvanceFrame(frame, 0, 0, 5);
    ExpectVec(frame.position, {5, 0, 5});
    AdvanceFrame(frame, 2, 0, 0);  // right is (0, 0, -1) now
    ExpectVec(frame.position, {5, 0, 3});
}

TEST(EntityFrame, ChildPositionIsLocalUntilTheUpdateAppliesTheParent) {
    EntityFrame parent;
    TurnFrameOwnAxes(parent, 0, 90, 0);
    SetFramePosition(parent, {10, 0, 0});
    parent = Updated(parent);

    EntityFrame child;
    SetFramePosition(child, {1, 2, 3});
    // SetFramePosition also writes the translation into the matrix at once, so the local position
    // can be read before any update.
    ExpectVec(Translation(child.matrix), {1, 2, 3});
    ComposeWorldMatrix(child, &parent.matrix);
    // (1, 2, 3) in the parent's frame: x -> (0,0,-1), z -> (1,0,0), then + (10, 0, 0).
    ExpectVec(Translation(child.matrix), TransformCoord({1, 2, 3}, parent.matrix));
    // The literal result does not depend on TransformCoord, so it also catches a mistake that the
    // function and the composition have in common.
    ExpectVec(Translation(child.matrix), {13, 2, -1});
}

TEST(EntityFrame, MatrixTranslationLastsUntilTheNextUpdate) {
    EntityFrame frame;
    Mat4 m = IdentityMatrix();
    // Row 3 holds the translation. ApplyFrameMatrix lets it through to the frame's matrix, but the
    // next update goes back to the frame's position, still (0, 0, 0).
    m.m[3][0] = 5;
    ApplyFrameMatrix(frame, m);
    ExpectVec(Translation(frame.matrix), {5, 0, 0});
    ExpectVec(Translation(Updated(frame).matrix), {0, 0, 0});
}

TEST(EntityFrame, TouchNeedsTheRadiiToExceedTheDistance) {
    struct Case {
        float distance;
        bool touch;
    };
    // Both radii are 1, so the limit is a distance of 2, and spheres exactly that far apart do not
    // touch.
    const Case cases[] = {{2.0f, false}, {1.999f, true}, {0.0f, true}, {3.0f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(SpheresTouch({0, 0, 0}, 1, {c.distance, 0, 0}, 1), c.touch) << c.distance;
}

TEST(EntityFrame, FreshCameraViewAtMinusFive) {
    EntityFrame camera;
    camera.position = {0, 0, -5};
    ComposeViewMatrix(camera);
    // With unturned axes the view only moves the world by minus the camera position, so z of -5
    // becomes +5 in row 3.
    ExpectMatrix(camera.matrix,
                 MatrixOfRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}));
}

TEST(EntityFrame, TurnedCameraViewInvertsItsWorldFrame) {
    EntityFrame camera;
    camera.position = {3, -1, 7};
    TurnFrameOwnAxes(camera, 20, 35, 10);
    ComposeViewMatrix(camera);
    Mat4 world;
    // A view matrix is the inverse of the camera's world matrix, so inverting it must give back
    // the position in row 3 and the forward axis in row 2.
    ASSERT_TRUE(Invert(camera.matrix, &world));
    ExpectVec(Translation(world), {3, -1, 7}, 1e-4f);
    ExpectVec(Row(world, 2), camera.forward);
    ExpectMatrix(Multiply(camera.matrix, world), IdentityMatrix(), 1e-5f);
}

TEST(EntityFrame, AimedCameraPicksItsUpHint) {
    struct Case {
        Vec3 target;
        Vec3 upHint;
    };
    // Straight up is parallel to the usual y hint, which would make the cross product zero and the
    // axes undefined, so z takes its place. A target only slightly off the vertical, (1, 10, 0),
    // still uses y.
    const Case cases[] = {{{0, 10, 0}, {0, 0, 1}}, {{1, 10, 0}, {0, 1, 0}}, {{4, 0, 3}, {0, 1, 0}}};
    for (const Case& c : cases) {
        EntityFrame camera;
        camera.target = c.target;
        camera.targetPending = true;
        ComposeViewMatrix(camera);
        EXPECT_FALSE(camera.targetPending);
        ExpectMatrix(camera.matrix, LookAtLH({0, 0, 0}, c.target, c.upHint));
        ExpectVec(camera.forward, Normalize(c.target));
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                ASSERT_TRUE(std::isfinite(camera.matrix.m[i][j]));
    }
}

TEST(EntityFrame, PendingAimSkipsReorthonormalisingOnce) {
    EntityFrame frame;
    frame.forward = {0, 0, 2};  // not unit length: kept by the update that consumes the aim
    frame.targetPending = true;
    ComposeWorldMatrix(frame, nullptr);
    EXPECT_FALSE(frame.targetPending);
    EXPECT_FLOAT_EQ(frame.matrix.m[2][2], 2.0f);
    ComposeWorldMatrix(frame, nullptr);
    EXPECT_FLOAT_EQ(frame.matrix.m[2][2], 1.0f);
}

// Re-normalising unit axes can flip their last bits back and forth: a still camera or mesh must
// still get the very same matrix at every update, or a static scene shimmers at its edges.
TEST(EntityFrame, StillFramesKeepTheirMatrixBitForBit) {
    EntityFrame camera;
    camera.position = {0, 30, -60};
    camera.target = {0, 0, 0};
    camera.targetPending = true;
    ComposeViewMatrix(camera);
    // The first call consumes the aim without re-orthonormalising; the second does that, so the
    // matrix is recorded only after it.
    ComposeViewMatrix(camera);
    const Mat4 view = camera.matrix;
    EntityFrame mesh;
    TurnFrameWorldAxes(mesh, 10, 20, 30);
    TurnFrameOwnAxes(mesh, 7, -13, 3);
    ComposeWorldMatrix(mesh, nullptr);
    const Mat4 world = mesh.matrix;
    for (int update = 0; update < 6; ++update) {
        ComposeViewMatrix(camera);
        ComposeWorldMatrix(mesh, nullptr);
        EXPECT_EQ(std::memcmp(&camera.matrix, &view, sizeof view), 0) << update;
        EXPECT_EQ(std::memcmp(&mesh.matrix, &world, sizeof world), 0) << update;
    }
    // A turn is still re-orthonormalised at the next update.
    TurnFrameOwnAxes(mesh, 0, 90, 0);
    ComposeWorldMatrix(mesh, nullptr);
    EXPECT_NE(std::memcmp(&mesh.matrix, &world, sizeof world), 0);
}

TEST(SceneMath, InverseOfARigidMotionAndASingularMatrix) {
    Mat4 m = Multiply(RotationAxis({1, 2, 3}, 0.7f), IdentityMatrix());
    m.m[3][0] = 4, m.m[3][1] = -2, m.m[3][2] = 9;
    Mat4 inverse;
    ASSERT_TRUE(Invert(m, &inverse));
    // The product is checked in both orders, since a true inverse cancels from either side.
    ExpectMatrix(Multiply(m, inverse), IdentityMatrix(), 1e-5f);
    ExpectMatrix(Multiply(inverse, m), IdentityMatrix(), 1e-5f);
    EXPECT_FALSE(Invert(Mat4{}, &inverse));
}

}  // namespace
