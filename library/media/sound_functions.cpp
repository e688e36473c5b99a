// The handle-based sound functions programs call. A channel is its sound's handle (each sound has
// one playback object), so the channel functions are the sound functions under other names. Every
// function starts with the registry lookup and does nothing for an invalid handle.
#include "ardelix/sound.h"

#include <memory>

#include "media/mp3_sound.h"
#include "media/sound_kind.h"
#include "media/sound_record.h"
#include "media/sound_system.h"

namespace {

std::unique_ptr<Sound> MakeSound(SoundKind kind) {
    switch (kind) {
        case SoundKind::Ogg:
            return std::make_unique<OggSound>();
        case SoundKind::Stream:
            return std::make_unique<StreamSound>();
        case SoundKind::Wave:
            break;
    }
    return std::make_unique<WaveSound>();
}

}  // namespace

int32_t OpenSoundFile(const EngineString& path) {
    const int32_t handle = AddSound(MakeSound(ChooseSoundKind(path.c_str())));
    // What the load returns is not passed on: an unreadable file gives a silent sound.
    if (Sound* sound = LookupSound(handle)) sound->Load(path);
    return handle;
}

void ReleaseSound(int32_t sound) {
    DeleteSound(sound);
}

int32_t StartSound(int32_t sound) {
    Sound* found = LookupSound(sound);
    if (found == nullptr) return 0;
    found->Play();
    return sound;
}

void MarkSoundLooping(int32_t sound) {
    if (Sound* found = LookupSound(sound)) found->looping = true;
}

void SetSoundFrequency(int32_t sound, int32_t samplesPerSecond) {
    if (Sound* found = LookupSound(sound)) found->SetFrequency(samplesPerSecond);
}

void SetSoundVolume(int32_t sound, float volume) {
    if (Sound* found = LookupSound(sound)) found->SetVolume(volume);
}

void SetSoundPan(int32_t sound, float pan) {
    if (Sound* found = LookupSound(sound)) found->SetPan(pan);
}

void HaltChannel(int32_t channel) {
    if (Sound* found = LookupSound(channel)) found->Stop();
}

void SuspendChannel(int32_t channel) {
    if (Sound* found = LookupSound(channel)) found->Pause();
}

void ContinueChannel(int32_t channel) {
    if (Sound* found = LookupSound(channel)) found->Play();
}

bool IsChannelActive(int32_t channel) {
    Sound* found = LookupSound(channel);
    return found != nullptr && found->IsPlaying();
}

void SetChannelFrequency(int32_t channel, int32_t samplesPerSecond) {
    SetSoundFrequency(channel, samplesPerSecond);
}

void SetChannelVolume(int32_t channel, float volume) {
    SetSoundVolume(channel, volume);
}

void SetChannelPan(int32_t channel, float pan) {
    SetSoundPan(channel, pan);
}
