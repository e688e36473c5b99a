// The states and transforms a display mode starts with, for 2D drawing (point sampling, no depth,
// no lighting) or for a 3D scene (linear filtering, depth, lighting), each ending with one
// cleared and presented frame.
#include <d3dx9.h>

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/graphics_lifecycle.h"
#include "graphics/sprite_batch.h"
#include "graphics/state_cache.h"

namespace {

// Both scene preparations take the same path: a projection built from the mode size, the shared
// transforms, stage 0, then samplers and render states through the cache, and last one cleared
// frame. The projection is also stored in the device state, from where the restore after a reset
// takes it again. Transforms go straight to the device, not through the cache. The preparations
// need an existing device, since only the restore function checks for one.
void SetStandardTransforms(const D3DXMATRIX& projection) {
    IDirect3DDevice9* device = D3DDevice();
    FlushSpriteBatch();  // what follows sets textures and closes the scene outside the caches
    GraphicsDevice().modeProjection = projection;
    D3DXMATRIX world, view;
    D3DXMatrixIdentity(&world);
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f), at(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    // Looking from the origin along +Z with +Y up yields the identity, so world and view both
    // leave coordinates unchanged until a camera replaces them.
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

// The texture colour is multiplied by the vertex's diffuse colour: white diffuse leaves an image
// as it is, and a diffuse channel of 128 roughly halves that channel.
void SetStageZeroForImages() {
    SetStageStateCached(0, D3DTSS_TEXCOORDINDEX, 0);
    SetStageStateCached(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageStateCached(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    SetStageStateCached(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStageStateCached(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetStageStateCached(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// The display-mode call shows one cleared frame; the scene the set-up's frame pump opened is
// closed first, so the program's first PumpFrame opens the first frame's scene.
void ClearAndPresentOnce(DWORD clearFlags, const char* function) {
    GraphicsDeviceState& gd = GraphicsDevice();
    if (gd.sceneOpen) {
        gd.device->EndScene();
        // EnsureSceneBegun returns early while this flag is set, so leaving it true would keep the
        // next scene from being opened.
        gd.sceneOpen = false;
    }
    // Clears to colour 0, not to ClearColor(), and sets depth to 1.0, the far end of the range,
    // when the flags include the depth buffer.
    const HRESULT cleared = gd.device->Clear(0, nullptr, clearFlags, 0, 1.0f, 0);
    if (FAILED(cleared)) TraceFailedCall("Clear", cleared, function);
    const HRESULT presented = gd.device->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(presented)) TraceFailedCall("Present", presented, function);
    // Only a lost device raises the flag for the frame pump; other failures are just traced.
    if (presented == D3DERR_DEVICELOST) gd.presentLost = true;
}

}  // namespace

void PrepareScene2D() {
    const GraphicsDeviceState& gd = GraphicsDevice();
    D3DXMATRIX projection;
    // One unit equals one pixel with the origin in the middle: an 800x600 mode spans -400 to 400
    // across and -300 to 300 upwards, for depths from 1 to 100.
    D3DXMatrixOrthoLH(&projection, static_cast<float>(gd.modeWidth),
                      static_cast<float>(gd.modeHeight), 1.0f, 100.0f);
    SetStandardTransforms(projection);

    SetStageZeroForImages();
    SetSamplerStateCached(D3DSAMP_MINFILTER, D3DTEXF_POINT);
    SetSamplerStateCached(D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    SetSamplerStateCached(D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Clamping keeps coordinates at a texture's border from picking up texels of the opposite
    // edge.
    SetSamplerStateCached(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    SetSamplerStateCached(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    SetRenderStateCached(D3DRS_DITHERENABLE, FALSE);
    SetRenderStateCached(D3DRS_ZENABLE, FALSE);
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    // With the source factor below, the result is source * alpha + destination * (1 - alpha), so a
    // source alpha of 0 leaves the target's colour unchanged.
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);

    ClearAndPresentOnce(D3DCLEAR_TARGET, "InitDisplay2D");
}

void RestoreGraphicsDeviceObjects() {
    // The stored matrix is passed as a temporary copy, because SetStandardTransforms writes its
    // argument back into the same field.
    if (D3DDevice()) SetStandardTransforms(D3DXMATRIX(GraphicsDevice().modeProjection));
}

void PrepareScene3D() {
    const GraphicsDeviceState& gd = GraphicsDevice();
    D3DXMATRIX projection;
    // The vertical field of view is a quarter of pi, 45 degrees. The aspect ratio comes from the
    // mode, 1.333 for 800x600, so the mode height must not be zero here.
    D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f,
                               static_cast<float>(gd.modeWidth) / static_cast<float>(gd.modeHeight),
                               1.0f, 1000.0f);
    SetStandardTransforms(projection);

    SetStageZeroForImages();
    SetSamplerStateCached(D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    // Wrapping repeats a texture for coordinates outside 0 to 1, so 1.25 samples the same place as
    // 0.25.
    SetSamplerStateCached(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    SetSamplerStateCached(D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    // Stage 1 reads the second set of texture coordinates and multiplies its texture with the
    // result of stage 0, which is what D3DTA_CURRENT stands for here.
    SetStageStateCached(1, D3DTSS_TEXCOORDINDEX, 1);
    SetStageStateCached(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStageStateCached(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetStageStateCached(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStageStateCached(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetStageStateCached(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStageStateCached(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);

    SetRenderStateCached(D3DRS_DITHERENABLE, FALSE);
    SetRenderStateCached(D3DRS_ZENABLE, TRUE);
    SetRenderStateCached(D3DRS_LIGHTING, TRUE);
    SetRenderStateCached(D3DRS_AMBIENT, 0xFF808080);  // ambient light 128, 128, 128
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
    SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);

    ClearAndPresentOnce(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, "InitDisplay3D");

    gd.device->SetTexture(0, nullptr);
    // Turns the second stage off again once the frame has been shown. Its arguments and coordinate
    // index stay set, so a later draw with two textures has to switch the colour operation back
    // on.
    SetStageStateCached(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    gd.device->SetTexture(1, nullptr);
}
