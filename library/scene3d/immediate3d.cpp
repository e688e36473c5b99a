// Immediate 3D drawing from memory (a primitive run at a position, a line, a billboard), the
// projection of a point to pixels, the sphere visibility test and the render switches. Image
// frames give the textures; a handle or frame that names no texture draws untextured.
#include <d3dx9.h>

#include <vector>

#include "graphics/colours.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/state_cache.h"
#include "images/image_record.h"
#include "scene3d/immediate_math.h"
#include "scene3d/primitive_builders.h"
#include "scene3d/scene_records.h"
#include "scene3d/terrain_grid.h"

namespace {

// Draws primitives straight from caller or stack memory, and answers projection and visibility
// questions about the current view. Each draw makes sure a scene is begun, sets its own world
// matrix, lighting and texture stages, then sends the vertices with DrawPrimitiveUP. Lighting is
// on when a draw finishes, and texture stage 0 is left empty. Failed draws are traced and not
// reported to the caller.
IDirect3DTexture9* FrameTexture(int32_t image, int32_t frame) {
    const ImageRecord* record = LookupImage(image);
    return record ? record->DrawTexture(frame) : nullptr;
}

void SetWorld(const Mat4& m) {
    const D3DMATRIX world = ToDeviceMatrix(m);
    D3DDevice()->SetTransform(D3DTS_WORLD, &world);
}

// Stage 0 multiplies the texture with the vertex or lit colour, and disabling stage 1 ends the
// blending there. A null texture is allowed and unbinds stage 0.
void TexturedStages(IDirect3DTexture9* texture) {
    ReleaseTextureStages();
    SetStageStateCached(0, D3DTSS_TEXCOORDINDEX, 0);
    SetStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStageStateCached(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    D3DDevice()->SetTexture(1, nullptr);
    D3DDevice()->SetTexture(0, texture);
}

}  // namespace

// Positions and normals must hold vertexCount entries and textureCoordinates twice as many floats,
// because all of them are copied even when the primitives need fewer.
void DrawPrimitivesAt(float x, float y, float z, const D3DXVECTOR3* positions,
                      const D3DXVECTOR3* normals, const float* textureCoordinates,
                      int32_t primitiveType, int32_t vertexCount, int32_t primitiveCount,
                      int32_t image, int32_t frame) {
    IDirect3DDevice9* device = D3DDevice();
    // The count is 64 bits wide so that it cannot wrap: 2,000,000,000 triangles need 6,000,000,000
    // vertices, which is rejected below instead of passing as a small number.
    const int64_t needed = VerticesNeeded(primitiveType, primitiveCount);
    // The device reads exactly `needed` vertices: never more than the caller gave.
    if (!device || !positions || !normals || !textureCoordinates || vertexCount <= 0 ||
        needed <= 0 || needed > vertexCount)
        return;
    EnsureSceneBegun();
    const D3DMATERIAL9 white = WhiteMaterial();
    device->SetMaterial(&white);
    std::vector<MeshVertex> vertices(static_cast<size_t>(vertexCount));
    for (size_t i = 0; i < vertices.size(); ++i) {
        const float u = textureCoordinates[2 * i], v = textureCoordinates[2 * i + 1];
        // The vertex format carries two texture coordinate sets, and both receive the same pair.
        vertices[i] = {positions[i].x,
                       positions[i].y,
                       positions[i].z,
                       normals[i].x,
                       normals[i].y,
                       normals[i].z,
                       u,
                       v,
                       u,
                       v};
    }
    SetRenderStateCached(D3DRS_LIGHTING, 1);
    SetTextureFilterMode(2);
    Mat4 world = IdentityMatrix();
    // The world matrix is a pure translation, so the caller's positions are offsets from x, y, z.
    world.m[3][0] = x, world.m[3][1] = y, world.m[3][2] = z;
    SetWorld(world);
    TexturedStages(FrameTexture(image, frame));
    device->SetFVF(kMeshVertexFormat);
    const HRESULT drawn = device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(primitiveType),
                                                  static_cast<UINT>(primitiveCount),
                                                  vertices.data(), sizeof(MeshVertex));
    if (FAILED(drawn)) TraceFailedCall("DrawPrimitiveUP", drawn, "DrawPrimitivesAt");
    // The stage is cleared even after a failed draw, so the device does not keep the image's
    // texture bound.
    device->SetTexture(0, nullptr);
}

// The end points are world coordinates, hence the identity world matrix. The colour is the current
// drawing colour shared with the 2D calls.
void DrawLine3D(float x1, float y1, float z1, float x2, float y2, float z2) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    const uint32_t colour = DrawColor();
    const ColourVertex line[2] = {{x1, y1, z1, colour, 0, 0, 0, 0},
                                  {x2, y2, z2, colour, 0, 0, 0, 0}};
    EnsureSceneBegun();
    ReleaseTextureStages();
    SetWorld(IdentityMatrix());
    // With lighting on, the device would compute the colour from material and lights instead of
    // using the one in the vertices.
    SetRenderStateCached(D3DRS_LIGHTING, 0);
    device->SetTexture(0, nullptr);
    device->SetFVF(kColourVertexFormat);
    const HRESULT drawn = device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ColourVertex));
    if (FAILED(drawn)) TraceFailedCall("DrawPrimitiveUP", drawn, "DrawLine3D");
    SetRenderStateCached(D3DRS_LIGHTING, 1);
}

void DrawBillboard(float x, float y, float z, float halfSize, uint32_t colour, int32_t image,
                   int32_t frame) {
    IDirect3DDevice9* device = D3DDevice();
    const CameraEntity* camera = CurrentCamera();
    if (!device || !camera) return;  // nothing to face without a camera
    const float s = halfSize;
    // The corners are in strip order: bottom left, top left, bottom right, top right. Texture v is
    // 1 at the bottom, which keeps the image upright. A halfSize of 2 gives a square 4 units wide.
    const ColourVertex square[4] = {{-s, -s, 0, colour, 0, 1, 0, 0},
                                    {-s, s, 0, colour, 0, 0, 0, 0},
                                    {s, -s, 0, colour, 1, 1, 0, 0},
                                    {s, s, 0, colour, 1, 0, 0, 0}};
    EnsureSceneBegun();
    SetWorld(BillboardMatrix(camera->cameraWorld, {x, y, z}));
    SetRenderStateCached(D3DRS_LIGHTING, 0);
    TexturedStages(FrameTexture(image, frame));
    device->SetFVF(kColourVertexFormat);
    const HRESULT drawn =
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, square, sizeof(ColourVertex));
    if (FAILED(drawn)) TraceFailedCall("DrawPrimitiveUP", drawn, "DrawBillboard");
    device->SetTexture(0, nullptr);
    // Lighting is switched back on for the draws that follow, whatever it was before this call.
    SetRenderStateCached(D3DRS_LIGHTING, 1);
}

// Uses the view and projection the device holds at the time of the call, so the result follows the
// last camera applied. Without a device the result is 0, the same value as the packed point (0,
// 0).
int64_t ProjectToScreen(float x, float y, float z) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return 0;
    D3DMATRIX view, projection;
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    const D3DVIEWPORT9& vp = GraphicsDevice().viewport;
    float sx = 0.0f, sy = 0.0f;
    ProjectPoint({x, y, z}, FromDeviceMatrix(view), FromDeviceMatrix(projection),
                 static_cast<float>(vp.X), static_cast<float>(vp.Y), static_cast<float>(vp.Width),
                 static_cast<float>(vp.Height), &sx, &sy);
    return PackScreenPoint(sx, sy);
}

bool IsSphereInView(float x, float y, float z, float radius) {
    const CameraEntity* camera = CurrentCamera();
    // A positive depth counts as visible. Without a current camera nothing is in view.
    return camera && SphereFrustumDepth(camera->frustum, {x, y, z}, radius) > 0.0f;
}

// Mode 0 draws both sides, 1 drops counter-clockwise faces and 2 drops clockwise ones; any other
// mode leaves the setting unchanged.
void SetCullMode(int32_t mode) {
    static const uint32_t kModes[3] = {D3DCULL_NONE, D3DCULL_CCW, D3DCULL_CW};
    if (mode >= 0 && mode <= 2) SetRenderStateCached(D3DRS_CULLMODE, kModes[mode]);
}

void SetWireframeFill(uint8_t flag) {
    SetRenderStateCached(D3DRS_FILLMODE, flag ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void SetDithering(uint8_t flag) {
    SetRenderStateCached(D3DRS_DITHERENABLE, flag ? 1 : 0);
}
