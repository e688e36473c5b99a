// The transform rules shared by meshes, lights and cameras. Turns act on the axes only; the
// matrix follows at the next update, so several turns in one frame compose in call order.
#include "scene3d/entity_frame.h"

#include <cmath>

// Keeps an entity's position and axes and composes its matrix from them. Moves and turns change
// only the position or the axes; ComposeWorldMatrix or ComposeViewMatrix then cleans up the axes
// and writes the matrix. Setting a position is the exception: it also writes the translation row
// at once and levels the previous position with the new one, so the jump does not count as
// movement. The angle readings work on a composed matrix alone.
void SetFramePosition(EntityFrame& frame, Vec3 point) {
    frame.position = point;
    frame.previousPosition = point;
    frame.matrix.m[3][0] = point.x;
    frame.matrix.m[3][1] = point.y;
    frame.matrix.m[3][2] = point.z;
}

void AdvanceFrame(EntityFrame& frame, float alongRight, float alongUp, float alongForward) {
    if (alongRight != 0.0f) frame.position = frame.position + frame.right * alongRight;
    if (alongUp != 0.0f) frame.position = frame.position + frame.up * alongUp;
    if (alongForward != 0.0f) frame.position = frame.position + frame.forward * alongForward;
}

namespace {

// The axis is taken by value because callers pass one of the frame's own axes, which the lines
// below may overwrite. Right is not rotated; Reorthonormalise rebuilds it from up and forward.
void RotateAxes(EntityFrame& frame, Vec3 axis, float degrees) {
    const Mat4 r = RotationAxis(axis, degrees * kDegreesToRadians);
    frame.forward = TransformCoord(frame.forward, r);
    frame.up = TransformCoord(frame.up, r);
}

bool SameVector(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

void TurnFrameOwnAxes(EntityFrame& frame, float pitch, float yaw, float roll) {
    if (pitch != 0.0f) RotateAxes(frame, frame.right, pitch);
    if (yaw != 0.0f) RotateAxes(frame, frame.up, yaw);
    if (roll != 0.0f) RotateAxes(frame, frame.forward, roll);
}

void TurnFrameWorldAxes(EntityFrame& frame, float pitch, float yaw, float roll) {
    // Zero angles mean a reset rather than no turn, so a caller that passes computed angles loses
    // the orientation whenever all three come out as exactly 0.
    if (pitch == 0.0f && yaw == 0.0f && roll == 0.0f) {
        frame.forward = {0.0f, 0.0f, 1.0f};
        frame.up = {0.0f, 1.0f, 0.0f};
        frame.right = {1.0f, 0.0f, 0.0f};
        return;
    }
    if (pitch != 0.0f) RotateAxes(frame, {1.0f, 0.0f, 0.0f}, pitch);
    if (yaw != 0.0f) RotateAxes(frame, {0.0f, 1.0f, 0.0f}, yaw);
    if (roll != 0.0f) RotateAxes(frame, {0.0f, 0.0f, 1.0f}, roll);
}

void ApplyFrameMatrix(EntityFrame& frame, const Mat4& m) {
    frame.matrix = m;
    frame.right = Row(m, 0);
    frame.up = Row(m, 1);
    frame.forward = Row(m, 2);
}

void Reorthonormalise(EntityFrame& frame) {
    // The comparison is exact on purpose: any change to an axis, however small, must trigger a new
    // pass.
    if (frame.orthonormalKnown && SameVector(frame.right, frame.orthonormal[0]) &&
        SameVector(frame.up, frame.orthonormal[1]) &&
        SameVector(frame.forward, frame.orthonormal[2]))
        return;
    // Forward keeps its direction and the others give way. Forward (0, 0, 2) with up (0, 1, 0.5)
    // becomes forward (0, 0, 1), right (1, 0, 0) and up (0, 1, 0), so up loses its lean.
    frame.forward = Normalize(frame.forward);
    frame.right = Normalize(Cross(frame.up, frame.forward));
    frame.up = Normalize(Cross(frame.forward, frame.right));
    frame.orthonormal[0] = frame.right;
    frame.orthonormal[1] = frame.up;
    frame.orthonormal[2] = frame.forward;
    frame.orthonormalKnown = true;
}

void ComposeWorldMatrix(EntityFrame& frame, const Mat4* parent) {
    if (!frame.targetPending) Reorthonormalise(frame);
    const Vec3 rows[4] = {frame.right, frame.up, frame.forward, frame.position};
    for (int i = 0; i < 4; ++i) {
        frame.matrix.m[i][0] = rows[i].x;
        frame.matrix.m[i][1] = rows[i].y;
        frame.matrix.m[i][2] = rows[i].z;
        frame.matrix.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    // Vectors are rows here, so the local matrix stands on the left: a point is placed by the
    // entity first and by its parent second.
    if (parent) frame.matrix = Multiply(frame.matrix, *parent);
    frame.targetPending = false;
}

void ComposeViewMatrix(EntityFrame& frame) {
    if (frame.targetPending) {
        const Vec3 eye = frame.position;
        // Looking straight up or down: the usual up hint would be parallel to the view.
        const Vec3 upHint = (eye.x == frame.target.x && eye.z == frame.target.z)
                                ? Vec3{0.0f, 0.0f, 1.0f}
                                : Vec3{0.0f, 1.0f, 0.0f};
        frame.matrix = LookAtLH(eye, frame.target, upHint);
        const Mat4& v = frame.matrix;
        // A view matrix holds the inverse rotation, which for unit perpendicular axes is the
        // transpose, so the axes are read from its columns and not its rows.
        frame.right = {v.m[0][0], v.m[1][0], v.m[2][0]};
        frame.up = {v.m[0][1], v.m[1][1], v.m[2][1]};
        frame.forward = {v.m[0][2], v.m[1][2], v.m[2][2]};
        frame.targetPending = false;
        return;
    }
    Reorthonormalise(frame);
    Mat4& v = frame.matrix;
    const float rightRow[3] = {frame.right.x, frame.right.y, frame.right.z};
    const float upRow[3] = {frame.up.x, frame.up.y, frame.up.z};
    const float forwardRow[3] = {frame.forward.x, frame.forward.y, frame.forward.z};
    for (int k = 0; k < 3; ++k) {
        v.m[k][0] = rightRow[k];
        v.m[k][1] = upRow[k];
        v.m[k][2] = forwardRow[k];
        v.m[k][3] = 0.0f;
    }
    // Moves the eye to the origin along its own axes. With default axes and position (0, 0, -10),
    // m[3][2] becomes 10, which puts the world origin 10 units ahead.
    v.m[3][0] = -Dot(frame.position, frame.right);
    v.m[3][1] = -Dot(frame.position, frame.up);
    v.m[3][2] = -Dot(frame.position, frame.forward);
    v.m[3][3] = 1.0f;
}

float MatrixPitch(const Mat4& m) {
    return -std::asin(m.m[2][1]);
}

float MatrixYaw(const Mat4& m) {
    // A forward axis pointing straight up or down has no heading, and atan2 would return pi if the
    // second zero were negative.
    if (m.m[2][0] == 0.0f && m.m[2][2] == 0.0f) return 0.0f;
    const float yaw = std::atan2(m.m[2][0], m.m[2][2]);
    // A forward row of (-1, 0, 0) gives -1.571 from atan2, which becomes 4.712.
    return yaw < 0.0f ? yaw + kTwoPi : yaw;
}

float MatrixRoll(const Mat4& m) {
    const float roll = std::atan2(m.m[0][1], m.m[1][1]);
    return roll < 0.0f ? roll + kTwoPi : roll;
}

bool SpheresTouch(Vec3 a, float radiusA, Vec3 b, float radiusB) {
    // Radii 1 and 2 at distance 3 do not touch.
    return radiusA + radiusB > Length(a - b);
}
