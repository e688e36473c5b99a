// .X models through LoadMeshModel on the device: hand-written files (two material ranges on an
// open mesh, transparency from texture alpha, missing normals) and files exported by assimp
// (a textured crate with normals, an open sheet); texture folder rules, shared texture counts,
// rebased indices, and names or files that give meshes without surfaces.
#include <d3dx9.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "scene3d/scene_device_fixture.h"

namespace {

using ModelLoading = SceneDevice;

// Two separate quads in z = 0: faces 0, 1 use vertices 0..3 with material 1, faces 2, 3 use
// vertices 4..7 with material 0. No normals. Both materials name the same texture.
const char kTwoQuads[] = R"(xof 0303txt 0032
Material Red { 1.0;0.0;0.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "maps/wood.bmp"; } }
Material Green { 0.0;1.0;0.0;0.5;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "maps/wood.bmp"; } }
Mesh {
 8;
 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;,
 3.0;0.0;0.0;, 4.0;0.0;0.0;, 4.0;1.0;0.0;, 3.0;1.0;0.0;;
 4;
 3;0,3,2;, 3;0,2,1;, 3;4,7,6;, 3;4,6,5;;
 MeshMaterialList { 2; 4; 1, 1, 0, 0;; {Red} {Green} }
 MeshTextureCoords { 8; 0.0;1.0;, 1.0;1.0;, 1.0;0.0;, 0.0;0.0;,
                     0.0;1.0;, 1.0;1.0;, 1.0;0.0;, 0.0;0.0;; }
}
)";

// One quad, one triangle per material: a texture with one see-through texel, and an opaque one.
const char kGlass[] = R"(xof 0303txt 0032
Material Clear { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "clear.tga"; } }
Material Solid { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "solid.tga"; } }
Mesh {
 4; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;;
 2; 3;0,3,2;, 3;0,2,1;;
 MeshMaterialList { 2; 2; 0, 1;; {Clear} {Solid} }
 MeshNormals { 1; 0.0;0.0;-1.0;; 2; 3;0,0,0;, 3;0,0,0;; }
}
)";

bool WriteText(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fputs(text, f);
    return std::fclose(f) == 0;
}

// A 32-bit TGA (top row first) from an ARGB function.
template <typename Colour>
bool WriteTga(const std::string& path, int size, Colour colour) {
    std::vector<uint8_t> file(18, 0);
    file[2] = 2;
    file[12] = file[14] = static_cast<uint8_t>(size);
    file[16] = 32;
    file[17] = 0x28;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            for (int shift = 0; shift < 32; shift += 8)
                file.push_back(static_cast<uint8_t>(colour(x, y) >> shift));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(file.data(), 1, file.size(), f);
    return std::fclose(f) == 0;
}

bool CopyExported(const char* name, const std::string& to) {
    return CopyFileA((std::string(SCENE3D_EXPORTED_MODELS) + "/" + name).c_str(), to.c_str(),
                     FALSE) != 0;
}

const MeshEntity& Mesh(int32_t handle) {
    return *FindMesh(handle);
}

TEST_F(ModelLoading, MaterialRangesBecomeSurfacesWithRebasedIndices) {
    TempWorkingFolder folder;
    CreateDirectoryA("models", nullptr);
    CreateDirectoryA("models\\maps", nullptr);
    ASSERT_TRUE(WriteText("models/quads.x", kTwoQuads));
    ASSERT_TRUE(WriteBmp("models/maps/wood.bmp", 8, 8, [](int, int) { return 0x806040u; }));
    const int32_t model = LoadMeshModel("models/quads.x", 0);
    ASSERT_NE(model, 0);
    EngineString name;
    EXPECT_STREQ(GetEntityName(&name, model)->c_str(), "models/quads.x");
    const MeshEntity& mesh = Mesh(model);
    ASSERT_EQ(mesh.surfaces.size(), 2u);

    // Surface 0 is material 0 (red, the quad at x 3..4), surface 1 material 1.
    const Surface& red = *mesh.surfaces[0];
    const Surface& green = *mesh.surfaces[1];
    EXPECT_EQ(red.material.Diffuse.r, 1.0f);
    EXPECT_EQ(red.material.Ambient.r, 1.0f);  // ambient = diffuse
    EXPECT_EQ(red.material.Power, 5.0f);
    EXPECT_EQ(green.material.Diffuse.g, 1.0f);
    EXPECT_EQ(red.primitiveCount, 2u);
    EXPECT_EQ(red.indexCount, 6u);
    EXPECT_EQ(red.primitiveType, static_cast<uint32_t>(D3DPT_TRIANGLELIST));
    for (uint16_t i : red.indices)
        EXPECT_LT(i, red.vertexCount);
    EXPECT_EQ(*std::min_element(red.indices.begin(), red.indices.end()), 0);
    EXPECT_EQ(red.vertices[red.indices[0]].x, 3.0f);  // rebased: index 0 is the range's first
    EXPECT_EQ(red.vertices[0].u1, red.vertices[0].u0);
    EXPECT_NEAR(red.centre.x, 3.5f, 1e-6f);

    // The file has no normals: computed ones are unit length along z.
    for (const auto& surface : mesh.surfaces)
        for (const MeshVertex& v : surface->vertices) {
            EXPECT_NEAR(std::fabs(v.nz), 1.0f, 1e-5f);
            EXPECT_NEAR(v.nx * v.nx + v.ny * v.ny, 0.0f, 1e-6f);
        }

    // Both materials name one texture: one object, one count per surface stage.
    ASSERT_NE(red.textures[0], nullptr);
    EXPECT_EQ(green.textures[0], red.textures[0]);
    EXPECT_EQ(TextureHolderCount(red.textures[0]), 2);
    EXPECT_EQ(red.hasAlpha, 0);  // a 24-bit texture is opaque
    EXPECT_NEAR(GetEntityRadius(model), std::sqrt(17.0f), 1e-5f);
}

TEST_F(ModelLoading, TextureFolderTakesTheTexturesBaseName) {
    TempWorkingFolder folder;
    CreateDirectoryA("models", nullptr);
    CreateDirectoryA("data", nullptr);
    ASSERT_TRUE(WriteText("models/quads.x", kTwoQuads));
    ASSERT_TRUE(WriteBmp("data/wood.bmp", 8, 8, [](int, int) { return 0x806040u; }));
    SetTextureFolder("data/");
    const int32_t model = LoadMeshModel("models/quads.x", 0);
    ASSERT_EQ(Mesh(model).surfaces.size(), 2u);
    EXPECT_NE(Mesh(model).surfaces[0]->textures[0], nullptr);
    // Without the folder the model's own maps/ folder is looked in, where there is nothing.
    SetTextureFolder("");
    const int32_t bare = LoadMeshModel("models/quads.x", 0);
    ASSERT_EQ(Mesh(bare).surfaces.size(), 2u);
    EXPECT_EQ(Mesh(bare).surfaces[0]->textures[0], nullptr);
    EXPECT_EQ(Mesh(bare).surfaces[0]->textureCount, 0u);
}

TEST_F(ModelLoading, OneTransparentTexelMakesItsSurfacesTransparent) {
    TempWorkingFolder folder;
    ASSERT_TRUE(WriteText("glass.x", kGlass));
    ASSERT_TRUE(WriteTga(
        "clear.tga", 8, [](int x, int y) { return x == 6 && y == 5 ? 0xFE00FF00u : 0xFF00FF00u; }));
    ASSERT_TRUE(WriteTga("solid.tga", 8, [](int, int) { return 0xFFFF0000u; }));
    const int32_t model = LoadMeshModel("glass.x", 0);
    ASSERT_EQ(Mesh(model).surfaces.size(), 2u);
    EXPECT_EQ(Mesh(model).surfaces[0]->hasAlpha, 1);
    EXPECT_EQ(Mesh(model).surfaces[1]->hasAlpha, 0);
    // Normals given by the file are kept.
    for (const MeshVertex& v : Mesh(model).surfaces[1]->vertices)
        EXPECT_EQ(v.nz, -1.0f);
}

TEST_F(ModelLoading, FilesExportedByAssimp) {
    TempWorkingFolder folder;
    CreateDirectoryA("maps", nullptr);
    ASSERT_TRUE(CopyExported("crate.x", "crate.x"));
    ASSERT_TRUE(CopyExported("sheet.x", "sheet.x"));
    ASSERT_TRUE(WriteBmp("maps/wood.bmp", 8, 8, [](int, int) { return 0xA07040u; }));

    const int32_t crate = LoadMeshModel("crate.x", 0);
    ASSERT_EQ(Mesh(crate).surfaces.size(), 1u);
    const Surface& box = *Mesh(crate).surfaces[0];
    EXPECT_EQ(box.primitiveCount, 12u);
    EXPECT_NE(box.textures[0], nullptr);
    EXPECT_NEAR(box.boundRadius, 0.8660254f, 1e-5f);
    EXPECT_NEAR(GetEntityRadius(crate), 0.8660254f, 1e-5f);
    for (const MeshVertex& v : box.vertices)  // the exported face normals are axis-aligned
        EXPECT_NEAR(std::fabs(v.nx) + std::fabs(v.ny) + std::fabs(v.nz), 1.0f, 1e-5f);

    // The open sheet: edges without neighbours did not stop the material sort.
    const int32_t sheet = LoadMeshModel("sheet.x", 0);
    ASSERT_EQ(Mesh(sheet).surfaces.size(), 1u);
    EXPECT_EQ(Mesh(sheet).surfaces[0]->primitiveCount, 2u);
    EXPECT_EQ(TextureHolderCount(box.textures[0]), 2);

    // Drawn under a camera and a light, the crate covers the screen's centre in its texture's
    // colours.
    const int32_t camera = NewCamera();
    SetEntityPosition(camera, 0, 0, -3);
    SetAmbientColour(255, 255, 255);
    UpdateScene();
    UpdateScene();
    ClearScreen();
    DrawEntity(crate, 1);
    const uint32_t centre = ReadBackBuffer().At(kSceneWidth / 2, kSceneHeight / 2);
    EXPECT_GT(Red(centre), Green(centre));
    EXPECT_GT(Green(centre), Blue(centre));
}

TEST_F(ModelLoading, NamesAndFilesThatGiveNoSurfaces) {
    TempWorkingFolder folder;
    ASSERT_TRUE(WriteText("broken.x", "xof 0303txt 0032\nMesh { 4; 0.0;0.0;"));
    ASSERT_TRUE(WriteText("noise.X", "\x01\x02 not a model at all"));
    // Integers where the format wants floats: the platform's reader refuses the whole file.
    std::string integers = kTwoQuads;
    integers.replace(integers.find("0.0;1.0;, 1.0;1.0;"), 18, "0;1;, 1;1;");
    ASSERT_TRUE(WriteText("integers.x", integers.c_str()));
    std::vector<char> header(kTwoQuads, kTwoQuads + 200);
    header.push_back('\0');
    ASSERT_TRUE(WriteText("cut.x", header.data()));
    for (const char* name : {"tree.3ds", "hero.md2", "model.obj", "missing.x", "broken.x",
                             "noise.X", "cut.x", "integers.x", ""}) {
        const int32_t model = LoadMeshModel(name, 0);
        ASSERT_NE(model, 0) << name;
        EXPECT_TRUE(Mesh(model).surfaces.empty()) << name;
        EXPECT_EQ(GetEntityRadius(model), 0.0f) << name;
        EngineString got;
        EXPECT_STREQ(GetEntityName(&got, model)->c_str(), name);
        DrawEntity(model, 1);
    }
}

}  // namespace
