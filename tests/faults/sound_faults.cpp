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
};

Originals original;

// ---- The sounds' buffers -------------------------------------------------------------------

void WrapSoundBuffer(const IDirectSoundBufferVtbl* table) {
    using T = IDirectSoundBufferVtbl;
    WrapRelease<&T::Release>(table);
    WrapPlain<&T::Lock>(table, "IDirectSoundBuffer::Lock");
    WrapPlain<&T::Play>(table, "IDirectSoundBuffer::Play");
    WrapPlain<&T::Stop>(table, "IDirectSoundBuffer::Stop");
    WrapPlain<&T::SetCurrentPosition>(table, "IDirectSoundBuffer::SetCurrentPosition");
    WrapPlain<&T::SetVolume>(table, "IDirectSoundBuffer::SetVolume");
    WrapPlain<&T::SetFrequency>(table, "IDirectSoundBuffer::SetFrequency");
    WrapPlain<&T::SetPan>(table, "IDirectSoundBuffer::SetPan");
    WrapPlain<&T::GetStatus>(table, "IDirectSoundBuffer::GetStatus");
}

// ---- The primary buffer and the device -----------------------------------------------------

HRESULT STDMETHODCALLTYPE CreateSoundBuffer(IDirectSound8* self, LPCDSBUFFERDESC description,
                                            IDirectSoundBuffer** buffer, IUnknown* outer) {
    const HRESULT injected = ScheduledForProgram(__builtin_return_address(0), "CreateSoundBuffer");
    if (FAILED(injected)) return injected;
    const HRESULT result = original.createSoundBuffer(self, description, buffer, outer);
    if (FAILED(result) || !*buffer) return result;
    // The primary buffer belongs to the DirectSound object, lives as long as it and has a class
    // (and table) of its own: only its format is wrapped, and only the sounds' buffers tracked.
    if (description->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        WrapPlain<&IDirectSoundBufferVtbl::SetFormat>((*buffer)->lpVtbl,
                                                      "IDirectSoundBuffer::SetFormat");
    } else {
        WrapSoundBuffer((*buffer)->lpVtbl);
        TrackComObject(*buffer, "sound buffer");
    }
    return result;
}

}  // namespace

void InstallSoundFaults() {
    // Without an audio device there is no DirectSound object, and the library plays nothing.
    IDirectSound8* sound = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &sound, nullptr)) || !sound) return;
    using T = IDirectSound8Vtbl;
    Replace(sound->lpVtbl, &T::CreateSoundBuffer, &CreateSoundBuffer, &original.createSoundBuffer);
    WrapPlain<&T::GetCaps>(sound->lpVtbl, "IDirectSound::GetCaps");
    WrapPlain<&T::SetCooperativeLevel>(sound->lpVtbl, "IDirectSound::SetCooperativeLevel");
    WrapPlain<&T::SetSpeakerConfig>(sound->lpVtbl, "IDirectSound::SetSpeakerConfig");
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
