// Image records and the image registry (see image_record.h). Records own their textures and
// attachment, so deleting a record or the registry releases every Direct3D object an image holds.
#include "images/image_record.h"

#include "core/failure_trace.h"

namespace {
// Holds the one registry behind every image handle. Lookup and storing go through it and answer
// null or 0 while it does not exist, so callers need no separate check for setup. The texture
// helpers below do not use it; they turn Direct3D failures into a zero size or null after tracing
// them.
std::unique_ptr<ImageRegistry> imageRegistry;
}

ImageRecord::ImageRecord(uint32_t frames) : frameCount(frames), textures(frames) {}

// The render attachment goes before the textures its surface belongs to.
ImageRecord::~ImageRecord() {
    renderTarget.reset();
}

IDirect3DTexture9* ImageRecord::SlotTexture(int64_t slot) const {
    if (slot < 0 || slot >= static_cast<int64_t>(textures.size())) return nullptr;
    return textures[static_cast<size_t>(slot)].Get();
}

IDirect3DTexture9* ImageRecord::DrawTexture(int32_t frame) const {
    // Added in 64 bits so that a large first frame cannot overflow before the range check. With
    // firstFrame 4, frame 0 is slot 4 and frame -1 is slot 3.
    return SlotTexture(int64_t{firstFrame} + frame);
}

ImageRegistry* Images() {
    return imageRegistry.get();
}

ImageRecord* LookupImage(int32_t handle) {
    return imageRegistry ? imageRegistry->images.Lookup(handle) : nullptr;
}

int32_t StoreImage(std::unique_ptr<ImageRecord> record) {
    // Without a registry the record is destroyed on return, along with its textures.
    return imageRegistry ? imageRegistry->images.Add(std::move(record)) : 0;
}

// Reads the draw size, so width and height must be set before the call: 64 x 48 gives (32, 24).
void ApplyCreationHandle(ImageRecord& record) {
    const bool centre = imageRegistry && imageRegistry->autoCentre;
    record.handleX = centre ? record.width / 2.0f : 0.0f;
    record.handleY = centre ? record.height / 2.0f : 0.0f;
}

void TextureLevelSize(IDirect3DTexture9* texture, uint32_t* width, uint32_t* height,
                      const char* function) {
    *width = 0;
    *height = 0;
    D3DSURFACE_DESC desc;
    if (!texture) return;
    const HRESULT result = texture->GetLevelDesc(0, &desc);
    if (FAILED(result)) {
        TraceFailedCall("GetLevelDesc", result, function);
        return;
    }
    *width = desc.Width;
    *height = desc.Height;
}

IDirect3DSurface9* TextureSurface(IDirect3DTexture9* texture, const char* function) {
    IDirect3DSurface9* surface = nullptr;
    if (!texture) return nullptr;
    // GetSurfaceLevel adds a reference, which passes to the caller.
    const HRESULT result = texture->GetSurfaceLevel(0, &surface);
    if (FAILED(result)) {
        TraceFailedCall("GetSurfaceLevel", result, function);
        return nullptr;
    }
    return surface;
}

void CreateImageStore() {
    imageRegistry = std::make_unique<ImageRegistry>();
}

void DestroyImageStore() {
    // Record pointers obtained from LookupImage are dangling after this.
    imageRegistry.reset();
}
