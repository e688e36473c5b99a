// The DirectSound device and the sound registry, opened when a display mode starts and closed at
// shutdown. Any step of opening the device may fail on a machine without audio: the system then
// exists without a device and sounds open as silent handles; the failed step leaves its trace line.
#include "media/sound_system.h"

#include <memory>

#include "core/failure_trace.h"
#include "media/sound_lifecycle.h"
#include "media/sound_record.h"
#include "shell/shell_state.h"

namespace {

constexpr const char* kTraceFunction = "StartSoundSystem";

// True for a call that succeeded; a failed one leaves its line.
bool Succeeded(HRESULT result, const char* call, const char* subject = "") {
    if (SUCCEEDED(result)) return true;
    TraceFailedCall(call, result, kTraceFunction, subject);
    return false;
}

BOOL CALLBACK ListSoundDevice(GUID* guid, const char* description, const char* module, void*) {
    SoundSystemState& system = SoundSystem();
    ListedSoundDevice& entry = system.listedDevices[system.listedDeviceCount];
    entry.isDefault = guid == nullptr;
    entry.guid = guid ? *guid : GUID{};
    entry.description = description ? description : "";
    entry.module = module ? module : "";
    ++system.listedDeviceCount;
    return system.listedDeviceCount < kMostListedSoundDevices;
}

// The primary buffer's format, what DirectSound mixes every sound into: 16-bit stereo, 44.1 kHz.
constexpr WORD kPrimaryChannels = 2;
constexpr DWORD kPrimarySamplesPerSecond = 44100;
constexpr WORD kPrimaryBits = 16;

// Asks for a primary format, but only one the device's capabilities admit.
HRESULT SetPrimaryFormat(WORD channels, DWORD samplesPerSecond, WORD bits) {
    SoundSystemState& system = SoundSystem();
    if (!system.primaryBuffer) return E_FAIL;
    DSCAPS caps{};
    caps.dwSize = sizeof caps;
    HRESULT result = system.device->GetCaps(&caps);
    if (!Succeeded(result, "GetCaps")) return result;
    if ((channels == 1 && !(caps.dwFlags & DSCAPS_PRIMARYMONO)) ||
        (channels == 2 && !(caps.dwFlags & DSCAPS_PRIMARYSTEREO)) ||
        (bits == 8 && !(caps.dwFlags & DSCAPS_PRIMARY8BIT)) ||
        (bits == 16 && !(caps.dwFlags & DSCAPS_PRIMARY16BIT))) {
        TraceFailure("the device offers no such primary format", kTraceFunction, "primary buffer");
        return DSERR_UNSUPPORTED;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = samplesPerSecond;
    format.wBitsPerSample = bits;
    format.nBlockAlign = WORD(channels * bits / 8);
    format.nAvgBytesPerSec = samplesPerSecond * format.nBlockAlign;
    result = system.primaryBuffer->SetFormat(&format);
    Succeeded(result, "SetFormat", "primary buffer");
    return result;
}

// Speaker configurations are the codes 1 to 5; anything else asks for none.
HRESULT SetSpeakers(DWORD code) {
    const HRESULT result = SoundSystem().device->SetSpeakerConfig(code <= 5 ? code : 0);
    Succeeded(result, "SetSpeakerConfig");
    return result;
}

void OpenSoundDevice() {
    SoundSystemState& system = SoundSystem();
    if (system.device) return;
    if (!Succeeded(DirectSoundCreate(nullptr, system.device.Receive(), nullptr),
                   "DirectSoundCreate")) {
        system.device.Reset();
        return;
    }
    if (!Succeeded(system.device->SetCooperativeLevel(Shell().window, DSSCL_PRIORITY),
                   "SetCooperativeLevel"))
        return;
    DSBUFFERDESC description{};
    description.dwSize = sizeof description;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    Succeeded(
        system.device->CreateSoundBuffer(&description, system.primaryBuffer.Receive(), nullptr),
        "CreateSoundBuffer", "primary buffer");
    SetPrimaryFormat(kPrimaryChannels, kPrimarySamplesPerSecond, kPrimaryBits);
    system.listedDeviceCount = 0;
    if (Succeeded(DirectSoundEnumerateA(ListSoundDevice, nullptr), "DirectSoundEnumerateA"))
        SetSpeakers(DSSPEAKER_STEREO);
}

}  // namespace

SoundSystemState& SoundSystem() {
    static SoundSystemState state;
    return state;
}

Sound* LookupSound(int32_t handle) {
    return SoundSystem().sounds.Lookup(handle);
}

int32_t SoundSlotCount() {
    return SoundSystem().sounds.Count();
}

int32_t AddSound(std::unique_ptr<Sound> sound) {
    return SoundSystem().sounds.Add(std::move(sound));
}

bool DeleteSound(int32_t handle) {
    return SoundSystem().sounds.Delete(handle);
}

Sound::~Sound() {
    if (!fileToErase.IsEmpty() && !DeleteFileA(fileToErase.c_str()))
        TraceFailedCall("DeleteFileA", ResultFromWin32(GetLastError()), "ReleaseSound",
                        fileToErase.c_str());
}

void EraseFileWithSound(int32_t handle, const EngineString& path) {
    if (Sound* sound = LookupSound(handle)) sound->fileToErase = path;
}

void StartSoundSystem() {
    SoundSystem().sounds.Start();
    OpenSoundDevice();
}

void StopSoundSystem() {
    SoundSystemState& system = SoundSystem();
    system.sounds.Stop();  // buffers and graphs go before the device that made them
    for (ListedSoundDevice& entry : system.listedDevices)
        entry = ListedSoundDevice{};
    system.listedDeviceCount = 0;
    system.primaryBuffer.Reset();
    system.device.Reset();
}

void UpdateSounds() {
    SoundSystemState& system = SoundSystem();
    if (!system.device) return;
    system.sounds.ForEach([](int32_t, Sound& sound) {
        if (sound.looping && !sound.IsPlaying() && !sound.IsHeld()) {
            sound.Rewind();
            sound.Play();
        }
    });
}
