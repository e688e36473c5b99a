// Mesh entities: the cube and sphere makers, textures on every surface, scaling, material
// settings, drawing (with transparent surfaces queued) and the transparent queue's draw.
#include <d3dx9.h>

#include "ardelix/graphics.h"
#include "graphics/device_state.h"
#include "scene3d/scene_records.h"

namespace {

// Null when the device refused the surface's buffers.
std::unique_ptr<MeshEntity> MeshOfOneSurface(const char* name, PrimitiveShape shape,
                                             const char* function) {
    auto mesh = std::make_unique<MeshEntity>();
    mesh->name = name;
    auto surface = std::make_unique<Surface>();
    surface->material = WhiteMaterial();
    // On failure both owners free what was built, so no half-made mesh is ever registered.
    if (!FillSurface(*surface, std::move(shape), function)) return nullptr;
    mesh->surfaces.push_back(std::move(surface));
    return mesh;
}

}  // namespace

int32_t RegisterMeshEntity(std::unique_ptr<MeshEntity> mesh, int32_t parent) {
    // Looked up before registering: the new mesh may take the slot of an emptied parent handle.
    AttachToParent(*mesh, FindEntity(parent));
    return RegisterEntity(std::move(mesh));
}

int32_t NewCubeMesh(int32_t parent) {
    auto mesh = MeshOfOneSurface("Cube", BuildUnitCube(), "NewCubeMesh");
    if (!mesh) return 0;
    // A fixed radius, not measured from the vertices as the sphere's is; ScaleMeshVertices later
    // replaces it with a measured one.
    mesh->radius = 0.5f;
    return RegisterMeshEntity(std::move(mesh), parent);
}

int32_t NewSphereMesh(int32_t segments, int32_t parent) {
    PrimitiveShape shape;
    if (!BuildSphere(segments, &shape)) return 0;
    auto mesh = MeshOfOneSurface("Sphere", std::move(shape), "NewSphereMesh");
    if (!mesh) return 0;
    const Surface& s = *mesh->surfaces.front();
    // Measured on the surface because the shape's arrays were moved into it. The large negative
    // start lies below any real distance, so the first vertex replaces it.
    mesh->radius = FarthestFromOrigin(s.vertices.data(), s.vertices.size(), -9999999.0f);
    return RegisterMeshEntity(std::move(mesh), parent);
}

void SetMeshTexture(int32_t handle, const EngineString& fileName, int32_t stage, int32_t mode) {
    MeshEntity* mesh = FindMesh(handle);
    if (!mesh || stage < 0 || stage > 1) return;
    // Mode 1 makes DrawSurface sphere-map the stage. Any mode but 0 and 1 loads nothing, and the
    // null texture makes SetStageTexture release what the stage held and reset its mode.
    const bool load = mode == 0 || mode == 1;
    const EngineString& folder = Scene().textureFolder;
    // Joined without adding a separator, so the folder must end with its own: "tex/" and "a.png"
    // give "tex/a.png".
    const EngineString fullName = folder.IsEmpty() ? fileName : folder + fileName;
    // The texture is acquired once per surface, since SetStageTexture takes over one count and
    // each surface releases its own when destroyed.
    for (const auto& surface : mesh->surfaces)
        SetStageTexture(*surface, load ? AcquireTexture(fullName, "SetMeshTexture") : nullptr,
                        stage, mode);
}

// Rewrites the stored vertices, so calls multiply: scaling by 2 twice gives 4 times the size. The
// buffers and bounds are then renewed from the scaled positions.
void ScaleMeshVertices(int32_t handle, float sx, float sy, float sz) {
    MeshEntity* mesh = FindMesh(handle);
    if (!mesh) return;
    float radius = -9999999.0f;
    for (const auto& surface : mesh->surfaces) {
        ScalePositions(surface->vertices.data(), surface->vertices.size(), {sx, sy, sz});
        UploadVertices(*surface, "ScaleMeshVertices");
        const SurfaceBounds bounds =
            ComputeBounds(surface->vertices.data(), surface->vertices.size());
        surface->centre = bounds.centre;
        surface->boundRadius = bounds.boundRadius;
        // The running value is passed back in, so the mesh radius covers the farthest vertex of
        // all its surfaces.
        radius = FarthestFromOrigin(surface->vertices.data(), surface->vertices.size(), radius);
    }
    mesh->radius = radius;
}

// Components run from 0 to 1, unlike SetLightColour's. Alpha returns to 1 and power to 0, so set
// transparency and specular power after the colour.
void SetMeshColour(int32_t handle, float r, float g, float b) {
    MeshEntity* mesh = FindMesh(handle);
    if (!mesh) return;
    for (const auto& surface : mesh->surfaces) {
        D3DMATERIAL9& m = surface->material;
        m.Diffuse = {r, g, b, 1.0f};
        m.Ambient = m.Diffuse;
        m.Specular = m.Diffuse;
        m.Emissive = {0, 0, 0, 0};
        m.Power = 0.0f;
    }
}

void SetMeshAlpha(int32_t handle, float alpha) {
    MeshEntity* mesh = FindMesh(handle);
    if (!mesh) return;
    for (const auto& surface : mesh->surfaces) {
        surface->material.Diffuse.a = alpha;
        // A see-through surface must be drawn after the opaque ones, farthest first.
        surface->hasAlpha = alpha < 1.0f ? 1 : 0;
    }
}

void SetMeshSpecularPower(int32_t handle, float power) {
    MeshEntity* mesh = FindMesh(handle);
    if (!mesh) return;
    for (const auto& surface : mesh->surfaces)
        surface->material.Power = power;
}

// With immediate set, transparent surfaces are drawn at once in surface order; otherwise DrawMesh
// queues them for DrawTransparentQueue.
void DrawEntity(int32_t handle, uint8_t immediate) {
    MeshEntity* mesh = FindMesh(handle);
    if (!mesh) return;
    SetTextureFilterMode(2);
    DrawMesh(*mesh, immediate != 0, true);
}

// Must run while the queued surfaces still exist, because the entries refer to them by pointer.
void DrawTransparentQueue() {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    for (const QueuedSurface& entry : Scene().transparent.Entries()) {
        const D3DMATRIX world = ToDeviceMatrix(entry.matrix);
        // DrawSurface leaves the world transform alone, so each entry sets its own; neighbouring
        // entries may belong to different meshes.
        device->SetTransform(D3DTS_WORLD, &world);
        DrawSurface(*static_cast<const Surface*>(entry.surface), true);
    }
}

// Read when a texture or model is loaded; textures already on surfaces keep the file they came
// from.
void SetTextureFolder(const EngineString& path) {
    Scene().textureFolder = path;
}

// Read at each DrawSurface, so it also governs surfaces queued earlier but not yet drawn.
void SetSurfaceDepthTest(uint8_t flag) {
    Scene().surfaceDepthTest = flag;
}
