// The 3D scene's rows in the library's lifecycle table: a lost device keeps the camera
// transforms, and entering a display mode again frees every entity and terrain after the scene
// reset has brought the cached states back to their defaults.
#include <d3dx9.h>

#include "scene3d/scene_device_fixture.h"
#include "runtime/lifecycle.h"

namespace {

using SceneLifecycle = SceneDevice;

TEST_F(SceneLifecycle, LostDeviceKeepsTheCameraTransforms) {
    const int32_t camera = NewCamera();
    SetEntityPosition(camera, 1, 2, -7);
    UpdateScene();
    SetProjectionFov(0.9f, 1.25f, 0.5f, 300.0f);
    const Mat4 view = DeviceTransform(D3DTS_VIEW);
    const Mat4 projection = DeviceTransform(D3DTS_PROJECTION);
    InvalidateDeviceObjects();
    const D3DMATRIX identity = ToDeviceMatrix(IdentityMatrix());
    D3DDevice()->SetTransform(D3DTS_VIEW, &identity);
    D3DDevice()->SetTransform(D3DTS_PROJECTION, &identity);
    ASSERT_TRUE(RestoreDeviceObjects());
    const Mat4 restoredView = DeviceTransform(D3DTS_VIEW);
    const Mat4 restoredProjection = DeviceTransform(D3DTS_PROJECTION);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(restoredView.m[i][j], view.m[i][j]);
            EXPECT_EQ(restoredProjection.m[i][j], projection.m[i][j]);
        }
}

TEST_F(SceneLifecycle, AnotherDisplayModeInvalidatesEveryHandle) {
    const int32_t camera = NewCamera();
    UpdateScene();
    SetCameraSkySphere("missing.bmp", 8);
    const int32_t cube = NewCubeMesh(0);
    NewDirectionalLight();
    const int32_t terrain = NewFlatTerrain(16, 0);
    SetEntityPosition(cube, 0, 0, 5);
    SetRenderStateCached(D3DRS_DITHERENABLE, 1);  // the reset brings the default (off) back
    ASSERT_TRUE(EnterModeAgain());
    EXPECT_EQ(CachedRenderState(D3DRS_DITHERENABLE), 0u);
    EXPECT_EQ(GetEntityKind(camera), 0);
    EXPECT_EQ(GetEntityKind(cube), 0);
    EXPECT_EQ(GetEntityRadius(cube), 0.0f);
    const D3DXVECTOR3 p(0, 1, 0), q(0, -1, 0);
    EXPECT_FALSE(TerrainSegmentHit(terrain, &p, &q));
    // The new mode starts a fresh registry.
    EXPECT_EQ(NewCubeMesh(0), 1);
    EXPECT_EQ(NewFlatTerrain(16, 0), 1);
}

}  // namespace
