// The frame's scene and page flip: opened on demand by every draw, closed by PresentFrame; the
// clear in the clear colour; and the one path by which 2D vertices reach the device.
#include "ardelix/graphics.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"

void EnsureSceneBegun() {
    GraphicsDeviceState& gd = GraphicsDevice();
    // A render image that is the draw target holds its own scene.
    if (gd.sceneOpen || !gd.device || IsImageTargetActive()) return;
    gd.device->BeginScene();
    gd.sceneOpen = true;
}

void PresentFrame() {
    GraphicsDeviceState& gd = GraphicsDevice();
    if (!gd.sceneOpen || !gd.device) return;
    gd.device->EndScene();
    gd.device->Present(nullptr, nullptr, nullptr, nullptr);
    gd.sceneOpen = false;
}

long ClearScreen() {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return D3DERR_INVALIDCALL;
    return device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ClearColor(), 1.0f, 0);
}

void DrawScreenVertices(D3DPRIMITIVETYPE type, UINT primitiveCount, const ScreenVertex* vertices) {
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return;
    device->SetFVF(kScreenVertexFvf);
    device->DrawPrimitiveUP(type, primitiveCount, vertices, sizeof(ScreenVertex));
}
