// The vertex layout of every mesh surface and the two built-in shapes (unit cube, sphere of n
// segments), with the bounds and scaling arithmetic surfaces share. Plain data, no device: the
// drawing code copies these arrays into its buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene3d/scene_math.h"

// Position, normal and two texture coordinate sets: the 0x212 vertex format, 40 bytes.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(MeshVertex) == 40, "the 0x212 vertex format is 40 bytes");

constexpr uint32_t kMeshVertexFormat = 0x212;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kTriangleStrip = 5;
// Surfaces are indexed with 16 bits, so one surface holds at most this many vertices.
constexpr uint32_t kMaxSurfaceVertices = 65536;
// A sphere of n segments has (n + 1) x (n + 1) vertices.
constexpr int32_t kMaxSphereSegments = 255;
static_assert((kMaxSphereSegments + 1) * (kMaxSphereSegments + 1) <= int32_t(kMaxSurfaceVertices),
              "every sphere fits one surface");

struct PrimitiveShape {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    uint32_t primitiveType = kTriangleList;
    uint32_t primitiveCount = 0;
};

// 24 vertices (four per face, positions +-0.5), 36 indices, 12 triangles in a list.
PrimitiveShape BuildUnitCube();
// A unit sphere of n rings and n segments drawn as one strip; false for n outside 1 .. 255,
// where the vertex count would not fit 16-bit indices or the angle step would divide by zero.
bool BuildSphere(int32_t segments, PrimitiveShape* shape);

struct SurfaceBounds {
    Vec3 centre;        // centre of the axis-aligned box of the positions
    float boundRadius;  // largest distance of a position from the centre
};
// An empty vertex set has centre 0 and radius 0.
SurfaceBounds ComputeBounds(const MeshVertex* vertices, size_t count);
// The largest distance of a position from the origin, or `start` when none is farther.
float FarthestFromOrigin(const MeshVertex* vertices, size_t count, float start);
// Positions multiplied per component; normals unchanged.
void ScalePositions(MeshVertex* vertices, size_t count, Vec3 factors);
