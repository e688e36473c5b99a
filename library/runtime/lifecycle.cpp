// The lifecycle table: for each phase, the ordered rows of what every subsystem does. A subsystem
// joins by exposing its steps (Start…, Stop…, Invalidate…DeviceObjects, Restore…DeviceObjects,
// Update…) in its <subsystem>_lifecycle.h and adding one row to each phase it takes part in. Each
// phase says how long what its rows make lives.
#include "runtime/lifecycle.h"

#include "ardelix/graphics.h"
#include "ardelix/movies.h"
#include "ardelix/net.h"
#include "ardelix/scene3d.h"
#include "files/files_lifecycle.h"
#include "graphics/graphics_lifecycle.h"
#include "graphics/state_cache.h"
#include "images/images_lifecycle.h"
#include "input/input_lifecycle.h"
#include "media/sound_lifecycle.h"
#include "runtime/lifecycle_step.h"
#include "scene3d/scene3d_lifecycle.h"
#include "shell/debug_log.h"
#include "shell/window_events.h"

namespace {

using ardelix::CannotFail;
using ardelix::LifecycleStep;
using ardelix::RunLifecyclePhase;
using ardelix::RunRestorePhase;

// Process start, before the program's entry runs: what these make lives until the process ends.
constexpr LifecycleStep kProcessStartSteps[] = {
    {"keyboard", StartKeyboard},
};

// Process end, after the program's entry returned (or from the fatal-error path).
constexpr LifecycleStep kProcessStopSteps[] = {
    // A session the program left open is closed before the devices go.
    {"network session", ShutdownNetwork},
    {"display mode", ShutdownDevices},
    {"window", DestroyDXWindow},
};

// A display mode's device exists: what these make lives until ShutdownDevices or the next mode.
constexpr LifecycleStep kStartSteps[] = {
    {"fonts", StartFonts},
    {"banks", StartBanks},
    {"stream table", StartStreamTable},
    {"images", StartImages},
    {"state machines", StartStateMachines},
    // Needs the main window (DirectSound's cooperative level); never stops start-up.
    {"sound", StartSoundSystem},
    {"draw target", StartDrawTarget},
    {"input", StartInput},
    {"frame timer", StartAppTimer},
};

// ShutdownDevices: everything the display mode made, the device last but for the debug log.
constexpr LifecycleStep kStopSteps[] = {
    // Before the images: a queued sprite holds a reference on its texture.
    {"sprite batch", StopSpriteBatch},
    // While the device still exists: forget lights, cameras and the transparent queue and bring
    // the cached states back to their defaults (nothing when no entity was ever made).
    {"3D scene reset", ResetScene3D},
    // Movies delete their images and close their AVI streams while the device and COM are up.
    {"movies", ReleaseAllMovies},
    {"display modes", StopDisplayModeList},
    {"3D entities", StopScene3D},
    {"terrains", StopTerrains},
    {"fonts", StopFonts},
    {"banks", StopBanks},
    // Open files are closed, then temporary ones deleted.
    {"stream table", StopStreamTable},
    {"images", StopImages},
    {"state machines", StopStateMachines},
    // Sound buffers and MP3 graphs before the COM that made the graphs is uninitialised.
    {"sound", StopSoundSystem},
    {"input", StopInput},
    // The device, Direct3D, then COM: nothing COM-made may outlive it.
    {"graphics device", StopGraphicsDevice},
    {"debug log", StopDebugLog},
};

// The window was minimised: what a lost device would destroy is let go first. Default-pool
// objects live from here to the next restore.
constexpr LifecycleStep kDeviceLostSteps[] = {
    // Queued sprites reach their target (a render image's backup then holds them) and let go of
    // their texture, which may be a render texture that must not outlive the device's reset.
    {"sprite batch", InvalidateSpriteBatchDeviceObjects},
    {"render images", InvalidateRenderImageDeviceObjects},
    {"fonts", InvalidateFontDeviceObjects},
    {"camera transforms", InvalidateScene3DDeviceObjects},
};

// The device is usable again: the only phase whose rows may fail.
constexpr LifecycleStep kDeviceRestoredSteps[] = {
    // The mode's transforms first: the cameras' own go over them.
    {"mode transforms", RestoreGraphicsDeviceObjects},
    {"render images", RestoreRenderImageDeviceObjects},
    {"fonts", RestoreFontDeviceObjects},
    {"camera transforms", RestoreScene3DDeviceObjects},
    {"sampler states", ReapplySamplerStates},
    {"stage states", ReapplyStageStates},
    {"render states", ReapplyRenderStates},
};

// Every pumped frame of a usable device.
constexpr LifecycleStep kFrameSteps[] = {
    // Sprites of a frame that was never presented are drawn before the next frame begins.
    {"sprite batch", UpdateSpriteBatch},
    {"input", UpdateInput},
    {"sound", UpdateSounds},
};

// RunLifecyclePhase runs only rows that cannot fail.
static_assert(CannotFail(kProcessStartSteps) && CannotFail(kProcessStopSteps) &&
                  CannotFail(kStartSteps) && CannotFail(kStopSteps) &&
                  CannotFail(kDeviceLostSteps) && CannotFail(kFrameSteps),
              "only restore steps may fail");

}  // namespace

void ConnectWindowEvents() {
    WindowEventHandlers handlers;
    handlers.keyDown = OnKeyDownMessage;
    handlers.keyUp = OnKeyUpMessage;
    handlers.mouseMove = OnMouseMoveMessage;
    handlers.minimised = InvalidateDeviceObjects;
    handlers.teardown = StopProcess;
    SetWindowEventHandlers(handlers);
}

void StartProcess() {
    ConnectWindowEvents();
    RunLifecyclePhase(kProcessStartSteps);
}

void StopProcess() {
    RunLifecyclePhase(kProcessStopSteps);
}

void StartDisplayModeSubsystems() {
    RunLifecyclePhase(kStartSteps);
}

void ShutdownDevices() {
    RunLifecyclePhase(kStopSteps);
}

void InvalidateDeviceObjects() {
    RunLifecyclePhase(kDeviceLostSteps);
}

bool RestoreDeviceObjects() {
    return RunRestorePhase(kDeviceRestoredSteps, "PumpFrame");
}

void UpdateSubsystems() {
    RunLifecyclePhase(kFrameSteps);
}
