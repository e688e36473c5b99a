// Lights: seven device light slots, the three light kinds, colour, range and cone, and the
// ambient colour. A light's slot number is its device light index.
#include <d3dx9.h>

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/state_cache.h"
#include "scene3d/scene_records.h"

namespace {

// The light structure each kind starts with; other kinds keep an all-zero structure.
void InitialiseLight(LightEntity& light, int32_t kind) {
    D3DLIGHT9& l = light.light;
    switch (kind) {
        case 1:
            l.Type = D3DLIGHT_DIRECTIONAL;
            // Position and direction start equal because for this kind SetPosition writes the
            // point it is given into both.
            light.frame.position = {1.0f, -1.0f, 0.0f};
            l.Direction = {1.0f, -1.0f, 0.0f};
            break;
        case 2:
            l.Type = D3DLIGHT_POINT;
            // The constant and quadratic terms stay 0, so brightness is 1 / (0.1 d): full at
            // distance 10, a tenth at 100, and nothing past Range.
            l.Attenuation1 = 0.1f;
            l.Range = 250.0f;
            break;
        case 3:
            l.Type = D3DLIGHT_SPOT;
            // Copied once from the frame at creation; SetPosition moves a spot light without
            // touching its direction.
            l.Direction = {light.frame.forward.x, light.frame.forward.y, light.frame.forward.z};
            l.Theta = 0.5f;
            l.Phi = 1.0f;
            l.Falloff = 1.0f;
            l.Attenuation0 = 1.0f;
            l.Range = 250.0f;
            break;
        default:
            return;
    }
    l.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    l.Specular = l.Diffuse;
}

}  // namespace

// For a directional light the point is taken as the direction itself, without normalising, so only
// its bearing from the origin matters.
void LightEntity::SetPosition(Vec3 point) {
    frame.position = point;
    if (light.Type == D3DLIGHT_POINT || light.Type == D3DLIGHT_SPOT)
        light.Position = {point.x, point.y, point.z};
    else if (light.Type == D3DLIGHT_DIRECTIONAL)
        light.Direction = {point.x, point.y, point.z};
}

// The setters in this file change only the stored structure; a new position, colour, range or cone
// reaches the device here, for an enabled light.
void LightEntity::Update() {
    IDirect3DDevice9* device = D3DDevice();
    if (!enabled || !device) return;
    const HRESULT switchedOn = device->LightEnable(static_cast<DWORD>(lightIndex), TRUE);
    if (FAILED(switchedOn))
        TraceFailedCall("LightEnable", switchedOn, "UpdateScene", std::to_string(handle));
    const HRESULT set = device->SetLight(static_cast<DWORD>(lightIndex), &light);
    if (FAILED(set)) TraceFailedCall("SetLight", set, "UpdateScene", std::to_string(handle));
}

// Takes the lowest free slot, so with 0 and 1 in use the new light gets index 2. Returns 0 when
// every slot is taken.
int32_t NewLight(int32_t kind) {
    SceneState& scene = Scene();
    int slot = 0;
    while (slot < kLightSlotCount && scene.lightSlots[slot])
        ++slot;
    if (slot == kLightSlotCount) return 0;
    auto light = std::make_unique<LightEntity>();
    InitialiseLight(*light, kind);
    light->lightIndex = slot;
    // The slot keeps a plain pointer, taken before the move below empties the owner.
    scene.lightSlots[slot] = light.get();
    return RegisterEntity(std::move(light));
}

int32_t NewDirectionalLight() {
    return NewLight(1);
}

// Components run from 0 to 255 and are stored as 0 to 1 without clamping; diffuse and specular
// alpha stay as they were.
void SetLightColour(int32_t handle, float r, float g, float b) {
    LightEntity* light = FindLight(handle);
    if (!light) return;
    D3DLIGHT9& l = light->light;
    l.Diffuse.r = l.Specular.r = r / 255.0f;
    l.Diffuse.g = l.Specular.g = g / 255.0f;
    l.Diffuse.b = l.Specular.b = b / 255.0f;
}

void SetLightReach(int32_t handle, float range) {
    if (LightEntity* light = FindLight(handle)) light->light.Range = range;
}

// Both angles are in radians; Direct3D expects theta, the inner cone, to lie between 0 and phi.
void SetLightCone(int32_t handle, float theta, float phi) {
    LightEntity* light = FindLight(handle);
    if (!light) return;
    light->light.Theta = theta;
    light->light.Phi = phi;
}

void SetAmbientColour(float r, float g, float b) {
    // Toward zero, low 8 bits kept (a component over 255 wraps; a negative one becomes
    // its two's complement byte).
    auto component = [](float c) {
        // The signed step keeps negatives defined: 300.5 becomes 300 and then 44, and -1.5 becomes
        // -1 and then 255.
        return static_cast<uint32_t>(static_cast<int64_t>(c / 255.0f * 255.0f)) & 0xFFu;
    };
    SetRenderStateCached(D3DRS_AMBIENT,
                         0xFF000000u + (component(r) << 16) + (component(g) << 8) + component(b));
}
