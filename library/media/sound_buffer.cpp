// Playback operations of the sounds held in one DirectSound buffer. A sound without a buffer (its
// file did not load, or there is no device) answers every request with E_FAIL; a buffer call that
// fails leaves a trace line naming the sound's file.
#include "media/sound_record.h"

#include <cstring>

#include "core/failure_trace.h"
#include "media/sound_system.h"
#include "media/sound_volume.h"

namespace {

// Volume, pan and frequency control, and position notification.
constexpr DWORD kBufferCapabilities =
    DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY;

}  // namespace

HRESULT BufferSound::Traced(HRESULT result, const char* call, const char* function) const {
    if (FAILED(result)) TraceFailedCall(call, result, function, path.c_str());
    return result;
}

HRESULT BufferSound::CreateBuffer(const WAVEFORMATEX& format, const uint8_t* samples,
                                  uint32_t size) {
    IDirectSound* device = SoundDevice();
    if (device == nullptr) return E_FAIL;  // no audio: the device's own line said so
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = kBufferCapabilities;
    description.dwBufferBytes = size;
    description.lpwfxFormat = const_cast<WAVEFORMATEX*>(&format);
    ComOwner<IDirectSoundBuffer> created;
    HRESULT result = Traced(device->CreateSoundBuffer(&description, created.Receive(), nullptr),
                            "CreateSoundBuffer", "OpenSoundFile");
    if (FAILED(result)) return result;
    void* area = nullptr;
    DWORD areaSize = 0;
    result = Traced(created->Lock(0, 0, &area, &areaSize, nullptr, nullptr, DSBLOCK_ENTIREBUFFER),
                    "Lock", "OpenSoundFile");
    if (FAILED(result)) return result;
    std::memcpy(area, samples, areaSize < size ? areaSize : size);
    created->Unlock(area, areaSize, nullptr, 0);
    buffer = std::move(created);
    return S_OK;
}

HRESULT BufferSound::Play() {
    if (!buffer) return E_FAIL;
    held = false;
    return Traced(buffer->Play(0, 0, PlayFlags()), "Play", "StartSound");
}

HRESULT BufferSound::Pause() {
    if (!buffer) return E_FAIL;
    held = true;
    return Traced(buffer->Stop(), "Stop", "SuspendChannel");
}

// Only the frame pump's looping pass rewinds.
HRESULT BufferSound::Rewind() {
    if (!buffer) return E_FAIL;
    return Traced(buffer->SetCurrentPosition(0), "SetCurrentPosition", "PumpFrame");
}

HRESULT BufferSound::Stop() {
    if (!buffer) return E_FAIL;
    held = true;
    Traced(buffer->Stop(), "Stop", "HaltChannel");
    Traced(buffer->SetCurrentPosition(0), "SetCurrentPosition", "HaltChannel");
    return S_OK;
}

HRESULT BufferSound::SetVolume(float loudness) {
    if (!buffer) return E_FAIL;
    return Traced(buffer->SetVolume(VolumeForLoudness(loudness)), "SetVolume", "SetSoundVolume");
}

HRESULT BufferSound::SetFrequency(int32_t samplesPerSecond) {
    if (!buffer) return E_FAIL;
    return Traced(buffer->SetFrequency(static_cast<DWORD>(samplesPerSecond)), "SetFrequency",
                  "SetSoundFrequency");
}

HRESULT BufferSound::SetPan(float position) {
    if (!buffer) return E_FAIL;
    return Traced(buffer->SetPan(PanForPosition(position)), "SetPan", "SetSoundPan");
}

bool BufferSound::IsPlaying() {
    if (!buffer) return false;
    DWORD status = 0;
    if (FAILED(Traced(buffer->GetStatus(&status), "GetStatus", "IsChannelActive"))) return false;
    return (status & DSBSTATUS_PLAYING) != 0;
}
