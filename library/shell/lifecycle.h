// The one ordered list of what every subsystem does at device start, at shutdown, when the window
// is minimised and when the device is restored. Each subsystem exposes its steps as plain functions
// (declared below, defined in their own modules); lifecycle.cpp calls them in the order the system
// needs, so adding a subsystem is one line in the right place of that file.
#pragma once

#include <windows.h>

#include "images/images_hooks.h"  // registries, draw target, render images and fonts
#include "input/input_hooks.h"    // key tables, DirectInput mouse and controllers

// --- Steps this file orders -------------------------------------------------------------------

// Device set-up after the Direct3D device exists: registries, default font, draw target, input,
// frame timer. Called by CreateGraphicsDevice.
void StartDeviceSubsystems(HWND window, HINSTANCE instance);
// ShutdownDevices (declared in ardelix/graphics.h) is defined in lifecycle.cpp as well.
// Window minimised: release what a lost device would destroy.
void ReleaseDeviceObjectsOnMinimise();
// Device usable again (after Reset when one was needed): re-create released objects and re-send
// every cached state. False when a render image could not be re-created.
bool RestoreDeviceObjects();

// --- Steps provided by the subsystems ----------------------------------------------------------

// Graphics (library/graphics): the device's own pieces of the teardown.
void FreeDisplayModeList();
void ReleaseGraphicsDevice();

// Debug log (library/shell/debug_log.cpp).
void CloseDebugLog();
