// The 3D scene's own small vector and matrix types and the handful of operations the entities,
// cameras and frustum need. Row vectors multiplied on the left, row-major 4x4 (as Direct3D lays
// out D3DMATRIX), so values convert to the device's types byte for byte; no Windows header.
#pragma once

#include <cstdint>

struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// m[row][column]; rows 0..2 are the images of the x, y and z axes, row 3 the translation.
struct Mat4 {
    float m[4][4] = {};
};

// Degrees to radians with the single-precision factor the scene uses everywhere.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
float Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
float Length(Vec3 a);
// A zero vector stays zero (as the platform's normalise leaves it).
Vec3 Normalize(Vec3 a);

Mat4 IdentityMatrix();
// a first, then b: a point p goes to (p x a) x b.
Mat4 Multiply(const Mat4& a, const Mat4& b);
Mat4 Transpose(const Mat4& a);
// Rotation about an arbitrary axis (normalised here) by an angle in radians.
Mat4 RotationAxis(Vec3 axis, float radians);
// (v, 1) x m, divided by the resulting w.
Vec3 TransformCoord(Vec3 v, const Mat4& m);
// False (and the identity) when the matrix is singular.
bool Invert(const Mat4& a, Mat4* inverse);

Mat4 LookAtLH(Vec3 eye, Vec3 at, Vec3 up);
Mat4 PerspectiveFovLH(float fovY, float aspect, float zn, float zf);
Mat4 PerspectiveOffCenterLH(float left, float right, float bottom, float top, float zn, float zf);

// The translation row as a vector.
inline Vec3 Translation(const Mat4& a) {
    return {a.m[3][0], a.m[3][1], a.m[3][2]};
}
inline Vec3 Row(const Mat4& a, int row) {
    return {a.m[row][0], a.m[row][1], a.m[row][2]};
}
