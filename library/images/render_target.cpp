// Draw targets and render images: selecting the back buffer or a render image, rendering into an
// image through D3DX's render-to-surface with a system-memory backup of every finished picture,
// screen buffers as surfaces, and the release and re-creation of render textures around a lost
// device (the backup puts the picture back).
#include <cstring>

#include "ardelix/images.h"
#include "graphics/device_state.h"
#include "images/images_hooks.h"
#include "images/pixel_lock.h"
#include "images/render_target.h"

namespace {

// True from a render image's BeginImageRender until EndActiveImageRender. It is kept apart from
// the handle below because the handle outlives the render: EndActiveImageRender clears only this
// flag, and its callers decide what the handle becomes.
bool imageTargetActive = false;
// The handle last selected for drawing. It is 0 until a target is chosen and again after
// DeleteImageRegistry, and it names a render image in progress only while imageTargetActive is
// set.
int32_t currentTargetHandle = 0;

// Tries a real render target first, then a plain texture where the device refuses one. Device
// copies fail on the plain kind, which is why the copy functions below have a D3DX path as well.
// Both kinds live in the default pool, so they must be released before a device reset. The caller
// owns the result; null means both attempts failed.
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

// Counts four bytes per pixel, so it suits 32-bit formats only. Rows are cleared one at a time
// because the pitch may be larger than the visible row. When the surface cannot be described or
// locked it keeps its contents.
void ClearSystemSurface(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (FAILED(surface->GetDesc(&desc)) || FAILED(surface->LockRect(&locked, nullptr, 0))) return;
    for (UINT row = 0; row < desc.Height; ++row) {
        std::memset(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch, 0,
                    desc.Width * 4);
    }
    surface->UnlockRect();
}

// Does nothing when either surface is null, so callers may pass the result of a failed step. The
// null rectangles mean whole surfaces, and D3DX_FILTER_NONE copies pixels without scaling.
void CopySurface(IDirect3DSurface9* to, IDirect3DSurface9* from) {
    if (to && from)
        D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE,
                                   0);
}

// System memory survives a lost device and can be locked, which backups and read copies both rely
// on. The caller owns the surface; null on failure.
IDirect3DSurface9* CreateSystemSurface(UINT width, UINT height, D3DFORMAT format) {
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(D3DDevice()->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM,
                                                        &surface, nullptr))) {
        return nullptr;
    }
    return surface;
}

// A system-memory copy of a render surface, which itself cannot be locked.
IDirect3DSurface9* RenderSurfaceCopy(const RenderTargetAttachment& rt) {
    // The copy takes its size and format from the surface because GetRenderTargetData demands an
    // exact match of both. If the D3DX path fails too, the copy is released and null is returned,
    // so a caller never gets an unfilled surface. The caller releases the result.
    D3DSURFACE_DESC desc;
    if (!D3DDevice() || !rt.surface || FAILED(rt.surface->GetDesc(&desc))) return nullptr;
    IDirect3DSurface9* copy = CreateSystemSurface(desc.Width, desc.Height, desc.Format);
    if (copy && FAILED(D3DDevice()->GetRenderTargetData(rt.surface, copy))) {
        // A texture that is not a render target (the fallback of attachment creation).
        if (FAILED(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, rt.surface, nullptr, nullptr,
                                              D3DX_FILTER_NONE, 0))) {
            ReleaseAndClear(copy);
        }
    }
    return copy;
}

// Null when no image is being rendered, and also when the stored handle no longer resolves to an
// image.
ImageRecord* ActiveTargetRecord() {
    return imageTargetActive ? LookupImage(currentTargetHandle) : nullptr;
}

// The image must still be registered here: if the lookup fails, the flag is cleared but the
// image's scene is not ended. The device's render target and currentTargetHandle are left to the
// caller.
void EndActiveImageRender() {
    if (ImageRecord* active = ActiveTargetRecord()) EndImageRender(*active);
    imageTargetActive = false;
}

// The handle changes even without a device, so CurrentDrawTarget still reports the back buffer.
void SelectBackBuffer() {
    IDirect3DDevice9* device = D3DDevice();
    currentTargetHandle = kBackBufferHandle;
    if (!device) return;
    IDirect3DSurface9* back = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        device->SetRenderTarget(0, back);
        // GetBackBuffer added a reference, and the device holds its own for the current target, so
        // this one must go or it would block a later reset.
        back->Release();
    }
    // SetRenderTarget resets the viewport to the whole target; keep the one the program chose.
    const D3DVIEWPORT9& viewport = GraphicsDevice().viewport;
    // A zero-sized viewport means none has been chosen yet, and the one SetRenderTarget made is
    // left in place.
    if (viewport.Width != 0 && viewport.Height != 0) device->SetViewport(&viewport);
}

// Expects a device; AcquireBufferSurface checks for it. The result is a snapshot, so writing to it
// does not change the screen. A multisampled back buffer cannot be read by GetRenderTargetData and
// gives null.
IDirect3DSurface9* BackBufferCopy() {
    IDirect3DSurface9* back = nullptr;
    if (FAILED(D3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return nullptr;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    IDirect3DSurface9* copy = CreateSystemSurface(desc.Width, desc.Height, desc.Format);
    if (copy && FAILED(D3DDevice()->GetRenderTargetData(back, copy))) ReleaseAndClear(copy);
    back->Release();
    return copy;
}

// The front buffer as the window's client area (windowed) or the whole screen (full screen).
IDirect3DSurface9* FrontBufferCopy() {
    IDirect3DDevice9* device = D3DDevice();
    const UINT screenWidth = GraphicsDevice().viewport.Width,
               screenHeight = GraphicsDevice().viewport.Height;
    if (screenWidth == 0 || screenHeight == 0) return nullptr;
    if (!GraphicsDevice().windowed) {
        IDirect3DSurface9* screen = CreateSystemSurface(screenWidth, screenHeight, D3DFMT_A8R8G8B8);
        if (screen && FAILED(device->GetFrontBufferData(0, screen))) ReleaseAndClear(screen);
        return screen;
    }
    D3DDISPLAYMODE desktop;
    if (FAILED(device->GetDisplayMode(0, &desktop))) return nullptr;
    // In windowed mode GetFrontBufferData delivers the whole desktop, not the window, so the
    // receiving surface needs the desktop's size. The client area is cut out of it afterwards.
    IDirect3DSurface9* whole = CreateSystemSurface(desktop.Width, desktop.Height, D3DFMT_A8R8G8B8);
    if (!whole) return nullptr;
    IDirect3DSurface9* result = nullptr;
    if (SUCCEEDED(device->GetFrontBufferData(0, whole))) {
        // The client area's origin on the desktop, cut to the desktop.
        POINT origin = {0, 0};
        ClientToScreen(GraphicsDevice().presentParameters.hDeviceWindow, &origin);
        RECT source = {origin.x, origin.y, origin.x + static_cast<LONG>(screenWidth),
                       origin.y + static_cast<LONG>(screenHeight)};
        RECT target = {0, 0, static_cast<LONG>(screenWidth), static_cast<LONG>(screenHeight)};
        // Each cut moves both rectangles by the same amount, so they stay equal in size and
        // nothing needs scaling. With a 640 wide client area at x = -100, source runs from -100 to
        // 540 and target from 0 to 640; after the cut they are 0 to 540 and 100 to 640, both 540
        // wide.
        if (source.left < 0) {
            target.left -= source.left;
            source.left = 0;
        }
        if (source.top < 0) {
            target.top -= source.top;
            source.top = 0;
        }
        // The same on the far side: at x = 1500 on a 1920 wide desktop, source.right is 2140, 220
        // too far, so source ends at 1920 and target at 420, both 420 wide.
        if (source.right > static_cast<LONG>(desktop.Width)) {
            target.right -= source.right - static_cast<LONG>(desktop.Width);
            source.right = static_cast<LONG>(desktop.Width);
        }
        if (source.bottom > static_cast<LONG>(desktop.Height)) {
            target.bottom -= source.bottom - static_cast<LONG>(desktop.Height);
            source.bottom = static_cast<LONG>(desktop.Height);
        }
        result = CreateSystemSurface(screenWidth, screenHeight, D3DFMT_A8R8G8B8);
        if (result) {
            // Parts of the client area beyond the desktop have no pixels to copy and stay
            // transparent black. A window wholly off the desktop leaves an empty or inverted
            // source, which skips the copy and returns the cleared surface.
            ClearSystemSurface(result);
            if (source.right > source.left && source.bottom > source.top) {
                D3DXLoadSurfaceFromSurface(result, nullptr, &target, whole, nullptr, &source,
                                           D3DX_FILTER_NONE, 0);
            }
        }
    }
    whole->Release();
    return result;
}

}  // namespace

// Builds every part before touching the record, so a failure leaves the record as it was.
bool AttachRenderTarget(ImageRecord& record, uint32_t width, uint32_t height) {
    if (!D3DDevice() || width == 0 || height == 0) return false;
    IDirect3DTexture9* texture = CreateRenderTexture(width, height);
    if (!texture) return false;
    auto attachment = std::make_unique<RenderTargetAttachment>();
    attachment->surface = TextureSurface(texture);
    D3DSURFACE_DESC desc;
    // The order matters: GetDesc fills desc, which the renderer and the backup are then sized
    // from, and the first failure stops the chain. The backup must match the surface exactly for
    // the device copies in both directions.
    if (!attachment->surface || FAILED(attachment->surface->GetDesc(&desc)) ||
        FAILED(D3DXCreateRenderToSurface(D3DDevice(), desc.Width, desc.Height, desc.Format, TRUE,
                                         D3DFMT_D16, &attachment->renderer)) ||
        !(attachment->backupSurface = CreateSystemSurface(desc.Width, desc.Height, desc.Format))) {
        texture->Release();
        return false;
    }
    // A new canvas is transparent black, on the device and in its backup.
    D3DDevice()->ColorFill(attachment->surface, nullptr, 0);
    ClearSystemSurface(attachment->backupSurface);
    ReleaseAndClear(record.textures[0]);
    record.textures[0] = texture;
    // D3DX may enlarge the texture to a size the device supports, so the picture can fill only
    // part of it. For 300 x 200 on a 512 x 256 texture, uMax is 300 / 512 = 0.586 and vMax is 200
    // / 256 = 0.781.
    record.uMax = static_cast<float>(width) / static_cast<float>(desc.Width);
    record.vMax = static_cast<float>(height) / static_cast<float>(desc.Height);
    record.renderTarget = std::move(attachment);
    return true;
}

// Needs a finished scene to capture the whole picture, so EndImageRender calls it last.
// GetRenderTargetData refuses a plain fallback texture, and D3DX then does the copy.
void PullSurfaceToBackup(RenderTargetAttachment& rt) {
    if (!rt.surface || !rt.backupSurface) return;
    if (FAILED(D3DDevice()->GetRenderTargetData(rt.surface, rt.backupSurface)))
        CopySurface(rt.backupSurface, rt.surface);
}

// The reverse of PullSurfaceToBackup, used to fill a copied image and to refill a re-created
// texture. Without a surface or a backup it does nothing.
void PushBackupToSurface(RenderTargetAttachment& rt) {
    if (!rt.surface || !rt.backupSurface) return;
    if (FAILED(D3DDevice()->UpdateSurface(rt.backupSurface, nullptr, rt.surface, nullptr))) {
        CopySurface(rt.surface, rt.backupSurface);
    }
}

void CopyRenderPicture(const ImageRecord& source, ImageRecord& copy) {
    if (!source.renderTarget || !copy.renderTarget) return;
    // The source's latest picture, even while it is the draw target and its backup lags behind.
    IDirect3DSurface9* picture = RenderSurfaceCopy(*source.renderTarget);
    // When the surface cannot be read, for instance while it is released, the source's backup
    // supplies the last finished picture instead. The copy's backup is filled first because its
    // render surface is then loaded from it.
    CopySurface(copy.renderTarget->backupSurface,
                picture ? picture : source.renderTarget->backupSurface);
    if (picture) picture->Release();
    PushBackupToSurface(*copy.renderTarget);
}

// Direct3D scenes do not nest and the renderer opens one of its own, so the device's scene has to
// end first. sceneOpen is deliberately not changed: EndImageRender reads it to know whether to
// reopen the device's scene. Calls must be paired.
void BeginImageRender(ImageRecord& record) {
    RenderTargetAttachment* rt = record.renderTarget.get();
    if (!rt || !rt->renderer || !rt->surface) return;
    if (GraphicsDevice().sceneOpen) D3DDevice()->EndScene();
    rt->renderer->BeginScene(rt->surface, nullptr);
}

void EndImageRender(ImageRecord& record) {
    RenderTargetAttachment* rt = record.renderTarget.get();
    if (!rt || !rt->renderer || !rt->surface) return;
    rt->renderer->EndScene(0);
    if (GraphicsDevice().sceneOpen) D3DDevice()->BeginScene();
    // Only after the renderer's EndScene is the picture complete in the surface, since the
    // renderer may draw elsewhere and copy it over at that point.
    PullSurfaceToBackup(*rt);
}

// Screen buffers come back as system-memory copies, while an image gives the surface of its
// current texture, so only there do writes reach the original. The device check also covers the
// two copy helpers, which do not test for it. The caller releases the result; an unknown handle
// gives null.
IDirect3DSurface9* AcquireBufferSurface(int32_t buffer) {
    if (!D3DDevice()) return nullptr;
    if (buffer == kBackBufferHandle) return BackBufferCopy();
    if (buffer == kFrontBufferHandle) return FrontBufferCopy();
    const ImageRecord* record = LookupImage(buffer);
    return record ? TextureSurface(record->CurrentTexture()) : nullptr;
}

// Differs from AcquireBufferSurface only for render images, whose surfaces cannot be locked and
// are therefore copied to system memory. Changes to that copy do not reach the image.
IDirect3DSurface9* ReadableBufferSurface(int32_t buffer) {
    const ImageRecord* record = LookupImage(buffer);
    if (!record || !record->renderTarget) return AcquireBufferSurface(buffer);
    return RenderSurfaceCopy(*record->renderTarget);
}

int32_t CurrentDrawTarget() {
    return currentTargetHandle;
}

// Has to run while the image is still registered, because finishing its render looks the record up
// by handle. Other images leave the target alone.
void ForgetImageAsTarget(int32_t image) {
    if (imageTargetActive && currentTargetHandle == image) SetDrawTarget(kBackBufferHandle);
}

int32_t BackBufferHandle() {
    return kBackBufferHandle;
}
int32_t FrontBufferHandle() {
    return kFrontBufferHandle;
}

// A handle that is neither a screen buffer nor a render image with a live surface is ignored and
// the current target stays.
void SetDrawTarget(int32_t buffer) {
    if (IsScreenBuffer(buffer)) {
        // The image's render ends before the back buffer is selected, because the renderer's
        // EndScene puts back the render target it saved and would override an earlier selection.
        EndActiveImageRender();
        SelectBackBuffer();
        return;
    }
    ImageRecord* record = LookupImage(buffer);
    if (!record || !record->renderTarget || !record->renderTarget->surface) return;
    // Selecting the active image again must not restart it, which would close its scene and copy
    // the picture to the backup for nothing.
    if (imageTargetActive && currentTargetHandle == buffer) return;
    // Only one render image can hold a scene: the previous one is finished (and backed up) first.
    EndActiveImageRender();
    BeginImageRender(*record);
    imageTargetActive = true;
    currentTargetHandle = buffer;
}

bool IsImageTargetActive() {
    return imageTargetActive;
}

void SelectBackBufferTarget() {
    SetDrawTarget(kBackBufferHandle);
}

void CreateImageRegistry() {
    DeleteImageRegistry();
    CreateImageStore();
}

void DeleteImageRegistry() {
    // Comes first because closing the open render needs the record, which is gone once
    // DestroyImageStore has run.
    EndActiveImageRender();
    currentTargetHandle = 0;
    DiscardLockScratch();
    DestroyImageStore();
}

void ReleaseRenderImagesOnMinimise() {
    if (!Images()) return;
    // A render still open would lose its last strokes: finish it so the backup has them.
    if (imageTargetActive) {
        EndActiveImageRender();
        currentTargetHandle = kBackBufferHandle;
    }
    Images()->images.ForEach([](int32_t, ImageRecord& record) {
        RenderTargetAttachment* rt = record.renderTarget.get();
        // A null texture marks an image already released, so repeated calls do not notify its
        // renderer twice.
        if (!rt || !record.textures[0]) return;
        // Texture, surface and the renderer's own device objects all have to go, as a device reset
        // fails while default-pool resources exist. The system-memory backup stays and holds the
        // picture.
        ReleaseAndClear(record.textures[0]);
        ReleaseAndClear(rt->surface);
        if (rt->renderer) rt->renderer->OnLostDevice();
    });
}

// Counterpart of ReleaseRenderImagesOnMinimise, to be called once the device works again. Images
// that still have a texture are skipped, so a call after a failure takes up the ones still
// missing.
bool RestoreRenderImages() {
    if (!Images()) return true;
    Images()->images.ForEach([](int32_t, ImageRecord& record) {
        if (record.renderTarget && record.renderTarget->renderer)
            record.renderTarget->renderer->OnResetDevice();
    });
    bool restored = true;
    Images()->images.ForEach([&restored](int32_t, ImageRecord& record) {
        RenderTargetAttachment* rt = record.renderTarget.get();
        // Once one texture fails, this test makes the remaining visits do nothing, and the
        // function returns false.
        if (!restored || !rt || record.textures[0]) return;
        record.textures[0] = CreateRenderTexture(static_cast<uint32_t>(record.nativeWidth),
                                                 static_cast<uint32_t>(record.nativeHeight));
        if (!record.textures[0]) {
            restored = false;
            return;
        }
        rt->surface = TextureSurface(record.textures[0]);
        PushBackupToSurface(*rt);
    });
    return restored;
}
