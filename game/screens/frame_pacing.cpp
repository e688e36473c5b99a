// Frame pacing shared by the board and the quit screen: busy-waits on the frame-delta timer, so
// the loops run at most 60 frames per second without depending on the display's refresh.
#include "ardelix/time.h"
#include "screens/screens.h"

namespace {
// 1/60 s in single precision (0x3C888889).
constexpr float kFrameTime = 1.0f / 60.0f;
}  // namespace

void PaceFrame(float& accumulator) {
    while (accumulator < kFrameTime)
        accumulator += static_cast<float>(GetFrameDelta());
    accumulator = 0.0f;
}
