// DirectInput objects behind the mouse and controller readings: the interface, the mouse device,
// the controller instance table and devices. Only direct_input.cpp creates or releases them;
// tests may put stand-in devices here to drive the polling paths without hardware.
#pragma once

#include <windows.h>
#include <dinput.h>

#include "input/controller_state.h"

struct DirectInputDevices {
    IDirectInput8A* directInput;
    IDirectInputDevice8A* mouse;
    IDirectInputDevice8A* controllers[kMaxControllers];  // null when the slot was not attached
    DIDEVICEINSTANCEA instances[kMaxControllers];        // as enumerated, slot for slot
};

// The process-wide objects.
DirectInputDevices& InputDevices();

// Enumeration callback: copies the instance into the next slot of the instance table and its
// type and name into the controller table. Stops the enumeration once all slots are taken.
BOOL CALLBACK RecordControllerInstance(LPCDIDEVICEINSTANCEA instance, LPVOID context);
