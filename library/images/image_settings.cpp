// Per-image settings: draw size and scale, handle point, tint and alpha, the selected frame, and
// the registry's auto-centre flag. Sizes and handle points are floats, read back truncated.
#include "ardelix/images.h"
#include "images/image_record.h"
#include "images/buffer_surfaces.h"
#include "images/draw_target.h"
#include "images/render_target.h"

int32_t GetImageWidth(int32_t image) {
    const ImageRecord* record = LookupImage(image);
    // The cast drops the fraction: an image 5 wide scaled by 0.5 is stored as 2.5 and reads back
    // as 2. An unknown image also gives 0.
    return record ? static_cast<int32_t>(record->width) : 0;
}

int32_t GetImageHeight(int32_t image) {
    const ImageRecord* record = LookupImage(image);
    return record ? static_cast<int32_t>(record->height) : 0;
}

void SetImageSize(int32_t image, uint32_t width, uint32_t height) {
    ImageRecord* record = LookupImage(image);
    if (!record) return;
    record->width = static_cast<float>(width);
    record->height = static_cast<float>(height);
    // Scale is measured against the native size, so a native width of 64 set to 96 gives 1.5. A
    // native size of zero yields scale 0 instead of a division by zero.
    record->scaleX = record->nativeWidth != 0.0f ? record->width / record->nativeWidth : 0.0f;
    record->scaleY = record->nativeHeight != 0.0f ? record->height / record->nativeHeight : 0.0f;
}

void ScaleImageSize(int32_t image, float factorX, float factorY) {
    ImageRecord* record = LookupImage(image);
    if (!record) return;
    // Works on the current size, not the native one, so repeated calls compound: 64 scaled by 0.5
    // twice ends at 16.
    record->width *= factorX;
    record->height *= factorY;
    record->scaleX = factorX;
    record->scaleY = factorY;
}

void SetImageHandle(int32_t image, int32_t x, int32_t y) {
    ImageRecord* record = LookupImage(image);
    if (!record) return;
    record->handleX = static_cast<float>(x);
    record->handleY = static_cast<float>(y);
}

void CentreImageHandle(int32_t image) {
    ImageRecord* record = LookupImage(image);
    if (!record) return;
    // Uses the size at the time of the call; a later resize through this file's setters leaves the
    // handle where it was.
    record->handleX = record->width / 2.0f;
    record->handleY = record->height / 2.0f;
}

int32_t GetImageHandleX(int32_t image) {
    const ImageRecord* record = LookupImage(image);
    return record ? static_cast<int32_t>(record->handleX) : 0;
}

int32_t GetImageHandleY(int32_t image) {
    const ImageRecord* record = LookupImage(image);
    return record ? static_cast<int32_t>(record->handleY) : 0;
}

void SetAutoCentreHandles(uint8_t flag) {
    // Stores the flag only, moving no existing handle; without a registry the call does nothing.
    if (ImageRegistry* registry = Images()) registry->autoCentre = flag != 0;
}

void SetImageTint(int32_t image, int32_t red, int32_t green, int32_t blue) {
    ImageRecord* record = LookupImage(image);
    if (!record) return;
    // Replaces the low three bytes and keeps the alpha byte. Each channel is masked, not clamped:
    // 256 becomes 0 and -1 becomes 255.
    record->tint = (record->tint & 0xFF000000u) | (static_cast<uint32_t>(red) & 0xFF) << 16 |
                   (static_cast<uint32_t>(green) & 0xFF) << 8 |
                   (static_cast<uint32_t>(blue) & 0xFF);
}

void SetImageAlpha(int32_t image, int32_t alpha) {
    ImageRecord* record = LookupImage(image);
    if (!record) return;
    // Masked the same way, with the colour bytes kept.
    record->tint = (static_cast<uint32_t>(alpha) & 0xFF) << 24 | (record->tint & 0x00FFFFFFu);
}

int32_t SelectImageFrame(int32_t image, int32_t frame) {
    if (IsScreenBuffer(image)) return image;
    ImageRecord* record = LookupImage(image);
    // The negative test must precede the unsigned cast. With four frames, 0 to 3 pass; a refusal
    // returns 0 and leaves the selection unchanged.
    if (!record || frame < 0 || static_cast<uint32_t>(frame) >= record->frameCount) return 0;
    // A locked frame stays the one that gets unlocked.
    if (record->lockBits) return frame == record->currentFrame ? image : 0;
    record->currentFrame = frame;
    return image;
}
