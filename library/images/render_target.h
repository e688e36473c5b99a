// Render images inside the library: attaching a render surface with its system-memory backup to
// an image, copying pictures between backup and surface, and opening and closing an image's scene.
// Failed device calls are traced under the library function named, or under these steps' own
// names where they run for many public functions.
#pragma once

#include <cstdint>

#include "images/image_record.h"

// Creates the render texture (w x h, A8R8G8B8, default pool), its renderer and system-memory
// backup, both cleared to transparent black. False (nothing attached) when any part fails.
bool AttachRenderTarget(ImageRecord& record, uint32_t width, uint32_t height, const char* function);
// The copy's backup and render surface receive the source's last finished picture.
void CopyRenderPicture(const ImageRecord& source, ImageRecord& copy, const char* function);

// The backup takes the render surface's current picture / the render surface takes the backup's.
void PullSurfaceToBackup(RenderTargetAttachment& rt);
void PushBackupToSurface(RenderTargetAttachment& rt);

// Opens the render image's own scene (closing the device's scene meanwhile) and closes it again,
// refreshing the backup with the finished picture.
void BeginImageRender(ImageRecord& record);
void EndImageRender(ImageRecord& record);
