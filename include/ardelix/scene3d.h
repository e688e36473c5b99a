/// \file
/// The declarations of \ref scene3d.

/// \defgroup scene3d 3D scene
/// 3D scene: entities (meshes, lights, cameras) addressed by integer handles, their transforms,
/// the built-in cube and sphere, textures, the per-frame scene update with culling, projections
/// and the sky sphere. Vectors and matrices are Direct3D's (row vectors, row-major); angles are
/// given in degrees and read back in radians. A handle that names no live entity (or an entity of
/// the wrong kind) is ignored: setters do nothing and getters return 0, a zero vector or "".
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

/// The platform's math types, declared here so this header does not need the DirectX headers.
struct D3DXVECTOR3;
struct _D3DMATRIX;
/// Direct3D's 4 x 4 matrix, row-major (as <d3d9types.h> declares it).
typedef struct _D3DMATRIX D3DMATRIX;

// ---- Entities -------------------------------------------------------------------------------

/// Kinds reported by GetEntityKind.
enum EntityKind : int32_t { EntityKindMesh = 1, EntityKindLight = 2, EntityKindCamera = 3 };

/// Frees an entity; a camera also frees its sky sphere. Children keep their last parent frame.
void DeleteEntity(int32_t handle);
/// Moves the entity to a local position (relative to its parent's frame when it has one).
void SetEntityPosition(int32_t handle, float x, float y, float z);
/// Adds a vector to the local position.
void ShiftEntity(int32_t handle, float dx, float dy, float dz);
/// Moves along the entity's own right, up and forward axes.
void AdvanceEntity(int32_t handle, float alongRight, float alongUp, float alongForward);
/// Turns about the entity's own axes (degrees); the flag is ignored.
void TurnEntityOwnAxes(int32_t handle, float pitch, float yaw, float roll, uint8_t flag);
/// Turns about the world axes (degrees); all three 0 resets the orientation.
void TurnEntityWorldAxes(int32_t handle, float pitch, float yaw, float roll, uint8_t flag);
/// Aims the entity at a point from its next update (cameras look at it).
void AimEntityAt(int32_t handle, float x, float y, float z);
/// Includes the entity in drawing, lighting or camera selection again.
void EnableEntity(int32_t handle);
/// Excludes the entity from drawing, lighting or camera selection.
void DisableEntity(int32_t handle);
/// One component of the local position (world = 0) or of the matrix translation (world != 0).
float GetEntityPositionX(int32_t handle, uint8_t world);
/// See GetEntityPositionX.
float GetEntityPositionY(int32_t handle, uint8_t world);
/// See GetEntityPositionX.
float GetEntityPositionZ(int32_t handle, uint8_t world);
/// The local position (world = 0) or the matrix translation into out; returns out.
D3DXVECTOR3* GetEntityPosition(D3DXVECTOR3* out, int32_t handle, uint8_t world);
/// Pitch read from the matrix, radians.
float GetEntityPitch(int32_t handle);
/// Yaw read from the matrix, radians in 0 .. 2 pi.
float GetEntityYaw(int32_t handle);
/// Roll read from the matrix, radians in 0 .. 2 pi.
float GetEntityRoll(int32_t handle);
/// The entity's right axis (a camera's from its world frame) into out; returns out.
D3DXVECTOR3* GetEntityRightAxis(D3DXVECTOR3* out, int32_t handle);
/// The entity's up axis into out; returns out.
D3DXVECTOR3* GetEntityUpAxis(D3DXVECTOR3* out, int32_t handle);
/// The entity's forward axis into out; returns out.
D3DXVECTOR3* GetEntityForwardAxis(D3DXVECTOR3* out, int32_t handle);
/// A copy of the entity's name into out; returns out.
EngineString* GetEntityName(EngineString* out, int32_t handle);
/// Sets the entity's name.
void SetEntityName(int32_t handle, const EngineString& name);
/// Sets the radius used by culling and touch tests.
void SetEntityRadius(int32_t handle, float radius);
/// The radius used by culling and touch tests.
float GetEntityRadius(int32_t handle);
/// The entity's motion vector into out; returns out.
D3DXVECTOR3* GetEntityMotion(D3DXVECTOR3* out, int32_t handle);
/// 1 when the last scene update found the mesh inside the current camera's view.
uint8_t IsEntityInFrustum(int32_t handle);
/// The mesh's depth key from the last scene update (0 when culled).
float GetEntityViewDepth(int32_t handle);
/// Replaces the matrix and takes the axes from its rows; the position is kept.
void SetEntityMatrix(int32_t handle, const D3DMATRIX* matrix);
/// A copy of the matrix into out; returns out.
D3DMATRIX* GetEntityMatrix(D3DMATRIX* out, int32_t handle);
/// True when the radii sum exceeds the distance between the local positions.
bool EntitiesTouch(int32_t handleA, int32_t handleB);
/// True when the entity's radius plus r exceeds its distance from (x, y, z).
bool EntityTouchesSphere(float x, float y, float z, float r, int32_t handle);
/// A deep copy of a mesh (surfaces, textures, parent, orientation); 0 for a non-mesh, or when the
/// device refused the copy's buffers (traced).
int32_t DuplicateMesh(int32_t handle);
/// 1 mesh, 2 light, 3 camera; 0 for a handle that names no entity.
int32_t GetEntityKind(int32_t handle);
/// Forgets lights, cameras and queued transparent surfaces and restores the default states.
void ResetScene3D();

// ---- Meshes ---------------------------------------------------------------------------------

/// A unit cube mesh (entity radius 0.5), optionally the child of another entity; 0 when the
/// device refuses its buffers.
int32_t NewCubeMesh(int32_t parent);
/// A unit sphere of 1 .. 255 segments; 0 for any other count or when the device refuses its
/// buffers.
int32_t NewSphereMesh(int32_t segments, int32_t parent);
/// A mesh named after a model file and filled from it: .X files give one surface per material
/// (textures through the texture folder); 3DS and MD2 names, other names and unreadable files
/// give a mesh without surfaces.
int32_t LoadMeshModel(const EngineString& fileName, int32_t parent);
/// Loads a texture (through the texture folder) onto stage 0 or 1 of every surface; mode 0
/// plain, 1 sphere-mapped, anything else removes the stage's texture.
void SetMeshTexture(int32_t handle, const EngineString& fileName, int32_t stage, int32_t mode);
/// Scales the vertex positions of every surface; bounds and radius follow.
void ScaleMeshVertices(int32_t handle, float sx, float sy, float sz);
/// Sets diffuse, ambient and specular of every surface to (r, g, b) in 0 .. 1.
void SetMeshColour(int32_t handle, float r, float g, float b);
/// Sets the diffuse alpha (0 .. 1) of every surface; below 1 the surfaces draw as transparent.
void SetMeshAlpha(int32_t handle, float alpha);
/// Sets the specular power of every surface.
void SetMeshSpecularPower(int32_t handle, float power);
/// Draws a mesh; immediate = 0 queues its transparent surfaces for DrawTransparentQueue.
void DrawEntity(int32_t handle, uint8_t immediate);
/// Draws the queued transparent surfaces, farthest first.
void DrawTransparentQueue();
/// Prefix put in front of texture file names (plain concatenation) when not empty.
void SetTextureFolder(const EngineString& path);
/// Whether surface draws test depth (1, the default) or not.
void SetSurfaceDepthTest(uint8_t flag);

// ---- Cameras, lights and the scene update --------------------------------------------------

/// A camera; the first enabled camera in creation order is the current one.
int32_t NewCamera();
/// A light of kind 1 directional, 2 point, 3 spot; 0 when seven lights exist.
int32_t NewLight(int32_t kind);
/// NewLight(1).
int32_t NewDirectionalLight();
/// Diffuse and specular colour from 0 .. 255 components.
void SetLightColour(int32_t handle, float r, float g, float b);
/// The light's range.
void SetLightReach(int32_t handle, float range);
/// A spot light's inner and outer cone angles, radians.
void SetLightCone(int32_t handle, float theta, float phi);
/// The ambient light from 0 .. 255 components.
void SetAmbientColour(float r, float g, float b);
/// Perspective projection (fov pi/4, screen aspect) with the given near and far distances.
void SetProjectionRange(float nearDistance, float farDistance);
/// Perspective projection with horizontal and vertical half-extents a and b at unit depth and
/// near and far distances c and d; nothing when a, b or d - c is 0.
void SetCameraProjection(int32_t camera, float a, float b, float c, float d);
/// Perspective projection from a vertical field of view (radians) and an aspect ratio.
void SetProjectionFov(float fov, float aspect, float nearDistance, float farDistance);
/// Perspective projection whose centre of view falls on the screen pixel (centreX, centreY).
void SetProjectionCentredAt(float fov, int32_t centreX, int32_t centreY, float nearDistance,
                            float farDistance);
/// Selects the camera, applies the lights, culls the meshes and rebuilds their matrices.
void UpdateScene();
/// Gives the current camera a textured sky sphere of 1 .. 255 segments.
void SetCameraSkySphere(const EngineString& textureFile, int32_t segments);
/// Draws the current camera's sky sphere behind everything drawn after it.
void DrawSkySphere();
/// Saves the device's view, projection and world transforms with the camera.
void SaveCameraTransforms(int32_t camera);
/// Gives the device the camera's saved transforms back.
void RestoreCameraTransforms(int32_t camera);

// ---- Terrain --------------------------------------------------------------------------------

/// A 512 x 512 height field spanning -size .. size in x and z, heights = heightScale x the
/// first byte of each pixel of a 24-bit BMP; shades from a 256 x 256 BMP ("white" for none).
/// Missing or short files give zero heights and white shades; 0 when memory runs out or the
/// device refuses the terrain's buffers.
int32_t LoadHeightTerrain(const EngineString& heightFile, const EngineString& shadeFile, float size,
                          float heightScale);
/// A terrain of height 0 spanning -size .. size; the second value is not used. 0 when memory runs
/// out or the device refuses the terrain's buffers.
int32_t NewFlatTerrain(float size, float unused);
/// The colour texture (stretched over the terrain) and the detail texture (repeated 90 times).
void SetTerrainTextures(int32_t handle, const EngineString& colourFile,
                        const EngineString& detailFile);
/// Draws the terrain's patches that the current camera can see.
void DrawTerrain(int32_t handle);
/// True when the segment p-q crosses the terrain's surface.
bool TerrainSegmentHit(int32_t handle, const D3DXVECTOR3* p, const D3DXVECTOR3* q);
/// Bilinear height at (x, z); positions beyond either edge wrap around.
float SampleTerrainHeight(int32_t handle, float x, float z);
/// Frees a terrain; its handle may be reused.
void DeleteTerrain(int32_t handle);

// ---- Immediate 3D drawing and render switches ------------------------------------------------

/// Draws a lit, textured primitive run (Direct3D primitive type 1 .. 6) translated to (x, y, z):
/// vertexCount positions, normals and (u, v) pairs; nothing when the primitives would need more
/// vertices than given. The texture is frame `frame` of image `image` (none: untextured).
void DrawPrimitivesAt(float x, float y, float z, const D3DXVECTOR3* positions,
                      const D3DXVECTOR3* normals, const float* textureCoordinates,
                      int32_t primitiveType, int32_t vertexCount, int32_t primitiveCount,
                      int32_t image, int32_t frame);
/// A line between two points in the drawing colour.
void DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2);
/// A square of half size s at (x, y, z) facing the current camera, tinted by an ARGB colour.
void DrawBillboard(float x, float y, float z, float halfSize, uint32_t colour, int32_t image,
                   int32_t frame);
/// Screen pixel of a world point: x in the low 32 bits, y in the high 32 bits (toward zero).
int64_t ProjectToScreen(float x, float y, float z);
/// True when the sphere is at least partly inside the current camera's view.
bool IsSphereInView(float x, float y, float z, float radius);
/// Culling: 0 none, 1 counter-clockwise, 2 clockwise; other values change nothing.
void SetCullMode(int32_t mode);
/// Wireframe (flag != 0) or solid fill.
void SetWireframeFill(uint8_t flag);
/// Dithering on (flag != 0) or off.
void SetDithering(uint8_t flag);

/// @}
