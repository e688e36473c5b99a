/// \file
/// The declarations of \ref sound.

/// \defgroup sound Sound and music
/// Sounds: WAV files (PCM, or compressed and converted to 16-bit mono 22050 Hz PCM), Ogg Vorbis
/// files and MP3 files, each behind one handle that is also its channel. WAV and Ogg sounds are
/// decoded whole at load time; MP3 sounds stream from their file, which must stay in place.
/// @{
#pragma once

#include <cstdint>

#include "ardelix/strings.h"

/// Opens a WAV, Ogg (".ogg") or MP3 (".mp3") sound, kind by the first text in the path; 0 with no
/// display mode.
int32_t OpenSoundFile(const EngineString& path);
/// Destroys the sound; its handle is given to the next sound opened.
void ReleaseSound(int32_t sound);
/// Starts or continues the sound; returns the handle again as its channel (0 for an invalid one).
int32_t StartSound(int32_t sound);
/// Makes the sound start again each time it ends, until it is paused or stopped.
void MarkSoundLooping(int32_t sound);
/// Playback rate in samples per second; 0 restores the file's own rate. No effect on MP3 sounds.
void SetSoundFrequency(int32_t sound, int32_t samplesPerSecond);
/// Loudness from 0 (silent) to 1 (full); values outside are clamped.
void SetSoundVolume(int32_t sound, float volume);
/// Stereo position from -1 to 1 (clamped); +1 is full left. No effect on MP3 sounds.
void SetSoundPan(int32_t sound, float pan);

/// Stops the channel and rewinds it to the start (MP3 sounds keep their position).
void HaltChannel(int32_t channel);
/// Pauses the channel where it is.
void SuspendChannel(int32_t channel);
/// Continues a paused or stopped channel.
void ContinueChannel(int32_t channel);
/// True while the channel is audibly playing.
bool IsChannelActive(int32_t channel);
/// Same as SetSoundFrequency for the channel's sound.
void SetChannelFrequency(int32_t channel, int32_t samplesPerSecond);
/// Same as SetSoundVolume for the channel's sound.
void SetChannelVolume(int32_t channel, float volume);
/// Same as SetSoundPan for the channel's sound.
void SetChannelPan(int32_t channel, float pan);

/// Length of the MP3 stream last asked whether it plays, in units of 100 ns.
int64_t LastStreamDuration();
/// Position of the MP3 stream last asked whether it plays, in units of 100 ns.
int64_t LastStreamPosition();

/// @}
