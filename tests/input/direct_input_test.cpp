// The DirectInput paths with stand-in devices: the mouse read with its re-acquire loop, wheel
// total and button bits; controller polling; the enumeration callback; shutdown; and the real
// DirectInput of Wine (a mouse, no controllers) opened and closed on a plain window.
#include <gtest/gtest.h>

#include <cstring>

#include "ardelix/input.h"
#include "graphics/device_state.h"
#include "input/controller_state.h"
#include "input/direct_input.h"
#include "input/input_lifecycle.h"
#include "input/mouse_state.h"
#include "shell/shell_state.h"
#include "scripted_device.h"

namespace {

DIMOUSESTATE2 MouseState(LONG dx, LONG dy, LONG wheel, std::initializer_list<int> held) {
    DIMOUSESTATE2 state{};
    state.lX = dx;
    state.lY = dy;
    state.lZ = wheel;
    // Buttons are counted from 0 here: {0, 2} sets rgbButtons[0] and rgbButtons[2]. DirectInput
    // marks a pressed button with the high bit, 0x80.
    for (int b : held)
        state.rgbButtons[b] = 0x80;
    return state;
}

// Buttons are counted from 1 here, unlike in MouseState: {3, 5} sets rgbButtons[2] and
// rgbButtons[4], matching the numbers GetControllerButton reports. The hat value is in hundredths
// of a degree, so 9000 is 90 degrees.
DIJOYSTATE2 JoyState(LONG x, std::initializer_list<int> heldButtons) {
    DIJOYSTATE2 state{};
    state.lX = x;
    state.lY = state.lZ = 32767;
    state.rgdwPOV[0] = 9000;
    for (int b : heldButtons)
        state.rgbButtons[b - 1] = 0x80;
    return state;
}

class DirectInputTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Device pointers are dropped by zeroing, with no Release call, so a test that opens real
    // devices has to call StopInput itself.
    void Reset() {
        std::memset(&InputDevices(), 0, sizeof(DirectInputDevices));
        std::memset(&Controllers(), 0, sizeof(ControllerTable));
        Mouse() = MouseTracker{};
    }
    // Puts stand-in controllers into the slots; null leaves a slot unattached.
    void InstallControllers(std::initializer_list<ScriptedDevice*> devices) {
        int i = 0;
        for (ScriptedDevice* device : devices) {
            InputDevices().controllers[i] = device;
            Controllers().slots[i].hasDevice = device != nullptr;
            Controllers().slots[i].deviceType = 0x115;
            ++i;
        }
        // The count includes null slots: {nullptr, &pad} gives a count of 2 with the pad at index
        // 1.
        Controllers().count = i;
    }
};

TEST_F(DirectInputTest, MouseReadGivesDeltasButtonsAndAddsTheWheel) {
    ScriptedDevice mouse;
    InputDevices().mouse = &mouse;
    mouse.QueueRead(DI_OK, MouseState(3, -4, 120, {0, 2}));
    // The wheel delta belongs to one read while the total keeps growing: 120 after the first
    // frame, 120 + 240 = 360 after this one.
    mouse.QueueRead(DI_OK, MouseState(0, 0, 240, {}));
    UpdateInput();
    EXPECT_EQ(GetMouseDeltaX(), 3);
    EXPECT_EQ(GetMouseDeltaY(), -4);
    EXPECT_EQ(GetMouseDeltaWheel(), 120);
    EXPECT_EQ(GetMouseButtons(), MouseLeft | MouseMiddle);
    UpdateInput();
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(GetMouseWheelTotal(), 360);
    EXPECT_EQ(mouse.acquireCalls, 0) << "no re-acquire after a good read";
}

TEST_F(DirectInputTest, LostMouseIsReacquiredWhileInputIsLostThenReadAgain) {
    ScriptedDevice mouse;
    InputDevices().mouse = &mouse;
    mouse.QueueRead(DIERR_INPUTLOST, DIMOUSESTATE2{});
    mouse.QueueRead(DI_OK, MouseState(1, 1, 120, {1}));
    // The fourth result must stay unused. The loop takes two lost answers and ends on DI_OK, so a
    // fourth Acquire would show up as a count of 4.
    mouse.acquireResults = {DIERR_INPUTLOST, DIERR_INPUTLOST, DI_OK, DIERR_INPUTLOST};
    UpdateInput();
    EXPECT_EQ(mouse.acquireCalls, 3) << "stops at the first result other than input lost";
    // One read that reports the loss and one repeated after the device is acquired again.
    EXPECT_EQ(mouse.readCalls, 2);
    EXPECT_EQ(GetMouseButtons(), MouseRight);
    EXPECT_EQ(GetMouseWheelTotal(), 120);
}

TEST_F(DirectInputTest, FailedMouseReadCountsAsNoMovementAndNoButtons) {
    ScriptedDevice mouse;
    InputDevices().mouse = &mouse;
    mouse.QueueRead(DI_OK, MouseState(5, 5, 120, {0}));
    UpdateInput();
    ASSERT_EQ(GetMouseWheelTotal(), 120);
    // Pointer left the window: both reads fail. The last reading must not be applied again.
    mouse.QueueRead(DIERR_NOTACQUIRED, DIMOUSESTATE2{});
    mouse.QueueRead(DIERR_NOTACQUIRED, DIMOUSESTATE2{});
    // This is a different error from DIERR_INPUTLOST, so the re-acquire loop ends on it instead of
    // trying again.
    mouse.acquireResults = {DIERR_OTHERAPPHASPRIO};
    UpdateInput();
    // Applying the first reading a second time would give 240 here.
    EXPECT_EQ(GetMouseWheelTotal(), 120);
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(GetMouseDeltaX(), 0);
    EXPECT_EQ(GetMouseDeltaWheel(), 0);
}

TEST_F(DirectInputTest, AcquireThatNeverRecoversDoesNotHangTheFrame) {
    ScriptedDevice mouse;
    InputDevices().mouse = &mouse;
    // No read is queued, so GetDeviceState fails at once and the re-acquire loop is entered.
    mouse.acquireResults = std::deque<HRESULT>(1000, DIERR_INPUTLOST);
    UpdateInput();  // returns: the test would time out otherwise
    // A loop without a limit would end as well, on the DI_OK that follows the script, but only at
    // call 1001. Staying under 1000 shows that the loop has its own limit.
    EXPECT_LT(mouse.acquireCalls, 1000);
    EXPECT_EQ(GetMouseButtons(), 0);
}

TEST_F(DirectInputTest, WithoutAMouseDeviceTheButtonsAreClearedAndNothingIsRead) {
    // Leftovers from an earlier frame: the button bits must go, since no read can refresh them,
    // while the running wheel total must survive.
    Mouse().buttonBits = MouseLeft;
    Mouse().wheelTotal = 7;
    UpdateInput();
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(GetMouseWheelTotal(), 7);
}

TEST_F(DirectInputTest, ControllersArePolledAndReadIntoTheirOwnSlots) {
    ScriptedDevice pad;
    InstallControllers({nullptr, &pad});
    pad.QueueRead(DI_OK, JoyState(65535, {3, 5}));
    UpdateInput();
    EXPECT_EQ(pad.pollCalls, 1);
    // Buttons 3 and 5 are both held; the lower number is the one reported.
    EXPECT_EQ(GetControllerButton(1), 3);
    EXPECT_EQ(GetControllerAxisX(1), 1.0f);
    EXPECT_EQ(GetControllerHat(1), 9000u);
    EXPECT_EQ(GetControllerButton(0), 0) << "unattached slot is skipped";

    // A failed read after re-acquiring keeps the last state.
    pad.QueueRead(DIERR_INPUTLOST, DIJOYSTATE2{});
    pad.QueueRead(DIERR_NOTACQUIRED, DIJOYSTATE2{});
    // The first answer is input lost, so Acquire is tried again; the second is another error and
    // ends the loop, which makes two calls.
    pad.acquireResults = {DIERR_INPUTLOST, DIERR_NOTACQUIRED};
    PollControllers();
    // One poll came from UpdateInput above and one from the direct PollControllers call.
    EXPECT_EQ(pad.pollCalls, 2);
    EXPECT_EQ(pad.acquireCalls, 2);
    EXPECT_EQ(GetControllerButton(1), 3);
}

TEST_F(DirectInputTest, EnumerationFillsSlotsAndStopsAtTheTableSize) {
    DIDEVICEINSTANCEA instance{};
    instance.dwSize = sizeof instance;
    instance.dwDevType = 0x0115;
    std::strcpy(instance.tszInstanceName, "Pad 1");
    EXPECT_EQ(RecordControllerInstance(&instance, &InputDevices()), DIENUM_CONTINUE);
    instance.dwDevType = 0x0114;
    std::memset(instance.tszInstanceName, 'n', sizeof instance.tszInstanceName);  // no terminator
    // A value the first instance did not have, so the check on instances[1] proves that the second
    // call wrote to its own entry.
    instance.guidInstance.Data1 = 0xABCD;
    EXPECT_EQ(RecordControllerInstance(&instance, &InputDevices()), DIENUM_CONTINUE);
    ASSERT_EQ(Controllers().count, 2);
    EXPECT_EQ(InputDevices().instances[1].guidInstance.Data1, 0xABCDu);
    EXPECT_STREQ(Controllers().slots[0].instanceName, "Pad 1");
    EXPECT_EQ(Controllers().slots[1].deviceType, 0x0114u);
    // The name arrives without a terminator, so the copy has to cut it and keep the last byte of
    // the slot for the zero.
    EXPECT_EQ(std::strlen(Controllers().slots[1].instanceName), size_t(kControllerNameSize - 1));
    EXPECT_FALSE(Controllers().slots[0].hasDevice) << "a slot has a device only once it is opened";

    // Two slots are already taken, so the loop makes the remaining kMaxControllers - 2 calls. The
    // last one still stores its instance and also returns DIENUM_STOP.
    BOOL last = DIENUM_CONTINUE;
    for (int i = 2; i < kMaxControllers; ++i)
        last = RecordControllerInstance(&instance, &InputDevices());
    EXPECT_EQ(last, DIENUM_STOP) << "the hundredth instance fills the table";
    // With the table full, a further call must store nothing: the count checked next stays at
    // kMaxControllers.
    EXPECT_EQ(RecordControllerInstance(&instance, &InputDevices()), DIENUM_STOP);
    EXPECT_EQ(Controllers().count, kMaxControllers);
}

TEST_F(DirectInputTest, StopReleasesEveryDeviceAndForgetsTheControllers) {
    ScriptedDevice mouse, pad;
    InputDevices().mouse = &mouse;
    // The count is 2 but the second slot has no device, so shutdown has to step over a null
    // pointer.
    InstallControllers({&pad, nullptr});
    Controllers().releaseLatch = true;
    StopInput();
    EXPECT_EQ(mouse.unacquireCalls, 1);
    EXPECT_EQ(mouse.releaseCalls, 1);
    EXPECT_EQ(pad.unacquireCalls, 1);
    EXPECT_EQ(pad.releaseCalls, 1);
    EXPECT_EQ(InputDevices().mouse, nullptr);
    EXPECT_EQ(InputDevices().controllers[0], nullptr);
    EXPECT_EQ(Controllers().count, 0);
    EXPECT_EQ(GetControllerKind(0), ControllerNone);
    // The latch is a field of the controller table, so StopInput must not clear that table as a
    // whole.
    EXPECT_TRUE(Controllers().releaseLatch) << "the click latch is the program's, not the devices'";
    StopInput();  // nothing left: no second release
    EXPECT_EQ(mouse.releaseCalls, 1);
}

// Covers an unattached slot, an index past the count of 1 and a negative index. A wait entered for
// any of these would have no button press to end it.
TEST_F(DirectInputTest, WaitForControllerButtonWithoutADeviceReturnsAtOnce) {
    InstallControllers({nullptr});
    EXPECT_EQ(WaitForControllerButton(0), 0);
    EXPECT_EQ(WaitForControllerButton(5), 0);
    EXPECT_EQ(WaitForControllerButton(-1), 0);
}

// Wine's DirectInput: a system mouse and no game controllers.
TEST_F(DirectInputTest, RealDirectInputOpensTheMouseAndClosesItAgain) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND window = CreateWindowExA(0, "STATIC", "input test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  200, 200, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(window, nullptr);
    // The expected pointer position is half of each side: 160 / 2 = 80 and 576 / 2 = 288.
    GraphicsDevice().viewport.Width = 160;
    GraphicsDevice().viewport.Height = 576;
    HWND mainWindow = Shell().window;
    Shell().window = window;  // DirectInput cooperates with the main window
    StartInput();
    EXPECT_NE(InputDevices().directInput, nullptr);
    EXPECT_NE(InputDevices().mouse, nullptr);
    EXPECT_EQ(Controllers().count, 0);
    EXPECT_EQ(GetMouseX(), 80) << "pointer centred in the viewport";
    EXPECT_EQ(GetMouseY(), 288);
    UpdateInput();  // a real read, whatever it returns, must go through
    StartInput();   // a second mode change replaces the devices
    EXPECT_NE(InputDevices().mouse, nullptr);
    StopInput();
    EXPECT_EQ(InputDevices().mouse, nullptr);
    EXPECT_EQ(InputDevices().directInput, nullptr);
    // Restored before the window is destroyed, so the shell record does not keep a dead handle for
    // the tests that follow.
    Shell().window = mainWindow;
    DestroyWindow(window);
}

TEST_F(DirectInputTest, MoveMousePointerReportsAtOnceAndPlacesTheSystemPointer) {
    GraphicsDevice().windowed = true;
    Shell().windowX = 100;
    Shell().windowY = 50;
    MoveMousePointer(10, 20);
    // No UpdateInput runs in between, so MoveMousePointer itself must store the new position.
    EXPECT_EQ(GetMouseX(), 10);
    EXPECT_EQ(GetMouseY(), 20);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    // In windowed mode the position is relative to the client area: 100 + 10 = 110 plus the frame
    // width, and 50 + 20 = 70 plus caption and frame height.
    EXPECT_EQ(p.x, 110 + GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(p.y, 70 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME));

    // The window origin is still 100, 50 but must not be added in full screen, where client and
    // screen coordinates are the same.
    GraphicsDevice().windowed = false;
    MoveMousePointer(30, 40);
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    // The fixture does not reset the graphics and shell records, so the test puts these fields
    // back itself.
    GraphicsDevice().windowed = true;
    Shell().windowX = Shell().windowY = 0;
}

}  // namespace
