// Terrain geometry: the shared patch indices, the quadtree with its leaf vertices, height sampling
// (wrapping by the sample mask on both sides, so negative coordinates are floored, not truncated),
// the segment tests, and fields built from height and shade maps read by terrain_bmp.
#include "scene3d/terrain_grid.h"

#include <cmath>
#include <cstring>
#include <new>

#include "scene3d/view_frustum.h"

// Turns height and shade samples into a quadtree whose leaves carry finished vertices, and answers
// height and segment queries on the result. Loading decodes BMP bytes into samples; BuildField
// stores the heights before it grows the tree, since the leaves read them from the field. Leaves
// share one vertex layout, so a single strip list serves drawing and a single triangle list serves
// segment tests. Height sampling reads the sample array directly, while segment tests descend from
// the root. The public builders turn a failed allocation into an empty field.
std::vector<uint16_t> PatchStripIndices() {
    std::vector<uint16_t> indices;
    indices.reserve(kPatchStripIndexCount);
    for (int i = 0; i < kPatchCells; ++i) {
        for (int j = 0; j < kPatchVertices; ++j) {
            indices.push_back(static_cast<uint16_t>(j + kPatchVertices * i));
            indices.push_back(static_cast<uint16_t>(j + kPatchVertices * (i + 1)));
        }
        if (i < kPatchCells - 1) {
            // Repeating the last index of this row and the first of the next makes zero-area
            // triangles that join the rows: after the first row the list runs 16, 33, 33, 17, 17,
            // 34. A row and its joint take 36 indices, an even number, so the winding stays the
            // same in every row.
            indices.push_back(static_cast<uint16_t>(kPatchCells + kPatchVertices * (i + 1)));
            indices.push_back(static_cast<uint16_t>(kPatchVertices * (i + 1)));
        }
    }
    return indices;
}

std::vector<uint16_t> PatchPickTriangles() {
    std::vector<uint16_t> triangles;
    triangles.reserve(kPatchPickTriangles * 3);
    for (int i = 0; i < kPatchCells; ++i)
        for (int j = 0; j < kPatchCells; ++j) {
            // Vertex e is the cell's corner at the lowest x and z. The first cell has e = 0 and
            // gives the triangles 1, 0, 17 and 1, 17, 18.
            const int e = j + kPatchVertices * i;
            for (int v :
                 {e + 1, e, e + kPatchVertices, e + 1, e + kPatchVertices, e + kPatchVertices + 1})
                triangles.push_back(static_cast<uint16_t>(v));
        }
    return triangles;
}

namespace {

void BuildLeaf(TerrainNode& node, const TerrainField& field, const uint8_t* shade) {
    const float cell = field.cellSize;
    // The sample under the leaf's first vertex: its centre in cells from the field's corner,
    // less half a leaf.
    const float halfLeaf = static_cast<float>(kPatchCells / 2);
    const float halfField = static_cast<float>(kTerrainHalfSamples);
    // With a cell size of 1, a leaf centred at x = -248 starts at sample -248 - 8 + 256 = 0, and
    // one centred at 248 starts at sample 496.
    const int32_t ox = static_cast<int32_t>(node.centre.x / cell - halfLeaf + halfField);
    const int32_t oz = static_cast<int32_t>(node.centre.z / cell - halfLeaf + halfField);
    const float cells = static_cast<float>(kPatchCells);
    const float samples = static_cast<float>(kTerrainSamples);
    node.vertices.resize(kPatchVertexCount);
    for (int i = 0; i < kPatchVertices; ++i)
        for (int j = 0; j < kPatchVertices; ++j) {
            ColourVertex& v = node.vertices[static_cast<size_t>(i * kPatchVertices + j)];
            v.x = 2.0f * node.halfSize * (static_cast<float>(j) / cells - 0.5f) + node.centre.x;
            v.z = 2.0f * node.halfSize * (static_cast<float>(i) / cells - 0.5f) + node.centre.z;
            // The far edge of the last leaf asks for sample 512, which the mask turns into 0, so
            // it takes the height of the opposite edge.
            const int32_t c = (ox + j) & kTerrainSampleMask, r = (oz + i) & kTerrainSampleMask;
            v.y = field.heights.empty()
                      ? 0.0f
                      : field.heights[static_cast<size_t>(c + r * kTerrainSamples)];
            // Texture coordinates use the unwrapped index: the far edge gets 512 / 512 = 1, where
            // a wrapped 0 would squeeze the whole texture backwards into the last cell.
            v.u0 = static_cast<float>(ox + j) / samples;
            v.v0 = static_cast<float>(kTerrainSamples - (oz + i)) / samples;
            v.u1 = v.u0 * kDetailRepeat;
            v.v1 = v.v0 * kDetailRepeat;
            if (shade) {
                const uint32_t s = shade[((oz + i) & kShadeSampleMask) * kShadeSamples +
                                         ((ox + j) & kShadeSampleMask)];
                // The product copies the shade byte into red, green and blue under full alpha:
                // 0x80 becomes 0xFF808080.
                v.colour = 0xFF000000u + s * 0x010101u;
            } else {
                v.colour = 0xFFFFFFFFu;
            }
        }
}

std::unique_ptr<TerrainNode> BuildNode(TerrainField& field, Vec3 centre, float halfSize, float top,
                                       const uint8_t* shade) {
    auto node = std::make_unique<TerrainNode>();
    node->centre = centre;
    node->halfSize = halfSize;
    node->top = top;
    // Halved until a node is one leaf wide.
    if (static_cast<float>(kPatchCells / 2) * field.cellSize < halfSize) {
        const float h = halfSize / 2.0f;
        const Vec3 centres[4] = {{centre.x - h, 0, centre.z + h},
                                 {centre.x + h, 0, centre.z + h},
                                 {centre.x + h, 0, centre.z - h},
                                 {centre.x - h, 0, centre.z - h}};
        for (int k = 0; k < 4; ++k)
            node->children[k] = BuildNode(field, centres[k], h, top, shade);
        return node;
    }
    BuildLeaf(*node, field, shade);
    // Counted from 0 in depth-first order; the drawing code uses the number as the leaf's slot in
    // its buffer array.
    node->leafIndex = field.leafCount++;
    return node;
}

bool SegmentHitsNode(const TerrainNode& node, const std::vector<uint16_t>& pick, Vec3 p, Vec3 q) {
    // The box reaches from -top to +top around y = 0. A miss here spares the whole subtree.
    if (SegmentMissesBox(p, q, node.centre, {node.halfSize, node.top, node.halfSize})) return false;
    if (node.IsLeaf()) {
        if (node.vertices.size() < kPatchVertexCount) return false;
        for (size_t t = 0; t + 2 < pick.size(); t += 3) {
            const ColourVertex& a = node.vertices[pick[t]];
            const ColourVertex& b = node.vertices[pick[t + 1]];
            const ColourVertex& c = node.vertices[pick[t + 2]];
            if (SegmentHitsTriangle({a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}, p, q))
                return true;
        }
        return false;
    }
    for (const auto& child : node.children)
        if (SegmentHitsNode(*child, pick, p, q)) return true;
    return false;
}

}  // namespace

namespace {

TerrainField BuildField(float size, const float* heights, const uint8_t* shade, float top) {
    TerrainField field;
    field.cellSize = size / static_cast<float>(kTerrainHalfSamples);
    if (heights)
        field.heights.assign(heights, heights + kTerrainSamples * kTerrainSamples);
    else
        field.heights.assign(static_cast<size_t>(kTerrainSamples * kTerrainSamples), 0.0f);
    // A size that is not a positive finite number would never reach leaf size.
    if (!(field.cellSize > 0.0f) || !std::isfinite(field.cellSize)) return field;
    field.root = BuildNode(field, {0, 0, 0},
                           static_cast<float>(kTerrainHalfSamples) * field.cellSize, top, shade);
    return field;
}

TerrainField LoadFieldFromImages(BmpImage heightImage, const BmpImage* shadeImage, float size,
                                 float heightScale) {
    const size_t samples = static_cast<size_t>(kTerrainSamples) * kTerrainSamples;
    // CopyBmpPixels writes only the bytes the image holds, so pixels it lacks keep this 0, as
    // those of the shade map below keep 0xFF.
    std::vector<uint8_t> pixels(samples * 3, 0);
    CopyBmpPixels(heightImage, kTerrainSamples, kTerrainSamples, pixels.data());
    const std::vector<uint8_t> channel =
        ExtractPixelChannel(0, pixels.data(), kTerrainSamples, kTerrainSamples);
    std::vector<float> heights(samples);
    for (size_t k = 0; k < samples; ++k)
        heights[k] = heightScale * static_cast<float>(channel[k]);
    std::vector<uint8_t> shade;
    if (shadeImage) {
        std::vector<uint8_t> shadePixels(static_cast<size_t>(kShadeSamples) * kShadeSamples * 3,
                                         0xFF);
        CopyBmpPixels(*shadeImage, kShadeSamples, kShadeSamples, shadePixels.data());
        shade = ExtractPixelChannel(0, shadePixels.data(), kShadeSamples, kShadeSamples);
    }
    // A scale of 0.5 gives a bound of 256, well above the largest height, 0.5 * 255 = 127.5.
    return BuildField(size, heights.data(), shade.empty() ? nullptr : shade.data(),
                      heightScale * kHeightBoundPerScale);
}

}  // namespace

TerrainField BuildTerrainField(float size, const float* heights, const uint8_t* shade, float top) {
    try {
        return BuildField(size, heights, shade, top);
    } catch (const std::bad_alloc&) {
        return TerrainField();
    }
}

float SampleFieldHeight(const TerrainField& field, float x, float z) {
    if (field.heights.empty() || !(field.cellSize > 0.0f)) return 0.0f;
    const double fx = kTerrainHalfSamples + static_cast<double>(x / field.cellSize);
    const double fz = kTerrainHalfSamples + static_cast<double>(z / field.cellSize);
    if (!std::isfinite(fx) || !std::isfinite(fz)) return 0.0f;
    // With a cell size of 1, x = -256.25 gives fx = -0.25, floored to -1 with tx = 0.75. Column -1
    // wraps to 511 and its neighbour to 0, so the result is a quarter of sample 511 and three
    // quarters of sample 0.
    const double floorX = std::floor(fx), floorZ = std::floor(fz);
    const float tx = static_cast<float>(fx - floorX), tz = static_cast<float>(fz - floorZ);
    // Wrapped in double first: the floored value may lie far outside the int range.
    auto wrap = [](double v) {
        const double m = std::fmod(v, double(kTerrainSamples));
        // The remainder keeps the sign of v, so -1 stays -1 until 512 is added to make it 511.
        return static_cast<int32_t>(m < 0 ? m + kTerrainSamples : m) & kTerrainSampleMask;
    };
    const int32_t c0 = wrap(floorX), c1 = (c0 + 1) & kTerrainSampleMask;
    const int32_t r0 = wrap(floorZ) * kTerrainSamples;
    const int32_t r1 = ((wrap(floorZ) + 1) & kTerrainSampleMask) * kTerrainSamples;
    const std::vector<float>& h = field.heights;
    return ((1 - tx) * h[c0 + r0] + tx * h[c1 + r0]) * (1 - tz) +
           tz * ((1 - tx) * h[c0 + r1] + tx * h[c1 + r1]);
}

bool SegmentMissesBox(Vec3 p, Vec3 q, Vec3 centre, Vec3 e) {
    const Vec3 u = Normalize(q - p);
    const Vec3 m = (p + q) * 0.5f;
    const float l = Length(q - p) * 0.5f;
    const Vec3 t = centre - m;
    const Vec3 a{std::fabs(u.x), std::fabs(u.y), std::fabs(u.z)};
    // The first three tests use the box's axes, the last three their cross products with the
    // segment's direction; one separating axis proves a miss. For a segment from (0,0,0) to
    // (10,0,0) and a box at (20,0,0) with half extents of 2, the x test finds 15 > 1 * 5 + 2.
    return std::fabs(t.x) > a.x * l + e.x || std::fabs(t.y) > a.y * l + e.y ||
           std::fabs(t.z) > a.z * l + e.z ||
           std::fabs(t.y * u.z - t.z * u.y) > e.y * a.z + e.z * a.y ||
           std::fabs(t.z * u.x - t.x * u.z) > e.x * a.z + e.z * a.x ||
           std::fabs(t.x * u.y - t.y * u.x) > e.x * a.y + e.y * a.x;
}

bool SegmentHitsField(const TerrainField& field, Vec3 p, Vec3 q) {
    // A non-finite end point crosses no triangle, but it also fails every box test's rejection
    // (comparisons with NaN are false), which would walk every leaf triangle by triangle.
    auto finite = [](Vec3 v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    if (!field.root || !finite(p) || !finite(q)) return false;
    // The indices count from a leaf's own first vertex, so one list, built on first use, serves
    // the leaves of every field.
    static const std::vector<uint16_t> pick = PatchPickTriangles();
    return SegmentHitsNode(*field.root, pick, p, q);
}

TerrainField LoadTerrainFieldFromImages(BmpImage heightImage, const BmpImage* shadeImage,
                                        float size, float heightScale) {
    try {
        return LoadFieldFromImages(heightImage, shadeImage, size, heightScale);
    } catch (const std::bad_alloc&) {
        return TerrainField();
    }
}

TerrainField LoadTerrainField(const char* heightFile, const char* shadeFile, float size,
                              float heightScale) {
    // Only LoadHeightTerrain reads map files.
    constexpr const char* kFunction = "LoadHeightTerrain";
    try {
        const std::vector<uint8_t> heightBytes =
            ReadBmpFile(heightFile, kTerrainSamples, kTerrainSamples, kFunction);
        // The name "white" skips the read and passes a null image. A null name is a different
        // case: it yields an image without bytes, and the 0xFF fill then makes the shade white.
        const bool white = shadeFile && std::strcmp(shadeFile, "white") == 0;
        const std::vector<uint8_t> shadeBytes =
            white ? std::vector<uint8_t>()
                  : ReadBmpFile(shadeFile, kShadeSamples, kShadeSamples, kFunction);
        // This only points into shadeBytes, which must therefore outlive the call below.
        const BmpImage shades{shadeBytes.data(), shadeBytes.size()};
        return LoadFieldFromImages({heightBytes.data(), heightBytes.size()},
                                   white ? nullptr : &shades, size, heightScale);
    } catch (const std::bad_alloc&) {
        return TerrainField();
    }
}
