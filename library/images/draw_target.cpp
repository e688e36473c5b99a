// The current draw target: the back buffer or one render image, whose own scene is open while it
// is the target. Graphics keeps the flag that tells the frame's scene not to open meanwhile.
#include "images/draw_target.h"

#include "ardelix/images.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/sprite_batch.h"
#include "images/images_lifecycle.h"
#include "images/buffer_surfaces.h"
#include "images/draw_target.h"
#include "images/render_target.h"

namespace {

int32_t currentTargetHandle = 0;

ImageRecord* ActiveTargetRecord() {
    return GraphicsDevice().imageTargetActive ? LookupImage(currentTargetHandle) : nullptr;
}

void EndActiveImageRender() {
    if (ImageRecord* active = ActiveTargetRecord()) EndImageRender(*active);
    GraphicsDevice().imageTargetActive = false;
}

void SelectBackBuffer() {
    IDirect3DDevice9* device = D3DDevice();
    currentTargetHandle = kBackBufferHandle;
    if (!device) return;
    ComOwner<IDirect3DSurface9> back;
    HRESULT result = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Receive());
    if (FAILED(result)) {
        TraceFailedCall("GetBackBuffer", result, "SetDrawTarget");
        return;
    }
    result = device->SetRenderTarget(0, back.Get());
    if (FAILED(result)) TraceFailedCall("SetRenderTarget", result, "SetDrawTarget");
    // SetRenderTarget resets the viewport to the whole target; keep the one the program chose.
    const D3DVIEWPORT9& viewport = GraphicsDevice().viewport;
    if (viewport.Width == 0 || viewport.Height == 0) return;
    result = device->SetViewport(&viewport);
    if (FAILED(result)) TraceFailedCall("SetViewport", result, "SetDrawTarget");
}

}  // namespace

int32_t CurrentDrawTarget() {
    return currentTargetHandle;
}

void ForgetImageAsTarget(int32_t image) {
    if (GraphicsDevice().imageTargetActive && currentTargetHandle == image)
        SetDrawTarget(kBackBufferHandle);
}

int32_t BackBufferHandle() {
    return kBackBufferHandle;
}
int32_t FrontBufferHandle() {
    return kFrontBufferHandle;
}

void SetDrawTarget(int32_t buffer) {
    // Sprites queued so far belong to the target they were drawn on.
    FlushSpriteBatch();
    if (IsScreenBuffer(buffer)) {
        EndActiveImageRender();
        SelectBackBuffer();
        return;
    }
    ImageRecord* record = LookupImage(buffer);
    if (!record || !record->renderTarget || !record->renderTarget->surface) return;
    if (GraphicsDevice().imageTargetActive && currentTargetHandle == buffer) return;
    // Only one render image can hold a scene: the previous one is finished (and backed up) first.
    EndActiveImageRender();
    BeginImageRender(*record);
    GraphicsDevice().imageTargetActive = true;
    currentTargetHandle = buffer;
}

void StartDrawTarget() {
    SetDrawTarget(kBackBufferHandle);
}

void EndImageTargetForDeviceLoss() {
    // A render still open would lose its last strokes: finish it so the backup has them.
    if (!GraphicsDevice().imageTargetActive) return;
    EndActiveImageRender();
    currentTargetHandle = kBackBufferHandle;
}

void ResetDrawTarget() {
    EndActiveImageRender();
    currentTargetHandle = 0;
}
