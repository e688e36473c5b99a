// The frame's scene and page flip: opened on demand by every draw, closed by PresentFrame; the
// clear in the clear colour; and the one path by which 2D vertices reach the device. Clearing and
// closing the scene send the pending sprite run first.
#include "ardelix/graphics.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/sprite_batch.h"
#include "graphics/state_cache.h"

void EnsureSceneBegun() {
    GraphicsDeviceState& gd = GraphicsDevice();
    // A render image that is the draw target holds its own scene.
    if (gd.sceneOpen || !gd.device || IsImageTargetActive()) return;
    const HRESULT result = gd.device->BeginScene();
    if (FAILED(result)) TraceFailedCall("BeginScene", result, "EnsureSceneBegun");
    gd.sceneOpen = true;
}

void PresentFrame() {
    GraphicsDeviceState& gd = GraphicsDevice();
    if (!gd.sceneOpen || !gd.device) return;
    FlushSpriteBatch();
    const HRESULT ended = gd.device->EndScene();
    if (FAILED(ended)) TraceFailedCall("EndScene", ended, "PresentFrame");
    // A lost device fails here until the frame pump restores it.
    const HRESULT presented = gd.device->Present(nullptr, nullptr, nullptr, nullptr);
    if (FAILED(presented)) TraceFailedCall("Present", presented, "PresentFrame");
    if (presented == D3DERR_DEVICELOST) gd.presentLost = true;
    gd.sceneOpen = false;
}

long ClearScreen() {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return D3DERR_INVALIDCALL;
    FlushSpriteBatch();
    const HRESULT result =
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ClearColor(), 1.0f, 0);
    if (FAILED(result)) TraceFailedCall("Clear", result, "ClearScreen");
    return result;
}

void DrawScreenVertices(D3DPRIMITIVETYPE type, UINT primitiveCount, const ScreenVertex* vertices) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    ReleaseTextureStages();
    device->SetFVF(kScreenVertexFvf);
    const HRESULT result =
        device->DrawPrimitiveUP(type, primitiveCount, vertices, sizeof(ScreenVertex));
    if (FAILED(result)) TraceFailedCall("DrawPrimitiveUP", result, "DrawScreenVertices");
}
