// Render images: images that are draw targets, rendered through D3DX's render-to-surface with a
// system-memory backup of every finished picture, so that a lost device loses nothing: the render
// textures are released on loss and re-created and refilled from the backups on restore.
#include "images/render_target.h"

#include "graphics/device_state.h"
#include "graphics/sprite_batch.h"
#include "images/buffer_surfaces.h"
#include "images/draw_target.h"
#include "images/images_lifecycle.h"

namespace {

IDirect3DTexture9* CreateRenderTexture(uint32_t width, uint32_t height) {
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTexture(D3DDevice(), width, height, 1, D3DUSAGE_RENDERTARGET,
                                    D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture))) {
        return texture;
    }
    if (SUCCEEDED(D3DXCreateTexture(D3DDevice(), width, height, 1, 0, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &texture))) {
        return texture;
    }
    return nullptr;
}

}  // namespace

bool AttachRenderTarget(ImageRecord& record, uint32_t width, uint32_t height) {
    if (!D3DDevice() || width == 0 || height == 0) return false;
    ComOwner<IDirect3DTexture9> texture(CreateRenderTexture(width, height));
    if (!texture) return false;
    auto attachment = std::make_unique<RenderTargetAttachment>();
    attachment->surface.Reset(TextureSurface(texture.Get()));
    D3DSURFACE_DESC desc;
    if (!attachment->surface || FAILED(attachment->surface->GetDesc(&desc)) ||
        FAILED(D3DXCreateRenderToSurface(D3DDevice(), desc.Width, desc.Height, desc.Format, TRUE,
                                         D3DFMT_D16, attachment->renderer.Receive())) ||
        (attachment->backupSurface.Reset(CreateSystemSurface(desc.Width, desc.Height, desc.Format)),
         !attachment->backupSurface)) {
        return false;
    }
    // A new canvas is transparent black, on the device and in its backup.
    D3DDevice()->ColorFill(attachment->surface.Get(), nullptr, 0);
    ClearSystemSurface(attachment->backupSurface.Get());
    record.textures[0] = std::move(texture);
    record.uMax = static_cast<float>(width) / static_cast<float>(desc.Width);
    record.vMax = static_cast<float>(height) / static_cast<float>(desc.Height);
    record.renderTarget = std::move(attachment);
    return true;
}

void PullSurfaceToBackup(RenderTargetAttachment& rt) {
    if (!rt.surface || !rt.backupSurface) return;
    FlushSpriteBatch();
    if (FAILED(D3DDevice()->GetRenderTargetData(rt.surface.Get(), rt.backupSurface.Get())))
        CopySurface(rt.backupSurface.Get(), rt.surface.Get());
}

void PushBackupToSurface(RenderTargetAttachment& rt) {
    if (!rt.surface || !rt.backupSurface) return;
    FlushSpriteBatch();
    if (FAILED(D3DDevice()->UpdateSurface(rt.backupSurface.Get(), nullptr, rt.surface.Get(),
                                          nullptr))) {
        CopySurface(rt.surface.Get(), rt.backupSurface.Get());
    }
}

void CopyRenderPicture(const ImageRecord& source, ImageRecord& copy) {
    if (!source.renderTarget || !copy.renderTarget) return;
    // The source's latest picture, even while it is the draw target and its backup lags behind.
    const ComOwner<IDirect3DSurface9> picture(RenderSurfaceCopy(*source.renderTarget));
    CopySurface(copy.renderTarget->backupSurface.Get(),
                picture ? picture.Get() : source.renderTarget->backupSurface.Get());
    PushBackupToSurface(*copy.renderTarget);
}

void BeginImageRender(ImageRecord& record) {
    RenderTargetAttachment* rt = record.renderTarget.get();
    if (!rt || !rt->renderer || !rt->surface) return;
    FlushSpriteBatch();  // queued sprites go to the target that was current when they were drawn
    if (GraphicsDevice().sceneOpen) D3DDevice()->EndScene();
    rt->renderer->BeginScene(rt->surface.Get(), nullptr);
}

void EndImageRender(ImageRecord& record) {
    RenderTargetAttachment* rt = record.renderTarget.get();
    if (!rt || !rt->renderer || !rt->surface) return;
    FlushSpriteBatch();
    rt->renderer->EndScene(0);
    if (GraphicsDevice().sceneOpen) D3DDevice()->BeginScene();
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
        if (rt->renderer) rt->renderer->OnLostDevice();
    });
}

bool RestoreRenderImageDeviceObjects() {
    if (!Images()) return true;
    Images()->images.ForEach([](int32_t, ImageRecord& record) {
        if (record.renderTarget && record.renderTarget->renderer)
            record.renderTarget->renderer->OnResetDevice();
    });
    bool restored = true;
    Images()->images.ForEach([&restored](int32_t, ImageRecord& record) {
        RenderTargetAttachment* rt = record.renderTarget.get();
        if (!restored || !rt || record.textures[0]) return;
        record.textures[0].Reset(CreateRenderTexture(static_cast<uint32_t>(record.nativeWidth),
                                                     static_cast<uint32_t>(record.nativeHeight)));
        if (!record.textures[0]) {
            restored = false;
            return;
        }
        rt->surface.Reset(TextureSurface(record.textures[0].Get()));
        PushBackupToSurface(*rt);
    });
    return restored;
}
