// A camera's view frustum: six planes taken from view x projection, and the point, sphere, cube
// and box tests the scene update, terrain and immediate drawing cull with; also the
// segment-triangle test. Plain math, no device.
#pragma once

#include "scene3d/scene_math.h"

// A point p is inside plane (a, b, c, d) when a*p.x + b*p.y + c*p.z + d > 0; every plane is
// normalised so that this value is the point's distance to it.
struct FramePlane {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
};

struct ViewFrustum {
    FramePlane planes[6];
};

// Planes from the columns of view x projection, in the order right, left, bottom, top, far and
// the sixth, whose distances the depth tests report.
ViewFrustum FrustumFromMatrices(const Mat4& view, const Mat4& projection);

float PlaneDistance(const FramePlane& plane, Vec3 point);
float SixthPlaneDistance(const ViewFrustum& frustum, Vec3 point);
// 0 when some plane has the point at distance <= 0, else its distance to the sixth plane.
float PointFrustumDepth(const ViewFrustum& frustum, Vec3 point);
// 0 when some plane has the centre at distance <= -radius, else sixth-plane distance + radius.
float SphereFrustumDepth(const ViewFrustum& frustum, Vec3 centre, float radius);
bool CubeInFrustum(const ViewFrustum& frustum, Vec3 centre, float halfSize);
bool BoxInFrustum(const ViewFrustum& frustum, Vec3 minimum, Vec3 maximum);
// 0 outside, 1 intersecting, 2 wholly inside.
int32_t ClassifySphere(const ViewFrustum& frustum, Vec3 centre, float radius);
int32_t ClassifyCube(const ViewFrustum& frustum, Vec3 centre, float halfSize);
int32_t ClassifyBox(const ViewFrustum& frustum, Vec3 minimum, Vec3 maximum);

// True when the segment p-q crosses the triangle's plane (an end on the plane does not count)
// at a point inside the triangle (angle sum of 2 pi).
bool SegmentHitsTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 p, Vec3 q);
