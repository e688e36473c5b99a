// Screenshots: the back buffer saved under the first free numbered name made from a pattern
// (shot.jpg gives shot0000.jpg, shot0001.jpg ...), at screen size or scaled through a render image.
// Every call probes the file system again, so numbers freed by deleting files are reused.
#include <windows.h>

#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "images/numbered_name.h"

namespace {

// A file or a folder of that name takes the number.
EngineString FreeScreenshotName(const EngineString& pattern) {
    return FirstFreeNumberedName(pattern, [](const char* name) {
        return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
    });
}

}  // namespace

void SaveScreenshotNumbered(const EngineString& pattern) {
    const EngineString name = FreeScreenshotName(pattern);
    if (!name.IsEmpty()) SaveBufferToFile(BackBufferHandle(), name);
}

void SaveScreenshotScaled(const EngineString& pattern, uint32_t width, uint32_t height) {
    const int32_t canvas = CreateRenderImage(width, height);
    const int32_t screen = CreateImageFrames(static_cast<uint32_t>(GetScreenWidth()),
                                             static_cast<uint32_t>(GetScreenHeight()), 1);
    const EngineString name = FreeScreenshotName(pattern);
    if (canvas != 0 && screen != 0 && !name.IsEmpty()) {
        BlitBufferRect(0, 0, static_cast<uint32_t>(GetScreenWidth()),
                       static_cast<uint32_t>(GetScreenHeight()), 0, 0, BackBufferHandle(),
                       SelectImageFrame(screen, 0));
        SetImageHandle(screen, 0, 0);  // auto-centred handles would shift the copy
        SetImageSize(screen, width, height);
        SetDrawTarget(SelectImageFrame(canvas, 0));
        DrawImageFrameOpaque(screen, 0, 0, 0);
        SetDrawTarget(BackBufferHandle());
        SaveBufferToFile(SelectImageFrame(canvas, 0), name);
    }
    DeleteImage(screen);
    DeleteImage(canvas);
}
