// Surfaces' managed-pool vertex and index buffers. Surfaces whose vertices and indices are the
// same bytes (cubes, spheres of one segment count, copies of a mesh) share one pair of buffers,
// so a scene of many such meshes binds the same buffers draw after draw and the device holds each
// shape once. A surface whose vertices change leaves the pair before it writes. Large surfaces
// (models) are not shared: they are seldom made twice and their key would cost their size again.
#include <d3dx9.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "scene3d/scene_records.h"

struct SharedSurfaceBuffers {
    std::string key;
    ComOwner<IDirect3DVertexBuffer9> vertexBuffer;
    ComOwner<IDirect3DIndexBuffer9> indexBuffer;
    int32_t users = 0;
};

namespace {

constexpr size_t kMaxSharedBytes = 64 * 1024;

using SharedTable = std::unordered_map<std::string, std::unique_ptr<SharedSurfaceBuffers>>;

SharedTable& Shared() {
    static SharedTable table;
    return table;
}

// The surface's vertex stride, vertices and indices as one string; empty when too large to share.
std::string ContentKey(const Surface& surface) {
    const size_t vertexBytes = surface.vertices.size() * sizeof(MeshVertex);
    const size_t indexBytes = surface.indices.size() * sizeof(uint16_t);
    if (vertexBytes + indexBytes > kMaxSharedBytes) return std::string();
    std::string key(sizeof surface.vertexStride + vertexBytes + indexBytes, '\0');
    char* at = &key[0];
    std::memcpy(at, &surface.vertexStride, sizeof surface.vertexStride);
    at += sizeof surface.vertexStride;
    std::memcpy(at, surface.vertices.data(), vertexBytes);
    std::memcpy(at + vertexBytes, surface.indices.data(), indexBytes);
    return key;
}

template <typename T>
void ShareInto(ComOwner<T>& holder, const ComOwner<T>& shared) {
    shared->AddRef();
    holder.Reset(shared.Get());
}

bool WriteVertices(Surface& surface, const char* function) {
    void* data = nullptr;
    const HRESULT result = surface.vertexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(result)) {
        TraceFailedCall("IDirect3DVertexBuffer9::Lock", result, function);
        return false;
    }
    if (data) {
        std::memcpy(data, surface.vertices.data(), surface.vertices.size() * sizeof(MeshVertex));
        surface.vertexBuffer->Unlock();
    }
    return true;
}

// Buffers of the surface's own; false when the device refused one or its filling.
bool FillOwnBuffers(IDirect3DDevice9* device, Surface& surface, const char* function) {
    HRESULT result = device->CreateVertexBuffer(
        surface.vertexCount * surface.vertexStride, D3DUSAGE_WRITEONLY, kMeshVertexFormat,
        D3DPOOL_MANAGED, surface.vertexBuffer.Receive(), nullptr);
    if (FAILED(result)) {
        TraceFailedCall("CreateVertexBuffer", result, function);
        return false;
    }
    if (!WriteVertices(surface, function)) return false;
    result = device->CreateIndexBuffer(surface.indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                       D3DPOOL_MANAGED, surface.indexBuffer.Receive(), nullptr);
    if (FAILED(result)) {
        TraceFailedCall("CreateIndexBuffer", result, function);
        return false;
    }
    void* data = nullptr;
    result = surface.indexBuffer->Lock(0, 0, &data, 0);
    if (FAILED(result)) {
        TraceFailedCall("IDirect3DIndexBuffer9::Lock", result, function);
        return false;
    }
    if (data) {
        std::memcpy(data, surface.indices.data(), surface.indices.size() * sizeof(uint16_t));
        surface.indexBuffer->Unlock();
    }
    return true;
}

// A surface holds a whole pair or none: a refusal half-way lets go of what was made, so neither
// the drawing nor a later upload meets a vertex buffer without its indices.
bool CreateOwnBuffers(IDirect3DDevice9* device, Surface& surface, const char* function) {
    if (FillOwnBuffers(device, surface, function)) return true;
    surface.vertexBuffer.Reset();
    surface.indexBuffer.Reset();
    return false;
}

// Offers the surface's fresh buffers to later equal surfaces.
void Publish(Surface& surface, std::string key) {
    auto shared = std::make_unique<SharedSurfaceBuffers>();
    shared->key = std::move(key);
    ShareInto(shared->vertexBuffer, surface.vertexBuffer);
    ShareInto(shared->indexBuffer, surface.indexBuffer);
    shared->users = 1;
    surface.shared = shared.get();
    Shared()[shared->key] = std::move(shared);
}

}  // namespace

bool CreateSurfaceBuffers(Surface& surface, const char* function) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device || surface.vertices.empty() || surface.indices.empty()) return true;
    LeaveSharedBuffers(surface);
    std::string key = ContentKey(surface);
    if (!key.empty()) {
        const auto found = Shared().find(key);
        if (found != Shared().end()) {
            SharedSurfaceBuffers& shared = *found->second;
            ShareInto(surface.vertexBuffer, shared.vertexBuffer);
            ShareInto(surface.indexBuffer, shared.indexBuffer);
            ++shared.users;
            surface.shared = &shared;
            return true;
        }
    }
    if (!CreateOwnBuffers(device, surface, function)) return false;
    if (!key.empty()) Publish(surface, std::move(key));
    return true;
}

bool UploadVertices(Surface& surface, const char* function) {
    // A surface whose buffers were refused earlier gets them now, with the new vertices.
    if (!surface.vertexBuffer) return CreateSurfaceBuffers(surface, function);
    // Others draw from a shared pair: the surface takes (or finds) a pair for its new vertices.
    if (surface.shared != nullptr && surface.shared->users > 1)
        return CreateSurfaceBuffers(surface, function);
    // Alone on its pair (or never shared): written in place, and offered under its new key.
    LeaveSharedBuffers(surface);
    if (!WriteVertices(surface, function)) return false;
    std::string key = ContentKey(surface);
    if (!key.empty() && Shared().count(key) == 0) Publish(surface, std::move(key));
    return true;
}

void LeaveSharedBuffers(Surface& surface) {
    SharedSurfaceBuffers* shared = surface.shared;
    if (shared == nullptr) return;
    surface.shared = nullptr;
    if (--shared->users == 0) Shared().erase(shared->key);
}
