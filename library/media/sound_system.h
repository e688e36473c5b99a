// The sound system's state inside the library, in one struct behind SoundSystem(): the DirectSound
// device, the registry of sounds (both made when a display mode starts and gone after shutdown)
// and the last measure of an MP3 stream. The kinds create their buffers on SoundDevice(); tests
// reach the sound objects through LookupSound.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>
#include <memory>
#include <string>

#include "ardelix/strings.h"
#include "core/com_owner.h"
#include "core/registry.h"

class Sound;

// Outputs kept from the device enumeration. Machines list a handful (the default output and one
// per card); the list only has to show that enumeration works before speakers are configured.
constexpr uint32_t kMostListedSoundDevices = 10;

struct ListedSoundDevice {
    GUID guid{};
    bool isDefault = true;  // enumeration names the default device without a GUID
    std::string description;
    std::string module;
};

struct SoundSystemState {
    // Started by StartSoundSystem and stopped by StopSoundSystem: outside, no sound can be opened.
    StartableRegistry<Sound> sounds;
    // Null too when the machine has no audio device: sounds are then silent handles.
    ComOwner<IDirectSound> device;
    ComOwner<IDirectSoundBuffer> primaryBuffer;
    ListedSoundDevice listedDevices[kMostListedSoundDevices];
    uint32_t listedDeviceCount = 0;
    // Of the MP3 stream last asked whether it plays, in units of 100 ns.
    int64_t lastStreamDuration = 0;
    int64_t lastStreamPosition = 0;
};

SoundSystemState& SoundSystem();

// The device, or null before start-up, after shutdown and when the machine has no audio device.
inline IDirectSound* SoundDevice() {
    return SoundSystem().device.Get();
}
// The primary buffer (null without a device) and how many output devices enumeration listed.
inline IDirectSoundBuffer* PrimarySoundBuffer() {
    return SoundSystem().primaryBuffer.Get();
}
inline uint32_t ListedSoundDeviceCount() {
    return SoundSystem().listedDeviceCount;
}
// The sound a handle names, or null for an invalid handle or when the system does not exist.
Sound* LookupSound(int32_t handle);
// Number of slots ever created (valid handles are 1 .. this); 0 without a sound system.
int32_t SoundSlotCount();
// Stores a sound in the first empty slot (0 when the system does not exist).
int32_t AddSound(std::unique_ptr<Sound> sound);
// Destroys the sound a handle names; false for an invalid handle.
bool DeleteSound(int32_t handle);
// The sound takes over a temporary file it was opened from: the file is erased when the sound is
// released or the sound system stops (an MP3 streams from its file, so it cannot go earlier).
void EraseFileWithSound(int32_t handle, const EngineString& path);
