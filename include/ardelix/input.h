/// \file
/// The declarations of \ref input.

/// \defgroup input Keyboard, mouse and controllers
/// Keyboard, mouse and game controllers as a program sees them.
/// Keys come from window messages (held table plus a ring of key-downs), the pointer position from
/// mouse-move messages, buttons/deltas/wheel and controllers from DirectInput, read once per frame
/// by PumpFrame. Every query only reads what the last frame recorded, except the Wait* calls, which
/// run frames themselves until the input they wait for arrives.
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

// ---- Keyboard (Windows virtual-key codes; only the low 8 bits of a key code are used) --------

/// Key codes the game uses.
enum : int32_t {
    KeyEnter = 13,
    KeyEscape = 27,
    KeyF1 = 112,
    KeyF2 = 113,
    KeyF12 = 123,
};

/// 1 while the key is held (since its last key-down message and not yet read by WasKeyHit), else 0.
int32_t IsKeyDown(int32_t key);
/// Like IsKeyDown, but clears the entry: a held key reports one hit per key-down message, that is
/// on the first press and on every auto-repeat.
int32_t WasKeyHit(int32_t key);
/// The next queued key-down as a Windows-1252 character for an Italian keyboard layout (Shift and
/// Alt as currently held); keys without a character come back as their key code; 0 when the
/// queue is empty.
uint8_t ReadTypedChar();
/// Forgets every held key and every queued key-down.
void ClearKeyState();
/// Clears the key state, runs frames until a key goes down and returns its key code (0..255).
int32_t WaitForKeyPress();

// ---- Mouse --------------------------------------------------------------------------------------

/// Mouse button bits: bit i is button i.
enum : int32_t {
    MouseLeft = 1,
    MouseRight = 2,
    MouseMiddle = 4,
};

/// Pointer position in client pixels from the last mouse-move message (or MoveMousePointer).
int32_t GetMouseX();
/// Pointer y in client pixels (see GetMouseX).
int32_t GetMouseY();
/// Movement and wheel delta of the last frame's DirectInput read (wheel: 120 per notch).
int32_t GetMouseDeltaX();
/// Vertical movement of the last frame.
int32_t GetMouseDeltaY();
/// Wheel movement of the last frame (120 per notch).
int32_t GetMouseDeltaWheel();
/// Sum of every wheel delta since start.
int32_t GetMouseWheelTotal();
/// Bit set of the buttons held at the last frame's read.
int32_t GetMouseButtons();
/// 1 when every button of mask is held (mask 0 gives 1), else 0.
int32_t IsMouseDown(int32_t mask);
/// Press/release detector with ONE latch shared by all masks: true on a frame where mask is not
/// held but the latch is set (which clears it); a held mask with a clear latch sets it and gives
/// false. Calls with different masks in one frame therefore interact.
bool MouseClicked(int32_t mask);
/// Puts the pointer at client pixel (x, y); GetMouseX/Y report it at once.
void MoveMousePointer(int32_t x, int32_t y);
/// Forgets the held buttons until the next frame's read.
void ClearMouseButtons();
/// Clears the buttons, runs frames until a button is held and returns the button bit set.
int32_t WaitForMouseButton();

// ---- Game controllers (index 0-based; buttons numbered 1..128) ------------------------------
// An index without an opened device (none enumerated, not attached, or outside the enumerated
// range) gives the empty name, kind 0, no buttons, centred axes 0.0 and hat 0.

/// Controller kinds.
enum : int32_t {
    ControllerNone = 0,
    ControllerGamepad = 1,
    ControllerOther = 2,  ///< joystick, wheel or flight stick
};

/// The controller's product name; empty without a device.
EngineString GetControllerName(int32_t index);
/// ControllerGamepad, ControllerOther or ControllerNone.
int32_t GetControllerKind(int32_t index);
/// 1 while button (1..128) is held, else 0.
int32_t IsControllerButtonDown(int32_t button, int32_t index);
/// The MouseClicked detector for a controller button, with its own latch shared by all
/// controller buttons and indexes.
bool ControllerClicked(int32_t button, int32_t index);
/// Number of the lowest held button, 0 when none is held.
int32_t GetControllerButton(int32_t index);
/// Runs frames until a button of the controller is held and returns its number; 0 at once when
/// the index has no device.
int32_t WaitForControllerButton(int32_t index);
/// Axis positions from -1.0 (0) to +1.0 (65535).
float GetControllerAxisX(int32_t index);
/// Y axis position from -1.0 to +1.0.
float GetControllerAxisY(int32_t index);
/// Z axis position from -1.0 to +1.0.
float GetControllerAxisZ(int32_t index);
/// Axis directions: -1 only at the very low end (0), +1 only at the very high end (65534, 65535),
/// otherwise 0.
float GetControllerDirX(int32_t index);
/// Y axis direction (see GetControllerDirX).
float GetControllerDirY(int32_t index);
/// Z axis direction (see GetControllerDirX).
float GetControllerDirZ(int32_t index);
/// First point-of-view hat in hundredths of a degree clockwise from north, 0xFFFFFFFF centred.
uint32_t GetControllerHat(int32_t index);
/// Reads every opened controller now (PumpFrame already does so once per frame).
void PollControllers();

/// @}
