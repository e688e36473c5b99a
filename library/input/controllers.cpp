// Game-controller queries over the recorded joystick states: name, kind, buttons, click latch,
// axes, directions and hat. Every index without an opened device, including one outside the
// enumerated range, answers with the no-device values instead of reading a slot.
#include "ardelix/input.h"
#include "input/controller_state.h"
#include "input/mouse_state.h"

namespace {

constexpr uint32_t kTypeJoystick = 0x14;
constexpr uint32_t kTypeGamepad = 0x15;
constexpr uint32_t kTypeDriving = 0x16;
constexpr uint32_t kTypeFlight = 0x17;

ControllerTable controllerTable{};

bool ButtonHeld(const ControllerSlot& slot, int32_t button) {
    if (button < 1 || button > 128) return false;
    return (slot.state.buttons[button - 1] & 0x80) != 0;
}

// Full range -1.0 .. +1.0 around the midpoint 32767.5 of 0..65535.
float AxisPosition(int32_t axis) {
    return static_cast<float>((static_cast<double>(axis) - 32767.5) / 32767.5);
}

// Integer division toward zero: only the two ends of the range give a direction. 64-bit so that
// axis values of a device with another range cannot overflow.
float AxisDirection(int32_t axis) {
    return static_cast<float>((static_cast<int64_t>(axis) - 32767) / 32767);
}

// One axis of an open controller through the given conversion; 0.0 when no controller is there.
float ReadAxis(int32_t index, int32_t JoystickState::*axis, float (*convert)(int32_t)) {
    const ControllerSlot* slot = FindOpenController(controllerTable, index);
    return slot ? convert(slot->state.*axis) : 0.0f;
}

}  // namespace

ControllerTable& Controllers() {
    return controllerTable;
}

const ControllerSlot* FindOpenController(const ControllerTable& table, int32_t index) {
    if (index < 0 || index >= table.count || index >= kMaxControllers) return nullptr;
    const ControllerSlot& slot = table.slots[index];
    return slot.hasDevice ? &slot : nullptr;
}

EngineString GetControllerName(int32_t index) {
    const ControllerSlot* slot = FindOpenController(controllerTable, index);
    if (!slot) return EngineString();
    // The name comes from the driver; bound it by its field in case it lacks a terminator.
    int32_t length = 0;
    while (length < kControllerNameSize && slot->instanceName[length] != '\0')
        ++length;
    return EngineString(slot->instanceName, length);
}

int32_t GetControllerKind(int32_t index) {
    const ControllerSlot* slot = FindOpenController(controllerTable, index);
    if (!slot) return ControllerNone;
    switch (slot->deviceType & 0xFF) {
        case kTypeJoystick:
        case kTypeDriving:
        case kTypeFlight:
            return ControllerOther;
        case kTypeGamepad:
            return ControllerGamepad;
        default:
            return ControllerNone;
    }
}

int32_t IsControllerButtonDown(int32_t button, int32_t index) {
    const ControllerSlot* slot = FindOpenController(controllerTable, index);
    return slot && ButtonHeld(*slot, button) ? 1 : 0;
}

bool ControllerClicked(int32_t button, int32_t index) {
    const ControllerSlot* slot = FindOpenController(controllerTable, index);
    if (!slot) return false;
    return UpdateReleaseLatch(controllerTable.releaseLatch, ButtonHeld(*slot, button));
}

int32_t GetControllerButton(int32_t index) {
    const ControllerSlot* slot = FindOpenController(controllerTable, index);
    if (!slot) return 0;
    for (int32_t button = 1; button <= 128; ++button) {
        if (ButtonHeld(*slot, button)) return button;
    }
    return 0;
}

float GetControllerAxisX(int32_t index) {
    return ReadAxis(index, &JoystickState::axisX, AxisPosition);
}

float GetControllerAxisY(int32_t index) {
    return ReadAxis(index, &JoystickState::axisY, AxisPosition);
}

float GetControllerAxisZ(int32_t index) {
    return ReadAxis(index, &JoystickState::axisZ, AxisPosition);
}

float GetControllerDirX(int32_t index) {
    return ReadAxis(index, &JoystickState::axisX, AxisDirection);
}

float GetControllerDirY(int32_t index) {
    return ReadAxis(index, &JoystickState::axisY, AxisDirection);
}

float GetControllerDirZ(int32_t index) {
    return ReadAxis(index, &JoystickState::axisZ, AxisDirection);
}

uint32_t GetControllerHat(int32_t index) {
    const ControllerSlot* slot = FindOpenController(controllerTable, index);
    return slot ? slot->state.povs[0] : 0;
}
