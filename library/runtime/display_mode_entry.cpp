// Entering a display mode, in the order the lifecycle needs: the window, the previous mode's
// shutdown, the device, every subsystem the device carries, one pumped frame, then the 2D or 3D
// states with one cleared frame shown.
#include "ardelix/graphics.h"
#include "ardelix/shell.h"
#include "graphics/graphics_lifecycle.h"
#include "runtime/lifecycle.h"
#include "shell/shell_state.h"

namespace {

bool EnterDisplayMode(int width, int height, int depth, int mode, unsigned char resizable) {
    ConnectWindowEvents();
    if (mode != kFullScreenMode && mode != kWindowedMode)
        FailWithRuntimeError("Could not set graphic mode");
    const bool windowed = mode != kFullScreenMode;
    CreateDXWindow(width, height, mode, resizable);
    ShutdownDevices();
    if (FAILED(CreateGraphicsDevice(Shell().window, static_cast<uint32_t>(width),
                                    static_cast<uint32_t>(height), depth, windowed))) {
        return false;
    }
    StartDisplayModeSubsystems();
    PumpFrame();
    return true;
}

}  // namespace

EngineString DisplayModeFailureText(int width, int height, int depth) {
    return EngineString(
               "Could not set graphic mode. This app requires a video card capable to enter ") +
           IntToString(width) + "x" + IntToString(height) + " " + IntToString(depth) +
           " mode. Make also sure you have DirectX9.0 correctly installed.";
}

bool InitDisplay3D(int width, int height, int depth, int mode, unsigned char resizable) {
    if (!EnterDisplayMode(width, height, depth, mode, resizable))
        FailWithRuntimeError("Could not set graphic mode");
    PrepareScene3D();
    return true;
}

bool InitDisplay2D(int width, int height, int depth, int mode, unsigned char resizable) {
    if (!EnterDisplayMode(width, height, depth, mode, resizable))
        FailWithRuntimeError(DisplayModeFailureText(width, height, depth));
    PrepareScene2D();
    return true;
}
