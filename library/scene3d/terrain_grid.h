// The terrain's height field and quadtree as plain data: 512 x 512 samples, leaves of 17 x 17
// vertices sharing one strip index list, bilinear height sampling that wraps on both sides, the
// segment tests, and the BMP pixel reader the height and shade maps come from. No device: the
// drawing code gives each leaf a vertex buffer made from the vertices built here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene3d/scene_math.h"

constexpr int32_t kTerrainSamples = 512;  // samples per side
constexpr int32_t kTerrainHalfSamples = 256;
constexpr int32_t kTerrainSampleMask = 511;
constexpr int32_t kPatchVertices = 17;  // vertices per side of a leaf
constexpr int32_t kPatchCells = 16;
constexpr int32_t kShadeSamples = 256;  // shade map side (wraps with 255)
constexpr float kDetailRepeat = 90.0f;
constexpr uint32_t kPatchVertexCount = kPatchVertices * kPatchVertices;  // 289
constexpr uint32_t kPatchStripPrimitives = 4 * 16 + 2 * 16 * 16 - 4;     // 572
constexpr uint32_t kPatchStripIndexCount = 2 * 16 + 2 * 16 * 17 - 2;     // 574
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
    float cellSize = 0.0f;       // terrain size / 256
    std::vector<float> heights;  // sample (c, r) at c + r * 512
    std::unique_ptr<TerrainNode> root;
    int32_t leafCount = 0;
};

// heights: 512 x 512 values (null for a flat terrain); shade: 256 x 256 bytes or null for
// white vertices. The terrain spans -size .. +size in x and z.
TerrainField BuildTerrainField(float size, const float* heights, const uint8_t* shade, float top);

// A terrain from files: heights are heightScale x the first byte of each pixel of a 512 x 512
// BMP, shades the first byte of each pixel of a 256 x 256 BMP (none when shadeFile is "white").
// Whatever a missing or short file does not provide reads as height 0 and white shade.
TerrainField LoadTerrainField(const char* heightFile, const char* shadeFile, float size,
                              float heightScale);

// The bytes of a BMP file as read; none (null, 0) for a missing file.
struct BmpImage {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};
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

// Reads up to width x height x 3 bytes that follow the 54-byte BMP headers into buffer; a
// missing or short file leaves the rest of the buffer as it was. Returns the bytes read.
size_t ReadBmpPixels(const char* fileName, int32_t width, int32_t height, uint8_t* buffer);
// The same for a file image of size bytes in memory: what ReadBmpPixels reads the file through.
size_t CopyBmpPixels(BmpImage image, int32_t width, int32_t height, uint8_t* buffer);
// Byte `channel` (0, 1, 2) of every 3-byte pixel, in order; empty for another channel.
std::vector<uint8_t> ExtractPixelChannel(int32_t channel, const uint8_t* pixels, int32_t width,
                                         int32_t height);
