// The mouse as recorded for the queries: the message position, the last DirectInput reading
// (laid out as the 20-byte DirectInput mouse state), the button bits, the wheel total and the
// click latch. Plain data, so tests can inject readings without a device.
#pragma once

#include <cstdint>

struct MouseReading {
    int32_t deltaX;
    int32_t deltaY;
    int32_t deltaWheel;
    uint8_t buttons[8];  // bit 0x80 set while held
};
static_assert(sizeof(MouseReading) == 20, "must match the DirectInput mouse state it is read into");

struct MouseTracker {
    int32_t messageX;
    int32_t messageY;
    MouseReading reading;
    uint32_t buttonBits;  // bit i = button i held
    int32_t wheelTotal;
    bool releaseLatch;  // shared by every MouseClicked mask
};

// The process-wide mouse.
MouseTracker& Mouse();

// Takes one frame's reading: stores it, adds its wheel delta to the total (wrapping like the
// 32-bit counter it is) and rebuilds the button bits from the button bytes.
void ApplyMouseReading(MouseTracker& mouse, const MouseReading& reading);

// The release detector shared by MouseClicked and ControllerClicked: held with a clear latch sets
// it (false); not held with a set latch clears it (true); anything else is false.
bool UpdateReleaseLatch(bool& latch, bool held);
