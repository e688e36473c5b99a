// The entity registry and the entity functions: handle lookup, moves and turns, angle and axis
// readings, deletion by kind (children of a deleted entity keep its last matrix), deep copies
// of meshes, and the scene reset and teardown.
#include <d3dx9.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "graphics/state_cache.h"
#include "scene3d/scene3d_lifecycle.h"
#include "scene3d/scene_records.h"

// Holds the scene's single shared state and the handle-based functions that act on its entities.
// The registry owns the entities; parents' child lists, the light slots, the camera list and the
// transparent list refer to them by plain pointer, so those links must be cut before an entity is
// freed. Most functions turn a handle into a pointer through FindEntity and do nothing, or return
// a neutral value, when nothing is found. Moves and turns change an entity's frame, and its matrix
// is composed later, so matrix-based readings can lag behind them.
SceneState& Scene() {
    // Never destroyed: entities go with StopScene3D at shutdown, and nothing may run against
    // the texture cache or a released device from an exit-time destructor.
    static SceneState& scene = *new SceneState;
    return scene;
}

D3DMATRIX ToDeviceMatrix(const Mat4& m) {
    D3DMATRIX d;
    // Both conversions copy raw bytes, which relies on the two types storing the same sixteen
    // floats in the same row order. The assertion catches a change of size but not a change of
    // element order.
    static_assert(sizeof(d) == sizeof(m.m), "matrix layouts");
    std::memcpy(&d, m.m, sizeof(d));
    return d;
}

Mat4 FromDeviceMatrix(const D3DMATRIX& d) {
    Mat4 m;
    std::memcpy(m.m, &d, sizeof(m.m));
    return m;
}

// Takes ownership of the entity and starts the registry on first use. The raw pointer is taken
// before the move because the unique_ptr is empty afterwards, and the handle can be written back
// only once Add has issued it.
int32_t RegisterEntity(std::unique_ptr<Entity> entity) {
    SceneState& scene = Scene();
    if (!scene.entities.IsStarted()) scene.entities.Start();
    Entity* raw = entity.get();
    const int32_t handle = scene.entities.Add(std::move(entity));
    raw->handle = handle;
    return handle;
}

// Keeps both sides of the link in step: a child with a parent sits at children[placeInParent] of
// that parent. With a null parent the child is only detached, and its placeInParent goes stale but
// is not read again until a new parent sets it.
void AttachToParent(Entity& child, Entity* parent) {
    if (child.parent != nullptr) {
        // Swap-remove: the last sibling takes the leaving child's place.
        std::vector<Entity*>& siblings = child.parent->children;
        Entity* last = siblings.back();
        // With children A, B, C and A leaving, C moves to place 0 and the list becomes C, B. If
        // the leaving child is itself the last one, it is written over itself and then popped.
        // Sibling order is therefore not preserved.
        siblings[child.placeInParent] = last;
        last->placeInParent = child.placeInParent;
        siblings.pop_back();
    }
    child.parent = parent;
    if (parent == nullptr) return;
    child.placeInParent = parent->children.size();
    parent->children.push_back(&child);
}

Entity* FindEntity(int32_t handle) {
    const SceneState& scene = Scene();
    return scene.entities.Lookup(handle);
}

MeshEntity* FindMesh(int32_t handle) {
    Entity* e = FindEntity(handle);
    // The kind is checked before the cast because static_cast verifies nothing at run time; a
    // light's handle gives null here, just like an unknown one.
    return e && e->kind == EntityKindMesh ? static_cast<MeshEntity*>(e) : nullptr;
}

LightEntity* FindLight(int32_t handle) {
    Entity* e = FindEntity(handle);
    return e && e->kind == EntityKindLight ? static_cast<LightEntity*>(e) : nullptr;
}

CameraEntity* FindCamera(int32_t handle) {
    Entity* e = FindEntity(handle);
    return e && e->kind == EntityKindCamera ? static_cast<CameraEntity*>(e) : nullptr;
}

namespace {

void StoreVector(D3DXVECTOR3* out, Vec3 v) {
    if (!out) return;
    out->x = v.x;
    out->y = v.y;
    out->z = v.z;
}

// Children of a dying entity stop reading its matrix and keep the last one they saw; a camera
// whose sky sphere dies forgets the handle, so a later entity in that slot is not taken for it;
// the entity leaves its own parent's list.
void LetGoOf(Entity& doomed) {
    for (Entity* child : doomed.children) {
        child->frozenParent = doomed.frame.matrix;
        child->hasFrozenParent = true;
        // The parent pointer is cleared directly instead of through AttachToParent, which would
        // swap and pop entries of the very list this loop is walking.
        child->parent = nullptr;
    }
    doomed.children.clear();
    // The doomed entity's own parent must drop it now, or its child list would keep a pointer to
    // freed memory.
    AttachToParent(doomed, nullptr);
    if (doomed.kind == EntityKindMesh) {
        MeshEntity& mesh = static_cast<MeshEntity&>(doomed);
        // The handle is compared first because the camera may have taken another sky since; only a
        // camera that still names this mesh is reset.
        if (mesh.skyOf != nullptr && mesh.skyOf->skyHandle == doomed.handle)
            mesh.skyOf->skyHandle = 0;
        mesh.skyOf = nullptr;
    }
}

// The local position changes as soon as an entity is moved, while the world one is the translation
// row of the matrix as last written. After AdvanceFrame the two can disagree until the matrix is
// composed again.
Vec3 PositionOf(const Entity& e, uint8_t world) {
    return world ? Translation(e.frame.matrix) : e.frame.position;
}

}  // namespace

// Drops the mesh's entries from the transparent list, so no later pass over that list reaches a
// destroyed mesh. This runs for every destroyed mesh, including a copy that was never registered.
MeshEntity::~MeshEntity() {
    Scene().transparent.RemoveOwner(this);
}

// Cameras and lights are first taken out of their own list or slot, then the links to other
// entities are cut, and the registry entry goes last. An unknown handle is ignored.
void DeleteEntity(int32_t handle) {
    SceneState& scene = Scene();
    Entity* e = FindEntity(handle);
    if (!e) return;
    if (e->kind == EntityKindCamera) {
        // A camera forgotten by a reset is left alone.
        if (!scene.cameras.Remove(static_cast<CameraEntity*>(e))) return;
    } else if (e->kind == EntityKindLight) {
        LightEntity** slot = std::find(std::begin(scene.lightSlots), std::end(scene.lightSlots), e);
        // A light in no slot, as after ResetScene3D has emptied them, is left registered, matching
        // the camera case above.
        if (slot == std::end(scene.lightSlots)) return;
        *slot = nullptr;
    }
    // Must come before the registry deletes the entity, since it reads the entity's matrix,
    // children and parent.
    LetGoOf(*e);
    scene.entities.Delete(handle);
}

void SetEntityPosition(int32_t handle, float x, float y, float z) {
    if (Entity* e = FindEntity(handle)) e->SetPosition({x, y, z});
}

void ShiftEntity(int32_t handle, float dx, float dy, float dz) {
    if (Entity* e = FindEntity(handle)) e->Shift({dx, dy, dz});
}

void AdvanceEntity(int32_t handle, float alongRight, float alongUp, float alongForward) {
    if (Entity* e = FindEntity(handle)) e->Advance(alongRight, alongUp, alongForward);
}

// The last argument is accepted and ignored.
void TurnEntityOwnAxes(int32_t handle, float pitch, float yaw, float roll, uint8_t) {
    if (Entity* e = FindEntity(handle)) e->TurnOwnAxes(pitch, yaw, roll);
}

void TurnEntityWorldAxes(int32_t handle, float pitch, float yaw, float roll, uint8_t) {
    if (Entity* e = FindEntity(handle)) e->TurnWorldAxes(pitch, yaw, roll);
}

void AimEntityAt(int32_t handle, float x, float y, float z) {
    Entity* e = FindEntity(handle);
    if (!e) return;
    e->frame.target = {x, y, z};
    // Only the request is stored, so a second aim before the next update replaces the first.
    // ComposeViewMatrix turns it into axes; ComposeWorldMatrix merely skips re-orthonormalising
    // once and clears the flag.
    e->frame.targetPending = true;
}

void EnableEntity(int32_t handle) {
    Entity* e = FindEntity(handle);
    if (!e) return;
    e->enabled = 1;
    // The flag is stored before the choice of current camera is redone, so that the choice can
    // take it into account.
    if (e->kind == EntityKindCamera) SelectCurrentCamera();
}

void DisableEntity(int32_t handle) {
    Entity* e = FindEntity(handle);
    if (!e) return;
    e->enabled = 0;
    if (e->kind == EntityKindCamera) SelectCurrentCamera();
}

float GetEntityPositionX(int32_t handle, uint8_t world) {
    const Entity* e = FindEntity(handle);
    return e ? PositionOf(*e, world).x : 0.0f;
}

float GetEntityPositionY(int32_t handle, uint8_t world) {
    const Entity* e = FindEntity(handle);
    return e ? PositionOf(*e, world).y : 0.0f;
}

float GetEntityPositionZ(int32_t handle, uint8_t world) {
    const Entity* e = FindEntity(handle);
    return e ? PositionOf(*e, world).z : 0.0f;
}

D3DXVECTOR3* GetEntityPosition(D3DXVECTOR3* out, int32_t handle, uint8_t world) {
    const Entity* e = FindEntity(handle);
    StoreVector(out, e ? PositionOf(*e, world) : Vec3{});
    return out;
}

// This and the yaw and roll readings are in radians and come from the matrix, whereas the turn
// functions take degrees and change only the axes. A turn shows up here once the matrix has been
// composed again.
float GetEntityPitch(int32_t handle) {
    const Entity* e = FindEntity(handle);
    return e ? MatrixPitch(e->frame.matrix) : 0.0f;
}

float GetEntityYaw(int32_t handle) {
    const Entity* e = FindEntity(handle);
    return e ? MatrixYaw(e->frame.matrix) : 0.0f;
}

float GetEntityRoll(int32_t handle) {
    const Entity* e = FindEntity(handle);
    return e ? MatrixRoll(e->frame.matrix) : 0.0f;
}

D3DXVECTOR3* GetEntityRightAxis(D3DXVECTOR3* out, int32_t handle) {
    const Entity* e = FindEntity(handle);
    StoreVector(out, e ? e->GetRightAxis() : Vec3{});
    return out;
}

D3DXVECTOR3* GetEntityUpAxis(D3DXVECTOR3* out, int32_t handle) {
    const Entity* e = FindEntity(handle);
    StoreVector(out, e ? e->GetUpAxis() : Vec3{});
    return out;
}

D3DXVECTOR3* GetEntityForwardAxis(D3DXVECTOR3* out, int32_t handle) {
    const Entity* e = FindEntity(handle);
    StoreVector(out, e ? e->GetForwardAxis() : Vec3{});
    return out;
}

EngineString* GetEntityName(EngineString* out, int32_t handle) {
    if (!out) return out;
    const Entity* e = FindEntity(handle);
    *out = e ? e->name : EngineString();
    return out;
}

void SetEntityName(int32_t handle, const EngineString& name) {
    if (Entity* e = FindEntity(handle)) e->name = name;
}

void SetEntityRadius(int32_t handle, float radius) {
    if (Entity* e = FindEntity(handle)) e->radius = radius;
}

float GetEntityRadius(int32_t handle) {
    const Entity* e = FindEntity(handle);
    return e ? e->radius : 0.0f;
}

D3DXVECTOR3* GetEntityMotion(D3DXVECTOR3* out, int32_t handle) {
    const Entity* e = FindEntity(handle);
    StoreVector(out, e ? e->frame.motion : Vec3{});
    return out;
}

uint8_t IsEntityInFrustum(int32_t handle) {
    const MeshEntity* mesh = FindMesh(handle);
    return mesh ? mesh->inFrustum : 0;
}

float GetEntityViewDepth(int32_t handle) {
    const MeshEntity* mesh = FindMesh(handle);
    return mesh ? mesh->viewDepth : 0.0f;
}

void SetEntityMatrix(int32_t handle, const D3DMATRIX* matrix) {
    Entity* e = FindEntity(handle);
    // The axes and matrix are replaced but frame.position is not, so the translation given here
    // lasts only until the next composition, which writes frame.position back into the matrix.
    if (e && matrix) ApplyFrameMatrix(e->frame, FromDeviceMatrix(*matrix));
}

// An unknown handle yields the identity matrix, which callers cannot tell from an entity that
// really has one.
D3DMATRIX* GetEntityMatrix(D3DMATRIX* out, int32_t handle) {
    if (!out) return out;
    const Entity* e = FindEntity(handle);
    *out = ToDeviceMatrix(e ? e->frame.matrix : IdentityMatrix());
    return out;
}

// A missing entity on either side counts as no contact. The same handle given twice touches itself
// when its radius is above zero.
bool EntitiesTouch(int32_t handleA, int32_t handleB) {
    const Entity* a = FindEntity(handleA);
    const Entity* b = FindEntity(handleB);
    if (!a || !b) return false;
    return SpheresTouch(a->frame.position, a->radius, b->frame.position, b->radius);
}

bool EntityTouchesSphere(float x, float y, float z, float r, int32_t handle) {
    const Entity* e = FindEntity(handle);
    return e && SpheresTouch(e->frame.position, e->radius, {x, y, z}, r);
}

// Builds the copy completely before registering it, so a failure part way returns 0 and leaves no
// handle behind. The source's children and its sky link are not carried over.
int32_t DuplicateMesh(int32_t handle) {
    const MeshEntity* source = FindMesh(handle);
    if (!source) return 0;
    auto copy = std::make_unique<MeshEntity>();
    copy->viewDepth = source->viewDepth;
    copy->inFrustum = source->inFrustum;
    // A copy the device could not give buffers would draw nothing: the copy fails instead.
    for (const auto& surface : source->surfaces) {
        std::unique_ptr<Surface> surfaceCopy = CopySurface(*surface, "DuplicateMesh");
        // Leaving here is clean because the copy is not yet in any parent's child list; the
        // unique_ptr frees it along with the surfaces copied so far.
        if (!surfaceCopy) return 0;
        copy->surfaces.push_back(std::move(surfaceCopy));
    }
    copy->name = source->name;
    // The world matrix is copied as it stands, but the axes are the source's local ones: taken
    // from a child's world matrix they would already hold the parent's turn, which the copy's
    // next update applies again.
    copy->frame.matrix = source->frame.matrix;
    copy->frame.right = source->frame.right;
    copy->frame.up = source->frame.up;
    copy->frame.forward = source->frame.forward;
    // The parent's list now holds a pointer to the copy, so from here on the copy has to reach the
    // registry.
    AttachToParent(*copy, source->parent);
    copy->hasFrozenParent = source->hasFrozenParent;
    copy->frozenParent = source->frozenParent;
    copy->SetPosition(source->frame.position);
    copy->frame.motion = copy->frame.position - copy->frame.previousPosition;
    copy->enabled = source->enabled;
    copy->radius = source->radius;
    if (source->frame.targetPending) {
        copy->frame.target = source->frame.target;
        copy->frame.targetPending = true;
    }
    return RegisterEntity(std::move(copy));
}

int32_t GetEntityKind(int32_t handle) {
    const Entity* e = FindEntity(handle);
    return e ? e->kind : 0;
}

// Forgets lights, cameras and transparent entries and restores the cached device states, but
// deletes no entity. Meshes can still be deleted by handle afterwards, while DeleteEntity leaves
// the forgotten lights and cameras in place until StopScene3D.
void ResetScene3D() {
    SceneState& scene = Scene();
    if (!scene.entities.IsStarted()) return;
    for (LightEntity*& slot : scene.lightSlots)
        slot = nullptr;
    scene.cameras.Clear();
    scene.transparent.Clear();
    ResetSamplerStateDefaults();
    ResetStageStateDefaults();
    ResetRenderStateDefaults();
}

// Empties everything that points at entities before the registry frees them, so no list is left
// with dangling pointers during the teardown.
void StopScene3D() {
    SceneState& scene = Scene();
    ForgetMeshBindings();
    for (LightEntity*& slot : scene.lightSlots)
        slot = nullptr;
    scene.cameras.Clear();
    scene.currentCamera = 0;
    scene.transparent.Clear();
    // A camera's destructor deleting its sky finds the registry stopped and leaves the sky to the
    // registry's own teardown.
    scene.entities.Stop();
}
