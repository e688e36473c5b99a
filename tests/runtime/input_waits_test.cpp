// The waits that run frames: on a real window and device, with key-down messages posted by a
// timer while the wait is running and mouse/controller readings from scripted devices.
#include <gtest/gtest.h>

#include <cstring>

#include "ardelix.h"
#include "input/controller_state.h"
#include "input/direct_input.h"
#include "input/keyboard_state.h"
#include "input/mouse_state.h"
#include "shell/shell_state.h"
#include "input/scripted_device.h"
#include "support/display_mode_fixture.h"

namespace {

WPARAM pendingKey = 0;

// Fires from message dispatch inside a PumpFrame of the wait: the key arrives only after the
// wait has already run frames.
void CALLBACK PostPendingKey(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostMessageA(Shell().window, WM_KEYDOWN, pendingKey, 0);
}

class InputWaitsTest : public DisplayModeSuite<160, 120, DisplayKind::TwoD> {
protected:
    void SetUp() override { ClearKeyState(); }
};

TEST_F(InputWaitsTest, WaitForKeyPressReturnsTheNextKeyUnmappedAndForgetsEarlierOnes) {
    RecordKeyDown(Keyboard(), 'B');  // queued before the wait: cleared, never returned
    pendingKey = 0x141;              // 'A' with bits above the low byte
    SetTimer(nullptr, 0, 100, PostPendingKey);
    EXPECT_EQ(WaitForKeyPress(), 'A') << "the low 8 bits of the key code, not the typed 'a'";
    EXPECT_EQ(ReadTypedChar(), 0) << "the wait took the entry";
}

TEST_F(InputWaitsTest, WaitForKeyPressKeepsWaitingAfterTheWindowIsClosed) {
    PostMessageA(Shell().window, WM_CLOSE, 0, 0);  // the next frames report quit
    pendingKey = KeyF2;
    SetTimer(nullptr, 0, 200, PostPendingKey);
    EXPECT_EQ(WaitForKeyPress(), KeyF2);
    // Later frames go on normally once the quit message has been taken.
    EXPECT_EQ(PumpFrame(), 1);
}

TEST_F(InputWaitsTest, WaitForMouseButtonRunsFramesUntilAButtonIsHeld) {
    ScriptedDevice mouse;
    IDirectInputDevice8A* realMouse = InputDevices().mouse;
    InputDevices().mouse = &mouse;
    Mouse().buttonBits = MouseLeft;  // held before the wait: cleared, not returned
    DIMOUSESTATE2 idle{}, pressed{};
    pressed.rgbButtons[1] = 0x80;
    pressed.rgbButtons[2] = 0x80;
    mouse.QueueRead(DI_OK, idle);
    mouse.QueueRead(DI_OK, idle);
    mouse.QueueRead(DI_OK, pressed);
    const int32_t buttons = WaitForMouseButton();
    InputDevices().mouse = realMouse;
    EXPECT_EQ(buttons, MouseRight | MouseMiddle);
    EXPECT_EQ(mouse.readCalls, 3);
}

TEST_F(InputWaitsTest, WaitForControllerButtonRunsFramesUntilAButtonIsHeld) {
    ScriptedDevice pad;
    ControllerTable& table = Controllers();
    ASSERT_EQ(table.count, 0) << "Wine enumerates no controllers";
    InputDevices().controllers[0] = &pad;
    table.slots[0].hasDevice = true;
    table.count = 1;
    DIJOYSTATE2 idle{}, pressed{};
    pressed.rgbButtons[6] = 0x80;
    pressed.rgbButtons[9] = 0x80;
    pad.QueueRead(DI_OK, idle);
    pad.QueueRead(DI_OK, idle);
    pad.QueueRead(DI_OK, pressed);
    const int32_t button = WaitForControllerButton(0);
    InputDevices().controllers[0] = nullptr;
    std::memset(&table, 0, sizeof table);
    EXPECT_EQ(button, 7);
    EXPECT_EQ(pad.pollCalls, 3);
}

}  // namespace
