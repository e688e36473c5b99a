// What the shell (window procedure, WinMain, device set-up, frame pump, shutdown) calls to feed
// and run the input subsystem. The key tables, the message mouse position, DirectInput, the mouse
// device and the game controllers are owned by library/input; the shell only forwards events.
#pragma once

#include <windows.h>

// Zeroes the held-key table and the key-down ring with both of its indices (start of WinMain).
void ResetKeyboardTables();

// Window procedure: WM_KEYDOWN (auto-repeats included), WM_KEYUP and WM_MOUSEMOVE.
void OnKeyDownMessage(WPARAM vk);
void OnKeyUpMessage(WPARAM vk);
void OnMouseMoveMessage(LPARAM lParam);

// Device set-up, once the device and viewport exist: centres the pointer in the viewport, opens
// DirectInput with the mouse, enumerates and opens the attached game controllers.
void StartInputDevices(HWND window, HINSTANCE instance);

// Frame pump, once per normal frame: reads the mouse (re-acquiring a lost device), adds the wheel
// delta to the total, rebuilds the button bits, then polls every opened controller.
void PollInputDevices();

// Device shutdown: unacquires and releases the mouse and controllers, then DirectInput itself.
void StopInputDevices();
