// Window-message side of the input subsystem: the window procedure forwards key and mouse-move
// messages here and WinMain clears the key tables before the program starts.
#include "input/input_hooks.h"

#include "ardelix/input.h"
#include "input/keyboard_state.h"
#include "input/mouse_state.h"

void ResetKeyboardTables() {
    ClearKeyState();
}

// Virtual-key codes fit in 8 bits; the table index is taken from the low byte so that no value
// of wParam can reach outside it. The ring keeps the code as received.
void OnKeyDownMessage(WPARAM vk) {
    RecordKeyDown(Keyboard(), static_cast<uint32_t>(vk));
}

void OnKeyUpMessage(WPARAM vk) {
    RecordKeyUp(Keyboard(), static_cast<uint32_t>(vk));
}

// Client coordinates as two unsigned 16-bit halves.
void OnMouseMoveMessage(LPARAM lParam) {
    MouseTracker& mouse = Mouse();
    mouse.messageX = static_cast<int32_t>(lParam & 0xFFFF);
    mouse.messageY = static_cast<int32_t>((lParam >> 16) & 0xFFFF);
}
