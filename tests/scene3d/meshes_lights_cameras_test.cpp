// Meshes, textures, lights and cameras through the public functions: counts and bounds of the
// built-in shapes, the shared texture cache and the folder prefix, light slots, camera
// selection, view and projection matrices on the device, culling and the transparent queue.
#include <d3dx9.h>

#include <cmath>
#include <string>

#include "support/temp_folder.h"
#include "scene3d/scene_device_fixture.h"
#include "scene3d/scene_expect.h"

namespace {

using SceneObjects = SceneDevice;

// Drives the public scene functions on the fixture's device and checks the results where they end
// up: in the objects behind the handles, in the render states and transforms, and in the pixels of
// the back buffer. FirstSurface returns a reference into the live mesh, so the handle must name an
// existing mesh with at least one surface, and the reference must not be used after that mesh is
// deleted. Some changes take effect at once and others wait for UpdateScene, so the number and
// place of the update calls matter in the tests that use them.
const Surface& FirstSurface(int32_t mesh) {
    return *FindMesh(mesh)->surfaces.front();
}

TEST_F(SceneObjects, BuiltInShapesAndScaling) {
    const int32_t cube = NewCubeMesh(0);
    // A new cube reports its half edge, 0.5, as entity radius, while the surface bound reaches the
    // corners: sqrt(3) / 2 = 0.8660254.
    EXPECT_EQ(GetEntityRadius(cube), 0.5f);
    EXPECT_NEAR(FirstSurface(cube).boundRadius, 0.8660254f, 1e-6f);
    ExpectVec(FirstSurface(cube).centre, {0, 0, 0});
    EXPECT_EQ(FirstSurface(cube).primitiveCount, 12u);
    ScaleMeshVertices(cube, 2, 1, 1);
    // Scaling brings both radii to the corner distance: half extents 1, 0.5 and 0.5 give sqrt(1.5)
    // = 1.2247449.
    EXPECT_NEAR(GetEntityRadius(cube), 1.2247449f, 1e-6f);
    EXPECT_NEAR(FirstSurface(cube).boundRadius, 1.2247449f, 1e-6f);

    struct Case {
        int32_t segments;
        uint32_t vertices, indices, triangles;
    };
    // With n segments there are (n + 1) * (n + 1) vertices and 2n(n + 1) indices, and the
    // triangles are the indices less 2, as in one strip. For n = 8 that is 81, 144 and 142.
    for (const Case& c : {Case{1, 4, 4, 2}, Case{8, 81, 144, 142}}) {
        const int32_t sphere = NewSphereMesh(c.segments, 0);
        ASSERT_NE(sphere, 0);
        EngineString name;
        EXPECT_STREQ(GetEntityName(&name, sphere)->c_str(), "Sphere");
        EXPECT_EQ(FirstSurface(sphere).vertexCount, c.vertices);
        EXPECT_EQ(FirstSurface(sphere).indexCount, c.indices);
        EXPECT_EQ(FirstSurface(sphere).primitiveCount, c.triangles);
        EXPECT_NE(FirstSurface(sphere).vertexBuffer.Get(), nullptr);
    }
    EXPECT_NEAR(GetEntityRadius(NewSphereMesh(8, 0)), 1.0f, 1e-6f);
    // Refused segment counts must return 0 and leave no half-made entity behind. By the same
    // formula 256 segments would need 257 * 257 = 66049 vertices, more than a 16-bit index can
    // reach.
    const int32_t before = Scene().entities.Count();
    EXPECT_EQ(NewSphereMesh(0, 0), 0);
    EXPECT_EQ(NewSphereMesh(256, 0), 0);
    EXPECT_EQ(NewSphereMesh(-3, 0), 0);
    EXPECT_EQ(Scene().entities.Count(), before);
}

TEST_F(SceneObjects, MeshesShareCachedTexturesWithOneCountPerStage) {
    TempWorkingFolder folder;
    CreateDirectoryA("maps", nullptr);
    ASSERT_TRUE(WriteBmp("maps\\wood.bmp", 8, 8, [](int, int) { return 0x806040u; }));
    // The folder is put in front of the name as it stands, so it has to end with its own
    // separator.
    SetTextureFolder("maps\\");
    const int32_t a = NewCubeMesh(0);
    const int32_t b = NewSphereMesh(8, 0);
    SetMeshTexture(a, "wood.bmp", 0, 0);
    SetMeshTexture(b, "wood.bmp", 0, 0);
    SetMeshTexture(b, "wood.bmp", 1, 1);
    IDirect3DTexture9* texture = FirstSurface(a).textures[0];
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(FirstSurface(b).textures[0], texture);
    EXPECT_EQ(FirstSurface(b).textures[1], texture);
    EXPECT_EQ(FirstSurface(b).textureCount, 2u);
    // Holders are counted per stage, not per mesh: one for the cube and two for the sphere.
    EXPECT_EQ(TextureHolderCount(texture), 3);

    const int32_t copy = DuplicateMesh(b);
    // The copy takes its own count for both stages of b, 3 + 2 = 5, so deleting b gives back just
    // two and the copy's textures stay valid.
    EXPECT_EQ(TextureHolderCount(texture), 5);
    DeleteEntity(b);
    EXPECT_EQ(TextureHolderCount(texture), 3);
    EXPECT_EQ(FirstSurface(copy).textures[1], texture);

    SetMeshTexture(copy, "", 1, 2);  // any other mode empties the stage
    EXPECT_EQ(FirstSurface(copy).textures[1], nullptr);
    EXPECT_EQ(FirstSurface(copy).textureCount, 1u);
    EXPECT_EQ(TextureHolderCount(texture), 2);
    SetMeshTexture(copy, "wood.bmp", 5, 0);  // no such stage: nothing changes
    EXPECT_EQ(TextureHolderCount(texture), 2);

    // Without the folder the name is not found: the stage is emptied instead.
    SetTextureFolder("");
    // The bitmap lies in maps, so the bare name fails in the working folder. The failed load still
    // gives up the old texture, which leaves only the copy's stage 0 as holder.
    SetMeshTexture(a, "wood.bmp", 0, 0);
    EXPECT_EQ(FirstSurface(a).textures[0], nullptr);
    EXPECT_EQ(FirstSurface(a).textureCount, 0u);
    EXPECT_EQ(TextureHolderCount(texture), 1);
    DeleteEntity(copy);
    EXPECT_EQ(TextureHolderCount(texture), 0);
}

TEST_F(SceneObjects, SevenLightSlotsAndTheirReuse) {
    int32_t lights[7];
    for (int32_t& light : lights)
        light = NewLight(2);
    // All seven slots are taken, so an eighth light is refused with 0 and adds no entity.
    EXPECT_EQ(NewLight(1), 0);
    EXPECT_EQ(Scene().entities.Count(), 7);
    DeleteEntity(lights[2]);
    const int32_t again = NewLight(3);
    // The new light takes slot 2, the one just freed by the delete.
    EXPECT_EQ(FindLight(again)->lightIndex, 2);
    // The number given to NewLight is not the D3DLIGHTTYPE value: 3 makes a spot light, whose
    // Direct3D value is 2.
    EXPECT_EQ(FindLight(again)->light.Type, D3DLIGHT_SPOT);
    EXPECT_EQ(FindLight(again)->light.Theta, 0.5f);

    SetLightColour(lights[0], 255, 128, 0);
    const D3DLIGHT9& l = FindLight(lights[0])->light;
    EXPECT_FLOAT_EQ(l.Diffuse.r, 1.0f);
    // Components are divided by 255, so 128 becomes 0.5019608; the same colour goes to diffuse and
    // specular.
    EXPECT_FLOAT_EQ(l.Diffuse.g, 0.5019608f);
    EXPECT_FLOAT_EQ(l.Specular.b, 0.0f);
    EXPECT_EQ(l.Diffuse.a, 0.0f);

    // A light's position moves a point light, and aims a directional one.
    SetEntityPosition(lights[1], 1, 2, 3);
    EXPECT_EQ(FindLight(lights[1])->light.Position.z, 3.0f);
    // Stopping the scene drops the earlier lights, so the new one gets slot 0, the slot read back
    // from the device below.
    StopScene3D();
    const int32_t sun = NewDirectionalLight();
    EXPECT_EQ(FindLight(sun)->light.Direction.y, -1.0f);
    SetEntityPosition(sun, 0, 0, 1);
    EXPECT_EQ(FindLight(sun)->light.Direction.z, 1.0f);
    EXPECT_EQ(GetEntityPositionZ(sun, 1), 0.0f);  // the matrix is never touched
    // The light's data is read from the device only after this update.
    UpdateScene();
    D3DLIGHT9 onDevice = {};
    BOOL enabled = FALSE;
    D3DDevice()->GetLight(0, &onDevice);
    D3DDevice()->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(onDevice.Direction.z, 1.0f);
}

TEST_F(SceneObjects, AmbientColourComponents) {
    SetAmbientColour(128, 128, 128);
    EXPECT_EQ(CachedRenderState(D3DRS_AMBIENT), 0xFF808080u);
    SetAmbientColour(255.9f, 0, 0);
    EXPECT_EQ(CachedRenderState(D3DRS_AMBIENT), 0xFFFF0000u);
    // A component of 256 comes out as 0, as keeping its low eight bits would give, and is not held
    // at 255; fractions are cut, so 255.9 above gives 255.
    SetAmbientColour(256, 1, 2);
    EXPECT_EQ(CachedRenderState(D3DRS_AMBIENT), 0xFF000102u);
}

TEST_F(SceneObjects, FirstEnabledCameraIsCurrentAndSetsTheView) {
    const int32_t a = NewCamera();
    const int32_t b = NewCamera();
    SetEntityPosition(a, 0, 0, -5);
    SetEntityPosition(b, 3, 0, 0);
    UpdateScene();
    ExpectMatrix(DeviceTransform(D3DTS_VIEW),
                 MatrixOfRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 5, 1}}));
    DisableEntity(a);  // b at once
    EXPECT_FLOAT_EQ(DeviceTransform(D3DTS_VIEW).m[3][0], -3.0f);
    EXPECT_EQ(Scene().currentCamera, 1);
    // Camera a comes before b in the list, so enabling it makes it current again, although b was
    // in use.
    EnableEntity(a);
    EXPECT_EQ(Scene().currentCamera, 0);

    // Axes of a camera come from its world frame.
    TurnEntityOwnAxes(a, 0, 90, 0, 0);
    UpdateScene();
    D3DXVECTOR3 forward;
    // Read straight from the view matrix, this turn would show -1 in row 2 and an x translation of
    // -5; the world frame gives 1 and 0.
    GetEntityForwardAxis(&forward, a);
    EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
    EXPECT_NEAR(GetEntityPositionX(a, 0), 0.0f, 1e-6f);
}

TEST_F(SceneObjects, ProjectionsOnTheDevice) {
    SetProjectionRange(1, 1000);
    const Mat4 range = DeviceTransform(D3DTS_PROJECTION);
    EXPECT_NEAR(range.m[1][1] / range.m[0][0], 1.3333334f, 1e-6f);
    // Centred on the middle of the screen, the shifted projection must equal the symmetric one,
    // which also shows that SetProjectionRange uses a 45 degree field of view.
    SetProjectionCentredAt(0.7853982f, kSceneWidth / 2, kSceneHeight / 2, 1, 1000);
    ExpectMatrix(DeviceTransform(D3DTS_PROJECTION), range, 1e-4f);
    SetProjectionFov(1.0f, 2.0f, 0.5f, 50.0f);
    ExpectMatrix(DeviceTransform(D3DTS_PROJECTION), PerspectiveFovLH(1.0f, 2.0f, 0.5f, 50.0f));
    // Centred on pixel (0, 0): the line of sight lands on the top-left corner.
    SetProjectionCentredAt(0.7853982f, 0, 0, 1, 1000);
    // A point on the camera's axis falls on the chosen centre at any depth; (-1, 1) is the
    // top-left corner in normalised device coordinates.
    const Vec3 ndc = TransformCoord({0, 0, 10}, DeviceTransform(D3DTS_PROJECTION));
    EXPECT_NEAR(ndc.x, -1.0f, 1e-5f);
    EXPECT_NEAR(ndc.y, 1.0f, 1e-5f);
}

TEST_F(SceneObjects, CullingAndTheTransparentQueue) {
    const int32_t camera = NewCamera();
    SetEntityPosition(camera, 0, 0, -5);
    const int32_t behind = NewCubeMesh(0);
    SetEntityPosition(behind, 0, 0, -20);
    int32_t glass[3];
    const float distances[3] = {5, 9, 7};
    for (int i = 0; i < 3; ++i) {
        glass[i] = NewCubeMesh(0);
        SetEntityPosition(glass[i], static_cast<float>(i) - 1.0f, 0, distances[i]);
        // Half alpha is what makes DrawEntity queue these cubes and not draw them.
        SetMeshAlpha(glass[i], 0.5f);
    }
    UpdateScene();  // positions reach the matrices
    UpdateScene();  // culling reads the matrices of the previous update
    EXPECT_EQ(IsEntityInFrustum(behind), 0);
    // The cube at z = -20 lies behind the camera at z = -5, and an entity outside the frustum
    // reports a depth of 0.
    EXPECT_EQ(GetEntityViewDepth(behind), 0.0f);
    for (int32_t g : glass)
        EXPECT_EQ(IsEntityInFrustum(g), 1);

    ClearScreen();
    DrawEntity(behind, 1);
    EXPECT_TRUE(ReadBackBuffer().Covered().empty());
    for (int32_t g : glass)
        DrawEntity(g, 0);
    EXPECT_TRUE(ReadBackBuffer().Covered().empty());  // all three only queued
    // The queue is sorted farthest first, because blending needs whatever lies behind a surface to
    // be in the back buffer already.
    const auto& queued = Scene().transparent.Entries();
    ASSERT_EQ(queued.size(), 3u);
    const int order[3] = {1, 2, 0};  // depths 9, 7, 5
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(queued[k].surface, &FirstSurface(glass[order[k]]));
    EXPECT_GT(queued[0].viewDepth, queued[1].viewDepth);
    DrawTransparentQueue();
    EXPECT_FALSE(ReadBackBuffer().Covered().empty());

    // A deleted mesh leaves the queue with its surfaces.
    DeleteEntity(glass[1]);
    // Drawing does not empty the queue: two entries remain from the earlier draw once the deleted
    // mesh's entry is gone. UpdateScene clears them.
    EXPECT_EQ(Scene().transparent.Count(), 2u);
    DrawTransparentQueue();
    UpdateScene();
    EXPECT_EQ(Scene().transparent.Count(), 0u);
}

TEST_F(SceneObjects, DisabledMeshIsNotDrawnAndKeepsItsPreviousPosition) {
    NewCamera();
    const int32_t cube = NewCubeMesh(0);
    SetEntityPosition(cube, 0, 0, 5);
    UpdateScene();
    ShiftEntity(cube, 1, 0, 0);
    DisableEntity(cube);
    DrawEntity(cube, 1);
    EXPECT_TRUE(ReadBackBuffer().Covered().empty());
    // The skipped draw leaves previousPosition at 0; only the draw after enabling brings it to the
    // shifted x of 1.
    EXPECT_EQ(FindMesh(cube)->frame.previousPosition.x, 0.0f);
    EnableEntity(cube);
    DrawEntity(cube, 1);
    EXPECT_EQ(FindMesh(cube)->frame.previousPosition.x, 1.0f);
    EXPECT_FALSE(ReadBackBuffer().Covered().empty());
}

TEST_F(SceneObjects, CamerasKeepTheDeviceTransformsAcrossALostDevice) {
    NewCamera();
    const int32_t second = NewCamera();
    SetEntityPosition(second, 0, 0, -5);
    // Handle 1 is the first camera, whose return value was dropped above; disabling it makes the
    // second one current.
    DisableEntity(1);
    SetProjectionFov(1.0f, 1.5f, 2.0f, 200.0f);
    const Mat4 view = DeviceTransform(D3DTS_VIEW);
    const Mat4 projection = DeviceTransform(D3DTS_PROJECTION);
    InvalidateScene3DDeviceObjects();
    const D3DMATRIX identity = ToDeviceMatrix(IdentityMatrix());
    // Identity matrices wipe both transforms, so the restore can pass only by setting them from
    // values kept outside the device.
    D3DDevice()->SetTransform(D3DTS_VIEW, &identity);
    D3DDevice()->SetTransform(D3DTS_PROJECTION, &identity);
    RestoreScene3DDeviceObjects();
    ExpectMatrix(DeviceTransform(D3DTS_VIEW), view);
    ExpectMatrix(DeviceTransform(D3DTS_PROJECTION), projection);
}

}  // namespace
