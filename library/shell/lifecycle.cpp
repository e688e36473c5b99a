// The order in which subsystems start, stop, let go of device objects on minimise and get them
// back on restore. Subsystems not listed yet slot in where the comments say; each is one line.
#include "shell/lifecycle.h"

#include "ardelix/graphics.h"
#include "ardelix/time.h"
#include "graphics/state_cache.h"

void StartDeviceSubsystems(HWND window, HINSTANCE instance) {
    CreateFontRegistry();
    // memory banks, then the stream table, go here
    CreateImageRegistry();
    // named state machines, then the sound system, go here
    SelectBackBufferTarget();
    StartInputDevices(window, instance);
    AppTimer(0);
}

void ShutdownDevices() {
    // ResetScene3D goes first (when the 3D scene exists), then ReleaseAllMovies.
    FreeDisplayModeList();
    // the entity registry is deleted here, before the fonts
    DeleteFontRegistry();
    // memory banks, then the stream table
    DeleteImageRegistry();
    // named state machines, then the sound channels
    StopInputDevices();
    ReleaseGraphicsDevice();  // device, Direct3D, then COM: nothing COM-made may outlive it
    CloseDebugLog();
}

void ReleaseDeviceObjectsOnMinimise() {
    ReleaseRenderImagesOnMinimise();
    ReleaseFontsOnMinimise();
    // cameras save their matrices here
}

bool RestoreDeviceObjects() {
    if (!RestoreRenderImages()) return false;
    RestoreFonts();
    // cameras put their saved matrices back here
    ReapplySamplerStates();
    ReapplyStageStates();
    ReapplyRenderStates();
    return true;
}
