// Where an entity is and which way it faces: local position, the three unit axes and the world
// (or view) matrix composed from them, with the turns, moves and angle readings every entity kind
// shares. Plain math, no device, so the transform rules are tested natively.
#pragma once

#include "scene3d/scene_math.h"

struct EntityFrame {
    Mat4 matrix = IdentityMatrix();
    Vec3 position;
    Vec3 previousPosition;
    Vec3 motion;
    Vec3 forward{0.0f, 0.0f, 1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 right{1.0f, 0.0f, 0.0f};
    Vec3 target;
    bool targetPending = false;
    // The axes the last re-orthonormalisation produced. Normalising axes that are already unit
    // length can flip their last bits back and forth, so a still entity (or camera) would get a
    // different matrix at every other update; axes equal to these are left as they are.
    bool orthonormalKnown = false;
    Vec3 orthonormal[3];  // right, up, forward
};

// Position, previous position and the translation row all take the point.
void SetFramePosition(EntityFrame& frame, Vec3 point);
// Along the entity's own right, up and forward axes; a zero distance is skipped.
void AdvanceFrame(EntityFrame& frame, float alongRight, float alongUp, float alongForward);
// Angles in degrees about the entity's own right, then up, then forward axis (each as left by
// the step before); `right` is re-derived by the next update.
void TurnFrameOwnAxes(EntityFrame& frame, float pitch, float yaw, float roll);
// Angles in degrees about the world x, y and z axes, accumulated on the current orientation;
// all three exactly 0 resets the axes.
void TurnFrameWorldAxes(EntityFrame& frame, float pitch, float yaw, float roll);
// The matrix as given; the axes taken from its first three rows; position untouched.
void ApplyFrameMatrix(EntityFrame& frame, const Mat4& m);
// forward normalised, right = up x forward, up = forward x right (all normalised); axes that are
// the previous call's result are kept, so repeating it never changes them.
void Reorthonormalise(EntityFrame& frame);

// The mesh update: axes re-orthonormalised unless an aim is pending, rows = axes and position,
// then multiplied by the parent's matrix when there is one.
void ComposeWorldMatrix(EntityFrame& frame, const Mat4* parent);
// The camera update: the view matrix from the aim target (when pending) or from the axes and
// position; the axes are read back from an aimed view.
void ComposeViewMatrix(EntityFrame& frame);

// Angles read from a matrix, in radians; yaw and roll in 0 .. 2 pi.
float MatrixPitch(const Mat4& m);
float MatrixYaw(const Mat4& m);
float MatrixRoll(const Mat4& m);

// Strict: touching needs the sum of the radii to exceed the distance between the centres.
bool SpheresTouch(Vec3 a, float radiusA, Vec3 b, float radiusB);
