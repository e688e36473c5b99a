// Window-message side of the input subsystem: key and mouse-move messages handed on by the window,
// and the clearing of the key tables when a process starts.
#include "input/input_lifecycle.h"

#include "ardelix/input.h"
#include "input/keyboard_state.h"
#include "input/mouse_state.h"

void StartKeyboard() {
    ClearKeyState();
}

// Virtual-key codes fit in 8 bits; the table index is taken from the low byte so that no value
// can reach outside it. The ring keeps the code as received.
void OnKeyDownMessage(uint32_t virtualKey) {
    RecordKeyDown(Keyboard(), virtualKey);
}

void OnKeyUpMessage(uint32_t virtualKey) {
    RecordKeyUp(Keyboard(), virtualKey);
}

void OnMouseMoveMessage(int32_t x, int32_t y) {
    MouseTracker& mouse = Mouse();
    mouse.messageX = x;
    mouse.messageY = y;
}
