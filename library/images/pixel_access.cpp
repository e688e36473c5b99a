// Buffer locking and per-pixel access in 32-bit ARGB. Plain images are locked in their own frame
// texture; screen buffers and render images are copied into one scratch image that is locked and,
// when unlocked, drawn back over its buffer. All pixel reads and writes stay inside the locked
// area, and whole-frame block copies respect the locked row pitch.
#include <algorithm>
#include <cstring>
#include <string>

#include "ardelix/images.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/sprite_batch.h"
#include "graphics/state_cache.h"
#include "images/image_record.h"
#include "images/pixel_formats.h"
#include "images/pixel_lock.h"
#include "images/buffer_surfaces.h"
#include "images/draw_target.h"
#include "images/render_target.h"

namespace {

std::unique_ptr<ImageRecord> lockScratch;
int32_t lockScratchOwner = 0;

bool UsesScratch(int32_t buffer) {
    if (IsScreenBuffer(buffer)) return true;
    const ImageRecord* record = LookupImage(buffer);
    return record && record->renderTarget;
}

HRESULT LockTexture(ImageRecord& record, IDirect3DTexture9* texture, const char* function,
                    int32_t buffer) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (!texture) return D3DERR_INVALIDCALL;
    const HRESULT described = texture->GetLevelDesc(0, &desc);
    if (FAILED(described)) {
        TraceFailedCall("GetLevelDesc", described, function, std::to_string(buffer));
        return D3DERR_INVALIDCALL;
    }
    const HRESULT result = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) {
        TraceFailedCall("LockRect", result, function, std::to_string(buffer));
        return result;
    }
    record.lockBits = locked.pBits;
    record.lockPitch = locked.Pitch;
    record.lockWidth = desc.Width;
    record.lockHeight = desc.Height;
    record.lockFormat = desc.Format;
    return result;
}

void UnlockTexture(ImageRecord& record, IDirect3DTexture9* texture, int32_t buffer) {
    if (!record.lockBits) return;
    const HRESULT result = texture ? texture->UnlockRect(0) : S_OK;
    if (FAILED(result))
        TraceFailedCall("UnlockRect", result, "UnlockDrawBuffer", std::to_string(buffer));
    record.lockBits = nullptr;
    record.lockPitch = 0;
}

// The record whose lock a pixel access of this buffer uses, or null when it is not locked.
ImageRecord* LockedRecordFor(int32_t buffer) {
    ImageRecord* record = nullptr;
    if (UsesScratch(buffer)) {
        record = lockScratchOwner == buffer ? lockScratch.get() : nullptr;
    } else {
        record = LookupImage(buffer);
    }
    return record && record->lockBits ? record : nullptr;
}

// Address of pixel (x, y) inside the locked level, or null outside it.
BYTE* LockedPixelAddress(const ImageRecord& record, int32_t x, int32_t y, uint32_t bytesPerPixel) {
    if (bytesPerPixel == 0 || x < 0 || y < 0 || static_cast<uint32_t>(x) >= record.lockWidth ||
        static_cast<uint32_t>(y) >= record.lockHeight) {
        return nullptr;
    }
    return static_cast<BYTE*>(record.lockBits) + static_cast<size_t>(y) * record.lockPitch +
           static_cast<size_t>(x) * bytesPerPixel;
}

HRESULT LockThroughScratch(int32_t buffer, const char* function) {
    DiscardLockScratch();
    IDirect3DDevice9* device = D3DDevice();
    if (!device) return D3DERR_INVALIDCALL;
    uint32_t width = GraphicsDevice().viewport.Width, height = GraphicsDevice().viewport.Height;
    if (const ImageRecord* image = LookupImage(buffer)) {
        width = static_cast<uint32_t>(std::max(0.0f, image->width));
        height = static_cast<uint32_t>(std::max(0.0f, image->height));
    }
    IDirect3DTexture9* texture = nullptr;
    if (width == 0 || height == 0) return D3DERR_INVALIDCALL;
    const HRESULT created = D3DXCreateTexture(
        device, width, height, 1, 0, GraphicsDevice().textureFormat, D3DPOOL_MANAGED, &texture);
    if (FAILED(created)) {
        TraceFailedCall("D3DXCreateTexture", created, function, std::to_string(buffer));
        return D3DERR_INVALIDCALL;
    }
    auto scratch = std::make_unique<ImageRecord>(1);
    scratch->textures[0].Reset(texture);
    uint32_t texWidth, texHeight;
    TextureLevelSize(texture, &texWidth, &texHeight, function);
    scratch->width = static_cast<float>(width);
    scratch->height = static_cast<float>(height);
    scratch->uMax = static_cast<float>(width) / static_cast<float>(texWidth);
    scratch->vMax = static_cast<float>(height) / static_cast<float>(texHeight);
    const ComOwner<IDirect3DSurface9> picture(ReadableBufferSurface(buffer, function));
    const ComOwner<IDirect3DSurface9> target(TextureSurface(texture, function));
    if (picture && target) {
        const HRESULT copied = D3DXLoadSurfaceFromSurface(
            target.Get(), nullptr, nullptr, picture.Get(), nullptr, nullptr, D3DX_FILTER_NONE, 0);
        if (FAILED(copied))
            TraceFailedCall("D3DXLoadSurfaceFromSurface", copied, function, std::to_string(buffer));
    }
    const HRESULT result = LockTexture(*scratch, texture, function, buffer);
    lockScratch = std::move(scratch);
    lockScratchOwner = buffer;
    return result;
}

// Draws the unlocked scratch 1:1 at the top-left of the current target. The half-pixel shift maps
// pixel centres onto texel centres, so the copy lands unchanged whatever the filter; blending is
// off so that written pixels replace what was there.
void DrawScratchBack(uint32_t width, uint32_t height) {
    IDirect3DDevice9* device = D3DDevice();
    const float w = static_cast<float>(width) - 0.5f, h = static_cast<float>(height) - 0.5f;
    const ScreenVertex quad[4] = {
        ScreenVertex(-0.5f, h, 0.0f, lockScratch->vMax, 0xFFFFFFFF),
        ScreenVertex(-0.5f, -0.5f, 0.0f, 0.0f, 0xFFFFFFFF),
        ScreenVertex(w, h, lockScratch->uMax, lockScratch->vMax, 0xFFFFFFFF),
        ScreenVertex(w, -0.5f, lockScratch->uMax, 0.0f, 0xFFFFFFFF),
    };
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTexture(0, lockScratch->textures[0].Get());
    DrawScreenVertices(D3DPT_TRIANGLESTRIP, 2, quad);
    device->SetTexture(0, nullptr);
    SetRenderStateCached(D3DRS_ALPHABLENDENABLE, TRUE);
}

// A screen buffer's or render image's pixel from a surface copy; screen pixels get alpha 0xFF.
uint32_t ReadSurfacePixel(IDirect3DSurface9* surface, int32_t x, int32_t y, bool opaque,
                          int32_t buffer) {
    constexpr const char* kFunction = "ReadBufferPixel";
    D3DSURFACE_DESC desc;
    const HRESULT described = surface->GetDesc(&desc);
    if (FAILED(described)) {
        TraceFailedCall("GetDesc", described, kFunction, std::to_string(buffer));
        return 0;
    }
    if (x < 0 || y < 0 || static_cast<UINT>(x) >= desc.Width ||
        static_cast<UINT>(y) >= desc.Height) {
        return 0;
    }
    const uint32_t bytes = BufferBytesPerPixel(desc.Format);
    if (bytes == 0) {
        // A format without a direct conversion: let D3DX turn the one pixel into A8R8G8B8.
        ComOwner<IDirect3DSurface9> one;
        uint32_t value = 0;
        const RECT source = {x, y, x + 1, y + 1};
        one.Reset(CreateSystemSurface(1, 1, D3DFMT_A8R8G8B8, kFunction));
        if (one) {
            D3DLOCKED_RECT locked;
            HRESULT result = D3DXLoadSurfaceFromSurface(one.Get(), nullptr, nullptr, surface,
                                                        nullptr, &source, D3DX_FILTER_NONE, 0);
            if (FAILED(result)) {
                TraceFailedCall("D3DXLoadSurfaceFromSurface", result, kFunction,
                                std::to_string(buffer));
            } else if (FAILED(result = one->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
                TraceFailedCall("LockRect", result, kFunction, std::to_string(buffer));
            } else {
                std::memcpy(&value, locked.pBits, 4);
                one->UnlockRect();
            }
        }
        return opaque ? value | 0xFF000000u : value;
    }
    D3DLOCKED_RECT locked;
    const HRESULT result = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(result)) {
        TraceFailedCall("LockRect", result, kFunction, std::to_string(buffer));
        return 0;
    }
    uint32_t raw = 0;
    std::memcpy(&raw,
                static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch +
                    static_cast<size_t>(x) * bytes,
                bytes);
    surface->UnlockRect();
    uint32_t argb = 0;
    if (opaque) {
        BufferPixelToArgb(desc.Format, raw, &argb);
    } else {
        argb = TexelToArgb(desc.Format, raw);
    }
    return argb;
}

}  // namespace

void DiscardLockScratch() {
    if (lockScratch && lockScratch->lockBits) lockScratch->textures[0]->UnlockRect(0);
    lockScratch.reset();
    lockScratchOwner = 0;
}

int32_t LockDrawBuffer(int32_t buffer) {
    // The locked pixels must hold every sprite drawn so far, and a texture written through the
    // lock must not change sprites drawn before it.
    FlushSpriteBatch();
    if (UsesScratch(buffer)) return LockThroughScratch(buffer, "LockDrawBuffer");
    ImageRecord* record = LookupImage(buffer);
    if (!record) return D3DERR_INVALIDCALL;
    if (record->lockBits) return D3DERR_INVALIDCALL;  // already locked
    return LockTexture(*record, record->CurrentTexture(), "LockDrawBuffer", buffer);
}

void UnlockDrawBuffer(int32_t buffer) {
    FlushSpriteBatch();
    if (!UsesScratch(buffer)) {
        if (ImageRecord* record = LookupImage(buffer))
            UnlockTexture(*record, record->CurrentTexture(), buffer);
        return;
    }
    if (!lockScratch || lockScratchOwner != buffer) return;
    UnlockTexture(*lockScratch, lockScratch->textures[0].Get(), buffer);
    const uint32_t width = static_cast<uint32_t>(lockScratch->width);
    const uint32_t height = static_cast<uint32_t>(lockScratch->height);
    if (IsScreenBuffer(buffer)) {
        EnsureSceneBegun();
        DrawScratchBack(width, height);
    } else if (ImageRecord* image = LookupImage(buffer)) {
        // Into the render image's own scene, unless it is the draw target and holds one already.
        const bool alreadyTarget = IsImageTargetActive() && CurrentDrawTarget() == buffer;
        if (!alreadyTarget) BeginImageRender(*image);
        DrawScratchBack(width, height);
        if (!alreadyTarget) EndImageRender(*image);
    }
    DiscardLockScratch();
}

uint32_t ReadLockedPixel(int32_t x, int32_t y, int32_t buffer) {
    const ImageRecord* record = LockedRecordFor(buffer);
    if (!record) return 0;
    const BYTE* address =
        LockedPixelAddress(*record, x, y, TextureBytesPerPixel(record->lockFormat));
    if (!address) return 0;
    uint32_t raw = 0;
    std::memcpy(&raw, address, TextureBytesPerPixel(record->lockFormat));
    return TexelToArgb(record->lockFormat, raw);
}

void WriteLockedPixel(int32_t x, int32_t y, uint32_t argb, int32_t buffer) {
    const ImageRecord* record = LockedRecordFor(buffer);
    if (!record) return;
    BYTE* address = LockedPixelAddress(*record, x, y, TextureBytesPerPixel(record->lockFormat));
    uint32_t texel = 0;
    if (!address || !ArgbToTexel(record->lockFormat, argb, &texel)) return;
    std::memcpy(address, &texel, TextureBytesPerPixel(record->lockFormat));
}

uint32_t ReadBufferPixel(int32_t x, int32_t y, int32_t buffer) {
    if (!D3DDevice()) return 0;
    if (IsScreenBuffer(buffer)) {
        const ComOwner<IDirect3DSurface9> surface(AcquireBufferSurface(buffer, "ReadBufferPixel"));
        return surface ? ReadSurfacePixel(surface.Get(), x, y, true, buffer) : 0;
    }
    ImageRecord* record = LookupImage(buffer);
    if (!record) return 0;
    if (record->renderTarget) {
        // Read from a copy: going through the lock scratch would draw the picture back into the
        // image for nothing and end a lock the program may hold on another buffer.
        const ComOwner<IDirect3DSurface9> copy(ReadableBufferSurface(buffer, "ReadBufferPixel"));
        return copy ? ReadSurfacePixel(copy.Get(), x, y, false, buffer) : 0;
    }
    if (record->lockBits) return ReadLockedPixel(x, y, buffer);  // the program's own lock stays
    if (FAILED(LockDrawBuffer(buffer))) return 0;
    const uint32_t value = ReadLockedPixel(x, y, buffer);
    UnlockDrawBuffer(buffer);
    return value;
}

void WriteImagePixels(int32_t image, const void* data, int32_t frame) {
    const ImageRecord* record = LookupImage(image);
    if (!record) return;
    WriteImagePixelBlock(image, data, static_cast<uint32_t>(std::max(0.0f, record->nativeWidth)),
                         static_cast<uint32_t>(std::max(0.0f, record->nativeHeight)), frame);
}

void WriteImagePixelBlock(int32_t image, const void* data, uint32_t blockWidth,
                          uint32_t blockHeight, int32_t frame) {
    ImageRecord* record = LookupImage(image);
    if (!record || !data) return;
    FlushSpriteBatch();  // sprites drawn before show the frame's old picture
    IDirect3DTexture9* texture = record->SlotTexture(frame);
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    if (!texture) return;
    HRESULT result = texture->GetLevelDesc(0, &desc);
    if (FAILED(result)) {
        TraceFailedCall("GetLevelDesc", result, "WriteImagePixelBlock", std::to_string(image));
        return;
    }
    const uint32_t bytes = BlockBytesPerPixel(desc.Format);
    if (bytes == 0 || blockWidth == 0) return;
    result = texture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(result)) {
        TraceFailedCall("LockRect", result, "WriteImagePixelBlock", std::to_string(image));
        return;
    }
    // The block holds blockHeight rows of blockWidth pixels; each row goes to its own locked row,
    // so a picture narrower than its texture lands at the top-left and nothing is read past it.
    const size_t sourceRow = static_cast<size_t>(blockWidth) * bytes;
    const size_t copyRow =
        static_cast<size_t>(std::min(blockWidth, static_cast<uint32_t>(desc.Width))) * bytes;
    const uint32_t rows = std::min(blockHeight, static_cast<uint32_t>(desc.Height));
    const BYTE* from = static_cast<const BYTE*>(data);
    for (uint32_t row = 0; row < rows; ++row) {
        std::memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch,
                    from + row * sourceRow, copyRow);
    }
    texture->UnlockRect(0);
}
