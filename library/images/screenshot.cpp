// Screenshots: the back buffer saved under the first free numbered name made from a pattern
// (shot.jpg gives shot0000.jpg, shot0001.jpg ...), at screen size or scaled through a render image.
// Every call probes the file system again, so numbers freed by deleting files are reused.
#include <windows.h>

#include "ardelix/graphics.h"
#include "ardelix/images.h"
#include "core/failure_trace.h"
#include "images/numbered_name.h"

namespace {

// A file or a folder of that name takes the number. So does a name the probe could not look at
// (no access, the disk gone): its file may exist, and a screenshot must never overwrite one.
EngineString FreeScreenshotName(const EngineString& pattern, const char* function) {
    return FirstFreeNumberedName(pattern, [function](const char* name) {
        if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
        TraceFailedCall("GetFileAttributesA", ResultFromWin32(error), function, name);
        return true;
    });
}

}  // namespace

void SaveScreenshotNumbered(const EngineString& pattern) {
    const EngineString name = FreeScreenshotName(pattern, "SaveScreenshotNumbered");
    if (!name.IsEmpty()) SaveBufferToFile(BackBufferHandle(), name);
}

void SaveScreenshotScaled(const EngineString& pattern, uint32_t width, uint32_t height) {
    const int32_t canvas = CreateRenderImage(width, height);
    const int32_t screen = CreateImageFrames(static_cast<uint32_t>(GetScreenWidth()),
                                             static_cast<uint32_t>(GetScreenHeight()), 1);
    const EngineString name = FreeScreenshotName(pattern, "SaveScreenshotScaled");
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
