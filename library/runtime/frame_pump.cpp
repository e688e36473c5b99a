// The per-frame pump: messages, the wait while minimised, device-loss recovery, input polling and
// opening the frame's scene. The window procedure runs inside the message draining, so the active
// and restore flags may change during a call.
#include <windows.h>

#include "ardelix/shell.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "graphics/draw2d.h"
#include "graphics/sprite_batch.h"
#include "runtime/lifecycle.h"
#include "shell/shell_state.h"

namespace {

// What PumpOneMessage reports.
constexpr int kNoMessage = 0;
constexpr int kMessageDispatched = 1;
constexpr int kQuitMessage = 2;

enum class Drain { Empty, Quit };

Drain DrainMessages() {
    int result;
    while ((result = PumpOneMessage()) == kMessageDispatched) {}
    return result == kQuitMessage ? Drain::Quit : Drain::Empty;
}

// A reset often fails while the desktop settles, so it is tried again, but each further try first
// waits for a message or for a delay that doubles up to a cap: a reset that never succeeds then
// costs no core, and the window stays responsive (a close still ends the frame at once).
constexpr DWORD kFirstRetryMilliseconds = 4;
constexpr DWORD kRetryCapMilliseconds = 250;

constexpr DWORD kMinimisedWaitMilliseconds = 100;

void WaitBeforeRetry(DWORD& delay) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, delay, QS_ALLINPUT);
    delay = delay * 2 < kRetryCapMilliseconds ? delay * 2 : kRetryCapMilliseconds;
}

// Returns 0 when the program must end (quit, device still lost, render image not re-created).
// One restore leaves one trace line however often its reset fails.
int RestoreLostDevice() {
    DWORD delay = kFirstRetryMilliseconds;
    bool traced = false;
    for (bool first = true;; first = false) {
        if (!first) WaitBeforeRetry(delay);
        if (DrainMessages() == Drain::Quit) return 0;
        GraphicsDeviceState& gd = GraphicsDevice();
        if (!gd.device) {  // nothing to restore without a device
            Shell().restorePending = false;
            return 1;
        }
        const HRESULT state = gd.device->TestCooperativeLevel();
        if (state == D3DERR_DEVICELOST)
            return 0;  // restorePending stays: the next frame tries again
        if (state == D3DERR_DEVICENOTRESET) {
            // A scene left open would make Reset fail; the reset device has no scene either way.
            if (gd.sceneOpen) {
                FlushSpriteBatch();  // releases its texture too, which may be a render texture
                gd.device->EndScene();
                gd.sceneOpen = false;
            }
            const HRESULT reset = gd.device->Reset(&gd.presentParameters);
            if (FAILED(reset)) {
                if (!traced) TraceFailedCall("Reset", reset, "PumpFrame");
                traced = true;
                continue;
            }
        } else if (state != D3D_OK) {
            if (!traced) TraceFailedCall("TestCooperativeLevel", state, "PumpFrame");
            traced = true;
            continue;
        }
        if (!RestoreDeviceObjects()) return 0;
        EnsureSceneBegun();
        Shell().restorePending = false;
        return 1;
    }
}

}  // namespace

int PumpOneMessage() {
    MSG& msg = Shell().message;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) != 1) return kNoMessage;
    if (GetMessageA(&msg, nullptr, 0, 0) == 0) return kQuitMessage;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return kMessageDispatched;
}

int PumpFrame() {
    ShellState& shell = Shell();
    shell.frameCounter += 1;
    if (DrainMessages() == Drain::Quit) return 0;
    // Minimised: the frame waits for the restore, sleeping until a message comes (or a tenth of
    // a second passes) rather than spinning a core on an empty queue.
    while (!shell.activeFlag) {
        shell.restorePending = true;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kMinimisedWaitMilliseconds, QS_ALLINPUT);
        if (DrainMessages() == Drain::Quit) return 0;
    }
    // A loss Present saw with the window still there: device objects are let go as a minimise
    // lets them go (unless a minimise already did), and the device is restored below.
    GraphicsDeviceState& gd = GraphicsDevice();
    if (gd.presentLost) {
        gd.presentLost = false;
        if (!shell.restorePending) InvalidateDeviceObjects();
        shell.restorePending = true;
    }
    if (shell.restorePending) return RestoreLostDevice();
    UpdateSubsystems();
    EnsureSceneBegun();
    return 1;
}
