// Vector and matrix arithmetic for the 3D scene, written to give the same single-precision
// results as the platform's math library for the operations the scene uses.
#include "scene3d/scene_math.h"

#include <cmath>

// Computes the vector, rotation, inversion, view and projection results of the 3D scene with plain
// float arithmetic. The functions share no state and return their results by value, apart from the
// inversion, which also writes through a pointer. The larger ones build on the small ones: the
// view matrix comes from normalised cross products, and the axis rotation normalises its axis
// first. Every matrix follows the row-vector convention, so an axis image is read along a row and
// the translation sits in row 3. Swapping indices or operands would silently give the transposed
// or opposite transform.
Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
Vec3 Normalize(Vec3 a) {
    const float length = Length(a);
    // Avoids dividing by zero, and means callers can get a vector that is not of unit length.
    if (length == 0.0f) return {};
    return a * (1.0f / length);
}

Mat4 IdentityMatrix() {
    // A new Mat4 is all zeros, so only the diagonal needs setting here; the projection builders
    // rely on the same default.
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0f;
    return r;
}

Mat4 Multiply(const Mat4& a, const Mat4& b) {
    // The product is built in a local, so a caller may assign it back to either operand.
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
    return r;
}

Mat4 Transpose(const Mat4& a) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

Mat4 RotationAxis(Vec3 axis, float radians) {
    // A zero axis stays zero here, and the result is then no rotation but a scaling of all three
    // axes by the cosine.
    const Vec3 v = Normalize(axis);
    const float s = std::sin(radians), c = std::cos(radians), t = 1.0f - c;
    Mat4 r = IdentityMatrix();
    r.m[0][0] = t * v.x * v.x + c;
    // The signs of the sine terms set the direction of turn. About the y axis by 90 degrees, row 2
    // becomes (1, 0, 0), so +z turns to +x.
    r.m[1][0] = t * v.x * v.y - s * v.z;
    r.m[2][0] = t * v.x * v.z + s * v.y;
    r.m[0][1] = t * v.y * v.x + s * v.z;
    r.m[1][1] = t * v.y * v.y + c;
    r.m[2][1] = t * v.y * v.z - s * v.x;
    r.m[0][2] = t * v.z * v.x - s * v.y;
    r.m[1][2] = t * v.z * v.y + s * v.x;
    r.m[2][2] = t * v.z * v.z + c;
    return r;
}

Vec3 TransformCoord(Vec3 v, const Mat4& m) {
    float out[4];
    for (int j = 0; j < 4; ++j)
        out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + m.m[3][j];
    // With w = 0 there is no finite point to divide out, so the undivided components are returned.
    // Matrices whose last column is 0, 0, 0, 1 give w = 1, and the division changes nothing.
    if (out[3] == 0.0f) return {out[0], out[1], out[2]};
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

bool Invert(const Mat4& a, Mat4* inverse) {
    // Cofactor expansion over the 2x2 minors of the upper and lower row pairs.
    const float(*m)[4] = a.m;
    // The s values are the minors of rows 0 and 1, the c values those of rows 2 and 3. Each is
    // used in the determinant and again in the inverse, so a changed sign or index here spoils
    // both.
    const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero, an infinity or a NaN is refused; a nearly singular matrix still goes
    // through and can give very large entries.
    if (det == 0.0f || !std::isfinite(det)) {
        *inverse = IdentityMatrix();
        return false;
    }
    const float k = 1.0f / det;
    // Results collect in a local because m still points into the input, which keeps a call correct
    // when the inverse is written over its own source.
    Mat4 r;
    r.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * k;
    r.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * k;
    r.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * k;
    r.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * k;
    r.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * k;
    r.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * k;
    r.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * k;
    r.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * k;
    r.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * k;
    r.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * k;
    r.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * k;
    r.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * k;
    r.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * k;
    r.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * k;
    r.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * k;
    r.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * k;
    *inverse = r;
    return true;
}

Mat4 LookAtLH(Vec3 eye, Vec3 at, Vec3 up) {
    const Vec3 z = Normalize(at - eye);
    // The order up x z makes x point right in a left-handed space. If the eye equals the target,
    // or up is parallel to the view direction, this cross product is zero and both x and y vanish.
    const Vec3 x = Normalize(Cross(up, z));
    const Vec3 y = Cross(z, x);
    Mat4 r = IdentityMatrix();
    // The axes go into columns, the transpose of a camera's world rotation, because a view matrix
    // undoes that rotation.
    r.m[0][0] = x.x, r.m[0][1] = y.x, r.m[0][2] = z.x;
    r.m[1][0] = x.y, r.m[1][1] = y.y, r.m[1][2] = z.y;
    r.m[2][0] = x.z, r.m[2][1] = y.z, r.m[2][2] = z.z;
    // Moves the eye to the origin in view axes. With the eye at (0, 0, -5) looking at the origin,
    // the last value is 5, so the origin lies 5 units ahead.
    r.m[3][0] = -Dot(x, eye), r.m[3][1] = -Dot(y, eye), r.m[3][2] = -Dot(z, eye);
    return r;
}

Mat4 PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    // The half angle is used because the field spans both sides of the axis; 90 degrees gives a
    // scale of 1.
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    Mat4 r;
    r.m[0][0] = yScale / aspect;
    r.m[1][1] = yScale;
    r.m[2][2] = zf / (zf - zn);
    // Copies view depth into w, so the later divide shrinks distant points. m[3][3] must stay 0
    // for that.
    r.m[2][3] = 1.0f;
    // Together with m[2][2] this maps zn to 0 and zf to 1 after the divide. For 1 and 101 the
    // terms are 1.01 and -1.01, and depth 101 gives 101 / 101. The two planes must differ.
    r.m[3][2] = -zn * zf / (zf - zn);
    return r;
}

Mat4 PerspectiveOffCenterLH(float left, float right, float bottom, float top, float zn, float zf) {
    Mat4 r;
    r.m[0][0] = 2.0f * zn / (right - left);
    r.m[1][1] = 2.0f * zn / (top - bottom);
    // Shifts an off-centre window to the middle; it is 0 when left = -right. With zn = 1, left =
    // -1 and right = 3, the scale is 0.5 and this is -0.5, so x = 3 on the near plane lands at 1
    // and x = -1 at -1.
    r.m[2][0] = (left + right) / (left - right);
    r.m[2][1] = (top + bottom) / (bottom - top);
    r.m[2][2] = zf / (zf - zn);
    r.m[2][3] = 1.0f;
    r.m[3][2] = zn * zf / (zn - zf);
    return r;
}
