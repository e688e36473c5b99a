// The sound system's state inside the library: the DirectSound device and the registry of sounds,
// both made when a display mode starts and gone after shutdown. The kinds create their buffers on
// SoundDevice(); tests reach the sound objects through LookupSound.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>
#include <memory>

#include "ardelix/strings.h"

class Sound;

// The device, or null before start-up, after shutdown and when the machine has no audio device.
IDirectSound* SoundDevice();
// The primary buffer (null without a device) and how many output devices enumeration listed.
IDirectSoundBuffer* PrimarySoundBuffer();
uint32_t ListedSoundDeviceCount();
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
