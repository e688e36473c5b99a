// A stand-in DirectInput device whose answers are scripted, for driving the mouse and controller
// reads without hardware (Wine enumerates no controllers and reads the mouse only under the
// pointer).
#pragma once

#include <windows.h>
#include <dinput.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

// A device whose answers are scripted: each GetDeviceState takes the next (result, bytes) pair,
// each Acquire the next result; when a script runs out the device answers success / DI_OK.
class ScriptedDevice : public IDirectInputDevice8A {
public:
    // The state is kept as raw bytes so that one queue can serve DIMOUSESTATE2 and DIJOYSTATE2
    // alike.
    struct Read {
        HRESULT result;
        std::vector<uint8_t> bytes;
    };
    std::deque<Read> reads;
    std::deque<HRESULT> acquireResults;
    // Calls are counted whether they succeed or fail, including those made after a script has run
    // out.
    int acquireCalls = 0, pollCalls = 0, unacquireCalls = 0, releaseCalls = 0, readCalls = 0;

    // Copies the bytes at once, so a temporary may be passed. State has to be a plain structure
    // that can be copied byte by byte.
    template <typename State>
    void QueueRead(HRESULT result, const State& state) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&state);
        reads.push_back({result, std::vector<uint8_t>(p, p + sizeof state)});
    }

    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    // Returns 0 as for a last reference but deletes nothing: the tests create the device as a
    // local variable. The object therefore stays valid after a release, and a second one shows up
    // in the count.
    STDMETHOD_(ULONG, Release)() override { return ++releaseCalls, 0; }
    // The interface methods are pure virtual, so each needs an override before the class can be
    // instantiated. The ones that answer E_NOTIMPL take no part in a script.
    STDMETHOD(GetCapabilities)(LPDIDEVCAPS) override { return E_NOTIMPL; }
    STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(GetProperty)(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
    STDMETHOD(SetProperty)(REFGUID, LPCDIPROPHEADER) override { return E_NOTIMPL; }
    STDMETHOD(Acquire)() override {
        ++acquireCalls;
        if (acquireResults.empty()) return DI_OK;
        HRESULT result = acquireResults.front();
        acquireResults.pop_front();
        return result;
    }
    STDMETHOD(Unacquire)() override { return ++unacquireCalls, DI_OK; }
    STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override {
        ++readCalls;
        // With no read left the answer is DIERR_NOTACQUIRED, not success, unlike Acquire, which
        // falls back to DI_OK. A test that queues no read therefore gets a failing device.
        if (reads.empty()) return DIERR_NOTACQUIRED;
        // Taken as a copy, because pop_front destroys the queued element.
        Read read = reads.front();
        reads.pop_front();
        // A failed read leaves the caller's buffer untouched, so the bytes queued with an error
        // result are never seen.
        if (SUCCEEDED(read.result)) {
            // Catches a caller that asks for a different structure from the one queued. It is
            // EXPECT_EQ because the ASSERT macros return without a value and cannot be used in a
            // function that returns HRESULT.
            EXPECT_EQ(size, read.bytes.size());
            std::memcpy(data, read.bytes.data(), read.bytes.size());
        }
        return read.result;
    }
    STDMETHOD(GetDeviceData)(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
        return E_NOTIMPL;
    }
    // Device set-up is not scripted: tests put the object straight into the input records as if it
    // were already configured.
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT) override { return E_NOTIMPL; }
    STDMETHOD(SetEventNotification)(HANDLE) override { return E_NOTIMPL; }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
    STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(GetForceFeedbackState)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SendForceFeedbackCommand)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumCreatedEffectObjects)
    (LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Escape)(LPDIEFFESCAPE) override { return E_NOTIMPL; }
    // DI_NOEFFECT is a success code, the one DirectInput gives for a device that needs no polling,
    // so a caller must not take it for a failure.
    STDMETHOD(Poll)() override { return ++pollCalls, DI_NOEFFECT; }
    STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(EnumEffectsInFile)(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(WriteEffectToFile)(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(BuildActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetImageInfo)(LPDIDEVICEIMAGEINFOHEADERA) override { return E_NOTIMPL; }
};
