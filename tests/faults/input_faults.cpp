// The DirectInput method-table wrappers: the interface's device creation and enumeration, and the
// set-up calls of the devices it makes (data format, cooperation), each failing on schedule as
// the Direct3D ones of com_faults.cpp do. The devices made through the wrapped creator are
// tracked until their last Release. Reads and Acquire are left alone: the library lets them fail
// without a trace by design (a window in the background cannot acquire its mouse).
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <dinput.h>

#include "faults/com_faults.h"
#include "faults/com_table.h"

namespace {

struct Originals {
    decltype(IDirectInput8AVtbl::CreateDevice) createDevice = nullptr;
};

Originals original;

HRESULT STDMETHODCALLTYPE CreateDevice(IDirectInput8A* self, REFGUID instance,
                                       IDirectInputDevice8A** device, IUnknown* outer) {
    const HRESULT injected = ScheduledResult("IDirectInput8::CreateDevice");
    if (FAILED(injected)) return injected;
    const HRESULT result = original.createDevice(self, instance, device, outer);
    if (SUCCEEDED(result) && *device) {
        using T = IDirectInputDevice8AVtbl;
        WrapRelease<&T::Release>((*device)->lpVtbl);
        WrapPlain<&T::SetDataFormat, Counting::EveryCall>((*device)->lpVtbl,
                                                          "IDirectInputDevice8::SetDataFormat");
        WrapPlain<&T::SetCooperativeLevel, Counting::EveryCall>(
            (*device)->lpVtbl, "IDirectInputDevice8::SetCooperativeLevel");
        TrackComObject(*device, "input device");
    }
    return result;
}

}  // namespace

void InstallInputFaults() {
    IDirectInput8A* input = nullptr;
    if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION,
                                  IID_IDirectInput8A, reinterpret_cast<void**>(&input), nullptr)) ||
        !input)
        return;
    Replace(input->lpVtbl, &IDirectInput8AVtbl::CreateDevice, &CreateDevice,
            &original.createDevice);
    WrapPlain<&IDirectInput8AVtbl::EnumDevices, Counting::EveryCall>(input->lpVtbl,
                                                                     "IDirectInput8::EnumDevices");
    IDirectInput8_Release(input);
}

const std::vector<std::string>& InputWrappedCalls() {
    static const std::vector<std::string> names = {
        "IDirectInput8::CreateDevice", "IDirectInput8::EnumDevices",
        "IDirectInputDevice8::SetDataFormat", "IDirectInputDevice8::SetCooperativeLevel"};
    return names;
}
