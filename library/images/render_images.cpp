// Render images: images that are draw targets, rendered through D3DX's render-to-surface with a
// system-memory backup of every finished picture, so that a lost device loses nothing: the render
// textures are released on loss and re-created and refilled from the backups on restore.
#include "images/render_target.h"

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/sprite_batch.h"
#include "images/buffer_surfaces.h"
#include "images/draw_target.h"
#include "images/images_lifecycle.h"

namespace {

// A render-target texture, or a plain one in the default pool where the device refuses render
// targets of that size (the backup copies then go through D3DX instead of the device).
IDirect3DTexture9* CreateRenderTexture(uint32_t width, uint32_t height, const char* function) {
    IDirect3DTexture9* texture = nullptr;
    HRESULT result = D3DXCreateTexture(D3DDevice(), width, height, 1, D3DUSAGE_RENDERTARGET,
                                       D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture);
    if (SUCCEEDED(result)) return texture;
    TraceFailedCall("D3DXCreateTexture(D3DUSAGE_RENDERTARGET)", result, function);
    result = D3DXCreateTexture(D3DDevice(), width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                               &texture);
    if (SUCCEEDED(result)) return texture;
    TraceFailedCall("D3DXCreateTexture", result, function);
    return nullptr;
}

}  // namespace

bool AttachRenderTarget(ImageRecord& record, uint32_t width, uint32_t height,
                        const char* function) {
    if (!D3DDevice() || width == 0 || height == 0) return false;
    ComOwner<IDirect3DTexture9> texture(CreateRenderTexture(width, height, function));
    if (!texture) return false;
    auto attachment = std::make_unique<RenderTargetAttachment>();
    attachment->surface.Reset(TextureSurface(texture.Get(), function));
    if (!attachment->surface) return false;
    D3DSURFACE_DESC desc;
    HRESULT result = attachment->surface->GetDesc(&desc);
    if (FAILED(result)) {
        TraceFailedCall("GetDesc", result, function);
        return false;
    }
    result = D3DXCreateRenderToSurface(D3DDevice(), desc.Width, desc.Height, desc.Format, TRUE,
                                       D3DFMT_D16, attachment->renderer.Receive());
    if (FAILED(result)) {
        TraceFailedCall("D3DXCreateRenderToSurface", result, function);
        return false;
    }
    attachment->backupSurface.Reset(
        CreateSystemSurface(desc.Width, desc.Height, desc.Format, function));
    if (!attachment->backupSurface) return false;
    // A new canvas is transparent black, on the device and in its backup.
    result = D3DDevice()->ColorFill(attachment->surface.Get(), nullptr, 0);
    if (FAILED(result)) TraceFailedCall("ColorFill", result, function);
    ClearSystemSurface(attachment->backupSurface.Get(), function);
    record.textures[0] = std::move(texture);
    record.uMax = static_cast<float>(width) / static_cast<float>(desc.Width);
    record.vMax = static_cast<float>(height) / static_cast<float>(desc.Height);
    record.renderTarget = std::move(attachment);
    return true;
}

void PullSurfaceToBackup(RenderTargetAttachment& rt) {
    if (!rt.surface || !rt.backupSurface) return;
    FlushSpriteBatch();
    // A plain texture (the fallback of CreateRenderTexture) is not a render target: D3DX copies it.
    if (FAILED(D3DDevice()->GetRenderTargetData(rt.surface.Get(), rt.backupSurface.Get())))
        CopySurface(rt.backupSurface.Get(), rt.surface.Get(), "PullSurfaceToBackup");
}

void PushBackupToSurface(RenderTargetAttachment& rt) {
    if (!rt.surface || !rt.backupSurface) return;
    FlushSpriteBatch();
    if (FAILED(D3DDevice()->UpdateSurface(rt.backupSurface.Get(), nullptr, rt.surface.Get(),
                                          nullptr))) {
        CopySurface(rt.surface.Get(), rt.backupSurface.Get(), "PushBackupToSurface");
    }
}

void CopyRenderPicture(const ImageRecord& source, ImageRecord& copy, const char* function) {
    if (!source.renderTarget || !copy.renderTarget) return;
    // The source's latest picture, even while it is the draw target and its backup lags behind.
    const ComOwner<IDirect3DSurface9> picture(RenderSurfaceCopy(*source.renderTarget, function));
    CopySurface(copy.renderTarget->backupSurface.Get(),
                picture ? picture.Get() : source.renderTarget->backupSurface.Get(), function);
    PushBackupToSurface(*copy.renderTarget);
}

void BeginImageRender(ImageRecord& record) {
    RenderTargetAttachment* rt = record.renderTarget.get();
    if (!rt || !rt->renderer || !rt->surface) return;
    FlushSpriteBatch();  // queued sprites go to the target that was current when they were drawn
    if (GraphicsDevice().sceneOpen) {
        const HRESULT ended = D3DDevice()->EndScene();
        if (FAILED(ended)) TraceFailedCall("EndScene", ended, "BeginImageRender");
    }
    const HRESULT begun = rt->renderer->BeginScene(rt->surface.Get(), nullptr);
    if (FAILED(begun))
        TraceFailedCall("ID3DXRenderToSurface::BeginScene", begun, "BeginImageRender");
}

void EndImageRender(ImageRecord& record) {
    RenderTargetAttachment* rt = record.renderTarget.get();
    if (!rt || !rt->renderer || !rt->surface) return;
    FlushSpriteBatch();
    const HRESULT ended = rt->renderer->EndScene(0);
    if (FAILED(ended)) TraceFailedCall("ID3DXRenderToSurface::EndScene", ended, "EndImageRender");
    if (GraphicsDevice().sceneOpen) {
        const HRESULT begun = D3DDevice()->BeginScene();
        if (FAILED(begun)) TraceFailedCall("BeginScene", begun, "EndImageRender");
    }
    PullSurfaceToBackup(*rt);
}

void InvalidateRenderImageDeviceObjects() {
    if (!Images()) return;
    // A render still open would lose its last strokes: finish it so the backup has them.
    EndImageTargetForDeviceLoss();
    Images()->images.ForEach([](int32_t, ImageRecord& record) {
        RenderTargetAttachment* rt = record.renderTarget.get();
        if (!rt || !record.textures[0]) return;
        record.textures[0].Reset();
        rt->surface.Reset();
        if (!rt->renderer) return;
        const HRESULT result = rt->renderer->OnLostDevice();
        if (FAILED(result))
            TraceFailedCall("ID3DXRenderToSurface::OnLostDevice", result,
                            "ReleaseRenderImageDeviceObjects");
    });
}

bool RestoreRenderImageDeviceObjects() {
    constexpr const char* kFunction = "RestoreRenderImageDeviceObjects";
    if (!Images()) return true;
    Images()->images.ForEach([](int32_t, ImageRecord& record) {
        if (!record.renderTarget || !record.renderTarget->renderer) return;
        const HRESULT result = record.renderTarget->renderer->OnResetDevice();
        if (FAILED(result))
            TraceFailedCall("ID3DXRenderToSurface::OnResetDevice", result, kFunction);
    });
    bool restored = true;
    Images()->images.ForEach([&restored](int32_t, ImageRecord& record) {
        RenderTargetAttachment* rt = record.renderTarget.get();
        if (!restored || !rt || record.textures[0]) return;
        record.textures[0].Reset(CreateRenderTexture(static_cast<uint32_t>(record.nativeWidth),
                                                     static_cast<uint32_t>(record.nativeHeight),
                                                     kFunction));
        if (!record.textures[0]) {
            restored = false;
            return;
        }
        rt->surface.Reset(TextureSurface(record.textures[0].Get(), kFunction));
        PushBackupToSurface(*rt);
    });
    return restored;
}
