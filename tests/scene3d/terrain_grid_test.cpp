// Terrain geometry: patch indices, the quadtree, height sampling with wrapping on both sides,
// segment hits, and height and shade maps read from BMP files (missing or short files included)
// or from their images in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "scene3d/terrain_grid.h"
#include "support/trace_capture.h"

namespace {

std::vector<float> FlatHeights() {
    return std::vector<float>(static_cast<size_t>(kTerrainSamples) * kTerrainSamples, 0.0f);
}

float& H(std::vector<float>& h, int column, int row) {
    return h[static_cast<size_t>(column + row * kTerrainSamples)];
}

// A file of the 54 header bytes (contents irrelevant to the reader) and then `pixels`.
std::string WriteRawBmp(const std::string& name, const std::vector<uint8_t>& pixels) {
    const std::string path = testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::vector<uint8_t> header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    std::fwrite(header.data(), 1, header.size(), f);
    std::fwrite(pixels.data(), 1, pixels.size(), f);
    std::fclose(f);
    return path;
}

int CountLeaves(const TerrainNode& node) {
    if (node.IsLeaf()) return 1;
    int n = 0;
    for (const auto& child : node.children)
        n += CountLeaves(*child);
    return n;
}

TEST(TerrainGrid, PatchIndexLists) {
    const std::vector<uint16_t> strip = PatchStripIndices();
    ASSERT_EQ(strip.size(), kPatchStripIndexCount);
    EXPECT_EQ((std::vector<uint16_t>(strip.begin(), strip.begin() + 4)),
              (std::vector<uint16_t>{0, 17, 1, 18}));
    // The row change: last pair of row 0, then the two repeated indices.
    EXPECT_EQ((std::vector<uint16_t>(strip.begin() + 32, strip.begin() + 38)),
              (std::vector<uint16_t>{16, 33, 33, 17, 17, 34}));
    EXPECT_EQ(strip.size() - 2, kPatchStripPrimitives);

    const std::vector<uint16_t> pick = PatchPickTriangles();
    ASSERT_EQ(pick.size(), kPatchPickTriangles * 3);
    EXPECT_EQ((std::vector<uint16_t>(pick.begin(), pick.begin() + 6)),
              (std::vector<uint16_t>{1, 0, 17, 1, 17, 18}));
    std::set<uint16_t> used(pick.begin(), pick.end());
    EXPECT_EQ(used.size(), kPatchVertexCount);
    EXPECT_EQ(*used.rbegin(), 288);
}

TEST(TerrainGrid, FlatTerrainSpansMinusSizeToSize) {
    const TerrainField field = BuildTerrainField(128.0f, nullptr, nullptr, 512.0f);
    EXPECT_EQ(field.cellSize, 0.5f);
    ASSERT_TRUE(field.root);
    EXPECT_EQ(field.root->halfSize, 128.0f);
    EXPECT_EQ(field.leafCount, 1024);
    EXPECT_EQ(CountLeaves(*field.root), 1024);
    // First child (-x, +z); its first leaf's first vertex sits at the far -x corner.
    const TerrainNode* n = field.root.get();
    while (!n->IsLeaf())
        n = n->children[3].get();  // (-x, -z) all the way down
    EXPECT_EQ(n->halfSize, 4.0f);
    EXPECT_EQ(n->vertices.front().x, -128.0f);
    EXPECT_EQ(n->vertices.front().z, -128.0f);
    EXPECT_EQ(n->vertices.back().x, -120.0f);
    EXPECT_EQ(n->vertices.front().colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(n->vertices.front().v0, 1.0f);
    EXPECT_FLOAT_EQ(n->vertices.back().u1, 16.0f / 512.0f * 90.0f);
    for (float x : {-200.0f, -128.0f, -3.3f, 0.0f, 17.0f, 127.9f, 300.0f})
        EXPECT_EQ(SampleFieldHeight(field, x, x * 0.5f), 0.0f);
}

TEST(TerrainGrid, BilinearSamplesAndWrapOnBothSides) {
    std::vector<float> h = FlatHeights();
    H(h, 256, 256) = 4.0f;
    H(h, 257, 256) = 8.0f;
    H(h, 0, 256) = 10.0f;
    H(h, 511, 256) = 2.0f;
    const TerrainField field = BuildTerrainField(128.0f, h.data(), nullptr, 512.0f);
    const float cell = field.cellSize;
    struct Case {
        float x, z, expected;
    };
    const Case cases[] = {
        {0, 0, 4.0f},
        {0.25f * cell, 0, 0.75f * 4.0f + 0.25f * 8.0f},
        {0.5f * cell, 0.5f * cell, 0.5f * (0.5f * 4.0f + 0.5f * 8.0f)},
        {128.0f, 0, 10.0f},   // beyond +size: the opposite edge
        {-128.0f, 0, 10.0f},  // sample 0 itself
        {-128.0f - 0.25f * cell, 0, 0.25f * 2.0f + 0.75f * 10.0f},  // below -size: wraps
        {-256.0f, 0, 4.0f},                                         // a whole span below
        {-256.0f + 0.25f * cell, 0, 5.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SampleFieldHeight(field, c.x, c.z), c.expected) << c.x << ", " << c.z;
    // Periodic with period 2 x size everywhere, negative coordinates included.
    for (float x = -700.0f; x < 700.0f; x += 37.3f)
        EXPECT_NEAR(SampleFieldHeight(field, x, 0.3f), SampleFieldHeight(field, x + 256.0f, 0.3f),
                    1e-3f)
            << x;
    EXPECT_EQ(SampleFieldHeight(field, 1e30f, 0), SampleFieldHeight(field, 1e30f, 0));
    EXPECT_EQ(SampleFieldHeight(field, std::numeric_limits<float>::infinity(), 0), 0.0f);
    EXPECT_EQ(SampleFieldHeight(field, std::numeric_limits<float>::quiet_NaN(), 0), 0.0f);
}

TEST(TerrainGrid, SegmentsThroughAndAboveTheSurface) {
    const TerrainField flat = BuildTerrainField(128.0f, nullptr, nullptr, 512.0f);
    const float mid = 0.25f;  // middle of the cell at (0 .. 0.5, 0 .. 0.5)
    struct Case {
        Vec3 p, q;
        bool hit;
    };
    const Case cases[] = {
        {{mid, 100, mid}, {mid, -100, mid}, true},
        {{mid, 100, mid}, {mid, 1, mid}, false},
        {{-50.3f, 5, 20.1f}, {-49.1f, -5, 21.7f}, true},
        {{-200, 5, 0}, {-200, -5, 0}, false},  // outside the terrain
        {{10, 1, 10}, {60, 2, -30}, false},    // stays above
        // Non-finite ends cross nothing (and must not walk every leaf to find that out).
        {{mid, std::numeric_limits<float>::quiet_NaN(), mid}, {mid, -100, mid}, false},
        {{mid, 100, mid}, {mid, -std::numeric_limits<float>::infinity(), mid}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentHitsField(flat, c.p, c.q), c.hit);

    std::vector<float> h = FlatHeights();
    for (int r = 250; r < 262; ++r)
        for (int c = 250; c < 262; ++c)
            H(h, c, r) = 20.0f;
    const TerrainField hill = BuildTerrainField(128.0f, h.data(), nullptr, 100.0f);
    EXPECT_TRUE(SegmentHitsField(hill, {1.1f, 30, 1.3f}, {1.1f, 10, 1.3f}));
    EXPECT_FALSE(SegmentHitsField(hill, {1.1f, 30, 1.3f}, {1.1f, 21, 1.3f}));
}

TEST(TerrainGrid, HeightAndShadeMapsFromFiles) {
    std::vector<uint8_t> heightPixels(512 * 512 * 3, 0);
    heightPixels[(256 + 256 * 512) * 3] = 255;      // first byte of sample (256, 256)
    heightPixels[(256 + 256 * 512) * 3 + 1] = 100;  // other bytes are ignored
    const std::string heights = WriteRawBmp("terrain_heights.bmp", heightPixels);
    std::vector<uint8_t> shadePixels(256 * 256 * 3, 0);
    shadePixels[0] = 0x40;
    const std::string shades = WriteRawBmp("terrain_shades.bmp", shadePixels);

    const TerrainField field = LoadTerrainField(heights.c_str(), shades.c_str(), 128.0f, 0.1f);
    EXPECT_FLOAT_EQ(SampleFieldHeight(field, 0, 0), 25.5f);
    EXPECT_EQ(field.root->top, 51.2f);
    const TerrainNode* n = field.root.get();
    while (!n->IsLeaf())
        n = n->children[3].get();  // leaf with samples from (0, 0)
    EXPECT_EQ(n->vertices[0].colour, 0xFF404040u);
    EXPECT_EQ(n->vertices[1].colour, 0xFF000000u);

    const TerrainField white = LoadTerrainField(heights.c_str(), "white", 128.0f, 0.1f);
    EXPECT_EQ(white.root->children[3]
                  ->children[3]
                  ->children[3]
                  ->children[3]
                  ->children[3]
                  ->vertices[0]
                  .colour,
              0xFFFFFFFFu);

    // Missing files: zero heights and white shades. A short file: what it holds, then zeros.
    const TerrainField missing =
        LoadTerrainField("no-such-heights.bmp", "no-such-shades.bmp", 128.0f, 1.0f);
    EXPECT_EQ(SampleFieldHeight(missing, 0, 0), 0.0f);
    EXPECT_EQ(missing.root->children[3]
                  ->children[3]
                  ->children[3]
                  ->children[3]
                  ->children[3]
                  ->vertices[0]
                  .colour,
              0xFFFFFFFFu);
    std::vector<uint8_t> head(heightPixels.begin(), heightPixels.begin() + 300);
    head[0] = 7;
    const std::string shortFile = WriteRawBmp("terrain_short.bmp", head);
    const TerrainField cut = LoadTerrainField(shortFile.c_str(), "white", 128.0f, 1.0f);
    EXPECT_EQ(SampleFieldHeight(cut, -128.0f, -128.0f), 7.0f);
    EXPECT_EQ(SampleFieldHeight(cut, 0, 0), 0.0f);

    std::vector<uint8_t> buffer(12, 0xAA);
    EXPECT_EQ(ReadBmpPixels(shortFile.c_str(), 2, 2, buffer.data()), 12u);
    EXPECT_EQ(ReadBmpPixels("no-such-file.bmp", 2, 2, buffer.data()), 0u);
    EXPECT_EQ(ReadBmpPixels(shortFile.c_str(), -2, 2, buffer.data()), 0u);
    const std::vector<uint8_t> rgb{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ExtractPixelChannel(1, rgb.data(), 2, 1), (std::vector<uint8_t>{2, 5}));
    EXPECT_TRUE(ExtractPixelChannel(3, rgb.data(), 2, 1).empty());
}

// A map file that cannot be opened reads as nothing and leaves a line naming the loader and the
// file; the "white" shade names no file and leaves none.
TEST(TerrainGrid, MissingMapFilesAreTraced) {
    TraceCapture trace;
    LoadTerrainField("no-such-heights.bmp", "white", 128.0f, 1.0f);
    ASSERT_EQ(trace.Lines().size(), 1u);
    EXPECT_EQ(
        trace.LinesWith({"fopen failed", "in LoadHeightTerrain(\"no-such-heights.bmp\")"}).size(),
        1u);
    trace.Clear();
    LoadTerrainField("no-such-heights.bmp", "no-such-shades.bmp", 128.0f, 1.0f);
    EXPECT_EQ(trace.LinesWith({"in LoadHeightTerrain(\"no-such-shades.bmp\")"}).size(), 1u);
    EXPECT_EQ(trace.Lines().size(), 2u);
}

// File images in memory go through the same copy the files do: pixels after the 54 header bytes,
// as many as the image holds, the rest of the buffer untouched.
TEST(TerrainGrid, MapsFromFileImagesInMemory) {
    std::vector<uint8_t> file(54, 0);
    for (uint8_t b : {9, 8, 7, 6, 5})
        file.push_back(b);
    struct Case {
        size_t imageSize;
        int32_t width, height;
        size_t copied;
    };
    for (const Case& c : {Case{59, 2, 2, 5}, Case{59, 1, 1, 3}, Case{54, 2, 2, 0},
                          Case{20, 2, 2, 0}, Case{59, 0, 2, 0}}) {
        std::vector<uint8_t> buffer(12, 0xAA);
        EXPECT_EQ(CopyBmpPixels({file.data(), c.imageSize}, c.width, c.height, buffer.data()),
                  c.copied);
        for (size_t k = 0; k < buffer.size(); ++k)
            EXPECT_EQ(buffer[k], k < c.copied ? file[54 + k] : 0xAA) << k;
    }
    EXPECT_EQ(CopyBmpPixels({}, 2, 2, file.data()), 0u);

    std::vector<uint8_t> shade(54 + 3, 0x40);
    const BmpImage shades{shade.data(), shade.size()}, missing{};
    auto firstColour = [](const TerrainField& field) {
        const TerrainNode* n = field.root.get();
        while (!n->IsLeaf())
            n = n->children[3].get();
        return n->vertices[0].colour;
    };
    const TerrainField shaded =
        LoadTerrainFieldFromImages({file.data(), file.size()}, &shades, 128.0f, 1.0f);
    EXPECT_EQ(SampleFieldHeight(shaded, -128.0f, -128.0f), 9.0f);
    EXPECT_EQ(SampleFieldHeight(shaded, -127.75f, -128.0f), 7.5f);  // halfway to 6 at column 1
    EXPECT_EQ(SampleFieldHeight(shaded, 0, 0), 0.0f);
    EXPECT_EQ(firstColour(shaded), 0xFF404040u);
    EXPECT_EQ(firstColour(LoadTerrainFieldFromImages(missing, &missing, 128.0f, 1.0f)),
              0xFFFFFFFFu);
    EXPECT_EQ(firstColour(LoadTerrainFieldFromImages(missing, nullptr, 128.0f, 1.0f)), 0xFFFFFFFFu);
}

TEST(TerrainGrid, SizesThatCannotMakeATreeBuildNone) {
    for (float size : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const TerrainField field = BuildTerrainField(size, nullptr, nullptr, 1.0f);
        EXPECT_FALSE(field.root);
        EXPECT_EQ(SampleFieldHeight(field, 0, 0), 0.0f);
        EXPECT_FALSE(SegmentHitsField(field, {0, 1, 0}, {0, -1, 0}));
    }
}

}  // namespace
