// Scenes drawn on the device and read back: a lit cube and a textured sphere seen by a camera,
// with their faces checked at the pixels the projection gives; the sky drawn without writing
// depth; and the row-vector camera projection putting a point on screen.
#include <d3dx9.h>

#include <algorithm>
#include <string>
#include <utility>

#include "ardelix/images.h"
#include "support/state_sink_recorder.h"
#include "support/temp_folder.h"
#include "scene3d/scene_device_fixture.h"

namespace {

using RenderedScene = SceneDevice;

// A white light shining along +z (from the camera into the scene), no ambient light.
int32_t HeadLight() {
    const int32_t light = NewDirectionalLight();
    SetEntityPosition(light, 0, 0, 1);
    SetAmbientColour(0, 0, 0);
    return light;
}

TEST_F(RenderedScene, LitCubeAndTexturedSphereWhereTheProjectionPutsThem) {
    TempWorkingFolder folder;
    // Upper half green, lower half blue (v runs from the north pole down).
    ASSERT_TRUE(
        WriteBmp("halves.bmp", 16, 16, [](int, int y) { return y < 8 ? 0x00FF00u : 0x0000FFu; }));
    const int32_t camera = NewCamera();
    SetEntityPosition(camera, 0, 0, -5);
    HeadLight();

    const int32_t cube = NewCubeMesh(0);
    SetMeshColour(cube, 1, 0, 0);
    SetEntityPosition(cube, -1.2f, 0, 0);
    TurnEntityOwnAxes(cube, 0, 30, 0, 0);
    const int32_t sphere = NewSphereMesh(24, 0);
    SetEntityPosition(sphere, 1.3f, 0, 0);
    SetMeshTexture(sphere, "halves.bmp", 0, 0);

    UpdateScene();
    UpdateScene();
    ClearScreen();
    DrawEntity(cube, 0);
    DrawEntity(sphere, 0);
    const BackBufferPixels pixels = ReadBackBuffer();

    // Yawed by 30 degrees, the front face meets the light at 30 and the right face at 60
    // degrees: red 255 cos 30 and 255 cos 60.
    const Vec3 cubeAt{-1.2f, 0, 0};
    const Vec3 forward{0.5f, 0, 0.8660254f}, right{0.8660254f, 0, -0.5f};
    const uint32_t front = PixelAt(pixels, ProjectToPixel(cubeAt - forward * 0.5f));
    const uint32_t side = PixelAt(pixels, ProjectToPixel(cubeAt + right * 0.5f));
    EXPECT_NEAR(Red(front), 221, 4) << std::hex << front;
    EXPECT_NEAR(Red(side), 128, 4) << std::hex << side;
    EXPECT_EQ(Green(front) + Blue(front) + Green(side) + Blue(side), 0);
    // Beyond the cube's projected corner there is only the cleared background.
    EXPECT_EQ(PixelAt(pixels, ProjectToPixel({-2.4f, 0.9f, 0})), 0u);

    // The sphere's upper half shows the green texels, the lower half the blue ones, lit most
    // where the surface faces the light.
    const uint32_t upper = PixelAt(pixels, ProjectToPixel({1.3f, 0.5f, -0.8660254f}));
    const uint32_t lower = PixelAt(pixels, ProjectToPixel({1.3f, -0.5f, -0.8660254f}));
    EXPECT_NEAR(Green(upper), 221, 6) << std::hex << upper;
    EXPECT_EQ(Red(upper) + Blue(upper), 0);
    EXPECT_NEAR(Blue(lower), 221, 6) << std::hex << lower;
    EXPECT_EQ(Red(lower) + Green(lower), 0);
    EXPECT_EQ(PixelAt(pixels, ProjectToPixel({1.3f, 1.2f, 0})), 0u);  // above the sphere
}

TEST_F(RenderedScene, SkyLeavesTheDepthBufferToLaterMeshes) {
    TempWorkingFolder folder;
    ASSERT_TRUE(WriteBmp("sky.bmp", 8, 8, [](int, int) { return 0x3060C0u; }));
    const int32_t camera = NewCamera();
    HeadLight();
    UpdateScene();
    SetCameraSkySphere("sky.bmp", 16);
    const int32_t cube = NewCubeMesh(0);
    SetMeshColour(cube, 1, 0, 0);
    SetEntityPosition(cube, 0, 0, 10);  // well beyond the sky's radius of 2
    UpdateScene();
    UpdateScene();
    ASSERT_NE(camera, 0);

    ClearScreen();
    StateSinkRecorder recorder(true);
    DrawSkySphere();
    const bool skyWroteNoDepth =
        std::find(recorder.calls.begin(), recorder.calls.end(),
                  RecordedStateCall{'r', 0, D3DRS_ZWRITEENABLE, 0}) != recorder.calls.end();
    EXPECT_TRUE(skyWroteNoDepth);
    EXPECT_EQ(CachedRenderState(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(Scene().surfaceDepthTest, 1);
    DrawEntity(cube, 1);
    const BackBufferPixels pixels = ReadBackBuffer();
    const uint32_t centre = pixels.At(kSceneWidth / 2, kSceneHeight / 2);
    EXPECT_NEAR(Red(centre), 255, 2) << std::hex << centre;
    EXPECT_EQ(Green(centre) + Blue(centre), 0);
    // Around the cube the sky shows, unlit (the texture's own colour).
    EXPECT_EQ(pixels.At(10, 10), 0x3060C0u);
}

// A camera that moved since the last frame still sits inside its sky: the sky is drawn around
// this frame's camera, not culled and placed where the camera was before.
TEST_F(RenderedScene, SkyFollowsACameraThatJustMoved) {
    TempWorkingFolder folder;
    ASSERT_TRUE(WriteBmp("sky.bmp", 8, 8, [](int, int) { return 0x3060C0u; }));
    const int32_t camera = NewCamera();
    UpdateScene();
    SetCameraSkySphere("sky.bmp", 16);
    UpdateScene();
    ClearScreen();
    DrawSkySphere();
    for (float step : {1.5f, 40.0f}) {
        ShiftEntity(camera, step, 0, 0);
        UpdateScene();
        ClearScreen();
        DrawSkySphere();
        const BackBufferPixels pixels = ReadBackBuffer();
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{kSceneWidth - 10, 10},
                                   std::pair{kSceneWidth / 2, kSceneHeight / 2}})
            EXPECT_EQ(pixels.At(x, y), 0x3060C0u) << "after a step of " << step << " at " << x;
    }
}

TEST_F(RenderedScene, SphereMappedSurfaceLeavesNoTextureTransformBehind) {
    TempWorkingFolder folder;
    ASSERT_TRUE(WriteBmp("map.bmp", 8, 8, [](int, int) { return 0xFFFFFFu; }));
    NewCamera();
    UpdateScene();
    const int32_t ball = NewSphereMesh(12, 0);
    SetEntityPosition(ball, 0, 0, 5);
    SetMeshTexture(ball, "map.bmp", 0, 1);
    UpdateScene();
    StateSinkRecorder recorder(true);
    DrawEntity(ball, 1);
    const RecordedStateCall sphereMapping{'t', 0, D3DTSS_TEXCOORDINDEX,
                                          D3DTSS_TCI_CAMERASPACENORMAL};
    EXPECT_NE(std::find(recorder.calls.begin(), recorder.calls.end(), sphereMapping),
              recorder.calls.end());
    // The next flat draw finds the stages as images expect them.
    DrawRectangle(0, 0, 2, 2, 1);
    EXPECT_EQ(CachedStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS),
              static_cast<uint32_t>(D3DTTFF_DISABLE));
    EXPECT_EQ(CachedStageState(0, D3DTSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(CachedStageState(1, D3DTSS_TEXCOORDINDEX), 1u);
    EXPECT_EQ(CachedStageState(0, D3DTSS_COLOROP), static_cast<uint32_t>(D3DTOP_MODULATE));
    EXPECT_EQ(CachedStageState(1, D3DTSS_COLOROP), static_cast<uint32_t>(D3DTOP_DISABLE));
}

// Surfaces drawn one after another send only the stage states that differ: a second cube like the
// first sends none, and a textured cube after it sends only its own stage 0 changes.
TEST_F(RenderedScene, SurfacesInARowSendOnlyTheStagesThatDiffer) {
    TempWorkingFolder folder;
    ASSERT_TRUE(WriteBmp("map.bmp", 8, 8, [](int, int) { return 0xFFFFFFu; }));
    NewCamera();
    HeadLight();
    const int32_t first = NewCubeMesh(0), second = NewCubeMesh(0), textured = NewCubeMesh(0);
    for (int32_t cube : {first, second, textured})
        SetEntityPosition(cube, 0, 0, 5);
    SetMeshTexture(textured, "map.bmp", 0, 0);
    UpdateScene();
    ClearScreen();
    DrawEntity(first, 1);
    StateSinkRecorder recorder(true);
    DrawEntity(second, 1);
    EXPECT_TRUE(recorder.calls.empty());
    DrawEntity(textured, 1);
    const std::vector<RecordedStateCall> texturing = {{'t', 0, D3DTSS_COLOROP, D3DTOP_MODULATE},
                                                      {'t', 0, D3DTSS_ALPHAOP, D3DTOP_MODULATE}};
    EXPECT_EQ(recorder.calls, texturing);
}

// Cubes drawn around 2D draws: a sprite queued before a cube is sent by the cube's draw itself,
// and a rectangle between two cubes binds its own format and texture. Each cube must still be
// drawn with its own vertex format, buffers and material, not what the 2D draw left bound.
TEST_F(RenderedScene, CubesBetweenSpritesAndRectanglesKeepTheirOwnBindings) {
    TempWorkingFolder folder;
    ASSERT_TRUE(WriteBmp("patch.bmp", 8, 8, [](int, int) { return 0x00FF00u; }));
    const int32_t patch = LoadImageFile("patch.bmp");
    ASSERT_NE(patch, 0);
    const int32_t camera = NewCamera();
    SetEntityPosition(camera, 0, 0, -5);
    HeadLight();
    const int32_t red = NewCubeMesh(0), blue = NewCubeMesh(0), white = NewCubeMesh(0);
    SetMeshColour(red, 1, 0, 0);
    SetMeshColour(blue, 0, 0, 1);
    SetEntityPosition(red, -1.5f, 0, 0);
    SetEntityPosition(white, 1.5f, 0, 0);
    UpdateScene();
    UpdateScene();
    for (int frame = 0; frame < 2; ++frame) {
        ClearScreen();
        DrawImageFrameOpaque(patch, 0, 0, 0);  // queued, sent by the next draw
        DrawEntity(red, 1);
        DrawRectangle(20, 0, 4, 4, 1);
        DrawEntity(blue, 1);
        DrawEntity(white, 1);
        const BackBufferPixels pixels = ReadBackBuffer();
        // The face towards the light shows the full colour of each cube.
        EXPECT_EQ(PixelAt(pixels, ProjectToPixel({-1.5f, 0, -0.5f})), 0xFF0000u) << frame;
        EXPECT_EQ(PixelAt(pixels, ProjectToPixel({0, 0, -0.5f})), 0x0000FFu) << frame;
        EXPECT_EQ(PixelAt(pixels, ProjectToPixel({1.5f, 0, -0.5f})), 0xFFFFFFu) << frame;
        EXPECT_EQ(pixels.At(2, 2), 0x00FF00u) << frame;
    }
}

// Meshes of equal vertices share one pair of buffers; one whose vertices change takes its own
// (or writes in place when it is alone), and the others go on drawing from the old pair, also
// after the mesh that made it is gone.
TEST_F(RenderedScene, EqualMeshesShareBuffersUntilOneChanges) {
    auto buffer = [](int32_t mesh) { return FindMesh(mesh)->surfaces.front()->vertexBuffer.Get(); };
    const int32_t camera = NewCamera();
    SetEntityPosition(camera, 0, 0, -6);
    HeadLight();
    const int32_t big = NewCubeMesh(0), small = NewCubeMesh(0);
    const int32_t copy = DuplicateMesh(small);
    ASSERT_NE(buffer(big), nullptr);
    EXPECT_EQ(buffer(big), buffer(small));
    EXPECT_EQ(buffer(copy), buffer(small));
    ScaleMeshVertices(big, 2, 2, 2);
    EXPECT_NE(buffer(big), buffer(small));
    EXPECT_EQ(buffer(copy), buffer(small));
    IDirect3DVertexBuffer9* const bigBuffer = buffer(big);
    ScaleMeshVertices(big, 0.75f, 0.75f, 0.75f);  // alone on its pair: written in place
    EXPECT_EQ(buffer(big), bigBuffer);
    DeleteEntity(small);  // made the pair the copy still draws from

    SetEntityPosition(big, -1.5f, 0, 0);
    SetEntityPosition(copy, 1.5f, 0, 0);
    UpdateScene();
    UpdateScene();
    ClearScreen();
    DrawEntity(big, 1);
    DrawEntity(copy, 1);
    const BackBufferPixels pixels = ReadBackBuffer();
    // The scaled cube is 1.5 across, the copy 1: 0.65 from a centre lies inside only the first.
    EXPECT_EQ(PixelAt(pixels, ProjectToPixel({-1.5f + 0.65f, 0.65f, -0.75f})), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, ProjectToPixel({1.5f + 0.4f, 0.4f, -0.5f})), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(pixels, ProjectToPixel({1.5f + 0.65f, 0.65f, -0.5f})), 0u);
}

TEST_F(RenderedScene, CameraProjectionPutsAPointBetweenNearAndFarOnScreen) {
    const int32_t camera = NewCamera();
    HeadLight();
    UpdateScene();
    // Half-extents at unit depth for a 60 degree vertical view of the screen's aspect.
    const float b = 0.57735027f;
    const float a = b * kSceneWidth / kSceneHeight;
    SetCameraProjection(camera, a, b, 1.0f, 100.0f);
    const Mat4 projection = DeviceTransform(D3DTS_PROJECTION);
    EXPECT_EQ(projection.m[2][3], 1.0f);  // w = view depth: row-vector layout

    const int32_t point = NewCubeMesh(0);
    ScaleMeshVertices(point, 0.4f, 0.4f, 0.4f);  // about four pixels across
    SetMeshColour(point, 1, 1, 1);
    const Vec3 at{2, 1, 20};  // depth 20 lies between near 1 and far 100
    SetEntityPosition(point, at.x, at.y, at.z);
    UpdateScene();
    UpdateScene();
    ClearScreen();
    DrawEntity(point, 1);
    const BackBufferPixels pixels = ReadBackBuffer();
    // Screen position from the half-extents alone: x / (a z), y / (b z) in -1 .. 1.
    const int expectX = static_cast<int>((1.0f + at.x / (a * at.z)) * 0.5f * kSceneWidth);
    const int expectY = static_cast<int>((1.0f - at.y / (b * at.z)) * 0.5f * kSceneHeight);
    const auto covered = pixels.Covered();
    ASSERT_FALSE(covered.empty());
    for (const auto& [x, y] : covered) {
        EXPECT_NEAR(x, expectX, 4);
        EXPECT_NEAR(y, expectY, 4);
    }
    EXPECT_NE(pixels.At(expectX, expectY), 0u);

    // A zero extent or an empty depth range cannot make a projection: the old one stays.
    SetCameraProjection(camera, 0, b, 1, 100);
    SetCameraProjection(camera, a, b, 5, 5);
    const Mat4 kept = DeviceTransform(D3DTS_PROJECTION);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(kept.m[i][j], projection.m[i][j]);
}

}  // namespace
