// Pixels and rectangles moved between buffers (the back buffer, the front buffer, image frames):
// colour picking, plotting into a buffer, pixel copies with and without per-pixel locking, and
// rectangle copies, which draw into render images and copy surfaces into plain image frames.
#include <algorithm>

#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "images/image_record.h"
#include "images/buffer_surfaces.h"
#include "images/draw_target.h"
#include "images/render_target.h"

namespace {

// Rectangle copies are traced as the one public function that makes them.
constexpr const char* kBlitFunction = "BlitBufferRect";

uint32_t TruncatedSize(float size) {
    return size > 0.0f ? static_cast<uint32_t>(size) : 0u;
}

// Copies the source rectangle into the target rectangle of surfaces, unscaled.
void CopyRect(IDirect3DSurface9* to, int32_t tx, int32_t ty, IDirect3DSurface9* from, int32_t sx,
              int32_t sy, uint32_t width, uint32_t height) {
    if (!to || !from || width == 0 || height == 0) return;
    const RECT source = {sx, sy, static_cast<LONG>(sx + static_cast<int64_t>(width)),
                         static_cast<LONG>(sy + static_cast<int64_t>(height))};
    const RECT target = {tx, ty, static_cast<LONG>(tx + static_cast<int64_t>(width)),
                         static_cast<LONG>(ty + static_cast<int64_t>(height))};
    const HRESULT result = D3DXLoadSurfaceFromSurface(to, nullptr, &target, from, nullptr, &source,
                                                      D3DX_FILTER_NONE, 0);
    if (FAILED(result)) TraceFailedCall("D3DXLoadSurfaceFromSurface", result, kBlitFunction);
}

// Copies a rectangle of the source buffer's picture into an image frame. A render image takes it
// in its backup first (brought up to date), then on its render surface.
void CopyIntoImage(ImageRecord& target, int32_t targetHandle, int32_t tx, int32_t ty,
                   int32_t source, int32_t sx, int32_t sy, uint32_t width, uint32_t height) {
    const ComOwner<IDirect3DSurface9> from(ReadableBufferSurface(source, kBlitFunction));
    if (target.renderTarget) {
        RenderTargetAttachment& rt = *target.renderTarget;
        PullSurfaceToBackup(rt);
        CopyRect(rt.backupSurface.Get(), tx, ty, from.Get(), sx, sy, width, height);
        PushBackupToSurface(rt);
    } else {
        const ComOwner<IDirect3DSurface9> to(AcquireBufferSurface(targetHandle, kBlitFunction));
        CopyRect(to.Get(), tx, ty, from.Get(), sx, sy, width, height);
    }
}

}  // namespace

uint32_t PickDrawColor(int32_t x, int32_t y) {
    const uint32_t colour = ReadBufferPixel(x, y, BackBufferHandle());
    SetDrawColorARGB(colour);
    return colour;
}

void PutPixelColor(int32_t x, int32_t y, uint32_t argb, int32_t buffer) {
    SetDrawColorARGB(argb);
    ImageRecord* image = LookupImage(buffer);
    if (image && !image->renderTarget) {
        // A plain image cannot be a draw target: its texel is written directly.
        if (image->lockBits) {
            WriteLockedPixel(x, y, argb, buffer);
        } else if (SUCCEEDED(LockDrawBuffer(buffer))) {
            WriteLockedPixel(x, y, argb, buffer);
            UnlockDrawBuffer(buffer);
        }
        return;
    }
    if (!image && !IsScreenBuffer(buffer)) return;
    SetDrawTarget(buffer);
    DrawPoint(x, y);
}

void TransferPixel(int32_t sourceX, int32_t sourceY, int32_t source, int32_t targetX,
                   int32_t targetY, int32_t target) {
    PutPixelColor(targetX, targetY, ReadBufferPixel(sourceX, sourceY, source), target);
}

void TransferPixelLocked(int32_t sourceX, int32_t sourceY, int32_t source, int32_t targetX,
                         int32_t targetY, int32_t target) {
    WriteLockedPixel(targetX, targetY, ReadLockedPixel(sourceX, sourceY, source), target);
}

void BlitBufferRect(int32_t sourceX, int32_t sourceY, uint32_t width, uint32_t height,
                    int32_t targetX, int32_t targetY, int32_t source, int32_t target) {
    if (!D3DDevice()) return;
    ImageRecord* sourceImage = LookupImage(source);
    ImageRecord* targetImage = LookupImage(target);
    if (sourceImage && targetImage) {
        width =
            std::min({width, TruncatedSize(sourceImage->width), TruncatedSize(targetImage->width)});
        height = std::min(
            {height, TruncatedSize(sourceImage->height), TruncatedSize(targetImage->height)});
        if (targetImage->renderTarget) {
            const int32_t previous = CurrentDrawTarget();
            SetDrawTarget(target);
            DrawImageRegion(source, targetX, targetY, sourceX, sourceY, width, height, 0);
            // Back to the target found; the back buffer when none had been chosen yet.
            SetDrawTarget(previous != 0 ? previous : BackBufferHandle());
        } else {
            CopyIntoImage(*targetImage, target, targetX, targetY, source, sourceX, sourceY, width,
                          height);
        }
        return;
    }
    if (sourceImage && IsScreenBuffer(target)) {
        width = std::min(width, TruncatedSize(sourceImage->width));
        height = std::min(height, TruncatedSize(sourceImage->height));
        DrawImageRegion(source, targetX, targetY, sourceX, sourceY, width, height,
                        sourceImage->currentFrame);
        return;
    }
    if (IsScreenBuffer(source) && targetImage) {
        width = std::min(width, TruncatedSize(targetImage->width));
        height = std::min(height, TruncatedSize(targetImage->height));
        CopyIntoImage(*targetImage, target, targetX, targetY, source, sourceX, sourceY, width,
                      height);
    }
}

void GrabBufferIntoImage(int32_t image, int32_t x, int32_t y, int32_t frame) {
    if (SelectImageFrame(image, frame) == 0) return;
    BlitBufferRect(x, y, static_cast<uint32_t>(GetImageWidth(image)),
                   static_cast<uint32_t>(GetImageHeight(image)), 0, 0, BackBufferHandle(), image);
}
