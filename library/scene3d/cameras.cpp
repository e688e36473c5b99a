// Cameras: the camera list and the choice of the current camera, the view update with its
// frustum, the projection functions, the sky sphere and the transforms kept across a lost device.
#include <d3dx9.h>

#include <cmath>

#include "ardelix/graphics.h"
#include "graphics/device_state.h"
#include "graphics/state_cache.h"
#include "scene3d/scene3d_lifecycle.h"
#include "scene3d/scene_records.h"

namespace {

void SetProjection(const Mat4& projection) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    const D3DMATRIX m = ToDeviceMatrix(projection);
    device->SetTransform(D3DTS_PROJECTION, &m);
}

}  // namespace

CameraEntity::~CameraEntity() {
    if (skyHandle != 0) DeleteEntity(skyHandle);
}

void CameraEntity::Update() {
    ComposeViewMatrix(frame);
    Invert(frame.matrix, &cameraWorld);
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    const D3DMATRIX view = ToDeviceMatrix(frame.matrix);
    device->SetTransform(D3DTS_VIEW, &view);
    D3DMATRIX deviceView, deviceProjection;
    device->GetTransform(D3DTS_VIEW, &deviceView);
    device->GetTransform(D3DTS_PROJECTION, &deviceProjection);
    frustum = FrustumFromMatrices(FromDeviceMatrix(deviceView), FromDeviceMatrix(deviceProjection));
}

CameraEntity* CurrentCamera() {
    SceneState& scene = Scene();
    if (scene.currentCamera < 0) return nullptr;
    return scene.cameras.At(static_cast<size_t>(scene.currentCamera));
}

void SelectCurrentCamera() {
    SceneState& scene = Scene();
    scene.cameras.FindFirst([&](size_t position, CameraEntity* camera) {
        if (!camera->enabled) return false;
        camera->Update();
        scene.currentCamera = static_cast<int32_t>(position);
        if (camera->skyHandle != 0) camera->skyPosition = camera->frame.position;
        return true;
    });
}

int32_t NewCamera() {
    auto camera = std::make_unique<CameraEntity>();
    CameraEntity* raw = camera.get();
    const int32_t handle = RegisterEntity(std::move(camera));
    Scene().cameras.Append(raw);
    return handle;
}

void SetProjectionRange(float nearDistance, float farDistance) {
    const float aspect =
        static_cast<float>(GetScreenWidth()) / static_cast<float>(GetScreenHeight());
    SetProjection(PerspectiveFovLH(0.7853982f, aspect, nearDistance, farDistance));
}

void SetCameraProjection(int32_t camera, float a, float b, float c, float d) {
    if (!FindCamera(camera) || a == 0.0f || b == 0.0f || c == d) return;
    // Half-extents a and b at unit depth, near c and far d, laid out for row vectors and a view
    // looking down +z, with depth mapped to 0 .. 1: the same frustum as the column-vector form
    // (1/a, 1/b, (c+d)/(c-d), 2cd/(c-d), -1) expresses for a view looking down -z.
    Mat4 m;
    m.m[0][0] = 1.0f / a;
    m.m[1][1] = 1.0f / b;
    m.m[2][2] = d / (d - c);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -c * d / (d - c);
    SetProjection(m);
}

void SetProjectionFov(float fov, float aspect, float nearDistance, float farDistance) {
    SetProjection(PerspectiveFovLH(fov, aspect, nearDistance, farDistance));
}

void SetProjectionCentredAt(float fov, int32_t centreX, int32_t centreY, float nearDistance,
                            float farDistance) {
    const float w = static_cast<float>(GetScreenWidth());
    const float h = static_cast<float>(GetScreenHeight());
    const float c = 1.0f / std::tan(fov * 0.5f);
    const float hx = -nearDistance / c * (w / h);
    const float hy = -nearDistance / c;
    const float fx = static_cast<float>(centreX) / w;
    const float fy = static_cast<float>(centreY) / h;
    SetProjection(PerspectiveOffCenterLH(2.0f * fx * hx, -2.0f * hx * (1.0f - fx),
                                         2.0f * hy * (1.0f - fy), -2.0f * fy * hy, nearDistance,
                                         farDistance));
}

void SetCameraSkySphere(const EngineString& textureFile, int32_t segments) {
    CameraEntity* camera = CurrentCamera();
    if (!camera) return;
    if (camera->skyHandle != 0) DeleteEntity(camera->skyHandle);
    camera->skyHandle = NewSphereMesh(segments, 0);
    if (camera->skyHandle == 0) return;
    FindMesh(camera->skyHandle)->skyOf = camera;
    // Radius 2, mirrored in z so the triangles face inward.
    ScaleMeshVertices(camera->skyHandle, 2.0f, 2.0f, -2.0f);
    SetMeshTexture(camera->skyHandle, textureFile, 0, 0);
}

void DrawSkySphere() {
    CameraEntity* camera = CurrentCamera();
    MeshEntity* sky = camera ? FindMesh(camera->skyHandle) : nullptr;
    if (!sky) return;
    sky->SetPosition(camera->skyPosition);
    // Around this frame's camera: the matrix the last scene update built, and its culling, put
    // the sky where the camera was a frame before, which a fast camera has already left.
    sky->Update();
    sky->inFrustum = 1;
    // Neither tested nor written: a sky that wrote its depth (2 units away) would hide every
    // later mesh farther than that.
    const uint32_t depthWrite = CachedRenderState(D3DRS_ZWRITEENABLE);
    SetSurfaceDepthTest(0);
    SetRenderStateCached(D3DRS_ZWRITEENABLE, 0);
    DrawMesh(*sky, false, false);
    SetRenderStateCached(D3DRS_ZWRITEENABLE, depthWrite);
    SetRenderStateCached(D3DRS_LIGHTING, 1);
    SetSurfaceDepthTest(1);
}

void SaveCameraTransforms(int32_t handle) {
    CameraEntity* camera = FindCamera(handle);
    IDirect3DDevice9* device = D3DDevice();
    if (!camera || !device) return;
    device->GetTransform(D3DTS_VIEW, &camera->savedView);
    device->GetTransform(D3DTS_PROJECTION, &camera->savedProjection);
    device->GetTransform(D3DTS_WORLD, &camera->savedWorld);
}

void RestoreCameraTransforms(int32_t handle) {
    CameraEntity* camera = FindCamera(handle);
    IDirect3DDevice9* device = D3DDevice();
    if (!camera || !device) return;
    device->SetTransform(D3DTS_VIEW, &camera->savedView);
    device->SetTransform(D3DTS_PROJECTION, &camera->savedProjection);
    device->SetTransform(D3DTS_WORLD, &camera->savedWorld);
}

void InvalidateScene3DDeviceObjects() {
    ForgetMeshBindings();
    Scene().entities.ForEach([](int32_t handle, Entity& e) {
        if (e.kind == EntityKindCamera) SaveCameraTransforms(handle);
    });
    // A reset turns the device's lights off anyway; Wine's does not free the slots of lights left
    // on, and after eight resets no light can be enabled any more.
    IDirect3DDevice9* device = D3DDevice();
    for (const LightEntity* light : Scene().lightSlots)
        if (light && device) device->LightEnable(static_cast<DWORD>(light->lightIndex), FALSE);
}

void RestoreScene3DDeviceObjects() {
    ForgetMeshBindings();
    Scene().entities.ForEach([](int32_t handle, Entity& e) {
        if (e.kind == EntityKindCamera) RestoreCameraTransforms(handle);
    });
    // The lights are back before the next scene update, for draws made without one.
    for (LightEntity* light : Scene().lightSlots)
        if (light) light->Update();
}
