// The top of the library: the one place that knows every subsystem. It orders what they do when a
// process starts and ends, when a display mode is entered and left (ShutdownDevices), when the
// device is lost and restored, and on every frame; WinMain, the fatal-error path, the frame pump
// and the display-mode entry call only these.
#pragma once

#include "ardelix/strings.h"

// Process start (WinMain, before the program): the window's events are connected to their owners
// and the process-lifetime steps run.
void StartProcess();
// Process end (WinMain after the program, or the fatal-error path): every subsystem is stopped,
// the display mode's and the process's, and the window is destroyed.
void StopProcess();

// The window's key, pointer, minimise and fatal-error events go to their owners. Entering a
// display mode does this too, so programs driven by their own main (tests) get the same wiring.
void ConnectWindowEvents();

// A display mode's device exists: registries, the first draw target, input and the frame timer.
void StartDisplayModeSubsystems();

// The device is lost (window minimised): device objects are let go.
void InvalidateDeviceObjects();
// The device is usable again (after a Reset when one was needed): device objects are re-made and
// every cached state re-sent. False, with a trace line naming the row, when something could not be
// re-made.
bool RestoreDeviceObjects();

// Once per pumped frame, after the messages: input is read and the per-frame services run.
void UpdateSubsystems();

// The message InitDisplay2D fails with for a mode the device could not enter.
EngineString DisplayModeFailureText(int width, int height, int depth);
