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
    decltype(IDirectInput8AVtbl::EnumDevices) enumDevices = nullptr;
    decltype(IDirectInputDevice8AVtbl::Release) deviceRelease = nullptr;
    decltype(IDirectInputDevice8AVtbl::SetDataFormat) setDataFormat = nullptr;
    decltype(IDirectInputDevice8AVtbl::SetCooperativeLevel) setCooperativeLevel = nullptr;
};

Originals original;

ULONG STDMETHODCALLTYPE DeviceRelease(IDirectInputDevice8A* self) {
    const ULONG left = original.deviceRelease(self);
    if (left == 0) ForgetComObject(self);
    return left;
}

HRESULT STDMETHODCALLTYPE SetDataFormat(IDirectInputDevice8A* self, LPCDIDATAFORMAT format) {
    const HRESULT injected = ScheduledResult("IDirectInputDevice8::SetDataFormat");
    if (FAILED(injected)) return injected;
    return original.setDataFormat(self, format);
}

HRESULT STDMETHODCALLTYPE SetCooperativeLevel(IDirectInputDevice8A* self, HWND window,
                                              DWORD flags) {
    const HRESULT injected = ScheduledResult("IDirectInputDevice8::SetCooperativeLevel");
    if (FAILED(injected)) return injected;
    return original.setCooperativeLevel(self, window, flags);
}

HRESULT STDMETHODCALLTYPE CreateDevice(IDirectInput8A* self, REFGUID instance,
                                       IDirectInputDevice8A** device, IUnknown* outer) {
    const HRESULT injected = ScheduledResult("IDirectInput8::CreateDevice");
    if (FAILED(injected)) return injected;
    const HRESULT result = original.createDevice(self, instance, device, outer);
    if (SUCCEEDED(result) && *device) {
        using T = IDirectInputDevice8AVtbl;
        Replace((*device)->lpVtbl, &T::Release, &DeviceRelease, &original.deviceRelease);
        Replace((*device)->lpVtbl, &T::SetDataFormat, &SetDataFormat, &original.setDataFormat);
        Replace((*device)->lpVtbl, &T::SetCooperativeLevel, &SetCooperativeLevel,
                &original.setCooperativeLevel);
        TrackComObject(*device, "input device");
    }
    return result;
}

HRESULT STDMETHODCALLTYPE EnumDevices(IDirectInput8A* self, DWORD kind,
                                      LPDIENUMDEVICESCALLBACKA callback, void* context,
                                      DWORD flags) {
    const HRESULT injected = ScheduledResult("IDirectInput8::EnumDevices");
    if (FAILED(injected)) return injected;
    return original.enumDevices(self, kind, callback, context, flags);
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
    Replace(input->lpVtbl, &IDirectInput8AVtbl::EnumDevices, &EnumDevices, &original.enumDevices);
    IDirectInput8_Release(input);
}

const std::vector<std::string>& InputWrappedCalls() {
    static const std::vector<std::string> names = {
        "IDirectInput8::CreateDevice", "IDirectInput8::EnumDevices",
        "IDirectInputDevice8::SetDataFormat", "IDirectInputDevice8::SetCooperativeLevel"};
    return names;
}
