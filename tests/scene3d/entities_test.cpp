// Entities through the public functions on a real device: handle reuse, invalid and wrong-kind
// handles, parents (live, deleted), copies of meshes, touch tests and the scene reset.
#include <d3dx9.h>

#include <cmath>
#include <vector>

#include "support/state_sink_recorder.h"
#include "scene3d/scene_device_fixture.h"

namespace {

using SceneEntities = SceneDevice;

Vec3 WorldPosition(int32_t handle) {
    return {GetEntityPositionX(handle, 1), GetEntityPositionY(handle, 1),
            GetEntityPositionZ(handle, 1)};
}

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(SceneEntities, DeletedSlotsAreReusedAndTheCountNeverShrinks) {
    const int32_t a = NewCubeMesh(0);
    const int32_t b = NewCamera();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    DeleteEntity(a);
    EXPECT_EQ(GetEntityKind(a), 0);
    EXPECT_EQ(NewLight(2), 1);
    EXPECT_EQ(NewCubeMesh(0), 3);
    EXPECT_EQ(Scene().entities.Count(), 3);
    EXPECT_EQ(GetEntityKind(1), EntityKindLight);
    EXPECT_EQ(GetEntityKind(2), EntityKindCamera);
    EXPECT_EQ(GetEntityKind(3), EntityKindMesh);
}

TEST_F(SceneEntities, HandlesThatNameNoEntityAreIgnored) {
    // Before any entity exists (no registry) and after (0, -1, out of range, emptied slot).
    const int32_t none[] = {0, -1, 1, 99};
    for (int round = 0; round < 2; ++round) {
        if (round == 1) DeleteEntity(NewCubeMesh(0));  // slot 1 exists but is empty
        for (int32_t h : none) {
            SCOPED_TRACE(h);
            SetEntityPosition(h, 1, 2, 3);
            ShiftEntity(h, 1, 1, 1);
            AdvanceEntity(h, 1, 1, 1);
            TurnEntityOwnAxes(h, 10, 20, 30, 0);
            TurnEntityWorldAxes(h, 10, 20, 30, 0);
            AimEntityAt(h, 0, 0, 1);
            EnableEntity(h);
            DisableEntity(h);
            SetEntityName(h, "x");
            SetEntityRadius(h, 2);
            D3DXMATRIX m;
            D3DXMatrixIdentity(&m);
            SetEntityMatrix(h, &m);
            SetMeshTexture(h, "none.bmp", 0, 0);
            ScaleMeshVertices(h, 2, 2, 2);
            SetMeshColour(h, 1, 0, 0);
            SetMeshAlpha(h, 0.5f);
            DrawEntity(h, 1);
            SetLightColour(h, 1, 1, 1);
            SetCameraProjection(h, 1, 1, 1, 10);
            SaveCameraTransforms(h);
            RestoreCameraTransforms(h);
            DeleteEntity(h);
            EXPECT_EQ(DuplicateMesh(h), 0);
            EXPECT_EQ(GetEntityKind(h), 0);
            EXPECT_EQ(GetEntityPositionX(h, 0), 0.0f);
            EXPECT_EQ(GetEntityYaw(h), 0.0f);
            EXPECT_EQ(GetEntityRadius(h), 0.0f);
            EXPECT_FALSE(EntitiesTouch(h, h));
            EXPECT_FALSE(EntityTouchesSphere(0, 0, 0, 100, h));
            D3DXVECTOR3 v(7, 7, 7);
            EXPECT_EQ(GetEntityPosition(&v, h, 1), &v);
            EXPECT_EQ(v, D3DXVECTOR3(0, 0, 0));
            EngineString name("old");
            GetEntityName(&name, h);
            EXPECT_STREQ(name.c_str(), "");
        }
    }
}

TEST_F(SceneEntities, MeshFunctionsLeaveOtherKindsAlone) {
    const int32_t camera = NewCamera();
    const int32_t light = NewDirectionalLight();
    for (int32_t h : {camera, light}) {
        ScaleMeshVertices(h, 3, 3, 3);
        SetMeshTexture(h, "none.bmp", 0, 0);
        DrawEntity(h, 1);
        EXPECT_EQ(DuplicateMesh(h), 0);
        EXPECT_EQ(IsEntityInFrustum(h), 0);
    }
    EXPECT_EQ(GetEntityRadius(camera), 1.0f);
    EXPECT_EQ(GetEntityRadius(light), 0.0f);
}

TEST_F(SceneEntities, ChildFollowsItsParentAfterAnUpdateAndKeepsItAfterTheParentDies) {
    const int32_t parent = NewCubeMesh(0);
    SetEntityPosition(parent, 10, 0, 0);
    TurnEntityOwnAxes(parent, 0, 90, 0, 0);
    const int32_t child = NewCubeMesh(parent);
    SetEntityPosition(child, 1, 2, 3);
    ExpectNear(WorldPosition(child), {1, 2, 3});  // at once, before any update
    UpdateScene();
    ExpectNear(WorldPosition(child), {13, 2, -1});

    DeleteEntity(parent);
    // The freed slot is taken by an entity somewhere else entirely.
    const int32_t other = NewCubeMesh(0);
    EXPECT_EQ(other, parent);
    SetEntityPosition(other, -50, 0, 0);
    UpdateScene();
    UpdateScene();
    ExpectNear(WorldPosition(child), {13, 2, -1});
    // It still moves within the frame its parent left behind.
    SetEntityPosition(child, 0, 0, 0);
    UpdateScene();
    ExpectNear(WorldPosition(child), {10, 0, 0});
}

// Children leave their parent's list in any order (each leaving one moves another into its
// place); when the parent dies, exactly the children still alive keep its last matrix, copies of a
// child included, and a parent's death touches no entity that is not its child.
TEST_F(SceneEntities, EveryLiveChildKeepsTheMatrixOfADeletedParent) {
    const int32_t parent = NewCubeMesh(0);
    SetEntityPosition(parent, 10, 0, 0);
    const int32_t stranger = NewCubeMesh(0);
    SetEntityPosition(stranger, 0, 7, 0);
    std::vector<int32_t> children;
    for (int i = 0; i < 6; ++i) {
        children.push_back(NewCubeMesh(parent));
        SetEntityPosition(children.back(), 0, float(i), 0);
    }
    children.push_back(DuplicateMesh(children[2]));
    UpdateScene();
    for (size_t gone : {0u, 3u, 5u}) {
        DeleteEntity(children[gone]);
        children[gone] = 0;
    }
    DeleteEntity(parent);
    EXPECT_EQ(NewCubeMesh(0), parent);  // the parent's slot, somewhere else below
    SetEntityPosition(parent, -50, 0, 0);
    UpdateScene();
    UpdateScene();
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i] == 0) continue;
        SCOPED_TRACE(i);
        const float y = i == 6 ? 2.0f : float(i);  // the last is the copy of the third
        ExpectNear(WorldPosition(children[i]), {10, y, 0});
    }
    ExpectNear(WorldPosition(stranger), {0, 7, 0});
}

TEST_F(SceneEntities, DuplicateOfAChildKeepsItsLocalOrientation) {
    const int32_t parent = NewCubeMesh(0);
    TurnEntityOwnAxes(parent, 0, 90, 0, 0);
    const int32_t child = NewCubeMesh(parent);
    SetEntityPosition(child, 0, 0, 2);
    TurnEntityOwnAxes(child, 0, 30, 0, 0);
    UpdateScene();
    const float yaw = GetEntityYaw(child);
    EXPECT_NEAR(yaw, 120.0f * kDegreesToRadians, 1e-5f);

    const int32_t copy = DuplicateMesh(child);
    ASSERT_NE(copy, 0);
    EngineString name;
    EXPECT_STREQ(GetEntityName(&name, copy)->c_str(), "Cube");
    UpdateScene();
    UpdateScene();
    // The parent's quarter turn counts once for the copy too (twice would read 210 degrees).
    EXPECT_NEAR(GetEntityYaw(copy), yaw, 1e-5f);
    ExpectNear(WorldPosition(copy), WorldPosition(child));
    D3DXVECTOR3 motion(1, 1, 1);
    GetEntityMotion(&motion, copy);
    EXPECT_EQ(motion, D3DXVECTOR3(0, 0, 0));
}

TEST_F(SceneEntities, TouchTestsUseLocalPositionsAndStrictDistance) {
    const int32_t a = NewCubeMesh(0);
    const int32_t b = NewCubeMesh(0);
    SetEntityRadius(a, 1);
    SetEntityRadius(b, 1);
    SetEntityPosition(b, 2, 0, 0);
    EXPECT_FALSE(EntitiesTouch(a, b));
    SetEntityPosition(b, 1.999f, 0, 0);
    EXPECT_TRUE(EntitiesTouch(a, b));
    EXPECT_FALSE(EntityTouchesSphere(0, 3, 0, 2, a));
    EXPECT_TRUE(EntityTouchesSphere(0, 2.9f, 0, 2, a));
}

TEST_F(SceneEntities, MatrixAndAxesThroughThePublicTypes) {
    const int32_t e = NewCubeMesh(0);
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, D3DX_PI / 2);
    m._41 = 5;
    SetEntityMatrix(e, &m);
    ExpectNear(WorldPosition(e), {5, 0, 0});
    D3DXVECTOR3 forward;
    GetEntityForwardAxis(&forward, e);
    EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
    UpdateScene();
    ExpectNear(WorldPosition(e), {0, 0, 0});
    EXPECT_NEAR(GetEntityYaw(e), 1.5707964f, 1e-6f);
    D3DMATRIX back;
    GetEntityMatrix(&back, e);
    EXPECT_NEAR(back._31, 1.0f, 1e-6f);
}

TEST_F(SceneEntities, ResetForgetsCamerasAndLightsButKeepsThemRegistered) {
    {
        // No registry yet: nothing reaches the device.
        StateSinkRecorder recorder;
        SetRenderStateCached(D3DRS_DITHERENABLE, 1);
        recorder.calls.clear();
        ResetScene3D();
        EXPECT_TRUE(recorder.calls.empty());
    }
    const int32_t camera = NewCamera();
    const int32_t light = NewDirectionalLight();
    ResetScene3D();
    EXPECT_EQ(CachedRenderState(D3DRS_DITHERENABLE), 0u);
    EXPECT_TRUE(Scene().cameras.Size() == 0);
    DeleteEntity(camera);  // no longer in the camera list: not deleted
    DeleteEntity(light);   // in no light slot: not deleted
    EXPECT_EQ(GetEntityKind(camera), EntityKindCamera);
    EXPECT_EQ(GetEntityKind(light), EntityKindLight);
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(NewDirectionalLight(), 0);  // all seven slots free again
}

TEST_F(SceneEntities, StopFreesEveryEntityIncludingSkiesAndChildren) {
    const int32_t camera = NewCamera();
    UpdateScene();
    SetCameraSkySphere("missing-sky.bmp", 8);
    const int32_t parent = NewSphereMesh(6, 0);
    NewCubeMesh(parent);
    DuplicateMesh(parent);
    EXPECT_EQ(Scene().entities.Count(), 5);
    StopScene3D();
    EXPECT_EQ(GetEntityKind(camera), 0);
    EXPECT_EQ(NewCubeMesh(0), 1);
}

TEST_F(SceneEntities, DeletingACameraDeletesItsSkyButNotAnEntityThatReusedTheSkySlot) {
    const int32_t first = NewCamera();
    UpdateScene();
    SetCameraSkySphere("missing-sky.bmp", 8);
    const int32_t sky = Scene().cameras.At(0)->skyHandle;
    ASSERT_EQ(GetEntityKind(sky), EntityKindMesh);
    DeleteEntity(sky);
    const int32_t bystander = NewCubeMesh(0);
    EXPECT_EQ(bystander, sky);
    DeleteEntity(first);
    EXPECT_EQ(GetEntityKind(first), 0);
    EXPECT_EQ(GetEntityKind(bystander), EntityKindMesh);
}

// The current camera is a position in the camera list, chosen by the last selection: deleting an
// earlier camera moves the later ones down under it rather than moving it.
TEST_F(SceneEntities, TheCurrentCameraIsAPositionThatDeletionsDoNotMove) {
    std::vector<int32_t> cameras;
    for (int i = 0; i < 200; ++i)
        cameras.push_back(NewCamera());
    DisableEntity(cameras[0]);
    UpdateScene();
    ASSERT_EQ(CurrentCamera(), FindEntity(cameras[1]));
    DeleteEntity(cameras[0]);
    EXPECT_EQ(CurrentCamera(), FindEntity(cameras[2]));
    for (int i = 2; i < 150; ++i)
        DeleteEntity(cameras[i]);
    EXPECT_EQ(CurrentCamera(), FindEntity(cameras[150]));
    UpdateScene();
    EXPECT_EQ(CurrentCamera(), FindEntity(cameras[1]));
}

}  // namespace
