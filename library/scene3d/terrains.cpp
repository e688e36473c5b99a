// Terrains on the device: their own registry, one shared strip index buffer per terrain, a
// managed vertex buffer per leaf, the colour and detail textures, and the frustum-culled draw.
// The geometry itself (heights, quadtree, sampling, segment tests) lives in terrain_grid.
#include <d3dx9.h>

#include <cstring>
#include <new>

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/state_cache.h"
#include "scene3d/scene3d_lifecycle.h"
#include "scene3d/scene_records.h"
#include "scene3d/terrain_grid.h"

namespace {

// Keeps terrains on the Direct3D 9 device, reached by handles from one registry. The field is
// first built in plain memory; RegisterTerrain then makes the index buffer and one vertex buffer
// per leaf, and hands out 0 if the device refuses one. The field stays beside the buffers, because
// height sampling and segment tests read it and drawing walks its tree to cull leaves. DrawTerrain
// sets transform, textures and stages once, after which DrawNode only switches vertex buffers from
// leaf to leaf.
struct Terrain {
    TerrainField field;
    ComOwner<IDirect3DTexture9> colourTexture;
    ComOwner<IDirect3DTexture9> detailTexture;
    ComOwner<IDirect3DIndexBuffer9> indexBuffer;
    // Must be sized from leafCount before CreateLeafBuffers runs, which indexes it without growing
    // it.
    std::vector<ComOwner<IDirect3DVertexBuffer9>> leafBuffers;  // by leaf index
    // Leaf vertices are built in world coordinates around the origin, so the identity leaves them
    // in place.
    D3DMATRIX matrix = ToDeviceMatrix(IdentityMatrix());
};

// Started by the first terrain made. Never destroyed, as the scene's own state: terrains go with
// StopTerrains at shutdown, and no device buffer may be released by an exit-time destructor.
StartableRegistry<Terrain>& Terrains() {
    static StartableRegistry<Terrain>& terrains = *new StartableRegistry<Terrain>;
    return terrains;
}

// False can mean that there is no device or that the device failed a call. RegisterTerrain treats
// the two differently and tells them apart by asking for the device again.
bool CreateIndexBuffer(Terrain& terrain, const char* function) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return false;
    const std::vector<uint16_t> indices = PatchStripIndices();
    // The 574 indices of 2 bytes take 1148 bytes. For the managed pool Direct3D keeps a copy in
    // system memory, so the contents survive a device reset.
    HRESULT result =
        device->CreateIndexBuffer(kPatchStripIndexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, terrain.indexBuffer.Receive(), nullptr);
    if (FAILED(result)) {
        TraceFailedCall("CreateIndexBuffer", result, function);
        return false;
    }
    void* data = nullptr;
    result = terrain.indexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(result)) {
        TraceFailedCall("IDirect3DIndexBuffer9::Lock", result, function);
        return false;
    }
    if (!data) return false;
    std::memcpy(data, indices.data(), indices.size() * sizeof(uint16_t));
    result = terrain.indexBuffer->Unlock();
    if (FAILED(result)) TraceFailedCall("IDirect3DIndexBuffer9::Unlock", result, function);
    return SUCCEEDED(result);
}

// False when any leaf's buffer could not be made or filled.
bool CreateLeafBuffers(Terrain& terrain, const TerrainNode& node, const char* function) {
    if (!node.IsLeaf()) {
        bool made = true;
        // The call stands before the old result so that it still runs after a sibling has failed;
        // otherwise the remaining leaves would be skipped and their failures not traced.
        for (const auto& child : node.children)
            made = CreateLeafBuffers(terrain, *child, function) && made;
        return made;
    }
    ComOwner<IDirect3DVertexBuffer9>& buffer =
        terrain.leafBuffers[static_cast<size_t>(node.leafIndex)];
    // The device is not checked here: RegisterTerrain comes this far only after making the index
    // buffer on it. A leaf takes 289 * 32 = 9248 bytes.
    HRESULT result = D3DDevice()->CreateVertexBuffer(kPatchVertexCount * sizeof(ColourVertex),
                                                     D3DUSAGE_WRITEONLY, kColourVertexFormat,
                                                     D3DPOOL_MANAGED, buffer.Receive(), nullptr);
    if (FAILED(result)) {
        TraceFailedCall("CreateVertexBuffer", result, function);
        return false;
    }
    void* data = nullptr;
    result = buffer->Lock(0, 0, &data, 0);
    if (FAILED(result)) {
        TraceFailedCall("IDirect3DVertexBuffer9::Lock", result, function);
        return false;
    }
    if (data) {
        std::memcpy(data, node.vertices.data(), node.vertices.size() * sizeof(ColourVertex));
        buffer->Unlock();
    }
    return true;
}

// The index buffer first: without a device the terrain keeps no heights and no tree, and a device
// that refuses a buffer gives no terrain at all.
int32_t RegisterTerrain(TerrainField field, const char* function) {
    if (!field.Built()) {
        TraceOutOfMemory(function);
        return 0;
    }
    try {
        auto terrain = std::make_unique<Terrain>();
        if (CreateIndexBuffer(*terrain, function)) {
            terrain->field = std::move(field);
            // A size that is not positive and finite gives heights but no root. Such a terrain
            // still gets a handle, without leaf buffers.
            if (terrain->field.root) {
                terrain->leafBuffers.resize(static_cast<size_t>(terrain->field.leafCount));
                if (!CreateLeafBuffers(*terrain, *terrain->field.root, function)) return 0;
            }
        } else if (D3DDevice()) {
            return 0;  // the device refused the buffer (traced)
        } else {
            // With only the cell size kept, the handle exists but sampling returns 0, segment
            // tests miss and drawing returns early.
            terrain->field.cellSize = field.cellSize;
        }
        if (!Terrains().IsStarted()) Terrains().Start();
        return Terrains().Add(std::move(terrain));
    } catch (const std::bad_alloc&) {
        TraceOutOfMemory(function);
        return 0;
    }
}

// A node found wholly inside is drawn without further tests, and so is all below it.
void DrawNode(const Terrain& terrain, const TerrainNode& node, const ViewFrustum* frustum) {
    // A result of 2 means wholly inside and 0 means nothing to draw. Otherwise the children are
    // tested in turn, and a leaf is drawn whole. This box starts at y = 0, unlike the one for
    // segment tests, which also reaches down to -top.
    int32_t v = 2;
    if (frustum)
        v = ClassifyBox(*frustum, {node.centre.x - node.halfSize, 0, node.centre.z - node.halfSize},
                        {node.centre.x + node.halfSize, node.top, node.centre.z + node.halfSize});
    if (v == 0) return;
    if (node.IsLeaf()) {
        IDirect3DVertexBuffer9* buffer =
            terrain.leafBuffers[static_cast<size_t>(node.leafIndex)].Get();
        if (!buffer) return;
        D3DDevice()->SetStreamSource(0, buffer, 0, sizeof(ColourVertex));
        // Each leaf's buffer starts at its own vertex 0, so the same 574 indices fit every leaf
        // and give 572 triangles.
        const HRESULT drawn = D3DDevice()->DrawIndexedPrimitive(
            D3DPT_TRIANGLESTRIP, 0, 0, kPatchVertexCount, 0, kPatchStripPrimitives);
        if (FAILED(drawn)) TraceFailedCall("DrawIndexedPrimitive", drawn, "DrawTerrain");
        return;
    }
    for (const auto& child : node.children)
        DrawNode(terrain, *child, v == 2 ? nullptr : frustum);
}

}  // namespace

int32_t LoadHeightTerrain(const EngineString& heightFile, const EngineString& shadeFile, float size,
                          float heightScale) {
    return RegisterTerrain(
        LoadTerrainField(heightFile.c_str(), shadeFile.c_str(), size, heightScale),
        "LoadHeightTerrain");
}

// The second argument is ignored. All samples are 0 and the vertices white, so the bound of 512
// serves only culling and segment tests.
int32_t NewFlatTerrain(float size, float) {
    return RegisterTerrain(BuildTerrainField(size, nullptr, nullptr, kHeightBoundPerScale),
                           "NewFlatTerrain");
}

void SetTerrainTextures(int32_t handle, const EngineString& colourFile,
                        const EngineString& detailFile) {
    Terrain* terrain = Terrains().Lookup(handle);
    IDirect3DDevice9* device = D3DDevice();
    if (!terrain || !device) return;
    // Earlier textures are released by their owners rather than leaked.
    auto load = [device](const EngineString& file, ComOwner<IDirect3DTexture9>& texture) {
        const HRESULT result = D3DXCreateTextureFromFileA(device, file.c_str(), texture.Receive());
        if (FAILED(result))
            TraceFailedCall("D3DXCreateTextureFromFileA", result, "SetTerrainTextures",
                            file.c_str());
    };
    // The loads are independent: if the colour texture fails, the detail texture is still tried.
    load(colourFile, terrain->colourTexture);
    load(detailFile, terrain->detailTexture);
}

void DrawTerrain(int32_t handle) {
    Terrain* terrain = Terrains().Lookup(handle);
    IDirect3DDevice9* device = D3DDevice();
    if (!terrain || !device || !terrain->field.root) return;
    EnsureSceneBegun();
    ReleaseTextureStages();
    device->SetTransform(D3DTS_WORLD, &terrain->matrix);
    // The shade is stored in the vertex colours, which lighting would replace with computed ones.
    SetRenderStateCached(D3DRS_LIGHTING, 0);
    SetStageStateCached(0, D3DTSS_TEXCOORDINDEX, 0);
    SetStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStageStateCached(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageStateCached(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTexture(0, terrain->colourTexture.Get());
    // Stage 1 multiplies the shaded colour from stage 0 by the detail texture. It reads the second
    // coordinate set, which runs 90 times as fast as the first.
    SetStageStateCached(1, D3DTSS_TEXCOORDINDEX, 1);
    SetStageStateCached(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStageStateCached(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageStateCached(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTexture(1, terrain->detailTexture.Get());
    device->SetFVF(kColourVertexFormat);
    device->SetIndices(terrain->indexBuffer.Get());
    // Without a current camera nothing is culled.
    const CameraEntity* camera = CurrentCamera();
    DrawNode(*terrain, *terrain->field.root, camera ? &camera->frustum : nullptr);
    // Unbinds the detail texture so that it does not stay on stage 1 for later drawing. Lighting
    // is then switched on whatever its state was before the call.
    device->SetTexture(1, nullptr);
    SetRenderStateCached(D3DRS_LIGHTING, 1);
}

bool TerrainSegmentHit(int32_t handle, const D3DXVECTOR3* p, const D3DXVECTOR3* q) {
    const Terrain* terrain = Terrains().Lookup(handle);
    if (!terrain || !p || !q) return false;
    return SegmentHitsField(terrain->field, {p->x, p->y, p->z}, {q->x, q->y, q->z});
}

float SampleTerrainHeight(int32_t handle, float x, float z) {
    const Terrain* terrain = Terrains().Lookup(handle);
    // An unknown handle gives 0, which callers cannot tell from a real height of 0.
    return terrain ? SampleFieldHeight(terrain->field, x, z) : 0.0f;
}

void DeleteTerrain(int32_t handle) {
    Terrains().Delete(handle);
}

void StopTerrains() {
    Terrains().Stop();
}
