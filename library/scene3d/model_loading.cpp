// Model files: the reader chosen by the file name, and the .X reader through D3DX, which turns
// each material range into one surface with the material's colours, its texture through the
// cache and transparency from the texture's alpha. The 3DS and MD2 readers read nothing.
//
// On this platform the mesh optimiser crashes when asked to return adjacency for a mesh with
// open edges, and the face order it reports does not match the sort it made; the attribute sort
// is therefore asked for without any output besides the sorted mesh, and normals are computed
// without adjacency (which would describe the faces in their order before the sort).
#include <d3dx9.h>

#include <algorithm>
#include <cstring>

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "scene3d/model_files.h"
#include "scene3d/scene_records.h"

namespace {

// Every step below runs for this one public function; failures name it with the model file.
constexpr const char* kFunction = "LoadMeshModel";

struct MaterialEntry {
    D3DMATERIAL9 material = WhiteMaterial();
    IDirect3DTexture9* texture = nullptr;  // one cache count while loading
    uint8_t transparent = 0;
};

// Any texel of level 0 of an A8R8G8B8 texture that is not fully opaque.
uint8_t HasTransparentTexel(IDirect3DTexture9* texture, const std::string& textureName) {
    D3DSURFACE_DESC desc;
    if (!texture) return 0;
    HRESULT result = texture->GetLevelDesc(0, &desc);
    if (FAILED(result)) {
        TraceFailedCall("GetLevelDesc", result, kFunction, textureName);
        return 0;
    }
    if (desc.Format != D3DFMT_A8R8G8B8) return 0;
    D3DLOCKED_RECT locked;
    result = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) {
        TraceFailedCall("LockRect", result, kFunction, textureName);
        return 0;
    }
    if (!locked.pBits) return 0;
    uint8_t transparent = 0;
    for (UINT y = 0; y < desc.Height && !transparent; ++y) {
        const BYTE* row = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
        for (UINT x = 0; x < desc.Width; ++x)
            if (row[x * 4 + 3] != 255) {
                transparent = 1;
                break;
            }
    }
    texture->UnlockRect(0);
    return transparent;
}

std::vector<MaterialEntry> ReadMaterials(ID3DXBuffer* buffer, DWORD count,
                                         const std::string& modelDirectory) {
    std::vector<MaterialEntry> entries;
    if (!buffer || buffer->GetBufferSize() < count * sizeof(D3DXMATERIAL)) return entries;
    const auto* materials = static_cast<const D3DXMATERIAL*>(buffer->GetBufferPointer());
    entries.resize(count);
    for (DWORD i = 0; i < count; ++i) {
        entries[i].material = materials[i].MatD3D;
        entries[i].material.Ambient = entries[i].material.Diffuse;
        const char* name = materials[i].pTextureFilename;
        if (!name || !name[0]) continue;
        const std::string path =
            MaterialTexturePath(modelDirectory, Scene().textureFolder.c_str(), name);
        entries[i].texture = AcquireTexture(path.c_str(), kFunction);
        entries[i].transparent = HasTransparentTexel(entries[i].texture, path);
    }
    return entries;
}

bool ReadVertices(ID3DXMesh* mesh, std::vector<MeshVertex>* vertices, const char* fileName) {
    void* data = nullptr;
    if (mesh->GetNumBytesPerVertex() != sizeof(MeshVertex)) return false;
    const HRESULT result = mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
    if (FAILED(result)) {
        TraceFailedCall("LockVertexBuffer", result, kFunction, fileName);
        return false;
    }
    if (!data) return false;
    const auto* first = static_cast<const MeshVertex*>(data);
    vertices->assign(first, first + mesh->GetNumVertices());
    mesh->UnlockVertexBuffer();
    return true;
}

bool ReadIndices(ID3DXMesh* mesh, std::vector<uint32_t>* indices, const char* fileName) {
    void* data = nullptr;
    const HRESULT result = mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
    if (FAILED(result)) {
        TraceFailedCall("LockIndexBuffer", result, kFunction, fileName);
        return false;
    }
    if (!data) return false;
    const size_t count = static_cast<size_t>(mesh->GetNumFaces()) * 3;
    indices->resize(count);
    if (mesh->GetOptions() & D3DXMESH_32BIT) {
        std::memcpy(indices->data(), data, count * sizeof(uint32_t));
    } else {
        const auto* narrow = static_cast<const uint16_t*>(data);
        for (size_t i = 0; i < count; ++i)
            (*indices)[i] = narrow[i];
    }
    mesh->UnlockIndexBuffer();
    return true;
}

bool HasZeroNormal(const std::vector<MeshVertex>& vertices) {
    for (const MeshVertex& v : vertices)
        if (v.nx == 0.0f && v.ny == 0.0f && v.nz == 0.0f) return true;
    return false;
}

// The material-sorted mesh cut into one surface per range.
void FillSurfaces(MeshEntity& mesh, ID3DXMesh* sorted, const std::vector<MaterialEntry>& entries,
                  const char* fileName) {
    DWORD rangeCount = 0;
    HRESULT result = sorted->GetAttributeTable(nullptr, &rangeCount);
    if (FAILED(result)) TraceFailedCall("GetAttributeTable", result, kFunction, fileName);
    std::vector<D3DXATTRIBUTERANGE> table(rangeCount);
    if (rangeCount) {
        result = sorted->GetAttributeTable(table.data(), &rangeCount);
        if (FAILED(result)) TraceFailedCall("GetAttributeTable", result, kFunction, fileName);
    }
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    if (!ReadVertices(sorted, &vertices, fileName) || !ReadIndices(sorted, &indices, fileName))
        return;
    // The normal computation trusts the indices; a file whose meshes the platform merged with
    // wrong index offsets must not reach it (its ranges are refused below instead).
    const bool indicesFit = std::all_of(indices.begin(), indices.end(),
                                        [&vertices](uint32_t i) { return i < vertices.size(); });
    if (indicesFit && HasZeroNormal(vertices)) {
        result = D3DXComputeNormals(sorted, nullptr);
        if (SUCCEEDED(result))
            ReadVertices(sorted, &vertices, fileName);
        else
            TraceFailedCall("D3DXComputeNormals", result, kFunction, fileName);
    }
    const MaterialEntry untextured;
    float radius = -9999999.0f;
    for (const D3DXATTRIBUTERANGE& r : table) {
        PrimitiveShape shape;
        if (!CutRange(vertices, indices,
                      {r.AttribId, r.FaceStart, r.FaceCount, r.VertexStart, r.VertexCount}, &shape))
            continue;
        const MaterialEntry& entry = r.AttribId < entries.size() ? entries[r.AttribId] : untextured;
        auto surface = std::make_unique<Surface>();
        surface->material = entry.material;
        surface->material.Ambient = surface->material.Diffuse;
        if (entry.texture) {
            RetainTexture(entry.texture);
            SetStageTexture(*surface, entry.texture, 0, 0);
        }
        surface->hasAlpha = entry.texture ? entry.transparent : 0;
        radius = FarthestFromOrigin(shape.vertices.data(), shape.vertices.size(), radius);
        FillSurface(*surface, std::move(shape), kFunction);
        mesh.surfaces.push_back(std::move(surface));
    }
    if (!mesh.surfaces.empty()) mesh.radius = radius;
}

void ReadXFile(MeshEntity& mesh, const EngineString& fileName) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    const PathParts parts = SplitModelPath(fileName.c_str());
    ComOwner<ID3DXMesh> loaded;
    ComOwner<ID3DXBuffer> adjacency, materials;
    DWORD materialCount = 0;
    const HRESULT result =
        D3DXLoadMeshFromXA(fileName.c_str(), D3DXMESH_SYSTEMMEM, device, adjacency.Receive(),
                           materials.Receive(), nullptr, &materialCount, loaded.Receive());
    // Unreadable: the mesh stays registered without surfaces.
    if (FAILED(result)) {
        TraceFailedCall("D3DXLoadMeshFromXA", result, kFunction, fileName.c_str());
        return;
    }
    if (!loaded) return;
    const std::vector<MaterialEntry> entries =
        ReadMaterials(materials.Get(), materialCount, parts.directory);
    materials.Reset();
    ComOwner<ID3DXMesh> clone;
    const HRESULT cloned =
        loaded->CloneMeshFVF(D3DXMESH_SYSTEMMEM, kMeshVertexFormat, device, clone.Receive());
    if (FAILED(cloned)) TraceFailedCall("CloneMeshFVF", cloned, kFunction, fileName.c_str());
    loaded.Reset();
    ComOwner<ID3DXMesh> sorted;
    if (clone) {
        const bool adjacencyFits =
            adjacency && adjacency->GetBufferSize() >= clone->GetNumFaces() * 3 * sizeof(DWORD);
        const HRESULT optimized = clone->Optimize(
            D3DXMESHOPT_ATTRSORT,
            adjacencyFits ? static_cast<const DWORD*>(adjacency->GetBufferPointer()) : nullptr,
            nullptr, nullptr, nullptr, sorted.Receive());
        if (FAILED(optimized)) TraceFailedCall("Optimize", optimized, kFunction, fileName.c_str());
    }
    if (sorted) FillSurfaces(mesh, sorted.Get(), entries, fileName.c_str());
    // Each surface took its own count; the loader's counts go back.
    for (const MaterialEntry& entry : entries)
        if (entry.texture) ReleaseTexture(entry.texture);
}

// Entry points for formats this library does not read: the mesh stays without surfaces.
void Read3dsFile(MeshEntity&, const EngineString&) {}
void ReadMd2File(MeshEntity&, const EngineString&) {}

void LoadModelFile(MeshEntity& mesh, const EngineString& fileName) {
    switch (ModelReaderFor(fileName.c_str())) {
        case ModelReader::ThreeDs:
            Read3dsFile(mesh, fileName);
            break;
        case ModelReader::XFile:
            ReadXFile(mesh, fileName);
            break;
        case ModelReader::Md2:
            ReadMd2File(mesh, fileName);
            break;
        case ModelReader::None:
            break;
    }
}

}  // namespace

int32_t LoadMeshModel(const EngineString& fileName, int32_t parent) {
    auto mesh = std::make_unique<MeshEntity>();
    mesh->name = fileName;
    LoadModelFile(*mesh, fileName);
    return RegisterMeshEntity(std::move(mesh), parent);
}
