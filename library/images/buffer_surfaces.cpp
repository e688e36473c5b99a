// Buffers as surfaces: system-memory copies of the back buffer, the front buffer (the window's
// client area) and render surfaces, which cannot be locked themselves. Pixel access, buffer files,
// screenshots and transfers all read pictures through here.
#include "images/buffer_surfaces.h"

#include <cstring>

#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/sprite_batch.h"
#include "images/draw_target.h"

namespace {

// Turns a buffer handle into a surface whose pixels can be read. ReadableBufferSurface sends
// images with a render target to RenderSurfaceCopy and everything else to AcquireBufferSurface,
// which chooses between the two screen copies and an image's own texture. The copying paths flush
// the sprite batch if queued drawing could be missing, create a matching surface with
// CreateSystemSurface and let the device fill it. Intermediate surfaces sit in ComOwner, so early
// returns release them, and Detach hands the finished one to the caller. No state is kept between
// calls.
IDirect3DSurface9* BackBufferCopy(const char* function) {
    ComOwner<IDirect3DSurface9> back;
    HRESULT result = D3DDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.Receive());
    if (FAILED(result)) {
        TraceFailedCall("GetBackBuffer", result, function);
        return nullptr;
    }
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // GetRenderTargetData neither scales nor converts, so the copy takes its size and format from
    // the back buffer itself.
    ComOwner<IDirect3DSurface9> copy(
        CreateSystemSurface(desc.Width, desc.Height, desc.Format, function));
    if (!copy) return nullptr;
    result = D3DDevice()->GetRenderTargetData(back.Get(), copy.Get());
    if (FAILED(result)) {
        TraceFailedCall("GetRenderTargetData", result, function);
        return nullptr;
    }
    return copy.Detach();
}

// The front buffer as the window's client area (windowed) or the whole screen (full screen).
IDirect3DSurface9* FrontBufferCopy(const char* function) {
    IDirect3DDevice9* device = D3DDevice();
    const UINT screenWidth = GraphicsDevice().viewport.Width,
               screenHeight = GraphicsDevice().viewport.Height;
    if (screenWidth == 0 || screenHeight == 0) return nullptr;
    if (!GraphicsDevice().windowed) {
        // GetFrontBufferData delivers only A8R8G8B8, whatever the display format is.
        ComOwner<IDirect3DSurface9> screen(
            CreateSystemSurface(screenWidth, screenHeight, D3DFMT_A8R8G8B8, function));
        if (!screen) return nullptr;
        const HRESULT read = device->GetFrontBufferData(0, screen.Get());
        if (FAILED(read)) {
            TraceFailedCall("GetFrontBufferData", read, function);
            return nullptr;
        }
        return screen.Detach();
    }
    D3DDISPLAYMODE desktop;
    const HRESULT mode = device->GetDisplayMode(0, &desktop);
    if (FAILED(mode)) {
        TraceFailedCall("GetDisplayMode", mode, function);
        return nullptr;
    }
    // In windowed mode the device returns the entire desktop, so it is read at desktop size first
    // and the client area is cut out below.
    ComOwner<IDirect3DSurface9> whole(
        CreateSystemSurface(desktop.Width, desktop.Height, D3DFMT_A8R8G8B8, function));
    if (!whole) return nullptr;
    IDirect3DSurface9* result = nullptr;
    const HRESULT read = device->GetFrontBufferData(0, whole.Get());
    if (FAILED(read)) TraceFailedCall("GetFrontBufferData", read, function);
    if (SUCCEEDED(read)) {
        // The client area's origin on the desktop, cut to the desktop.
        POINT origin = {0, 0};
        ClientToScreen(GraphicsDevice().presentParameters.hDeviceWindow, &origin);
        // Source is in desktop coordinates and target in those of the result. Both start equal in
        // size, and each cut below must shorten both alike, because the unfiltered copy does not
        // scale.
        RECT source = {origin.x, origin.y, origin.x + static_cast<LONG>(screenWidth),
                       origin.y + static_cast<LONG>(screenHeight)};
        RECT target = {0, 0, static_cast<LONG>(screenWidth), static_cast<LONG>(screenHeight)};
        // With the window at x = -30 and a width of 800, source runs from -30 to 770; target.left
        // becomes 30 and source.left 0, leaving both 770 wide. Target is moved first because it
        // needs the uncut source value.
        if (source.left < 0) {
            target.left -= source.left;
            source.left = 0;
        }
        if (source.top < 0) {
            target.top -= source.top;
            source.top = 0;
        }
        // On a desktop 1920 wide, a window at 1500 with width 800 ends at 2300: the excess of 380
        // leaves target.right at 420 and source.right at 1920, both 420 wide.
        if (source.right > static_cast<LONG>(desktop.Width)) {
            target.right -= source.right - static_cast<LONG>(desktop.Width);
            source.right = static_cast<LONG>(desktop.Width);
        }
        if (source.bottom > static_cast<LONG>(desktop.Height)) {
            target.bottom -= source.bottom - static_cast<LONG>(desktop.Height);
            source.bottom = static_cast<LONG>(desktop.Height);
        }
        result = CreateSystemSurface(screenWidth, screenHeight, D3DFMT_A8R8G8B8, function);
        if (result) {
            // The copy writes only the part on the desktop; clearing keeps the rest from holding
            // undefined pixels.
            ClearSystemSurface(result, function);
            // A window wholly off the desktop leaves an empty or inverted source. The copy is then
            // skipped, and the caller gets a cleared surface rather than null.
            if (source.right > source.left && source.bottom > source.top) {
                const HRESULT copied = D3DXLoadSurfaceFromSurface(
                    result, nullptr, &target, whole.Get(), nullptr, &source, D3DX_FILTER_NONE, 0);
                if (FAILED(copied)) TraceFailedCall("D3DXLoadSurfaceFromSurface", copied, function);
            }
        }
    }
    return result;
}

}  // namespace

void ClearSystemSurface(IDirect3DSurface9* surface, const char* function) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    HRESULT result = surface->GetDesc(&desc);
    // Names the latest call tried, so the one failure branch traces the right one.
    const char* call = "GetDesc";
    if (SUCCEEDED(result)) {
        call = "LockRect";
        result = surface->LockRect(&locked, nullptr, 0);
    }
    if (FAILED(result)) {
        TraceFailedCall(call, result, function);
        return;
    }
    for (UINT row = 0; row < desc.Height; ++row) {
        // Rows are Pitch bytes apart, which may exceed the pixel data. Four bytes a pixel are
        // cleared, so a narrower format would be overrun.
        std::memset(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch, 0,
                    desc.Width * 4);
    }
    surface->UnlockRect();
}

void CopySurface(IDirect3DSurface9* to, IDirect3DSurface9* from, const char* function) {
    // Lets callers pass on the result of a failed acquire without testing it.
    if (!to || !from) return;
    const HRESULT result = D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr,
                                                      D3DX_FILTER_NONE, 0);
    if (FAILED(result)) TraceFailedCall("D3DXLoadSurfaceFromSurface", result, function);
}

IDirect3DSurface9* CreateSystemSurface(UINT width, UINT height, D3DFORMAT format,
                                       const char* function) {
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = D3DDevice()->CreateOffscreenPlainSurface(
        width, height, format, D3DPOOL_SYSTEMMEM, &surface, nullptr);
    if (FAILED(result)) {
        TraceFailedCall("CreateOffscreenPlainSurface", result, function);
        return nullptr;
    }
    return surface;
}

// A system-memory copy of a render surface, which itself cannot be locked.
IDirect3DSurface9* RenderSurfaceCopy(const RenderTargetAttachment& rt, const char* function) {
    D3DSURFACE_DESC desc;
    // The device is tested here too, since ReadableBufferSurface comes here without passing
    // through AcquireBufferSurface.
    if (!D3DDevice() || !rt.surface) return nullptr;
    const HRESULT described = rt.surface->GetDesc(&desc);
    if (FAILED(described)) {
        TraceFailedCall("GetDesc", described, function);
        return nullptr;
    }
    FlushSpriteBatch();
    ComOwner<IDirect3DSurface9> copy(
        CreateSystemSurface(desc.Width, desc.Height, desc.Format, function));
    // A failure of this first route is not traced, as the second may still succeed.
    if (copy && FAILED(D3DDevice()->GetRenderTargetData(rt.surface.Get(), copy.Get()))) {
        // A texture that is not a render target (the fallback of attachment creation).
        const HRESULT copied = D3DXLoadSurfaceFromSurface(
            copy.Get(), nullptr, nullptr, rt.surface.Get(), nullptr, nullptr, D3DX_FILTER_NONE, 0);
        if (FAILED(copied)) {
            TraceFailedCall("D3DXLoadSurfaceFromSurface", copied, function);
            // Emptying the owner makes Detach return null, so a surface with undefined pixels is
            // never handed out.
            copy.Reset();
        }
    }
    return copy.Detach();
}

IDirect3DSurface9* AcquireBufferSurface(int32_t buffer, const char* function) {
    // Also covers BackBufferCopy and FrontBufferCopy, which use the device untested.
    if (!D3DDevice()) return nullptr;
    FlushSpriteBatch();  // the picture read must hold every sprite drawn so far
    if (buffer == kBackBufferHandle) return BackBufferCopy(function);
    if (buffer == kFrontBufferHandle) return FrontBufferCopy(function);
    const ImageRecord* record = LookupImage(buffer);
    return record ? TextureSurface(record->CurrentTexture(), function) : nullptr;
}

IDirect3DSurface9* ReadableBufferSurface(int32_t buffer, const char* function) {
    const ImageRecord* record = LookupImage(buffer);
    // No record is not yet a failure: screen handles name no image, and AcquireBufferSurface tells
    // them from unknown ones.
    if (!record || !record->renderTarget) return AcquireBufferSurface(buffer, function);
    return RenderSurfaceCopy(*record->renderTarget, function);
}
