// Image frames drawn on the current draw target as textured screen-space quads (bottom-left,
// top-left, bottom-right, top-right as one triangle strip), blended or opaque, whole, as a cut-out
// region, tiled over the screen or wrapped around a shift. Frames that do not exist draw nothing.
// The quads go through the sprite batch, which sends runs of them in one call.
#include <cmath>

#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/sprite_batch.h"
#include "graphics/state_cache.h"
#include "images/image_record.h"

namespace {

enum class Blending { Alpha, Opaque };

// Opaque draws switch alpha blending off only around their own call (the sprite batch does it),
// so blending stays on for everything else, as the display-mode setup left it.
void SetDrawStates(Blending blending) {
    if (blending == Blending::Alpha) {
        SetRenderStateCached(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        SetRenderStateCached(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    }
    SetRenderStateCached(D3DRS_LIGHTING, FALSE);
    SetSamplerStateCached(D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    SetSamplerStateCached(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

struct QuadCorners {
    float left, top, right, bottom;
    float u0, v0, u1, v1;
};

void DrawQuad(IDirect3DTexture9* texture, const QuadCorners& q, uint32_t tint, Blending blending) {
    if (!D3DDevice() || !texture) return;
    EnsureSceneBegun();
    SetDrawStates(blending);
    // Corners half a pixel up and left: pixel centres then meet texel centres, so a frame drawn at
    // its own size shows every texel exactly once; the pixels covered stay left..right-1.
    const float left = q.left - 0.5f, top = q.top - 0.5f, right = q.right - 0.5f,
                bottom = q.bottom - 0.5f;
    const ScreenVertex quad[4] = {
        ScreenVertex(left, bottom, q.u0, q.v1, tint),
        ScreenVertex(left, top, q.u0, q.v0, tint),
        ScreenVertex(right, bottom, q.u1, q.v1, tint),
        ScreenVertex(right, top, q.u1, q.v0, tint),
    };
    DrawSpriteQuad(texture, quad, blending == Blending::Opaque);
}

float Trunc(float value) {
    return static_cast<float>(static_cast<int32_t>(value));
}

void DrawFrame(int32_t image, int32_t x, int32_t y, int32_t frame, Blending blending) {
    const ImageRecord* record = LookupImage(image);
    if (!record) return;
    IDirect3DTexture9* texture = record->DrawTexture(frame);
    if (!texture) return;
    QuadCorners q;
    q.left = Trunc(static_cast<float>(x) - record->handleX);
    q.top = Trunc(static_cast<float>(y) - record->handleY);
    q.right = Trunc(q.left + record->width);
    q.bottom = Trunc(q.top + record->height);
    q.u0 = 0.0f;
    q.v0 = 0.0f;
    q.u1 = record->uMax;
    q.v1 = record->vMax;
    DrawQuad(texture, q, record->tint, blending);
}

void DrawRegion(int32_t image, int32_t x, int32_t y, int32_t sx, int32_t sy, uint32_t sw,
                uint32_t sh, int32_t frame, Blending blending) {
    const ImageRecord* record = LookupImage(image);
    if (!record || record->width <= 0.0f || record->height <= 0.0f) return;
    IDirect3DTexture9* texture = record->DrawTexture(frame);
    if (!texture) return;
    const float width = record->width, height = record->height;
    const float srcW = static_cast<float>(sw), srcH = static_cast<float>(sh);
    QuadCorners q;
    q.left = Trunc(static_cast<float>(x) - record->handleX);
    q.top = Trunc(static_cast<float>(y) - record->handleY);
    q.right = Trunc(q.left + (srcW < width ? srcW : width));
    q.bottom = Trunc(q.top + (srcH < height ? srcH : height));
    q.u0 = static_cast<float>(sx) * record->uMax / width;
    q.v0 = static_cast<float>(sy) * record->vMax / height;
    q.u1 = q.u0 + srcW / width * record->uMax;
    q.v1 = q.v0 + srcH / height * record->vMax;
    DrawQuad(texture, q, record->tint, blending);
}

void Tile(int32_t image, int32_t offsetX, int32_t offsetY, int32_t frame, Blending blending) {
    const int32_t w = GetImageWidth(image), h = GetImageHeight(image);
    if (w <= 0 || h <= 0) return;  // nothing to tile, and no division by zero
    // Remainders taken non-negative: a negative offset then shifts the tiling right without
    // leaving the left or top edge of the screen uncovered.
    const int32_t rx = ((offsetX % w) + w) % w, ry = ((offsetY % h) + h) % h;
    const int32_t columns =
        static_cast<int32_t>(std::ceil(static_cast<double>(GetScreenWidth()) / w) + 1);
    const int32_t rows =
        static_cast<int32_t>(std::ceil(static_cast<double>(GetScreenHeight()) / h) + 1);
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j)
            DrawFrame(image, w * j - rx, h * i - ry, frame, blending);
    }
}

}  // namespace

// Bilinear at most: trilinear filtering of unmipped image frames would blur them.
void DrawImageFrame(int32_t image, int32_t x, int32_t y, int32_t frame) {
    if (!LookupImage(image)) return;
    if (CurrentTextureFilterMode() == 2) SetTextureFilterMode(1);
    DrawFrame(image, x, y, frame, Blending::Alpha);
}

void DrawImageFrameOpaque(int32_t image, int32_t x, int32_t y, int32_t frame) {
    DrawFrame(image, x, y, frame, Blending::Opaque);
}

void DrawImageRegion(int32_t image, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                     uint32_t srcWidth, uint32_t srcHeight, int32_t frame) {
    DrawRegion(image, x, y, srcX, srcY, srcWidth, srcHeight, frame, Blending::Alpha);
}

void DrawImageRegionOpaque(int32_t image, int32_t x, int32_t y, int32_t srcX, int32_t srcY,
                           uint32_t srcWidth, uint32_t srcHeight, int32_t frame) {
    DrawRegion(image, x, y, srcX, srcY, srcWidth, srcHeight, frame, Blending::Opaque);
}

void TileImageFrame(int32_t image, int32_t offsetX, int32_t offsetY, int32_t frame) {
    if (CurrentTextureFilterMode() == 2 && LookupImage(image)) SetTextureFilterMode(1);
    Tile(image, offsetX, offsetY, frame, Blending::Alpha);
}

void TileImageFrameOpaque(int32_t image, int32_t offsetX, int32_t offsetY, int32_t frame) {
    Tile(image, offsetX, offsetY, frame, Blending::Opaque);
}

void DrawImageWrapped(int32_t image, int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t frame) {
    if (!LookupImage(image)) return;
    if (dx == 0 && dy == 0) {
        DrawImageFrame(image, x, y, frame);
        return;
    }
    const int32_t W = GetImageWidth(image), H = GetImageHeight(image);
    if (W <= 0 || H <= 0) return;
    // Remainders instead of repeated steps: the same result for any shift, in constant time.
    if (dx < 0) dx += ((-static_cast<int64_t>(dx) + W - 1) / W) * W;
    if (dy < 0) dy += ((-static_cast<int64_t>(dy) + H - 1) / H) * H;
    if (dx > W) dx -= ((dx - 1) / W) * W;
    if (dy > H) dy -= ((dy - 1) / H) * H;
    const uint32_t uW = static_cast<uint32_t>(W), uH = static_cast<uint32_t>(H);
    const uint32_t udx = static_cast<uint32_t>(dx), udy = static_cast<uint32_t>(dy);
    if (dy == 0) {
        DrawImageRegion(image, x, y, W - dx, 0, udx + 1, uH, frame);
        DrawImageRegion(image, x + dx, y, 0, 0, uW - udx, uH, frame);
    } else if (dx == 0) {
        DrawImageRegion(image, x, y, 0, H - dy, uW, udy + 1, frame);
        DrawImageRegion(image, x, y + dy, 0, 0, uW, uH - udy, frame);
    } else {
        // The corner piece goes first: its extra column and row reach past the picture's edge and
        // must be covered by the exact pieces drawn after it, as in the one-axis cases.
        DrawImageRegion(image, x, y, W - dx, H - dy, udx + 1, udy + 1, frame);
        DrawImageRegion(image, x + dx, y, 0, H - dy, uW - udx, udy + 1, frame);
        DrawImageRegion(image, x, y + dy, W - dx, 0, udx + 1, uH - udy, frame);
        DrawImageRegion(image, x + dx, y + dy, 0, 0, uW - udx, uH - udy, frame);
    }
}
