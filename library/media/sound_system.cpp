// The DirectSound device and the sound registry, opened when a display mode starts and closed at
// shutdown. Any step of opening the device may fail on a machine without audio: the system then
// exists without a device and sounds open as silent handles; the failure leaves a trace line.
#include "media/sound_system.h"

#include <memory>
#include <string>

#include "core/com_owner.h"
#include "core/failure_trace.h"
#include "core/registry.h"
#include "media/sound_lifecycle.h"
#include "media/sound_record.h"
#include "shell/shell_state.h"

namespace {

constexpr uint32_t MaximumListedDevices = 10;

struct ListedSoundDevice {
    GUID guid{};
    bool isDefault = true;  // enumeration names the default device without a GUID
    std::string description;
    std::string module;
};

struct SoundSystem {
    Registry<Sound> sounds;
};

std::unique_ptr<SoundSystem> soundSystem;
ComOwner<IDirectSound> soundDevice;
ComOwner<IDirectSoundBuffer> primaryBuffer;
ListedSoundDevice soundDeviceList[MaximumListedDevices];
uint32_t soundDeviceCount = 0;

BOOL CALLBACK ListSoundDevice(GUID* guid, const char* description, const char* module, void*) {
    ListedSoundDevice& entry = soundDeviceList[soundDeviceCount];
    entry.isDefault = guid == nullptr;
    entry.guid = guid ? *guid : GUID{};
    entry.description = description ? description : "";
    entry.module = module ? module : "";
    ++soundDeviceCount;
    return soundDeviceCount < MaximumListedDevices;
}

// Asks for a primary format, but only one the device's capabilities admit.
HRESULT SetPrimaryFormat(WORD channels, DWORD samplesPerSecond, WORD bits) {
    if (!primaryBuffer) return E_FAIL;
    DSCAPS caps{};
    caps.dwSize = sizeof caps;
    HRESULT result = soundDevice->GetCaps(&caps);
    if (FAILED(result)) return result;
    if ((channels == 1 && !(caps.dwFlags & DSCAPS_PRIMARYMONO)) ||
        (channels == 2 && !(caps.dwFlags & DSCAPS_PRIMARYSTEREO)) ||
        (bits == 8 && !(caps.dwFlags & DSCAPS_PRIMARY8BIT)) ||
        (bits == 16 && !(caps.dwFlags & DSCAPS_PRIMARY16BIT))) {
        return DSERR_UNSUPPORTED;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = samplesPerSecond;
    format.wBitsPerSample = bits;
    format.nBlockAlign = WORD(channels * bits / 8);
    format.nAvgBytesPerSec = samplesPerSecond * format.nBlockAlign;
    return primaryBuffer->SetFormat(&format);
}

// Speaker configurations are the codes 1 to 5; anything else asks for none.
HRESULT SetSpeakers(DWORD code) {
    return soundDevice->SetSpeakerConfig(code <= 5 ? code : 0);
}

void OpenSoundDevice() {
    if (soundDevice) return;
    const HRESULT created = DirectSoundCreate(nullptr, soundDevice.Receive(), nullptr);
    if (FAILED(created)) {
        TraceFailedCall("DirectSoundCreate", created, "StartSoundSystem");
        soundDevice.Reset();
        return;
    }
    if (FAILED(soundDevice->SetCooperativeLevel(Shell().window, DSSCL_PRIORITY))) return;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    soundDevice->CreateSoundBuffer(&description, primaryBuffer.Receive(), nullptr);
    SetPrimaryFormat(2, 44100, 16);
    soundDeviceCount = 0;
    if (SUCCEEDED(DirectSoundEnumerateA(ListSoundDevice, nullptr))) SetSpeakers(DSSPEAKER_STEREO);
}

}  // namespace

IDirectSound* SoundDevice() {
    return soundDevice.Get();
}
IDirectSoundBuffer* PrimarySoundBuffer() {
    return primaryBuffer.Get();
}
uint32_t ListedSoundDeviceCount() {
    return soundDeviceCount;
}

Sound* LookupSound(int32_t handle) {
    return soundSystem ? soundSystem->sounds.Lookup(handle) : nullptr;
}

int32_t SoundSlotCount() {
    return soundSystem ? soundSystem->sounds.Count() : 0;
}

int32_t AddSound(std::unique_ptr<Sound> sound) {
    return soundSystem ? soundSystem->sounds.Add(std::move(sound)) : 0;
}

bool DeleteSound(int32_t handle) {
    return soundSystem && soundSystem->sounds.Delete(handle);
}

Sound::~Sound() {
    if (!fileToErase.IsEmpty()) DeleteFileA(fileToErase.c_str());
}

void EraseFileWithSound(int32_t handle, const EngineString& path) {
    if (Sound* sound = LookupSound(handle)) sound->fileToErase = path;
}

void StartSoundSystem() {
    soundSystem = std::make_unique<SoundSystem>();
    OpenSoundDevice();
}

void StopSoundSystem() {
    if (soundSystem) {
        // Buffers and graphs go before the device that made them.
        for (int32_t handle = 1; handle <= soundSystem->sounds.Count(); ++handle)
            soundSystem->sounds.Delete(handle);
        soundSystem.reset();
    }
    for (ListedSoundDevice& entry : soundDeviceList)
        entry = ListedSoundDevice{};
    soundDeviceCount = 0;
    primaryBuffer.Reset();
    soundDevice.Reset();
}

void UpdateSounds() {
    if (!soundSystem || !soundDevice) return;
    soundSystem->sounds.ForEach([](int32_t, Sound& sound) {
        if (sound.looping && !sound.IsPlaying() && !sound.IsHeld()) {
            sound.Rewind();
            sound.Play();
        }
    });
}
