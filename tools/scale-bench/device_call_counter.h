// Counts the calls a program makes on a Direct3D 9 device, for the scene benchmark: the device's
// table of methods is patched so that each call of a counted method adds one before going on to
// the device's own method. Only methods that drawing a mesh or a raw cube use are counted.
#pragma once

#include <d3d9.h>

#include <cstdint>

// Starts counting calls on device (and every device sharing its method table); once per process.
bool StartCountingDeviceCalls(IDirect3DDevice9* device);
// Counted calls since the start.
uint64_t DeviceCallCount();
