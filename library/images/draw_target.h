// The current draw target inside the library: the buffer handles that name the screen, the
// handle of the target drawing goes to, and the steps that end an image's render.
#pragma once

#include <cstdint>

constexpr int32_t kBackBufferHandle = -1;
constexpr int32_t kFrontBufferHandle = static_cast<int32_t>(0xEFFFFFFFu);

inline bool IsScreenBuffer(int32_t handle) {
    return handle == kBackBufferHandle || handle == kFrontBufferHandle;
}

// The handle of the current draw target (0 before one was selected, -1 for the back buffer).
int32_t CurrentDrawTarget();
// Before an image is deleted: if it is the draw target, its render ends and the back buffer
// becomes the target.
void ForgetImageAsTarget(int32_t image);
// The device is being lost: an image's open render is finished (its backup keeps the picture) and
// the back buffer counts as the target again, without a device call.
void EndImageTargetForDeviceLoss();
// The images are being deleted: any render ends and no target is selected.
void ResetDrawTarget();
