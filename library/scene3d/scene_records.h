// The records behind entity handles: the Entity base with its virtual operations and the mesh,
// light and camera kinds, the mesh surface, and the process-wide scene state (entity registry,
// camera list, light slots, transparent queue). Shared by the scene's Windows modules only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ardelix/scene3d.h"
#include "core/com_owner.h"
#include "core/ranked_list.h"
#include "core/registry.h"
#include "scene3d/entity_frame.h"
#include "scene3d/primitive_builders.h"
#include "scene3d/transparent_queue.h"
#include "scene3d/view_frustum.h"

// One drawable batch: material, up to two cached textures, its own buffers and bounds. The
// vertex and index data are kept in memory as well, so scaling and copying never read back a
// write-only device buffer.
struct SharedSurfaceBuffers;

struct Surface {
    Surface() = default;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();  // returns its textures to the cache

    D3DMATERIAL9 material = {};
    IDirect3DTexture9* textures[2] = {};  // one count each in the texture cache
    ComOwner<IDirect3DVertexBuffer9> vertexBuffer;
    ComOwner<IDirect3DIndexBuffer9> indexBuffer;
    SharedSurfaceBuffers* shared = nullptr;  // the pair it shares with equal surfaces, if any
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t primitiveCount = 0;
    uint32_t textureCount = 0;
    uint32_t vertexStride = sizeof(MeshVertex);
    int32_t textureModes[2] = {0, 0};
    uint32_t primitiveType = kTriangleList;
    float viewDepth = 0.0f;
    Vec3 centre;
    float boundRadius = 0.0f;
    uint8_t hasAlpha = 0;
};

class Entity {
public:
    explicit Entity(int32_t entityKind) : kind(entityKind) {}
    virtual ~Entity() = default;
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    virtual Vec3 GetRightAxis() const { return frame.right; }
    virtual Vec3 GetUpAxis() const { return frame.up; }
    virtual Vec3 GetForwardAxis() const { return frame.forward; }
    virtual void SetPosition(Vec3 point) { SetFramePosition(frame, point); }
    virtual void Shift(Vec3 delta) { frame.position = frame.position + delta; }
    virtual void Advance(float r, float u, float f) { AdvanceFrame(frame, r, u, f); }
    virtual void TurnOwnAxes(float pitch, float yaw, float roll) {
        TurnFrameOwnAxes(frame, pitch, yaw, roll);
    }
    virtual void TurnWorldAxes(float pitch, float yaw, float roll) {
        TurnFrameWorldAxes(frame, pitch, yaw, roll);
    }
    // Meshes: the world matrix from position, axes and the parent's matrix.
    virtual void Update() { ComposeWorldMatrix(frame, ParentMatrix()); }

    // The live parent's matrix, the last one seen of a deleted parent, or none.
    const Mat4* ParentMatrix() const {
        if (parent) return &parent->frame.matrix;
        return hasFrozenParent ? &frozenParent : nullptr;
    }

    EngineString name;
    EntityFrame frame;
    // Set only through AttachToParent, which also lists the child with its parent, so deleting
    // an entity visits its own children and nothing else.
    Entity* parent = nullptr;
    std::vector<Entity*> children;
    size_t placeInParent = 0;  // this entity's index in parent->children
    bool hasFrozenParent = false;
    Mat4 frozenParent;
    float radius = 0.0f;
    int32_t enabled = 1;
    int32_t handle = 0;
    int32_t kind;
};

class CameraEntity;

class MeshEntity : public Entity {
public:
    MeshEntity() : Entity(EntityKindMesh) {}
    ~MeshEntity() override;  // leaves the transparent queue before its surfaces go

    uint8_t inFrustum = 1;
    float viewDepth = 0.0f;
    std::vector<std::unique_ptr<Surface>> surfaces;
    CameraEntity* skyOf = nullptr;  // the camera whose sky sphere this mesh is
};

class LightEntity : public Entity {
public:
    LightEntity() : Entity(EntityKindLight) {}
    void SetPosition(Vec3 point) override;
    void Update() override;

    int32_t lightIndex = 0;
    D3DLIGHT9 light = {};
};

class CameraEntity : public Entity {
public:
    CameraEntity() : Entity(EntityKindCamera) { radius = 1.0f; }
    ~CameraEntity() override;  // deletes its sky sphere

    Vec3 GetRightAxis() const override { return Row(cameraWorld, 0); }
    Vec3 GetUpAxis() const override { return Row(cameraWorld, 1); }
    Vec3 GetForwardAxis() const override { return Row(cameraWorld, 2); }
    void Update() override;

    ViewFrustum frustum;
    Vec3 skyPosition;
    int32_t skyHandle = 0;
    size_t rankedListSlot = 0;  // its place in the camera list, kept by the list
    Mat4 cameraWorld = IdentityMatrix();
    D3DMATRIX savedView = {};
    D3DMATRIX savedProjection = {};
    D3DMATRIX savedWorld = {};
};

constexpr int kLightSlotCount = 7;

struct SceneState {
    StartableRegistry<Entity> entities;  // started by the first entity maker
    RankedList<CameraEntity> cameras;    // creation order
    int32_t currentCamera = 0;           // position in cameras; not moved when a camera goes
    LightEntity* lightSlots[kLightSlotCount] = {};
    TransparentQueue transparent;
    uint8_t surfaceDepthTest = 1;
    EngineString textureFolder;
};

SceneState& Scene();

// Registers an entity (creating the registry if needed); returns its handle.
int32_t RegisterEntity(std::unique_ptr<Entity> entity);
// Links the parent (when that handle names an entity) and registers the mesh.
int32_t RegisterMeshEntity(std::unique_ptr<MeshEntity> mesh, int32_t parent);
// Makes child read parent's matrix (parent may be null: no parent).
void AttachToParent(Entity& child, Entity* parent);
Entity* FindEntity(int32_t handle);
MeshEntity* FindMesh(int32_t handle);
LightEntity* FindLight(int32_t handle);
CameraEntity* FindCamera(int32_t handle);
// The camera the last selection chose, or null when there is none any more.
CameraEntity* CurrentCamera();
// The first enabled camera in creation order becomes current and sets its view.
void SelectCurrentCamera();

// Conversions between the scene's math types and the device's (identical layouts).
D3DMATRIX ToDeviceMatrix(const Mat4& m);
Mat4 FromDeviceMatrix(const D3DMATRIX& m);

// Surfaces (mesh_surfaces.cpp).
// White material with ambient = diffuse.
D3DMATERIAL9 WhiteMaterial();
// Takes the shape's data, creates the managed buffers and computes the bounds. function names the
// library function traced when a buffer cannot be made or filled (here and below); false then.
bool FillSurface(Surface& surface, PrimitiveShape shape, const char* function);
// A copy with buffers of its own (or shared); null when the device refused them.
std::unique_ptr<Surface> CopySurface(const Surface& source, const char* function);
void SetStageTexture(Surface& surface, IDirect3DTexture9* texture, int32_t stage, int32_t mode);
// Surface buffers (surface_buffers.cpp): those of a live surface with the same vertices and
// indices when there is one, else new ones; false when the device refused one or its filling.
bool CreateSurfaceBuffers(Surface& surface, const char* function);
// Lets go of the buffers shared with equal surfaces (the surface keeps its references).
void LeaveSharedBuffers(Surface& surface);
// Re-sends the surface's vertices to its buffer after they changed (first taking buffers of its
// own when others share them); false when a buffer could not be made or locked.
bool UploadVertices(Surface& surface, const char* function);
// `lit` = 0 draws with lighting off (the sky). The vertex format, material, textures and
// buffers are sent only when they differ from what the last surface drawn left bound.
void DrawSurface(const Surface& surface, bool lit);
// Drops what DrawSurface believes is bound, for when the device's bindings were reset.
void ForgetMeshBindings();
// A mesh draw as DrawEntity does it: transparent surfaces queued unless immediate.
void DrawMesh(MeshEntity& mesh, bool immediate, bool lit);

// Texture cache (texture_cache.cpp): one count per holder; the last release frees the texture.
// A name that does not load is traced once as function(name) and then remembered as no texture.
IDirect3DTexture9* AcquireTexture(const EngineString& name, const char* function);
void RetainTexture(IDirect3DTexture9* texture);
void ReleaseTexture(IDirect3DTexture9* texture);
// Number of holders of a texture (0 when it is not cached).
int32_t TextureHolderCount(IDirect3DTexture9* texture);
