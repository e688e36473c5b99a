// Mouse queries over the recorded readings: message position, DirectInput deltas, buttons,
// wheel and the click latch. MoveMousePointer and WaitForMouseButton need the window and the
// frame pump and live in the Windows-only files.
#include "ardelix/input.h"
#include "input/mouse_state.h"

namespace {

MouseTracker mouseTracker{};

}  // namespace

MouseTracker& Mouse() {
    return mouseTracker;
}

void ApplyMouseReading(MouseTracker& mouse, const MouseReading& reading) {
    mouse.reading = reading;
    mouse.wheelTotal = static_cast<int32_t>(static_cast<uint32_t>(mouse.wheelTotal) +
                                            static_cast<uint32_t>(reading.deltaWheel));
    mouse.buttonBits = 0;
    for (int i = 0; i < 8; ++i) {
        if (reading.buttons[i] & 0x80) mouse.buttonBits |= 1u << i;
    }
}

bool UpdateReleaseLatch(bool& latch, bool held) {
    if (held && !latch) {
        latch = true;
        return false;
    }
    if (!held && latch) {
        latch = false;
        return true;
    }
    return false;
}

int32_t GetMouseX() {
    return mouseTracker.messageX;
}
int32_t GetMouseY() {
    return mouseTracker.messageY;
}
int32_t GetMouseDeltaX() {
    return mouseTracker.reading.deltaX;
}
int32_t GetMouseDeltaY() {
    return mouseTracker.reading.deltaY;
}
int32_t GetMouseDeltaWheel() {
    return mouseTracker.reading.deltaWheel;
}
int32_t GetMouseWheelTotal() {
    return mouseTracker.wheelTotal;
}
int32_t GetMouseButtons() {
    return static_cast<int32_t>(mouseTracker.buttonBits);
}

int32_t IsMouseDown(int32_t mask) {
    const uint32_t bits = static_cast<uint32_t>(mask);
    return (mouseTracker.buttonBits & bits) == bits ? 1 : 0;
}

bool MouseClicked(int32_t mask) {
    return UpdateReleaseLatch(mouseTracker.releaseLatch, IsMouseDown(mask) != 0);
}

void ClearMouseButtons() {
    mouseTracker.buttonBits = 0;
}
