// Picture files and buffers: loading a file into a buffer (replacing an image frame, or drawn over
// a render image or the screen) and saving a buffer in the format its path's extension names.
#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "images/image_record.h"
#include "images/buffer_surfaces.h"
#include "images/draw_target.h"
#include "images/picture_header.h"
#include "images/render_target.h"

namespace {

// The first of .BMP, .DDS, .JPG, .PNG found anywhere in the upper-cased path decides.
bool FileFormatFor(const EngineString& path, D3DXIMAGE_FILEFORMAT* format) {
    const EngineString upper = UpperCase(path);
    const struct {
        const char* extension;
        D3DXIMAGE_FILEFORMAT format;
    } kFormats[] = {
        {".BMP", D3DXIFF_BMP}, {".DDS", D3DXIFF_DDS}, {".JPG", D3DXIFF_JPG}, {".PNG", D3DXIFF_PNG}};
    for (const auto& entry : kFormats) {
        if (FindSubstring(upper, EngineString(entry.extension), 0) != -1) {
            *format = entry.format;
            return true;
        }
    }
    return false;
}

// Draws the picture file stretched to width x height at (0, 0) of whatever target is open.
void DrawFileStretched(const EngineString& path, int32_t width, int32_t height) {
    const int32_t picture = LoadImageFile(path);
    if (picture == 0) return;
    SetImageHandle(picture, 0, 0);
    SetImageSize(picture, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    DrawImageFrame(picture, 0, 0, 0);
    DeleteImage(picture);
}

}  // namespace

void LoadFileIntoBuffer(int32_t buffer, const EngineString& path) {
    if (!D3DDevice()) return;
    if (IsScreenBuffer(buffer)) {
        DrawFileStretched(path, GetScreenWidth(), GetScreenHeight());
        if (buffer == kFrontBufferHandle) PresentFrame();
        return;
    }
    ImageRecord* record = LookupImage(buffer);
    if (!record) return;
    if (record->renderTarget) {
        const bool alreadyTarget = IsImageTargetActive() && CurrentDrawTarget() == buffer;
        if (!alreadyTarget) BeginImageRender(*record);
        DrawFileStretched(path, GetImageWidth(buffer), GetImageHeight(buffer));
        if (!alreadyTarget) EndImageRender(*record);
        return;
    }
    if (record->lockBits || !record->CurrentTexture() ||
        !PictureFileLoadable(path.c_str(), "LoadFileIntoBuffer"))
        return;
    // Made in the image texture format, so pixel access and collisions read it like every frame.
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result = D3DXCreateTextureFromFileExA(
        D3DDevice(), path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
        GraphicsDevice().textureFormat, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
        nullptr, &texture);
    if (FAILED(result)) {
        TraceFailedCall("D3DXCreateTextureFromFileExA", result, "LoadFileIntoBuffer", path.c_str());
        return;
    }
    record->textures[static_cast<size_t>(record->currentFrame)].Reset(texture);
}

void SaveBufferToFile(int32_t buffer, const EngineString& path) {
    constexpr const char* kFunction = "SaveBufferToFile";
    D3DXIMAGE_FILEFORMAT format;
    if (!FileFormatFor(path, &format)) {
        TraceFailure("no .BMP, .DDS, .JPG or .PNG in the path", kFunction, path.c_str());
        return;
    }
    const ComOwner<IDirect3DSurface9> surface(ReadableBufferSurface(buffer, kFunction));
    if (!surface) return;
    const HRESULT result =
        D3DXSaveSurfaceToFileA(path.c_str(), format, surface.Get(), nullptr, nullptr);
    if (FAILED(result)) TraceFailedCall("D3DXSaveSurfaceToFileA", result, kFunction, path.c_str());
}

void SaveImageFrame(int32_t image, const EngineString& path, int32_t frame) {
    const int32_t selected = SelectImageFrame(image, frame);
    if (selected != 0 && !IsScreenBuffer(selected)) SaveBufferToFile(selected, path);
}
