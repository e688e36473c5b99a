// The image object behind an image handle: frames held in their own textures, draw size, handle
// point, texture extents, tint and the optional render-target attachment; plus the one image
// registry every image function looks its handle up in (null before device setup).
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/com_owner.h"
#include "core/registry.h"

// What makes an image a draw target: its render surface (level 0 of textures[0]), a system-memory
// copy of the last finished picture, and the D3DX object that renders into the surface.
struct RenderTargetAttachment {
    ComOwner<IDirect3DSurface9> surface;
    ComOwner<IDirect3DSurface9> backupSurface;
    ComOwner<ID3DXRenderToSurface> renderer;
};

struct ImageRecord {
    explicit ImageRecord(uint32_t frames);
    ImageRecord(const ImageRecord&) = delete;
    ImageRecord& operator=(const ImageRecord&) = delete;
    ~ImageRecord();

    int32_t firstFrame = 0;
    uint32_t frameCount = 0;
    int32_t currentFrame = 0;
    uint32_t tint = 0xFFFFFFFF;
    float width = 0.0f;
    float height = 0.0f;
    float nativeWidth = 0.0f;
    float nativeHeight = 0.0f;
    float handleX = 0.0f;
    float handleY = 0.0f;
    float uMax = 0.0f;
    float vMax = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::vector<ComOwner<IDirect3DTexture9>> textures;  // one per frame
    int32_t lockPitch = 0;
    void* lockBits = nullptr;
    uint32_t lockWidth = 0;  // size of the locked level, so pixel access can stay inside it
    uint32_t lockHeight = 0;
    uint32_t lockFormat =
        0;  // format of the locked level (a file loaded into a buffer keeps its own)
    std::unique_ptr<RenderTargetAttachment> renderTarget;

    // Texture of draw frame f (textures[firstFrame + f]); null when out of range or not created.
    IDirect3DTexture9* DrawTexture(int32_t frame) const;
    // Texture at an absolute slot (buffer operations); null when out of range or not created.
    IDirect3DTexture9* SlotTexture(int64_t slot) const;
    // textures[currentFrame], the frame buffer operations work on.
    IDirect3DTexture9* CurrentTexture() const { return SlotTexture(currentFrame); }
};

struct ImageRegistry {
    Registry<ImageRecord> images;
    bool autoCentre = false;
};

// Make and destroy the registry with every record in it (the lifecycle hooks wrap these).
void CreateImageStore();
void DestroyImageStore();

// The registry, or null before device setup and after shutdown.
ImageRegistry* Images();
// The live image a handle names, or null (no registry, 0, negative, too large, deleted).
ImageRecord* LookupImage(int32_t handle);
// Stores a finished record (first free slot) and returns its handle; 0 without a registry.
int32_t StoreImage(std::unique_ptr<ImageRecord> record);
// Handle point at creation: the centre of the draw size when auto-centring is on, else (0, 0).
void ApplyCreationHandle(ImageRecord& record);
// Copies a block of blockWidth x blockHeight pixels of the texture format (first row on top) to
// the top-left of frame slot `frame`, row by row; what the texture cannot hold is left out, and
// nothing is read beyond the block. WriteImagePixels is this with the image's native size.
void WriteImagePixelBlock(int32_t image, const void* data, uint32_t blockWidth,
                          uint32_t blockHeight, int32_t frame);
// Size of a texture's level 0 (0 x 0 for null, or when the texture cannot describe it; that
// failure is traced for the library function named).
void TextureLevelSize(IDirect3DTexture9* texture, uint32_t* width, uint32_t* height,
                      const char* function);

// Level 0 of a texture (to be released by the caller), or null; a failure is traced for function.
IDirect3DSurface9* TextureSurface(IDirect3DTexture9* texture, const char* function);
