// The lifecycle table: for each phase, the ordered rows of what every subsystem does. A subsystem
// joins by exposing its steps (Start…, Stop…, Release…DeviceObjects, Restore…DeviceObjects,
// Update…) in its <subsystem>_lifecycle.h and adding one row to each phase it takes part in.
#include "shell/lifecycle.h"

#include "ardelix/graphics.h"
#include "ardelix/time.h"
#include "core/lifecycle_step.h"
#include "graphics/graphics_lifecycle.h"
#include "graphics/state_cache.h"
#include "images/images_lifecycle.h"
#include "input/input_lifecycle.h"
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
    {"display mode", Lifetime::Process, [] { return ShutdownDevices(), true; }},
    {"window", Lifetime::Process, [] { return DestroyDXWindow(), true; }},
};

// A display mode's device exists.
constexpr LifecycleStep kStartSteps[] = {
    {"fonts", Lifetime::DisplayMode, [] { return StartFonts(), true; }},
    {"images", Lifetime::DisplayMode, [] { return StartImages(), true; }},
    {"draw target", Lifetime::DisplayMode, [] { return StartDrawTarget(), true; }},
    {"input", Lifetime::DisplayMode,
     [] { return StartInput(Shell().window, ShellInstance()), true; }},
    {"frame timer", Lifetime::DisplayMode, [] { return AppTimer(0), true; }},
};

// ShutdownDevices: everything the display mode made, the device last but for the debug log.
constexpr LifecycleStep kStopSteps[] = {
    {"display modes", Lifetime::DisplayMode, [] { return StopDisplayModeList(), true; }},
    {"fonts", Lifetime::DisplayMode, [] { return StopFonts(), true; }},
    {"images", Lifetime::DisplayMode, [] { return StopImages(), true; }},
    {"input", Lifetime::DisplayMode, [] { return StopInput(), true; }},
    // The device, Direct3D, then COM: nothing COM-made may outlive it.
    {"graphics device", Lifetime::DisplayMode, [] { return StopGraphicsDevice(), true; }},
    {"debug log", Lifetime::DisplayMode, [] { return StopDebugLog(), true; }},
};

// The window was minimised: what a lost device would destroy is let go first.
constexpr LifecycleStep kDeviceLostSteps[] = {
    {"render images", Lifetime::DeviceObjects,
     [] { return ReleaseRenderImageDeviceObjects(), true; }},
    {"fonts", Lifetime::DeviceObjects, [] { return ReleaseFontDeviceObjects(), true; }},
};

// The device is usable again.
constexpr LifecycleStep kDeviceRestoredSteps[] = {
    {"render images", Lifetime::DeviceObjects, RestoreRenderImageDeviceObjects},
    {"fonts", Lifetime::DeviceObjects, [] { return RestoreFontDeviceObjects(), true; }},
    {"sampler states", Lifetime::DeviceObjects, [] { return ReapplySamplerStates(), true; }},
    {"stage states", Lifetime::DeviceObjects, [] { return ReapplyStageStates(), true; }},
    {"render states", Lifetime::DeviceObjects, [] { return ReapplyRenderStates(), true; }},
};

// Every pumped frame of a usable device.
constexpr LifecycleStep kFrameSteps[] = {
    {"input", Lifetime::DisplayMode, [] { return UpdateInput(), true; }},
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
