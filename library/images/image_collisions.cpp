// Collision tests on placed images: their boxes against each other or a rectangle, and the
// pixel-exact test that looks for a texel that is not fully transparent in both frames. The
// arithmetic is in collision_math.cpp; this file reads the images and their textures.
#include <cstring>
#include <string>

#include "ardelix/images.h"
#include "core/failure_trace.h"
#include "images/collision_math.h"
#include "images/image_record.h"
#include "images/pixel_formats.h"

namespace {

// Answers whether two placed images, or an image and a rectangle, touch. Each test looks its
// images up by handle and reports no hit when one is missing. The box tests turn position, handle
// point and draw size into whole-pixel boxes and leave the comparison to RectanglesIntersect. The
// pixel test first has PlanPixelOverlap work out which texels could meet, and locks the textures
// only if that plan is worth scanning. ScanPixelOverlap then asks the two locked readers about
// single texels, and the locks are released before the result is returned.
constexpr const char* kPixelTestFunction = "ImagePixelsOverlap";

struct Box {
    int32_t left, top, width, height;
};

// The right and bottom edges are truncated toward zero after the size is added, so a fractional
// size can round differently on either side of the origin: width 32.5 at left 10 ends at 42 and
// gives 32, but at left -40 it ends at -7 and gives 33.
Box PlacedBox(const ImageRecord& record, int32_t x, int32_t y) {
    const int32_t left = x - static_cast<int32_t>(record.handleX);
    const int32_t top = y - static_cast<int32_t>(record.handleY);
    const int32_t right = static_cast<int32_t>(static_cast<float>(left) + record.width);
    const int32_t bottom = static_cast<int32_t>(static_cast<float>(top) + record.height);
    return {left, top, right - left, bottom - top};
}

// A whole-level read lock of a frame texture, shared when both tests name the same texture.
struct TexelReader {
    // Points into the locked level, so it is valid only until the texture is unlocked. The reader
    // has no destructor that unlocks; whoever called Lock must do it.
    const BYTE* bits = nullptr;
    INT pitch = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t bytesPerPixel = 0;
    uint32_t width = 0, height = 0;

    // On success the texture stays locked for the caller to unlock; on failure no lock is held and
    // the fields keep their defaults.
    bool Lock(IDirect3DTexture9* texture, int32_t image) {
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT locked;
        HRESULT result = texture->GetLevelDesc(0, &desc);
        const char* call = "GetLevelDesc";
        if (SUCCEEDED(result)) {
            call = "LockRect";
            result = texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
        }
        if (FAILED(result)) {
            TraceFailedCall(call, result, kPixelTestFunction, std::to_string(image));
            return false;
        }
        bits = static_cast<const BYTE*>(locked.pBits);
        pitch = locked.Pitch;
        format = desc.Format;
        bytesPerPixel = BlockBytesPerPixel(desc.Format);
        width = desc.Width;
        height = desc.Height;
        return true;
    }

    bool Opaque(int32_t row, int32_t column) const {
        // A format without a per-pixel byte size counts as transparent everywhere, so it never
        // produces a hit.
        if (bytesPerPixel == 0) return false;
        // Cleared first because a texel narrower than four bytes fills only part of it.
        uint32_t raw = 0;
        // Rows are stepped by the pitch, which may be larger than the pixels of a row: with pitch
        // 256 and 4 bytes per pixel, row 2, column 3 starts at byte 524.
        std::memcpy(
            &raw,
            bits + static_cast<size_t>(row) * pitch + static_cast<size_t>(column) * bytesPerPixel,
            bytesPerPixel);
        return TexelAlpha(format, raw) != 0;
    }
};

}  // namespace

bool ImageBoxesOverlap(int32_t image1, int32_t x1, int32_t y1, int32_t image2, int32_t x2,
                       int32_t y2) {
    const ImageRecord* a = LookupImage(image1);
    const ImageRecord* b = LookupImage(image2);
    if (!a || !b) return false;
    const Box boxA = PlacedBox(*a, x1, y1), boxB = PlacedBox(*b, x2, y2);
    return RectanglesIntersect(boxA.left, boxA.top, boxA.width, boxA.height, boxB.left, boxB.top,
                               boxB.width, boxB.height);
}

bool ImageBoxOverlapsRect(int32_t image, int32_t x, int32_t y, int32_t rectX, int32_t rectY,
                          int32_t rectWidth, int32_t rectHeight) {
    const ImageRecord* a = LookupImage(image);
    if (!a) return false;
    const Box box = PlacedBox(*a, x, y);
    return RectanglesIntersect(box.left, box.top, box.width, box.height, rectX, rectY, rectWidth,
                               rectHeight);
}

bool ImagePixelsOverlap(int32_t image1, int32_t x1, int32_t y1, int32_t frame1, int32_t image2,
                        int32_t x2, int32_t y2, int32_t frame2) {
    const ImageRecord* a = LookupImage(image1);
    const ImageRecord* b = LookupImage(image2);
    if (!a || !b) return false;
    IDirect3DTexture9* textureA = a->DrawTexture(frame1);
    IDirect3DTexture9* textureB = b->DrawTexture(frame2);
    if (!textureA || !textureB) return false;

    PlacedFrame placedA{x1 - static_cast<int32_t>(a->handleX),
                        y1 - static_cast<int32_t>(a->handleY),
                        static_cast<int32_t>(a->width),
                        static_cast<int32_t>(a->height),
                        a->scaleX,
                        a->scaleY};
    PlacedFrame placedB{x2 - static_cast<int32_t>(b->handleX),
                        y2 - static_cast<int32_t>(b->handleY),
                        static_cast<int32_t>(b->width),
                        static_cast<int32_t>(b->height),
                        b->scaleX,
                        b->scaleY};
    uint32_t texWA, texHA, texWB, texHB;
    TextureLevelSize(textureA, &texWA, &texHA, kPixelTestFunction);
    TextureLevelSize(textureB, &texWB, &texHB, kPixelTestFunction);
    const PixelOverlapPlan plan =
        PlanPixelOverlap(placedA, static_cast<int32_t>(texWA), static_cast<int32_t>(texHA), placedB,
                         static_cast<int32_t>(texWB), static_cast<int32_t>(texHB));
    // Leaves before any lock is taken, so there is nothing to undo here.
    if (!plan.worthScanning) return false;

    TexelReader readerA, readerB;
    if (!readerA.Lock(textureA, image1)) return false;
    // The same image and frame can be tested against itself at two positions. A level that is
    // already locked cannot be locked again, so the second reader copies the first one's view.
    const bool shared = textureA == textureB;
    if (shared) {
        readerB = readerA;
    } else if (!readerB.Lock(textureB, image2)) {
        textureA->UnlockRect(0);
        return false;
    }
    // The scan counts rows and columns from the start of the planned area; the callbacks add each
    // frame's own texel offset.
    const bool hit = ScanPixelOverlap(
        plan, a->scaleX, a->scaleY, b->scaleX, b->scaleY,
        [&](int32_t row, int32_t column) {
            return readerA.Opaque(plan.texelsA.top + row, plan.texelsA.left + column);
        },
        [&](int32_t row, int32_t column) {
            return readerB.Opaque(plan.texelsB.top + row, plan.texelsB.left + column);
        });
    textureA->UnlockRect(0);
    // A shared texture was locked once and must be unlocked once.
    if (!shared) textureB->UnlockRect(0);
    return hit;
}
