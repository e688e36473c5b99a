// Terrains and the immediate calls on the device: a flat terrain drawn under a camera and culled
// by its frustum, sampling and segment queries through handles, projection of points to pixels,
// the sphere visibility test, the render switches and an upright billboard under a rolled camera.
#include <d3dx9.h>

#include <algorithm>

#include "ardelix/images.h"
#include "support/temp_folder.h"
#include "scene3d/scene_device_fixture.h"

namespace {

using TerrainAndImmediate = SceneDevice;

// The packed value holds x in its low 32 bits and y in its high 32 bits, so 0x0000000300000005
// unpacks to (5, 3). Each half is cast back to a signed number.
std::pair<int32_t, int32_t> Unpack(int64_t packed) {
    return {static_cast<int32_t>(packed & 0xFFFFFFFF), static_cast<int32_t>(packed >> 32)};
}

// The first handle is 1. After deletion a handle must answer as an empty terrain would: height 0
// and no hit.
TEST_F(TerrainAndImmediate, FlatTerrainThroughHandles) {
    const int32_t terrain = NewFlatTerrain(128, 0);
    ASSERT_EQ(terrain, 1);
    EXPECT_EQ(SampleTerrainHeight(terrain, 10, -20), 0.0f);
    // The three points share x and z, so both segments are vertical: above to below crosses height
    // 0, while above to low stops one unit over the surface.
    const D3DXVECTOR3 above(0.25f, 100, 0.25f), below(0.25f, -100, 0.25f), low(0.25f, 1, 0.25f);
    EXPECT_TRUE(TerrainSegmentHit(terrain, &above, &below));
    EXPECT_FALSE(TerrainSegmentHit(terrain, &above, &low));
    // This terrain stays alive while the first is deleted, so the reuse checked below fills a gap
    // in front of a slot still in use.
    const int32_t second = NewFlatTerrain(64, 0);
    DeleteTerrain(terrain);
    EXPECT_EQ(SampleTerrainHeight(terrain, 0, 0), 0.0f);
    EXPECT_FALSE(TerrainSegmentHit(terrain, &above, &below));
    EXPECT_EQ(NewFlatTerrain(32, 0), terrain);  // the emptied slot is reused
    // Handle 0 lies below the first one handed out and 99 was not handed out here; the calls
    // without a result only have to return.
    for (int32_t bad : {0, -1, 99}) {
        DrawTerrain(bad);
        SetTerrainTextures(bad, "a.bmp", "b.bmp");
        DeleteTerrain(bad);
        EXPECT_FALSE(TerrainSegmentHit(bad, &above, &below));
    }
    EXPECT_NE(second, 0);
}

TEST_F(TerrainAndImmediate, HeightTerrainFromFilesAndItsDraw) {
    TempWorkingFolder folder;
    // Heights: first byte of every pixel 255 -> 25.5 with scale 0.1.
    ASSERT_TRUE(WriteBmp("heights.bmp", 512, 512, [](int, int) { return 0x0000FFu; }));
    ASSERT_TRUE(WriteBmp("colour.bmp", 8, 8, [](int, int) { return 0x20C040u; }));
    ASSERT_TRUE(WriteBmp("detail.bmp", 8, 8, [](int, int) { return 0xFFFFFFu; }));
    const int32_t terrain = LoadHeightTerrain("heights.bmp", "white", 128, 0.1f);
    EXPECT_FLOAT_EQ(SampleTerrainHeight(terrain, 3, 4), 25.5f);
    SetTerrainTextures(terrain, "colour.bmp", "detail.bmp");

    const int32_t camera = NewCamera();
    // With the aim below, the view drops 34.5 units over 40, about 41 degrees downwards onto the
    // surface at height 25.5.
    SetEntityPosition(camera, 0, 60, -40);
    AimEntityAt(camera, 0, 25.5f, 0);
    UpdateScene();
    ClearScreen();
    DrawTerrain(terrain);
    const BackBufferPixels pixels = ReadBackBuffer();
    // The lower half of the screen looks down at the terrain: colour texture x white detail.
    EXPECT_EQ(pixels.At(kSceneWidth / 2, kSceneHeight * 3 / 4), 0x20C040u);
    // Lighting has to be on again once the terrain is drawn.
    EXPECT_EQ(CachedRenderState(D3DRS_LIGHTING), 1u);

    // Turned away from the terrain, the frustum culls every patch.
    AimEntityAt(camera, 0, 200, -40.1f);
    // The aim is now 140 units up and 0.1 back, nearly vertical, which puts the terrain behind the
    // camera.
    UpdateScene();
    ClearScreen();
    DrawTerrain(terrain);
    EXPECT_TRUE(ReadBackBuffer().Covered().empty());
}

TEST_F(TerrainAndImmediate, ProjectionOfPointsAndSpheresInView) {
    const int32_t camera = NewCamera();
    SetEntityPosition(camera, 2, 1, -5);
    TurnEntityOwnAxes(camera, 5, 20, 0, 0);
    UpdateScene();
    D3DXVECTOR3 forward;
    GetEntityForwardAxis(&forward, camera);
    // Any point on the forward axis projects to the screen centre, whatever the camera's position
    // and turn, so the expected pixel needs no projection arithmetic.
    const D3DXVECTOR3 ahead = D3DXVECTOR3(2, 1, -5) + forward * 12.0f;
    EXPECT_EQ(Unpack(ProjectToScreen(ahead.x, ahead.y, ahead.z)),
              std::make_pair(kSceneWidth / 2, kSceneHeight / 2));

    StopScene3D();
    NewCamera();  // at the origin, looking down +z, near distance 1
    UpdateScene();
    // The sphere reaches from z = -6 to -4, wholly behind the near plane at 1.
    EXPECT_FALSE(IsSphereInView(0, 0, -5, 1));
    // The centre is one unit behind the near plane, but the radius of 10 carries the sphere well
    // into view.
    EXPECT_TRUE(IsSphereInView(0, 0, 0, 10));
    EXPECT_TRUE(IsSphereInView(0, 0, 20, 1));
    StopScene3D();
    EXPECT_FALSE(IsSphereInView(0, 0, 20, 1));  // no camera
}

TEST_F(TerrainAndImmediate, RenderSwitches) {
    SetCullMode(0);
    EXPECT_EQ(CachedRenderState(D3DRS_CULLMODE), static_cast<uint32_t>(D3DCULL_NONE));
    // Modes 3 and -1 are out of range and must leave the state as mode 0 set it.
    SetCullMode(3);
    SetCullMode(-1);
    EXPECT_EQ(CachedRenderState(D3DRS_CULLMODE), static_cast<uint32_t>(D3DCULL_NONE));
    SetCullMode(2);
    EXPECT_EQ(CachedRenderState(D3DRS_CULLMODE), static_cast<uint32_t>(D3DCULL_CW));
    SetCullMode(1);
    EXPECT_EQ(CachedRenderState(D3DRS_CULLMODE), static_cast<uint32_t>(D3DCULL_CCW));
    SetWireframeFill(1);
    EXPECT_EQ(CachedRenderState(D3DRS_FILLMODE), static_cast<uint32_t>(D3DFILL_WIREFRAME));
    SetWireframeFill(0);
    EXPECT_EQ(CachedRenderState(D3DRS_FILLMODE), static_cast<uint32_t>(D3DFILL_SOLID));
    // Any non-zero argument has to reach the device as 1, not as the number passed.
    SetDithering(7);
    EXPECT_EQ(CachedRenderState(D3DRS_DITHERENABLE), 1u);
    SetDithering(0);
    EXPECT_EQ(CachedRenderState(D3DRS_DITHERENABLE), 0u);
}

TEST_F(TerrainAndImmediate, BillboardIsUprightUnderARolledCamera) {
    const int32_t camera = NewCamera();
    TurnEntityOwnAxes(camera, 0, 0, 30, 0);
    UpdateScene();
    D3DXVECTOR3 forward;
    GetEntityForwardAxis(&forward, camera);
    const D3DXVECTOR3 at = forward * 10.0f;
    // With culling off, the winding of the billboard's corners cannot hide it.
    SetCullMode(0);
    ClearScreen();
    DrawBillboard(at.x, at.y, at.z, 1.0f, 0xFFFFFFFF, 0, 0);
    const auto covered = ReadBackBuffer().Covered();
    ASSERT_FALSE(covered.empty());
    // The limits start reversed, so the first covered pixel sets all four.
    int minX = kSceneWidth, maxX = 0, minY = kSceneHeight, maxY = 0;
    for (const auto& [x, y] : covered) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // An upright square fills its bounding box; a 30-degree tilted one would fill about 70 %.
    const int boxArea = (maxX - minX + 1) * (maxY - minY + 1);
    EXPECT_GE(static_cast<int>(covered.size()), boxArea * 97 / 100);
    // Equal sides show that the shape is a square; the centre checks after it hold because the
    // billboard was placed on the forward axis.
    EXPECT_NEAR(maxX - minX, maxY - minY, 2);
    EXPECT_NEAR((minX + maxX) / 2, kSceneWidth / 2, 1);
    EXPECT_NEAR((minY + maxY) / 2, kSceneHeight / 2, 1);
    // Culling goes back to mode 1, D3DCULL_CCW, because this test switched it off.
    SetCullMode(1);
}

TEST_F(TerrainAndImmediate, PrimitivesAndLinesFromMemory) {
    NewCamera();
    UpdateScene();
    // Full white ambient light lets the triangle come out pure white without a light in the scene.
    SetAmbientColour(255, 255, 255);
    // Seen from the camera on the -z side the corners run clockwise, so the triangle survives
    // D3DCULL_CCW, and its normals face the camera.
    const D3DXVECTOR3 positions[3] = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
    const D3DXVECTOR3 normals[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const float uv[6] = {0, 1, 0.5f, 0, 1, 1};
    ClearScreen();
    // Two triangles would need six vertices: refused.
    DrawPrimitivesAt(0, 0, 8, positions, normals, uv, D3DPT_TRIANGLELIST, 3, 2, 0, 0);
    EXPECT_TRUE(ReadBackBuffer().Covered().empty());
    DrawPrimitivesAt(0, 0, 8, positions, normals, uv, D3DPT_TRIANGLELIST, 3, 1, 0, 0);
    const BackBufferPixels triangle = ReadBackBuffer();
    // At y = 0 the triangle spans x from -0.5 to 0.5, so the screen centre lies inside it, while
    // pixel (5, 5) keeps the cleared colour.
    EXPECT_EQ(triangle.At(kSceneWidth / 2, kSceneHeight / 2), 0xFFFFFFu);
    EXPECT_EQ(triangle.At(5, 5), 0u);

    ClearScreen();
    SetDrawColorARGB(0xFF00FF00);
    // The line runs level through the view axis and far past both screen edges, so it also covers
    // the middle row a quarter of the way across.
    DrawLine3D(-100, 0, 10, 100, 0, 10);
    const BackBufferPixels line = ReadBackBuffer();
    EXPECT_EQ(line.At(kSceneWidth / 4, kSceneHeight / 2), 0x00FF00u);
    EXPECT_EQ(CachedRenderState(D3DRS_LIGHTING), 1u);
}

}  // namespace
