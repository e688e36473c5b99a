// Every way of making an image: from picture files or file images in memory (whole, or cut into a
// strip of equal frames), empty frames, copies, and deletion. A picture that cannot be read or
// decoded gives handle 0 and leaves no slot behind, so callers can test the result.
#include <algorithm>
#include <cstring>

#include "ardelix/images.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "images/image_record.h"
#include "images/picture_header.h"
#include "images/pixel_formats.h"
#include "images/buffer_surfaces.h"
#include "images/draw_target.h"
#include "images/render_target.h"

namespace {

D3DFORMAT ImageTextureFormat() {
    return GraphicsDevice().textureFormat;
}

IDirect3DTexture9* CreateFrameTexture(uint32_t width, uint32_t height) {
    IDirect3DTexture9* texture = nullptr;
    if (!D3DDevice() || width == 0 || height == 0) return nullptr;
    if (FAILED(D3DXCreateTexture(D3DDevice(), width, height, 1, 0, ImageTextureFormat(),
                                 D3DPOOL_MANAGED, &texture))) {
        return nullptr;
    }
    return texture;
}

// Sets level 0 to transparent black, so cells outside the sheet come out empty, not undefined.
void ClearTexture(IDirect3DTexture9* texture) {
    D3DLOCKED_RECT locked;
    D3DSURFACE_DESC desc;
    if (FAILED(texture->GetLevelDesc(0, &desc)) ||
        FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return;
    const uint32_t rowBytes = desc.Width * std::max<uint32_t>(1, BlockBytesPerPixel(desc.Format));
    for (uint32_t row = 0; row < desc.Height; ++row) {
        std::memset(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(row) * locked.Pitch, 0,
                    rowBytes);
    }
    texture->UnlockRect(0);
}

// A one-frame record for a loaded picture: sizes from the file, extents from the texture.
int32_t StoreLoadedPicture(IDirect3DTexture9* texture, const D3DXIMAGE_INFO& info) {
    uint32_t texWidth, texHeight;
    TextureLevelSize(texture, &texWidth, &texHeight);
    auto record = std::make_unique<ImageRecord>(1);
    record->textures[0].Reset(texture);
    if (texWidth == 0 || texHeight == 0) return 0;
    record->uMax = static_cast<float>(info.Width) / static_cast<float>(texWidth);
    record->vMax = static_cast<float>(info.Height) / static_cast<float>(texHeight);
    record->width = record->nativeWidth = static_cast<float>(info.Width);
    record->height = record->nativeHeight = static_cast<float>(info.Height);
    ApplyCreationHandle(*record);
    return StoreImage(std::move(record));
}

// Cuts frameCount cells of fw x fh from the sheet, left to right then top to bottom from cell 0.
// Takes over the sheet and releases it; a frame wider than the sheet gives 0.
int32_t CutStrip(IDirect3DTexture9* sheetTexture, const D3DXIMAGE_INFO& info, uint32_t fw,
                 uint32_t fh, int32_t first, uint32_t frameCount) {
    const ComOwner<IDirect3DTexture9> sheet(sheetTexture);
    if (fw > info.Width) return 0;  // not one whole frame per row
    const ComOwner<IDirect3DSurface9> sheetSurface(TextureSurface(sheet.Get()));
    uint32_t sheetWidth, sheetHeight;
    TextureLevelSize(sheet.Get(), &sheetWidth, &sheetHeight);
    const uint32_t perRow = info.Width / fw;
    auto record = std::make_unique<ImageRecord>(frameCount);
    bool complete = static_cast<bool>(sheetSurface);
    for (uint32_t i = 0; complete && i < frameCount; ++i) {
        IDirect3DTexture9* frame = CreateFrameTexture(fw, fh);
        if (!frame) {
            complete = false;
            break;
        }
        record->textures[i].Reset(frame);
        ClearTexture(frame);
        // The cell, cut to the sheet so that counts beyond what it holds give empty frames.
        const uint64_t left = uint64_t{fw} * (i % perRow), top = uint64_t{fh} * (i / perRow);
        if (left >= sheetWidth || top >= sheetHeight) continue;
        const RECT source = {static_cast<LONG>(left), static_cast<LONG>(top),
                             static_cast<LONG>(std::min<uint64_t>(left + fw, sheetWidth)),
                             static_cast<LONG>(std::min<uint64_t>(top + fh, sheetHeight))};
        const RECT target = {0, 0, source.right - source.left, source.bottom - source.top};
        const ComOwner<IDirect3DSurface9> frameSurface(TextureSurface(frame));
        if (frameSurface) {
            D3DXLoadSurfaceFromSurface(frameSurface.Get(), nullptr, &target, sheetSurface.Get(),
                                       nullptr, &source, D3DX_FILTER_NONE, 0);
        }
    }
    if (!complete) return 0;

    uint32_t texWidth, texHeight;
    TextureLevelSize(record->textures[0].Get(), &texWidth, &texHeight);
    record->uMax = static_cast<float>(fw) / static_cast<float>(texWidth);
    record->vMax = static_cast<float>(fh) / static_cast<float>(texHeight);
    record->width = record->nativeWidth = static_cast<float>(fw);
    record->height = record->nativeHeight = static_cast<float>(fh);
    record->firstFrame = first;
    ApplyCreationHandle(*record);
    return StoreImage(std::move(record));
}

bool StripArgumentsUsable(uint32_t fw, uint32_t fh, uint32_t frameCount) {
    return Images() && D3DDevice() && fw > 0 && fh > 0 && frameCount > 0;
}

}  // namespace

int32_t LoadImageFile(const EngineString& path) {
    if (!Images() || !D3DDevice()) return 0;
    if (!PictureFileLoadable(path.c_str())) {
        TraceFailure("cannot read a picture from the file", "LoadImageFile", path.c_str());
        return 0;
    }
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info = {};
    if (FAILED(D3DXCreateTextureFromFileExA(
            D3DDevice(), path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, ImageTextureFormat(),
            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_BOX, 0, &info, nullptr, &texture))) {
        return 0;
    }
    return StoreLoadedPicture(texture, info);
}

int32_t LoadImageMemory(const void* data, uint32_t size) {
    if (!Images() || !D3DDevice() || !PictureMemoryLoadable(data, size)) return 0;
    IDirect3DTexture9* texture = nullptr;
    D3DXIMAGE_INFO info = {};
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
            D3DDevice(), data, size, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, ImageTextureFormat(),
            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr, &texture))) {
        return 0;
    }
    return StoreLoadedPicture(texture, info);
}

int32_t LoadImageStripFile(const EngineString& path, uint32_t frameWidth, uint32_t frameHeight,
                           int32_t firstFrame, uint32_t frameCount) {
    if (!StripArgumentsUsable(frameWidth, frameHeight, frameCount) ||
        !PictureFileLoadable(path.c_str()))
        return 0;
    IDirect3DTexture9* sheet = nullptr;
    D3DXIMAGE_INFO info = {};
    if (FAILED(D3DXCreateTextureFromFileExA(D3DDevice(), path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT,
                                            D3DX_DEFAULT, 0, ImageTextureFormat(), D3DPOOL_MANAGED,
                                            D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr,
                                            &sheet))) {
        return 0;
    }
    return CutStrip(sheet, info, frameWidth, frameHeight, firstFrame, frameCount);
}

int32_t LoadImageStripMemory(const void* data, uint32_t size, uint32_t frameWidth,
                             uint32_t frameHeight, int32_t firstFrame, uint32_t frameCount) {
    if (!StripArgumentsUsable(frameWidth, frameHeight, frameCount) ||
        !PictureMemoryLoadable(data, size))
        return 0;
    IDirect3DTexture9* sheet = nullptr;
    D3DXIMAGE_INFO info = {};
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
            D3DDevice(), data, size, D3DX_DEFAULT, D3DX_DEFAULT, 0, 0, ImageTextureFormat(),
            D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr, &sheet))) {
        return 0;
    }
    return CutStrip(sheet, info, frameWidth, frameHeight, firstFrame, frameCount);
}

int32_t CreateImageFrames(uint32_t width, uint32_t height, uint32_t frameCount) {
    if (!Images() || !D3DDevice() || width == 0 || height == 0 || frameCount == 0) return 0;
    auto record = std::make_unique<ImageRecord>(frameCount);
    for (uint32_t i = 0; i < frameCount; ++i) {
        record->textures[i].Reset(CreateFrameTexture(width, height));
        if (!record->textures[i]) return 0;
    }
    uint32_t texWidth, texHeight;
    TextureLevelSize(record->textures[0].Get(), &texWidth, &texHeight);
    record->width = static_cast<float>(width);
    record->height = static_cast<float>(height);
    record->uMax = static_cast<float>(width) / static_cast<float>(texWidth);
    record->vMax = static_cast<float>(height) / static_cast<float>(texHeight);
    // The native size is the texture's: pixel blocks written into the frames have its row length.
    record->nativeWidth = static_cast<float>(texWidth);
    record->nativeHeight = static_cast<float>(texHeight);
    ApplyCreationHandle(*record);
    return StoreImage(std::move(record));
}

int32_t CreateRenderImage(uint32_t width, uint32_t height) {
    if (!Images() || !D3DDevice() || width == 0 || height == 0) return 0;
    auto record = std::make_unique<ImageRecord>(1);
    record->width = record->nativeWidth = static_cast<float>(width);
    record->height = record->nativeHeight = static_cast<float>(height);
    if (!AttachRenderTarget(*record, width, height)) return 0;
    ApplyCreationHandle(*record);
    return StoreImage(std::move(record));
}

int32_t DuplicateImage(int32_t image) {
    const ImageRecord* source = LookupImage(image);
    if (!source) return 0;
    auto copy = std::make_unique<ImageRecord>(source->frameCount);
    copy->width = source->width;
    copy->height = source->height;
    copy->nativeWidth = source->nativeWidth;
    copy->nativeHeight = source->nativeHeight;
    copy->firstFrame = source->firstFrame;
    copy->uMax = source->uMax;
    copy->vMax = source->vMax;
    copy->handleX = source->handleX;
    copy->handleY = source->handleY;
    copy->tint = source->tint;
    copy->scaleX = source->scaleX;
    copy->scaleY = source->scaleY;
    if (source->renderTarget) {
        // The copy gets its own render texture at the native size (the size the restore path
        // re-creates it with) and the source's last finished picture, copied texel for texel.
        if (!AttachRenderTarget(*copy, static_cast<uint32_t>(source->nativeWidth),
                                static_cast<uint32_t>(source->nativeHeight))) {
            return 0;
        }
        CopyRenderPicture(*source, *copy);
        return StoreImage(std::move(copy));
    }
    for (uint32_t i = 0; i < source->frameCount; ++i) {
        // Same texture size as the source, so the copied uMax and vMax still fit the picture.
        uint32_t texWidth, texHeight;
        TextureLevelSize(source->textures[i].Get(), &texWidth, &texHeight);
        if (texWidth == 0) continue;  // a frame the source never had stays empty in the copy
        IDirect3DTexture9* target = CreateFrameTexture(texWidth, texHeight);
        if (!target) return 0;
        copy->textures[i].Reset(target);
        const ComOwner<IDirect3DSurface9> from(TextureSurface(source->textures[i].Get()));
        const ComOwner<IDirect3DSurface9> to(TextureSurface(target));
        if (from && to)
            D3DXLoadSurfaceFromSurface(to.Get(), nullptr, nullptr, from.Get(), nullptr, nullptr,
                                       D3DX_FILTER_NONE, 0);
    }
    return StoreImage(std::move(copy));
}

void DeleteImage(int32_t image) {
    if (!Images()) return;
    ForgetImageAsTarget(image);
    Images()->images.Delete(image);
}
