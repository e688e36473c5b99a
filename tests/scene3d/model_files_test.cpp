// Reader choice by file name, texture paths of materials, and cutting material ranges out of
// a model's vertex and index arrays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene3d/model_files.h"

namespace {

// Covers the steps between a model's file name and its drawable shapes, using strings and small
// arrays only, so no model file is read. A name selects the reader, the split path and texture
// folder give each material's bitmap path, and CutRange copies one material's faces into a shape
// with its own vertices and 16-bit indices.
TEST(ModelFiles, ReaderChosenByName) {
    struct Case {
        const char* name;
        ModelReader reader;
    };
    // The mark is searched for anywhere in the path and without regard to case, so a folder named
    // data.xyz selects the .x reader. In the two names with two marks, the earlier one decides.
    const Case cases[] = {
        {"ship.x", ModelReader::XFile},     {"SHIP.X", ModelReader::XFile},
        {"tree.3ds", ModelReader::ThreeDs}, {"hero.md2", ModelReader::Md2},
        {"hero.x.md2", ModelReader::XFile}, {"a.3ds.x", ModelReader::ThreeDs},
        {"model.obj", ModelReader::None},   {"", ModelReader::None},
        {"data/x/box", ModelReader::None},  {"data.xyz/box", ModelReader::XFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelReaderFor(c.name), c.reader) << c.name;
}

TEST(ModelFiles, MaterialTextureLookups) {
    struct Case {
        const char* model;
        const char* folder;
        const char* texture;
        const char* path;
    };
    // Without a texture folder the model's directory goes before the whole texture path. With one,
    // only the texture's bare file name is kept and the model's directory is ignored.
    const Case cases[] = {
        {"models/house.x", "", "maps/wood.bmp", "models/maps/wood.bmp"},
        {"models/house.x", "data/", "maps/wood.bmp", "data/wood.bmp"},
        {"C:\\game\\models\\house.x", "", "wood.bmp", "\\game\\models\\wood.bmp"},
        {"house.x", "", "wood.bmp", "wood.bmp"},
        {"house.x", "textures\\", "C:\\art\\maps\\wood.tga", "textures\\wood.tga"},
        {"house.x", "t/", "noextension", "t/noextension"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaterialTexturePath(SplitModelPath(c.model).directory, c.folder, c.texture),
                  c.path)
            << c.model << " " << c.folder << " " << c.texture;
    const PathParts parts = SplitModelPath("d:/a.b/c.d.x");
    // The drive is dropped, and only the last slash and the last dot split the path.
    EXPECT_EQ(parts.directory, "/a.b/");
    EXPECT_EQ(parts.baseName, "c.d");
    EXPECT_EQ(parts.extension, ".x");
}

std::vector<MeshVertex> NumberedVertices(size_t count) {
    std::vector<MeshVertex> vertices(count);
    for (size_t i = 0; i < count; ++i)
        vertices[i] = {static_cast<float>(i), 0, 0, 0, 1, 0, 0.5f, 0.25f, 9, 9};
    return vertices;
}

TEST(ModelFiles, RangesAreRebasedToTheirFirstVertex) {
    const std::vector<MeshVertex> vertices = NumberedVertices(8);
    const std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    PrimitiveShape shape;
    // The range starts at face 2, so it reads indices 6 to 11, which are 4, 5, 6, 4, 6, 7; less
    // the first vertex, 4, they become 0, 1, 2, 0, 2, 3.
    ASSERT_TRUE(CutRange(vertices, indices, {1, 2, 2, 4, 4}, &shape));
    EXPECT_EQ(shape.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(shape.vertices.size(), 4u);
    EXPECT_EQ(shape.vertices[0].x, 4.0f);
    EXPECT_EQ(shape.vertices[0].u1, 0.5f);  // uv1 copies uv0
    EXPECT_EQ(shape.vertices[0].v1, 0.25f);
    EXPECT_EQ(shape.primitiveCount, 2u);
    EXPECT_EQ(shape.primitiveType, kTriangleList);
}

TEST(ModelFiles, RangesThatDoNotFitAreRefused) {
    const std::vector<MeshVertex> vertices = NumberedVertices(8);
    const std::vector<uint32_t> indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 30};
    PrimitiveShape shape;
    // In 32 bits the face start 0xFFFFFFFF plus one face wraps to 0 and would pass a simple end
    // check. The second range ends at index (3 + 2) * 3 = 15, past the 12 there are.
    const AttributeRange bad[] = {
        {0, 0, 2, 0, 9},           // more vertices than the model has
        {0, 3, 2, 4, 4},           // faces past the index array
        {0, 0xFFFFFFFF, 1, 0, 4},  // face start that would overflow
        {0, 2, 2, 4, 4},           // an index (30) outside the range
        {0, 0, 2, 1, 3},           // index 0 below the range's first vertex
    };
    for (const AttributeRange& r : bad)
        EXPECT_FALSE(CutRange(vertices, indices, r, &shape)) << r.faceStart << " " << r.vertexStart;
}

}  // namespace
