// What the graphics subsystem gives the lifecycle table and the display-mode entry: creating the
// device for a mode, preparing the 2D or 3D states, and the device's own part of the teardown.
#pragma once

#include <windows.h>

#include <cstdint>

// COM, Direct3D 9, the formats, the display-mode list and the device, which receives every cached
// state at once. 0 on success, E_FAIL when Direct3D or the device cannot be created.
HRESULT CreateGraphicsDevice(HWND window, uint32_t width, uint32_t height, int32_t depth,
                             bool windowed);

// Transforms and cached states for 2D drawing / for a 3D scene, then one cleared frame shown.
void PrepareScene2D();
void PrepareScene3D();
// After a reset: the mode's world, view and projection, which the device forgot (cameras put
// theirs back afterwards). A camera made later starts from what the device holds.
void RestoreGraphicsDeviceObjects();

// Shutdown: the display-mode list is freed / the device, Direct3D and then COM are released.
void StopDisplayModeList();
void StopGraphicsDevice();

// The sprite batch: the pending run is drawn before the device is lost / once per frame (a frame
// that was never presented); at shutdown it is dropped with its texture reference.
void InvalidateSpriteBatchDeviceObjects();
void UpdateSpriteBatch();
void StopSpriteBatch();
