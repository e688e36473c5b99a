// Opens, reads and closes the DirectInput mouse and game controllers. Readings go into the plain
// mouse and controller records the queries use; nothing else in the library touches DirectInput.
#include "input/direct_input.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "ardelix/input.h"
#include "core/failure_trace.h"
#include "graphics/device_state.h"
#include "input/input_lifecycle.h"
#include "input/mouse_state.h"
#include "shell/shell_state.h"

static_assert(sizeof(DIMOUSESTATE2) == sizeof(MouseReading), "mouse reading layout");
static_assert(offsetof(DIMOUSESTATE2, rgbButtons) == offsetof(MouseReading, buttons),
              "mouse buttons");
static_assert(sizeof(DIJOYSTATE2) == sizeof(JoystickState), "joystick state layout");
static_assert(offsetof(DIJOYSTATE2, rgdwPOV) == offsetof(JoystickState, povs), "joystick hats");
static_assert(offsetof(DIJOYSTATE2, rgbButtons) == offsetof(JoystickState, buttons),
              "joystick buttons");
static_assert(sizeof(DIDEVICEINSTANCEA::tszInstanceName) == kControllerNameSize,
              "instance name size");

namespace {

constexpr DWORD kMouseCooperation = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
constexpr DWORD kControllerCooperation = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
// A device that keeps answering "input lost" to Acquire must not hang the frame: after this many
// attempts the frame goes on with what the read gives.
constexpr int kMaxAcquireAttempts = 16;

DirectInputDevices inputDevices{};

// What StartInput could not open (DirectInput refused, the mouse not made or not set up, the
// controllers not listed) is tried again from the frame's update after 1, 2, 4 ... frames, at
// most kMostFramesBetweenTries apart: a refusal that passes is got over, and a machine without
// a mouse costs one creation attempt every few seconds.
constexpr int32_t kMostFramesBetweenTries = 256;
struct Reopening {
    bool pending;
    bool controllersListed;
    int32_t framesBetweenTries;
    int32_t framesToNextTry;
};
Reopening reopening{};

constexpr const char* kTraceFunction = "StartInput";

// Set-up calls that fail leave their trace line. Acquire is not among them: it fails whenever the
// window is not in the foreground, and the frame's read acquires again.
bool Succeeded(HRESULT result, const char* call, const std::string& subject) {
    if (SUCCEEDED(result)) return true;
    TraceFailedCall(call, result, kTraceFunction, subject);
    return false;
}

template <typename T>
void ReleaseDevice(T*& device) {
    if (!device) return;
    device->Unacquire();
    device->Release();
    device = nullptr;
}

// Reads one state; on failure re-acquires while the device reports lost input and reads once
// more. True when one of the reads succeeded.
bool ReadDeviceState(IDirectInputDevice8A* device, DWORD size, void* state) {
    if (SUCCEEDED(device->GetDeviceState(size, state))) return true;
    for (int attempt = 0; attempt < kMaxAcquireAttempts; ++attempt) {
        if (device->Acquire() != DIERR_INPUTLOST) break;
    }
    return SUCCEEDED(device->GetDeviceState(size, state));
}

// A mouse whose data format or cooperation was refused is let go: it could never give a reading
// in the library's layout, and the next try makes it again.
void OpenMouse(HWND window) {
    IDirectInputDevice8A* mouse = nullptr;
    if (!Succeeded(inputDevices.directInput->CreateDevice(GUID_SysMouse, &mouse, nullptr),
                   "CreateDevice", "mouse") ||
        !mouse)
        return;
    if (!Succeeded(mouse->SetDataFormat(&c_dfDIMouse2), "SetDataFormat", "mouse") ||
        !Succeeded(mouse->SetCooperativeLevel(window, kMouseCooperation), "SetCooperativeLevel",
                   "mouse")) {
        mouse->Release();
        return;
    }
    mouse->Acquire();
    inputDevices.mouse = mouse;
}

// Forgets every slot but keeps the click latch, which belongs to the program's view of input.
void ClearControllerSlots() {
    ControllerTable& table = Controllers();
    table.count = 0;
    std::memset(table.slots, 0, sizeof table.slots);
}

// False when the controllers could not be listed; the slots stay empty until a later try.
bool OpenControllers(HWND window) {
    ControllerTable& table = Controllers();
    if (!Succeeded(
            inputDevices.directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, RecordControllerInstance,
                                                  &inputDevices, DIEDFL_ATTACHEDONLY),
            "EnumDevices", "game controllers")) {
        ClearControllerSlots();
        return false;
    }
    for (int32_t i = 0; i < table.count; ++i) {
        const std::string name = table.slots[i].instanceName;
        IDirectInputDevice8A* device = nullptr;
        if (!Succeeded(inputDevices.directInput->CreateDevice(
                           inputDevices.instances[i].guidInstance, &device, nullptr),
                       "CreateDevice", name) ||
            !device)
            continue;
        DIDEVCAPS caps{};
        caps.dwSize = sizeof caps;
        device->GetCapabilities(&caps);
        if (!(caps.dwFlags & DIDC_ATTACHED)) {
            device->Release();
            continue;
        }
        Succeeded(device->SetDataFormat(&c_dfDIJoystick2), "SetDataFormat", name);
        Succeeded(device->SetCooperativeLevel(window, kControllerCooperation),
                  "SetCooperativeLevel", name);
        device->Acquire();
        inputDevices.controllers[i] = device;
        table.slots[i].hasDevice = true;
    }
    return true;
}

// Opens what is not open yet: DirectInput, the mouse, the controllers. True when all are.
bool OpenMissingDevices() {
    if (!inputDevices.directInput) {
        IDirectInput8A* directInput = nullptr;
        if (!Succeeded(DirectInput8Create(ShellInstance(), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                          reinterpret_cast<void**>(&directInput), nullptr),
                       "DirectInput8Create", "") ||
            !directInput)
            return false;
        inputDevices.directInput = directInput;
    }
    if (!inputDevices.mouse) OpenMouse(Shell().window);
    if (!reopening.controllersListed) reopening.controllersListed = OpenControllers(Shell().window);
    return inputDevices.mouse && reopening.controllersListed;
}

// A try that fails again doubles the wait before the next one.
void ReopenMissingDevices() {
    if (!reopening.pending || --reopening.framesToNextTry > 0) return;
    reopening.pending = !OpenMissingDevices();
    if (reopening.framesBetweenTries < kMostFramesBetweenTries) reopening.framesBetweenTries *= 2;
    reopening.framesToNextTry = reopening.framesBetweenTries;
}

}  // namespace

DirectInputDevices& InputDevices() {
    return inputDevices;
}

BOOL CALLBACK RecordControllerInstance(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
    DirectInputDevices& devices = *static_cast<DirectInputDevices*>(context);
    ControllerTable& table = Controllers();
    if (table.count >= kMaxControllers) return DIENUM_STOP;
    const int32_t slot = table.count;
    devices.instances[slot] = *instance;
    ControllerSlot& record = table.slots[slot];
    record.hasDevice = false;
    record.deviceType = instance->dwDevType;
    std::memcpy(record.instanceName, instance->tszInstanceName, kControllerNameSize);
    record.instanceName[kControllerNameSize - 1] = '\0';
    std::memset(&record.state, 0, sizeof record.state);
    table.count = slot + 1;
    return table.count < kMaxControllers ? DIENUM_CONTINUE : DIENUM_STOP;
}

void StartInput() {
    StopInput();  // a second display mode must not leak the first one's devices
    const D3DVIEWPORT9& viewport = GraphicsDevice().viewport;
    MoveMousePointer(static_cast<int32_t>(viewport.Width >> 1),
                     static_cast<int32_t>(viewport.Height >> 1));
    reopening.pending = !OpenMissingDevices();
    reopening.framesBetweenTries = 1;
    reopening.framesToNextTry = 1;
}

void UpdateInput() {
    ReopenMissingDevices();
    MouseTracker& mouse = Mouse();
    mouse.buttonBits = 0;
    if (inputDevices.mouse) {
        MouseReading reading{};
        // A failed read (pointer outside a foreground window, device taken) means no movement
        // and no buttons; keeping the old reading would add its wheel delta again every frame.
        if (!ReadDeviceState(inputDevices.mouse, sizeof reading, &reading))
            reading = MouseReading{};
        ApplyMouseReading(mouse, reading);
    }
    PollControllers();
}

void PollControllers() {
    ControllerTable& table = Controllers();
    for (int32_t i = 0; i < table.count; ++i) {
        IDirectInputDevice8A* device = inputDevices.controllers[i];
        if (!device) continue;
        device->Poll();
        // On a failed read the slot keeps its last state: axes stay where they were rather
        // than jumping to a corner.
        ReadDeviceState(device, sizeof(JoystickState), &table.slots[i].state);
    }
}

void StopInput() {
    ReleaseDevice(inputDevices.mouse);
    for (IDirectInputDevice8A*& device : inputDevices.controllers)
        ReleaseDevice(device);
    ClearControllerSlots();
    reopening = Reopening{};
    if (inputDevices.directInput) {
        inputDevices.directInput->Release();
        inputDevices.directInput = nullptr;
    }
}
