// The sound system's lifecycle steps, listed in the runtime's lifecycle table. Sound has no device
// objects: DirectSound buffers survive a lost Direct3D device, so there is no invalidate/restore
// pair.
#pragma once

// Display mode entered: the sound registry and, when the machine has one, the DirectSound device
// at the main window's priority level. Never stops start-up: without a device sounds are silent.
void StartSoundSystem();
// Shutdown: every sound, the device list, the primary buffer and the device.
void StopSoundSystem();
// Once per frame: restarts every looping sound that has ended and that the user has not paused or
// stopped.
void UpdateSounds();
