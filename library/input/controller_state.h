// The game controllers as recorded for the queries: per enumerated slot, whether a device was
// opened, its DirectInput device type and instance name, and its last joystick state (laid out
// as DirectInput's 272-byte extended joystick state). Plain data that tests fill directly.
#pragma once

#include <cstdint>

constexpr int32_t kMaxControllers = 100;
constexpr int32_t kControllerNameSize = 260;

struct JoystickState {
    int32_t axisX;  // 0..65535 in the default range
    int32_t axisY;
    int32_t axisZ;
    int32_t rotationX;
    int32_t rotationY;
    int32_t rotationZ;
    int32_t sliders[2];
    uint32_t povs[4];        // hundredths of a degree, 0xFFFFFFFF centred
    uint8_t buttons[128];    // bit 0x80 set while held
    int32_t motionAxes[24];  // velocity, acceleration and force axes; not used by the queries
};
static_assert(sizeof(JoystickState) == 272,
              "must match the DirectInput joystick state it is read into");

struct ControllerSlot {
    bool hasDevice;       // false: enumerated but not attached, so never read
    uint32_t deviceType;  // DirectInput dwDevType; its low byte is the kind
    char instanceName[kControllerNameSize];
    JoystickState state;
};

struct ControllerTable {
    int32_t count;  // enumerated slots, 0..kMaxControllers
    ControllerSlot slots[kMaxControllers];
    bool releaseLatch;  // shared by every ControllerClicked button and index
};

// The process-wide table.
ControllerTable& Controllers();

// The slot at index when it is enumerated and has a device, else null.
const ControllerSlot* FindOpenController(const ControllerTable& table, int32_t index);
