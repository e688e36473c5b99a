// The lifecycle table: for each phase, the ordered rows of what every subsystem does. A subsystem
// joins by exposing its steps (Start…, Stop…, Release…DeviceObjects, Restore…DeviceObjects,
// Update…) in its <subsystem>_lifecycle.h and adding one row to each phase it takes part in.
#include "shell/lifecycle.h"

#include "ardelix/graphics.h"
#include "ardelix/movies.h"
#include "ardelix/scene3d.h"
#include "ardelix/time.h"
#include "core/lifecycle_step.h"
#include "files/files_lifecycle.h"
#include "graphics/graphics_lifecycle.h"
#include "graphics/state_cache.h"
#include "images/images_lifecycle.h"
#include "input/input_lifecycle.h"
#include "net/net_lifecycle.h"
#include "media/sound_lifecycle.h"
#include "scene3d/scene3d_lifecycle.h"
#include "shell/debug_log.h"
#include "shell/shell_state.h"
#include "shell/window_events.h"

namespace {

using ardelix::LifecycleStep;
using ardelix::Lifetime;

// Process start: before the program's entry runs.
constexpr LifecycleStep kProcessStartSteps[] = {
    {"keyboard", Lifetime::Process, [] { return StartKeyboard(), true; }},
};

// Process end, after the program's entry returned (or from the fatal-error path).
constexpr LifecycleStep kProcessStopSteps[] = {
    // A session the program left open is closed before the devices go.
    {"network session", Lifetime::Process, StopNetwork},
    {"display mode", Lifetime::Process, [] { return ShutdownDevices(), true; }},
    {"window", Lifetime::Process, [] { return DestroyDXWindow(), true; }},
};

// A display mode's device exists.
constexpr LifecycleStep kStartSteps[] = {
    {"fonts", Lifetime::DisplayMode, [] { return StartFonts(), true; }},
    {"banks", Lifetime::DisplayMode, StartBanks},
    {"stream table", Lifetime::DisplayMode, StartStreamTable},
    {"images", Lifetime::DisplayMode, [] { return StartImages(), true; }},
    {"state machines", Lifetime::DisplayMode, StartStateMachines},
    // Needs the main window (DirectSound's cooperative level); never stops start-up.
    {"sound", Lifetime::DisplayMode, [] { return StartSoundSystem(), true; }},
    {"draw target", Lifetime::DisplayMode, [] { return StartDrawTarget(), true; }},
    {"input", Lifetime::DisplayMode,
     [] { return StartInput(Shell().window, ShellInstance()), true; }},
    {"frame timer", Lifetime::DisplayMode, [] { return AppTimer(0), true; }},
};

// ShutdownDevices: everything the display mode made, the device last but for the debug log.
constexpr LifecycleStep kStopSteps[] = {
    // Before the images: a queued sprite holds a reference on its texture.
    {"sprite batch", Lifetime::DisplayMode, [] { return StopSpriteBatch(), true; }},
    // While the device still exists: forget lights, cameras and the transparent queue and bring
    // the cached states back to their defaults (nothing when no entity was ever made).
    {"3D scene reset", Lifetime::DisplayMode, [] { return ResetScene3D(), true; }},
    // Movies delete their images and close their AVI streams while the device and COM are up.
    {"movies", Lifetime::DisplayMode, [] { return ReleaseAllMovies(), true; }},
    {"display modes", Lifetime::DisplayMode, [] { return StopDisplayModeList(), true; }},
    {"3D entities", Lifetime::DisplayMode, [] { return StopScene3D(), true; }},
    {"terrains", Lifetime::DisplayMode, [] { return StopTerrains(), true; }},
    {"fonts", Lifetime::DisplayMode, [] { return StopFonts(), true; }},
    {"banks", Lifetime::DisplayMode, StopBanks},
    // Open files are closed, then temporary ones deleted.
    {"stream table", Lifetime::DisplayMode, StopStreamTable},
    {"images", Lifetime::DisplayMode, [] { return StopImages(), true; }},
    {"state machines", Lifetime::DisplayMode, StopStateMachines},
    // Sound buffers and MP3 graphs before the COM that made the graphs is uninitialised.
    {"sound", Lifetime::DisplayMode, [] { return StopSoundSystem(), true; }},
    {"input", Lifetime::DisplayMode, [] { return StopInput(), true; }},
    // The device, Direct3D, then COM: nothing COM-made may outlive it.
    {"graphics device", Lifetime::DisplayMode, [] { return StopGraphicsDevice(), true; }},
    {"debug log", Lifetime::DisplayMode, [] { return StopDebugLog(), true; }},
};

// The window was minimised: what a lost device would destroy is let go first.
constexpr LifecycleStep kDeviceLostSteps[] = {
    // Queued sprites reach their target (a render image's backup then holds them) and let go of
    // their texture, which may be a render texture that must not outlive the device's reset.
    {"sprite batch", Lifetime::DeviceObjects,
     [] { return ReleaseSpriteBatchDeviceObjects(), true; }},
    {"render images", Lifetime::DeviceObjects,
     [] { return ReleaseRenderImageDeviceObjects(), true; }},
    {"fonts", Lifetime::DeviceObjects, [] { return ReleaseFontDeviceObjects(), true; }},
    {"camera transforms", Lifetime::DeviceObjects,
     [] { return ReleaseScene3DDeviceObjects(), true; }},
};

// The device is usable again.
constexpr LifecycleStep kDeviceRestoredSteps[] = {
    {"render images", Lifetime::DeviceObjects, RestoreRenderImageDeviceObjects},
    {"fonts", Lifetime::DeviceObjects, [] { return RestoreFontDeviceObjects(), true; }},
    {"camera transforms", Lifetime::DeviceObjects, RestoreScene3DDeviceObjects},
    {"sampler states", Lifetime::DeviceObjects, [] { return ReapplySamplerStates(), true; }},
    {"stage states", Lifetime::DeviceObjects, [] { return ReapplyStageStates(), true; }},
    {"render states", Lifetime::DeviceObjects, [] { return ReapplyRenderStates(), true; }},
};

// Every pumped frame of a usable device.
constexpr LifecycleStep kFrameSteps[] = {
    // Sprites of a frame that was never presented are drawn before the next frame begins.
    {"sprite batch", Lifetime::DisplayMode, [] { return UpdateSpriteBatch(), true; }},
    {"input", Lifetime::DisplayMode, [] { return UpdateInput(), true; }},
    {"sound", Lifetime::DisplayMode, [] { return UpdateSounds(), true; }},
};

void OnMinimised() {
    RunLifecyclePhase(kDeviceLostSteps);
}

}  // namespace

void ConnectWindowEvents() {
    WindowEventHandlers handlers;
    handlers.keyDown = OnKeyDownMessage;
    handlers.keyUp = OnKeyUpMessage;
    handlers.mouseMove = OnMouseMoveMessage;
    handlers.minimised = OnMinimised;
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

void ReleaseDeviceObjects() {
    RunLifecyclePhase(kDeviceLostSteps);
}

bool RestoreDeviceObjects() {
    return RunLifecyclePhase(kDeviceRestoredSteps);
}

void UpdateSubsystems() {
    RunLifecyclePhase(kFrameSteps);
}
