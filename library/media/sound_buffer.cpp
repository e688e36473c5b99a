// Playback operations of the sounds held in one DirectSound buffer. A sound without a buffer (its
// file did not load, or there is no device) answers every request with E_FAIL.
#include "media/sound_record.h"

#include <cstring>

#include "media/sound_system.h"
#include "media/sound_volume.h"

namespace {

// Volume, pan and frequency control, and position notification.
constexpr DWORD kBufferCapabilities =
    DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY;

}  // namespace

HRESULT BufferSound::CreateBuffer(const WAVEFORMATEX& format, const uint8_t* samples,
                                  uint32_t size) {
    IDirectSound* device = SoundDevice();
    if (device == nullptr) return E_FAIL;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = kBufferCapabilities;
    description.dwBufferBytes = size;
    description.lpwfxFormat = const_cast<WAVEFORMATEX*>(&format);
    ComOwner<IDirectSoundBuffer> created;
    HRESULT result = device->CreateSoundBuffer(&description, created.Receive(), nullptr);
    if (FAILED(result)) return result;
    void* area = nullptr;
    DWORD areaSize = 0;
    result = created->Lock(0, 0, &area, &areaSize, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
    if (FAILED(result)) return result;
    std::memcpy(area, samples, areaSize < size ? areaSize : size);
    created->Unlock(area, areaSize, nullptr, 0);
    buffer = std::move(created);
    return S_OK;
}

HRESULT BufferSound::Play() {
    if (!buffer) return E_FAIL;
    held = false;
    return buffer->Play(0, 0, PlayFlags());
}

HRESULT BufferSound::Pause() {
    if (!buffer) return E_FAIL;
    held = true;
    return buffer->Stop();
}

HRESULT BufferSound::Rewind() {
    if (!buffer) return E_FAIL;
    return buffer->SetCurrentPosition(0);
}

HRESULT BufferSound::Stop() {
    if (!buffer) return E_FAIL;
    held = true;
    buffer->Stop();
    buffer->SetCurrentPosition(0);
    return S_OK;
}

HRESULT BufferSound::SetVolume(float loudness) {
    if (!buffer) return E_FAIL;
    return buffer->SetVolume(VolumeForLoudness(loudness));
}

HRESULT BufferSound::SetFrequency(int32_t samplesPerSecond) {
    if (!buffer) return E_FAIL;
    return buffer->SetFrequency(static_cast<DWORD>(samplesPerSecond));
}

HRESULT BufferSound::SetPan(float position) {
    if (!buffer) return E_FAIL;
    return buffer->SetPan(PanForPosition(position));
}

bool BufferSound::IsPlaying() {
    DWORD status = 0;
    if (!buffer || FAILED(buffer->GetStatus(&status))) return false;
    return (status & DSBSTATUS_PLAYING) != 0;
}
