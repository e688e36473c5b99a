// The three sounds: a short WAV for each pickup and the looping Ogg music, both from the pack,
// and the MP3 jingle for the winner, which streams from its file and so is opened from the
// extracted copy. Without a sound device every handle is 0 and every call does nothing.
#include "screens/gemcrest.h"

namespace {

struct Sounds {
    int32_t pickup = 0;
    int32_t music = 0;
    int32_t jingle = 0;
};

Sounds sounds;

}  // namespace

void LoadSounds(const GameAssets& assets, const GameSettings& settings) {
    const float volume = settings.volume / 100.0f;
    sounds.pickup = LoadSoundFromPack("pickup.wav");
    sounds.music = LoadSoundFromPack("music.ogg");
    sounds.jingle = OpenSoundFile((assets.folder + "win.mp3").c_str());
    if (sounds.pickup == 0 || sounds.music == 0 || sounds.jingle == 0)
        GameLog("some sounds are not available (no sound device?)");
    SetSoundVolume(sounds.pickup, volume);
    SetSoundVolume(sounds.jingle, volume);
    SetSoundVolume(sounds.music, volume * 0.5f);
    if (settings.music) {
        MarkSoundLooping(sounds.music);
        StartSound(sounds.music);
    }
}

void PlayPickupSound() {
    HaltChannel(sounds.pickup);
    StartSound(sounds.pickup);
}

void PlayWinJingle() {
    SuspendChannel(sounds.music);
    StartSound(sounds.jingle);
}
