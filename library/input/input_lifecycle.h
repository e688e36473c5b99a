// What the lifecycle table calls to feed and run the input subsystem. The key tables, the message
// mouse position, DirectInput, the mouse device and the game controllers are owned here; the
// window only hands its messages on.
#pragma once

#include <cstdint>

// Process start: zeroes the held-key table and the key-down ring with both of its indices.
void StartKeyboard();

// Window messages: WM_KEYDOWN (auto-repeats included), WM_KEYUP and WM_MOUSEMOVE's client position.
void OnKeyDownMessage(uint32_t virtualKey);
void OnKeyUpMessage(uint32_t virtualKey);
void OnMouseMoveMessage(int32_t x, int32_t y);

// Display mode entered, once the device and viewport exist: centres the pointer in the viewport,
// opens DirectInput for the main window with the mouse, enumerates and opens the attached game
// controllers. What it could not open is tried again by UpdateInput, ever less often.
void StartInput();

// Display mode entered: application time starts again from now (AppTimer's reset).
void StartAppTimer();

// Once per normal frame: tries again to open what StartInput could not, reads the mouse
// (re-acquiring a lost device), adds the wheel delta to the total, rebuilds the button bits, then
// polls every opened controller.
void UpdateInput();

// Shutdown: unacquires and releases the mouse and controllers, then DirectInput itself.
void StopInput();
