// The built-in shapes. Cube faces wind clockwise seen from outside (front-facing under the
// default culling); the sphere is one strip ring band after ring band, including the triangles
// that join the bands.
#include "scene3d/primitive_builders.h"

#include <cmath>

namespace {

// Fills vertex and index arrays for a cube and a sphere in plain memory, and measures or scales
// the positions in such arrays. Both builders make each vertex through one helper, which writes
// the same texture pair into both coordinate sets. The primitive type and count they store must
// agree with the indices they push. The remaining functions work on a pointer and a count and keep
// no state, so bounds taken before a scaling no longer describe the vertices after it.
MeshVertex Vertex(Vec3 p, Vec3 n, float u, float v) {
    return {p.x, p.y, p.z, n.x, n.y, n.z, u, v, u, v};
}

}  // namespace

PrimitiveShape BuildUnitCube() {
    struct Face {
        Vec3 normal;
        Vec3 corners[4];
    };
    const float h = 0.5f;
    // Faces do not share vertices: a cube corner belongs to three faces and would need three
    // different normals.
    const Face faces[6] = {
        {{0, 1, 0}, {{-h, h, -h}, {-h, h, h}, {h, h, -h}, {h, h, h}}},
        {{0, 0, -1}, {{-h, -h, -h}, {-h, h, -h}, {h, -h, -h}, {h, h, -h}}},
        {{1, 0, 0}, {{h, -h, -h}, {h, h, -h}, {h, -h, h}, {h, h, h}}},
        {{0, 0, 1}, {{h, -h, h}, {h, h, h}, {-h, -h, h}, {-h, h, h}}},
        {{-1, 0, 0}, {{-h, -h, h}, {-h, h, h}, {-h, -h, -h}, {-h, h, -h}}},
        {{0, -1, 0}, {{h, -h, -h}, {h, -h, h}, {-h, -h, -h}, {-h, -h, h}}},
    };
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    PrimitiveShape shape;
    shape.primitiveType = kTriangleList;
    shape.primitiveCount = 12;
    for (uint16_t f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k)
            shape.vertices.push_back(
                Vertex(faces[f].corners[k], faces[f].normal, uv[k][0], uv[k][1]));
        const uint16_t b = static_cast<uint16_t>(4 * f);
        // The triangles are corners 0-1-2 and 3-2-1, which share the 1-2 diagonal and wind the
        // same way. Face 2 has b = 8 and gives 8, 9, 10, 11, 10, 9.
        for (uint16_t i : {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 3), uint16_t(b + 2),
                           uint16_t(b + 1)})
            shape.indices.push_back(i);
    }
    return shape;
}

bool BuildSphere(int32_t segments, PrimitiveShape* shape) {
    // A refused count leaves the caller's shape untouched, since the clearing comes later.
    if (segments < 1 || segments > kMaxSphereSegments) return false;
    const int32_t n = segments;
    const float ringStep = kPi / static_cast<float>(n);
    const float segmentStep = kTwoPi / static_cast<float>(n);
    shape->vertices.clear();
    shape->indices.clear();
    shape->vertices.reserve(static_cast<size_t>((n + 1) * (n + 1)));
    for (int32_t i = 0; i <= n; ++i) {
        const float phi = static_cast<float>(i) * ringStep;
        // The column j = n repeats the positions of j = 0 after a full turn, so u can reach 0
        // there while the first column keeps 1.
        for (int32_t j = 0; j <= n; ++j) {
            const float theta = static_cast<float>(j) * segmentStep;
            const Vec3 p{std::sin(theta) * std::sin(phi), std::cos(phi),
                         std::cos(theta) * std::sin(phi)};
            shape->vertices.push_back(Vertex(p, Normalize(p),
                                             1.0f - static_cast<float>(j) / static_cast<float>(n),
                                             static_cast<float>(i) / static_cast<float>(n)));
        }
    }
    uint16_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j <= n; ++j) {
            shape->indices.push_back(k);
            // Pairs a vertex with the one below it on the next ring. At n = 255 the largest index
            // is 65279 + 256 = 65535, the last that 16 bits hold.
            shape->indices.push_back(static_cast<uint16_t>(k + n + 1));
            ++k;
        }
    }
    shape->primitiveType = kTriangleStrip;
    // A strip draws two triangles fewer than it has indices: n = 2 gives 12 indices and 10
    // triangles.
    shape->primitiveCount = static_cast<uint32_t>(2 * n * (n + 1) - 2);
    return true;
}

SurfaceBounds ComputeBounds(const MeshVertex* vertices, size_t count) {
    if (count == 0) return {{}, 0.0f};
    Vec3 lo{vertices[0].x, vertices[0].y, vertices[0].z}, hi = lo;
    for (size_t i = 1; i < count; ++i) {
        const MeshVertex& v = vertices[i];
        lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
        hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
    }
    // This is the middle of the box, not the average of the positions, so densely placed vertices
    // do not pull it.
    const Vec3 centre = (lo + hi) * 0.5f;
    // Any real distance is at least 0, so the first vertex replaces this start value.
    float radius = -999999.0f;
    for (size_t i = 0; i < count; ++i) {
        const float d = Length(Vec3{vertices[i].x, vertices[i].y, vertices[i].z} - centre);
        if (d > radius) radius = d;
    }
    return {centre, radius};
}

float FarthestFromOrigin(const MeshVertex* vertices, size_t count, float start) {
    // Passing one call's result as the next call's start gives the maximum over several vertex
    // arrays.
    float farthest = start;
    for (size_t i = 0; i < count; ++i) {
        const float d = Length(Vec3{vertices[i].x, vertices[i].y, vertices[i].z});
        if (d > farthest) farthest = d;
    }
    return farthest;
}

void ScalePositions(MeshVertex* vertices, size_t count, Vec3 factors) {
    for (size_t i = 0; i < count; ++i) {
        vertices[i].x *= factors.x;
        vertices[i].y *= factors.y;
        vertices[i].z *= factors.z;
    }
}
