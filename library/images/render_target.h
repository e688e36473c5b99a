// Draw targets inside the library: render-image attachments and their scenes, the buffer a handle
// names as a surface, and the current draw target. Shared by drawing, pixel access, buffer files,
// screenshots and transfers.
#pragma once

#include <cstdint>

#include "images/image_record.h"

constexpr int32_t kBackBufferHandle = -1;
constexpr int32_t kFrontBufferHandle = static_cast<int32_t>(0xEFFFFFFFu);

inline bool IsScreenBuffer(int32_t handle) {
    return handle == kBackBufferHandle || handle == kFrontBufferHandle;
}

// Creates the render texture (w x h, A8R8G8B8, default pool), its renderer and system-memory
// backup, both cleared to transparent black. False (nothing attached) when any part fails.
bool AttachRenderTarget(ImageRecord& record, uint32_t width, uint32_t height);
// The copy's backup and render surface receive the source's last finished picture.
void CopyRenderPicture(const ImageRecord& source, ImageRecord& copy);

// The backup takes the render surface's current picture / the render surface takes the backup's.
void PullSurfaceToBackup(RenderTargetAttachment& rt);
void PushBackupToSurface(RenderTargetAttachment& rt);

// Opens the render image's own scene (closing the device's scene meanwhile) and closes it again,
// refreshing the backup with the finished picture.
void BeginImageRender(ImageRecord& record);
void EndImageRender(ImageRecord& record);

// A surface holding the buffer's picture, released by the caller; null for other handles.
// Screen buffers give a system-memory copy; images give level 0 of their selected frame.
IDirect3DSurface9* AcquireBufferSurface(int32_t buffer);

// A system-memory or managed surface with the buffer's picture, for reading and saving: render
// images give a copy of their render surface (which cannot be locked), other buffers as above.
IDirect3DSurface9* ReadableBufferSurface(int32_t buffer);

// The handle of the current draw target (0 before one was selected, -1 for the back buffer).
int32_t CurrentDrawTarget();
// Before an image is deleted: if it is the draw target, its render ends and the back buffer
// becomes the target.
void ForgetImageAsTarget(int32_t image);
