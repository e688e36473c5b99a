// The DirectSound method-table wrappers: the device's set-up (cooperation, capabilities,
// speakers) and buffer creation, the primary buffer's format, and the sounds' buffers (fill,
// play, stop, rewind, volume, pitch, pan, status), each failing on schedule as the Direct3D ones
// of com_faults.cpp do. The sounds' buffers are tracked until their last Release. Only the
// program's calls count: the platform's mixer works on its buffers itself.
#define CINTERFACE
#define COBJMACROS
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "faults/com_faults.h"
#include "faults/com_table.h"

namespace {

struct Originals {
    decltype(IDirectSound8Vtbl::CreateSoundBuffer) createSoundBuffer = nullptr;
    decltype(IDirectSound8Vtbl::GetCaps) getCaps = nullptr;
    decltype(IDirectSound8Vtbl::SetCooperativeLevel) setCooperativeLevel = nullptr;
    decltype(IDirectSound8Vtbl::SetSpeakerConfig) setSpeakerConfig = nullptr;
    decltype(IDirectSoundBufferVtbl::SetFormat) primarySetFormat = nullptr;
    decltype(IDirectSoundBufferVtbl::Release) release = nullptr;
    decltype(IDirectSoundBufferVtbl::Lock) lock = nullptr;
    decltype(IDirectSoundBufferVtbl::Play) play = nullptr;
    decltype(IDirectSoundBufferVtbl::Stop) stop = nullptr;
    decltype(IDirectSoundBufferVtbl::SetCurrentPosition) setCurrentPosition = nullptr;
    decltype(IDirectSoundBufferVtbl::SetVolume) setVolume = nullptr;
    decltype(IDirectSoundBufferVtbl::SetFrequency) setFrequency = nullptr;
    decltype(IDirectSoundBufferVtbl::SetPan) setPan = nullptr;
    decltype(IDirectSoundBufferVtbl::GetStatus) getStatus = nullptr;
};

Originals original;

#define ARDELIX_FAIL_ON_SCHEDULE(name)                                                 \
    const HRESULT injected =                                                           \
        CalledFromProgram(__builtin_return_address(0)) ? ScheduledResult(name) : S_OK; \
    if (FAILED(injected)) return injected

// ---- The sounds' buffers -------------------------------------------------------------------

ULONG STDMETHODCALLTYPE Release(IDirectSoundBuffer* self) {
    const ULONG left = original.release(self);
    if (left == 0) ForgetComObject(self);
    return left;
}

HRESULT STDMETHODCALLTYPE Lock(IDirectSoundBuffer* self, DWORD offset, DWORD bytes, void** first,
                               DWORD* firstBytes, void** second, DWORD* secondBytes, DWORD flags) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSoundBuffer::Lock");
    return original.lock(self, offset, bytes, first, firstBytes, second, secondBytes, flags);
}

HRESULT STDMETHODCALLTYPE Play(IDirectSoundBuffer* self, DWORD reserved, DWORD priority,
                               DWORD flags) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSoundBuffer::Play");
    return original.play(self, reserved, priority, flags);
}

HRESULT STDMETHODCALLTYPE Stop(IDirectSoundBuffer* self) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSoundBuffer::Stop");
    return original.stop(self);
}

HRESULT STDMETHODCALLTYPE SetCurrentPosition(IDirectSoundBuffer* self, DWORD position) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSoundBuffer::SetCurrentPosition");
    return original.setCurrentPosition(self, position);
}

HRESULT STDMETHODCALLTYPE SetVolume(IDirectSoundBuffer* self, LONG volume) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSoundBuffer::SetVolume");
    return original.setVolume(self, volume);
}

HRESULT STDMETHODCALLTYPE SetFrequency(IDirectSoundBuffer* self, DWORD frequency) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSoundBuffer::SetFrequency");
    return original.setFrequency(self, frequency);
}

HRESULT STDMETHODCALLTYPE SetPan(IDirectSoundBuffer* self, LONG pan) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSoundBuffer::SetPan");
    return original.setPan(self, pan);
}

HRESULT STDMETHODCALLTYPE GetStatus(IDirectSoundBuffer* self, DWORD* status) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSoundBuffer::GetStatus");
    return original.getStatus(self, status);
}

void WrapSoundBuffer(const IDirectSoundBufferVtbl* table) {
    using T = IDirectSoundBufferVtbl;
    Replace(table, &T::Release, &Release, &original.release);
    Replace(table, &T::Lock, &Lock, &original.lock);
    Replace(table, &T::Play, &Play, &original.play);
    Replace(table, &T::Stop, &Stop, &original.stop);
    Replace(table, &T::SetCurrentPosition, &SetCurrentPosition, &original.setCurrentPosition);
    Replace(table, &T::SetVolume, &SetVolume, &original.setVolume);
    Replace(table, &T::SetFrequency, &SetFrequency, &original.setFrequency);
    Replace(table, &T::SetPan, &SetPan, &original.setPan);
    Replace(table, &T::GetStatus, &GetStatus, &original.getStatus);
}

// ---- The primary buffer and the device -----------------------------------------------------

HRESULT STDMETHODCALLTYPE PrimarySetFormat(IDirectSoundBuffer* self, const WAVEFORMATEX* format) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSoundBuffer::SetFormat");
    return original.primarySetFormat(self, format);
}

HRESULT STDMETHODCALLTYPE CreateSoundBuffer(IDirectSound8* self, LPCDSBUFFERDESC description,
                                            IDirectSoundBuffer** buffer, IUnknown* outer) {
    ARDELIX_FAIL_ON_SCHEDULE("CreateSoundBuffer");
    const HRESULT result = original.createSoundBuffer(self, description, buffer, outer);
    if (FAILED(result) || !*buffer) return result;
    // The primary buffer belongs to the DirectSound object, lives as long as it and has a class
    // (and table) of its own: only its format is wrapped, and only the sounds' buffers tracked.
    if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        Replace((*buffer)->lpVtbl, &IDirectSoundBufferVtbl::SetFormat, &PrimarySetFormat,
                &original.primarySetFormat);
    } else {
        WrapSoundBuffer((*buffer)->lpVtbl);
        TrackComObject(*buffer, "sound buffer");
    }
    return result;
}

HRESULT STDMETHODCALLTYPE GetCaps(IDirectSound8* self, DSCAPS* caps) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSound::GetCaps");
    return original.getCaps(self, caps);
}

HRESULT STDMETHODCALLTYPE SetCooperativeLevel(IDirectSound8* self, HWND window, DWORD level) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSound::SetCooperativeLevel");
    return original.setCooperativeLevel(self, window, level);
}

HRESULT STDMETHODCALLTYPE SetSpeakerConfig(IDirectSound8* self, DWORD configuration) {
    ARDELIX_FAIL_ON_SCHEDULE("IDirectSound::SetSpeakerConfig");
    return original.setSpeakerConfig(self, configuration);
}

#undef ARDELIX_FAIL_ON_SCHEDULE

}  // namespace

void InstallSoundFaults() {
    // Without an audio device there is no DirectSound object, and the library plays nothing.
    IDirectSound8* sound = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &sound, nullptr)) || !sound) return;
    using T = IDirectSound8Vtbl;
    Replace(sound->lpVtbl, &T::CreateSoundBuffer, &CreateSoundBuffer, &original.createSoundBuffer);
    Replace(sound->lpVtbl, &T::GetCaps, &GetCaps, &original.getCaps);
    Replace(sound->lpVtbl, &T::SetCooperativeLevel, &SetCooperativeLevel,
            &original.setCooperativeLevel);
    Replace(sound->lpVtbl, &T::SetSpeakerConfig, &SetSpeakerConfig, &original.setSpeakerConfig);
    IDirectSound8_Release(sound);
}

const std::vector<std::string>& SoundWrappedCalls() {
    static const std::vector<std::string> names = {"CreateSoundBuffer",
                                                   "IDirectSound::GetCaps",
                                                   "IDirectSound::SetCooperativeLevel",
                                                   "IDirectSound::SetSpeakerConfig",
                                                   "IDirectSoundBuffer::SetFormat",
                                                   "IDirectSoundBuffer::Lock",
                                                   "IDirectSoundBuffer::Play",
                                                   "IDirectSoundBuffer::Stop",
                                                   "IDirectSoundBuffer::SetCurrentPosition",
                                                   "IDirectSoundBuffer::SetVolume",
                                                   "IDirectSoundBuffer::SetFrequency",
                                                   "IDirectSoundBuffer::SetPan",
                                                   "IDirectSoundBuffer::GetStatus"};
    return names;
}
