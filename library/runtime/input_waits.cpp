// The input calls that run frames themselves until something arrives: a key, a mouse button or
// a controller button. They ignore PumpFrame's quit result on purpose, so they keep waiting after
// the window was closed.
#include "ardelix/input.h"
#include "ardelix/shell.h"
#include "input/controller_state.h"
#include "input/keyboard_state.h"

int32_t WaitForKeyPress() {
    ClearKeyState();
    uint8_t key = 0;
    while (!TakeQueuedKey(Keyboard(), &key))
        PumpFrame();
    return key;
}

int32_t WaitForMouseButton() {
    ClearMouseButtons();
    int32_t buttons = 0;
    while ((buttons = GetMouseButtons()) == 0)
        PumpFrame();
    return buttons;
}

int32_t WaitForControllerButton(int32_t index) {
    if (!FindOpenController(Controllers(), index)) return 0;
    int32_t button = 0;
    while ((button = GetControllerButton(index)) == 0)
        PumpFrame();
    return button;
}
