// Buffers as surfaces: system-memory copies of the back buffer, the front buffer (the window's
// client area) and render surfaces, which cannot be locked themselves. Pixel access, buffer files,
// screenshots and transfers all read pictures through here.
#include "images/buffer_surfaces.h"

#include <cstring>

#include "graphics/device_state.h"
#include "images/draw_target.h"

namespace {

IDirect3DSurface9* BackBufferCopy() {
    ComOwner<IDirect3DSurface9> back;
    if (FAILED(D3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Receive())))
        return nullptr;
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    ComOwner<IDirect3DSurface9> copy(CreateSystemSurface(desc.Width, desc.Height, desc.Format));
    if (copy && FAILED(D3DDevice()->GetRenderTargetData(back.Get(), copy.Get()))) copy.Reset();
    return copy.Detach();
}

// The front buffer as the window's client area (windowed) or the whole screen (full screen).
IDirect3DSurface9* FrontBufferCopy() {
    IDirect3DDevice9* device = D3DDevice();
    const UINT screenWidth = GraphicsDevice().viewport.Width,
               screenHeight = GraphicsDevice().viewport.Height;
    if (screenWidth == 0 || screenHeight == 0) return nullptr;
    if (!GraphicsDevice().windowed) {
        ComOwner<IDirect3DSurface9> screen(
            CreateSystemSurface(screenWidth, screenHeight, D3DFMT_A8R8G8B8));
        if (screen && FAILED(device->GetFrontBufferData(0, screen.Get()))) screen.Reset();
        return screen.Detach();
    }
    D3DDISPLAYMODE desktop;
    if (FAILED(device->GetDisplayMode(0, &desktop))) return nullptr;
    ComOwner<IDirect3DSurface9> whole(
        CreateSystemSurface(desktop.Width, desktop.Height, D3DFMT_A8R8G8B8));
    if (!whole) return nullptr;
    IDirect3DSurface9* result = nullptr;
    if (SUCCEEDED(device->GetFrontBufferData(0, whole.Get()))) {
        // The client area's origin on the desktop, cut to the desktop.
        POINT origin = {0, 0};
        ClientToScreen(GraphicsDevice().presentParameters.hDeviceWindow, &origin);
        RECT source = {origin.x, origin.y, origin.x + static_cast<LONG>(screenWidth),
                       origin.y + static_cast<LONG>(screenHeight)};
        RECT target = {0, 0, static_cast<LONG>(screenWidth), static_cast<LONG>(screenHeight)};
        if (source.left < 0) {
            target.left -= source.left;
            source.left = 0;
        }
        if (source.top < 0) {
            target.top -= source.top;
            source.top = 0;
        }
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
            ClearSystemSurface(result);
            if (source.right > source.left && source.bottom > source.top) {
                D3DXLoadSurfaceFromSurface(result, nullptr, &target, whole.Get(), nullptr, &source,
                                           D3DX_FILTER_NONE, 0);
            }
        }
    }
    return result;
}

}  // namespace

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

void CopySurface(IDirect3DSurface9* to, IDirect3DSurface9* from) {
    if (to && from)
        D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE,
                                   0);
}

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
    D3DSURFACE_DESC desc;
    if (!D3DDevice() || !rt.surface || FAILED(rt.surface->GetDesc(&desc))) return nullptr;
    ComOwner<IDirect3DSurface9> copy(CreateSystemSurface(desc.Width, desc.Height, desc.Format));
    if (copy && FAILED(D3DDevice()->GetRenderTargetData(rt.surface.Get(), copy.Get()))) {
        // A texture that is not a render target (the fallback of attachment creation).
        if (FAILED(D3DXLoadSurfaceFromSurface(copy.Get(), nullptr, nullptr, rt.surface.Get(),
                                              nullptr, nullptr, D3DX_FILTER_NONE, 0))) {
            copy.Reset();
        }
    }
    return copy.Detach();
}

IDirect3DSurface9* AcquireBufferSurface(int32_t buffer) {
    if (!D3DDevice()) return nullptr;
    if (buffer == kBackBufferHandle) return BackBufferCopy();
    if (buffer == kFrontBufferHandle) return FrontBufferCopy();
    const ImageRecord* record = LookupImage(buffer);
    return record ? TextureSurface(record->CurrentTexture()) : nullptr;
}

IDirect3DSurface9* ReadableBufferSurface(int32_t buffer) {
    const ImageRecord* record = LookupImage(buffer);
    if (!record || !record->renderTarget) return AcquireBufferSurface(buffer);
    return RenderSurfaceCopy(*record->renderTarget);
}
