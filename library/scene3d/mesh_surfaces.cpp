// Surfaces: filling and copying them (their buffers: surface_buffers.cpp), texture stages through
// the cache, and the draw that sets every stage and render state through the state caches and sends
// a binding (vertex format, material, textures, buffers) only when it differs from the last one.
#include <d3dx9.h>

#include <cstring>

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/sprite_batch.h"
#include "graphics/state_cache.h"
#include "scene3d/scene_records.h"

namespace {

// Camera-space normals to texture coordinates: u = 0.5 nx + 0.5, v = 0.5 - 0.5 ny.
const D3DMATRIX kSphereMapMatrix = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};

}  // namespace

Surface::~Surface() {
    LeaveSharedBuffers(*this);
    for (IDirect3DTexture9* texture : textures)
        if (texture) ReleaseTexture(texture);
}

D3DMATERIAL9 WhiteMaterial() {
    D3DMATERIAL9 m = {};
    m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Specular = m.Diffuse;
    m.Ambient = m.Diffuse;
    return m;
}

bool FillSurface(Surface& surface, PrimitiveShape shape, const char* function) {
    surface.primitiveType = shape.primitiveType;
    surface.vertices = std::move(shape.vertices);
    surface.indices = std::move(shape.indices);
    surface.vertexCount = static_cast<uint32_t>(surface.vertices.size());
    surface.indexCount = static_cast<uint32_t>(surface.indices.size());
    surface.primitiveCount = shape.primitiveCount;
    const bool made = CreateSurfaceBuffers(surface, function);
    const SurfaceBounds bounds = ComputeBounds(surface.vertices.data(), surface.vertices.size());
    surface.centre = bounds.centre;
    surface.boundRadius = bounds.boundRadius;
    return made;
}

std::unique_ptr<Surface> CopySurface(const Surface& source, const char* function) {
    auto copy = std::make_unique<Surface>();
    copy->material = source.material;
    copy->vertices = source.vertices;
    copy->indices = source.indices;
    copy->vertexCount = source.vertexCount;
    copy->indexCount = source.indexCount;
    copy->primitiveCount = source.primitiveCount;
    copy->textureCount = source.textureCount;
    copy->vertexStride = source.vertexStride;
    copy->primitiveType = source.primitiveType;
    copy->viewDepth = source.viewDepth;
    copy->centre = source.centre;
    copy->boundRadius = source.boundRadius;
    copy->hasAlpha = source.hasAlpha;
    for (int stage = 0; stage < 2; ++stage) {
        copy->textures[stage] = source.textures[stage];
        copy->textureModes[stage] = source.textureModes[stage];
        if (copy->textures[stage]) RetainTexture(copy->textures[stage]);
    }
    if (!CreateSurfaceBuffers(*copy, function)) return nullptr;
    return copy;
}

void SetStageTexture(Surface& surface, IDirect3DTexture9* texture, int32_t stage, int32_t mode) {
    IDirect3DTexture9*& held = surface.textures[stage];
    if (texture) {
        if (!held)
            ++surface.textureCount;
        else
            ReleaseTexture(held);
        held = texture;
        surface.textureModes[stage] = mode;
        return;
    }
    if (held) {
        ReleaseTexture(held);
        held = nullptr;
        --surface.textureCount;
    }
    surface.textureModes[stage] = 0;
}

namespace {

// What the mesh path last bound on the device. It is believed only while the mesh path holds the
// texture stages: every other draw releases them before drawing (RestoreFlatStages forgets these
// too), and a lost, reset or new device forgets them, so a binding anything else may have changed
// is always sent again. The device keeps a reference to what is bound, so a pointer seen here
// cannot be reused for another object while it is still believed.
struct MeshBindings {
    IDirect3DDevice9* device = nullptr;  // null: nothing is believed
    bool formatSet = false;
    bool materialSet = false;
    D3DMATERIAL9 material = {};
    bool texturesSet[2] = {};
    IDirect3DTexture9* textures[2] = {};
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;
    UINT vertexStride = 0;
    IDirect3DIndexBuffer9* indexBuffer = nullptr;
};

MeshBindings& Bindings() {
    static MeshBindings bindings;
    return bindings;
}

MeshBindings& BindingsOn(IDirect3DDevice9* device) {
    MeshBindings& bindings = Bindings();
    if (bindings.device != device) {
        bindings = MeshBindings();
        bindings.device = device;
    }
    return bindings;
}

void BindTexture(MeshBindings& bindings, DWORD stage, IDirect3DTexture9* texture) {
    if (bindings.texturesSet[stage] && bindings.textures[stage] == texture) return;
    bindings.device->SetTexture(stage, texture);
    bindings.texturesSet[stage] = true;
    bindings.textures[stage] = texture;
}

void BindSurfaceBuffers(MeshBindings& bindings, const Surface& surface) {
    if (!bindings.formatSet) {
        bindings.device->SetFVF(kMeshVertexFormat);
        bindings.formatSet = true;
    }
    if (!bindings.materialSet ||
        std::memcmp(&bindings.material, &surface.material, sizeof surface.material) != 0) {
        bindings.device->SetMaterial(&surface.material);
        bindings.material = surface.material;
        bindings.materialSet = true;
    }
    if (bindings.vertexBuffer != surface.vertexBuffer.Get() ||
        bindings.vertexStride != surface.vertexStride) {
        bindings.device->SetStreamSource(0, surface.vertexBuffer.Get(), 0, surface.vertexStride);
        bindings.vertexBuffer = surface.vertexBuffer.Get();
        bindings.vertexStride = surface.vertexStride;
    }
    if (bindings.indexBuffer != surface.indexBuffer.Get()) {
        bindings.device->SetIndices(surface.indexBuffer.Get());
        bindings.indexBuffer = surface.indexBuffer.Get();
    }
}

// Stages as every draw but a mesh surface's expects them. A sphere-mapped stage would otherwise
// leave its texture transform and camera-space coordinates to later draws (images, billboards).
void RestoreFlatStages() {
    for (DWORD stage = 0; stage < 2; ++stage) {
        SetStageStateCached(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        SetStageStateCached(stage, D3DTSS_TEXCOORDINDEX, stage);
    }
    SetStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetStageStateCached(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetStageStateCached(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    if (IDirect3DDevice9* device = D3DDevice()) device->SetTexture(1, nullptr);
    ForgetMeshBindings();
}

}  // namespace

void ForgetMeshBindings() {
    Bindings() = MeshBindings();
}

// Each stage's states are set once, to what this surface needs, and the stages stay claimed
// after the draw (state_cache.h): the next surface sends only what differs, and the first other
// draw puts them back.
void DrawSurface(const Surface& surface, bool lit) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device || !surface.vertexBuffer || !surface.indexBuffer) return;
    EnsureSceneBegun();
    // Sprites queued before the surface are drawn before it, whether or not a state changes.
    FlushSpriteBatch();
    SetRenderStateCached(D3DRS_ZENABLE, Scene().surfaceDepthTest ? 1 : 0);
    SetRenderStateCached(D3DRS_LIGHTING, lit ? 1 : 0);
    // After the flush and the state changes, which may have sent sprites (and released the
    // stages), so what is believed here is what the draw below meets.
    MeshBindings& bindings = BindingsOn(device);
    uint32_t remaining = surface.textureCount;
    for (DWORD stage = 0; stage < 2; ++stage) {
        IDirect3DTexture9* texture = surface.textures[stage];
        const bool textured = texture && remaining > 0;
        const bool sphereMapped = textured && surface.textureModes[stage] == 1;
        if (sphereMapped) {
            device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage),
                                 &kSphereMapMatrix);
        }
        SetStageStateCached(stage, D3DTSS_TEXTURETRANSFORMFLAGS,
                            sphereMapped ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
        SetStageStateCached(stage, D3DTSS_TEXCOORDINDEX,
                            sphereMapped ? D3DTSS_TCI_CAMERASPACENORMAL : stage);
        SetStageStateCached(stage, D3DTSS_COLOROP, textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
        SetStageStateCached(stage, D3DTSS_ALPHAOP, textured ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        BindTexture(bindings, stage, textured ? texture : nullptr);
        if (textured) --remaining;
    }
    BindSurfaceBuffers(bindings, surface);
    const HRESULT drawn =
        device->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(surface.primitiveType), 0, 0,
                                     surface.vertexCount, 0, surface.primitiveCount);
    if (FAILED(drawn)) TraceFailedCall("DrawIndexedPrimitive", drawn, "DrawSurface");
    ClaimTextureStages(RestoreFlatStages);
}

void DrawMesh(MeshEntity& mesh, bool immediate, bool lit) {
    if (!mesh.enabled) return;
    mesh.frame.previousPosition = mesh.frame.position;
    if (!mesh.inFrustum) return;
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    const D3DMATRIX world = ToDeviceMatrix(mesh.frame.matrix);
    device->SetTransform(D3DTS_WORLD, &world);
    for (const auto& surface : mesh.surfaces) {
        if (!immediate && surface->hasAlpha) {
            Scene().transparent.Insert(
                {&mesh, surface.get(), surface->viewDepth, mesh.frame.matrix});
            continue;
        }
        DrawSurface(*surface, lit);
    }
}
