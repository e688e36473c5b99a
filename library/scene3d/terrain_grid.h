// The terrain's height field and quadtree as plain data: 512 x 512 samples, leaves of 17 x 17
// vertices sharing one strip index list, bilinear height sampling that wraps on both sides, and the
// segment tests; the height and shade maps come through the BMP reader in terrain_bmp. No device:
// the drawing code gives each leaf a vertex buffer made from the vertices built here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene3d/scene_math.h"
#include "scene3d/terrain_bmp.h"

// The height map is a 512 x 512 BMP, one sample per pixel, and the terrain spans -size .. +size:
// a cell (the distance between samples) is size / 256. Sample indices wrap by the mask.
constexpr int32_t kTerrainSamples = 512;
constexpr int32_t kTerrainHalfSamples = kTerrainSamples / 2;
constexpr int32_t kTerrainSampleMask = kTerrainSamples - 1;
// A leaf is 16 x 16 cells, so its 17 x 17 vertices (289) fit one 16-bit strip drawn in one call,
// and the quadtree of a 512-sample field has 32 x 32 leaves.
constexpr int32_t kPatchCells = 16;
constexpr int32_t kPatchVertices = kPatchCells + 1;  // vertices per side of a leaf
// The shade map is a 256 x 256 BMP; its indices wrap by its mask, so it repeats twice across the
// terrain in each direction.
constexpr int32_t kShadeSamples = 256;
constexpr int32_t kShadeSampleMask = kShadeSamples - 1;
constexpr float kDetailRepeat = 90.0f;  // times the detail texture repeats across the terrain
// The height bound culling and segment tests use: a map terrain's is 512 x its height scale (the
// largest map byte is 255), a flat terrain's 512.
constexpr float kHeightBoundPerScale = 512.0f;
constexpr uint32_t kPatchVertexCount = kPatchVertices * kPatchVertices;  // 289
// Two indices per vertex of every row of cells, and two repeated indices between rows.
constexpr uint32_t kPatchStripIndexCount =
    2 * kPatchVertices * kPatchCells + 2 * (kPatchCells - 1);            // 574
constexpr uint32_t kPatchStripPrimitives = kPatchStripIndexCount - 2;    // 572, degenerate ones too
constexpr uint32_t kPatchPickTriangles = 2 * kPatchCells * kPatchCells;  // 512

// Position, ARGB colour and two texture coordinate sets: vertex format 0x242, 32 bytes.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(ColourVertex) == 32, "the 0x242 vertex format is 32 bytes");
constexpr uint32_t kColourVertexFormat = 0x242;

// The strip every leaf is drawn with: row after row, joined by two repeated indices.
std::vector<uint16_t> PatchStripIndices();
// The same cells as a triangle list (512 triangles), for segment tests.
std::vector<uint16_t> PatchPickTriangles();

struct TerrainNode {
    Vec3 centre;  // y is always 0
    float halfSize = 0.0f;
    float top = 0.0f;                          // height bound for culling and segment tests
    std::unique_ptr<TerrainNode> children[4];  // (-x,+z), (+x,+z), (+x,-z), (-x,-z); none in leaves
    std::vector<ColourVertex> vertices;        // 289 in a leaf
    int32_t leafIndex = -1;                    // leaves numbered in building order

    bool IsLeaf() const { return !children[0]; }
};

struct TerrainField {
    bool Built() const { return !heights.empty(); }
    float cellSize = 0.0f;       // terrain size / 256
    std::vector<float> heights;  // sample (c, r) at c + r * 512
    std::unique_ptr<TerrainNode> root;
    int32_t leafCount = 0;
};

// heights: 512 x 512 values (null for a flat terrain); shade: 256 x 256 bytes or null for
// white vertices. The terrain spans -size .. +size in x and z.
// The builders below return a field without heights when memory runs out, and never throw;
// every field they build otherwise has its 512 x 512 heights.
TerrainField BuildTerrainField(float size, const float* heights, const uint8_t* shade, float top);

// A terrain from files: heights are heightScale x the first byte of each pixel of a 512 x 512
// BMP, shades the first byte of each pixel of a 256 x 256 BMP (none when shadeFile is "white").
// Whatever a missing or short file does not provide reads as height 0 and white shade.
TerrainField LoadTerrainField(const char* heightFile, const char* shadeFile, float size,
                              float heightScale);

// LoadTerrainField over file images already in memory; shades null stands for "white".
TerrainField LoadTerrainFieldFromImages(BmpImage heights, const BmpImage* shades, float size,
                                        float heightScale);

// Bilinear height at (x, z); sample indices wrap on both sides (coordinates beyond -size read
// the opposite edge as those beyond +size do). 0 for non-finite coordinates or a field without
// heights.
float SampleFieldHeight(const TerrainField& field, float x, float z);

// True when the segment crosses a triangle of a leaf the segment's line passes through.
bool SegmentHitsField(const TerrainField& field, Vec3 p, Vec3 q);
// The separating-axis test of a segment against a box (centre, half extents); true = misses.
bool SegmentMissesBox(Vec3 p, Vec3 q, Vec3 centre, Vec3 halfExtents);
